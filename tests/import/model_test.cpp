#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "import/model/color.h"
#include "import/model/external_books.h"
#include "import/model/id_text_table.h"
#include "import/model/paged_list.h"
#include "import/model/record_table.h"
#include "import/model/run_list.h"
#include "import/model/string_item.h"
#include "import/parsers/part_path.h"
#include "import/parsers/relation_parser.h"
#include "text/a1_reference.h"
#include "text/chunked_text.h"
#include "text/packed_text.h"
#include "text/strings.h"
#include "text/text_groups.h"

namespace TextFilters::Import {
namespace {

TEST(PartPath, ResolvesRelativeTargets) {
    constexpr std::u16string_view kCases[][3] = {
        {u"/xl/", u"./././styles.xml", u"/xl/styles.xml"},
        {u"/xl/a/b/", u"../../media/a.png", u"/xl/media/a.png"},
        {u"/xl/", u"/a/../b", u"/a/../b"},
        {u"/xl/", u"../../../a", u"/../../a"},
        {u"", u"xl/../a.xml", u"xl/../a.xml"},
        {u"/a/", u"b/..", u"/a/"},
        {u"/a/", u".", u"/a/"},
        {u"/a/", u"", u""},
    };
    for (const auto& [base, target, path] : kCases) EXPECT_EQ(ResolvePartPath(base, target), path);
}

// The path in pieces of random lengths, some of them empty, resolved as ResolvePartPath would.
std::u16string ResolvedInPieces(std::u16string_view base, std::u16string_view target,
                                std::mt19937& random, PiecePacker& packer) {
    if (target.empty() || target.starts_with(u'/')) return std::u16string(target);
    const std::u16string path = std::u16string(base).append(target);
    std::vector<std::u16string_view> pieces;
    for (std::size_t at = 0; at < path.size() || pieces.empty();) {
        const std::size_t length = std::min<std::size_t>(random() % 6, path.size() - at);
        pieces.push_back(std::u16string_view(path).substr(at, length));
        at += length;
    }
    std::u16string resolved;
    NormalizePartPathInPieces(
        {pieces.size(), [&](std::size_t i) { return pieces[i]; }},
        [&](std::u16string_view piece) { resolved += piece; }, packer);
    return resolved;
}

TEST(PartPath, ResolvesInPiecesAsWhole) {
    constexpr std::u16string_view kSegments[] = {u"..",
                                                 u".",
                                                 u"",
                                                 u"a",
                                                 u"bc",
                                                 u"..a",
                                                 u".b",
                                                 u"...",
                                                 u"xl",
                                                 u"sheet1.xml",
                                                 u"\u00e9\U0001F600"};
    constexpr std::u16string_view kBases[] = {u"", u"/", u"/xl/", u"xl/", u"/xl/a/b/", u"a"};
    std::mt19937 random(25);
    PiecePacker packer;
    for (int i = 0; i < 300000; ++i) {
        std::u16string target = random() % 4 == 0 ? u"/" : u"";
        const std::size_t count = random() % (i % 50 == 0 ? 60 : 9);
        for (std::size_t j = 0; j < count; ++j) {
            if (j > 0) target += u'/';
            target += kSegments[random() % std::size(kSegments)];
        }
        if (random() % 4 == 0) target += u'/';
        const std::u16string_view base = kBases[random() % std::size(kBases)];
        ASSERT_EQ(ResolvedInPieces(base, target, random, packer), ResolvePartPath(base, target))
            << '"' << WideToMultiByte(base) << "\" + \"" << WideToMultiByte(target) << '"';
    }
}

// A result of several packed pieces, which the resolution writes reversed and reads again.
TEST(PartPath, ResolvesLongPathsInPiecesAsWhole) {
    std::mt19937 random(7);
    PiecePacker packer;
    const std::u16string kParts[] = {u"a/../", u"name/", u"../", u"./"};
    for (const std::u16string_view base : {u"/xl/", u"xl/"}) {
        for (int form = 0; form < 3; ++form) {
            std::u16string target;
            while (target.size() < 3'000'000) {
                target += form == 0 ? kParts[random() % 4] : kParts[random() % (form == 1 ? 2 : 4)];
                if (random() % 1000 == 0) target += std::u16string(5000, u'n');
            }
            EXPECT_TRUE(ResolvedInPieces(base, target, random, packer) ==
                        ResolvePartPath(base, target));
        }
    }
}

TEST(Color, Tints) {
    EXPECT_EQ(ApplyTint(0x000000, 0.5), 0x808080u);
    EXPECT_EQ(ApplyTint(kColorAutoBackground, -0.25), 0xBFBFBFu);
    EXPECT_EQ(ApplyTint(kColorAuto, 0), kColorAuto);
    EXPECT_EQ(ApplyTint(0x123456, 7), 0xFFFFFFu);
    EXPECT_EQ(ApplyTint(ColorFromRgb(0x4F81BD), 0.4), ColorFromRgb(0x95B3D7));
    EXPECT_EQ(ApplyTint(ColorFromRgb(0xC0504D), -0.5), ColorFromRgb(0x632523));
    EXPECT_EQ(ApplyTint(ColorFromRgb(0x9BBB59), 0.8), ColorFromRgb(0xEBF1DE));
}

TEST(Color, PatternsBlendRealColors) {
    EXPECT_EQ(PatternFillColor(PatternType::DarkGray, 0xFFFFFF, 0x0000FF), 0x4040FFu);
    EXPECT_EQ(PatternFillColor(PatternType::Gray125, kColorAutoBackground, kColorAuto), 0xDFDFDFu);
}

// The list has these numbers, by index and run by run.
// Read in order and found with where its run starts, too.
void ExpectListOf(const NumberList& list, const std::vector<std::uint32_t>& numbers) {
    ASSERT_EQ(list.size(), numbers.size());
    NumberList::Reader reader(list);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_EQ(list[i], numbers[i]) << i;
        ASSERT_EQ(reader.Next(), numbers[i]) << i;
        const auto [number, start] = list.FindWithStart(i);
        ASSERT_EQ(number, numbers[i]) << i;
        ASSERT_LE(start, i);
        for (std::size_t j = start; j < i; ++j) ASSERT_EQ(numbers[j], number) << i << ' ' << start;
    }
    std::vector<std::uint32_t> visited;
    list.ForEachRun([&](std::uint32_t number, std::uint64_t count) {
        visited.insert(visited.end(), count, number);
    });
    EXPECT_EQ(visited, numbers);
}

TEST(NumberList, AnIndexFindsItsNumber) {
    const std::vector<std::vector<std::pair<std::uint32_t, std::uint64_t>>> kLists = {
        {},
        {{1, 1}, {2, 1}, {3, 1}},
        {{1, 1}, {2, 1}, {2, 1}, {3, 1}},
        {{1, 1}, {2, 1}, {1, 1}, {3, 1}},
        {{1, 1}, {2, 3}, {3, 1}},
        {{2, 1}, {1, 1}},
        {{1, 0}, {1, 1}, {2, 0}, {2, 1}},
        // By turns, runs of two lengths by turns, and a pattern that stops repeating.
        {{1, 1}, {2, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 1}, {1, 1}},
        {{1, 1}, {1, 1}, {2, 1}, {1, 1}, {1, 1}, {2, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}},
        {{1, 1}, {2, 1}, {3, 1}, {1, 1}, {2, 1}, {4, 1}, {1, 1}, {2, 1}, {3, 1}},
        {{1, 1}, {2, 2}, {1, 1}, {2, 2}, {3, 70}, {1, 1}, {3, 1}, {3, 1}},
    };
    for (const auto& runs : kLists) {
        NumberList list;
        std::vector<std::uint32_t> numbers;
        for (const auto& [number, count] : runs) {
            list.Add(number, count);
            numbers.insert(numbers.end(), count, number);
        }
        ExpectListOf(list, numbers);
    }
}

// Random lists of few numbers, with stretches by turns and in runs, of patterns near and past the
// longest that a run repeats.
TEST(NumberList, RandomListsByTurnsAndInRunsKeepEveryNumber) {
    std::mt19937 random(2027);
    const auto below = [&](std::uint32_t bound) {
        return static_cast<std::uint32_t>(random() % bound);
    };
    for (int list = 0; list < 300; ++list) {
        NumberList numbers;
        std::vector<std::uint32_t> expected;
        const std::uint32_t distinct = 1 + below(8);
        while (expected.size() < 3'000) {
            std::vector<std::uint32_t> pattern(1 + below(below(2) == 0 ? 8 : 90));
            for (std::uint32_t& number : pattern) number = 1 + below(distinct);
            const std::uint32_t repeats = 1 + below(12);
            for (std::uint32_t r = 0; r < repeats; ++r) {
                for (const std::uint32_t number : pattern) {
                    const std::uint64_t count = below(10) == 0 ? 1 + below(5) : 1;
                    numbers.Add(number, count);
                    expected.insert(expected.end(), count, number);
                }
            }
        }
        ExpectListOf(numbers, expected);
        if (HasFailure()) return;
    }
}

// Pushed, popped and cut back across the ends of its pages, the list holds what a vector holds.
TEST(PagedList, HoldsWhatAVectorHolds) {
    std::mt19937 random(2030);
    PagedList<std::uint32_t, 3> list;
    std::vector<std::uint32_t> expected;
    for (int step = 0; step < 200'000; ++step) {
        const auto choice = random() % 100;
        if (choice < 60) {
            expected.push_back(static_cast<std::uint32_t>(random()));
            list.push_back(expected.back());
        } else if (choice < 80 && !expected.empty()) {
            expected.pop_back();
            list.pop_back();
        } else if (choice < 85) {
            const std::size_t size = expected.empty() ? 0 : random() % (expected.size() + 3);
            if (size < expected.size()) expected.resize(size);
            list.Truncate(size);
        } else if (choice < 86) {
            expected.clear();
            list.Clear();
        } else if (!expected.empty()) {
            const std::size_t at = random() % expected.size();
            expected[at] = static_cast<std::uint32_t>(random());
            list[at] = expected[at];
        }
        ASSERT_EQ(list.size(), expected.size());
        if (!expected.empty()) {
            ASSERT_EQ(list.back(), expected.back());
        }
        if (step % 1'000 == 0) {
            for (std::size_t at = 0; at < expected.size(); ++at) ASSERT_EQ(list[at], expected[at]);
        }
    }
}

// Over records that it does not hold, the index finds what a table of copies finds: the first of
// equal records, and none before one is added, across its growth and after it is cleared.
TEST(RecordIndex, FindsTheFirstOfEqualRecordsAsATableOfCopies) {
    std::mt19937 random(2029);
    for (const std::uint32_t kinds : {3U, 200U, 100'000U}) {
        std::vector<A1Range> records;
        RecordTable<A1Range> table;
        RecordIndex<A1Range> index;
        const auto recordOf = [&records](std::uint32_t number) -> const A1Range& {
            return records[number - 1];
        };
        std::vector<std::uint32_t> firstOf;  // the place of each of the table's records, from 1
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 60'000; ++i) {
                const auto kind = static_cast<std::int32_t>(random() % kinds);
                const A1Range range{{kind % 7, kind / 7}, {kind % 5, kind}};
                if (random() % 4 == 0) {
                    const std::uint32_t known = table.Find(range);
                    ASSERT_EQ(index.Find(range, recordOf), known != 0 ? firstOf[known - 1] : 0);
                    continue;
                }
                records.push_back(range);
                const std::size_t before = table.size();
                const std::uint32_t number = table.FindOrAdd(range);
                const auto place = static_cast<std::uint32_t>(records.size());
                if (number > before) firstOf.push_back(place);
                ASSERT_EQ(index.FindOrAdd(place, recordOf),
                          number > before ? 0 : firstOf[number - 1]);
            }
            ASSERT_EQ(index.size(), table.size());
            records.clear();
            table.Clear();
            index.Clear();
            firstOf.clear();
            ASSERT_EQ(index.Find(A1Range{{0, 0}, {0, 0}}, recordOf), 0U);
        }
    }
}

