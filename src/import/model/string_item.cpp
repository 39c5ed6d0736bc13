#include "import/model/string_item.h"

#include "text/strings.h"

namespace TextFilters::Import {

StringItem StringStore::MakeStringItemFromRuns(std::span<const RichTextRun> runs) {
    const std::span<RichTextRun> kept = arena_.Copy(runs);
    std::size_t count = 0;
    std::size_t length = 0;
    for (const RichTextRun& run : runs) {
        const std::u16string_view text = KeepAsHostText(run.text);
        if (!text.empty()) kept[count++] = {text, run.font};
        length += text.size();
    }
    return {kept.first(count), length};
}

StringItem StringStore::MakeStringItemFromText(std::u16string_view text) {
    const RichTextRun run{text};
    return MakeStringItemFromRuns({&run, 1});
}

std::u16string_view StringStore::KeepAsHostText(std::u16string_view text) {
    constexpr char16_t kLineBreak = 11;  // A line feed would end the cell's paragraph.
    const std::span<char16_t> kept = arena_.Copy<char16_t>(text);
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            kept[length++] = c;
            kept[length++] = text[++i];
        } else if (c > 1 && !IsHighSurrogate(c) && !IsLowSurrogate(c)) {
            kept[length++] = c == u'\n' ? kLineBreak : c;
        }
    }
    return {kept.data(), length};
}

}  // namespace TextFilters::Import
