/*
 * Checks how texts are read as numbers and cell references, split and decoded, how numbers are
 * rounded, and how long texts are stored and read back. Many tests compare a result with a second
 * way to reach it, such as the standard library, a plain loop written here or a string built
 * alongside, and others use fixed tables of edge cases. The random inputs come from generators
 * with fixed seeds, so a failure repeats on the next run. Where comparing with == would hide a
 * difference, as between zero and negative zero, the bits or the sign are compared.
 */
#include <gtest/gtest.h>
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "text/a1_reference.h"
#include "text/chunked_text.h"
#include "text/decimal_digits.h"
#include "text/nearest_whole.h"
#include "text/numbers.h"
#include "text/packed_text.h"
#include "text/strings.h"
#include "text/text_groups.h"

namespace TextFilters {
namespace {

using Texts = std::vector<std::u16string_view>;

TEST(Numbers, StringToDoubleWantsExactlyOneNumber) {
    EXPECT_EQ(StringToDouble(u"1.5e3"), 1500);
    EXPECT_EQ(StringToDouble(u"+.5"), 0.5);
    EXPECT_EQ(StringToDouble(u"-2."), -2);
    // The 1 stands at the hundredth decimal place, so many leading zeros must not cost the value
    // its digits.
    EXPECT_EQ(StringToDouble(u"0." + std::u16string(99, u'0') + u"1"), 1e-100);
    // Spaces on either side, separators, a missing exponent and a value beyond a double's range
    // all give none, not a partial number or infinity.
    for (const char16_t* text : {u"", u" 12", u"12 ", u"1,000", u"abc", u"1e999", u"1e", u"1e+",
                                 u".", u"+-1", u"inf", u"nan", u"0x10"}) {
        EXPECT_EQ(StringToDouble(text), std::nullopt) << WideToMultiByte(text);
    }
}

// The same value, to the bit, or none for both.
void ExpectSameNumber(std::optional<double> condensed, std::optional<double> whole,
                      std::u16string_view text) {
    // A failed ASSERT leaves only this helper, so the caller's loop goes on to its next text. The
    // message is cut to 80 units because some texts have over 100,000.
    ASSERT_EQ(condensed.has_value(), whole.has_value()) << WideToMultiByte(text.substr(0, 80));
    if (whole) {
        // Comparing bits tells -0.0 from 0.0, which == takes as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*condensed), std::bit_cast<std::uint64_t>(*whole))
            << WideToMultiByte(text.substr(0, 80));
    }
}

// Feeds the text to the condenser in pieces of the given size, which must not be zero or the loop
// would never end. The last piece may be shorter, as substr stops at the end. None comes back if
// the condenser gives no text or its text is no number.
std::optional<double> ReadCondensed(std::u16string_view text, std::size_t piece) {
    NumberCondenser condenser;
    for (std::size_t at = 0; at < text.size(); at += piece) condenser.Add(text.substr(at, piece));
    const std::optional<std::u16string> condensed = condenser.Text();
    if (condensed) {
        // However long the input, the condensed text must stay below this length.
        EXPECT_LT(condensed->size(), 820u);
    }
    return condensed ? StringToDouble(*condensed) : std::nullopt;
}

TEST(Numbers, ACondensedNumberReadsAsTheWhole) {
    // Every short text over the characters of a number.
    const std::u16string_view alphabet = u"015.e-+x";
    std::vector<std::u16string> texts = {u""};
    // Builds the texts by length: each round extends those of the round before, from `from` up to
    // `to`, by each of the eight characters. It stops once the last text has five, after 1 + 8 +
    // 64 + 512 + 4,096 + 32,768 texts.
    for (std::size_t from = 0; texts.back().size() < 5;) {
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i) {
            for (const char16_t c : alphabet) texts.push_back(texts[i] + c);
        }
        from = to;
    }
    for (const std::u16string& text : texts) {
        // Pieces of one character put a piece's end at every place in the text.
        ExpectSameNumber(ReadCondensed(text, 1), StringToDouble(text), text);
    }