// Links to parts of a few books each, side by side and by turns in patterns: each book's number
// finds the book that a list of every link's books in turn has there.
TEST(ExternalBooks, EachNumberFindsItsBookThroughLinksByTurns) {
    std::mt19937 random(2028);
    const auto below = [&](std::uint32_t bound) {
        return static_cast<std::uint32_t>(random() % bound);
    };
    for (int workbook = 0; workbook < 200; ++workbook) {
        ExternalBooks books;
        PiecePacker packer;
        std::vector<std::vector<std::u16string>> parts(1 + below(5));
        for (std::size_t part = 0; part < parts.size(); ++part) {
            HeldOnceList<BookName> list;
            // A part may have no books, but the first has some.
            const std::uint32_t count = part == 0 ? 1 + below(3) : below(4);
            for (std::uint32_t book = 0; book < count; ++book) {
                // Books may repeat within their part; a long one is packed.
                parts[part].push_back(u"p" + std::u16string(1, static_cast<char16_t>(u'0' + part)) +
                                      u"b" +
                                      std::u16string(1, static_cast<char16_t>(u'0' + below(3))));
                if (below(4) == 0) {
                    parts[part].back() += std::u16string(PackedText::kLongestPlain, u'x');
                    auto name = std::make_shared<ExcelFormulas::LongBookName>();
                    name->text = PackedText(parts[part].back(), packer);
                    list.push_back({{}, std::move(name)});
                } else {
                    list.push_back({parts[part].back(), nullptr});
                }
            }
            books.AddPart(std::move(list));
        }
        std::vector<const std::u16string*> expected;
        while (expected.size() < 2'000) {
            std::vector<std::pair<std::uint32_t, std::uint64_t>> pattern(
                1 + below(below(2) == 0 ? 4 : 80));
            for (auto& [part, count] : pattern) {
                part = below(static_cast<std::uint32_t>(parts.size()));
                count = below(6) == 0 ? 1 + below(4) : 1;
            }
            const std::uint32_t repeats = 1 + below(10);
            for (std::uint32_t r = 0; r < repeats; ++r) {
                for (const auto& [part, count] : pattern) {
                    books.AddLinks(part, count);
                    for (std::uint64_t link = 0; link < count; ++link) {
                        for (const std::u16string& book : parts[part]) expected.push_back(&book);
                    }
                }
            }
        }
        for (const std::int64_t outside : {std::int64_t{0}, std::ssize(expected) + 1}) {
            const ExcelFormulas::FoundBook none = books.Find(outside);
            EXPECT_TRUE(none.plain == nullptr && none.longName == nullptr);
        }
        std::u16string scratch;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const ExcelFormulas::FoundBook found = books.Find(static_cast<std::int64_t>(i) + 1);
            // A long one is found where it is held, and never inflated.
            ASSERT_TRUE((found.plain != nullptr) != (found.longName != nullptr)) << i;
            ASSERT_EQ(found.plain != nullptr ? std::u16string_view(*found.plain)
                                             : found.longName->text.Text(scratch, packer),
                      *expected[i])
                << i;
        }
    }
}

