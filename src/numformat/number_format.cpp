#include "numformat/number_format.h"

#include "numformat/date_renderer.h"
#include "numformat/number_renderer.h"
#include "text/numbers.h"

namespace TextFilters::Import::Parsers {

ParsedNumberFormat ParseOrPlain(std::u16string_view code) {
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
        start += number.length + 1;
    }
    return std::nullopt;
}

const ParsedFormatCache::Entry& ParsedFormatCache::Get(std::u16string_view code) {
    if (const auto found = entries_.find(code); found != entries_.end()) {
        return found->second->entry;
    }
    return Add(std::u16string(code));
}

const ParsedFormatCache::Entry& ParsedFormatCache::GetKeeping(std::u16string&& code) {
    if (const auto found = entries_.find(code); found != entries_.end()) {
        return found->second->entry;
    }
    return Add(std::move(code));
}

const ParsedFormatCache::Entry& ParsedFormatCache::GetPacked(const PackedText& code,
                                                             PiecePacker& packer) {
    auto stored = std::make_unique<Stored>();
    try {
        stored->entry.format = ParsePackedNumberFormat(code, packer);
    } catch (const SyntaxError&) {
        stored->entry.format = {};
    }
    std::u16string& plain = stored->hostText.emplace();
    if (const PackedSection* section = stored->entry.format.packed.get()) {
        const PackedText& host = section->hostText;
        if (host.size() > PackedText::kLongestPlain) {
            stored->entry.packedHostText = &host;
            stored->entry.hostHash = section->hostHash;
        } else {
            plain = host.Text(plain, packer);
        }
    }
    stored->entry.hostText = plain;
    return packedEntries_.emplace_back(std::move(stored))->entry;
}

// The format refers to its code, and the host's text is the code itself where they are alike.
const ParsedFormatCache::Entry& ParsedFormatCache::Add(std::u16string code) {
    auto stored = std::make_unique<Stored>();
    stored->code = std::move(code);
    const std::u16string_view kept = stored->code;
    stored->entry.format = ParseOrPlain(kept);
    if (!kept.empty()) {
        std::u16string hostText = ConvertNumberFormat(stored->entry.format);
        if (hostText != kept) stored->hostText = std::move(hostText);
        stored->entry.hostText = stored->hostText ? std::u16string_view(*stored->hostText) : kept;
    }
    return entries_.emplace(kept, std::move(stored)).first->second->entry;
}

}  // namespace TextFilters::Import::Parsers
