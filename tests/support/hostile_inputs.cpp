#include "support/hostile_inputs.h"

#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

using Request = HostileInput::Request;
using Preparation = std::function<Request()>;

// Each builds its input when the input is prepared.
Preparation Importing(std::function<std::string()> package) {
    return [package = std::move(package)] {
        return Request([package = package()] { return Import(package).code; });
    };
}

Preparation ImportingSheet(std::function<std::string()> sheet) {
    return Importing([sheet = std::move(sheet)] { return Workbook{.sheet = sheet()}.Package(); });
}

Preparation Converting(std::function<std::u16string()> formula) {
    return [formula = std::move(formula)] {
        return Request([formula = formula()] { return ToR1C1(formula).code; });
    };
}

std::string EntityExpansion() {
    std::string entities = "<!ENTITY e0 'ha'>";
    for (int i = 1; i <= 9; ++i) {
        entities += "<!ENTITY e" + std::to_string(i) + " '" +
                    Repeat("&e" + std::to_string(i - 1) + ";", 10) + "'>";
    }
    std::vector<ZipMember> parts =
        Workbook{.sheet = SheetData(Row(TextCell("A1", "&e9;")))}.Parts();
    FindMember(parts, "xl/worksheets/sheet1.xml")
        .content.insert(0, "<!DOCTYPE worksheet [" + entities + "]>");
    return Zip(parts);
}