TEST(StringStore, KeepsOnlyWhatTheHostCanHold) {
    using namespace std::string_view_literals;
    StringStore store;
    store.BeginRuns();
    store.AddRun(u"\1", kNoFont);
    store.AddRun(u"a\n\0\xD800z\xDC00😀\xD800"sv, 7);
    const StringItem item = store.EndRuns();
    EXPECT_EQ(std::u16string(store.Text(item)), u"a\vz😀");
    std::vector<std::pair<std::size_t, FontId>> kept;
    store.ForEachRun(item,
                     [&](std::size_t length, FontId font) { kept.emplace_back(length, font); });
    EXPECT_EQ(kept, (decltype(kept){{5, 7}}));
}

TEST(StringStore, ItemsMadeOfRunsKeepTheirOwn) {
    StringStore store;
    const auto runsOf = [&](const StringItem& item) {
        std::vector<std::pair<std::size_t, FontId>> runs;
        store.ForEachRun(item,
                         [&](std::size_t length, FontId font) { runs.emplace_back(length, font); });
        return runs;
    };
    store.BeginRuns();
    store.AddRun(u"ab", 1);
    store.AddRun(u"", 2);
    store.AddRun(u"c", kNoFont);
    const StringItem first = store.EndRuns();
    const StringItem plain = store.MakeStringItemFromText(u"plain");
    store.BeginRuns();
    store.AddRun(u"d", 4);
    const StringItem second = store.EndRuns();
    store.BeginRuns();
    const StringItem empty = store.EndRuns();

    EXPECT_EQ(std::u16string(store.Text(first)), u"abc");
    EXPECT_EQ(runsOf(first), (std::vector<std::pair<std::size_t, FontId>>{{2, 1}, {1, kNoFont}}));
    EXPECT_EQ(std::u16string(store.Text(plain)), u"plain");
    EXPECT_EQ(runsOf(plain), (std::vector<std::pair<std::size_t, FontId>>{{5, kNoFont}}));
    EXPECT_EQ(std::u16string(store.Text(second)), u"d");
    EXPECT_EQ(runsOf(second), (std::vector<std::pair<std::size_t, FontId>>{{1, 4}}));
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(runsOf(empty).empty());
}

