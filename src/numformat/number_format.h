// What the rest of the library asks of a number format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "numformat/format_parser.h"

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
    // The same, keeping `code` itself where it is new.
    const Entry& GetKeeping(std::u16string&& code);
    // Of a long code, read a piece at a time: the entry holds the format packed, and the host's
    // text packed where it is long. Each call adds an entry.
    const Entry& GetPacked(const PackedText& code, PiecePacker& packer);

private:
    struct Stored {
        std::u16string code;                     // which the entry's format and text may refer to
        std::optional<std::u16string> hostText;  // none where it is the code
        Entry entry;
    };

    const Entry& Add(std::u16string code);

    // By the code that each holds.
    std::unordered_map<std::u16string_view, std::unique_ptr<Stored>> entries_;
    std::vector<std::unique_ptr<Stored>> packedEntries_;
};

}  // namespace TextFilters::Import::Parsers
