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

void ContentTypeParser::ProcessFragment(const DOM::Element& types) {
    for (const DOM::Element& entry : types.GetChildElements()) {
        const bool isDefault = entry.id() == ElementId::Default;
        if (!isDefault && entry.id() != ElementId::Override) continue;
        const auto valueOf = [&](AttributeId id) {
            return entry.FindAttribute(id, kContentTypes).value_or(u"");
        };
        const std::optional<ContentTypeId> id = ParseContentType(valueOf(AttributeId::ContentType));
        const std::u16string_view text =
            valueOf(isDefault ? AttributeId::Extension : AttributeId::PartName);
        if (id && !text.empty()) entries_.push_back({std::u16string(text), *id});
    }
}

}  // namespace TextFilters::Import::Parsers