// The shared strings read an item's runs as its children end, before it ends and is held: an
// item alike one held gives back its runs as well as its text.
TEST(SharedStrings, AnItemAlikeOneHeldGivesBackItsRuns) {
    StringStore store;
    SharedStrings shared;
    const auto push = [&](std::u16string_view first, FontId font) {
        store.BeginRuns();
        store.AddRun(first, font);
        store.AddRun(u"z", kNoFont);
        const StringStore::Mark mark = store.GetMark();
        shared.push_back(store.EndRuns(), store, mark);
    };
    push(u"ab", 1);
    const std::size_t runs = store.GetMark().runs;
    for (int i = 0; i < 100; ++i) push(u"ab", 1);
    EXPECT_EQ(store.GetMark().runs, runs);
    push(u"ab", 2);
    EXPECT_EQ(store.GetMark().runs, 2 * runs);

    ASSERT_EQ(shared.size(), 102U);
    std::vector<std::pair<std::size_t, FontId>> last;
    store.ForEachRun(shared[101],
                     [&](std::size_t length, FontId font) { last.emplace_back(length, font); });
    EXPECT_EQ(std::u16string(store.Text(shared[100])), u"abz");
    EXPECT_EQ(last, (std::vector<std::pair<std::size_t, FontId>>{{2, 2}, {1, kNoFont}}));
}

// Past its plain text, the store packs long texts in groups; each must read as it would have been
// held, wherever it stands in its group, and in the group still open.
TEST(StringStore, TextsHeldPackedComeBackExactly) {
    using namespace std::string_literals;
    const std::u16string longText(600, u'x');
    struct Case {
        std::u16string given;
        std::u16string shown;
        bool once;  // made as a shared string's plain text
    };
    const Case kCases[] = {
        {longText + u"1", longText + u"1", true},
        {longText + u"a\nb\n", longText + u"a\vb\v", false},
        {u"😀" + longText + u"\xD800\0\1z😀"s, u"😀" + longText + u"z😀", true},
        {longText + u"odd", longText + u"odd", false},
        {longText + u"2", longText + u"2", true},
        {longText + u"1", longText + u"1", true},  // found held plain
        {u"\xDC00" + longText, longText, false},
        {longText + u"2", longText + u"2", true},  // held once with the fifth
        {longText + u"3", longText + u"3", true},
        {longText + longText + u"\n", longText + longText + u"\v", false},
        {longText + u"4", longText + u"4", true},
    };
    // The first long text is held plain, the others packed: the second to the fifth in a group, the
    // seventh to the tenth in another, and the last in the open one.
    StringStore store(700);
    std::vector<StringItem> items;
    for (const Case& c : kCases) {
        items.push_back(c.once ? store.MakeStringItemOnce(c.given)
                               : store.MakeStringItemFromText(c.given));
    }
    // The first and the last of groups, each read twice and by turns, then all in turn and back.
    std::vector<std::size_t> order = {10, 10, 1, 1, 4, 6, 9, 5, 9, 4, 1, 10, 6};
    for (std::size_t i = 0; i < std::size(kCases); ++i) order.push_back(i);
    for (std::size_t i = std::size(kCases); i-- > 0;) order.push_back(i);
    for (const std::size_t i : order) {
        EXPECT_EQ(std::u16string(store.Text(items[i])), kCases[i].shown) << i;
        EXPECT_EQ(items[i].length(), kCases[i].shown.size()) << i;
    }
}

// Past the plain text before it, a text of units below 256 that is kept compact is held a byte a
// unit, and reads as a packed one, in full; one of other units, a long one, and one that the store
// packs are kept as Keep keeps them.
TEST(StringStore, TextsKeptCompactComeBackExactly) {
    using namespace std::string_literals;
    const std::u16string longText(StringStore::kLongestGrouped, u'y');
    struct Case {
        std::u16string text;
        bool compact;
    };
    const Case kCases[] = {
        {u"R1C1+1", false},  // held plain: the store holds too little yet
        {u"R[-1]C[2]+\"\xFF\xE9\"&1", true},
        {u"o", true},
        {u"\u20AC+1", false},
        {u"x\u0100", false},
        {u"", false},
        {longText, false},  // packed alone
        {std::u16string(31, u'z'), true},
        {std::u16string(32, u'z'), false},  // packed
        {u"\n\1\0a"s, true},                // kept as it stands
    };
    StringStore store(40);
    std::vector<StringItem> items;
    for (const Case& c : kCases) {
        items.push_back(store.KeepCompact(c.text));
        // The plain limit, less than kPlainBeforeCompact, is held plain in short texts.
        if (items.size() == 1) {
            store.Keep(std::u16string(31, u'a'));
            store.Keep(std::u16string(31, u'a'));
        }
    }
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        EXPECT_EQ(items[i].packed(), kCases[i].compact || i == 6 || i == 8) << i;
        EXPECT_EQ(items[i].length(), kCases[i].text.size()) << i;
    }
    for (const std::size_t i : {1, 2, 1, 0, 3, 4, 5, 6, 7, 8, 9, 7, 1}) {
        EXPECT_EQ(std::u16string(store.Text(items[i])), kCases[i].text) << i;
    }
    EXPECT_TRUE(store.Same(items[1], store.Keep(kCases[1].text)));
    EXPECT_EQ(store.HashOf(items[7]), store.HashOf(store.Keep(kCases[7].text)));
    EXPECT_EQ(store.CopyOfText(items[2]), u"o");
}

