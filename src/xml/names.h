// XML names become ids once, when their event arrives. The id of a name is its position in its
// table; only those that a parser asks for have an enumerator, spelt as the XML spells them.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/sorted_table.h"
#include "xml/name_tables.h"

namespace TextFilters::Import {

// Gives the element, attribute and namespace names of the XML small integer ids, so that parsers
// compare and switch on numbers instead of strings. The enumerators are worked out at compile time
// from the same tables that the Find functions search at run time, so an id that was looked up
// equals the enumerator of that name. A name that is in a table but has no enumerator still gets
// an id of its own. An id says nothing of the namespace, which is looked up apart; a Vocabulary
// then tells whether that namespace belongs to the set a parser reads.
enum class ElementId : std::int16_t {
    // Table positions start at 0, so -1 collides with none. The hash index in names.cpp marks its
    // free slots with it and so answers it for a name that is not in the table. Rule it out before
    // using an id as a table index.
    Unknown = -1,
    // The values come from the table and not from the order here. A name added to the table before
    // `b` raises `b` and all later ids by one, and the enumerators follow when compiled again, so
    // an id must not outlive the build that made it.
    Default = PositionOf(kElementNameTable, u"Default"),
    Override = PositionOf(kElementNameTable, u"Override"),
    Relationship = PositionOf(kElementNameTable, u"Relationship"),
    Relationships = PositionOf(kElementNameTable, u"Relationships"),
    Types = PositionOf(kElementNameTable, u"Types"),
    // Theme colours belong to DrawingML, yet share this enum with the names of a sheet.
    // DomFragmentParser therefore checks the namespace before it looks at an id.
    accent1 = PositionOf(kElementNameTable, u"accent1"),
    accent2 = PositionOf(kElementNameTable, u"accent2"),
    accent3 = PositionOf(kElementNameTable, u"accent3"),
    accent4 = PositionOf(kElementNameTable, u"accent4"),
    accent5 = PositionOf(kElementNameTable, u"accent5"),
    accent6 = PositionOf(kElementNameTable, u"accent6"),
    alignment = PositionOf(kElementNameTable, u"alignment"),
    b = PositionOf(kElementNameTable, u"b"),
    bgColor = PositionOf(kElementNameTable, u"bgColor"),
    border = PositionOf(kElementNameTable, u"border"),
    borders = PositionOf(kElementNameTable, u"borders"),
    bottom = PositionOf(kElementNameTable, u"bottom"),
    c = PositionOf(kElementNameTable, u"c"),
    cellStyle = PositionOf(kElementNameTable, u"cellStyle"),
    cellStyleXfs = PositionOf(kElementNameTable, u"cellStyleXfs"),
    cellStyles = PositionOf(kElementNameTable, u"cellStyles"),
    cellXfs = PositionOf(kElementNameTable, u"cellXfs"),
    clrScheme = PositionOf(kElementNameTable, u"clrScheme"),
    col = PositionOf(kElementNameTable, u"col"),
    color = PositionOf(kElementNameTable, u"color"),
    cols = PositionOf(kElementNameTable, u"cols"),
    dk1 = PositionOf(kElementNameTable, u"dk1"),
    dk2 = PositionOf(kElementNameTable, u"dk2"),
    end = PositionOf(kElementNameTable, u"end"),
    externalBook = PositionOf(kElementNameTable, u"externalBook"),
    externalReference = PositionOf(kElementNameTable, u"externalReference"),
    externalReferences = PositionOf(kElementNameTable, u"externalReferences"),
    f = PositionOf(kElementNameTable, u"f"),
    fgColor = PositionOf(kElementNameTable, u"fgColor"),
    fill = PositionOf(kElementNameTable, u"fill"),
    fills = PositionOf(kElementNameTable, u"fills"),
    folHlink = PositionOf(kElementNameTable, u"folHlink"),
    font = PositionOf(kElementNameTable, u"font"),
    fonts = PositionOf(kElementNameTable, u"fonts"),
    hlink = PositionOf(kElementNameTable, u"hlink"),
    hyperlink = PositionOf(kElementNameTable, u"hyperlink"),
    hyperlinks = PositionOf(kElementNameTable, u"hyperlinks"),
    i = PositionOf(kElementNameTable, u"i"),
    is = PositionOf(kElementNameTable, u"is"),
    left = PositionOf(kElementNameTable, u"left"),
    lt1 = PositionOf(kElementNameTable, u"lt1"),
    lt2 = PositionOf(kElementNameTable, u"lt2"),
    mergeCell = PositionOf(kElementNameTable, u"mergeCell"),
    mergeCells = PositionOf(kElementNameTable, u"mergeCells"),
    name = PositionOf(kElementNameTable, u"name"),
    numFmt = PositionOf(kElementNameTable, u"numFmt"),
    numFmts = PositionOf(kElementNameTable, u"numFmts"),
    pageMargins = PositionOf(kElementNameTable, u"pageMargins"),
    pageSetup = PositionOf(kElementNameTable, u"pageSetup"),
    patternFill = PositionOf(kElementNameTable, u"patternFill"),
    r = PositionOf(kElementNameTable, u"r"),
    rFont = PositionOf(kElementNameTable, u"rFont"),
    rPr = PositionOf(kElementNameTable, u"rPr"),
    right = PositionOf(kElementNameTable, u"right"),
    row = PositionOf(kElementNameTable, u"row"),
    sheet = PositionOf(kElementNameTable, u"sheet"),
    sheetData = PositionOf(kElementNameTable, u"sheetData"),
    sheetFormatPr = PositionOf(kElementNameTable, u"sheetFormatPr"),
    sheets = PositionOf(kElementNameTable, u"sheets"),
    si = PositionOf(kElementNameTable, u"si"),
    srgbClr = PositionOf(kElementNameTable, u"srgbClr"),
    start = PositionOf(kElementNameTable, u"start"),
    strike = PositionOf(kElementNameTable, u"strike"),
    styleSheet = PositionOf(kElementNameTable, u"styleSheet"),
    sysClr = PositionOf(kElementNameTable, u"sysClr"),
    sz = PositionOf(kElementNameTable, u"sz"),
    t = PositionOf(kElementNameTable, u"t"),
    theme = PositionOf(kElementNameTable, u"theme"),
    themeElements = PositionOf(kElementNameTable, u"themeElements"),
    top = PositionOf(kElementNameTable, u"top"),
    u = PositionOf(kElementNameTable, u"u"),
    v = PositionOf(kElementNameTable, u"v"),
    vertAlign = PositionOf(kElementNameTable, u"vertAlign"),
    worksheet = PositionOf(kElementNameTable, u"worksheet"),
    // The `xf` elements under `cellStyleXfs` and under `cellXfs` get this same id, so only the
    // parent tells them apart.
    xf = PositionOf(kElementNameTable, u"xf"),
};

// Numbered by a table of its own: `name`, `left` and `theme` are in both enums, and their values
// need not agree. The scoped enums keep one from being passed for the other.
enum class AttributeId : std::int16_t {
    Unknown = -1,
    ContentType = PositionOf(kAttributeNameTable, u"ContentType"),
    Extension = PositionOf(kAttributeNameTable, u"Extension"),
    Id = PositionOf(kAttributeNameTable, u"Id"),
    PartName = PositionOf(kAttributeNameTable, u"PartName"),
    Target = PositionOf(kAttributeNameTable, u"Target"),
    TargetMode = PositionOf(kAttributeNameTable, u"TargetMode"),
    Type = PositionOf(kAttributeNameTable, u"Type"),
    applyAlignment = PositionOf(kAttributeNameTable, u"applyAlignment"),
    applyBorder = PositionOf(kAttributeNameTable, u"applyBorder"),
    applyFill = PositionOf(kAttributeNameTable, u"applyFill"),
    applyFont = PositionOf(kAttributeNameTable, u"applyFont"),
    baseColWidth = PositionOf(kAttributeNameTable, u"baseColWidth"),
    borderId = PositionOf(kAttributeNameTable, u"borderId"),
    bottom = PositionOf(kAttributeNameTable, u"bottom"),
    builtinId = PositionOf(kAttributeNameTable, u"builtinId"),
    customHeight = PositionOf(kAttributeNameTable, u"customHeight"),
    defaultColWidth = PositionOf(kAttributeNameTable, u"defaultColWidth"),
    defaultRowHeight = PositionOf(kAttributeNameTable, u"defaultRowHeight"),
    fillId = PositionOf(kAttributeNameTable, u"fillId"),
    fontId = PositionOf(kAttributeNameTable, u"fontId"),
    formatCode = PositionOf(kAttributeNameTable, u"formatCode"),
    horizontal = PositionOf(kAttributeNameTable, u"horizontal"),
    ht = PositionOf(kAttributeNameTable, u"ht"),
    // Not the same as `Id` above: the index compares code units exactly, so case counts.
    id = PositionOf(kAttributeNameTable, u"id"),
    indent = PositionOf(kAttributeNameTable, u"indent"),
    indexed = PositionOf(kAttributeNameTable, u"indexed"),
    lastClr = PositionOf(kAttributeNameTable, u"lastClr"),
    left = PositionOf(kAttributeNameTable, u"left"),
    max = PositionOf(kAttributeNameTable, u"max"),
    min = PositionOf(kAttributeNameTable, u"min"),
    name = PositionOf(kAttributeNameTable, u"name"),
    numFmtId = PositionOf(kAttributeNameTable, u"numFmtId"),
    orientation = PositionOf(kAttributeNameTable, u"orientation"),
    paperSize = PositionOf(kAttributeNameTable, u"paperSize"),
    patternType = PositionOf(kAttributeNameTable, u"patternType"),
    r = PositionOf(kAttributeNameTable, u"r"),
    ref = PositionOf(kAttributeNameTable, u"ref"),
    rgb = PositionOf(kAttributeNameTable, u"rgb"),
    right = PositionOf(kAttributeNameTable, u"right"),
    s = PositionOf(kAttributeNameTable, u"s"),
    si = PositionOf(kAttributeNameTable, u"si"),
    style = PositionOf(kAttributeNameTable, u"style"),
    t = PositionOf(kAttributeNameTable, u"t"),
    theme = PositionOf(kAttributeNameTable, u"theme"),
    tint = PositionOf(kAttributeNameTable, u"tint"),
    top = PositionOf(kAttributeNameTable, u"top"),
    val = PositionOf(kAttributeNameTable, u"val"),
    vertical = PositionOf(kAttributeNameTable, u"vertical"),
    width = PositionOf(kAttributeNameTable, u"width"),
    xfId = PositionOf(kAttributeNameTable, u"xfId"),
};

// Code names a namespace through a Vocabulary, so none needs an enumerator. The other values are
// positions in kNamespaceTable, cast to this type, which its fixed underlying type allows.
enum class NamespaceId : std::int16_t { Unknown = -1 };

// Takes the name without its prefix. The hash is 31 times the hash so far plus the next code unit,
// so "is" gives 105 * 31 + 115 = 3370; with 2048 slots the search starts at slot 1322 and steps on
// until it meets the name or a free slot. At most a quarter of the slots are filled, so it ends.
ElementId FindElementName(std::u16string_view localName);
AttributeId FindAttributeName(std::u16string_view localName);
// Searches the sorted table without a hash index. Elements of a namespace that gives Unknown are
// passed over by DomFragmentParser.
NamespaceId FindNamespaceEntry(std::u16string_view uri);

// The transitional and the strict namespace of one set of names; the parsers accept either.
class Vocabulary {
public:
    // Turns both URIs into ids once, so that later checks compare integers. Both must be in
    // kNamespaceTable. The casts, unlike the enumerators above, do not check that a position fits
    // in 16 bits.
    constexpr Vocabulary(std::u16string_view transitional, std::u16string_view strict)
        : transitional_(static_cast<NamespaceId>(PositionOf(kNamespaceTable, transitional))),
          strict_(static_cast<NamespaceId>(PositionOf(kNamespaceTable, strict))) {}
    // For a set with a single namespace: both members get the same id, so Contains needs no
    // special case.
    constexpr explicit Vocabulary(std::u16string_view uri) : Vocabulary(uri, uri) {}

