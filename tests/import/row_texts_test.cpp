#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "import/parsers/row_texts.h"

namespace TextFilters::Import::Parsers {
namespace {

// Texts of every length, short and far longer than a block, appended and cut back as a row's cells
// end and drop their formulas, each read back whole where it was placed, from blocks held plain
// and deflated.
TEST(RowTexts, GivesBackEachTextAsItWasAppended) {
    std::mt19937 random(8);
    const auto below = [&random](std::uint32_t bound) {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random);
    };
    for (int row = 0; row < 12; ++row) {
        // Most rows deflate their blocks from early on.
        RowTexts texts(row % 3 == 0 ? RowTexts::kHeldPlain : below(50'000));
        struct Held {
            std::uint32_t start;
            std::u16string text;
        };
        std::vector<Held> held;
        for (int step = 0; step < 300; ++step) {
            // As a row reads its cells' formulas while later ones come.
            if (below(4) == 0 && !held.empty()) {
                const Held& each = held[below(static_cast<std::uint32_t>(held.size()))];
                const auto end = each.start + static_cast<std::uint32_t>(each.text.size());
                ASSERT_EQ(texts.Text(each.start, end).plain, each.text) << "row " << row;
            }
            if (below(10) == 0 && !held.empty()) {
                // Back to where one of them started, or ended.
                const std::size_t kept = below(static_cast<std::uint32_t>(held.size()));
                const bool keepIt = below(2) == 0;
                const std::uint32_t size =
                    held[kept].start +
                    (keepIt ? static_cast<std::uint32_t>(held[kept].text.size()) : 0);
                held.resize(kept + (keepIt ? 1 : 0));
                texts.Truncate(size);
                ASSERT_EQ(texts.size(), size);
                continue;
            }
            const std::uint32_t length = below(8) == 0 ? below(100'000) : below(3'000);
            std::u16string text(length, u' ');
            for (char16_t& unit : text) unit = static_cast<char16_t>(u'a' + below(26));
            const std::uint32_t start = texts.size();
            ASSERT_EQ(texts.Append(text), start);
            ASSERT_EQ(texts.size(), start + length);
            held.push_back({start, std::move(text)});
        }
        // In order, and in any order.
        for (int pass = 0; pass < 2; ++pass) {
            for (const Held& each : held) {
                const auto end = each.start + static_cast<std::uint32_t>(each.text.size());
                ASSERT_EQ(texts.Text(each.start, end).plain, each.text) << "row " << row;
            }
            std::shuffle(held.begin(), held.end(), random);
        }
        texts.Clear();
        EXPECT_EQ(texts.size(), 0u);
        EXPECT_EQ(texts.Append(u"x"), 0u);
        EXPECT_EQ(texts.Text(0, 1).plain, u"x");
    }
}

}  // namespace
}  // namespace TextFilters::Import::Parsers
