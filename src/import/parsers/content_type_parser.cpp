#include "import/parsers/content_type_parser.h"

namespace TextFilters::Import::Parsers {
namespace {

static_assert(IsSortedByName(kContentTypeTable));

std::u16string_view NormalizeContentType(std::u16string_view type) {
    struct Synonym {
        std::u16string_view name;
        std::u16string_view usualName;
    };
    static constexpr Synonym kSynonyms[] = {
        {u"image/.png", u"image/png"},  {u"image/bmp", u"image/x-bmp"},
        {u"image/pct", u"image/pict"},  {u"image/tif", u"image/tiff"},
        {u"image/wmf", u"image/x-wmf"}, {u"image/x-ms-bmp", u"image/x-bmp"},
    };
    static_assert(IsSortedByName(kSynonyms));
    const Synonym* synonym = FindByName(kSynonyms, type);
    return synonym != nullptr ? synonym->usualName : type;
}

std::optional<ContentTypeId> ParseContentType(std::u16string_view text) {
    return FindIdByName<ContentTypeId>(kContentTypeTable, NormalizeContentType(text));
}

}  // namespace

auto ContentTypeParser::KeepingOf(const DOM::Element& entry) -> Keeping {
    if (OpenElements() != 1) return {Keeping::Kind::Dropped};
    started_.reset();
    const bool isDefault = entry.id() == ElementId::Default;
    if (!isDefault && entry.id() != ElementId::Override) return {Keeping::Kind::Dropped};
    const auto valueOf = [&](AttributeId id) {
        return entry.FindAttribute(id, kContentTypes).value_or(u"");
    };
    const std::optional<ContentTypeId> id = ParseContentType(valueOf(AttributeId::ContentType));
    const std::u16string_view text =
        valueOf(isDefault ? AttributeId::Extension : AttributeId::PartName);
    if (id && !text.empty()) started_.emplace(ContentTypeEntry{std::u16string(text), *id});
    return {Keeping::Kind::KeptWithoutAttributes};
}

// With only one kind of root, a list cannot end unread, so each entry is kept as it ends.
bool ContentTypeParser::ProcessChild(const DOM::Element& /*types*/, const DOM::Element& entry) {
    const bool isEntry = entry.id() == ElementId::Default || entry.id() == ElementId::Override;
    if (isEntry && started_) entries_.push_back(std::move(*started_));
    started_.reset();
    return true;
}

}  // namespace TextFilters::Import::Parsers
