/*
 * Builds spreadsheet packages from XML fragments. Small string helpers make cells, rows and
 * relationships, Workbook::Parts wraps such fragments in complete package members, and
 * WithBooksNamed edits those members before zipping them. Text is pasted in as it stands, without
 * XML escaping, so callers escape what must be well formed and can also pass markup on purpose.
 */
#include "support/workbook_builder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Testing {
namespace {

constexpr char kSchemas[] = "http://schemas.openxmlformats.org/";

// Declares the r prefix on the root, so content can use r:id without declaring it again.
std::string Root(const std::string& name, const std::string& uri, const std::string& content) {
    return "<" + name + " xmlns=\"" + kSchemas + uri + "\" xmlns:r=\"" + kSchemas +
           "officeDocument/2006/relationships\">" + content + "</" + name + ">";
}

std::string SpreadsheetPart(const std::string& name, const std::string& content) {
    return Root(name, "spreadsheetml/2006/main", content);
}

std::string RelationshipsPart(const std::string& content) {
    return Root("Relationships", "package/2006/relationships", content);
}

// Works only for parts whose file name is also the word in their content type: "styles" gives both
// /xl/styles.xml and spreadsheetml.styles+xml.
std::string Override(const std::string& part) {
    return "<Override PartName=\"/xl/" + part + ".xml\" ContentType=\"application/" +
           "vnd.openxmlformats-officedocument.spreadsheetml." + part + "+xml\"/>";
}

// Leaves the start tag open so that TextCell can still add its type attribute; the caller must
// close it. Reference "B2" with style 3 gives r="B2" s="3", while an empty reference or style 0
// leaves that attribute out.
std::string CellStart(const std::string& reference, int style) {
    return "<c" + (reference.empty() ? "" : " r=\"" + reference + '"') +
           (style == 0 ? "" : " s=\"" + std::to_string(style) + '"');
}

template <class Char>
std::basic_string<Char> RepeatText(std::basic_string_view<Char> text, std::size_t count) {
    std::basic_string<Char> result;
    while (count-- > 0) result += text;
    return result;
}

}  // namespace

// Optional parts appear only when their field is not empty. Each adds what it needs to types,
// related or workbook, which is why the members made from those three strings come last.
std::vector<ZipMember> Workbook::Parts() const {
    std::vector<ZipMember> parts;
    std::string types =
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)";
    std::string related = Relationship("sheet", "worksheet", "worksheets/sheet1.xml");
    std::string workbook = "<sheets>" + sheetList + "</sheets>";

    parts.push_back({"xl/worksheets/sheet1.xml", SpreadsheetPart("worksheet", sheet)});
    if (!sheetRelationships.empty()) {
        parts.push_back(
            {"xl/worksheets/_rels/sheet1.xml.rels", RelationshipsPart(sheetRelationships)});
    }
    if (!styles.empty()) {
        parts.push_back({"xl/styles.xml", SpreadsheetPart("styleSheet", styles)});
        types += Override("styles");
    }
    if (!sharedStrings.empty()) {
        parts.push_back({"xl/sharedStrings.xml", SpreadsheetPart("sst", sharedStrings)});
        types += Override("sharedStrings");
    }
    if (!colorScheme.empty()) {
        parts.push_back({"xl/theme.xml", Root("theme", "drawingml/2006/main",
                                              "<themeElements><clrScheme>" + colorScheme +
                                                  "</clrScheme></themeElements>")});
        related += Relationship("theme", "theme", "theme.xml");
    }
    // The book is reached in steps: the workbook's reference "link" leads through its
    // relationships to xl/link.xml, whose own reference "book" leads through a second
    // relationships part to the external target.
    if (!externalBook.empty()) {
        parts.push_back(
            {"xl/link.xml", SpreadsheetPart("externalLink", R"(<externalBook r:id="book"/>)")});
        parts.push_back(
            {"xl/_rels/link.xml.rels",
             RelationshipsPart(Relationship("book", "externalLinkPath", externalBook, true))});
        related += Relationship("link", "externalLink", "link.xml");
        workbook += R"(<externalReferences><externalReference r:id="link"/></externalReferences>)";
    }
    parts.push_back({"xl/workbook.xml", SpreadsheetPart("workbook", workbook)});
    parts.push_back({"xl/_rels/workbook.xml.rels", RelationshipsPart(related)});
    parts.push_back({"_rels/.rels",
                     RelationshipsPart(Relationship("main", "officeDocument", "xl/workbook.xml"))});
    parts.push_back({"[Content_Types].xml", Root("Types", "package/2006/content-types", types)});
    return parts;
}

