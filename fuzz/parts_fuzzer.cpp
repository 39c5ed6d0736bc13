// The input is one XML part. It takes the place of the part that it looks like in a sound workbook,
// which is then zipped, so that no CRC stands between the fuzzer and the parsers.
#include "checks.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

std::vector<ZipMember> SoundParts() {
    // The cells use both shared strings, the external book and the styles, so a fuzzed part that
    // replaces one of these is also reached through references from the sheet.
    std::string cells = "<c t='s'><v>0</v></c><c t='s'><v>1</v></c><c><f>[1]S!A1</f></c>";
    for (int style = 1; style <= 6; ++style) cells += NumberCell("", "45000.25", style);
    const Workbook workbook = {
        .sheet = SheetData(Row(cells) + Row(cells)) +
                 "<hyperlinks><hyperlink ref='A1' r:id='rId1'/></hyperlinks>",
        .styles =
            "<fonts><font><color theme='1' tint='0.5'/></font></fonts><borders><border><left "
            "style='thin'/></border></borders>"
            "<cellXfs><xf fontId='0'/><xf borderId='0'/><xf numFmtId='4'/><xf "
            "numFmtId='22'/></cellXfs>",
        .sharedStrings = "<si><t>a</t></si><si><r><rPr><b/></rPr><t>b</t></r><r><t>c</t></r></si>",
        .colorScheme = "<dk1><srgbClr val='123456'/></dk1><lt1/>",
        .sheetRelationships = Relationship("rId1", "hyperlink", "https://example.com/", true),
        .externalBook = "Book.xlsx",
    };
    std::vector<ZipMember> parts = workbook.Parts();
    // Stored members spare every run the compression.
    for (ZipMember& part : parts) part.deflated = false;
    return parts;
}

// The first mark found anywhere in the text wins, so the order matters. Relationship parts share
// the "<Relationships" element; the marks for particular relationship types must therefore precede
// it, or all of them would land in the sheet's relationships. A text without any mark is taken for
// the sheet.
const char* MemberFor(const std::string& xml) {
    constexpr std::pair<const char*, const char*> kMarks[] = {
        {"<styleSheet", "xl/styles.xml"},
        {"<sst", "xl/sharedStrings.xml"},
        {"<theme", "xl/theme.xml"},
        {"<workbook", "xl/workbook.xml"},
        {"<externalLink", "xl/link.xml"},
        {"<Types", "[Content_Types].xml"},
        {"/officeDocument\"", "_rels/.rels"},
        {"/worksheet\"", "xl/_rels/workbook.xml.rels"},
        {"/externalLinkPath\"", "xl/_rels/link.xml.rels"},
        {"<Relationships", "xl/worksheets/_rels/sheet1.xml.rels"},
    };
    for (const auto& [mark, member] : kMarks) {
        if (xml.find(mark) != std::string::npos) return member;
    }
    return "xl/worksheets/sheet1.xml";
}

}  // namespace
}  // namespace Testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Testing;
    // Built once and then copied for each input. Replacing a part in the shared list itself would
    // carry one input over into the next, and a failure could not be repeated from its input
    // alone.
    static const std::vector<ZipMember> sound = SoundParts();
    std::vector<ZipMember> parts = sound;
    const std::string xml(data, data + size);
    FindMember(parts, MemberFor(xml)).content = xml;
    CheckImport(Zip(parts));
    return 0;
}