    // Long runs of zeros and of digits in each part of the number, with exponents that bring
    // long digits back into range, or take them out of it. The half-way point between 1 and the
    // next double is rounded to even unless a digit far behind it is not zero.
    std::u16string digits;
    // Repeats the ten digits 3074185296, so that no long run of zeros or nines hides a digit lost
    // or moved.
    for (std::size_t i = 0; i < 2000; ++i) digits += static_cast<char16_t>(u'0' + (i * 7 + 3) % 10);
    const std::u16string zeros(100'000, u'0');
    // Exactly 1 + 2^-53, written out in full.
    const std::u16string half = u"1.00000000000000011102230246251565404236316680908203125";
    // The nines come in 799 and 801 digits, just to each side of 800.
    const std::u16string integers[] = {u"",
                                       zeros,
                                       u"1" + zeros.substr(0, 900),
                                       digits,
                                       std::u16string(799, u'9'),
                                       std::u16string(801, u'9')};
    const std::u16string fractions[] = {u"", u".", u"." + zeros + u"1", u"." + digits,
                                        u"." + zeros.substr(0, 5000)};
    // For example, 1 and 900 zeros with e-1000 is 1e-100, though the digits alone are out of
    // range. The zeros before the 5 must not count toward the exponent's size, while the last
    // exponent has more digits than a 64-bit integer holds.
    const std::u16string exponents[] = {
        u"", u"e-1000", u"E+00000309", u"e-1300", u"e" + zeros + u"5", u"e99999999999999999999999"};
    for (const std::u16string sign : {u"", u"-", u"+"}) {
        for (const std::u16string& integer : integers) {
            for (const std::u16string& fraction : fractions) {
                for (const std::u16string& exponent : exponents) {
                    const std::u16string text = sign + integer + fraction + exponent;
                    ExpectSameNumber(ReadCondensed(text, 4096), StringToDouble(text), text);
                }
            }
        }
    }
    // The 2,000 digits with e-2300 come to about 3.07e-301, and those behind 100,000 zeros with
    // e100000 to about 0.307. The last three texts are no numbers, and what spoils them comes only
    // after the long run of zeros.
    for (const std::u16string& text :
         {half + zeros, half + zeros + u"1", half + zeros + u"1e-3", half.substr(0, 20) + digits,
          u"0." + zeros + digits + u"e100000", digits + u"e-2300", digits + u"." + digits,
          zeros + u"x", u"1." + zeros + u".", u"1e" + zeros + u"+"}) {
        ExpectSameNumber(ReadCondensed(text, 1000), StringToDouble(text), text);
    }
    // The comparisons above would pass if both readings erred alike, so these two fix the values
    // themselves. The last 1, 100,000 zeros behind the half-way point, must still round the number
    // up.
    EXPECT_EQ(ReadCondensed(half + zeros + u"1", 1000), 1 + 0x1p-52);
    EXPECT_EQ(ReadCondensed(half + zeros, 1000), 1);
}

TEST(Numbers, IntegersFollowStrtolOn32Bits) {
    // Reading stops at the first character that is no digit, but a text without a digit in front
    // gives none.
    EXPECT_EQ(TryParseInt(u"42abc"), 42);
    EXPECT_EQ(TryParseInt(u" \t-7"), -7);
    EXPECT_EQ(TryParseInt(u"-2147483648"), INT32_MIN);
    // One past the largest int gives none, where strtol would give its limit.
    EXPECT_EQ(TryParseInt(u"2147483648"), std::nullopt);
    EXPECT_EQ(TryParseInt(u"abc"), std::nullopt);
    // A minus sign is taken for an unsigned number too and wraps modulo 2^32.
    EXPECT_EQ(TryParseUInt(u"-1"), UINT32_MAX);
    EXPECT_EQ(TryParseUInt(u"4294967296"), std::nullopt);
    EXPECT_EQ(TryParseHex(u"FF0000ff"), 0xFF0000FFu);
    EXPECT_EQ(TryParseHex(u"0x1F"), 31u);
    // With no hex digit after the x, only the 0 in front of it is read.
    EXPECT_EQ(TryParseHex(u"0xZ"), 0u);
}

// "d.dddde±x" without trailing zeros, as the digits read.
std::string Scientific(const DecimalDigits& digits) {
    // DigitAt takes a power of ten, so the loop starts at the exponent and goes down. 45.625 gives
    // "4.5625e1", and a single digit keeps its point, as in "1.e15".
    std::string text;
    for (std::ptrdiff_t i = 0; i < digits.count(); ++i) {
        text += digits.DigitAt(digits.exponent() - i);
        if (i == 0) text += '.';
    }
    return text + "e" + std::to_string(digits.exponent());
}

// Brings the output of to_chars to the same form. Precision counts the digits after the point, so
// 14 gives 15 digits. 1e15 comes as "1.00000000000000e+15", loses its zeros and point, and gets
// the point back as "1.e15".
std::string Scientific(double magnitude, int precision) {
    char text[40];
    char* const end =
        std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific, precision)
            .ptr;
    char* const e = std::find(text, end, 'e');
    std::string digits(text, e);
    while (digits.size() > 1 && (digits.back() == '0' || digits.back() == '.')) digits.pop_back();
    if (digits.size() == 1) digits += '.';
    // The exponent passes through stoi to drop its plus sign and leading zeros, which to_chars
    // writes and to_string does not.
    return digits + "e" + std::to_string(std::stoi(std::string(e + 1, end)));
}

// The shortcuts for short decimals and whole numbers find the correctly rounded 15 digits too.
TEST(DecimalDigits, ShownAreTheFirst15CorrectlyRounded) {
    std::mt19937_64 random(15);
    std::vector<double> magnitudes = {1e15,
                                      999999999999999,
                                      0.1 * 3,
                                      1.005,
                                      45.625,
                                      5e-324,
                                      2.2250738585072014e-308,
                                      1.7976931348623157e308,
                                      600000000000000.5,
                                      0.30000000000000004};
    for (int i = 0; i < 20000; ++i) {
        // The shift clears the sign bit, so this is a magnitude from anywhere in the range of
        // double. Infinities, NaNs and zero are left out below.
        const double bits = std::bit_cast<double>(random() >> 1);
        if (std::isfinite(bits) && bits != 0) magnitudes.push_back(bits);
        // A whole number of at most 15 digits over a power of ten from -10 to 29, like a decimal
        // someone typed. The double next below it, added too, lies just off that short decimal.
        const double typed = static_cast<double>(random() % 999'999'999'999'999 + 1) /
                             std::pow(10.0, static_cast<double>(random() % 40) - 10);
        magnitudes.push_back(typed);
        magnitudes.push_back(std::nextafter(typed, 0.0));
    }
    for (const double magnitude : magnitudes) {
        // The message shows 17 digits, enough to tell any double from its neighbours.
        EXPECT_EQ(Scientific(DecimalDigits::Shown(magnitude)), Scientific(magnitude, 14))
            << Scientific(magnitude, 16);
    }
}

// The count of kept digits starts at the first one and may be zero or negative, which puts the
// place above it. The last place kept is the exponent - kept + 1: for 9.995 and 3 it is -2, the
// hundredths, and for 15685.597 and -4 it is 9, so rounding away from zero gives 1e9.
TEST(DecimalDigits, RoundAtAnyPlace) {
    using enum DecimalDigits::Rounding;
    struct Case {
        double magnitude;
        std::ptrdiff_t kept;
        DecimalDigits::Rounding rounding;
        double expected;
    };
    for (const auto& [magnitude, kept, rounding, expected] : {
             // As a double, 9.995 lies slightly below its decimal. It rounds up to 10 because the
             // rounding works on the shortest digits, not on the exact binary value.
             Case{9.995, 3, HalfAwayFromZero, 10},
             Case{9.995, 3, TowardZero, 9.99},
             Case{9.991, 3, AwayFromZero, 10},
             Case{0.6, 0, HalfAwayFromZero, 1},
             Case{0.4, 0, HalfAwayFromZero, 0},
             Case{15685.597, -4, AwayFromZero, 1e9},
             Case{15685.597, -4, TowardZero, 0},
             Case{0, -4, AwayFromZero, 0},
             Case{1.5, -399, AwayFromZero, HUGE_VAL},
             Case{1.5e-310, 0, AwayFromZero, 1e-309},
         }) {
        DecimalDigits digits = DecimalDigits::Shortest(magnitude);
        digits.RoundAt(kept, rounding);
        EXPECT_EQ(digits.ToDouble(), expected) << magnitude << " at " << kept;
    }
}

// The same on every system: halves go away from zero, and all below a half toward it.
TEST(NearestWhole, RoundsHalvesAwayFromZero) {
    // The largest double below a half. Adding 0.5 to it gives exactly 1 in double arithmetic, so
    // rounding by adding a half and taking the floor would fail here.
    constexpr double kBelowHalf = 0.49999999999999994;
    // From 2^52 on no double has a fraction, so larger values must come back as they are. Adding a
    // half to 4503599627370497 would already make it 4503599627370498.
    const struct {
        double x;
        double rounded;
    } kCases[] = {
        {kBelowHalf, 0},
        {0.5, 1},
        {1.5, 2},
        {2.5, 3},
        {2.4999999999999996, 2},
        {49.999999999999994 / 100, 0},
        {4503599627370495.5, 4503599627370496},  // the last double with a half
        {4503599627370497, 4503599627370497},
        {0x1p52 - 0.75, 0x1p52 - 1},
        {1e300, 1e300},
        {5e-324, 0},
        {HUGE_VAL, HUGE_VAL},
    };
    for (const auto& [x, rounded] : kCases) {
        EXPECT_EQ(NearestWhole(x), rounded) << x;
        EXPECT_EQ(NearestWhole(-x), -rounded) << -x;
    }
    // The comparisons above take -0.0 and 0.0 as equal, so the sign of a zero result is checked on
    // its own.
    EXPECT_TRUE(std::signbit(NearestWhole(-kBelowHalf)));
    EXPECT_TRUE(std::signbit(NearestWhole(-0.0)));
    EXPECT_FALSE(std::signbit(NearestWhole(0.0)));
    EXPECT_TRUE(std::isnan(NearestWhole(std::nan(""))));
    // Holds only while NearestWhole can run at compile time.
    static_assert(NearestWhole(2.5) == 3);
}

#ifdef __GLIBC__
// glibc rounds correctly, so that an import rounds as it did before it had a rounding of its own.
TEST(NearestWhole, IsGlibcsRound) {
    std::mt19937_64 random(52);
    std::vector<double> xs = {0.0, 0x1p52, 0x1p53, 0x1p63, 0x1p64, 1e308, HUGE_VAL};
    // Steps through 0, 1, 2.5, 4.75 and on up to a million, with quarters and halves added and the
    // doubles next to each of these.
    for (double whole = 0; whole < 1e6; whole = whole * 1.5 + 1) {
        for (const double at : {whole, whole + 0.5, whole + 0.25, whole + 0.75}) {
            xs.push_back(at);
            xs.push_back(std::nextafter(at, 0.0));
            xs.push_back(std::nextafter(at, HUGE_VAL));
        }
    }
    for (int i = 0; i < 200'000; ++i) {
        // Clears the sign, as both signs are tried below. Infinities and NaNs may come up and are
        // kept.
        const auto bits = random() & 0x7FFF'FFFF'FFFF'FFFFu;
        const double x = std::bit_cast<double>(bits);
        xs.push_back(x);
        // 53 random bits, which a double holds exactly, scaled down by up to 2^59 so that the
        // binary point falls at varying places.
        xs.push_back(
            std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60)));
        // The shift of 12 to 63 leaves a whole number of at most 52 bits, so the half added to it
        // is exact.
        const double half = static_cast<double>(random() >> (12 + random() % 52)) + 0.5;
        xs.push_back(std::nextafter(half, 0.0));
        xs.push_back(half);
        xs.push_back(std::nextafter(half, HUGE_VAL));
    }
    int wrong = 0;
    for (const double x : xs) {
        for (const double y : {x, -x}) {
            const double ours = NearestWhole(y);
            const double theirs = std::round(y);
            // Bits are compared so that a zero of the wrong sign counts, while two NaNs agree
            // whatever their bits. Every mismatch is counted, but only the first five are printed.
            if (std::bit_cast<std::uint64_t>(ours) != std::bit_cast<std::uint64_t>(theirs) &&
                !(std::isnan(ours) && std::isnan(theirs)) && ++wrong <= 5) {
                ADD_FAILURE() << y << " gives " << ours << ", not " << theirs;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}
#endif

TEST(Strings, Splitting) {
    // The tokenizer takes any of its characters as a separator and drops empty tokens.
    EXPECT_EQ(StringTokenizer(u",;").Tokenize(u",a,;b,"), (Texts{u"a", u"b"}));
    EXPECT_EQ(StringTokenizer(u",").Tokenize(u",,"), Texts{});
    // The length of 5 takes in the literal's closing NUL. Empty texts between NULs are kept, but
    // in the next line the b has no NUL within the length and is left out.
    EXPECT_EQ(SplitNulSeparatedList(u"a\0\0b", 5), (Texts{u"a", u"", u"b"}));
    EXPECT_EQ(SplitNulSeparatedList(u"a\0b", 3), Texts{u"a"});
    EXPECT_EQ(SplitNulSeparatedList(nullptr, 3), Texts{});
}

TEST(Strings, Recoding) {
    // A plus becomes a space only after the question mark. Escapes with a wrong digit, like %zz,
    // or cut short by the end, like %4, stay as they stand.
    EXPECT_EQ(UrlDecode(u"a%20b+%4a%zz1?c+d%4"), u"a b+J%zz1?c d%4");
    // The decoded %2B stays a plus, even in the query where a bare plus is a space.
    EXPECT_EQ(UrlDecode(u"%%41%4%%%?+%2B%3f+"), u"%A%4%%%? +? ");
    // Characters of one to four UTF-8 bytes, then a lone surrogate, which becomes U+FFFD.
    EXPECT_EQ(WideToMultiByte(u"aé€😀\xD800z"), "aé€😀\uFFFDz");
}

// A text decoded in pieces, wherever they end, is the text decoded whole, as each escape is read
// where it stands.
std::u16string DecodedWhole(std::u16string_view text) {
    std::u16string decoded;
    bool inQuery = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Both digits must lie within the text. If either is no hex digit, the percent sign alone
        // is copied and reading goes on right after it, so "%%41" gives "%A".
        if (c == u'%' && i + 2 < text.size()) {
            const unsigned high = HexDigitValue(text[i + 1]);
            const unsigned low = HexDigitValue(text[i + 2]);
            if (high < 16 && low < 16) {
                decoded += static_cast<char16_t>(high << 4 | low);
                i += 2;
                // Skips the lines below, so a decoded question mark starts no query and a decoded
                // plus becomes no space.
                continue;
            }
        }
        inQuery = inQuery || c == u'?';
        decoded += c == u'+' && inQuery ? u' ' : c;
    }
    return decoded;
}

TEST(Strings, UrlDecodingInPieces) {
    std::mt19937 random(20270104);
    // Percent signs and hex digits are frequent here, so that whole, broken and overlapping
    // escapes come up often in texts of at most 11 units.
    const std::u16string_view alphabet = u"%%%4aF?+z";
    for (int round = 0; round < 20'000; ++round) {
        std::u16string text;
        for (std::size_t i = random() % 12; i > 0; --i)
            text += alphabet[random() % alphabet.size()];
        std::u16string decoded;
        const auto take = [&](std::u16string_view piece) {
            // The decoder must not hand on an empty piece, even when it was given one.
            EXPECT_FALSE(piece.empty());
            decoded += piece;
        };
        UrlDecoder decoder;
        for (std::size_t at = 0; at < text.size();) {
            // Pieces have 0 to 3 units, so an escape can be split at either of its inner places.
            // The position may run past the end, as substr cuts the last piece and the loop then
            // stops.
            const std::size_t size = random() % 4;
            decoder.Add(std::u16string_view(text).substr(at, size), take);
            at += size;
        }
        // An escape begun at the end, such as "%4", may still be held back and comes out only
        // here.
        decoder.Finish(take);
        ASSERT_EQ(decoded, DecodedWhole(text)) << WideToMultiByte(text);
        ASSERT_EQ(UrlDecode(text), decoded) << WideToMultiByte(text);
    }
}

// A writer looks back at its last words and may put a character in among them, across the pieces.
TEST(ChunkedText, ItsTailCanBeReadAndChanged) {
    for (const std::size_t length : {10u, 70'000u, 300'000u}) {
        ChunkedText text;
        std::u16string expected;
        for (std::size_t i = 0; i < length; ++i) {
            const auto c = static_cast<char16_t>(u'a' + i % 26);
            text += c;
            expected += c;
        }
        for (const std::size_t back : {1u, 5u, 9u}) {
            // The shortest text has 10 units, so the position is at least 1 even for the farthest
            // look back.
            const std::size_t at = text.size() - back;
            EXPECT_EQ(text.Tail(at), std::u16string_view(expected).substr(at));
            text.Insert(at, u' ');
            expected.insert(at, 1, u' ');
            text += u"xyz";
            expected += u"xyz";
        }
        // Up to 140,000 units from the end, or the start if the text is shorter: of the three
        // lengths only the longest has text in front of it.
        const std::size_t far = text.size() - std::min<std::size_t>(text.size(), 140'000);
        EXPECT_EQ(text.Tail(far), std::u16string_view(expected).substr(far));
        text.Insert(far + 1, u'!');
        expected.insert(far + 1, 1, u'!');
        EXPECT_EQ(text.size(), expected.size());
        // Join takes the text as an rvalue, so it comes last, after the size is checked.
        EXPECT_EQ(std::move(text).Join(), expected);
    }
}

// A writer has what it no longer looks at packed: the text reads back the same, whole, in pieces,
// and as the bytes of one stream, also after the packed text of another is appended to it.
TEST(ChunkedText, PackedTextReadsBackAsWritten) {
    std::uint32_t state = 1;
    // Writes the same letters to the text and to the string it is compared with, and packs the
    // text as it grows. The state carries over between calls, so text written later does not just
    // repeat the earlier.
    const auto write = [&state](ChunkedText& text, std::u16string& expected, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            state = state * 1103515245 + 12345;
            // Runs of 1,500 units from 3 letters, which pack well, alternate with runs from 60,
            // which pack less.
            const auto letters = i % 3000 < 1500 ? 3U : 60U;
            const auto c = static_cast<char16_t>(u'a' + (state >> 16) % letters);
            text += c;
            expected += c;
            // Leaves the last nine units unpacked. The first time the text has one unit, and the
            // smaller of both sizes keeps the position from wrapping below zero.
            if (i % 50'000 == 0)
                text.PackBefore(text.size() - std::min<std::size_t>(text.size(), 9));
        }
    };
    // Unpacks a raw deflate stream into exactly the expected length. A stream holding more would
    // not reach Z_STREAM_END, and one holding less would leave NULs at the end that fail the
    // comparison.
    const auto inflated = [](const std::vector<unsigned char>& deflated, std::size_t length) {
        std::u16string text(length, u'\0');
        z_stream stream{};
        EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
        stream.next_in = deflated.data();
        stream.avail_in = static_cast<uInt>(deflated.size());
        stream.next_out = reinterpret_cast<Bytef*>(text.data());
        stream.avail_out = static_cast<uInt>(length * sizeof(char16_t));
        EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
        inflateEnd(&stream);
        return text;
    };
    for (const std::size_t length : {10U, 70'000U, 300'000U}) {
        for (const std::size_t appended : {0U, 5U, 200'000U}) {
            for (const bool joined : {false, true}) {
                // A text that rests, and another appended that rests, are written on again.
                const bool rests = joined == (appended != 5U);
                // Starts each case with the same letters, whatever ran before it.
                state = 1;
                ChunkedText text;
                std::u16string expected;
                write(text, expected, length);
                if (rests) text.Rest(text.size() - std::min<std::size_t>(text.size(), 7));
                ChunkedText other;
                write(other, expected, appended);
                if (rests) other.Rest(other.size());
                text.Append(std::move(other));
                // Writing must go on after the append, onto text that may be packed or at rest.
                write(text, expected, 100'000);
                // Packing is required only once the first two parts reach 200,000 units. Shorter
                // texts may or may not be packed.
                EXPECT_TRUE(text.packed() || length + appended < 200'000);
                EXPECT_EQ(text.size(), expected.size());
                EXPECT_EQ(text.Tail(text.size() - 5),
                          std::u16string_view(expected).substr(expected.size() - 5));
                std::u16string pieces;
                // Reading in pieces leaves the text as it was, so it can still be taken below.
                text.ForEachPiece([&pieces](std::u16string_view piece) { pieces += piece; });
                EXPECT_EQ(pieces, expected);
                // Join and TakeDeflated both use up the text, so each needs a run of its own.
                if (joined) {
                    EXPECT_EQ(std::move(text).Join(), expected);
                } else {
                    EXPECT_EQ(inflated(std::move(text).TakeDeflated(), expected.size()), expected);
                }
            }
        }
    }
}

// Texts of every length a group takes, narrow and wide, alike and not, read back in any order:
// from the open group and closed ones, across group ends, and after reads of other groups.
TEST(TextGroups, ReadBackWhatWasKept) {
    std::mt19937 random(13);
    for (const std::size_t groupBytes :
         {std::size_t{1}, std::size_t{100}, std::size_t{4096}, std::size_t{1} << 16}) {
        Import::TextGroups groups(groupBytes);
        std::vector<std::u16string> kept;
        std::vector<Import::TextGroups::Place> places;
        for (int i = 0; i < 300; ++i) {
            // Some lengths lie just around the group sizes of 100 and 4,096, and 30,000 is far
            // above both.
            constexpr std::size_t kLengths[] = {0, 1, 2, 99, 100, 101, 4'000, 4'097, 30'000};
            std::size_t length = kLengths[random() % std::size(kLengths)];
            // Four of the 300 texts have the greatest length a group takes, the first of them in
            // the very first place.
            if (i % 97 == 0) length = Import::TextGroups::kLongest;
            std::u16string text(length, u'a');
            // Of narrow texts, a few wide units or none; of wide ones, mostly wide units.
            const std::uint32_t wide = std::array{0U, 50U, 1U}[random() % 3];
            for (char16_t& c : text) {
                c = static_cast<char16_t>(u'a' + random() % 26);
                // Zero means no wide units and must be tested first, as a remainder by zero is
                // undefined. 50 makes about one unit in fifty wide, and 1 makes them all wide.
                // Wide units run from 0x80 to 0xFFFF and include lone surrogates, which must come
                // back unchanged.
                if (wide != 0 && random() % wide == 0)
                    c = static_cast<char16_t>(0x80 + random() % 0xFF80);
            }
            // The widest units held in one, two and three bytes, and the narrowest beyond them.
            constexpr char16_t kEdges[] = {0x7F, 0x80, 0x7FF, 0x800, 0xD800, 0xDFFF, 0xFFFF};
            // The test for an empty text comes first, since random() % length would otherwise
            // divide by zero.
            if (!text.empty() && random() % 2 == 0) {
                text[random() % length] = kEdges[random() % std::size(kEdges)];
            }
            // The text is added before it is moved into the list, as the move may leave it empty.
            places.push_back(groups.Add(text));
            kept.push_back(std::move(text));
            // Now and then one read back at once, which may be in the open group.
            if (random() % 5 == 0) {
                const std::size_t j = random() % kept.size();
                // Compared within ASSERT_TRUE, so a failure prints the group size and index
                // instead of thousands of units. Places handed out earlier must stay valid as more
                // texts are added.
                ASSERT_TRUE(groups.Text(places[j]) == kept[j]) << groupBytes << " " << j;
            }
        }
        for (std::size_t j = 0; j < kept.size(); ++j) {
            ASSERT_TRUE(groups.Text(places[j]) == kept[j]) << groupBytes << " " << j;
        }
        // Random order jumps between groups, unlike the pass from first to last above.
        for (int read = 0; read < 2'000; ++read) {
            const std::size_t j = random() % kept.size();
            ASSERT_TRUE(groups.Text(places[j]) == kept[j]) << groupBytes << " " << j;
        }
    }
}

// Texts are held plain until they pass the length held plain, and only those neither short nor
// long go into groups, where many alike cost little.
TEST(KeptTexts, GroupsOnlyPastWhatIsHeldPlain) {
    // Groups counts the lengths it is asked about, so the order of these calls matters: 9,968 and
    // 32 make exactly the 10,000 held plain, and the next call passes it.
    Import::KeptTexts kept(10'000);
    EXPECT_FALSE(kept.Groups(9'968));
    EXPECT_EQ(kept.LongestPlain(), Import::PackedText::kLongestPlain);
    // Exactly what is held plain.
    EXPECT_FALSE(kept.Groups(32));
    EXPECT_EQ(kept.LongestPlain(), Import::PackedText::kLongestPlain);
    // This length passes the limit, which changes LongestPlain, but is itself one too short for a
    // group.
    EXPECT_FALSE(kept.Groups(Import::KeptTexts::kShortestGrouped - 1));
    EXPECT_EQ(kept.LongestPlain(), Import::TextGroups::kLongest);
    EXPECT_TRUE(kept.Groups(Import::KeptTexts::kShortestGrouped));
    EXPECT_TRUE(kept.Groups(Import::TextGroups::kLongest));
    // The longest length a group takes is still grouped, and one more is not.
    EXPECT_FALSE(kept.Groups(Import::TextGroups::kLongest + 1));
    std::u16string text(4'000, u'x');
    std::vector<const Import::GroupedText*> texts;
    for (int i = 0; i < 100; ++i) {
        text.back() = static_cast<char16_t>(u'0' + i % 10);
        // Keeps the address of what Add returns, which must stay valid through the later
        // additions.
        texts.push_back(&kept.Add(text));
    }
    // Reads backward, with the last unit set as it was when text i was added. The texts differ
    // only there, so one mistaken for its neighbour would show.
    for (int i = 99; i >= 0; --i) {
        text.back() = static_cast<char16_t>(u'0' + i % 10);
        ASSERT_TRUE(texts[static_cast<std::size_t>(i)]->Text() == text) << i;
    }
}

TEST(A1Reference, ReadsCells) {
    // Columns and rows count from 0, and -1 stands for a part that is not given. XFD is 24 * 676 +
    // 6 * 26 + 4 = 16,384, so its index is 16383.
    EXPECT_EQ(ParseCellReference(u"XFD1048576"), (A1Reference{16383, 1048575}));
    EXPECT_EQ(ParseCellReference(u"AA"), (A1Reference{26, -1}));
    EXPECT_EQ(ParseCellReference(u"1"), (A1Reference{-1, 0}));
    // The last two are one past what 32 bits count: row 4294967297 and column MWLQKWW would both
    // wrap around to the first. Lower case and dollar signs are refused as well.
    for (const char16_t* text :
         {u"", u"a1", u"$A$1", u"A1B", u"A-1", u"A4294967297", u"MWLQKWW1"}) {
        EXPECT_EQ(ParseCellReference(text), A1Reference{}) << WideToMultiByte(text);
    }
}

TEST(A1Reference, ReadsRanges) {
    EXPECT_EQ(ParseCellRange(u"A1:B3"), (A1Range{{0, 0}, {1, 2}}));
    // A single cell is a range that starts and ends there.
    EXPECT_EQ(ParseCellRange(u"B3"), (A1Range{{1, 2}, {1, 2}}));
    EXPECT_EQ(ParseCellRange(u"A:B"), (A1Range{{0, -1}, {1, -1}}));
    // Whole columns make a range, but whole rows do not.
    for (const char16_t* text : {u"", u"1:2", u"A1:B2:C3"}) {
        EXPECT_EQ(ParseCellRange(text), std::nullopt);
    }
}

TEST(A1Reference, ColumnLettersReadBack) {
    // There are 26 columns of one letter and 676 of two, so index 702 is the first of three.
    EXPECT_EQ(ColumnNumberToLetters(702), u"AAA");
    EXPECT_EQ(ColumnNumberToLetters(UINT32_MAX), u"MWLQKWV");  // the longest
    // Goes past XFD, index 16383, and so through names of one, two and three letters.
    for (std::uint32_t column = 0; column < 20'000; ++column) {
        ASSERT_EQ(ParseCellReference(ColumnNumberToLetters(column)).column,
                  static_cast<int>(column));
    }
}

}  // namespace
}  // namespace TextFilters
