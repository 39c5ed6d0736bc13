// How an import finds its parts, and what it answers when it cannot.
#include <gtest/gtest.h>

#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

// Holds one of each part that an import may follow, all meeting in the single cell A1: its text is
// in the shared strings, its color goes through the styles to the theme, its link through the
// sheet's relationships, and its formula through the external link to a book. The tests below
// start from this package and change one thing, so an element added here alters what they compare
// with.
const Workbook kFull = {
    .sheet = SheetData(Row(R"(<c t="s"><f>[1]S!A1</f><v>0</v></c>)")) +
             R"(<hyperlinks><hyperlink ref="A1" r:id="a"/></hyperlinks>)",
    .styles =
        R"(<fonts><font><color theme="1"/></font></fonts><cellXfs><xf fontId="0"/></cellXfs>)",
    .sharedStrings = "<si><t>shared</t></si>",
    .colorScheme = R"(<dk1><srgbClr val="112233"/></dk1><lt1/>)",
    .sheetRelationships = Relationship("a", "hyperlink", "https://example.com/", true),
    .externalBook = "My%20Book.xlsx",
};

using Replacements = std::vector<std::pair<std::string, std::string>>;

std::string Rewritten(const Replacements& inNames, const Replacements& inContents) {
    std::vector<ZipMember> parts = kFull.Parts();
    for (ZipMember& part : parts) {
        // Pairs are applied in order, each to the result of the one before. Names and contents are
        // changed separately, so that a part can be moved while the references to it stay, or the
        // reverse.
        for (const auto& [from, to] : inNames) part.name = ReplaceAll(part.name, from, to);
        for (const auto& [from, to] : inContents) part.content = ReplaceAll(part.content, from, to);
    }
    return Zip(parts);
}

TEST(PackageStructure, EveryPartReachesTheCell) {
    const Host::Cell cell = Import(kFull.Package()).Read().rows.at(0).at(0);
    EXPECT_EQ(cell.text, u"shared");
    // Theme color 1 is dk1, although dk1 comes first in the scheme. Its 112233 is held with red in
    // the lowest byte, hence 0x332211.
    EXPECT_EQ(cell.runs.at(0).color, 0x332211u);
    EXPECT_EQ(cell.hyperlink, u"https://example.com/");
    // The formula's A1 stands in A1 itself, so both offsets are 0. The %20 is decoded, and the
    // blank it leaves makes the quotes necessary.
    EXPECT_EQ(cell.formula, u"'[My Book.xlsx]S'!R[0]C[0]");
}

TEST(PackageStructure, OtherSpellingsGiveTheSameDocument) {
    const std::string transitional = "http://schemas.openxmlformats.org/";
    const std::string strict = "http://purl.oclc.org/ooxml/";
    // In turn: the strict namespaces, backslashes in the member names, a name whose case differs
    // from the reference to it, another extension for the relationship parts along with its
    // content type, and targets written with dot segments or from the root.
    const std::string kPackages[] = {
        Rewritten({}, {{transitional + "spreadsheetml/2006", strict + "spreadsheetml"},
                       {transitional + "drawingml/2006", strict + "drawingml"},
                       {transitional + "officeDocument/2006", strict + "officeDocument"}}),
        Rewritten({{"/", "\\"}}, {}),
        Rewritten({{"sharedStrings", "SharedStrings"}}, {}),
        Rewritten({{".rels", ".links"}}, {{"Extension=\"rels\"", "Extension=\"links\""}}),
        Rewritten({},
                  {{"\"worksheets/", "\"../xl/./worksheets/"}, {"\"theme.xml", "\"/xl/theme.xml"}}),
        // The theme is found by its type, although its id names the sheet.
        Rewritten({}, {{"Id=\"theme\"", "Id=\"sheet\""}}),
    };
    const std::string expected = Import(kFull.Package()).block;
    for (const std::string& package : kPackages) {
        // Whole blocks are compared, so a part that was silently missed would show. The difference
        // of the pointers is the index of the failing package.
        EXPECT_EQ(Import(package).block, expected) << &package - kPackages;
    }
}