// A long text is packed alone where it stands, and the texts of the open group before it are packed
// first; a copy of one read last is handed over, and it is read again when asked for. Texts that
// pack badly need more room than the packer first gives.
TEST(StringStore, LongTextsPackedAloneComeBackAndAreHandedOver) {
    std::uint32_t state = 1;
    auto text = [&state](std::size_t length, char16_t seed) {
        std::u16string made(length, u'a');
        for (char16_t& c : made) {
            state = state * 1103515245 + 12345;
            c = static_cast<char16_t>(seed + (state >> 16) % 4000);
        }
        return made;
    };
    const std::u16string kTexts[] = {
        text(100, u'a'),
        text(70000, u'b'),
        text(StringStore::kLongestGrouped, u'c'),
        text(40, u'd'),
        text(StringStore::kLongestGrouped - 1, u'e'),
        text(2000, u'f'),
        text(300000, u'g'),
    };
    StringStore store(0);
    std::vector<StringItem> items;
    for (const std::u16string& t : kTexts) items.push_back(store.Keep(t));
    // Kept from the pieces that a text was written in, as long formulas are, and that the writer
    // had packed as it went.
    std::vector<StringItem> fromPieces;
    for (const std::u16string& t : kTexts) {
        ChunkedText pieces;
        for (std::size_t i = 0; i < t.size(); i += 1000) {
            pieces += std::u16string_view(t).substr(i, 1000);
            if (i % 7000 == 0) pieces.PackBefore(pieces.size() - 500);
        }
        pieces.ForEachPiece([](std::u16string_view) {});
        fromPieces.push_back(store.Keep(std::move(pieces)));
    }
    // A store whose first packed text the writer packed.
    StringStore fresh(0);
    ChunkedText packed;
    packed += kTexts[6];
    packed.PackBefore(packed.size());
    const StringItem first = fresh.Keep(std::move(packed));
    std::u16string whole;
    fresh.ForEachPiece(first, [&whole](std::u16string_view piece) { whole += piece; });
    EXPECT_EQ(whole, kTexts[6]);
    EXPECT_EQ(fresh.Text(first), kTexts[6]);
    const std::size_t kOrder[] = {0, 1, 1, 2, 0, 3, 4, 5, 1, 6, 5, 2, 6};
    for (const std::size_t i : kOrder) EXPECT_EQ(store.Text(items[i]), kTexts[i]) << i;
    for (const std::size_t i : kOrder) EXPECT_EQ(store.Text(fromPieces[i]), kTexts[i]) << i;
    // And held plain.
    StringStore plain;
    for (const std::u16string& t : kTexts) {
        ChunkedText pieces;
        pieces += t;
        const StringItem item = plain.Keep(std::move(pieces));
        EXPECT_FALSE(item.packed());
        EXPECT_EQ(plain.Text(item), t);
    }
    for (const std::size_t i : kOrder) {
        EXPECT_EQ(store.CopyOfText(items[i]), kTexts[i]) << i;
        EXPECT_EQ(store.Text(items[i]), kTexts[i]) << i;
        EXPECT_EQ(store.CopyOfText(items[i]), kTexts[i]) << i;
    }
    // In pieces, a long packed text in pieces much shorter than itself.
    for (const std::size_t i : kOrder) {
        for (const StringItem& item : {items[i], fromPieces[i]}) {
            std::u16string joined;
            std::size_t longest = 0;
            store.ForEachPiece(item, [&](std::u16string_view piece) {
                joined += piece;
                longest = std::max(longest, piece.size());
            });
            EXPECT_EQ(joined, kTexts[i]) << i;
            if (kTexts[i].size() > StringStore::kLongestGrouped) {
                EXPECT_LE(longest, StringStore::kLongestGrouped) << i;
            }
        }
    }
}

