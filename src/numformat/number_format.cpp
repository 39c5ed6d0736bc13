/*
 * Turns format codes into parsed formats, renders values through them and caches the parsed
 * results. A code with a syntax error becomes a format without sections, and its values come out
 * as plain numbers, as do those that a section renderer declines. The cache looks codes up in a
 * hash table of entry numbers, while the entries themselves sit in a deque and keep their
 * addresses when the table is rebuilt. Packed codes bypass that table.
 */
#include "numformat/number_format.h"

#include <algorithm>
#include <functional>

#include "numformat/date_renderer.h"
#include "numformat/number_renderer.h"
#include "text/numbers.h"

namespace TextFilters::Import::Parsers {

ParsedNumberFormat ParseOrPlain(std::u16string_view code) {
    // ParseNumberFormat throws for an empty code, which is no error here.
    if (code.empty()) return {};
    try {
        return ParseNumberFormat(code);
    } catch (const SyntaxError&) {
        return {};
    }
}

bool TryParseNumberFormat(std::u16string_view code, std::size_t& errorPosition) noexcept {
    errorPosition = 0;
    try {
        if (!code.empty()) ParseNumberFormat(code);
        return true;
    } catch (const SyntaxError& error) {
        errorPosition = error.position();
        return false;
    } catch (...) {
        // Any other failure, such as a lack of memory, must not leave a noexcept function. The
        // position stays 0.
        return false;
    }
}

std::u16string ConvertNumberFormat(const ParsedNumberFormat& format) {
    std::u16string text;
    for (const NumberFormatFragment& fragment : format.FirstSection()) {
        // A long one is taken rather than copied.
        if (text.empty()) {
            text = ToHostString(fragment);
        } else {
            text += ToHostString(fragment);
        }
    }
    return text;
}

std::u16string FormatNumberValue(double value, const ParsedNumberFormat& format,
                                 const RenderingLimit* limit) {
    if (value == 0) value = 0;  // Drops the sign of a negative zero.
    // Stays empty for an Unknown category, or when the renderer gives up: 1e308 under a percent
    // format overflows to infinity and is then shown plain.
    std::optional<std::u16string> text;
    if (format.category == NumberFormatCategory::Number) {
        text = format.packed ? FormatNumberSection(value, *format.packed, limit)
                             : FormatNumberSection(value, format.FirstSection());
    } else if (format.category == NumberFormatCategory::DateTime) {
        text = format.packed ? FormatDateTimeSection(value, *format.packed, limit)
                             : FormatDateTimeSection(value, format.FirstSection());
    }
    return text ? std::move(*text) : FormatPlainNumber(value);
}

std::u16string FormatCellText(std::u16string_view text, const ParsedNumberFormat& format,
                              const RenderingLimit* limit) {
    const std::optional<double> value = StringToDouble(text);
    return value ? FormatNumberValue(*value, format, limit) : std::u16string(text);
}

std::optional<double> TryParseNumberText(std::u16string_view text) {
    for (std::size_t start = 0; start < text.size();) {
        const LeadingNumber number = ReadLeadingNumber(text.substr(start), Grouping::Commas);
        if (number.value) return text.ends_with(u'%') ? *number.value / 100 : *number.value;
        // The extra one moves past the character that stopped the reading, so that the loop
        // advances even when the length is 0.
        start += number.length + 1;
    }
    return std::nullopt;
}

const ParsedFormatCache::Entry& ParsedFormatCache::Get(std::u16string_view code) {
    // Must come before FindSlot, which needs a table that is not empty and has a free slot, and
    // whose result would dangle after a rebuild. With 32 slots, the 17th code doubles the table.
    if (2 * entries_.size() >= slots_.size()) Grow();
    std::uint32_t& slot = FindSlot(code);
    if (slot == 0) {
        const Entry& added = Add(code);
        // Numbers start at 1, because 0 marks a free slot.
        slot = static_cast<std::uint32_t>(entries_.size());
        return added;
    }
    return entries_[slot - 1].entry;
}

const ParsedFormatCache::Entry& ParsedFormatCache::GetPacked(const PackedText& code,
                                                             PiecePacker& packer, bool grouped) {
    StoredPacked& stored = packedEntries_.emplace_back();
    try {
        if (grouped && !groups_) groups_ = std::make_unique<TextGroups>(KeptTexts::kGroupBytes);
        stored.entry.format =
            ParsePackedNumberFormat(code, packer, grouped ? groups_.get() : nullptr);
    } catch (const SyntaxError&) {
        stored.entry.format = {};
    }
    // Set even when parsing failed, so that the host text is then empty rather than absent.
    std::u16string& plain = stored.hostText.emplace();
    if (const PackedSection* section = stored.entry.format.packed.get()) {
        const PackedText& host = section->hostText;
        if (host.size() > PackedText::kLongestPlain || host.grouped()) {
            stored.entry.packedHostText = &host;
            stored.entry.hostHash = section->hostHash;
        } else {
            plain = host.Text(plain, packer);
        }
    }
    // Taken last, as filling the string could move its characters. The view stays good because the
    // deque does not move the string.
    stored.entry.hostText = plain;
    return stored.entry;
}

// The format refers to its code, and the host's text is the code itself where they are alike.
const ParsedFormatCache::Entry& ParsedFormatCache::Add(std::u16string_view code) {
    Stored& stored = entries_.emplace_back();
    // Kept before parsing, since quoted text in the format may point into the code.
    stored.code = texts_.Keep(code);
    const std::u16string_view kept = stored.code;
    stored.entry.format = ParseOrPlain(kept);
    if (!kept.empty()) {
        const std::u16string hostText = ConvertNumberFormat(stored.entry.format);
        stored.entry.hostText = hostText == kept ? kept : texts_.Keep(hostText);
    }
    return stored.entry;
}

std::uint32_t& ParsedFormatCache::FindSlot(std::u16string_view code) {
    const std::size_t mask = slots_.size() - 1;
    // Takes the high half of the product and probes onward from there, wrapping through the mask.
    // The search ends because at least half of the slots are free whenever it starts.
    for (std::size_t i = std::hash<std::u16string_view>()(code) * 0x9E3779B97F4A7C15 >> 32;; ++i) {
        std::uint32_t& slot = slots_[i & mask];
        if (slot == 0 || entries_[slot - 1].code == code) return slot;
    }
}

void ParsedFormatCache::Grow() {
    // Clears every slot, as a new size changes the mask and with it the place of each code. The
    // loop below enters them again under their old numbers.
    slots_.assign(std::max<std::size_t>(2 * slots_.size(), 32), 0);
    std::uint32_t number = 0;
    for (const Stored& stored : entries_) FindSlot(stored.code) = ++number;
}

}  // namespace TextFilters::Import::Parsers
