#include "support/host_calls.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace Testing {
namespace {

template <class Call>
Answer TakeAnswer(Call call) {
    BSTR string = nullptr;
    Answer answer(call(&string));
    if (string != nullptr) answer.text.emplace(string, string + SysStringLen(string));
    SysFreeString(string);
    return answer;
}

Answer Convert(const std::u16string& formula, Place place, std::uint16_t direction) {
    return TakeAnswer([&](BSTR* out) {
        return ConvertFormula(formula.c_str(), place.cell, place.columns, direction, out);
    });
}

}  // namespace

std::string TakeBytes(HGLOBAL block) {
    if (block == nullptr) return {};
    const GlobalBlock owner(block, GlobalFree);
    std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

std::optional<std::vector<std::u16string>> TakeTextList(void* list) {
    if (list == nullptr) return std::nullopt;
    const GlobalBlock owner(list, GlobalFree);
    std::vector<std::u16string> texts;
    for (const auto* next = static_cast<const char16_t*>(list); *next != u'\0';) {
        next += texts.emplace_back(next).size() + 1;
    }
    if (GlobalSize(list) != 2 * (JoinTexts(texts).size() + 1)) {
        throw std::runtime_error("wrong list size");
    }
    return texts;
}

Host::Document Imported::Read() const {
    if (code != 0) throw std::runtime_error("the import answered " + std::to_string(code));
    return Host::ReadDocument(std::as_bytes(std::span(block)));
}

Imported Import(const std::string& package, FilterSettings settings) {
    settings.InputLength = static_cast<std::uint32_t>(package.size());
    HGLOBAL block = nullptr;
    const int code = QZ_Import(nullptr, nullptr, BufferOf(package), &block, &settings);
    return {code, TakeBytes(block)};
}

std::optional<std::vector<std::u16string>> SheetNames(const std::string& package) {
    return TakeTextList(GetDocumentPartNames(nullptr, nullptr, BufferOf(package),
                                             static_cast<std::uint32_t>(package.size())));
}

std::u16string SameDouble(std::u16string_view formula, std::u16string_view number) {
    const std::string text = Narrow(number);
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(text.data(), text.data() + text.size(), value);
    const bool isNumber = read.ec == std::errc() && read.ptr == text.data() + text.size();
    std::u16string scale;
    if (isNumber && value != 0 && std::isfinite(value)) {
        // A factor of at most 2^1000 each, so that none overflows.
        for (int shift = 53 - std::ilogb(value); shift > 0; shift -= 1000) {
            char power[32];
            char* const end =
                std::to_chars(power, std::end(power), std::ldexp(1.0, std::min(shift, 1000))).ptr;
            scale += u'*';
            scale.append(power, end);
        }
    }
    return u"((" + std::u16string(formula) + u")" + scale + u"=(" + std::u16string(number) + u")" +
           scale + u")";
}

std::string Narrow(std::u16string_view text) {
    std::string narrow;
    for (const char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << "code " << answer.code << ", "
               << (answer.text ? Narrow(*answer.text) : "no text");
}

std::u16string JoinTexts(const std::vector<std::u16string>& texts) {
    std::u16string list;
    for (const std::u16string& text : texts) list.append(text).push_back(u'\0');
    return list;
}

Answer Evaluate(const char16_t* formula, const std::vector<std::u16string>& texts,
                const char16_t* format, Place place) {
    const std::u16string values = JoinTexts(texts);
    return TakeAnswer([&](BSTR* out) {
        return GetFormulaResult(place.cell, formula, format, place.columns, place.rows,
                                values.data(), static_cast<std::uint32_t>(values.size()), out);
    });
}

Answer ToA1(const std::u16string& formula, Place place) {
    return Convert(formula, place, SHEETFILTER_R1C1_TO_A1);
}

Answer ToR1C1(const std::u16string& formula, Place place) {
    return Convert(formula, place, SHEETFILTER_A1_TO_R1C1);
}

Answer Update(const std::u16string& formula, Edit edit, std::uint32_t firstCell,
              std::uint32_t lastCell, Place place) {
    return TakeAnswer([&](BSTR* out) {
        return UpdateCellReferences(formula.c_str(), place.cell, place.columns, firstCell, lastCell,
                                    edit == Edit::Insert, out);
    });
}

InputCells ListInputCells(const std::u16string& formula, Place place) {
    std::uint32_t* list = nullptr;
    InputCells answer{
        GetFormulaInputCells(place.cell, formula.c_str(), place.columns, place.rows, &list)};
    const GlobalBlock owner(list, GlobalFree);
    for (; list != nullptr && *list != 0; ++list) answer.cells.push_back(*list);
    return answer;
}

}  // namespace Testing