    // False for Unknown, as both members are table positions: with 3 and 7, it accepts 3 and 7 and
    // refuses -1.
    constexpr bool Contains(NamespaceId id) const { return id == transitional_ || id == strict_; }

private:
    NamespaceId transitional_;
    NamespaceId strict_;
};

// The default of the attribute lookups in DOM::Element. An attribute without a known namespace of
// its own counts as its element's, so plain attributes of a sheet are found with it.
constexpr Vocabulary kSpreadsheetMl(u"http://schemas.openxmlformats.org/spreadsheetml/2006/main",
                                    u"http://purl.oclc.org/ooxml/spreadsheetml/main");
// Attributes of theme elements, such as `val` of `srgbClr`, are found only when this is passed to
// the lookup in place of the default.
constexpr Vocabulary kDrawingMl(u"http://schemas.openxmlformats.org/drawingml/2006/main",
                                u"http://purl.oclc.org/ooxml/drawingml/main");
// For attributes inside a part that refer to a relationship, such as `r:id` on a `sheet`, whose
// namespace differs from their element's.
constexpr Vocabulary kDocumentRelationships(
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships");
// For the relationship parts themselves, with their `Relationship` elements; not to be confused
// with the set above. Strict documents use the same URI here.
constexpr Vocabulary kPackageRelationships(
    u"http://schemas.openxmlformats.org/package/2006/relationships");
constexpr Vocabulary kContentTypes(u"http://schemas.openxmlformats.org/package/2006/content-types");

}  // namespace TextFilters::Import