std::string FalseSize() {
    std::string package = Workbook().Package();
    Patch(package, 22, 4'000'000'000, 4);
    Patch(package, package.find("PK\1\2") + 24, 4'000'000'000, 4);
    return package;
}

// Each end record names a long directory, whose last entry is unsound.
std::string FalseEndRecords() {
    std::string archive = Zip(std::vector<ZipMember>(20'000, {"a", "", false}));
    Patch(archive, archive.rfind("PK\1\2"), 0, 4);
    return archive + Repeat(archive.substr(archive.size() - 22), 100'000);
}

// As above, but no two end records give the directory the same size.
std::string FalseEndRecordsOfManySizes() {
    std::string archive = Zip(std::vector<ZipMember>(20'000, {"a", "", false}));
    Patch(archive, archive.rfind("PK\1\2"), 0, 4);
    const std::string end = archive.substr(archive.size() - 22);
    const std::size_t size = archive.size() - 22 - archive.find("PK\1\2");
    for (std::size_t more = 0; more < 100'000; ++more) {
        std::string record = end;
        Patch(record, 12, size + more, 4);
        archive += record;
    }
    return archive;
}

// Every cell shows the one long shared string.
std::string RepeatedLongString() {
    return Workbook{.sheet = SheetData(Repeat(Row(Repeat("<c t='s'><v>0</v></c>", 10)), 20'000)),
                    .sharedStrings = "<si><t>" + std::string(30'000, 'x') + "</t></si>"}
        .Package();
}

// The table is small, but each of its cells repeats the one long target.
std::string RepeatedHyperlink() {
    std::string links;
    for (int row = 1; row <= 5000; ++row) {
        links += "<hyperlink ref='A" + std::to_string(row) + "' r:id='a'/>";
    }
    return Workbook{
        .sheet = SheetData(Row(TextCell("A5000", "x"))) + "<hyperlinks>" + links + "</hyperlinks>",
        .sheetRelationships = Relationship("a", "hyperlink", std::string(500'000, 'x'), true)}
        .Package();
}

// Each column has a format of its own, and there are more formats than a sheet has columns.
std::string ManyColumnFormats() {
    std::string columns = "<cols>";
    for (int column = 1; column <= 1'000'000; ++column) {
        const std::string number = std::to_string(column);
        columns += "<col min='" + number + "' max='" + number + "' width='9.5' customWidth='1'/>";
    }
    return columns + "</cols>" + SheetData(Row(TextCell("C1", "x")));
}

// The sheet behind a prolog of many comments and processing instructions, and `doctype` behind it.
std::string LongProlog(const std::string& doctype) {
    std::vector<ZipMember> parts = Workbook{.sheet = SheetData(Row(TextCell("A1", "x")))}.Parts();
    FindMember(parts, "xl/worksheets/sheet1.xml")
        .content.insert(0, Repeat("<!-- - --><?a ?\?>\n", 1'000'000) + doctype);
    return Zip(parts);
}

// The same in UTF-16, with a byte order mark.
std::string DocumentTypeInUtf16() {
    std::vector<ZipMember> parts = Workbook{.sheet = SheetData(Row(TextCell("A1", "x")))}.Parts();
    std::string& sheet = FindMember(parts, "xl/worksheets/sheet1.xml").content;
    const std::string utf8 = Repeat("<!-- -->", 100'000) + "<!DOCTYPE worksheet>" + sheet;
    sheet = "\xFF\xFE";
    for (const char c : utf8) sheet += {c, '\0'};
    return Zip(parts);
}

// Each row has a master in A whose range runs to the last row, and beside it a follower without an
// index that no master holds, so that every master must be ruled out.
std::string UnheldFollowers(int rows, bool descending) {
    std::string data;
    const std::string last = std::to_string(rows);
    for (int i = 1; i <= rows; ++i) {
        const std::string row = std::to_string(descending ? rows + 1 - i : i);
        data += "<row r='" + row + "'><c r='A" + row + "'><f t='shared' ref='A" + row + ":A" +
                last + "'>1</f></c><c r='B" + row + "'><f t='shared'/></c></row>";
    }
    return SheetData(data);
}

// A shared string of 5,000,000 runs, which no cell shows.
std::string UnusedRichString() {
    const std::string runs = Repeat("<r><rPr><b/></rPr><t>x</t></r><r><t>y</t></r>", 2'500'000);
    return Workbook{.sheet = SheetData(Row(TextCell("A1", "x"))),
                    .sharedStrings = "<si>" + runs + "</si>"}
        .Package();
}

// One external-link part of `rows` rows, which `entries` externalReference entries of the workbook
// name, and a cell that names the book of the last entry.
std::string RepeatedExternalLink(int entries, int rows) {
    std::vector<ZipMember> parts =
        Workbook{.sheet = SheetData(
                     Row("<c r='A1'><f>[" + std::to_string(entries) + "]S!A1</f><v>0</v></c>")),
                 .externalBook = "other.xlsx"}
            .Parts();
    std::string data;
    for (int row = 1; row <= rows; ++row) {
        const std::string number = std::to_string(row);
        data +=
            "<row r='" + number + "'><cell r='A" + number + "'><v>" + number + "</v></cell></row>";
    }
    std::string& link = FindMember(parts, "xl/link.xml").content;
    link = ReplaceAll(link, "<externalBook r:id=\"book\"/>",
                      "<externalBook r:id='book'><sheetDataSet><sheetData sheetId='0'>" + data +
                          "</sheetData></sheetDataSet></externalBook>");
    std::string& workbook = FindMember(parts, "xl/workbook.xml").content;
    workbook =
        ReplaceAll(workbook, "<externalReference r:id=\"link\"/>",
                   Repeat("<externalReference r:id='link'/>", static_cast<std::size_t>(entries)));
    return Zip(parts);
}

// A styles part with one section of `count` children, each made from `child` with "#" standing
// for its number.
std::string StyleList(const std::string& section, const std::string& child, int count,
                      int first = 0) {
    std::string children;
    for (int number = first; number < first + count; ++number) {
        children += ReplaceAll(child, "#", std::to_string(number));
    }
    return "<" + section + ">" + children + "</" + section + ">";
}

std::string StyledPackage(const std::string& styles) {
    return Workbook{.sheet = SheetData(Row(NumberCell("A1", "1", 1))), .styles = styles}.Package();
}

// The workbook's relationships name a million images.
std::string ManyWorkbookRelationships() {
    std::vector<ZipMember> parts = Workbook{.sheet = SheetData(Row(TextCell("A1", "x")))}.Parts();
    std::string images;
    for (int image = 1; image <= 1'000'000; ++image) {
        const std::string number = std::to_string(image);
        images += Relationship("i" + number, "image", "media/image" + number + ".png");
    }
    std::string& related = FindMember(parts, "xl/_rels/workbook.xml.rels").content;
    related.insert(related.rfind("</Relationships>"), images);
    return Zip(parts);
}

// The content types name a million parts.
std::string ManyContentTypes() {
    std::vector<ZipMember> parts = Workbook{.sheet = SheetData(Row(TextCell("A1", "x")))}.Parts();
    std::string overrides;
    for (int image = 1; image <= 1'000'000; ++image) {
        overrides += "<Override PartName='/xl/media/image" + std::to_string(image) +
                     ".png' ContentType='image/png'/>";
    }
    std::string& types = FindMember(parts, "[Content_Types].xml").content;
    types.insert(types.rfind("</Types>"), overrides);
    return Zip(parts);
}

// A formula of a million terms, through the import and through each formula service. The import
// and ConvertFormula read it in A1, with B2 for a reference; the other services in R1C1, with RC.
// Each answers 0. The texts are written when an input is prepared.
struct LongFormula {
    std::string name;
    std::function<std::u16string()> a1;
    std::function<std::u16string()> r1c1;
    std::size_t references = 0;
};

// A request of a formula service on one of the texts.
Preparation Serving(std::function<std::u16string()> formula,
                    std::function<int(const std::u16string&)> service) {
    return [formula = std::move(formula), service = std::move(service)] {
        return Request([text = formula(), service] { return service(text); });
    };
}

void AddLongFormula(const LongFormula& formula, std::vector<HostileInput>& inputs) {
    inputs.push_back(
        {formula.name, 0, ImportingSheet([a1 = formula.a1] {
             const std::u16string text = a1();
             return SheetData(
                 Row("<c r='A1'><f>" + std::string(text.begin(), text.end()) + "</f><v>0</v></c>"));
         })});
    inputs.push_back({formula.name + "ToR1C1", 0, Converting(formula.a1)});
    inputs.push_back(
        {formula.name + "Validated", 0, Serving(formula.a1, [](const std::u16string& text) {
             std::uint32_t position = 0;
             return int{ValidateFormula(text.c_str(), &position, 0)};
         })});
    inputs.push_back(
        {formula.name + "Updated", 0, Serving(formula.r1c1, [](const std::u16string& text) {
             return Update(text, Edit::Insert, 1, 1).code;
         })});
    inputs.push_back(
        {formula.name + "InputCells", 0, Serving(formula.r1c1, [](const std::u16string& text) {
             return ListInputCells(text).code;
         })});
    // The host's texts are its own, and are not counted.
    inputs.push_back(
        {formula.name + "Result", 0, [r1c1 = formula.r1c1, count = formula.references] {
             return Request(
                 [text = r1c1(), values = Repeat(std::u16string_view(u"1\0", 2), count)] {
                     BSTR result = nullptr;
                     const int code =
                         GetFormulaResult(44, text.c_str(), nullptr, 10, 10, values.data(),
                                          static_cast<std::uint32_t>(values.size()), &result);
                     SysFreeString(result);
                     return code;
                 });
         }});
}

}  // namespace

std::vector<HostileInput> HostileInputs() {
    const std::string a1 = Row(TextCell("A1", "x"));
    std::vector<HostileInput> inputs = {
        {"ValueInTheLastCell", 3,
         ImportingSheet([] { return SheetData(Row(NumberCell("XFD1048576", "1"))); })},
        {"EmptyLastCell", 0,
         ImportingSheet([=] { return SheetData(a1 + Row("<c r='XFD1048576'/>")); })},
        {"FarEmptyRow", 0, ImportingSheet([=] { return SheetData(a1 + "<row r='2000000000'/>"); })},
        {"RepeatedLongString", 3, Importing(RepeatedLongString)},
        {"RepeatedHyperlink", 3, Importing(RepeatedHyperlink)},
        {"OverlappingMerges", 0, ImportingSheet([] {
             return SheetData(Row(TextCell("Z9999", "x"))) + MergeCells({100'000, "A1:Z9999"});
         })},
        {"ManyColumnFormats", 0, ImportingSheet(ManyColumnFormats)},
        {"EntityExpansion", 9, Importing(EntityExpansion)},
        {"NestedElements", 9,
         ImportingSheet([] { return Repeat("<a>", 200'000) + Repeat("</a>", 200'000); })},
        {"FalseSize", 4, Importing(FalseSize)},
        {"FalseEndRecords", 1, Importing(FalseEndRecords)},
        {"FalseEndRecordsOfManySizes", 1, Importing(FalseEndRecordsOfManySizes)},
        {"LongFormula", 0, ImportingSheet([] {
             return SheetData(Row("<c r='A1'><f>" + Repeat("B2+", 999'999) + "B2</f><v>0</v></c>"));
         })},
        {"NestedParentheses", 11,
         Converting([] { return Repeat(u"(", 100'000) + u"1" + Repeat(u")", 100'000); })},
        {"ChainOfNames", 0, Converting([] { return Repeat(u"a/", 100'000) + u"#REF!"; })},
        {"HugeRange", 18,
         [] {
             return Request([] { return ListInputCells(u"R1C1:R2000000000C1", {1, 1, 1}).code; });
         }},

        // A document type declaration is found however far it stands behind the start.
        {"LongProlog", 0, Importing([] { return LongProlog(""); })},
        {"DocumentTypeBehindLongProlog", 9,
         Importing([] { return LongProlog("<!DOCTYPE worksheet>"); })},
        {"DocumentTypeInUtf16", 9, Importing(DocumentTypeInUtf16)},
        {"UnheldFollowers20000", 0, ImportingSheet([] { return UnheldFollowers(20'000, false); })},
        {"UnheldFollowers160000", 0,
         ImportingSheet([] { return UnheldFollowers(160'000, false); })},
        {"UnheldFollowersDescending20000", 0,
         ImportingSheet([] { return UnheldFollowers(20'000, true); })},
        {"UnheldFollowersDescending160000", 0,
         ImportingSheet([] { return UnheldFollowers(160'000, true); })},

        // Cells that hold nothing.
        {"EmptyCellsInManyRows", 0,
         ImportingSheet([] { return SheetData(Repeat(Row(Repeat("<c/>", 10'000)), 1'000)); })},
        {"EmptyCellsInOneRow", 0,
         ImportingSheet([] { return SheetData(Row(Repeat("<c/>", 10'000'000))); })},

        {"UnusedRichString", 0, Importing(UnusedRichString)},

        // A number is read within its white space, however much of it follows.
        {"NumberThenBlanks", 0, ImportingSheet([] {
             return SheetData(Row(NumberCell("A1", "1" + std::string(256 << 20, ' '))));
         })},
        // Values whose text can only fail, however much of it follows.
        {"LongNumber", 9, ImportingSheet([] {
             return SheetData(Row(NumberCell("A1", Repeat("1234567890", 10'000'000))));
         })},

        // A row and a cell that can only fail, however many of their children follow. Kept
        // whole, each would take more than 200 MB.
        {"RowWiderThanAnyTable", 9,
         ImportingSheet([] { return SheetData(Row(Repeat("<c><v>1</v></c>", 1'000'000))); })},
        {"CellOfManyValues", 9, ImportingSheet([] {
             return SheetData(Row("<c>" + Repeat("<v>1</v>", 2'000'000) + "</c>"));
         })},

        // Lists whose children are read one by one, and of which only what they give is kept.
        {"ExternalLinkNamed500Times", 0,
         Importing([] { return RepeatedExternalLink(500, 12'500); })},
        {"ExternalLinkNamed2000Times", 0,
         Importing([] { return RepeatedExternalLink(2'000, 50'000); })},
        {"ManyCellFormats", 0, Importing([] {
             return StyledPackage(StyleList("cellXfs", "<xf fontId='0'/>", 1'000'000));
         })},
        {"ManyFonts", 0, Importing([] {
             return StyledPackage(StyleList("fonts", "<font><name val='F#'/></font>", 1'000'000));
         })},
        {"ManyFillsAndBorders", 0, Importing([] {
             return StyledPackage(
                 StyleList("fills",
                           "<fill><patternFill patternType='solid'><fgColor rgb='FF#'/>"
                           "</patternFill></fill>",
                           1'000'000, 100'000) +
                 StyleList("borders",
                           "<border><left style='thin'><color rgb='FF#'/></left></border>",
                           1'000'000, 100'000));
         })},
        {"ManyNumberFormats", 0, Importing([] {
             return StyledPackage(StyleList(
                 "numFmts", "<numFmt numFmtId='#' formatCode='0.00&quot;#&quot;'/>", 400'000, 164));
         })},
        {"ManyWorkbookRelationships", 0, Importing(ManyWorkbookRelationships)},
        {"ManyContentTypes", 0, Importing(ManyContentTypes)},
        {"ManyThemeColors", 0, Importing([] {
             return Workbook{
                 .sheet = SheetData(Row(TextCell("A1", "x"))),
                 .colorScheme = Repeat("<dk1><srgbClr val='112233'/></dk1>"
                                       "<lt1><sysClr val='window' lastClr='FFFFFF'/></lt1>",
                                       800'000)}
                 .Package();
         })},
    };

    // Long argument lists and long chains inside parentheses.
    const auto sum = [](std::u16string term) {
        return [term] { return u"SUM(" + Repeat(term + u",", 999'999) + term + u")"; };
    };
    const auto groups = [](std::u16string term) {
        return [term] { return u"SUM(" + Repeat(u"(" + term + u"+1)+", 500'000) + term + u")"; };
    };
    for (const LongFormula& formula : {
             LongFormula{"SumOfNumbers", sum(u"1"), sum(u"1")},
             LongFormula{"SumOfReferences", sum(u"B2"), sum(u"RC"), 1'000'000},
             LongFormula{"SumOfEmptyArguments", sum(u""), sum(u"")},
             LongFormula{"SumOfGroups", groups(u"B2"), groups(u"RC"), 500'001},
         }) {
        AddLongFormula(formula, inputs);
    }
    return inputs;
}

std::vector<LargeInput> LargeInputs(std::size_t scale) {
    const auto between = [](const std::string& filler, std::size_t count) {
        return [=] {
            return Workbook{.sheet =
                                SheetData(Row(TextCell("A1", "x")) + std::string(count, filler[0]) +
                                          Row(TextCell("A2", "y")))}
                .Parts();
        };
    };
    return {
        {"Blanks", 0, between(" ", 1'000'000'000 / scale)},
        {"LineFeeds", 0, between("\n", 512'000'000 / scale)},
        {"LongCellText", 9,
         [=] {
             return Workbook{.sheet =
                                 SheetData(Row("<c t='str'><v>" +
                                               std::string(100'000'000 / scale, 'x') + "</v></c>"))}
                 .Parts();
         }},
    };
}

}  // namespace Testing
