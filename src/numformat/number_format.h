// What the rest of the library asks of a number format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numformat/format_parser.h"
#include "text/text_arena.h"
#include "text/text_groups.h"

namespace TextFilters::Import::Parsers {

// A code that is empty or does not parse, such as "General", gives a format without sections, which
// shows plain values.
ParsedNumberFormat ParseOrPlain(std::u16string_view code);

// True for a valid or empty code; `errorPosition` is 0 then.
bool TryParseNumberFormat(std::u16string_view code, std::size_t& errorPosition) noexcept;

// The first section, in the host's notation.
std::u16string ConvertNumberFormat(const ParsedNumberFormat& format);

// `value` is finite. The rendering of a packed format stops at the limit where one is given.
std::u16string FormatNumberValue(double value, const ParsedNumberFormat& format,
                                 const RenderingLimit* limit = nullptr);

// A text that is wholly a number goes through the format; any other is shown as it is.
std::u16string FormatCellText(std::u16string_view text, const ParsedNumberFormat& format,
                              const RenderingLimit* limit = nullptr);

// The number in a text as a cell shows it: the first one anywhere in the text, with our own
// grouping, and in hundredths when the text ends with "%".
std::optional<double> TryParseNumberText(std::u16string_view text);

// Parses and translates each code of an import once. Its entries never move.
class ParsedFormatCache {
public:
    struct Entry {
        ParsedNumberFormat format;
        std::optional<std::u16string_view> hostText;  // none for an empty code
        // Of a long code, a host text too long to be plain, in place of `hostText`, which is
        // then empty. `hostHash` is HashedString's of it. The format holds it.
        const PackedText* packedHostText = nullptr;
        std::uint64_t hostHash = 0;
    };

    const Entry& Get(std::u16string_view code);
    // Of a long code, read a piece at a time: the entry holds the format packed, and the host's
    // text packed where it is long. Each call adds an entry. Where `grouped`, for one of many
    // codes, both go into the cache's groups, so that codes that differ a little cost a little
    // each.
    const Entry& GetPacked(const PackedText& code, PiecePacker& packer, bool grouped = false);

private:
    // A code's entry, beside the code that its format and text may refer to.
    struct Stored {
        std::u16string_view code;
        Entry entry;
    };
    struct StoredPacked {
        std::optional<std::u16string> hostText;
        Entry entry;
    };

    const Entry& Add(std::u16string_view code);
    // The slot that holds the number of the entry of `code`, or else the free one where it would
    // go.
    std::uint32_t& FindSlot(std::u16string_view code);
    void Grow();

    // Codes and host texts are kept in the arena; a deque grows without moving its entries.
    TextArena texts_;
    std::deque<Stored> entries_;
    std::vector<std::uint32_t> slots_;  // open addressing by the code; the size is a power of two
    std::deque<StoredPacked> packedEntries_;
    std::unique_ptr<TextGroups> groups_;  // made with the first code grouped
};

}  // namespace TextFilters::Import::Parsers
