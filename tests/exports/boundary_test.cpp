// Arguments, sources and ownership at the four filter exports.
#include <gtest/gtest.h>

#include <cstring>

#include "support/host_calls.h"
#include "support/host_system.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

using Names = std::vector<std::u16string>;

// Built on the first call and kept from then on, so all callers share one set of bytes and the
// returned reference stays valid for the rest of the run.
const std::string& Package() {
    static const std::string package =
        Workbook{.sheet = SheetData(Row(TextCell("A1", "x")))}.Package();
    return package;
}

// Copies the bytes into a new movable global block and hands its handle to the caller. A test that
// needs the block after the call, or passes an empty one, holds it in a GlobalBlock with
// GlobalFree as its deleter.
HGLOBAL BlockOf(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    // On Windows a movable block of size 0 has no memory to lock, so GlobalLock would give null.
    // An empty string therefore skips the copy and yields an empty block, which the tests expect
    // to be answered with code 4.
    if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Takes the raw bytes of a record, padding included, so that a comparison also notices changes in
// fields that a test does not name.
template <class Record>
std::string BytesOf(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

// With a pattern in all that belongs to the host.
FilterSettings MarkedSettings(std::size_t inputLength) {
    FilterSettings settings;
    // The fill comes before the fields are set and covers padding too. Two records made for the
    // same length are thus equal byte for byte, and a stray write shows up through BytesOf.
    std::memset(&settings, 0x5A, sizeof settings);
    settings.InputLength = static_cast<std::uint32_t>(inputLength);
    // The two pointers have to be cleared after the fill: made of 0x5A bytes they would not be
    // null, and could be followed as addresses.
    settings.ReferenceDc = nullptr;
    settings.SheetName = nullptr;
    return settings;
}

// The expected record is put together by hand and compared whole. For size 20 it holds the size
// 20, then 1800, 1800 and 1 in four bytes each, then 4 and 0 in two bytes each; the 36 bytes after
// that must still be 0x5A.
TEST(FilterInfo, FillsAsMuchAsTheCallerHasRoomFor) {
    // 3 is too small even for the size field, 20 ends in the middle of the record, 56 is the whole
    // of it, and 1000 is more than there is. In the last case the size reported back is 56.
    for (const std::uint32_t size : {3u, 20u, 56u, 1000u}) {
        std::string record;
        for (const unsigned field : {std::min(size, 56u), 1800u, 1800u, 1u}) {
            Append(record, field, 4);
        }
        for (const unsigned field : {4, 0, 255, 928, 96}) Append(record, field, 2);
        // Four fields of 4 bytes and five of 2 end at byte 26. The 30 bytes up to 56 are expected
        // to be zero where the caller has room for them.
        record.resize(56);
        // Whatever lies past the caller's size must keep the pattern. The lower limit of 4 is
        // there because the test itself sets the size field: for 3, those four bytes hold 3 and
        // the other 52 stay 0x5A.
        record.resize(std::clamp(size, 4u, 56u));
        record.resize(56, '\x5A');

        FilterInfo info;
        std::memset(&info, 0x5A, sizeof info);
        info.cbSize = size;
        GetFilterInfo(&info);
        EXPECT_EQ(BytesOf(info), record) << size;
    }
    // With no record there is nothing to compare, and the call only has to return.
    GetFilterInfo(nullptr);
}

// Code 10 is the answer to a call whose arguments are all in order, with or without a file. An
// empty document gives 4, and a missing document, result or size gives 9.
TEST(Export, IsNotSupportedOnceItsArgumentsPass) {
    const GlobalBlock document(BlockOf("document"), GlobalFree);
    const GlobalBlock empty(BlockOf(""), GlobalFree);
    const TemporaryFile file("kept");
    HGLOBAL result = nullptr;
    std::uint32_t size = 0;
    EXPECT_EQ(QZ_Export(document.get(), nullptr, &result, nullptr, &size), 10);
    EXPECT_EQ(QZ_Export(document.get(), file.handle(), &result, nullptr, &size), 10);
    EXPECT_EQ(QZ_Export(empty.get(), nullptr, &result, nullptr, &size), 4);
    EXPECT_EQ(QZ_Export(nullptr, nullptr, &result, nullptr, &size), 9);
    EXPECT_EQ(QZ_Export(document.get(), nullptr, nullptr, nullptr, &size), 9);
    EXPECT_EQ(QZ_Export(document.get(), nullptr, &result, nullptr, nullptr), 9);
    // These three checks show that none of the six calls had a side effect: no result was stored,
    // the document's 8 bytes are still allocated, and the file was not read from, since the rest
    // of it is still all of its text.
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(GlobalSize(document.get()), 8u);
    EXPECT_EQ(file.ReadRest(), "kept");
}

TEST(Sources, AllThreeGiveTheSameDocument) {
    const std::string expected = Import(Package()).block;
    ASSERT_FALSE(expected.empty());
    // The four bytes in front, skipped by the Seek, show that reading starts at the file's current
    // position and not at its beginning.
    const TemporaryFile file("skip" + Package());
    file.Seek(4);
    HGLOBAL result = nullptr;

    // The block comes first, and leaves the file alone.
    EXPECT_EQ(QZ_Import(BlockOf(Package()), file.handle(), BufferOf("x"), &result, nullptr), 0);
    EXPECT_EQ(TakeBytes(result), expected);
    // The file comes before the buffer, whose x is no package and could not give this result.
    // Success here also proves that the first call did not move the file from position 4.
    EXPECT_EQ(QZ_Import(nullptr, file.handle(), BufferOf("x"), &result, nullptr), 0);
    EXPECT_EQ(TakeBytes(result), expected);
    // The import before this one has read the file to its end, so the same handle now yields no
    // package, and the code is 1.
    EXPECT_EQ(QZ_Import(nullptr, file.handle(), nullptr, &result, nullptr), 1) << "at its end";
}

// A sheet without a name is left out of the list, while a hidden one is kept, so three entries
// give two names.
TEST(Sources, AllThreeListTheSheets) {
    const std::string package =
        Workbook{.sheetList =
                     R"(<sheet name="Ünï" r:id="sheet"/><sheet/><sheet name="B" state="hidden"/>)"}
            .Package();
    const Names expected = {u"Ünï", u"B"};
    const TemporaryFile file("skip" + package);
    file.Seek(4);
    EXPECT_EQ(SheetNames(package), expected);
    EXPECT_EQ(TakeTextList(GetDocumentPartNames(BlockOf(package), nullptr, nullptr, 0)), expected);
    EXPECT_EQ(TakeTextList(GetDocumentPartNames(nullptr, file.handle(), nullptr, 0)), expected);
    // Listing leaves the file where it was, unlike an import: the whole package can still be read
    // after it. A host can thus list the sheets first and import from the same handle.
    EXPECT_EQ(file.ReadRest(), package);

    // An empty list and no list at all are different answers. Bytes that are no package give an
    // empty list; an empty source, or a package without a workbook, gives none.
    EXPECT_EQ(SheetNames("no package"), Names{});
    EXPECT_EQ(SheetNames(""), std::nullopt);
    EXPECT_EQ(SheetNames(Zip({{"a", "no workbook"}})), std::nullopt);
}

// Names alike side by side, by turns and in runs, across two lists and between sheets without a
// name, each come as often as the workbook lists them.
TEST(Sources, NamesThatRepeatComeEveryTime) {
    // An empty string stands for a sheet without a name attribute, which adds nothing to the
    // expected names.
    const auto entry = [](const std::string& name) {
        return name.empty() ? std::string("<sheet/>") : "<sheet name=\"" + name + "\"/>";
    };
    const std::vector<std::vector<std::string>> kLists = {
        {"A", "A", "A"},
        {"A", "B", "A", "B", "A"},
        {"A", "", "A", "", "B", "B", "", "A"},
        {"Long name", "A", "A", "Long name", "A", "A", "Long name"},
        // Held packed, and given a piece at a time; a run's others are copies.
        {std::string(5000, 'L'), std::string(5000, 'L'), "A", std::string(5000, 'L'),
         std::string(1'100'000, 'M') + "a", std::string(1'100'000, 'M') + "a",
         std::string(1'100'000, 'M') + "b"},
    };
    for (const auto& list : kLists) {
        for (const bool split : {false, true}) {
            std::string sheets;
            Names expected;
            for (std::size_t i = 0; i < list.size(); ++i) {
                // Closing the list before the third entry spreads the sheets over two lists. All
                // the cases have at least three entries, so the split takes place in each, and in
                // the first it cuts through a run of equal names.
                if (split && i == 2) sheets += "</sheets><sheets>";
                sheets += entry(list[i]);
                // Widens character by character, which is right only as long as the names in the
                // table are plain ASCII.
                if (!list[i].empty()) expected.emplace_back(list[i].begin(), list[i].end());
            }
            SCOPED_TRACE(sheets);
            EXPECT_EQ(SheetNames(Workbook{.sheetList = sheets}.Package()), expected);
        }
    }
}

// A long name, which the reader holds apart, is listed whole and names its sheet, also where it
// repeats; the first sheet of a name is the one imported.
TEST(Sources, LongNamesNameTheirSheets) {
    // The reference &#78; is the letter N, so each of the 3000 pieces is written with 6 characters
    // and read as 2: 18,000 characters in the file stand for a name of 6000.
    const std::string name = Repeat("N&#78;", 3000);
    const std::u16string shown = Repeat(u"NN", 3000);
    const std::string package =
        Workbook{.sheetList = "<sheet name=\"" + name + "\" r:id=\"sheet\"/><sheet name=\"B\"/>" +
                              "<sheet name=\"" + name + "\"/>"}
            .Package();
    EXPECT_EQ(SheetNames(package), (Names{shown, u"B", shown}));
    const auto importNamed = [&](const std::u16string& sheet) {
        FilterSettings settings{};
        settings.SheetName = sheet.c_str();
        return Import(package, settings);
    };
    const Imported first = Import(package);
    ASSERT_EQ(first.code, 0);
    EXPECT_EQ(importNamed(shown).block, first.block);
    // B is listed but has no relationship to a part, so it cannot be imported. The name with one
    // more N must fail too, which a comparison of beginnings alone would miss.
    EXPECT_NE(importNamed(u"B").code, 0);
    EXPECT_NE(importNamed(shown + u"N").code, 0);
}

// Names of MiBs that differ only at their ends are told apart, and listed whole.
TEST(Sources, LongNamesAreComparedWhole) {
    const std::string name = Repeat("Sn", 600'000);
    const std::u16string wide = Repeat(u"Sn", 600'000);
    const std::string package =
        Workbook{.sheetList = "<sheet name=\"" + name + "a\" r:id=\"sheet\"/><sheet name=\"" +
                              name + "b\"/><sheet name=\"" + name + "b\" r:id=\"sheet\"/>"}
            .Package();
    const auto names = SheetNames(package);
    // Has to stop the test here, since the next check reads the optional and its first three
    // names.
    ASSERT_TRUE(names && names->size() == 3);
    // Compared inside EXPECT_TRUE, so that a failure does not print names of more than a million
    // characters.
    EXPECT_TRUE((*names)[0] == wide + u"a" && (*names)[1] == wide + u"b" &&
                (*names)[2] == wide + u"b");
    const auto codeOf = [&](const std::u16string& sheet) {
        FilterSettings settings{};
        settings.SheetName = sheet.c_str();
        return Import(package, settings).code;
    };
    EXPECT_EQ(codeOf(wide + u"a"), 0);
    // The first of the name has no part, and the one after it is not taken.
    EXPECT_NE(codeOf(wide + u"b"), 0);
    EXPECT_NE(codeOf(wide + u"c"), 0);
}

// A part's name longer than any in a package names none, as a short missing one does.
TEST(Sources, LongPartNamesNameNoPart) {
    const std::string styles =
        "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
    const std::string relationships = "application/vnd.openxmlformats-package.relationships+xml";
    const auto codeWith = [](const std::string& entry) {
        std::vector<ZipMember> parts = Workbook{}.Parts();
        std::string& types = FindMember(parts, "[Content_Types].xml").content;
        // The last "</" begins the closing tag of the root element, so the entry becomes its last
        // child.
        types.insert(types.rfind("</"), entry);
        return Import(Zip(parts)).code;
    };
    const std::string longName(300'000, 'p');
    for (const auto& [entry, missing] : {
             std::pair(
                 "<Override PartName=\"/xl/" + longName + "\" ContentType=\"" + styles + "\"/>",
                 "<Override PartName=\"/xl/p\" ContentType=\"" + styles + "\"/>"),
             std::pair("<Override PartName=\"/xl/styles.xml\" ContentType=\"" + longName + styles +
                           "\"/>",
                       std::string()),
             std::pair(
                 "<Default Extension=\"" + longName + "\" ContentType=\"" + relationships + "\"/>",
                 "<Default Extension=\"p\" ContentType=\"" + relationships + "\"/>"),
         }) {
        // The code for the long name is held against that for a short missing one, not against a
        // fixed number. For the overlong content type the counterpart is an empty string, that is,
        // no entry at all.
        EXPECT_EQ(codeWith(entry), codeWith(missing)) << entry.substr(0, 40);
    }
}

// A long target is resolved as a short one is: where it names the part, the part is read, and
// where it names none, the import fails as with a short one that names none.
TEST(Sources, LongTargetsNameTheirParts) {
    // Each "a/./../" goes down one step and back up, so 1.4 million characters lead nowhere and
    // the target after them must resolve as if it stood alone.
    const std::string climbs = Repeat("a/./../", 200'000);
    const std::string longName(1'200'000, 'y');
    struct Case {
        std::string part;    // of the relationship
        std::string target;  // its target there
        std::string longTarget;
        bool found;  // or else it names no part
    };
    // Relative targets start at the folder of the relationship's source, xl/ for the workbook. An
    // empty segment counts as one that ".." takes away, hence "//../worksheets" is found. Climbing
    // above the root is not forgiven, and an absolute target is taken as it stands:
    // "/yyy/../xl/worksheets/sheet1.xml" names no part.
    const std::vector<Case> kCases = {
        {"xl/_rels/workbook.xml.rels", "worksheets/sheet1.xml",
         "worksheets/" + longName + "/../sheet1.xml", true},
        {"xl/_rels/workbook.xml.rels", "worksheets/sheet1.xml", climbs + "worksheets/sheet1.xml",
         true},
        {"xl/_rels/workbook.xml.rels", "worksheets/sheet1.xml",
         "." + climbs + "/../worksheets/sheet1.xml", true},
        {"xl/_rels/workbook.xml.rels", "worksheets/sheet1.xml", longName + "/../../xl/" + climbs,
         false},
        {"xl/_rels/workbook.xml.rels", "worksheets/sheet1.xml", longName, false},
        {"xl/_rels/workbook.xml.rels", "worksheets/sheet1.xml",
         "/" + longName + "/../xl/worksheets/sheet1.xml", false},
        {"xl/_rels/workbook.xml.rels", "worksheets/sheet1.xml",
         Repeat("../", 300'000) + "xl/worksheets/sheet1.xml", false},
        {"_rels/.rels", "xl/workbook.xml", "xl/" + climbs + longName + "/../workbook.xml", true},
        {"_rels/.rels", "xl/workbook.xml", "xl/" + longName + "/workbook.xml", false},
        {"xl/_rels/workbook.xml.rels", "theme.xml", climbs + "theme.xml", true},
        {"xl/_rels/workbook.xml.rels", "theme.xml", climbs + "theme.xml/" + longName, false},
        {"xl/_rels/workbook.xml.rels", "link.xml", longName + "/.././" + climbs + "link.xml", true},
        {"xl/_rels/workbook.xml.rels", "link.xml", longName + "/link.xml", false},
    };
    // The external formula, the colour scheme and the external book give the package a link and a
    // theme next to its sheet, so that the relationships in the table all exist.
    const Workbook workbook{.sheet = SheetData(Row("<c r=\"A1\"><f>[1]S!A1</f></c>")),
                            .colorScheme = R"(<dk1><srgbClr val="102030"/></dk1>)",
                            .externalBook = "book.xlsx"};
    const Imported plain = Import(workbook.Package());
    ASSERT_EQ(plain.code, 0);
    for (const auto& [part, target, longTarget, found] : kCases) {
        SCOPED_TRACE(part + ": " + longTarget.substr(0, 40));
        const auto importWith = [&](const std::string& newTarget) {
            std::vector<ZipMember> parts = workbook.Parts();
            std::string& related = FindMember(parts, part).content;
            const std::string written = "Target=\"" + target + "\"";
            // Without this check a target spelled differently would leave the package unchanged,
            // and the cases that expect success would pass without having tried the long target.
            EXPECT_NE(related.find(written), std::string::npos);
            related = ReplaceAll(related, written, "Target=\"" + newTarget + "\"");
            return Import(Zip(parts));
        };
        const Imported imported = importWith(longTarget);
        if (found) {
            EXPECT_EQ(imported.code, 0);
            EXPECT_TRUE(imported.block == plain.block);
        } else {
            const int missing = importWith("none.xml").code;
            EXPECT_NE(missing, 0);
            EXPECT_EQ(imported.code, missing);
        }
    }
    // A part's name may be long too.
    const std::string partName(5000, 'p');
    for (const std::string& target :
         {"worksheets/" + climbs + partName + ".xml", "/xl/worksheets/" + partName + ".xml"}) {
        std::vector<ZipMember> parts = workbook.Parts();
        // ZIP keeps the length of a name in 16 bits, so the part's own name can have 5000
        // characters, but not the million of the targets above.
        FindMember(parts, "xl/worksheets/sheet1.xml").name = "xl/worksheets/" + partName + ".xml";
        std::string& related = FindMember(parts, "xl/_rels/workbook.xml.rels").content;
        related =
            ReplaceAll(related, "Target=\"worksheets/sheet1.xml\"", "Target=\"" + target + "\"");
        const Imported imported = Import(Zip(parts));
        EXPECT_EQ(imported.code, 0);
        EXPECT_TRUE(imported.block == plain.block);
    }
}

TEST(Sources, AreChecked) {
    HGLOBAL result = nullptr;
    const GlobalBlock empty(BlockOf(""), GlobalFree);
    EXPECT_EQ(QZ_Import(empty.get(), nullptr, nullptr, &result, nullptr), 4);
    EXPECT_EQ(QZ_Import(nullptr, INVALID_HANDLE_VALUE, nullptr, &result, nullptr), 9);
    // A value that is not an open file counts as a failed read, code 1, while INVALID_HANDLE_VALUE
    // counts as a missing source, code 9.
    EXPECT_EQ(QZ_Import(nullptr, reinterpret_cast<HANDLE>(0x7FF0), nullptr, &result, nullptr), 1);
    EXPECT_EQ(QZ_Import(nullptr, nullptr, BufferOf(Package()), &result, nullptr), 9) << "no length";
    FilterSettings settings = MarkedSettings(100);
    EXPECT_EQ(QZ_Import(nullptr, nullptr, BufferOf(Package()), nullptr, &settings), 9);
    // InputLength also limits a block: only the first 100 bytes are taken, which cuts off the
    // directory at the end of the package.
    EXPECT_EQ(QZ_Import(BlockOf(Package()), nullptr, nullptr, &result, &settings), 1)
        << "cut short";
    EXPECT_EQ(result, nullptr);

    // A length beyond the block is no error; the import succeeds, so the block's own size is the
    // limit then.
    settings.InputLength = UINT32_MAX;
    EXPECT_EQ(QZ_Import(BlockOf(Package()), nullptr, nullptr, &result, &settings), 0);
    GlobalFree(result);
}

TEST(Settings, GetThePageSizeOnSuccessAndNothingElse) {
    const std::string package =
        Workbook{.sheet = R"(<pageSetup paperSize="1" orientation="landscape"/>)"}.Package();
    FilterSettings settings = MarkedSettings(package.size());
    // Sheet names are matched with regard to case: "data" fails with 9 and leaves the settings as
    // they were, while "Data" succeeds.
    settings.SheetName = u"data";
    std::string expected = BytesOf(settings);
    HGLOBAL result = nullptr;
    EXPECT_EQ(QZ_Import(nullptr, nullptr, BufferOf(package), &result, &settings), 9);
    EXPECT_EQ(BytesOf(settings), expected);

    settings.SheetName = u"Data";
    expected = BytesOf(settings);
    // Paper size 1 is Letter, 8.5 by 11 inches, or 12240 by 15840 twips. Landscape puts the longer
    // side first, at byte 20, and the other at byte 24. The rest of the record must stay as it
    // was.
    Patch(expected, 20, 15840, 4);
    Patch(expected, 24, 12240, 4);
    EXPECT_EQ(QZ_Import(nullptr, nullptr, BufferOf(package), &result, &settings), 0);
    EXPECT_EQ(BytesOf(settings), expected);
    GlobalFree(result);
}

#ifndef SHEETFILTER_NO_FAULT_GUARD
TEST(MachineFaults, EndTheCallAndNotTheHost) {
    void* const bad = reinterpret_cast<void*>(16);
    FilterSettings settings = MarkedSettings(Package().size());
    HGLOBAL result = nullptr;
    // The second round shows that a fault caught in the first does not use up the guard.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(QZ_Import(nullptr, nullptr, static_cast<std::uint8_t*>(bad), &result, &settings),
                  9);
        EXPECT_EQ(
            QZ_Import(nullptr, nullptr, BufferOf(Package()), static_cast<HGLOBAL*>(bad), &settings),
            9);
        EXPECT_EQ(QZ_Import(nullptr, nullptr, BufferOf(Package()), &result,
                            static_cast<FilterSettings*>(bad)),
                  9);
        EXPECT_EQ(GetDocumentPartNames(nullptr, nullptr, static_cast<std::uint8_t*>(bad), 100),
                  nullptr);
    }
    EXPECT_EQ(result, nullptr);
    // Even the call whose result pointer was bad has written no page size into the good settings.
    EXPECT_EQ(BytesOf(settings), BytesOf(MarkedSettings(Package().size())));
    EXPECT_EQ(Import(Package()).code, 0);
}
#endif

}  // namespace
}  // namespace Testing