// Three books give the ids link, link1 and link2, referenced in the order of the list. The list
// needs a first name, and that name must not be empty when others follow: Parts would then make no
// link part to copy, and FindMember would throw.
std::string WithBooksNamed(const std::vector<std::string>& books, const std::string& rows) {
    std::vector<ZipMember> parts =
        Workbook{.sheet = SheetData(rows), .externalBook = books[0]}.Parts();
    std::string links = R"(<externalReference r:id="link"/>)";
    std::string related;
    for (std::size_t i = 1; i < books.size(); ++i) {
        const std::string link = "link" + std::to_string(i);
        // The content is copied into the new member before the vector grows, so the reference from
        // FindMember is no longer needed when its storage moves.
        parts.push_back({"xl/" + link + ".xml", FindMember(parts, "xl/link.xml").content});
        // Matching the whole quoted attribute keeps a short book name from being replaced where it
        // happens to occur elsewhere in the XML.
        parts.push_back({"xl/_rels/" + link + ".xml.rels",
                         ReplaceAll(FindMember(parts, "xl/_rels/link.xml.rels").content,
                                    "Target=\"" + books[0] + "\"", "Target=\"" + books[i] + "\"")});
        links += "<externalReference r:id=\"" + link + "\"/>";
        related += Relationship(link, "externalLink", link + ".xml");
    }
    // This reference and the next are taken only after the loop, since adding members can move the
    // vector's storage and leave them dangling.
    std::string& workbook = FindMember(parts, "xl/workbook.xml").content;
    workbook = ReplaceAll(workbook, R"(<externalReference r:id="link"/>)", links);
    std::string& relationships = FindMember(parts, "xl/_rels/workbook.xml.rels").content;
    // The last closing tag is that of the root, so the new relationships land just inside it.
    relationships.insert(relationships.rfind("</"), related);
    return Zip(parts);
}

// Binary mode keeps line endings and other bytes unchanged. A file that cannot be opened gives an
// empty string, not an exception.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Returns the first member of that name, by reference, so callers can edit it in place until the
// vector next grows.
ZipMember& FindMember(std::vector<ZipMember>& parts, std::string_view name) {
    const auto found = std::ranges::find(parts, name, &ZipMember::name);
    if (found == parts.end()) throw std::out_of_range("no such member");
    return *found;
}

std::string Relationship(const std::string& id, const std::string& type, const std::string& target,
                         bool external) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kSchemas +
           "officeDocument/2006/relationships/" + type + "\" Target=\"" + target +
           (external ? "\" TargetMode=\"External\"/>" : "\"/>");
}

std::string SheetData(const std::string& rows) { return "<sheetData>" + rows + "</sheetData>"; }

std::string Row(const std::string& cells) { return "<row>" + cells + "</row>"; }

// The text sits in the cell itself, so the workbook needs no shared strings for it.
std::string TextCell(const std::string& reference, const std::string& text, int style) {
    return CellStart(reference, style) + " t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The value is a string so that a test controls the exact characters written, even ones that are
// no number.
std::string NumberCell(const std::string& reference, const std::string& value, int style) {
    return CellStart(reference, style) + "><v>" + value + "</v></c>";
}

std::string MergeCells(const std::vector<std::string>& ranges) {
    std::string xml = "<mergeCells>";
    for (const std::string& range : ranges) xml += "<mergeCell ref=\"" + range + "\"/>";
    return xml + "</mergeCells>";
}

// These overloads fix the character type, which the template could not deduce from a plain string
// literal.
std::string Repeat(std::string_view text, std::size_t count) { return RepeatText(text, count); }

std::u16string Repeat(std::u16string_view text, std::size_t count) {
    return RepeatText(text, count);
}

// Searching resumes after the inserted text, so a replacement may contain what it replaces, as the
// list of links in WithBooksNamed does. The text to find must not be empty, because an empty one
// matches at each position and the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace Testing
