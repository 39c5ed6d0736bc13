// The input is a format code, followed by the eight bytes of a double.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <charconv>

#include "checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Testing;
    FuzzedDataProvider input(data, size);
    // Any bit pattern is allowed, so infinities and NaN occur as well.
    const auto value = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::u16string code(bytes.begin(), bytes.end());

    std::uint32_t position = 0;
    RequireCode(ValidateNumberFormat(code.c_str(), &position), {0, 11});
    Require(position <= code.size(), "the error position");

    char digits[32];
    // The shortest form of a double needs at most 24 characters, so the buffer suffices. No NUL is
    // written; the returned pointer marks the end.
    const std::u16string number(digits, std::to_chars(digits, std::end(digits), value).ptr);
    for (const std::u16string& text : {number, std::u16string(u"45123.678"), code}) {
        // A null formula formats the text itself. This must succeed even for a code that the
        // validation above has refused.
        RequireCode(Evaluate(nullptr, {text}, code.c_str()).code, {0});
    }
    return 0;
}