// Ids of thousands of characters, which the reader holds apart, name what short ones do, and an id
// that differs only in its last character names nothing, as a short one does.
TEST(PackageStructure, LongIdsNameTheirRelationshipsWhole) {
    const std::string id = Repeat("id", 5'000);
    const auto renamed = [](const std::string& book, const std::string& link,
                            const std::string& sheet) {
        // The patterns are matched by case: "Id=" occurs where a relationship is declared and
        // "r:id=" where it is used, so each side can be given its own id. The id of the book is
        // replaced on both sides by one pattern, as it is matched by its quotes alone.
        return Rewritten({}, {{"\"book\"", "\"" + book + "\""},
                              {"Id=\"link\"", "Id=\"" + link + "\""},
                              {"r:id=\"link\"", "r:id=\"" + link + "\""},
                              {"Id=\"a\"", "Id=\"" + sheet + "\""},
                              {"r:id=\"a\"", "r:id=\"" + sheet + "\""}});
    };
    const Imported expected = Import(kFull.Package());
    // The three long ids share their first 10,000 characters and differ only in the last, so
    // comparing anything less than the whole would mix them up.
    const Imported named = Import(renamed(id + "b", id + "l", id + "a"));
    EXPECT_EQ(named.code, expected.code);
    EXPECT_EQ(named.block, expected.block);

    // The packages come in pairs, a long id and then a short one with the same fault: the use ends
    // in m, while the declaration ends in the letter of its kind. The loop below relies on this
    // order and takes two at a time.
    const std::vector<std::string> missed = {
        Rewritten(
            {}, {{"r:id=\"link\"", "r:id=\"" + id + "m\""}, {"Id=\"link\"", "Id=\"" + id + "l\""}}),
        Rewritten({}, {{"r:id=\"link\"", "r:id=\"lm\""}, {"Id=\"link\"", "Id=\"ll\""}}),
        Rewritten({}, {{"r:id=\"a\"", "r:id=\"" + id + "m\""}, {"Id=\"a\"", "Id=\"" + id + "a\""}}),
        Rewritten({}, {{"r:id=\"a\"", "r:id=\"am\""}, {"Id=\"a\"", "Id=\"aa\""}}),
        Rewritten(
            {}, {{"r:id=\"book\"", "r:id=\"" + id + "m\""}, {"Id=\"book\"", "Id=\"" + id + "b\""}}),
        Rewritten({}, {{"r:id=\"book\"", "r:id=\"bm\""}, {"Id=\"book\"", "Id=\"bb\""}}),
    };
    for (std::size_t i = 0; i < missed.size(); i += 2) {
        const Imported longer = Import(missed[i]);
        const Imported shorter = Import(missed[i + 1]);
        EXPECT_EQ(longer.code, shorter.code) << i;
        EXPECT_EQ(longer.block, shorter.block) << i;
        // The pair could also agree because both ids were found after all, so the result has to
        // differ from that of the intact package too.
        EXPECT_NE(std::pair(longer.code, longer.block), std::pair(expected.code, expected.block))
            << i;
    }
}

// The books are numbered through the links, and a part that several links name counts for each.
TEST(PackageStructure, LinksThatNameOnePartShareItsBooks) {
    std::string cells;
    for (int book = 0; book <= 10; ++book) {
        cells += "<c><f>[" + std::to_string(book) + "]S!$A$1</f><v>0</v></c>";
    }
    std::vector<ZipMember> parts =
        Workbook{.sheet = SheetData(Row(cells)), .externalBook = "a.xlsx"}.Parts();
    parts.push_back({"xl/two.xml", ReplaceAll(FindMember(parts, "xl/link.xml").content,
                                              "<externalBook r:id=\"book\"/>",
                                              "<externalBook r:id='b'/><externalBook r:id='c'/>")});
    parts.push_back({"xl/_rels/two.xml.rels",
                     ReplaceAll(FindMember(parts, "xl/_rels/link.xml.rels").content,
                                Relationship("book", "externalLinkPath", "a.xlsx", true),
                                Relationship("b", "externalLinkPath", "b.xlsx", true) +
                                    Relationship("c", "externalLinkPath", "c.xlsx", true))});
    // This reference is taken only after both parts have been added, since push_back may move the
    // members and would leave an earlier one dangling.
    std::string& related = FindMember(parts, "xl/_rels/workbook.xml.rels").content;
    related.insert(related.rfind("</Relationships>"),
                   Relationship("two", "externalLink", "two.xml"));
    std::string& workbook = FindMember(parts, "xl/workbook.xml").content;
    // The links run link, link, two, two, link, two. The first part holds one book and the second
    // two, so the numbers go a, a, b, c, b, c, a, b, c from 1 to 9. Numbers 0 and 10 name no book
    // and stay in the formula as they are.
    workbook = ReplaceAll(workbook, "<externalReference r:id=\"link\"/>",
                          "<externalReference r:id='link'/><externalReference r:id='link'/>"
                          "<externalReference r:id='two'/><externalReference r:id='two'/>"
                          "<externalReference r:id='link'/><externalReference r:id='two'/>");

    const std::vector<Host::Cell> row = Import(Zip(parts)).Read().rows.at(0);
    // The first and the last book of each run of links, and one past the list.
    const char16_t* const kFormulas[] = {
        u"'[0]S'!R1C1",      u"'[a.xlsx]S'!R1C1", u"'[a.xlsx]S'!R1C1", u"'[b.xlsx]S'!R1C1",
        u"'[c.xlsx]S'!R1C1", u"'[b.xlsx]S'!R1C1", u"'[c.xlsx]S'!R1C1", u"'[a.xlsx]S'!R1C1",
        u"'[b.xlsx]S'!R1C1", u"'[c.xlsx]S'!R1C1", u"'[10]S'!R1C1",
    };
    ASSERT_EQ(row.size(), std::size(kFormulas));
    for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(row[i].formula, kFormulas[i]) << i;
}

// A book's long target, which the reader holds apart, is decoded a piece at a time, escapes across
// the pieces, and a formula that names its book shows the whole name.
TEST(PackageStructure, LongBooksAreDecodedWhole) {
    const std::string cells = "<c><f>[1]S!$A$1</f><v>0</v></c><c><f>[2]S!$A$1</f><v>0</v></c>";
    for (const std::size_t length : {12u, 3'000u, 300'000u}) {
        std::vector<ZipMember> parts =
            Workbook{.sheet = SheetData(Row(cells)), .externalBook = "a.xlsx"}.Parts();
        // For a length of 12 the target is z%20%4z%20%41?b+c%2B%4 and decodes to "z %4z A?b c+%4".
        // A %4 before a z or at the end is no escape and stays, the plus sign becomes a blank, and
        // %2B becomes a plus sign. The longer targets repeat the six characters 500 and 50,000
        // times, so that escapes fall across the borders of pieces.
        const std::string target = Repeat("z%20%4", length / 6) + "1?b+c%2B%4";
        std::string& books = FindMember(parts, "xl/link.xml").content;
        // The same book is listed twice, so that the second formula asks again for a name that has
        // been decoded once already.
        books = ReplaceAll(books, "<externalBook r:id=\"book\"/>",
                           "<externalBook r:id=\"book\"/><externalBook r:id=\"book\"/>");
        std::string& related = FindMember(parts, "xl/_rels/link.xml.rels").content;
        related = ReplaceAll(related, "a.xlsx", target);
        const std::vector<Host::Cell> row = Import(Zip(parts)).Read().rows.at(0);
        // The "%4" before the "1" and the "1" are an escape, and the other "%4" none.
        const std::u16string name = Repeat(u"z %4", length / 6 - 1) + u"z A?b c+%4";
        ASSERT_EQ(row.size(), 2u);
        // EXPECT_EQ would print both texts on a failure, which here can be hundreds of thousands
        // of characters long.
        EXPECT_TRUE(row[0].formula == u"'[" + name + u"]S'!R1C1") << length;
        EXPECT_TRUE(row[1].formula == row[0].formula) << length;
    }
}

// A long book that formulas name is written into each formula a piece at a time, and where a
// range reads it again, a short one stands in for it: the formulas are those of the same names
// held plain. Its book needs quotes, its apostrophes are doubled, the brackets of one end early,
// and the "*" of another stops a reader; one formula is long enough to be written in parts, and a
// shared formula's followers take their master's text.
TEST(PackageStructure, LongBooksNamedByFormulasWriteTheirWholeNames) {
    // Only three books are listed, so [4] names none. The last formula names a book 3,000 times in
    // its repeated part, and with names of 10,000 characters that makes some 30 million characters
    // of output.
    const std::string formulas[] = {
        "[1]S!A1+[1]S!A2+'[1]S p'!A1:B2",
        "[1]S!A1:B2:[2]S/x!A1",
        "SUM([2]S/x!A1:B2:[3]S/x!A1,A1%:[3]S!A1,[2]S/x!A1:B2:A1%)",
        "[4]S!A1+" + Repeat("[1]S!A1+[3]S!A1:B2:[2]S/x!A1+", 1'000) + "1",
    };
    std::string rows;
    for (std::size_t i = 0; i < std::size(formulas); ++i) {
        const std::string cell = "A" + std::to_string(i + 1);
        rows += Row("<c r=\"" + cell + "\"><f>" + formulas[i] + "</f><v>0</v></c>");
    }
    rows += Row(R"(<c r="A5"><f t="shared" ref="A5:B5" si="0">[2]S/x!A1:B2:[1]S!A1</f><v>0</v></c>)"
                R"(<c r="B5"><f t="shared" si="0"/><v>0</v></c>)");
    const auto books = [](const std::string& run) {
        return std::vector<std::string>{"a'b" + run + "%20c.xlsx", "b" + run + "]x!R1C1+[d",
                                        "%C3%A9" + run + "*"};
    };
    // The run is a letter that occurs nowhere else in the formulas or the book names, so each y in
    // a plain formula marks a place where the long name has to stand.
    const std::string shortRun = "y";
    const std::string longRun(10'000, 'y');
    const Host::Document plain = Import(WithBooksNamed(books(shortRun), rows)).Read();
    const Host::Document packed = Import(WithBooksNamed(books(longRun), rows)).Read();
    ASSERT_EQ(packed.rows.size(), plain.rows.size());
    const std::u16string shortName(shortRun.begin(), shortRun.end());
    const std::u16string longName(longRun.begin(), longRun.end());
    std::size_t written = 0;
    for (std::size_t row = 0; row < plain.rows.size(); ++row) {
        ASSERT_EQ(packed.rows[row].size(), plain.rows[row].size());
        for (std::size_t cell = 0; cell < plain.rows[row].size(); ++cell) {
            const std::u16string& expected = plain.rows[row][cell].formula;
            written += expected.empty() ? 0 : 1;
            // A name and its doubled apostrophes.
            std::u16string whole = expected;
            // The search goes on behind the inserted run. It consists of the very letter that is
            // looked for, so starting again at its beginning would never end.
            for (std::size_t at = 0; (at = whole.find(shortName, at)) != std::u16string::npos;) {
                whole.replace(at, shortName.size(), longName);
                at += longName.size();
            }
            EXPECT_TRUE(packed.rows[row][cell].formula == whole) << row << " " << cell;
        }
    }
    // Four formulas, the shared one and its follower make six. Without this count, two imports
    // that both lost their formulas would pass as equal.
    EXPECT_EQ(written, 6u);
}

TEST(PackageStructure, MissingPiecesHaveTheirCodes) {
    // Only the member is renamed, so the references to it lead nowhere. The relationships of the
    // sheet are the one part that may be absent, because a sheet need not have any; the
    // hyperlink's id then finds nothing, and the import still succeeds.
    const std::pair<const char*, int> kLostMembers[] = {
        {"[Content_Types].xml", 9},
        {"_rels/.rels", 1},
        {"xl/workbook.xml", 9},
        {"xl/_rels/workbook.xml.rels", 9},
        {"xl/theme.xml", 9},
        {"xl/styles.xml", 9},
        {"xl/sharedStrings.xml", 9},
        {"xl/link.xml", 9},
        {"xl/_rels/link.xml.rels", 9},
        {"xl/worksheets/sheet1.xml", 9},
        {"xl/worksheets/_rels/sheet1.xml.rels", 0},
    };
    for (const auto& [name, code] : kLostMembers) {
        // The names are full paths, so losing xl/workbook.xml leaves xl/_rels/workbook.xml.rels in
        // place.
        EXPECT_EQ(Import(Rewritten({{name, "lost"}}, {})).code, code) << name;
    }

    EXPECT_EQ(Import(Workbook{.sheetList = ""}.Package()).code, 1);
    EXPECT_EQ(Import(Rewritten({}, {{"relationships/officeDocument", "relationships/image"}})).code,
              1);
    EXPECT_EQ(Import(Rewritten({}, {{"relationships/worksheet", "relationships/unknown"}})).code,
              9);
    EXPECT_EQ(Import(Rewritten({}, {{"worksheets/sheet1.xml", "NULL"}})).code, 9);
    EXPECT_EQ(Import(Rewritten({}, {{"</sheetData>", ""}})).code, 9);
    EXPECT_EQ(Import(Rewritten({}, {{"<si>", "<si><si/>"}})).code, 9);
    // Listing the sheets does not follow external links: a lost link part and an id without a
    // relationship do no harm here, while an import without that part gives 9.
    EXPECT_EQ(SheetNames(Rewritten({{"xl/link.xml", "lost"}}, {{"r:id=\"link\"", "r:id=\"x\""}})),
              std::vector<std::u16string>{u"Data"});
}

TEST(PackageStructure, FalseEndRecordsInTheCommentHideNoSheet) {
    std::vector<ZipMember> parts = kFull.Parts();
    // The empty members make the directory long, so each false record that a reader tries has
    // thousands of entries to be checked against. None of them is related to the workbook, so the
    // block stays the same.
    for (int i = 0; i < 2000; ++i) parts.push_back({"media/" + std::to_string(i), "", false});
    std::string package = Zip(parts);
    // Without a comment the end record is the last 22 bytes of the archive, and its total of
    // entries lies at offset 10. A reader that searches from the end meets the hundred false
    // copies before the true one.
    std::string falseRecord = package.substr(package.size() - 22);
    Patch(falseRecord, 10, parts.size() + 1, 2);  // one entry more than the directory holds
    package += Repeat(falseRecord, 100);
    EXPECT_EQ(Import(package).block, Import(kFull.Package()).block);
    EXPECT_EQ(SheetNames(package), std::vector<std::u16string>{u"Data"});
}

// Also where its XML fails long before the end of the member shows the damage.
TEST(PackageStructure, ADamagedMemberIsAReadError) {
    // These are 1.2 million characters behind the faulty XML, so the parser gives up long before
    // the checksum can be compared at the end. The second and third cases differ only in the
    // damage: the same bad XML is a read error, 4, in a damaged member and a content error, 9, in
    // a sound one.
    const std::string filler = Repeat("<row/>", 200'000);
    const struct {
        const char* sheet;
        bool damaged;
        int code;
    } kCases[] = {
        {"", true, 4},
        {"<sheetData></row>", true, 4},
        {"<sheetData></row>", false, 9},
        {"<sheetData><!DOCTYPE x>", true, 4},
    };
    for (const bool deflated : {true, false}) {
        for (const auto& [sheet, damaged, code] : kCases) {
            std::vector<ZipMember> parts = Workbook{.sheet = sheet + filler}.Parts();
            // The sheet is the first member, which the patch below relies on too: offset 14 of the
            // package is the checksum in the header of whichever member comes first. Stored and
            // deflated members must give the same answer.
            parts.front().deflated = deflated;
            std::string package = Zip(parts);
            if (damaged) Patch(package, 14, 0, 4);  // the CRC of the sheet
            EXPECT_EQ(Import(package).code, code) << sheet << deflated;
        }
    }
}

TEST(PackageStructure, ASheetMayBeInWindows1252OrAscii) {
    const auto imported = [](const std::string& encoding, const std::string& text) {
        std::vector<ZipMember> parts =
            Workbook{.sheet = SheetData(Row(TextCell("", text)))}.Parts();
        // An XML declaration counts only at the very start of a part, so it goes in before
        // everything else.
        FindMember(parts, "xl/worksheets/sheet1.xml")
            .content.insert(0, "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>");
        return Import(Zip(parts));
    };
    // The e is written as \x65 because a plain e after \xDF would be read as one more digit of
    // that escape. Byte 0x80 is the euro sign in this encoding, and 0x81, which has no character
    // there, comes through as U+0081. The same bytes are beyond ASCII, so declared as such they
    // are refused.
    const std::string german = "Gr\xFC\xDF\x65 \x80\x81";
    EXPECT_EQ(imported("windows-1252", german).Read().rows.at(0).at(0).text, u"Grüße €\u0081");
    EXPECT_EQ(imported("ascii", "Grusse").Read().rows.at(0).at(0).text, u"Grusse");
    EXPECT_EQ(imported("ascii", german).code, 9);
    EXPECT_EQ(imported("latin1", "Grusse").code, 9);
}

}  // namespace
}  // namespace Testing
