/*
 * Answers number-format requests: it lists the supported codes, checks one code, and puts the
 * first text of a list through a code. The functions share no state; the two noexcept ones report
 * failure by null or a result code, while the third lets exceptions reach its caller.
 */
#include "filter/number_format_service.h"

#include <new>

#include "filter/host_results.h"
#include "numformat/built_in_formats.h"
#include "numformat/number_format.h"
#include "text/strings.h"

namespace TextFilters {

using namespace Import::Parsers;

char16_t* GetSupportedNumberFormatsImpl() noexcept {
    try {
        return MakeTextList(kSupportedNumberFormats);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

FilterResultCode ValidateNumberFormatImpl(const char16_t* code,
                                          std::uint32_t* errorPosition) noexcept {
    if (code == nullptr || errorPosition == nullptr) return FilterResultCode::GeneralFailure;
    std::size_t position = 0;
    // The position is handed back for a valid code too, so only the result tells the two cases
    // apart.
    const bool valid = TryParseNumberFormat(code, position);
    *errorPosition = static_cast<std::uint32_t>(position);
    return valid ? FilterResultCode::Ok : FilterResultCode::InvalidNumberFormat;
}

FormulaServiceCode FormatFirstListValue(const char16_t* code, const char16_t* values,
                                        std::uint32_t length, BSTR* out) {
    const std::vector<std::u16string_view> texts = SplitNulSeparatedList(values, length);
    if (texts.empty()) return FormulaServiceCode::InvalidArgument;
    // Text that is not a number goes out unchanged, and the code is then not parsed.
    const std::optional<double> number = TryParseNumberText(texts.front());
    *out = number
               ? MakeAutomationString(FormatNumberValue(*number, ParseOrPlain(TextOrEmpty(code))))
               : MakeAutomationString(texts.front());
    return FormulaServiceCode::Ok;
}

}  // namespace TextFilters