// Texts packed several to a group, each code unit written in one to three bytes where the group's
// units are narrow enough: every unit comes back, lone surrogates too, from groups of short texts
// and of long ones side by side, read in any order.
TEST(StringStore, TextsPackedSeveralToAGroupComeBackUnitForUnit) {
    std::mt19937 random(7);
    // The units at the ends of each width, and then some of each width by chance.
    const char16_t kEdges[] = {0x00,   0x01,   0x7F,   0x80,   0x7FF,  0x800,  0xD7FF,
                               0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFE, 0xFFFF};
    auto text = [&] {
        const std::size_t lengths[] = {32, 40, 600, 2047, 2048, 5000, 12000, 30000, 65535};
        std::u16string made(lengths[random() % std::size(lengths)] + random() % 3, u'x');
        const std::uint32_t widest = random() % 4;  // mostly narrow, or not
        for (char16_t& c : made) {
            const std::uint32_t pick = random() % 64;
            if (pick == 0) {
                c = kEdges[random() % std::size(kEdges)];
            } else if (pick < 8 && widest > 0) {
                c = static_cast<char16_t>(random() % (widest == 1 ? 0x800 : 0x10000));
            } else {
                c = static_cast<char16_t>(u'a' + random() % 26);
            }
        }
        return made;
    };
    std::vector<std::u16string> texts;
    for (int i = 0; i < 300; ++i) {
        // Runs of alike lengths, as a list of similar items gives them.
        texts.push_back(i % 5 == 0 || texts.empty() ? text() : texts.back());
        if (i % 3 == 0) texts.back()[random() % texts.back().size()] = u'#';
    }
    StringStore store(0);
    std::vector<StringItem> items;
    for (const std::u16string& t : texts) items.push_back(store.Keep(t));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(items[i].packed()) << i;
        EXPECT_EQ(store.Text(items[i]), texts[i]) << i;
    }
    for (int n = 0; n < 600; ++n) {
        const std::size_t i = random() % texts.size();
        ASSERT_EQ(store.Text(items[i]), texts[i]) << i;
    }
}

