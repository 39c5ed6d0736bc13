// What a reader that only parses a long value reads of it, from the pieces that the reader of the
// markup holds apart.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "text/numbers.h"
#include "text/strings.h"
#include "xml/dom.h"
#include "xml/simple_types.h"

namespace TextFilters::Import {
namespace {

// A value given in pieces of one size, as the reader gives one that it holds apart.
class Pieces final : public Platform::SaxHeldValue {
public:
    Pieces(std::u16string_view text, std::size_t piece) : text_(text), piece_(piece) {}

    std::u16string_view NextPiece() override {
        const std::u16string_view piece = text_.substr(at_, piece_);
        at_ += piece.size();
        return piece;
    }
    std::u16string_view Whole() override { return text_; }
    std::optional<std::u16string>& Condensed() override { return condensed_; }

private:
    std::u16string_view text_;
    std::size_t piece_;
    std::size_t at_ = 0;
    std::optional<std::u16string> condensed_;
};

// The same value, to the bit, or none for both.
std::optional<std::uint64_t> Bits(std::optional<double> number) {
    return number ? std::optional(std::bit_cast<std::uint64_t>(*number)) : std::nullopt;
}

// Every parser of such a value reads the short text as it reads the whole.
void ExpectReadAlike(const std::u16string& whole, std::size_t piece) {
    Pieces pieces(whole, piece);
    const std::u16string text(DOM::ValueForParsing(pieces));
    const std::string shown = WideToMultiByte(whole.substr(0, 60)) + "… of " +
                              std::to_string(whole.size()) + " as " +
                              WideToMultiByte(text.substr(0, 60));
    EXPECT_LT(text.size(), 900u) << shown;
    EXPECT_EQ(DOM::ValueForParsing(pieces), text) << "asked again";
    EXPECT_EQ(Bits(StringToDouble(text)), Bits(StringToDouble(whole))) << shown;
    EXPECT_EQ(Bits(ReadLeadingNumber(text).value), Bits(ReadLeadingNumber(whole).value)) << shown;
    // Names and colours are short, so neither text is one.
    EXPECT_GT(text.size(), Platform::kLongestMatchedName) << shown;
    EXPECT_EQ(XmlSimpleTypeParser::ParseOnOff(text), std::nullopt) << shown;
    EXPECT_EQ(XmlSimpleTypeParser::ParseBorderStyle(text), std::nullopt) << shown;
}

TEST(HeldValue, ParsersReadItsShortTextAsTheWhole) {
    const std::u16string zeros(6000, u'0');
    std::u16string digits;
    for (std::size_t i = 0; i < 2000; ++i) digits += static_cast<char16_t>(u'0' + (i * 7 + 3) % 10);
    const std::u16string half = u"1.00000000000000011102230246251565404236316680908203125";
    for (const std::u16string& text : {zeros,
                                       u"-" + zeros,
                                       zeros + u"12.5",
                                       u"12.5" + zeros,
                                       u"-0." + zeros + u"1e6005",
                                       half + zeros,
                                       half + zeros + u"1",
                                       digits + u"e-2300",
                                       u"1e" + zeros + u"5",
                                       u"1e" + zeros,
                                       u"1e-" + zeros + u"x",
                                       zeros + u"e",
                                       zeros + u"e+",
                                       zeros + u".x",
                                       u"0.5" + std::u16string(6000, u'x'),
                                       u"-" + std::u16string(6000, u'x'),
                                       u"true" + std::u16string(6000, u' '),
                                       u"1" + zeros.substr(0, 63),
                                       zeros + u"1",
                                       u"-" + digits + u"." + digits + u"E+00000309",
                                       u"+." + zeros + u"7",
                                       u"." + zeros}) {
        for (const std::size_t piece : {1, 97, 4096}) ExpectReadAlike(text, piece);
    }

    // Random runs of what a number is made of, and of what ends one, anywhere.
    std::mt19937_64 random(20270104);
    const std::u16string_view marks[] = {u"-", u"+", u".", u"e", u"E", u"x", u" ", u"solid"};
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const int runs = static_cast<int>(random() % 6) + 1;
        for (int run = 0; run < runs; ++run) {
            const std::size_t length = random() % 3 == 0 ? random() % 3000 : random() % 4;
            switch (random() % 4) {
                case 0: text.append(length, u'0'); break;
                case 1:
                    for (std::size_t i = 0; i < length; ++i) {
                        text += static_cast<char16_t>(u'0' + random() % 10);
                    }
                    break;
                default: text += marks[random() % std::size(marks)]; break;
            }
        }
        if (text.size() <= Platform::kLongestMatchedName) text.insert(0, 64, u'0');
        ExpectReadAlike(text, random() % 200 + 1);
    }
}

}  // namespace
}  // namespace TextFilters::Import
