#include "import/parsers/content_type_parser.h"

#include <algorithm>
#include <cstddef>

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

// A part's name, and a name made from an extension, has at least as many bytes of UTF-8 as the
// text has code units, and a package's names have at most 65,535: a text longer than this names no
// part, and neither does its beginning, which is kept in its place.
constexpr std::size_t kLongestKept = std::size_t{1} << 17;

std::optional<ContentTypeId> ParseContentType(std::u16string_view text) {
    return FindIdByName<ContentTypeId>(kContentTypeTable, NormalizeContentType(text));
}

}  // namespace

auto ContentTypeParser::KeepingOf(const DOM::Element& entry) -> Keeping {
    if (OpenElements() != 1) return {Keeping::Kind::Dropped};
    started_.reset();
    const bool isDefault = entry.id() == ElementId::Default;
    if (!isDefault && entry.id() != ElementId::Override) return {Keeping::Kind::Dropped};
    // A long type's beginning matches no type, as the whole would not.
    const std::optional<ContentTypeId> id = ParseContentType(
        entry.FindAttributeStart(AttributeId::ContentType, kContentTypes).value_or(u""));
    const AttributeId name = isDefault ? AttributeId::Extension : AttributeId::PartName;
    if (!id || entry.FindAttributeStart(name, kContentTypes).value_or(u"").empty()) {
        return {Keeping::Kind::KeptWithoutAttributes};
    }
    std::u16string text;
    entry.ReadAttribute(name, kContentTypes, [&text](std::u16string_view piece) {
        text += piece.substr(0, kLongestKept - std::min(text.size(), kLongestKept));
    });
    started_.emplace(ContentTypeEntry{std::move(text), *id});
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