TEST(StringStore, ItemsOfRunsHeldPackedKeepTheirRunsAndFonts) {
    StringStore store(0);
    const std::u16string a(1'500, u'a');
    const std::u16string b(600, u'b');
    store.BeginRuns();
    store.AddRun(a, 1);
    store.AddRun(u"\n😀", 1);
    store.AddRun(u"", 3);
    store.AddRun(b, kNoFont);
    store.AddRun(u"c", 2);
    const StringItem first = store.EndRuns();
    store.BeginRuns();
    store.AddRun(b + a, 4);
    const StringItem second = store.EndRuns();
    store.BeginRuns();
    store.AddRun(u"short", 5);
    const StringItem plain = store.EndRuns();
    store.BeginRuns();
    store.AddRun(b, 6);
    const StringItem open = store.EndRuns();

    using Runs = std::vector<std::pair<std::size_t, FontId>>;
    const auto runsOf = [&](const StringItem& item) {
        Runs runs;
        store.ForEachRun(item,
                         [&](std::size_t length, FontId font) { runs.emplace_back(length, font); });
        return runs;
    };
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(std::u16string(store.Text(second)), b + a);
        EXPECT_EQ(std::u16string(store.Text(first)), a + u"\v😀" + b + u"c");
        EXPECT_EQ(std::u16string(store.Text(plain)), u"short");
        EXPECT_EQ(std::u16string(store.Text(open)), b);
    }
    EXPECT_EQ(runsOf(first), (Runs{{1'503, 1}, {600, kNoFont}, {1, 2}}));
    EXPECT_EQ(runsOf(second), (Runs{{2'100, 4}}));
    EXPECT_EQ(runsOf(plain), (Runs{{5, 5}}));
    EXPECT_EQ(runsOf(open), (Runs{{600, 6}}));
}

// Built from pieces of any sizes, a text comes back as it was, plain while it is short.
TEST(PackedText, ComesBackAsBuiltFromPieces) {
    constexpr std::size_t kMi = std::size_t{1} << 20;
    PiecePacker packer;
    std::u16string scratch;
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{4096}, std::size_t{4097}, kMi, kMi + 1, 3 * kMi + 5}) {
        std::u16string text(length, u'a');
        for (std::size_t i = 0; i < length; i += 4099)
            text[i] = static_cast<char16_t>(u'b' + i % 7);
        for (const std::size_t piece : {std::size_t{13}, std::size_t{4096}, kMi - 1, kMi + 3}) {
            PackedText packed;
            for (std::size_t at = 0; at < length; at += piece) {
                packed.Append(std::u16string_view(text).substr(at, piece), packer);
            }
            packed.Finish(packer);
            ASSERT_EQ(packed.size(), length);
            EXPECT_TRUE(packed.Text(scratch, packer) == text) << length << " in " << piece;
            EXPECT_EQ(packed.Text(scratch, packer).data() == scratch.data(),
                      length > PackedText::kLongestPlain);
        }
        EXPECT_TRUE(PackedText(text, packer).Text(scratch, packer) == text);
    }
}

// Against a map of the first text of each id: ids repeated and out of order, texts short, at the
// arena's limit and long, and tables joined as sections of styles are.
TEST(IdTextTable, KeepsTheFirstTextOfEachId) {
    PiecePacker packer;
    std::mt19937 random(25);
    // Parts of texts to be cut from, so that neighbours are alike as in a file.
    std::u16string letters(80'000, u'a');
    for (char16_t& c : letters) c = static_cast<char16_t>(u'a' + random() % 3);
    letters[123] = u'\x3A9';
    for (int round = 0; round < 44; ++round) {
        // Small rounds of every length, large ones of short texts over many arena blocks, and
        // rounds of long ones past what is held plain, whose texts from 32 units on go into
        // groups.
        const bool large = round >= 30 && round < 40;
        const bool grouping = round >= 40;
        const std::int32_t ids = large ? 60'000 : grouping ? 5'000 : 300;
        const std::int32_t offset =
            round % 4 == 0 ? std::numeric_limits<std::int32_t>::max() - ids - 20 : -5;
        std::map<std::int32_t, std::u16string> expected;
        IdTextTable table;
        for (int part = 0; part < 3; ++part) {
            IdTextTable items;
            const int count = static_cast<int>(random() % (large ? 40'000 : grouping ? 600 : 50));
            for (int i = 0; i < count; ++i) {
                const std::int32_t id =
                    static_cast<std::int32_t>(random() % std::uint32_t(ids)) + offset;
                constexpr std::size_t kLengths[] = {0, 1, 20, 200, 4096, 4097, 70'000};
                constexpr std::size_t kGroupingLengths[] = {0,     31,    32,     200,   4'096,
                                                            4'097, 9'000, 65'536, 65'537};
                const std::size_t length = grouping ? kGroupingLengths[random() % 9]
                                                    : kLengths[random() % (large ? 4 : 7)];
                std::u16string text = letters.substr(random() % (letters.size() - length), length);
                if (!text.empty()) text.back() = static_cast<char16_t>(u'0' + id % 10);
                if (!items.Contains(id)) {
                    expected.try_emplace(id, text);
                    items.Add(id, PackedText(text, packer), packer);
                }
            }
            if (table.empty()) {
                std::swap(table, items);
            } else {
                table.Append(items, packer);
            }
            EXPECT_TRUE(items.empty());
        }
        std::u16string scratch;
        ASSERT_EQ(table.size(), expected.size());
        // The large rounds pass what is held plain, and their texts from 32 units on go into
        // groups, which the ids read in turn.
        std::size_t grouped = 0;
        for (std::int32_t id = offset - 10; id < offset + ids + 10; ++id) {
            const auto found = table.Find(id);
            const auto want = expected.find(id);
            ASSERT_EQ(found.has_value(), want != expected.end()) << id;
            if (!found) continue;
            const std::size_t length = want->second.size();
            if (found->grouped != nullptr) {
                ++grouped;
                EXPECT_TRUE(length >= KeptTexts::kShortestGrouped &&
                            length <= TextGroups::kLongest);
            } else {
                EXPECT_EQ(found->packed != nullptr, length > PackedText::kLongestPlain);
            }
            std::u16string text;
            found->ForEachPiece(scratch, packer, [&](std::u16string_view piece) { text += piece; });
            ASSERT_TRUE(text == want->second) << id;
        }
        if (!large) {
            EXPECT_EQ(grouped != 0, grouping) << round;
        }
    }
}

std::u16string AsUtf16(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// Past what is held plain, ids and targets go into groups. Each target reads back as it was kept,
// in any order, and a part's name that was asked for lasts while others are read.
TEST(Relationships, ManyTargetsReadBackAsKept) {
    std::mt19937 random(17);
    std::u16string letters(80'000, u'a');
    for (char16_t& c : letters) c = static_cast<char16_t>(u'a' + random() % 26);
    Relationships relationships;
    PiecePacker& packer = relationships.packer();
    std::vector<std::u16string> targets;
    const auto idOf = [&](std::size_t i) {
        return (i % 4 == 0 ? u"x" : letters.substr(100, 4'000)) + AsUtf16(std::to_string(i));
    };
    for (int i = 0; i < 2'000; ++i) {
        constexpr std::size_t kLengths[] = {40, 4'000, 4'000, 4'097, 9'000, 70'000};
        const std::size_t length = kLengths[i % 97 == 0 ? 5 : random() % 5];
        std::u16string target =
            u"http://x/" + letters.substr(0, length) + AsUtf16(std::to_string(i));
        if (i % 5 == 0) target[20] = u'\x416';
        KeptText id;
        id.Append(idOf(static_cast<std::size_t>(i)), packer);
        id.Finish(packer);
        KeptText kept;
        for (std::size_t at = 0; at < target.size(); at += 1'000) {
            kept.Append(std::u16string_view(target).substr(at, 1'000), packer,
                        relationships.LongestPlainTarget());
        }
        kept.Finish(packer);
        relationships.Add(std::move(id), RelationshipTypeId{0}, std::move(kept),
                          TargetMode::External);
        targets.push_back(std::move(target));
    }
    std::size_t grouped = 0;
    std::vector<std::pair<std::size_t, std::u16string_view>> names;
    for (int read = 0; read < 4'000; ++read) {
        const std::size_t i = read < 2'000 ? static_cast<std::size_t>(read) : random() % 2'000;
        const Relationship* relationship = relationships.FindRelationshipById(idOf(i));
        ASSERT_NE(relationship, nullptr);
        // An id just like another is not found.
        ASSERT_EQ(relationships.FindRelationshipById(idOf(i).substr(1)), nullptr);
        if (read < 2'000 && relationship->target.grouped != nullptr) ++grouped;
        std::u16string text;
        relationships.ForEachPieceOfTarget(*relationship,
                                           [&](std::u16string_view piece) { text += piece; });
        ASSERT_TRUE(text == targets[i]) << i;
        if (read % 7 == 0) names.emplace_back(i, relationships.PartNameOf(*relationship));
    }
    EXPECT_GT(grouped, 500U);
    for (const auto& [i, name] : names) {
        ASSERT_TRUE(name == std::u16string_view(targets[i]).substr(0, kPartNameBeginning)) << i;
    }
}

// Many relationships of a part name one other part: equal plain targets share one copy, and each
// relationship still reads its own.
TEST(Relationships, EqualTargetsShareOneCopy) {
    std::mt19937 random(41);
    Relationships relationships;
    PiecePacker& packer = relationships.packer();
    std::vector<std::u16string> targets;
    constexpr int kRelationships = 5'000;
    for (int i = 0; i < kRelationships; ++i) {
        // A few targets over and over, some of one length, and some that are each their own.
        const auto pick = random() % 60;
        std::u16string target = pick == 0   ? u""
                                : pick < 30 ? u"/xl/p" + AsUtf16(std::to_string(pick))
                                : pick < 50 ? u"/xl/q" + AsUtf16(std::to_string(pick % 10 + 10))
                                            : u"/xl/own" + AsUtf16(std::to_string(i));
        KeptText id;
        id.Append(AsUtf16("r" + std::to_string(i)), packer);
        id.Finish(packer);
        KeptText kept;
        kept.Append(target, packer);
        kept.Finish(packer);
        relationships.Add(std::move(id), RelationshipTypeId{0}, std::move(kept),
                          TargetMode::Internal);
        targets.push_back(std::move(target));
    }
    std::map<std::u16string, const char16_t*> copies;
    for (int i = 0; i < kRelationships; ++i) {
        const Relationship* relationship =
            relationships.FindRelationshipById(AsUtf16("r" + std::to_string(i)));
        ASSERT_NE(relationship, nullptr);
        const std::u16string_view target = relationship->target.plain;
        ASSERT_TRUE(target == targets[i]) << i;
        if (target.empty()) continue;
        const auto copy = copies.emplace(targets[i], target.data());
        EXPECT_EQ(copy.first->second, target.data()) << i;
    }
    EXPECT_LT(copies.size(), 1'000U);
}

// Ids of every length, read in pieces as the parser reads them, plain, packed alone or in groups,
// are found by their text alone, however many share their lengths, starts or ends.
TEST(Relationships, IdsOfEveryLengthFoundByTheirText) {
    std::mt19937 random(29);
    std::u16string letters(70'100, u'a');
    for (char16_t& c : letters) c = static_cast<char16_t>(u'a' + random() % 26);
    const auto idOf = [&](std::size_t i) {
        constexpr std::size_t kLengths[] = {8, 4'090, 4'096, 4'097, 5'000, 9'000, 65'530, 70'000};
        const std::size_t length = kLengths[i % 61 == 0 ? 6 + i % 2 : i % 6];
        const std::u16string counter = AsUtf16(std::to_string(100'000 + i));
        std::u16string id = letters.substr(0, length - counter.size());
        // Counters last, first, or in the middle, so that ids share long starts and ends.
        const std::size_t at = i % 3 == 0 ? id.size() : i % 3 == 1 ? 0 : id.size() / 2;
        id.insert(at, counter);
        if (i % 7 == 0) id[1] = u'\x416';
        return id;
    };
    Relationships relationships;
    PiecePacker& packer = relationships.packer();
    constexpr std::size_t kIds = 2'000;
    const auto add = [&](const std::u16string& id, int type, std::size_t target) {
        KeptText kept;
        for (std::size_t at = 0; at < id.size(); at += 1'000) {
            kept.Append(std::u16string_view(id).substr(at, 1'000), packer,
                        relationships.LongestPlainId());
        }
        kept.Finish(packer);
        KeptText text;
        text.Append(AsUtf16(std::to_string(target)), packer);
        relationships.Add(std::move(kept), RelationshipTypeId{type}, std::move(text),
                          TargetMode::External);
    };
    for (std::size_t i = 0; i < kIds; ++i) {
        add(idOf(i), 0, i);
        // The first of equal ids is the one found, of any other type too.
        if (i % 5 == 0) add(idOf(i / 2), 1 + static_cast<int>(i % 3), kIds + i);
    }
    const auto targetOf = [&](const Relationship* relationship) {
        std::u16string text;
        relationships.ForEachPieceOfTarget(*relationship,
                                           [&](std::u16string_view piece) { text += piece; });
        return text;
    };
    for (std::size_t read = 0; read < 2 * kIds; ++read) {
        const std::size_t i = read < kIds ? read : random() % kIds;
        const std::u16string id = idOf(i);
        const Relationship* relationship = relationships.FindRelationshipById(id);
        ASSERT_NE(relationship, nullptr) << i;
        ASSERT_EQ(targetOf(relationship), AsUtf16(std::to_string(i))) << i;
        // Ids just like it are not found: one unit less at either end, or another in the middle.
        ASSERT_EQ(relationships.FindRelationshipById(std::u16string_view(id).substr(1)), nullptr);
        ASSERT_EQ(
            relationships.FindRelationshipById(std::u16string_view(id).substr(0, id.size() - 1)),
            nullptr);
        std::u16string other = id;
        other[other.size() / 3] = u'.';
        ASSERT_EQ(relationships.FindRelationshipById(other), nullptr);
    }
    ASSERT_NE(relationships.FindRelationshipByType(
                  [](RelationshipTypeId type) { return type == RelationshipTypeId{3}; }),
              nullptr);
}

// Packed or not, the texts count as kept, so the store gives up where it would.
TEST(StringStore, PackedTextsCountAsKept) {
    const std::u16string text(100, u'x');
    for (const std::size_t plainLimit : {std::size_t{0}, StringStore::kTextHeldPlain}) {
        for (const bool once : {false, true}) {
            StringStore store(plainLimit);
            store.CountText((std::uint64_t{1} << 31) - 250);
            const auto make = [&] {
                return once ? store.MakeStringItemOnce(text) : store.MakeStringItemFromText(text);
            };
            make();
            make();
            EXPECT_THROW(make(), std::bad_alloc) << plainLimit << once;
        }
    }
    // A count that would pass the largest number gives up too.
    StringStore store;
    store.CountText(1);
    EXPECT_THROW(store.CountText(UINT64_MAX), std::bad_alloc);
}

}  // namespace
}  // namespace TextFilters::Import
