/*
 * Builds a long list of test inputs, each a name, an expected code and a function that makes a
 * spreadsheet package when it is prepared. Small helpers write pieces of XML, a workbook builder
 * or zip writer turns them into a package, and the wrappers at the end of the helpers put that
 * work off and bind the finished bytes to the call under test. One number, n, sets the size of all
 * the shapes, each of which divides or multiplies it to suit the length of its own item. The
 * shapes hold copies of what they need, so they outlive the call that lists them. The helpers keep
 * no state between calls and their letters come from fixed seeds, so the same n gives the same XML
 * each time.
 */
#include "support/hostile_shapes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

using Request = HostileInput::Request;

// The system's reader under Windows refuses a name of millions of characters.
#ifdef _WIN32
constexpr int kLongNameCode = 9;
#else
// Elsewhere the three shapes with a very long element name, attribute name or prefix are expected
// to give 0, like their neighbours with long values. They share this constant, so a change of what
// the reader accepts is made once for them.
constexpr int kLongNameCode = 0;
#endif

// 100 masters, four to a row, whose ranges reach over the sheet.
std::string ManyMasters() {
    // The cells fill A to D of rows 1 to 25, while the ranges go by turns of three columns, so a
    // master need not lie in its own range. For k = 5 the cell is B2 with index 5, the range
    // C6:D1048571 and the formula 5+1.
    std::string rows;
    for (int j = 0; j < 100; j += 4) {
        std::string cells;
        for (int k = j; k < j + 4; ++k) {
            // Each range is two columns wide: A to B, B to C or C to D. It starts in one of the
            // rows 1 to 50 and ends within 99 rows of 1,048,576, so the ranges of one pair of
            // columns overlap almost wholly, and a cell further down lies in many of them at once.
            const std::string first(1, static_cast<char>('A' + k % 3));
            const std::string last(1, static_cast<char>('B' + k % 3));
            cells += "<c r=\"" + std::string(1, static_cast<char>('A' + k % 4)) +
                     std::to_string(k / 4 + 1) + "\"><f t=\"shared\" si=\"" + std::to_string(k) +
                     "\" ref=\"" + first + std::to_string(k % 50 + 1) + ":" + last +
                     std::to_string(1'048'576 - k) + "\">" + std::to_string(k) + "+1</f></c>";
        }
        rows += Row(cells);
    }
    return rows;
}

// A cell of `count` masters of some 1,000 characters that differ, each opened by `open`, and
// followers of them in the next row.
template <class Open>
std::string CellOfLongMasters(std::size_t count, Open open) {
    // The cell stays open while the masters are added, so that they are all children of A1. What
    // `open` returns must hold the start tag of the master itself. It may put followers before
    // that tag or text after it, because only the rest of the text and the end tag are added here.
    std::string cell = "<c r=\"A1\">";
    for (std::size_t i = 0; i < count; ++i) {
        // The text is 990 characters of 1+ and then the number, so i = 7 gives a sum of 991
        // characters that ends in 7. The texts share all but their ends: they are costly to hold
        // one by one, and yet no two are equal.
        cell += open(i) + Repeat("1+", 495) + std::to_string(i) + "</f>";
    }
    // The followers ask in three ways after the cell has ended: A2 by index 0, B2 by no index and
    // C2 by index 1. They read what is left of the masters, so a shape cannot pass over the whole
    // cell as if nothing came after it. Some shapes never give index 1.
    return SheetData(Row(cell + "</c>") +
                     Row("<c r=\"A2\"><f t=\"shared\" si=\"0\"/></c><c r=\"B2\"><f "
                         "t=\"shared\"/></c><c r=\"C2\"><f t=\"shared\" si=\"1\"/></c>"));
}

// A number format of `code`, and `formats` cell formats that show it behind the general one.
std::string LongFormat(const std::string& code, std::size_t formats = 1) {
    // The code goes into the attribute as it stands, so quotes in it must already be written as
    // &quot;. Format 0 is plain, and formats 1 to `formats` all name the one id 164: with the
    // default a cell of format 1 shows the code, and with 1,000 there are as many cell formats of
    // one code.
    return "<numFmts><numFmt numFmtId=\"164\" formatCode=\"" + code +
           "\"/></numFmts><cellXfs><xf/>" + Repeat("<xf numFmtId=\"164\"/>", formats) +
           "</cellXfs>";
}

// `count` number formats of ids from 200 on, each of the code that `code` gives it.
template <class Code>
std::string NumberFormats(std::size_t count, Code code) {
    // Number i has the id 200 + i, so number 3 is 203. No cell format is written here, so on their
    // own these are records that are listed but that no cell names. The codes must come with their
    // quotes and ampersands already escaped.
    std::string formats = "<numFmts>";
    for (std::size_t i = 0; i < count; ++i) {
        formats +=
            "<numFmt numFmtId=\"" + std::to_string(200 + i) + "\" formatCode=\"" + code(i) + "\"/>";
    }
    return formats + "</numFmts>";
}

// The formats, and a cell format of each, in their order.
template <class Code>
std::string UsedNumberFormats(std::size_t count, Code code) {
    // The plain format takes place 0, so code i is shown by cell format i + 1. Callers that style
    // cells rely on this shift: a cell that is to show code 0 must take format 1.
    std::string formats = "<cellXfs><xf/>";
    for (std::size_t i = 0; i < count; ++i) {
        formats += "<xf numFmtId=\"" + std::to_string(200 + i) + "\"/>";
    }
    return NumberFormats(count, code) + formats + "</cellXfs>";
}

// `length` letters that seem random, and so deflate little alone, then `counter`: neighbours that
// differ in their counters deflate against each other in the package's XML.
std::string LettersAndCounter(std::size_t length, std::size_t counter) {
    // The seed is fixed, so two calls of one length give the same letters but for the number at
    // the end. That is what lets neighbours deflate against each other; a seed taken from the
    // counter would make every text cost its full size in the package.
    std::string text(length, 'a');
    std::uint32_t state = 25;
    for (char& c : text) {
        // The product runs past 32 bits and wraps, which is defined for an unsigned type, so the
        // letters are the same on every platform.
        state = state * 1'103'515'245 + 12'345;
        // The letter comes from the upper half of the state, since the low bits of such a
        // generator repeat after a few steps and would give text that deflates well within itself.
        c = static_cast<char>('a' + (state >> 16) % 26);
    }
    const std::string digits = std::to_string(counter);
    // The digits take the place of the last letters, so the length stays the same whatever the
    // counter: 4,000 letters and 12 change only the last two. Where the text is shorter than the
    // number, the start is held at 0 and the result is the number alone, longer than was asked.
    text.replace(text.size() - std::min(digits.size(), text.size()), digits.size(), digits);
    return text;
}

// A sheet of `count` hyperlinks, each naming the id that `id` gives it, of an external target.
template <class Id>
std::string HyperlinksOfIds(std::size_t count, Id id) {
    std::string links;
    std::string cells;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string text = id(i);
        // The targets differ by number even where `id` returns the same text each time. Then many
        // relationships claim one id with different targets, and every hyperlink names that id.
        links += Relationship(text, "hyperlink", "http://x/" + std::to_string(i), true);
        cells += "<hyperlink ref=\"A" + std::to_string(i + 1) + "\" r:id=\"" + text + "\"/>";
    }
    return Workbook{
        .sheet = SheetData(Row(NumberCell("A1", "1"))) + "<hyperlinks>" + cells + "</hyperlinks>",
        .sheetRelationships = links}
        .Package();
}

// A1+A2+… of `terms` terms, each named with `qualifier` in front.
std::string SumOfA(std::size_t terms, const std::string& qualifier = "") {
    // Rows count from 1, because A0 is no reference. Three terms with the qualifier S! give
    // S!A1+S!A2+S!A3, and no terms give an empty text. The qualifier is repeated before each term,
    // not put once before the sum.
    std::string sum;
    for (std::size_t i = 1; i <= terms; ++i) {
        if (i > 1) sum += '+';
        sum += qualifier;
        sum += 'A';
        sum += std::to_string(i);
    }
    return sum;
}

// A cell of the formula.
std::string InCell(const std::string& formula) { return "<c><f>" + formula + "</f></c>"; }

// The reference of the cell of this number in rows of ten from A1.
std::string CellName(std::size_t number) {
    // This follows the grid that RowsOfTen fills, so a cell made there from number i can name
    // itself: 27 gives the column H, for the remainder 7, and the row 3, for 27 / 10 + 1. Columns
    // run from A to J.
    std::string name(1, static_cast<char>('A' + number % 10));
    name += std::to_string(number / 10 + 1);
    return name;
}

// The function is kept and not called, so listing a shape builds no package. Preparing it runs the
// builder, notes the size and returns a request that holds the finished bytes; running that
// request does the import and returns its code. Preparing again builds a new package and notes its
// size anew.
HostileInput Shape(std::string name, int code, std::function<std::string()> package) {
    // The counter is shared by the prepare function and by the returned input. The input's copy
    // reads 0 until prepare has run, so the size may be read only after that.
    auto size = std::make_shared<std::size_t>(0);
    return {std::move(name), code,
            [package = std::move(package), size] {
                // The size must be read before the text is moved on below, since a string that has
                // been moved from has no certain content.
                std::string built = package();
                *size = built.size();
                // The request owns its package, so it may outlive the shape that made it, and may
                // be run again and again over the same bytes without building them anew.
                return Request([package = std::move(built)] { return Import(package).code; });
            },
            size};
}

// For shapes that differ only in the sheet: the text may hold more than the rows, such as columns
// before them or merges after them, and the other parts are what the workbook builder gives by
// default.
HostileInput SheetShape(std::string name, int code, std::function<std::string()> sheet) {
    return Shape(std::move(name), code,
                 [sheet = std::move(sheet)] { return Workbook{.sheet = sheet()}.Package(); });
}

// The code is always 0 here, so a shape of styles that should give another one has to be made with
// Shape. The sheet has a single number of format 1. Some of the lists hold no second cell format,
// or none at all, and still 0 is expected.
HostileInput StylesShape(std::string name, std::function<std::string()> styles) {
    return Shape(std::move(name), 0, [styles = std::move(styles)] {
        return Workbook{.sheet = SheetData(Row(NumberCell("A1", "1", 1))), .styles = styles()}
            .Package();
    });
}

// A package whose part `name` has `more` put in front of its root's end tag.
std::string WithinPart(std::vector<ZipMember> parts, std::string_view name,
                       const std::string& more) {
    // The parts are taken by value, so the change is made in this function's copy and a caller
    // that still needs its own list keeps it.
    std::string& content = FindMember(parts, name).content;
    // The last end tag of the part is taken to be that of its root, so what is added becomes the
    // root's last children. The part must have such a tag: with a root that closes itself the
    // search finds nothing, and the insertion throws for a position out of range.
    content.insert(content.rfind("</"), more);
    return Zip(parts);
}

// 0 where the sheets' names come as a list, which is freed unread, so that only the library's own
// memory counts.
int ListSheetNames(const std::string& package) {
    // The size is passed as 32 bits, so a package for this call has to be smaller than 4 GiB.
    void* list = GetDocumentPartNames(nullptr, nullptr, BufferOf(package),
                                      static_cast<std::uint32_t>(package.size()));
    if (list == nullptr) return 1;
    // The list belongs to the caller once it is returned, so it is freed here on each run. A
    // benchmark that repeats the request would otherwise gather lists and count them as memory of
    // the library.
    GlobalFree(list);
    return 0;
}

// `count` entries of one part whose names, of 4,000 characters, differ only in a counter at their
// ends.
std::string LongDistinctSheetNames(std::size_t count) {
    // The entries all name the one relationship id, sheet, so the workbook seems to have many
    // sheets but has a single part for them.
    std::string sheets;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string counter = std::to_string(i);
        // The filling shrinks by the digits of the counter, so each name is 4,000 characters long:
        // number 12 has 3,998 letters and then 12. Names of one length that differ at the very end
        // can be told apart only by reading them through.
        sheets += "<sheet name=\"" + std::string(4'000 - counter.size(), 's') + counter +
                  "\" r:id=\"sheet\"/>";
    }
    return sheets;
}

// A workbook whose sheet's relationship has this target.
std::string WithSheetTarget(const std::string& target, const std::string& rows) {
    // What comes in as `rows` is put inside one row, so it must be cells and not whole rows.
    std::vector<ZipMember> parts = Workbook{.sheet = SheetData(Row(rows))}.Parts();
    ZipMember& related = FindMember(parts, "xl/_rels/workbook.xml.rels");
    // The target is found by its exact text, together with the quotes. If the builder wrote the
    // sheet's path in another way, the new target would not get in and the shapes of long targets
    // would test an ordinary package.
    related.content = ReplaceAll(related.content, "Target=\"worksheets/sheet1.xml\"",
                                 "Target=\"" + target + "\"");
    return Zip(parts);
}

std::string OneRow(const std::string& cell, std::size_t count) {
    return SheetData(Row(Repeat(cell, count)));
}

// Every column's reference, from A to XFD, and again, until there are `count`.
std::string NamedEmptyCells(std::size_t count) {
    // The references start again at A after XFD, all in row 1. Past 16,384 cells the row therefore
    // names places that it has already named, which is part of what this shape asks of a reader.
    std::string cells;
    for (std::size_t i = 0; i < count; ++i) {
        // A sheet has 16,384 columns, so the remainder keeps each reference inside it. The number
        // counts from 0 here, and the loop below first makes it count from 1.
        std::size_t column = i % 16'384;
        std::string letters;
        // Column letters have no zero digit, so 1 is taken off before each division. For i = 27
        // the column is 28: the remainder of 27 gives B, the quotient 1 gives A, and the result is
        // AB. The last column, 16,384, gives D, then F, then X, which reads XFD.
        for (++column; column != 0; column = (column - 1) / 26) {
            letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
        }
        cells += "<c r=\"" + letters + "1\"/>";
    }
    return SheetData(Row(cells));
}

// Formats that an empty cell shows apart: the host's number formats; a fill and a border; and three
// that differ only in what an empty cell does not show, a font and an alignment that they do not
// apply.
constexpr const char* kNumberFormatStyles = R"(<cellXfs><xf/><xf numFmtId="10"/></cellXfs>)";
// The two empty fills take the places 0 and 1, so fillId 2 is the solid red one. Format 0 shows
// nothing, format 1 the fill and format 2 a thin line on the left, so empty cells that go through
// the three by turns all look different from their neighbours.
constexpr const char* kShownStyles =
    R"(<fills><fill/><fill/><fill><patternFill patternType="solid"><fgColor rgb="FFFF0000"/>)"
    R"(</patternFill></fill></fills><borders><border/><border><left style="thin"/></border>)"
    R"(</borders><cellXfs><xf/><xf fillId="2"/><xf borderId="1"/></cellXfs>)";
// Format 1 names the bold font and format 2 a centred alignment, but each says that it does not
// apply it. Empty cells of the three formats thus differ in their numbers only, and a reader that
// compares the numbers instead of what they show would keep them apart.
constexpr const char* kUnshownStyles =
    R"(<fonts><font/><font><b/></font></fonts><cellXfs><xf applyFont="0"/>)"
    R"(<xf applyFont="0" fontId="1"/><xf applyFont="0" applyAlignment="0">)"
    R"(<alignment horizontal="center"/></xf></cellXfs>)";

// About `count` empty cells in rows of `columns`, whose styles take the `styles` from 0 by turns;
// `last` ends the last row.
std::string RowsOfStylesByTurns(std::size_t count, std::size_t columns, int styles,
                                const std::string& last = "") {
    // One row is built and repeated, so the turns start at style 0 in each row and do not run on
    // from the row above. With 15 columns and 3 styles a row is five rounds of 0, 1, 2.
    std::string cells;
    for (std::size_t i = 0; i < columns; ++i) {
        cells += "<c s=\"" + std::to_string(static_cast<int>(i) % styles) + "\"/>";
    }
    // At least one row is kept, so that rows - 1 below cannot wrap round to a huge count when
    // `count` is less than a row. A count of 100 with 15 columns gives 6 rows, 90 cells in all;
    // what is left over is dropped. The columns must not be 0.
    const std::size_t rows = std::max<std::size_t>(count / columns, 1);
    // The last row is written apart from the repeated ones so that `last` can follow its empty
    // cells, one column past them.
    return SheetData(Repeat(Row(cells), rows - 1) + Row(cells + last));
}

// About `count` empty cells in rows of `columns`, each row's cells of one style, which the rows
// take from `kinds` in turn; `skip` rows are left out before each, and a row of `last` ends them.
std::string RowsOfKindsByTurns(std::size_t count, std::size_t columns,
                               const std::vector<int>& kinds, std::size_t skip = 0,
                               const std::string& last = "") {
    // The styles go by rows here, not by cells: the kinds 0, 0, 1 give two rows of style 0 and
    // then one of style 1, over and over. The list of kinds must hold at least one, as its size is
    // a divisor.
    std::string rows;
    std::size_t number = 0;
    const std::size_t rowCount = std::max<std::size_t>(count / columns, 1);
    for (std::size_t row = 0; row < rowCount; ++row) {
        // With a skip of 2 the rows are numbered 3, 6, 9 and so on, so rows are left out before
        // the first one too.
        number += skip + 1;
        const std::string style = std::to_string(kinds[row % kinds.size()]);
        // The number is written only where rows are skipped. Without a skip the rows have no
        // number and follow from their order, so both ways of placing a row are covered by one
        // helper.
        rows += (skip != 0 ? "<row r=\"" + std::to_string(number) + "\">" : "<row>") +
                Repeat("<c s=\"" + style + "\"/>", columns) + "</row>";
    }
    return SheetData(rows + (last.empty() ? "" : Row(last)));
}

// Cell formats that an empty cell shows apart: each its own indent.
std::string IndentStyles(int count) {
    // No plain format stands in front, so format i has indent i, and even format 0 carries an
    // alignment. With 17 formats the indents run from 0 to 16.
    std::string formats;
    for (int i = 0; i < count; ++i) {
        formats += R"(<xf applyAlignment="1"><alignment horizontal="left" indent=")" +
                   std::to_string(i) + "\"/></xf>";
    }
    return "<cellXfs>" + formats + "</cellXfs>";
}

std::string StyledSheet(std::string sheet, const char* styles) {
    return Workbook{.sheet = std::move(sheet), .styles = styles}.Package();
}

// `count` cells in rows of ten, each made by `cell` from its number.
std::string RowsOfTen(std::size_t count, const std::function<std::string(std::size_t)>& cell) {
    // The numbers are passed in rising order, each once, across a row and then down. For 25 cells
    // there are rows of 10, 10 and 5; for none the sheet has no rows.
    std::string rows;
    for (std::size_t first = 0; first < count; first += 10) {
        std::string cells;
        // The last row ends at `count`, so the function is never asked for a number beyond the
        // cells wanted.
        for (std::size_t i = first; i < std::min(count, first + 10); ++i) cells += cell(i);
        rows += Row(cells);
    }
    return SheetData(rows);
}

// Letters picked at random, the same each time.
std::string RandomLetters(std::size_t length) {
    // The steps are those of LettersAndCounter from another seed, but no counter is put in. A
    // caller makes its texts differ by setting its own number beside the letters.
    std::string letters(length, 'a');
    std::uint32_t state = 1;
    for (char& c : letters) {
        state = state * 1103515245 + 12345;
        c = static_cast<char>('a' + (state >> 16) % 26);
    }
    return letters;
}

// `count` shared strings, each made by `item` from its number, of which one is shown.
std::string SharedStrings(std::size_t count, const std::function<std::string(std::size_t)>& item) {
    // The one cell shows item 0, and no cell names the others, so what they cost is the cost of
    // reading and holding a table that is hardly used. Each item is the inside of an si element: a
    // text or runs.
    std::string items;
    for (std::size_t i = 0; i < count; ++i) items += "<si>" + item(i) + "</si>";
    return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>0</v></c>")), .sharedStrings = items}
        .Package();
}

// A cell of one formula.
std::string OneFormula(const std::string& formula) {
    // The formula is put in raw. Operators such as & must come as &amp;, and a shape may in turn
    // pass elements within the formula, as the sum that is broken by elements does.
    return SheetData(Row("<c><f>" + formula + "</f></c>"));
}

// `count` terms of a prefix and a number, between separators: nm1+nm2+nm3.
std::string Terms(const std::string& prefix, const std::string& separator, std::size_t count) {
    // The numbers return to 1 after 1,000,000, which keeps them within the 1,048,576 rows of a
    // sheet where the number is a row. The number closes the term, so the prefix A1:B with commas
    // gives A1:B1,A1:B2,A1:B3.
    std::string terms;
    for (std::size_t i = 0; i < count; ++i) {
        terms += (i == 0 ? "" : separator) + prefix + std::to_string(i % 1'000'000 + 1);
    }
    return terms;
}

// `count` declarations of namespaces, pI to `name`I or to `name` alone.
std::string Declarations(std::size_t count, const std::string& name, bool numbered = true) {
    // Each declaration begins with a space, so the text can be put straight after a tag's name or
    // its last attribute. Two of the name u give p0 for u0 and p1 for u1; unnumbered, both
    // prefixes stand for the same name u.
    std::string declarations;
    for (std::size_t i = 0; i < count; ++i) {
        declarations += " xmlns:p" + std::to_string(i) + "=\"" + name +
                        (numbered ? std::to_string(i) : "") + "\"";
    }
    return declarations;
}

// `count` declarations of namespaces of names of `length` characters that differ a little: by
// their number at `at` (0 the start, after "urn:", which the reader under Windows wants of a name,
// 1 the middle, 2 the end), which goes by turns of `turns` where that is not 0; their prefixes pI,
// or of `prefixLength` characters that differ alike.
std::string LongDeclarations(std::size_t count, std::size_t length, int at, std::size_t turns = 0,
                             std::size_t prefixLength = 0) {
    // The text is taken by value and digits overwrite as many characters, so the length does not
    // change and the shared base is left as it was. The text must be long enough to hold the
    // number at its place.
    const auto numbered = [at](std::string text, std::size_t number) {
        const std::string digits = std::to_string(number);
        // The place depends on `at` alone and serves both names and prefixes. For a name of 2,000
        // characters and the number 12, the digits go to places 4 and 5, to 1,000 and 1,001, or to
        // the last two.
        const std::size_t place = at == 0   ? 4
                                  : at == 1 ? text.size() / 2
                                            : text.size() - digits.size();
        return text.replace(place, digits.size(), digits);
    };
    std::string base;
    // The base is joined from pieces whose numbers change, urn:0, urn:7919, urn:15838 and so on.
    // It begins with urn:, which a number at place 4 leaves standing: 12 gives urn:12rn:7919 and
    // the rest.
    for (std::size_t i = 0; base.size() < length; ++i) base += "urn:" + std::to_string(i * 7919);
    base.resize(length);
    const std::string prefixBase(prefixLength, 'p');
    std::string declarations;
    for (std::size_t i = 0; i < count; ++i) {
        // The turns apply to the names and never to the prefixes, since an element may not declare
        // one prefix twice. With turns of 9 the names count from 0 to 8 and start again, while the
        // prefixes go on to p9, p10 and further.
        declarations +=
            " xmlns:" + (prefixLength == 0 ? "p" + std::to_string(i) : numbered(prefixBase, i)) +
            "=\"" + numbered(base, turns == 0 ? i : i % turns) + "\"";
    }
    return declarations;
}

// The namespace of the sheet's own elements. A prefix bound to it makes an element as much a row
// or a cell as one without a prefix, which RowsInPrefixesOfTheSheet depends on.
constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A sheet whose root declares `declarations`.
std::string DeclaringSheet(const std::string& declarations, const std::string& sheet) {
    std::vector<ZipMember> parts = Workbook{.sheet = sheet}.Parts();
    std::string& content = FindMember(parts, "xl/worksheets/sheet1.xml").content;
    // The declarations go just before the > that ends the root's start tag, so they must begin
    // with a space, and no attribute of the root may have a > in its value. They have to be on the
    // root to be in force for all the rows.
    content.insert(content.find('>', content.find("<worksheet")), declarations);
    return Zip(parts);
}

// 1,000 rows of a cell, whose names and attributes use prefixes of the `count` declared, the
// cells' in a namespace of their own, and the rows' where they declare the default again.
std::string RowsThatUsePrefixes(std::size_t count) {
    // The rows refer to the prefixes p0 up to `count` - 1, so the root must declare at least that
    // many with the same numbering. A larger count here than there would leave prefixes
    // undeclared, and the XML would be in error. The count must not be 0.
    std::string rows;
    for (std::size_t i = 0; i < 1000; ++i) {
        const std::string row = std::to_string(i + 1);
        // Appended, not added to a literal, where MinGW's GCC warns falsely of an overlap.
        const std::string cell = std::string("p").append(std::to_string(i * 7919 % count));
        // The multipliers are primes, so following rows take prefixes far apart instead of in
        // order. With 1,000 prefixes, row 2 has the attribute p729:s, and its cell holds an
        // element p919:c with p919:s. Those share their local names with a cell and its style but
        // lie in other namespaces, so a reader that goes by local names would see a cell in a
        // cell.
        rows += "<row xmlns=\"" + std::string(kMainNamespace) + "\" r=\"" + row + "\" p" +
                std::to_string(i * 104'729 % count) + ":s=\"1\"><c r=\"A" + row + "\"><v>" + row +
                "</v><" + cell + ":c " + cell + ":s=\"1\"/></c></row>";
    }
    return SheetData(rows);
}

// 1,000 rows of a cell whose names take prefixes of the `count` declared as the sheet's own.
std::string RowsInPrefixesOfTheSheet(std::size_t count) {
    // This needs every prefix to stand for the sheet's own namespace, unlike RowsThatUsePrefixes,
    // where the prefixes are foreign. If they were bound to anything else, the sheet would have no
    // rows at all.
    std::string rows;
    for (std::size_t i = 0; i < 1000; ++i) {
        const std::string row = std::to_string(i + 1);
        const std::string p = "p" + std::to_string(i * 7919 % count) + ":";
        const std::string q = "p" + std::to_string(i * 104'729 % count) + ":";
        // A row and its value share one prefix and the cell between them has another, so the
        // reader changes prefixes at each level. With 1,000 prefixes row 2 is p919:row, p729:c and
        // p919:v. The end tags repeat the prefixes of their start tags, as XML compares them by
        // the text.
        rows += "<" + p + "row r=\"" + row + "\"><" + q + "c r=\"A" + row + "\"><" + p + "v>" +
                row + "</" + p + "v></" + q + "c></" + p + "row>";
    }
    return SheetData(rows);
}

// The names are numbered because an element may not have two attributes of one name; the XML would
// be refused before the cost of many attributes showed. The values are empty, so that the names
// are all there is to hold.
std::string ManyAttributes(std::size_t count) {
    std::string cell = "<c";
    for (std::size_t i = 0; i < count; ++i) cell += " a" + std::to_string(i) + "=\"\"";
    return SheetData(Row(cell + "><v>1</v></c>"));
}

// About `n` items of a list in the orders that hold equal neighbours as one run, or keep them
// apart: one item over and over, two by turns, runs of two lengths, runs broken by one other, and
// runs of two after a first of one.
struct ItemOrder {
    // The order's part of a shape's name, which follows the name of the list, as in
    // TinyFontsByTurns.
    const char* name;
    // A plain pointer is enough, since the functions in the table capture nothing, and it lets the
    // table be a constant. An order gets both items even where it uses one.
    std::string (*items)(const std::string& a, const std::string& b, std::size_t n);
};

// The division rounds down, so the lists have about n items: 700 give 100 groups of two and five,
// 7 groups of 99 and one, or 1 + 175 groups of four, which is 701. Below its divisor an order
// gives an empty list, except the last, which still gives its single first item.
constexpr ItemOrder kItemOrders[] = {
    {"Identical",
     [](const std::string& a, const std::string&, std::size_t n) { return Repeat(a, n); }},
    {"ByTurns", [](const std::string& a, const std::string& b,
                   std::size_t n) { return Repeat(a + b, n / 2); }},
    {"RunsOfTwoLengths", [](const std::string& a, const std::string& b,
                            std::size_t n) { return Repeat(Repeat(a, 2) + Repeat(b, 5), n / 7); }},
    {"RunsBrokenByOne", [](const std::string& a, const std::string& b,
                           std::size_t n) { return Repeat(Repeat(a, 99) + b, n / 100); }},
    // The first run shorter than those after it.
    {"RunsOfTwoAfterOne", [](const std::string& a, const std::string& b,
                             std::size_t n) { return a + Repeat(b + b + a + a, n / 4); }},
};

// A list that an index names, and how a package holds it.
struct IndexedList {
    // The middle of the shape's name, between Tiny and the name of the order.
    const char* name;
    std::string a, b;  // two distinct items
    // Takes the items already joined, puts them where the package keeps this list, and adds
    // something that names an item of it, so that the list is looked into and not just read past.
    std::function<std::string(const std::string& items)> package;
};

std::vector<IndexedList> IndexedLists() {
    const std::string a1 = NumberCell("A1", "1", 1);
    // Makes the package function of a list in the styles from the text on both sides of the items.
    // The cell takes format 1, and `close` makes that format name item 1 of the list where the
    // list is not the cell formats themselves, so the lookup goes from the cell to the format to,
    // say, the second font.
    const auto styles = [a1](std::string open, std::string close) {
        // The inner function outlives this call, so it holds copies of both texts and of the cell.
        // The items come in only when a shape is prepared.
        return [=](const std::string& items) {
            return Workbook{.sheet = SheetData(Row(a1)), .styles = open + items + close}.Package();
        };
    };
    return {
        {"SharedStrings", "<si><t>x</t></si>", "<si><t>y</t></si>",
         [](const std::string& items) {
             // The cell shows string 1, not 0, so the place has to be found within the runs. In
             // the order whose first run is of one item, string 1 is the first of the second run,
             // where an error by one would show.
             return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>1</v></c>")),
                             .sharedStrings = items}
                 .Package();
         }},
        {"SharedStringsOfRuns", "<si><r><t>x</t></r></si>",
         "<si><r><rPr><b/></rPr><t>x</t></r></si>",
         [](const std::string& items) {
             return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>1</v></c>")),
                             .sharedStrings = items}
                 .Package();
         }},
        {"CellFormats", "<xf/>", "<xf numFmtId=\"1\"/>", styles("<cellXfs>", "</cellXfs>")},
        {"StyleFormats", "<xf/>", "<xf numFmtId=\"1\"/>",
         styles("<cellStyleXfs>", "</cellStyleXfs><cellXfs><xf/><xf xfId=\"1\"/></cellXfs>")},
        {"Fonts", "<font/>", "<font><b/></font>",
         styles("<fonts>", "</fonts><cellXfs><xf/><xf fontId=\"1\"/></cellXfs>")},
        {"Fills", "<fill/>", "<fill><patternFill patternType=\"solid\"/></fill>",
         styles("<fills>", "</fills><cellXfs><xf/><xf fillId=\"1\"/></cellXfs>")},
        {"Borders", "<border/>", "<border><left style=\"thin\"/></border>",
         styles("<borders>", "</borders><cellXfs><xf/><xf borderId=\"1\"/></cellXfs>")},
        {"NumberFormats", "<numFmt numFmtId=\"200\" formatCode=\"0.0\"/>",
         "<numFmt numFmtId=\"201\" formatCode=\"0.00\"/>",
         styles("<numFmts>", "</numFmts><cellXfs><xf/><xf numFmtId=\"201\"/></cellXfs>")},
        {"ThemeColors", "<dk1/>", "<dk1><srgbClr val=\"FF0000\"/></dk1>",
         [a1](const std::string& items) {
             return Workbook{.sheet = SheetData(Row(a1)), .colorScheme = items}.Package();
         }},
        {"ExternalBooks", "<externalBook r:id=\"book\"/>", "<externalBook r:id=\"other\"/>",
         [](const std::string& items) {
             // The items name two ids, book and other, so both must lead to a target. The formula
             // asks for book 2, which makes the import turn to the external links at all.
             std::vector<ZipMember> parts =
                 Workbook{.sheet = SheetData(Row("<c><f>[2]S!A1</f></c>")), .externalBook = "b"}
                     .Parts();
             std::string& links = FindMember(parts, "xl/_rels/link.xml.rels").content;
             // Gives the id other a target of its own. This has to come before the parts are moved
             // below, as `links` refers into them.
             links.insert(links.rfind("</"), Relationship("other", "externalLinkPath", "c", true));
             // The items are added behind what the link part already holds, so the list in it has
             // the builder's own content and then these.
             return WithinPart(std::move(parts), "xl/link.xml", items);
         }},
    };
}

}  // namespace

// Returns the shapes in the order of their listing, and then those of the tiny items. Nothing of
// size n is built here. The functions capture n and the small texts by copy, because they run
// after this call has returned. The factors of n weigh an item's length, as a text of 1,000
// characters is repeated n / 100 times.
std::vector<HostileInput> HostileShapes(std::size_t n) {
    const std::string a1 = NumberCell("A1", "1");
    const std::string rels = "xl/worksheets/_rels/sheet1.xml.rels";
    // One external link of id a, which several shapes repeat, name from hyperlinks or open up to
    // give it children.
    const std::string link = Relationship("a", "hyperlink", "x", true);
    std::vector<HostileInput> shapes = {
        // Rows of each kind of cell, past the widest row.
        SheetShape("RowOfValues", 9, [=] { return OneRow("<c><v>1</v></c>", n); }),
        SheetShape("RowOfEmptyValues", 0, [=] { return OneRow("<c><v></v></c>", n); }),
        SheetShape("RowOfBooleans", 9, [=] { return OneRow("<c t=\"b\"><v>1</v></c>", n); }),
        SheetShape("RowOfErrors", 0, [=] { return OneRow("<c t=\"e\"><v>#N/A</v></c>", n); }),
        SheetShape("RowOfTexts", 9, [=] { return OneRow("<c t=\"str\"><v>x</v></c>", n); }),
        SheetShape("RowOfSharedStrings", 0, [=] { return OneRow("<c t=\"s\"><v>0</v></c>", n); }),
        SheetShape("RowOfFormulas", 9, [=] { return OneRow("<c><f>1+1</f></c>", n); }),
        SheetShape("RowOfFormulasThatDoNotParse", 0,
                   [=] { return OneRow("<c><f>SUM(</f></c>", n); }),
        SheetShape("RowOfFollowers", 9,
                   [=] {
                       // The first cell gives index 0 for A1:A2, and the followers to its right
                       // lie outside that range but name its index. They are told their formula by
                       // the index, so the range is no bar to the row growing past its limit.
                       return SheetData(Row("<c><f t=\"shared\" si=\"0\" ref=\"A1:A2\">1</f></c>" +
                                            Repeat("<c><f t=\"shared\" si=\"0\"/></c>", n)));
                   }),
        SheetShape(
            "RowOfMasters", 9,
            [=] { return OneRow("<c><f t=\"shared\" ref=\"A1:B2\" si=\"1\">1</f></c>", n); }),
        SheetShape(
            "RowOfMastersThatDoNotParse", 0,
            [=] { return OneRow("<c><f t=\"shared\" ref=\"A1:B2\" si=\"1\">SUM(</f></c>", n); }),
        // Past the widest table, a master of an index costs a few bytes for the row and for the
        // sheet.
        SheetShape("RowOfMastersOfDistinctIndexes", 9,
                   [=] {
                       // Each cell has a master of its own index, all of the same text and the
                       // same range A1, so nothing but the index tells them apart.
                       std::string row;
                       for (std::size_t i = 0; i < n; ++i) {
                           row += "<c><f t=\"shared\" si=\"" + std::to_string(i) +
                                  "\" ref=\"A1\">1</f></c>";
                       }
                       return SheetData(Row(row));
                   }),
        SheetShape("RowOfFollowersWithoutIndex", 9,
                   [=] { return OneRow("<c><f t=\"shared\"/></c>", n); }),
        SheetShape("RowOfFollowersOfADroppedMaster", 0,
                   [=] {
                       // The master's formula, SUM(, does not parse, so there is nothing for the
                       // followers to take. They all name B1, which its range holds, and none
                       // gives an index, so each has to be looked up by its place.
                       return SheetData(
                           Row("<c><f t=\"shared\" si=\"0\" ref=\"A1:B2\">SUM(</f></c>" +
                               Repeat("<c r=\"B1\"><f t=\"shared\"/></c>", n)));
                   }),
        Shape("RowOfAlternatingEmptyCells", 0,
              [=] {
                  // Two styled cells by turns, n in all, in one row. Neighbours always differ, so
                  // a run of equal empty cells never grows beyond one.
                  return Workbook{.sheet = OneRow("<c s=\"1\"/><c s=\"2\"/>", n / 2),
                                  .styles =
                                      "<cellXfs><xf/><xf numFmtId=\"10\"/><xf "
                                      "numFmtId=\"14\"/></cellXfs>"}
                      .Package();
              }),
        // Empty cells of the table that show alike by turns, or alike whatever their formats,
        // and rows alike; where a cell ends the last row, the table is as large as they are.
        Shape("RowsOfAlternatingEmptyCells", 0,
              [=] { return StyledSheet(RowsOfStylesByTurns(n, 16'384, 2), kNumberFormatStyles); }),
        Shape("ShortRowsOfAlternatingEmptyCells", 0,
              [=] { return StyledSheet(RowsOfStylesByTurns(n, 16, 2), kNumberFormatStyles); }),
        Shape("ShortRowsOfThreeShownStylesByTurns", 0,
              [=] { return StyledSheet(RowsOfStylesByTurns(n, 15, 3), kShownStyles); }),
        Shape("ShortRowsOfStylesThatShowAlike", 0,
              [=] { return StyledSheet(RowsOfStylesByTurns(n, 15, 3), kUnshownStyles); }),
        Shape("TableOfShownStylesByTurns", 0,
              [=] {
                  // The value follows the 16 empty cells of the last row, in the 17th column. A
                  // cell with a value at the far corner means that the empty ones before it count
                  // as part of the table and cannot be cut off as a margin.
                  return StyledSheet(RowsOfStylesByTurns(n, 16, 3, "<c><v>1</v></c>"),
                                     kShownStyles);
              }),
        Shape("EmptyRowsBetweenCells", 0,
              [=] {
                  // A block is 64 rows: 63 of 16 empty styled cells, and one more that ends in a
                  // value. That makes 1,024 empty cells to one value, so runs of empty rows are
                  // broken off and begun again all the way down.
                  const std::string rows =
                      Repeat(Row(Repeat("<c s=\"1\"/><c s=\"2\"/>", 8)), 63) +
                      Row(Repeat("<c s=\"1\"/><c s=\"2\"/>", 8) + "<c><v>1</v></c>");
                  // At 4,000,000 the block is repeated 3,906 times, about 250,000 rows. At least
                  // one is kept for a small n.
                  return StyledSheet(SheetData(Repeat(rows, std::max<std::size_t>(n / 1'024, 1))),
                                     kShownStyles);
              }),
        Shape("RowsOfAlternatingEmptyCellsPastTheWidest", 0,
              [=] { return StyledSheet(RowsOfStylesByTurns(n, 70'000, 2), kNumberFormatStyles); }),
        SheetShape("EmptyRowsOfHeightAndFormat", 0,
                   [=] {
                       return SheetData(Repeat(
                           "<row s=\"1\" customFormat=\"1\" ht=\"20\" customHeight=\"1\"/>", n));
                   }),
        SheetShape("RowsOfAlternatingHeights", 0,
                   [=] {
                       return SheetData(Repeat("<row ht=\"20\" customHeight=\"1\"/><row "
                                               "ht=\"30\" customHeight=\"1\"/>",
                                               n / 2) +
                                        Row(a1));
                   }),
        // Rows whose kinds repeat a pattern, or a pattern of runs, with row numbers that skip.
        Shape("ShortRowsOfStylesByTurnsByRow", 0,
              [=] {
                  return StyledSheet(RowsOfKindsByTurns(n, 16, {0, 1}), kNumberFormatStyles);
              }),
        Shape("ShortRowsOfStylesInRunsOfTwoAndOne", 0,
              [=] {
                  return StyledSheet(RowsOfKindsByTurns(n, 16, {0, 0, 1}), kNumberFormatStyles);
              }),
        Shape("ShortRowsOfSeventeenStylesByTurnsThatSkip", 0,
              [=] {
                  // There are 17 kinds in rows of four cells, and two rows are left out before
                  // each. Row 3 has style 0, row 6 style 1, and style 0 comes again at row 54, so
                  // a pattern has to be followed over 17 rows to be seen as one.
                  std::vector<int> kinds(17);
                  for (int i = 0; i < 17; ++i) kinds[static_cast<std::size_t>(i)] = i;
                  // The formats are as many as the kinds, because a cell of style 16 needs the
                  // seventeenth. Both counts have to change together.
                  return Workbook{.sheet = RowsOfKindsByTurns(n, 4, kinds, 2),
                                  .styles = IndentStyles(17)}
                      .Package();
              }),
        Shape("RowsOfTwoPatternsByTurnsThatSkip", 0,
              [=] {
                  // The two patterns have the same eight cells in opposite turns, so the rows
                  // differ in every cell although they have the same length and the same styles.
                  std::string rows;
                  const std::string ab = Repeat("<c s=\"1\"/><c s=\"2\"/>", 4);
                  const std::string ba = Repeat("<c s=\"2\"/><c s=\"1\"/>", 4);
                  for (std::size_t row = 0; row < std::max<std::size_t>(n / 8, 1); ++row) {
                      // The rows are numbered 1, 4, 7 and so on. The second, row 4, starts with
                      // style 2 where the first starts with style 1.
                      rows += "<row r=\"" + std::to_string(3 * row + 1) + "\">" +
                              (row % 2 == 0 ? ab : ba) + "</row>";
                  }
                  return StyledSheet(SheetData(rows), kShownStyles);
              }),
        SheetShape("RowsOfAlternatingHeightsThatSkip", 0,
                   [=] {
                       std::string rows;
                       for (std::size_t row = 0; row < n / 2; ++row) {
                           // The numbers are the even ones from 2, with heights 20 and 30 by
                           // turns, and the rows have no cells. At a large n the numbers run past
                           // 1,048,576, the last row of a sheet, and the code is still to be 0.
                           rows += "<row r=\"" + std::to_string(2 * row + 2) + "\" ht=\"" +
                                   (row % 2 == 0 ? "20" : "30") + "\" customHeight=\"1\"/>";
                       }
                       return SheetData(rows);
                   }),
        // Each past the widest row, so that every row after the first counts only its reach.
        SheetShape("RowsPastTheWidest", 9,
                   [=] {
                       // 65,536 formulas are four times the columns of a sheet, so every row is
                       // too wide by itself. 4,000,000 cells make 61 such rows, and a small n
                       // still makes one.
                       const std::size_t rows = std::max<std::size_t>(n / 65'536, 1);
                       return SheetData(Repeat(Row(Repeat("<c><f>1+1</f></c>", 65'536)), rows));
                   }),
        SheetShape("RowOfInlineStrings", 9,
                   [=] { return OneRow("<c t=\"inlineStr\"><is><t>x</t></is></c>", n); }),
        SheetShape("RowOfEmptyInlineStrings", 0,
                   [=] { return OneRow("<c t=\"inlineStr\"><is><t></t></is></c>", n); }),
        SheetShape("RowOfEmptyCells", 0, [=] { return OneRow("<c s=\"1\"/>", n); }),
        SheetShape("RowOfNamedEmptyCells", 0, [=] { return NamedEmptyCells(n); }),
        // One item with many children.
        SheetShape("CellOfManyFormulas", 0,
                   [=] { return SheetData(Row("<c>" + Repeat("<f>1</f>", n) + "</c>")); }),
        SheetShape("CellOfManyFollowers", 0,
                   [=] {
                       return SheetData(
                           Row("<c>" + Repeat("<f t=\"shared\" si=\"1\"/>", n) + "</c>"));
                   }),
        SheetShape(
            "CellOfManyMasters", 0,
            [=] {
                return SheetData(
                    Row("<c>" + Repeat("<f t=\"shared\" si=\"1\" ref=\"A1\">1</f>", n) + "</c>"));
            }),
        SheetShape("CellOfAlternatingFormulaKinds", 0,
                   [=] {
                       // The formula of the cell changes its kind with each child, from a plain
                       // one to a follower of index 0 that no master gives, n children in all.
                       // What an earlier child set must not remain when a later one takes its
                       // place.
                       return SheetData(Row(
                           "<c>" + Repeat("<f>1</f><f t=\"shared\" si=\"0\"/>", n / 2) + "</c>"));
                   }),
        SheetShape("CellOfMastersOfDistinctIndexes", 0,
                   [=] {
                       std::string cell = "<c>";
                       // The masters have the indexes 0, 1, 2 and on, all within one cell and all
                       // of the range A1. Since the index differs, no later master takes the place
                       // of an earlier one, and each has to be remembered.
                       for (std::size_t i = 0; i < n / 4; ++i) {
                           cell +=
                               "<f t=\"shared\" si=\"" + std::to_string(i) + "\" ref=\"A1\">1</f>";
                       }
                       return SheetData(Row(cell + "</c>"));
                   }),
        SheetShape("CellOfMastersOfDistinctRanges", 0,
                   [=] {
                       std::string cell = "<c>";
                       // The index stays 1 while the range grows from A1:A1 to A1:A2 and further.
                       // The ranges share their start, so they differ in their last row alone.
                       for (std::size_t i = 0; i < n / 4; ++i) {
                           cell += "<f t=\"shared\" si=\"1\" ref=\"A1:A" + std::to_string(i + 1) +
                                   "\">1</f>";
                       }
                       return SheetData(Row(cell + "</c>"));
                   }),
        // A master's range is held once by the row and once by the sheet, each found by its number.
        SheetShape("CellOfMastersOfRangesOfBothEnds", 0,
                   [=] {
                       std::string cell = "<c>";
                       // Both ends move: the first range is A1:B2 and the next A2:B3. Neither the
                       // start nor the end is shared, which the ranges that all begin at A1 do not
                       // try. The count begins at 1 because there is no row 0.
                       for (std::size_t i = 1; i <= n / 4; ++i) {
                           cell += "<f t=\"shared\" si=\"1\" ref=\"A" + std::to_string(i) +
                                   ":B" + std::to_string(i + 1) + "\">1</f>";
                       }
                       return SheetData(Row(cell + "</c>"));
                   }),
        SheetShape("CellOfFollowersOfDistinctIndexes", 0,
                   [=] {
                       // The cell asks for n different indexes and the sheet has no master at all,
                       // so each is a search that finds nothing.
                       std::string cell = "<c>";
                       for (std::size_t i = 0; i < n; ++i) {
                           cell += "<f t=\"shared\" si=\"" + std::to_string(i) + "\"/>";
                       }
                       return SheetData(Row(cell + "</c>"));
                   }),
        SheetShape("RowOfMastersOfDistinctRanges", 9,
                   [=] {
                       std::string row;
                       for (std::size_t i = 0; i < n; ++i) {
                           row += "<c><f t=\"shared\" si=\"1\" ref=\"A1:A" +
                                  std::to_string(i + 1) + "\">1</f></c>";
                       }
                       return SheetData(Row(row));
                   }),
        SheetShape("RowsOfMastersOfDistinctIndexes", 0,
                   [=] {
                       // Each row has one master whose range is its own cell and whose text does
                       // not parse. The indexes are all different, so the record of what was
                       // dropped could grow with the rows.
                       std::string rows;
                       for (std::size_t i = 0; i < n / 4; ++i) {
                           rows += Row("<c><f t=\"shared\" si=\"" + std::to_string(i) +
                                       "\" ref=\"A" + std::to_string(i + 1) + "\">SUM(</f></c>");
                       }
                       return SheetData(rows);
                   }),
        // The row holds a cell's formulas until it ends, in blocks that never hold them twice.
        SheetShape("CellOfLongMastersOfDistinctTexts", 0,
                   [=] {
                       // The masters have one index and one range, and texts of about 1,000
                       // characters that end in different numbers. Each supersedes the one before
                       // it. No follower comes after the cell here, unlike in the shapes that use
                       // CellOfLongMasters.
                       std::string cell = "<c>";
                       for (std::size_t i = 0; i < n / 100; ++i) {
                           cell += "<f t=\"shared\" si=\"0\" ref=\"A1\">" + Repeat("1+", 495) +
                                   std::to_string(i) + "</f>";
                       }
                       return SheetData(Row(cell + "</c>"));
                   }),
        // A master that a later one of its cell supersedes, of its index or of a range already
        // added, is neither converted nor kept; one that leaves a range of its own is kept.
        SheetShape("CellOfLongMastersOfOneRange", 0,
                   [=] {
                       // No index is given, so the masters can be matched by their range, which is
                       // the same each time. Only the last one is left for the followers in row 2.
                       return CellOfLongMasters(n / 100, [](std::size_t) {
                           return std::string("<f t=\"shared\" ref=\"A1:A9\">");
                       });
                   }),
        SheetShape("CellOfLongMastersOfTwoIndexesByTurns", 0,
                   [=] {
                       return CellOfLongMasters(n / 100, [](std::size_t i) {
                           return "<f t=\"shared\" si=\"" + std::to_string(i % 2) +
                                  "\" ref=\"A1:A9\">";
                       });
                   }),
        SheetShape("CellOfLongMastersThatDoAndDoNotParse", 0,
                   [=] {
                       // The function may add text after the tag, as it does for the odd masters:
                       // their formula becomes SUM(1+1 and so on, without the closing parenthesis.
                       // Masters that convert and masters that fail thus take turns at one index
                       // and one range.
                       return CellOfLongMasters(n / 100, [](std::size_t i) {
                           return std::string(i % 2 == 0
                                                  ? "<f t=\"shared\" si=\"0\" ref=\"A1:A9\">"
                                                  : "<f t=\"shared\" si=\"0\" ref=\"A1:A9\">SUM(");
                       });
                   }),
        SheetShape("CellOfLongMastersOfDistinctRanges", 0,
                   [=] {
                       // The counterpart to the shapes around it: the index is the same, but each
                       // range is new, A1:A1, A1:A2 and on, so a master has something left that no
                       // later one takes over.
                       return CellOfLongMasters(n / 100, [](std::size_t i) {
                           return "<f t=\"shared\" si=\"0\" ref=\"A1:A" + std::to_string(i + 1) +
                                  "\">";
                       });
                   }),
        // However far back a master is superseded, it is dropped: of an index by turns with
        // others, with or without a range, or of a range by turns.
        SheetShape("CellOfLongMastersOfNineIndexesByTurns", 0,
                   [=] {
                       return CellOfLongMasters(n / 100, [](std::size_t i) {
                           return "<f t=\"shared\" si=\"" + std::to_string(i % 9) +
                                  "\" ref=\"A1:A9\">";
                       });
                   }),
        SheetShape("CellOfLongMastersOfManyIndexesByTurnsWithoutRanges", 0,
                   [=] {
                       // The masters give no range, so the index alone decides which one is
                       // superseded. Index 0 comes again after 100 masters, and at most 100 are in
                       // force at a time.
                       return CellOfLongMasters(n / 100, [](std::size_t i) {
                           return "<f t=\"shared\" si=\"" + std::to_string(i % 100) + "\">";
                       });
                   }),
        SheetShape("CellOfLongMastersOfManyRangesByTurns", 0,
                   [=] {
                       // The other way about: no index, and 100 ranges by turns, A1:A1 to A1:A100.
                       // A master is superseded when its range returns, 100 masters later.
                       return CellOfLongMasters(n / 100, [](std::size_t i) {
                           return "<f t=\"shared\" ref=\"A1:A" + std::to_string(i % 100 + 1) +
                                  "\">";
                       });
                   }),
        // A follower between them counts for nothing once a later master takes its cell's place,
        // and nor does what it read once that is superseded: of the index of the master before
        // it, of another, of one that no master gives, with a range of its own, or asking.
        SheetShape("CellOfLongMastersOfNineIndexesWithFollowersOfEach", 0,
                   [=] {
                       return CellOfLongMasters(n / 100, [](std::size_t i) {
                           // The first master has nothing before it, so it gets no follower. After
                           // that each follower names the index of the master just before it: at i
                           // = 10 a follower of index 0 is followed by a master of index 1.
                           return (i == 0 ? std::string()
                                          : "<f t=\"shared\" si=\"" + std::to_string((i - 1) % 9) +
                                                "\"/>") +
                                  "<f t=\"shared\" si=\"" + std::to_string(i % 9) +
                                  "\" ref=\"A1:A9\">";
                       });
                   }),
        SheetShape("CellOfLongMastersOfManyIndexesWithFollowersOfOthers", 0,
                   [=] {
                       // The follower names the index that the next master will give. In the first
                       // round that index is not there yet; from the second round on, it is that
                       // of a master 99 places back, the one that is about to be superseded.
                       return CellOfLongMasters(n / 100, [](std::size_t i) {
                           return "<f t=\"shared\" si=\"" + std::to_string((i + 1) % 100) +
                                  "\"/><f t=\"shared\" si=\"" + std::to_string(i % 100) +
                                  "\" ref=\"A1:A9\">";
                       });
                   }),
        SheetShape("CellOfLongMastersWithFollowersOfNoMasterAndOfOwnRanges", 0,
                   [=] {
                       // Index 5,000 is never given, as the masters use 0 to 8. The other follower
                       // does name an index in use, but brings a range of its own, B1:B9, which
                       // overlaps none of the masters' ranges.
                       return CellOfLongMasters(n / 100, [](std::size_t i) {
                           return std::string(i % 2 == 0 ? "<f t=\"shared\" si=\"5000\"/>"
                                                         : "<f t=\"shared\" si=\"0\" "
                                                           "ref=\"B1:B9\"/>") +
                                  "<f t=\"shared\" si=\"" + std::to_string(i % 9) +
                                  "\" ref=\"A1:A9\">";
                       });
                   }),
        SheetShape("CellOfLongMastersWithAskingFollowers", 0,
                   [=] {
                       // A follower with neither index nor range can be answered only by its
                       // place, so it takes part in the search over all the ranges that the cell
                       // has gathered so far.
                       return CellOfLongMasters(n / 100, [](std::size_t i) {
                           return "<f t=\"shared\"/><f t=\"shared\" si=\"" + std::to_string(i % 9) +
                                  "\" ref=\"A1:A9\">";
                       });
                   }),
        SheetShape("CellsOfLongMastersOfNineIndexesByTurns", 0,
                   [=] {
                       std::string cells;
                       for (std::size_t i = 0; i < n / 100; ++i) {
                           // A new cell starts after every 1,000 masters, and the first one has no
                           // cell before it to close. The indexes run on over the border, so a
                           // master may be superseded by one of a later cell and not of its own.
                           if (i % 1'000 == 0) cells += (i == 0 ? "<c>" : "</c><c>");
                           cells += "<f t=\"shared\" si=\"" + std::to_string(i % 9) +
                                    "\" ref=\"A1:A9\">" + Repeat("1+", 495) + std::to_string(i) +
                                    "</f>";
                       }
                       return SheetData(Row(cells + "</c>"));
                   }),
        SheetShape("CellOfManyLongFormulas", 0,
                   [=] {
                       const std::string formula = "<f>" + Repeat("1+", 500) + "1</f>";
                       return SheetData(Row("<c>" + Repeat(formula, n / 40) + "</c>"));
                   }),
        SheetShape("CellsOfOneLongFormula", 0,
                   [=] {
                       // The text is 1,001 characters and the same in every cell, in rows of 1,000
                       // cells. At 4,000,000 there are 40 rows; for a small n one is left.
                       const std::string formula = "<c><f>1" + Repeat("+1", 500) + "</f></c>";
                       return SheetData(Repeat(Row(Repeat(formula, 1'000)),
                                               std::max<std::size_t>(n / 100'000, 1)));
                   }),
        // Rows of ten cells of long sums of references, which convert to texts that differ in
        // every reference; their sources are alike, differ a little, or are masters and arrays.
        SheetShape("CellsOfLongSumsOfReferences", 0,
                   [=] {
                       // The 500 terms make a source of 2,391 characters, the same in all the
                       // cells. The references are relative, so each cell reads it from its own
                       // place. At 4,000,000 there are 160,000 cells, far more text converted than
                       // the package holds.
                       return RowsOfTen(n / 25, [](std::size_t) { return InCell(SumOfA(500)); });
                   }),
        SheetShape("CellsOfLongSumsOfReferencesThatCount", 0,
                   [=] {
                       // The number is added at the end of the sum, so the sources differ but
                       // agree in their first 2,391 characters. A reader that holds equal sources
                       // once gains nothing here.
                       return RowsOfTen(n / 25, [](std::size_t i) {
                           return InCell(SumOfA(500) + "+" + std::to_string(i));
                       });
                   }),
        SheetShape("CellsOfLongerSumsOfReferencesThatCount", 0,
                   [=] {
                       return RowsOfTen(n / 60, [](std::size_t i) {
                           return InCell(SumOfA(1'000) + "+" + std::to_string(i));
                       });
                   }),
        SheetShape("CellsOfLongSumsOfReferencesOfOtherSheets", 0,
                   [=] {
                       return RowsOfTen(n / 40,
                                        [](std::size_t) { return InCell(SumOfA(500, "S!")); });
                   }),
        // Each master's range is its own cell, and the row after follows it.
        SheetShape("RowsOfLongMastersOfReferencesAndTheirFollowers", 0,
                   [=] {
                       return RowsOfTen(n / 25, [](std::size_t i) {
                           // Rows go by turns: one of masters, then one of followers. Cell 13 is
                           // in the second row and names index 3, the master right above it in D1.
                           // That master's range is D1 alone, so it is the index and not the range
                           // that leads to it.
                           if (i / 10 % 2 == 1) {
                               return "<c><f t=\"shared\" si=\"" + std::to_string(i - 10) + "\"/></c>";
                           }
                           return "<c><f t=\"shared\" si=\"" + std::to_string(i) + "\" ref=\"" +
                                  CellName(i) + "\">" + SumOfA(500) + "</f></c>";
                       });
                   }),
        SheetShape("CellsOfLongArrayFormulasOfReferences", 0,
                   [=] {
                       // Each array formula covers its own cell only, so no two ranges meet
                       // although every cell has one.
                       return RowsOfTen(n / 25, [](std::size_t i) {
                           return "<c><f t=\"array\" ref=\"" + CellName(i) + "\">" + SumOfA(500) +
                                  "</f></c>";
                       });
                   }),
        Shape("CellsOfLongSumsOfReferencesOfAnotherBook", 0,
              [=] {
                  // Each row has ten cells and each cell 300 references to the one book, so the
                  // book's name is asked for 3,000 times a row. At 4,000,000 there are 10,000
                  // rows.
                  return WithBooksNamed({"other.xlsx"},
                                        Repeat(Row(Repeat("<c><f>" + SumOfA(300, "[1]S!") + "</f></c>",
                                                          10)),
                                               n / 400));
              }),
        // One formula of many terms, of each kind of operand and operator.
        SheetShape("LongSum", 0, [=] { return OneFormula(Repeat("1+", n) + "1"); }),
        SheetShape("LongSumOfReferences", 0, [=] { return OneFormula(Repeat("A1+", n) + "A1"); }),
        SheetShape("CallOfManyNumbers", 0,
                   [=] { return OneFormula("SUM(" + Repeat("1,", n) + "1)"); }),
        SheetShape("LongSumInParentheses", 0,
                   [=] { return OneFormula("(" + Repeat("1+", n) + "1)"); }),
        SheetShape("LongSumInDoubleParentheses", 0,
                   [=] { return OneFormula("((" + Repeat("1+", n) + "1))"); }),
        SheetShape("LongSumInParenthesesWithASign", 0,
                   [=] { return OneFormula("-(" + Repeat("1+", n) + "1)"); }),
        SheetShape("CallOfOneLongArgument", 0,
                   [=] { return OneFormula("SUM(" + Repeat("1+", n) + "1)"); }),
        SheetShape("CallOfALongSecondArgument", 0,
                   [=] { return OneFormula("IF(1," + Repeat("1+", n) + "1)"); }),
        SheetShape("LongArrayRow", 0, [=] { return OneFormula("{" + Repeat("1,", n) + "1}"); }),
        SheetShape("LongArrayColumn", 0,
                   [=] { return OneFormula("{" + Repeat("1;", n) + "1}"); }),
        SheetShape("CallOfALongArray", 0,
                   [=] { return OneFormula("SUM({" + Repeat("1,", n) + "1})"); }),
        SheetShape("LongSumBrokenByElements", 0,
                   [=] { return OneFormula(Repeat("1+<zz/>", n) + "1"); }),
        SheetShape("LongArrayFormula", 0,
                   [=] {
                       return SheetData(
                           Row("<c><f t=\"array\" ref=\"A1:B2\">" + Repeat("1+", n) + "1</f></c>"));
                   }),
        SheetShape("LongConcatenation", 0,
                   [=] { return OneFormula(Repeat("\"x\"&amp;", n) + "\"x\""); }),
        SheetShape("LongStringLiteral", 0,
                   [=] { return OneFormula("\"" + std::string(4 * n, 'x') + "\""); }),
        SheetShape("LongNumberLiteral", 0,
                   [=] { return OneFormula("1+" + std::string(4 * n, '1') + "+1"); }),
        SheetShape("LongRowOfAReference", 0,
                   [=] { return OneFormula("1+A" + std::string(4 * n, '1') + "+1"); }),
        SheetShape("LongQuotedSheetOfAReference", 0,
                   [=] { return OneFormula("1+'" + std::string(4 * n, 'S') + "'!A1+1"); }),
        SheetShape("LongSheetOfAReference", 0,
                   [=] { return OneFormula("1+" + std::string(4 * n, 'S') + "!A1+1"); }),
        SheetShape("LongSpanOfSheetsOfAReference", 0,
                   [=] { return OneFormula("1+" + std::string(4 * n, 'S') + ":T!A1+1"); }),
        SheetShape("LongBookOfAReference", 0,
                   [=] { return OneFormula("1+[" + std::string(4 * n, 'B') + "]S!A1+1"); }),
        SheetShape("LongQuotedSheetsOfARange", 0,
                   [=] {
                       // The sheet's name is written twice, at both ends of the range, so it has
                       // half the length of the other long names and the formula is as long as
                       // theirs.
                       const std::string sheet(2 * n, 'S');
                       return OneFormula("1+'" + sheet + "'!A1:B2:'" + sheet + "'!C3+1");
                   }),
        SheetShape("LongFractionOfANumber", 0,
                   [=] { return OneFormula("1+." + std::string(4 * n, '5') + "+1"); }),
        SheetShape("LongExponentOfANumber", 0,
                   [=] { return OneFormula("1+1E" + std::string(4 * n, '0') + "1+1"); }),
        SheetShape("LongRowOfZerosOfAReference", 0,
                   [=] { return OneFormula("1+A" + std::string(4 * n, '0') + "1+1"); }),
        SheetShape("LongColumnOfAReference", 0,
                   [=] { return OneFormula("1+" + std::string(4 * n, 'A') + "1+1"); }),
        SheetShape("LongName", 0,
                   [=] { return OneFormula("1+n" + std::string(4 * n, 'm') + "+1"); }),
        SheetShape("LongNameOfACall", 0,
                   [=] { return OneFormula("1+F" + std::string(4 * n, 'F') + "(1)+1"); }),
        SheetShape("LongBlank", 0,
                   [=] { return OneFormula("1+" + std::string(4 * n, ' ') + "1"); }),
        SheetShape("LongSigns", 0, [=] { return OneFormula(std::string(n, '-') + "1"); }),
        SheetShape("LongPercentSigns", 0, [=] { return OneFormula("1" + std::string(n, '%')); }),
        SheetShape("LongSumOfNames", 0, [=] { return OneFormula(Terms("nm", "+", n / 4)); }),
        SheetShape("LongSumOfExternalReferences", 0,
                   [=] { return OneFormula(Terms("[1]S!A", "+", n / 4)); }),
        SheetShape("CallOfManyReferences", 0,
                   [=] { return OneFormula("SUM(" + Terms("A", ",", n / 4) + ")"); }),
        SheetShape("CallOfManyRanges", 0,
                   [=] { return OneFormula("SUM(" + Terms("A1:B", ",", n / 4) + ")"); }),
        SheetShape("LongSumOfReferencesToASheet", 0,
                   [=] { return OneFormula(Terms("S!A", "+", n / 4)); }),
        SheetShape("LongSumOfReferencesToSheets", 0,
                   [=] { return OneFormula(Terms("Sa:Sb!A", "+", n / 4)); }),
        SheetShape("CallOfManyRangesOfOtherBooks", 0,
                   [=] { return OneFormula("SUM(" + Terms("[1]S!A1:B", ",", n / 6) + ")"); }),
        SheetShape("CallOfManyWholeRows", 0,
                   [=] { return OneFormula("SUM(" + Repeat("$1:3,", n / 5) + "$1:3)"); }),
        SheetShape("CallOfManyWholeColumns", 0,
                   [=] { return OneFormula("SUM(" + Repeat("A:$C,", n / 5) + "A:$C)"); }),
        SheetShape("LongSumOfNamesOfOtherBooks", 0,
                   [=] { return OneFormula(Terms("[1]!nm", "+", n / 4)); }),
        SheetShape(
            "NestedCalls", 0,
            [=] { return OneFormula(Repeat("ABS(", n / 4) + "1" + std::string(n / 4, ')')); }),
        SheetShape("NestedParentheses", 0,
                   [=] { return OneFormula(std::string(n, '(') + "1" + std::string(n, ')')); }),
        SheetShape("CellOfManyKnownChildren", 0,
                   [=] { return SheetData(Row("<c><v>1</v>" + Repeat("<b/>", n) + "</c>")); }),
        SheetShape("CellOfManyUnknownChildren", 0,
                   [=] { return SheetData(Row("<c><v>1</v>" + Repeat("<zz/>", n) + "</c>")); }),
        SheetShape("RowOfManyKnownChildren", 0,
                   [=] { return SheetData(Row(a1 + Repeat("<b/>", n))); }),
        SheetShape("CellOfManyInlineStrings", 9,
                   [=] {
                       return SheetData(
                           Row("<c t=\"inlineStr\">" + Repeat("<is><t>x</t></is>", n) + "</c>"));
                   }),
        SheetShape("InlineStringOfManyRuns", 9,
                   [=] {
                       return SheetData(Row("<c t=\"inlineStr\"><is>" +
                                            Repeat("<r><t>x</t></r>", n) + "</is></c>"));
                   }),
        SheetShape("InlineStringOfManyEmptyRuns", 0,
                   [=] {
                       // The empty runs have bold letters but no text, and a single run with a
                       // text comes last. The cell does show something in the end, so the empty
                       // runs cannot be dropped together with the whole string, and the code is 0
                       // where many runs with text give 9.
                       return SheetData(Row("<c t=\"inlineStr\"><is>" +
                                            Repeat("<r><rPr><b/></rPr><t></t></r>", n) +
                                            "<r><t>x</t></r></is></c>"));
                   }),
        SheetShape("InlineStringOfManyTexts", 0,
                   [=] {
                       return SheetData(
                           Row("<c t=\"inlineStr\"><is>" + Repeat("<t>x</t>", n) + "</is></c>"));
                   }),
        StylesShape(
            "FontOfManyProperties",
            [=] { return "<fonts><font>" + Repeat("<sz val=\"11\"/>", n) + "</font></fonts>"; }),
        StylesShape(
            "CellFormatOfManyChildren",
            [=] { return "<cellXfs><xf/><xf>" + Repeat("<alignment/>", n) + "</xf></cellXfs>"; }),
        StylesShape("BorderOfManyLines",
                    [=] {
                        return "<borders><border>" + Repeat("<left style=\"thin\"/>", n) +
                               "</border></borders>";
                    }),
        // One element below an item's child with many children.
        StylesShape("BorderLineOfManyColors",
                    [=] {
                        return "<borders><border><left style=\"thin\">" +
                               Repeat("<color rgb=\"FF000000\"/>", n) +
                               "</left></border></borders>";
                    }),
        StylesShape("BorderLineOfManyKnownChildren",
                    [=] {
                        return "<borders><border><left style=\"thin\">" + Repeat("<b/>", n) +
                               "</left></border></borders>";
                    }),
        StylesShape("BorderColorOfManyChildren",
                    [=] {
                        return "<borders><border><left style=\"thin\"><color rgb=\"FF000000\">" +
                               Repeat("<b/>", n) + "</color></left></border></borders>";
                    }),
        StylesShape("PatternOfManyColors",
                    [=] {
                        return "<fills><fill><patternFill patternType=\"solid\">" +
                               Repeat("<fgColor rgb=\"FF000000\"/>", n) +
                               "</patternFill></fill></fills>";
                    }),
        StylesShape("PatternOfAlternatingColors",
                    [=] {
                        // The two colours of a pattern go by turns, n in all, so each overrides
                        // one that was given two elements earlier and not the one just before it.
                        return "<fills><fill><patternFill patternType=\"solid\">" +
                               Repeat("<fgColor rgb=\"FF000000\"/><bgColor rgb=\"FF000000\"/>",
                                      n / 2) +
                               "</patternFill></fill></fills>";
                    }),
        StylesShape("GradientOfManyStops",
                    [=] {
                        return "<fills><fill><gradientFill>" +
                               Repeat("<stop position=\"0\"><color rgb=\"FF000000\"/></stop>",
                                      n / 2) +
                               "</gradientFill></fill></fills>";
                    }),
        StylesShape("FontColorOfManyChildren",
                    [=] {
                        return "<fonts><font><color rgb=\"FF000000\">" +
                               Repeat("<sz val=\"1\"/>", n) + "</color></font></fonts>";
                    }),
        StylesShape("AlignmentOfManyChildren",
                    [=] {
                        return "<cellXfs><xf><alignment horizontal=\"center\">" +
                               Repeat("<b/>", n) + "</alignment></xf></cellXfs>";
                    }),
        Shape("ThemeColorOfManyForms", 0,
              [=] {
                  return Workbook{
                      .sheet = SheetData(Row(a1)),
                      .colorScheme = "<dk1>" + Repeat("<srgbClr val=\"000000\"/>", n) + "</dk1>"}
                      .Package();
              }),
        Shape("ThemeColorOfManyTransforms", 0,
              [=] {
                  // The two colours are given in two forms, one as a value and one as a system
                  // colour, each with n transforms, so this sheet of colours is twice as long as
                  // most shapes.
                  return Workbook{.sheet = SheetData(Row(a1)),
                                  .colorScheme = "<dk1><srgbClr val=\"000000\">" +
                                                 Repeat("<lumMod val=\"1\"/>", n) +
                                                 "</srgbClr></dk1><lt1><sysClr val=\"window\">" +
                                                 Repeat("<lumMod val=\"1\"/>", n) +
                                                 "</sysClr></lt1>"}
                      .Package();
              }),
        Shape("RunOfManyProperties", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>0</v></c>")),
                                  .sharedStrings = "<si><r><rPr>" + Repeat("<b/>", n) +
                                                   "</rPr><t>x</t></r></si>"}
                      .Package();
              }),
        Shape("RunOfAlternatingProperties", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>0</v></c>")),
                                  .sharedStrings = "<si><r><rPr>" +
                                                   Repeat("<b/><i/><sz val=\"9\"/>", n / 3) +
                                                   "</rPr><t>x</t></r></si>"}
                      .Package();
              }),
        Shape("RunOfManyTexts", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>0</v></c>")),
                                  .sharedStrings = "<si><r>" + Repeat("<t>x</t>", n) + "</r></si>"}
                      .Package();
              }),
        Shape("TextOfManyChildren", 0,
              [=] {
                  // An r element is known in a string but not inside a text. Here n of them stand
                  // after the letter x, so the text has to go on through children that mean
                  // nothing there.
                  return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>0</v></c>")),
                                  .sharedStrings = "<si><t>x" + Repeat("<r/>", n) + "</t></si>"}
                      .Package();
              }),
        SheetShape("InlineRunOfManyProperties", 0,
                   [=] {
                       return SheetData(Row("<c t=\"inlineStr\"><is><r><rPr>" + Repeat("<b/>", n) +
                                            "</rPr><t>x</t></r></is></c>"));
                   }),
        SheetShape("InlineRunOfAlternatingProperties", 0,
                   [=] {
                       return SheetData(Row("<c t=\"inlineStr\"><is><r><rPr>" +
                                            Repeat("<b/><i/><sz val=\"9\"/>", n / 3) +
                                            "</rPr><t>x</t></r></is></c>"));
                   }),
        SheetShape("ColumnOfManyGrandchildren", 0,
                   [=] {
                       // The columns come before the rows, as the format orders them. The many
                       // elements are grandchildren of the column, below a child that a column
                       // does not have, so they are skipped two levels down.
                       return "<cols><col min=\"1\" max=\"1\" width=\"9\"><b>" + Repeat("<b/>", n) +
                              "</b></col></cols>" + SheetData(Row(a1));
                   }),
        Shape("SheetEntryOfManyChildren", 0,
              [=] {
                  // The first entry is left open and the others are put inside it, so there is one
                  // sheet with n children, not n sheets.
                  return Workbook{.sheet = SheetData(Row(a1)),
                                  .sheetList = R"(<sheet name="Data" r:id="sheet">)" +
                                               Repeat("<sheet/>", n) + "</sheet>"}
                      .Package();
              }),
        Shape("RelationshipOfManyChildren", 0,
              [=] {
                  // Takes the closing /> off the finished relationship and opens it again to put
                  // children in. This holds only while Relationship returns an element that closes
                  // itself and ends in exactly those two characters.
                  return Workbook{.sheet = SheetData(Row(a1)),
                                  .sheetRelationships = link.substr(0, link.size() - 2) + ">" +
                                                        Repeat("<Relationship/>", n) +
                                                        "</Relationship>"}
                      .Package();
              }),
        Shape("StringOfManyTexts", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>0</v></c>")),
                                  .sharedStrings = "<si>" + Repeat("<t>x</t>", n) + "</si>"}
                      .Package();
              }),
        // Every list with many identical items.
        StylesShape("IdenticalCellFormats",
                    [=] { return "<cellXfs>" + Repeat("<xf fontId=\"0\"/>", n) + "</cellXfs>"; }),
        StylesShape(
            "IdenticalStyleFormats",
            [=] { return "<cellStyleXfs>" + Repeat("<xf fontId=\"0\"/>", n) + "</cellStyleXfs>"; }),
        StylesShape("IdenticalCellStyles",
                    [=] {
                        return "<cellStyles>" + Repeat("<cellStyle name=\"a\" xfId=\"0\"/>", n) +
                               "</cellStyles>";
                    }),
        StylesShape("IdenticalFonts",
                    [=] {
                        return "<fonts>" + Repeat("<font><sz val=\"11\"/></font>", n / 2) +
                               "</fonts>";
                    }),
        StylesShape("IdenticalFills",
                    [=] {
                        return "<fills>" +
                               Repeat("<fill><patternFill patternType=\"solid\"/></fill>", n / 4) +
                               "</fills>";
                    }),
        StylesShape("IdenticalBorders",
                    [=] {
                        return "<borders>" +
                               Repeat("<border><left style=\"thin\"/></border>", n / 4) +
                               "</borders>";
                    }),
        StylesShape("IdenticalNumberFormats",
                    [=] {
                        return "<numFmts>" +
                               Repeat("<numFmt numFmtId=\"200\" formatCode=\"0.0\"/>", n / 4) +
                               "</numFmts>";
                    }),
        // Records that differ each cost the package two or three bytes, and each must be kept.
        StylesShape("DistinctNumberFormats",
                    [=] {
                        return NumberFormats(n, [](std::size_t i) {
                            // The codes go from no decimals to 19 and start again, so there are 20
                            // different codes under n different ids. The first is 0 with a bare
                            // point.
                            return "0." + std::string(i % 20, '0');
                        });
                    }),
        StylesShape("DistinctNumberFormatsOfOneCode",
                    [=] { return NumberFormats(n, [](std::size_t) { return std::string("0.00"); }); }),
        StylesShape("DistinctNumberFormatsOfCountingCodes",
                    [=] { return NumberFormats(n, [](std::size_t i) { return std::to_string(i); }); }),
        // Each cell format parses its own code.
        StylesShape("DistinctNumberFormatsOfCountingCodesShown",
                    [=] {
                        std::string formats = "<cellXfs>";
                        // No plain format is put in front, unlike in UsedNumberFormats, so cell
                        // format i takes code i without a shift. The sheet's cell of format 1
                        // shows id 201, whose code is the single digit 1.
                        for (std::size_t i = 0; i < n; ++i) {
                            formats += "<xf numFmtId=\"" + std::to_string(200 + i) + "\"/>";
                        }
                        return NumberFormats(n, [](std::size_t i) { return std::to_string(i); }) +
                               formats + "</cellXfs>";
                    }),
        StylesShape("DistinctBorders",
                    [=] {
                        std::string borders = "<borders>";
                        for (std::size_t i = 0; i < n; ++i) {
                            std::string rgb = "FF000000";
                            // Writes i in hexadecimal from the right end of the colour: 300 gives
                            // C, 2 and 1, which makes FF00012C. For 0 the loop does nothing and
                            // the colour stays black. Up to 16,777,215 the digits keep clear of
                            // the two at the front.
                            for (std::size_t at = 7, rest = i; rest != 0; --at, rest /= 16) {
                                rgb[at] = "0123456789ABCDEF"[rest % 16];
                            }
                            borders += "<border><left style=\"thin\"><color rgb=\"" + rgb +
                                       "\"/></left></border>";
                        }
                        return borders + "</borders>";
                    }),
        StylesShape("DistinctFontNames",
                    [=] {
                        std::string fonts = "<fonts>";
                        for (std::size_t i = 0; i < n; ++i) {
                            fonts += "<font><name val=\"f" + std::to_string(i) + "\"/></font>";
                        }
                        return fonts + "</fonts>";
                    }),
        StylesShape("DistinctFonts",
                    [=] {
                        std::string fonts = "<fonts>";
                        for (std::size_t i = 0; i < n; ++i) {
                            const std::string number = std::to_string(i);
                            // The number goes into both the size and the name, so neither a table
                            // of names nor one of sizes holds two equal entries. Font 0 has the
                            // size 0.
                            fonts += "<font><sz val=\"" + number + "\"/><name val=\"f" + number +
                                     "\"/></font>";
                        }
                        return fonts + "</fonts>";
                    }),
        // Distinct codes and targets, each just shorter or longer than the length at which a
        // text is packed alone.
        StylesShape("DistinctLongNumberFormats",
                    [=] {
                        // The letters stand between escaped quotes, so each code is a literal of
                        // 4,000 letters, 4,002 characters with the quotes. The next shape doubles
                        // the letters and halves the number of codes, so both hold about the same
                        // text.
                        return NumberFormats(n / 50, [](std::size_t i) {
                            return "&quot;" + LettersAndCounter(4'000, i) + "&quot;";
                        });
                    }),
        StylesShape("DistinctLongerNumberFormats",
                    [=] {
                        return NumberFormats(n / 100, [](std::size_t i) {
                            return "&quot;" + LettersAndCounter(8'000, i) + "&quot;";
                        });
                    }),
        // Distinct long codes of numbers and dates, of several sections, each shown by a cell.
        Shape("DistinctLongNumberFormatsShown", 0,
              [=] {
                  std::string rows;
                  // The count is used for the cells and for the formats, so every cell finds its
                  // code and every code is shown once.
                  const std::size_t count = n / 50;
                  for (std::size_t i = 0; i < count; ++i) {
                      // Cell i takes format i + 1, because UsedNumberFormats puts a plain format
                      // at 0. The values begin at 1234.5 and are written with six decimals, as
                      // std::to_string does: 1234.500000.
                      rows += Row(NumberCell("A" + std::to_string(i + 1),
                                             std::to_string(1234.5 + static_cast<double>(i)),
                                             static_cast<int>(i + 1)));
                  }
                  const std::string styles = UsedNumberFormats(count, [](std::size_t i) {
                      const std::string text = "&quot;" + LettersAndCounter(4'000, i) + "&quot;";
                      // A code has three sections, and the letters are in two of them, so it is
                      // about 8,000 characters long. The even ones format numbers and the odd ones
                      // dates. As the values are above zero, the first section is the one that
                      // shows.
                      return (i % 2 == 0 ? "#,##0.00 " : "yyyy-mm-dd hh:mm ") + text + ";-0 " +
                             text + ";0";
                  });
                  return Workbook{.sheet = SheetData(rows), .styles = styles}.Package();
              }),
        StylesShape("DistinctLongestGroupedNumberFormats",
                    [=] {
                        return UsedNumberFormats(n / 200, [](std::size_t i) {
                            return "0 &quot;" + LettersAndCounter(16'000, i) + "&quot;";
                        });
                    }),
        Shape("DistinctLongLinkTargets", 0,
              [=] {
                  std::string links;
                  std::string cells;
                  for (std::size_t i = 0; i < n / 50; ++i) {
                      // The ids are short and the targets long, the reverse of the next shape.
                      // Each target is named by a hyperlink, so it has to be found and written and
                      // not only held.
                      const std::string id = "x" + std::to_string(i);
                      links += Relationship(id, "hyperlink",
                                            "http://x/" + LettersAndCounter(4'000, i), true);
                      cells += "<hyperlink ref=\"A" + std::to_string(i + 1) + "\" r:id=\"" + id +
                               "\"/>";
                  }
                  return Workbook{.sheet = SheetData(Row(NumberCell("A1", "1"))) + "<hyperlinks>" +
                                           cells + "</hyperlinks>",
                                  .sheetRelationships = links}
                      .Package();
              }),
        Shape("DistinctLongRelationshipIds", 0,
              [=] {
                  std::string links;
                  for (std::size_t i = 0; i < n / 50; ++i) {
                      // The ids are long and the target is the same for all. The sheet has no
                      // hyperlinks, so none of these ids is ever asked for.
                      links += Relationship(LettersAndCounter(4'000, i), "hyperlink", "http://x",
                                            true);
                  }
                  return Workbook{.sheet = SheetData(Row(NumberCell("A1", "1"))),
                                  .sheetRelationships = links}
                      .Package();
              }),
        // Hyperlinks, each naming an id longer than is held plain; ids that share all but their
        // ends, or their starts, or that are all one.
        Shape("HyperlinksOfLongRelationshipIds", 0,
              [=] { return HyperlinksOfIds(n / 125, [](std::size_t i) {
                        // The ids are equal up to their last digits, so a comparison that begins
                        // at the front reads almost 5,000 letters before it can tell two apart.
                        return LettersAndCounter(5'000, i);
                    }); }),
        Shape("HyperlinksOfLongRelationshipIdsOfCountersFirst", 0,
              [=] { return HyperlinksOfIds(n / 125, [](std::size_t i) {
                        // Adding 1,000,000 keeps the number at seven digits for i below 9,000,000,
                        // so the ids are all 5,007 characters long. They differ at the front and
                        // share the rest, where a comparison from the end would be slow.
                        return std::to_string(1'000'000 + i) + std::string(5'000, 'x');
                    }); }),
        Shape("HyperlinksOfOneLongRelationshipId", 0,
              [=] { return HyperlinksOfIds(n / 125, [](std::size_t /*i*/) {
                        return std::string(5'000, 'x');
                    }); }),
        Shape("HyperlinksOfLongestRelationshipIds", 0,
              [=] { return HyperlinksOfIds(n / 2'000, [](std::size_t i) {
                        return LettersAndCounter(70'000, i);
                    }); }),
        // The workbook's relationships to its sheet, of long ids, the last of which the sheet names.
        Shape("SheetsOfLongRelationshipIds", 0,
              [=] {
                  const std::size_t count = n / 100;
                  std::vector<ZipMember> parts =
                      Workbook{.sheet = SheetData(Row(NumberCell("A1", "1"))),
                               .sheetList = "<sheet name=\"Data\" r:id=\"" +
                                            LettersAndCounter(5'000, count - 1) + "\"/>"}
                          .Parts();
                  std::string& related = FindMember(parts, "xl/_rels/workbook.xml.rels").content;
                  std::string links;
                  for (std::size_t i = 0; i < count; ++i) {
                      links += Relationship(LettersAndCounter(5'000, i), "worksheet",
                                            "worksheets/sheet1.xml");
                  }
                  // The links are gathered first and put in at once, behind the relationships that
                  // the builder wrote. They all lead to the same sheet part.
                  related.insert(related.rfind("</"), links);
                  return Zip(parts);
              }),
        Shape("DistinctRelationshipIdsOfOneTarget", 0,
              [=] {
                  std::string links;
                  for (std::size_t i = 0; i < n; ++i) {
                      links += Relationship("x" + std::to_string(i), "hyperlink", "http://x", true);
                  }
                  return Workbook{.sheet = SheetData(Row(NumberCell("A1", "1"))),
                                  .sheetRelationships = links}
                      .Package();
              }),
        SheetShape("IdenticalMerges", 0,
                   [=] {
                       // The only value lies at Z9999, the last cell of the merged range. The
                       // table then reaches as far as the merges, which are all the same, so the
                       // range is in use and not outside what the import returns.
                       return SheetData(Row(NumberCell("Z9999", "1"))) + "<mergeCells>" +
                              Repeat("<mergeCell ref=\"A1:Z9999\"/>", n) + "</mergeCells>";
                   }),
        SheetShape("IdenticalColumns", 0,
                   [=] {
                       return "<cols>" + Repeat("<col min=\"1\" max=\"1\" width=\"9\"/>", n) +
                              "</cols>" + SheetData(Row(a1));
                   }),
        Shape("IdenticalHyperlinks", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row(a1)) + "<hyperlinks>" +
                                           Repeat("<hyperlink ref=\"A1\" r:id=\"a\"/>", n) +
                                           "</hyperlinks>",
                                  .sheetRelationships = link}
                      .Package();
              }),
        SheetShape("IdenticalRows", 0, [=] { return SheetData(Repeat("<row/>", n)); }),
        Shape("IdenticalSharedStrings", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>0</v></c>")),
                                  .sharedStrings = Repeat("<si><t>x</t></si>", n)}
                      .Package();
              }),
        Shape("IdenticalLongSharedStrings", 0,
              [=] {
                  // 1,000 letters are repeated n / 100 times, about ten characters for each unit
                  // of n, and the cell shows the first. The texts are equal, so holding them once
                  // is enough.
                  const std::string item = "<si><t>" + std::string(1'000, 'x') + "</t></si>";
                  return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>0</v></c>")),
                                  .sharedStrings = Repeat(item, n / 100)}
                      .Package();
              }),
        // Long texts that differ a little cost the package a few bytes each.
        Shape("DistinctLongSharedStrings", 0,
              [=] {
                  return SharedStrings(n / 2'000, [](std::size_t i) {
                      // The number comes after 50,000 equal letters, so two texts differ only at
                      // the very end. Without it the table would be one run of equal strings.
                      return "<t>" + std::string(50'000, 'x') + std::to_string(i) + "</t>";
                  });
              }),
        Shape("DistinctLongSharedStringsOfRuns", 0,
              [=] {
                  return SharedStrings(n / 2'000, [](std::size_t i) {
                      // The string has two runs of different formats with 25,000 letters each, and
                      // the number closes the second. It is as long as the plain ones above, so
                      // the cost of the runs can be compared with theirs.
                      return "<r><rPr><b/></rPr><t>" + std::string(25'000, 'x') + "</t></r><r><t>" +
                             std::string(25'000, 'y') + std::to_string(i) + "</t></r>";
                  });
              }),
        // Texts of letters that do not repeat within one, which differ from the one before in a
        // number: the package deflates each against the one before, up to 32 KiB of XML back.
        Shape("DistinctSharedStringsOfRandomLetters", 0,
              [=] {
                  // The letters are made once and used in all the texts. The function below may
                  // hold them by reference, since SharedStrings calls it before it returns.
                  const std::string letters = RandomLetters(12'000);
                  return SharedStrings(n / 200, [&letters](std::size_t i) {
                      return "<t>" + std::to_string(i) + letters + "</t>";
                  });
              }),
        Shape("DistinctLongSharedStringsOfRandomLetters", 0,
              [=] {
                  // With its tags an item is a little over 30,000 bytes, so the same letters in
                  // the item before are still within the 32,768 bytes that deflate looks back.
                  // Much longer texts would lose that match, and the package would grow with every
                  // string.
                  const std::string letters = RandomLetters(30'000);
                  return SharedStrings(n / 800, [&letters](std::size_t i) {
                      return "<t>" + std::to_string(i) + letters + "</t>";
                  });
              }),
        // Many ordinary cells: a table as large as the block, whose cells cost little beside it.
        SheetShape("RowsOfOneNumber", 0,
                   [=] { return RowsOfTen(n, [](std::size_t) { return "<c><v>1</v></c>"; }); }),
        // Followers without an index are answered as they ask: NA() where no master came before
        // them, and otherwise the first master before them that holds them, down the rows or, where
        // the masters are few, from rows above.
        SheetShape("RowsOfFollowersWithoutIndex", 0,
                   [=] {
                       // The only master stands in the last row, after all the followers, so none
                       // of them has a master before it. To answer them with it would mean holding
                       // the whole sheet back until the end.
                       return SheetData(Repeat(Row("<c><f t=\"shared\"/></c>"), n) +
                                        Row("<c><f t=\"shared\" ref=\"A1:A9\" si=\"0\">1</f></c>"));
                   }),
        SheetShape("RowsOfFollowersWithoutIndexAfterAMaster", 0,
                   [=] {
                       // The range A1:A9 holds the followers in rows 2 to 9, and those from row 10
                       // on lie outside it. Both answers come from one master, so the look-up has
                       // to cost little when it fails as well.
                       return SheetData(Row("<c><f t=\"shared\" ref=\"A1:A9\" si=\"0\">1</f></c>") +
                                        Repeat(Row("<c><f t=\"shared\"/></c>"), n));
                   }),
        SheetShape("RowsOfFollowersWithoutIndexOfSeveralMasters", 0,
                   [=] {
                       // The followers go down columns A and B. A50 lies in the first and the
                       // second range, and the first comes before; A150 lies in the second alone.
                       // The third range is in column D, where no follower asks, and the master of
                       // the fourth does not parse although its range holds B3 to B5.
                       return SheetData(
                           Row("<c><f t=\"shared\" ref=\"A1:A99\" si=\"0\">1</f></c>"
                               "<c><f t=\"shared\" ref=\"A1:C1048576\" si=\"1\">2</f></c>"
                               "<c><f t=\"shared\" ref=\"D1:D9\" si=\"2\">3</f></c>"
                               "<c><f t=\"shared\" ref=\"B3:B5\" si=\"3\">SUM(</f></c>") +
                           Repeat(Row("<c><f t=\"shared\"/></c><c><f t=\"shared\"/></c>"), n / 2));
                   }),
        SheetShape("RowsOfFollowersWithoutIndexFromRowsAbove", 0,
                   [=] {
                       std::string rows =
                           Row("<c><f t=\"shared\" ref=\"A1:A1048576\" si=\"0\">1</f></c>");
                       for (std::size_t i = 0; i < n; ++i) {
                           // The rows are named from the bottom up: for n = 4 they are 5, 4, 3 and
                           // 2. Each follower thus stands above the one before it, so masters
                           // cannot be dropped as the rows go by. After row 1 the numbers start
                           // again at 1,000,000.
                           rows += Row("<c r=\"A" + std::to_string(1 + (n - i) % 1'000'000) +
                                       "\"><f t=\"shared\"/></c>");
                       }
                       return SheetData(rows);
                   }),
        // Among more than a few masters too, a follower from a row above is answered as it asks,
        // from
        // groups of the masters' ranges, and nothing waits for the end of the cells.
        SheetShape("RowsOfFollowersWithoutIndexFromRowsAboveOfManyMasters", 0,
                   [=] {
                       std::string rows = ManyMasters();
                       for (std::size_t i = 0; i < n / 4; ++i) {
                           // The numbers go down from 100 to 1 again and again, and each row has a
                           // follower in all four columns. The masters stand in rows 1 to 25, so
                           // the followers name the masters' own cells as well as cells below
                           // them.
                           const std::string row = std::to_string(1 + (n / 4 - i) % 100);
                           std::string cells;
                           for (const char* column : {"A", "B", "C", "D"}) {
                               cells += "<c r=\"" + std::string(column) + row +
                                        "\"><f t=\"shared\"/></c>";
                           }
                           rows += Row(cells);
                       }
                       return SheetData(rows);
                   }),
        SheetShape("RowsOfOneFollowerWithoutIndexAskedAgainOfManyMasters", 0,
                   [=] {
                       // A1000 is asked for first, so that the cells have moved far down before A5
                       // comes. Then A5 is asked n times, four in a row. The answer is the same
                       // each time and must not cost a new search over the 100 masters.
                       return SheetData(
                           ManyMasters() + Row("<c r=\"A1000\"><f t=\"shared\"/></c>") +
                           Repeat(Row(Repeat("<c r=\"A5\"><f t=\"shared\"/></c>", 4)), n / 4));
                   }),
        SheetShape("RowsOfMastersAndFollowersWithoutIndexFromRowsAbove", 0,
                   [=] {
                       std::string rows;
                       for (std::size_t i = 1; i <= n / 4; ++i) {
                           const std::string row = std::to_string(i);
                           // Masters and questions alternate. At i = 5 the master in A5 has the
                           // range A5:C8, B5 asks in its own row, and C3 asks from two rows above.
                           // B5 lies in the ranges of masters 2 to 5, so several always compete,
                           // and new ones are added between the questions.
                           rows += "<row r=\"" + row + "\"><c r=\"A" + row +
                                   "\"><f t=\"shared\" si=\"" + row + "\" ref=\"A" + row + ":C" +
                                   std::to_string(i + 3) + "\">1</f></c><c r=\"B" + row +
                                   "\"><f t=\"shared\"/></c><c r=\"C" +
                                   std::to_string(std::max<std::size_t>(i, 3) - 2) +
                                   "\"><f t=\"shared\"/></c></row>";
                       }
                       return SheetData(rows);
                   }),
        SheetShape("RowsOfDistinctNumbers", 0,
                   [=] {
                       return RowsOfTen(n, [](std::size_t i) {
                           return "<c><v>" + std::to_string(i) + "</v></c>";
                       });
                   }),
        Shape("RowsOfOneSharedStringAndStyledNumbers", 0,
              [=] {
                  const std::string sheet = RowsOfTen(n, [](std::size_t i) {
                      // Text and numbers go by turns, and the numbers take the formats 1, 0 and 2
                      // in that order, so the pattern repeats after six cells. Neighbours never
                      // have the same kind and format.
                      return i % 2 == 0 ? std::string("<c t=\"s\"><v>0</v></c>")
                                        : "<c s=\"" + std::to_string(i % 3) + "\"><v>2.5</v></c>";
                  });
                  return Workbook{.sheet = sheet,
                                  .styles =
                                      "<cellXfs><xf/><xf numFmtId=\"2\"/>"
                                      "<xf numFmtId=\"10\"/></cellXfs>",
                                  .sharedStrings = "<si><t>text</t></si>"}
                      .Package();
              }),
        SheetShape("CellsOfDistinctLongTexts", 0,
                   [=] {
                       return RowsOfTen(n / 100, [](std::size_t i) {
                           return "<c t=\"str\"><v>" + std::string(2'000, 'x') + std::to_string(i) +
                                  "</v></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctShortTexts", 0,
                   [=] {
                       return RowsOfTen(n / 4, [](std::size_t i) {
                           return "<c t=\"str\"><v>" + std::string(32, 'x') + std::to_string(i) +
                                  "</v></c>";
                       });
                   }),
        SheetShape("CellsOfOneLongText", 0,
                   [=] {
                       return RowsOfTen(n / 100, [](std::size_t) {
                           return "<c t=\"str\"><v>" + std::string(2'000, 'x') + "</v></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctLongInlineStrings", 0,
                   [=] {
                       return RowsOfTen(n / 100, [](std::size_t i) {
                           return "<c t=\"inlineStr\"><is><t>" + std::string(2'000, 'x') +
                                  std::to_string(i) + "</t></is></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctLongFormulas", 0,
                   [=] {
                       // The sum has 501 ones, and the number at the end makes each text new. The
                       // references that the sums of A have are missing, so the place of the cell
                       // has no effect on what it converts to.
                       return RowsOfTen(n / 100, [](std::size_t i) {
                           return "<c><f>1" + Repeat("+1", 500) + "+" + std::to_string(i) +
                                  "</f></c>";
                       });
                   }),
        // At 4,000,000: 160,000 cells of 2,000 characters, and 16,000 of 20,000.
        SheetShape("CellsOfDistinctFormulasOf2000Characters", 0,
                   [=] {
                       return RowsOfTen(n / 25, [](std::size_t i) {
                           // 996 ones and the plus signs make 1,991 characters; with one more sign
                           // and a number of six digits there are 1,998, close to the 2,000 of the
                           // name. The next shape does the same with 9,996 ones, in a tenth of the
                           // cells.
                           return "<c><f>1" + Repeat("+1", 995) + "+" + std::to_string(i) +
                                  "</f></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctFormulasOf20000Characters", 0,
                   [=] {
                       return RowsOfTen(n / 250, [](std::size_t i) {
                           return "<c><f>1" + Repeat("+1", 9'995) + "+" + std::to_string(i) +
                                  "</f></c>";
                       });
                   }),
        // Cells of one source whose references are relative, so that each converts to a text of its
        // own: past the sheet's first texts, the source is held once and each cell's formula is
        // converted again at its place as the block is written.
        SheetShape("CellsOfOneSourceOfARelativeReference", 0,
                   [=] { return RowsOfTen(n, [](std::size_t) { return "<c><f>A1+1</f></c>"; }); }),
        SheetShape("CellsOfOneSourceOfAMissingSheet", 0,
                   [=] {
                       return RowsOfTen(n, [](std::size_t) { return "<c><f>Nope!A1+1</f></c>"; });
                   }),
        SheetShape("CellsOfOneSourceOfRelativeRanges", 0,
                   [=] {
                       return RowsOfTen(n, [](std::size_t) {
                           return "<c><f>SUM(A1:B2,C3:D4,E5:F6,G7:H8)</f></c>";
                       });
                   }),
        SheetShape("CellsOfOneSourceWithStylesAndValues", 0,
                   [=] {
                       // The cells name themselves, take formats 0 and 1 by turns and carry a
                       // stored value, so the equal source is joined by three things that can
                       // differ from cell to cell.
                       return RowsOfTen(n, [](std::size_t i) {
                           return "<c r=\"" + CellName(i) + "\" s=\"" + std::to_string(i % 2) +
                                  "\"><f>A1+B2+C3+D4</f><v>2</v></c>";
                       });
                   }),
        SheetShape("CellsOfSourcesByTurns", 0,
                   [=] {
                       // 100 sources, S0 to S99, come by turns, so the same source returns after
                       // ten rows and always in the same column. A reader that remembers only the
                       // source just before it never finds it again.
                       return RowsOfTen(n, [](std::size_t i) {
                           return "<c><f>S" + std::to_string(i % 100) + "!A1+1</f></c>";
                       });
                   }),
        SheetShape("ColumnOfOneSource", 0,
                   [=] {
                       // One cell a row, so the same source is read from a place that moves down
                       // and never across.
                       std::string rows;
                       for (std::size_t i = 0; i < n; ++i) rows += Row("<c><f>A1+1</f></c>");
                       return SheetData(rows);
                   }),
        SheetShape("CellsOfDistinctShortFormulas", 0,
                   [=] {
                       return RowsOfTen(n, [](std::size_t i) {
                           return "<c><f>A1+" + std::to_string(i) + "</f></c>";
                       });
                   }),
        // Neighbours of short formulas that differ: each cell's converted text is its own, held a
        // byte a unit where it is plain, and its text's record is all that it costs beside.
        SheetShape("CellsOfDistinctShortFormulasWithReferences", 0,
                   [=] {
                       return RowsOfTen(n, [](std::size_t i) {
                           return "<c r=\"" + CellName(i) + "\"><f>A1+" + std::to_string(i) +
                                  "</f></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctShortFormulasWithValues", 0,
                   [=] {
                       // The stored value is the number in the formula, so both differ from cell
                       // to cell and neither can be held once for many.
                       return RowsOfTen(n, [](std::size_t i) {
                           const std::string number = std::to_string(i);
                           return "<c><f>A1+" + number + "</f><v>" + number + "</v></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctSumsOfNumbers", 0,
                   [=] {
                       return RowsOfTen(n, [](std::size_t i) {
                           const std::string number = std::to_string(i);
                           return "<c><f>" + number + "+" + number + "</f></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctShortCalls", 0,
                   [=] {
                       return RowsOfTen(n, [](std::size_t i) {
                           return "<c><f>SUM(A1:B2)+" + std::to_string(i) + "</f></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctReferences", 0,
                   [=] {
                       // The whole formula is one reference, and its row is the cell's number plus
                       // 1. Past 1,048,576 it no longer names a row of a sheet, so at a large n
                       // both references and texts that are none are read.
                       return RowsOfTen(n, [](std::size_t i) {
                           return "<c><f>A" + std::to_string(i + 1) + "</f></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctShortStringFormulas", 0,
                   [=] {
                       return RowsOfTen(n, [](std::size_t i) {
                           return "<c t=\"str\"><f>\"x\"&amp;" + std::to_string(i) + "</f></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctShortFormulasThatDoNotParse", 0,
                   [=] {
                       // The plus sign at the end leaves the formula without its last operand, so
                       // it does not parse. The texts still differ, so a failure cannot be
                       // remembered for one and used for the next.
                       return RowsOfTen(n, [](std::size_t i) {
                           return "<c><f>A1+" + std::to_string(i) + "+</f></c>";
                       });
                   }),
        SheetShape("CellsOfDistinctShortMasters", 0,
                   [=] {
                       // Every cell is a master of an index and a range of its own, and nothing
                       // follows it. What is noted for later followers is thus never used, and
                       // grows with the cells unless it is kept small.
                       return RowsOfTen(n, [](std::size_t i) {
                           return "<c><f t=\"shared\" ref=\"" + CellName(i) + "\" si=\"" +
                                  std::to_string(i) + "\">A1+" + std::to_string(i) + "</f></c>";
                       });
                   }),
        SheetShape("WideRowsOfDistinctShortFormulas", 0,
                   [=] {
                       std::string rows;
                       // The rows are as wide as a sheet allows, and the last takes what is left:
                       // 20,000 cells make one row of 16,384 and one of 3,616.
                       for (std::size_t first = 0; first < n; first += 16'384) {
                           std::string cells;
                           for (std::size_t i = first; i < std::min(n, first + 16'384); ++i) {
                               cells += "<c><f>A1+" + std::to_string(i) + "</f></c>";
                           }
                           rows += Row(cells);
                       }
                       return SheetData(rows);
                   }),
        Shape("IdenticalRuns", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row("<c t=\"s\"><v>0</v></c>")),
                                  .sharedStrings = Repeat(
                                      "<si>" + Repeat("<r><t>x</t></r>", 100) + "</si>", n / 16)}
                      .Package();
              }),
        Shape("IdenticalRelationships", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row(a1)),
                                  .sheetRelationships = Repeat(link, n / 2)}
                      .Package();
              }),
        Shape("IdenticalContentTypes", 0,
              [=] {
                  return WithinPart(Workbook{.sheet = SheetData(Row(a1))}.Parts(),
                                    "[Content_Types].xml",
                                    Repeat("<Default Extension=\"x\" ContentType=\"y\"/>", n / 2));
              }),
        Shape("IdenticalThemeColors", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row(a1)),
                                  .colorScheme = Repeat("<dk1><srgbClr val=\"000000\"/></dk1>", n)}
                      .Package();
              }),
        Shape("IdenticalSheetEntries", 0,
              [=] {
                  return Workbook{
                      .sheet = SheetData(Row(a1)),
                      .sheetList = Repeat(R"(<sheet name="Data" r:id="sheet"/>)", n / 2)}
                      .Package();
              }),
        {"SheetNamesOfIdenticalEntries", 0,
         [=] {
             // This entry is written out by hand, since its request lists the names of the sheets
             // where Shape would import. Its package size is left null, as nothing notes it here,
             // so a user of the list must check for that. The package is built while the request
             // is prepared, so its cost stays out of the run.
             return Request(
                 [package = Workbook{.sheet = SheetData(Row(a1)),
                                     .sheetList = Repeat(R"(<sheet name="Data" r:id="sheet"/>)", n)}
                                .Package()] { return ListSheetNames(package); });
         }},
        {"SheetNamesByTurns", 0,
         [=] {
             return Request(
                 [package = Workbook{.sheet = SheetData(Row(a1)),
                                     .sheetList = Repeat(R"(<sheet name="Data" r:id="sheet"/>)"
                                                         R"(<sheet name="Other"/>)",
                                                         n / 2)}
                                .Package()] { return ListSheetNames(package); });
         }},
        // External links that name two parts by turns.
        Shape("ExternalLinksByTurns", 0,
              [=] {
                  // The formula asks for book 3. The references alternate from the first part, so
                  // the third is that part again, and finding it means counting through the turns.
                  std::vector<ZipMember> parts =
                      Workbook{.sheet = SheetData(Row("<c><f>[3]S!A1</f></c>")),
                               .externalBook = "b"}
                          .Parts();
                  // The second link is a copy of the first under another name, with relationships
                  // of its own that lead to c instead of b. Both of its parts are needed, since a
                  // link reaches its target through its relationships.
                  parts.push_back({"xl/link2.xml", FindMember(parts, "xl/link.xml").content});
                  parts.push_back({"xl/_rels/link2.xml.rels",
                                   ReplaceAll(FindMember(parts, "xl/_rels/link.xml.rels").content,
                                              "Target=\"b\"", "Target=\"c\"")});
                  // The references into `parts` are taken only now, after the two additions.
                  // Adding to a vector may move its members, which would leave an earlier
                  // reference pointing at nothing.
                  std::string& related = FindMember(parts, "xl/_rels/workbook.xml.rels").content;
                  related.insert(related.rfind("</"),
                                 Relationship("link2", "externalLink", "link2.xml"));
                  std::string& workbook = FindMember(parts, "xl/workbook.xml").content;
                  // The one reference that the builder wrote becomes n / 2 pairs of link and
                  // link2. The text is replaced where it stands, so the references stay inside
                  // their list.
                  workbook = ReplaceAll(workbook, R"(<externalReference r:id="link"/>)",
                                        Repeat(R"(<externalReference r:id="link"/>)"
                                               R"(<externalReference r:id="link2"/>)",
                                               n / 2));
                  return Zip(parts);
              }),
        // Long and many attributes.
        SheetShape("LongUnknownAttribute", 0,
                   [=] {
                       return SheetData(
                           Row("<c zz=\"" + std::string(n * 25, 'x') + "\"><v>1</v></c>"));
                   }),
        SheetShape("LongKnownAttribute", 0,
                   [=] {
                       // The value is a long row of zeros, which is the number 0, so the format is
                       // a real one and the whole length has to be read to know it.
                       return SheetData(
                           Row("<c s=\"" + std::string(n * 25, '0') + "\"><v>1</v></c>"));
                   }),
        // Long values of attributes that are read as numbers, references, ranges or names.
        SheetShape("LongKnownAttributeOfOnes", 0,
                   [=] {
                       // The same length in ones is no number that a format index can hold, so the
                       // reader must stop counting before it overflows and still come to the code
                       // 0.
                       return SheetData(
                           Row("<c s=\"" + std::string(n * 25, '1') + "\"><v>1</v></c>"));
                   }),
        SheetShape("LongCellReference", 0,
                   [=] {
                       // The zeros stand before the 1, so the reference is A1 once they are read.
                       // It cannot be judged by its first characters.
                       return SheetData(
                           Row("<c r=\"A" + std::string(n * 25, '0') + "1\"><v>1</v></c>"));
                   }),
        SheetShape("LongRowNumber", 0,
                   [=] {
                       return SheetData("<row r=\"" + std::string(n * 25, '0') +
                                        "1\"><c><v>1</v></c></row>");
                   }),
        SheetShape("LongCellType", 0,
                   [=] {
                       return SheetData(
                           Row("<c t=\"" + std::string(n * 25, 's') + "\"><v>1</v></c>"));
                   }),
        SheetShape("LongFormulaRange", 0,
                   [=] {
                       return SheetData(Row("<c><f t=\"shared\" si=\"0\" ref=\"A1:" +
                                            std::string(n * 25, '0') + "B2\">1+1</f></c>"));
                   }),
        // A value that a parser keeps as text is held packed until its tag ends, and reaches the
        // parser in pieces.
        StylesShape("LongNumberFormatCode",
                    [=] {
                        return "<numFmts><numFmt numFmtId=\"164\" formatCode=\"" +
                               std::string(n * 25, '0') + "\"/></numFmts>";
                    }),
        // Past its first characters, a value that a parser keeps as text is held apart from the
        // reader (the references and line ends are few: the reader under Wine takes long over
        // them), and reaches the parser once: a code waits deflated until a cell format names
        // it, a font keeps the beginning of its name, and a relationship or a content type is read
        // as it starts.
        StylesShape("LongNumberFormatCodeOfReferences",
                    [=] {
                        // One group is 14 characters in the XML and five once read: the reference
                        // to 0, the line end and the tab, which each become a blank in an
                        // attribute, and the ampersand. The text therefore changes its length on
                        // the way, and pieces cannot be cut by counting the bytes of the file.
                        return "<numFmts><numFmt numFmtId=\"164\" formatCode=\"" +
                               Repeat("0&#48;\r\n\t&amp;", n / 4) + "\"/></numFmts>";
                    }),
        StylesShape("LongNumberFormatCodeOfSectionsShown",
                    [=] {
                        return "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.00;" +
                               std::string(n * 25, 'x') +
                               "\"/></numFmts><cellXfs><xf numFmtId=\"164\"/></cellXfs>";
                    }),
        // A value that a reader only parses, as a number, a name or a colour, reaches it as a short
        // text that it reads alike.
        StylesShape("LongFontSize",
                    [=] {
                        return "<fonts><font><sz val=\"1." + std::string(n * 25, '0') +
                               "\"/></font></fonts>";
                    }),
        StylesShape("LongColorOfAFont",
                    [=] {
                        return "<fonts><font><color rgb=\"" + std::string(n * 25, 'F') +
                               "\" tint=\"0." + std::string(n * 25, '0') + "\"/></font></fonts>";
                    }),
        SheetShape("LongRowHeight", 0,
                   [=] {
                       // The zeros are in front, so the height is 12. A reader that takes only the
                       // beginning of a long number would find 0.
                       return SheetData("<row r=\"1\" ht=\"" + std::string(n * 25, '0') +
                                        "12\" customHeight=\"1\">" + a1 + "</row>");
                   }),
        SheetShape("LongLinkId", 0,
                   [=] {
                       // The hyperlink names an id that this shape gives no relationship for, so
                       // the long text is compared and nothing is found.
                       return SheetData(Row(a1)) + "<hyperlinks><hyperlink ref=\"A1\" r:id=\"" +
                              std::string(n * 25, 'x') + "\"/></hyperlinks>";
                   }),
        StylesShape("LongFontName",
                    [=] {
                        return "<fonts><font><name val=\"" + std::string(n * 25, 'F') +
                               "\"/></font></fonts>";
                    }),
        Shape("LongContentTypePartName", 0,
              [=] {
                  return WithinPart(Workbook{.sheet = SheetData(Row(a1))}.Parts(),
                                    "[Content_Types].xml",
                                    "<Override PartName=\"/" + std::string(n * 25, 'p') +
                                        "\" ContentType=\"t\"/>");
              }),
        // An internal target is resolved a piece at a time, and a long result is a part's name
        // only by its beginning.
        Shape("LongSheetTargetThatNamesTheSheet", 0,
              [=] {
                  // The step up after the long folder takes it away again, so the path comes to
                  // worksheets/sheet1.xml, which exists, and the code is 0. The long folder has to
                  // be passed over rather than cut short.
                  return WithSheetTarget(
                      "worksheets/" + std::string(n * 25, 'y') + "/../sheet1.xml", a1);
              }),
        Shape("LongSheetTargetOfClimbs", 0,
              [=] {
                  // Each a/../ goes down and up again, five characters at a time, so the path is
                  // 25 n long and ends where it began. The depth never grows beyond one folder.
                  return WithSheetTarget("worksheets/" + Repeat("a/../", n * 5) + "sheet1.xml",
                                         a1);
              }),
        Shape("LongSheetTargetThatNamesNoPart", 9,
              [=] {
                  // The long folder is never left: the climb undoes only the worksheets behind it.
                  // The path keeps its long beginning and names no part, so the code is 9, unlike
                  // the two above.
                  return WithSheetTarget(
                      std::string(n * 25, 'x') + "/./worksheets/../worksheets/sheet1.xml", a1);
              }),
        // The names are given a piece at a time into the list.
        {"LongSheetNameListed", 0,
         [=] {
             return Request([package = Workbook{.sheet = SheetData(Row(a1)),
                                                .sheetList = "<sheet name=\"" +
                                                             std::string(n * 25, 'S') +
                                                             "\" r:id=\"sheet\"/>"}
                                           .Package()] { return ListSheetNames(package); });
         }},
        // Many sheets: an import keeps only the one that it reads, and the list of names keeps
        // those past a total in groups, about what they cost in the package.
        Shape("SheetEntriesOfLongDistinctNames", 0,
              [=] {
                  // The first entry has a short name and a real relationship and the long ones
                  // come after it, so an import that reads the first sheet can drop the names
                  // behind it.
                  return Workbook{.sheet = SheetData(Row(a1)),
                                  .sheetList = R"(<sheet name="S0" r:id="sheet"/>)" +
                                               LongDistinctSheetNames(n / 50)}
                      .Package();
              }),
        {"SheetNamesOfLongDistinctNames", 0,
         [=] {
             return Request([package = Workbook{.sheet = SheetData(Row(a1)),
                                                .sheetList = LongDistinctSheetNames(n / 50)}
                                           .Package()] { return ListSheetNames(package); });
         }},
        Shape("SheetEntriesOfShortDistinctNames", 0,
              [=] {
                  std::string sheets;
                  for (std::size_t i = 0; i < n; ++i) {
                      sheets += "<sheet name=\"s" + std::to_string(i) + "\" r:id=\"sheet\"/>";
                  }
                  return Workbook{.sheet = SheetData(Row(a1)), .sheetList = sheets}.Package();
              }),
        Shape("SheetEntriesOfDistinctRelationships", 0,
              [=] {
                  std::string sheets;
                  std::string related;
                  // The entries have an id each, and there is a relationship for each id, all to
                  // the one sheet part. Both lists grow together, which the shapes that share the
                  // id sheet do not try.
                  for (std::size_t i = 0; i < n / 4; ++i) {
                      const std::string id = "r" + std::to_string(i);
                      sheets += "<sheet name=\"s" + std::to_string(i) + "\" r:id=\"" + id + "\"/>";
                      related += Relationship(id, "worksheet", "worksheets/sheet1.xml");
                  }
                  return WithinPart(
                      Workbook{.sheet = SheetData(Row(a1)), .sheetList = sheets}.Parts(),
                      "xl/_rels/workbook.xml.rels", related);
              }),
        Shape("LongRelationshipTarget", 0,
              [=] {
                  // The sheet has no hyperlink, so the long target is read but never shown. The
                  // next shape has the same relationship and a link that names it.
                  return Workbook{
                      .sheet = SheetData(Row(a1)),
                      .sheetRelationships = Relationship(
                          "x", "hyperlink", "http://x/" + std::string(n * 25, 'y'), true)}
                      .Package();
              }),
        // A link's long target goes into the block a piece at a time.
        Shape("LongRelationshipTargetShown", 0,
              [=] {
                  return Workbook{
                      .sheet = SheetData(Row(a1)) +
                               R"(<hyperlinks><hyperlink ref="A1" r:id="x"/></hyperlinks>)",
                      .sheetRelationships = Relationship(
                          "x", "hyperlink", "http://x/" + std::string(n * 25, 'y'), true)}
                      .Package();
              }),
        // The reader gives such a value in pieces: a relationship, a sheet's entry and a format
        // keep it packed, and a content type's part name only its beginning.
        Shape("LongRelationshipId", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row(a1)),
                                  .sheetRelationships = Relationship(
                                      std::string(n * 25, 'x'), "hyperlink", "http://x/", true)}
                      .Package();
              }),
        // A book's target is decoded and kept packed, and comes whole only for a formula.
        Shape("LongExternalBookTarget", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row(a1)),
                                  .externalBook = std::string(n * 25, 'y') + ".xlsx"}
                      .Package();
              }),
        // References point at a long book, which the printer writes into the formula's packed
        // text a piece at a time, however many name it.
        Shape("LongExternalBookNamed", 0,
              [=] { return WithBooksNamed({std::string(n * 25, 'y') + ".xlsx"}, Row("<c><f>[1]S!A1</f></c>")); }),
        Shape("LongExternalBookNamedManyTimes", 0,
              [=] {
                  std::string formula = "[1]S!A1";
                  // The formula comes to ten references, from row 1 to row 10. The book's name is
                  // a tenth as long as in the shape before it, so the text with the name written
                  // out ten times is about as long.
                  for (int row = 2; row <= 10; ++row) formula += "+[1]S!A" + std::to_string(row);
                  return WithBooksNamed({std::string(n * 25 / 10, 'y')},
                                        Row("<c><f>" + formula + "</f></c>"));
              }),
        Shape("LongExternalBooksNamed", 0,
              [=] {
                  // Three books of a third of the length each are named in three ways: by a cell,
                  // by a range, and in quotes, which the blank in the sheet's name calls for. The
                  // names differ in their letters, so a mix-up of the books would change the text.
                  return WithBooksNamed({std::string(n * 25 / 3, 'x'), std::string(n * 25 / 3, 'y'),
                                         std::string(n * 25 / 3, 'z')},
                                        Row("<c><f>[1]S!A1+[2]S!A1:B2+'[3]S p'!A1</f></c>"));
              }),
        Shape("LongSheetName", 0,
              [=] {
                  return Workbook{.sheet = SheetData(Row(a1)),
                                  .sheetList = "<sheet name=\"" + std::string(n * 25, 'S') +
                                               "\" r:id=\"sheet\"/>"}
                      .Package();
              }),
        StylesShape("LongNumberFormatCodeShown",
                    [=] {
                        return "<numFmts><numFmt numFmtId=\"164\" formatCode=\"&quot;" +
                               std::string(n * 25, 'x') +
                               "&quot;\"/></numFmts><cellXfs><xf/><xf numFmtId=\"164\"/></cellXfs>";
                    }),
        // A long code that a cell shows is read a piece at a time and held packed: the cache holds
        // its records and what shows a value without them, the block gets its text a piece at a
        // time, and a rendering stops once it is longer than a block holds.
        StylesShape("LongLiteralNumberFormatShown",
                    [=] { return LongFormat(std::string(n * 25, '-')); }),
        StylesShape("LongEscapedNumberFormatShown",
                    [=] { return LongFormat(Repeat("\\x", n * 25 / 2)); }),
        StylesShape("LongEscapedLiteralNumberFormatShown",
                    [=] { return LongFormat(Repeat("\\-", n * 25 / 2)); }),
        StylesShape(
            "LongQuotedNumberFormatInColorShown",
            [=] { return LongFormat("[Red]&quot;" + std::string(n * 25, 'x') + "&quot;"); }),
        StylesShape("LongQuotedNumberFormatBetweenDigitsShown",
                    [=] { return LongFormat("0&quot;" + std::string(n * 25, 'x') + "&quot;0"); }),
        StylesShape("LongHashPlaceholdersShown",
                    [=] { return LongFormat(std::string(n * 25, '#')); }),
        Shape("LongZeroPlaceholdersShown", 9,
              [=] {
                  // Each 0 in a code shows a digit even where the number has none, so the value 1
                  // comes out as long as the code, more than can be returned, and the code is 9.
                  // The row of # just above shows nothing for missing digits and so gives 0.
                  return Workbook{.sheet = SheetData(Row(NumberCell("A1", "1", 1))),
                                  .styles = LongFormat(std::string(n * 25, '0'))}
                      .Package();
              }),
        Shape("LongCurrencySymbolShown", 9,
              [=] {
                  return Workbook{.sheet = SheetData(Row(NumberCell("A1", "1", 1))),
                                  .styles = LongFormat("[$" + std::string(n * 25, 's') + "-407]0")}
                      .Package();
              }),
        Shape("LongDateCodeShown", 9,
              [=] {
                  // The slash is shown and each d gives the day again, so the text grows with the
                  // code and the result is 9. In the next shape the one d is followed by paddings,
                  // which show little for their length.
                  return Workbook{.sheet = SheetData(Row(NumberCell("A1", "1", 1))),
                                  .styles = LongFormat(Repeat("d/", n * 25 / 2))}
                      .Package();
              }),
        StylesShape("LongDateCodeShowingLittle",
                    [=] { return LongFormat("d" + Repeat("_x", n * 25 / 2)); }),
        Shape("LongNumberFormatCodeShownByManyCells", 0,
              [=] {
                  std::string rows;
                  // 1,000 cells share one format of one long code, so what is read from the code
                  // must serve them all. To read it again for each cell would cost 1,000 times its
                  // length.
                  for (int r = 0; r < 100; ++r) {
                      rows += Row(Repeat("<c s=\"1\"><v>7</v></c>", 10));
                  }
                  return Workbook{
                      .sheet = SheetData(rows),
                      .styles = LongFormat("0&quot;" + std::string(n * 25, 'x') + "&quot;0")}
                      .Package();
              }),
        Shape("LongNumberFormatCodeOfManyCellFormats", 0,
              [=] {
                  std::string cells;
                  // There are again 1,000 cells, but each has its own cell format, from 1 to
                  // 1,000, and all of these name the one code. A cache that goes by the cell
                  // format would hold the long code 1,000 times. The count must agree with the
                  // number of formats asked for below.
                  for (int i = 1; i <= 1000; ++i) {
                      cells += "<c s=\"" + std::to_string(i) + "\"><v>7</v></c>";
                  }
                  return Workbook{
                      .sheet = SheetData(Row(cells)),
                      .styles = LongFormat("0&quot;" + std::string(n * 25, 'x') + "&quot;0", 1000)}
                      .Package();
              }),
        StylesShape(
            "LongFontIndex",
            [=] { return "<cellXfs><xf fontId=\"" + std::string(n * 25, '0') + "\"/></cellXfs>"; }),
        SheetShape("LongAttributeName", kLongNameCode,
                   [=] {
                       return SheetData(
                           Row("<c " + std::string(n * 25, 'z') + "=\"1\"><v>1</v></c>"));
                   }),
        SheetShape("ManyUnknownAttributes", 0, [=] { return ManyAttributes(n); }),
        SheetShape("ManyMediumUnknownAttributes", 0,
                   [=] {
                       // n / 40 attributes of 1,000 characters are about as much text as the
                       // single long values have, in pieces of a middle length.
                       std::string cell = "<c";
                       const std::string value = "=\"" + std::string(1000, 'x') + "\"";
                       for (std::size_t i = 0; i < n / 40; ++i) {
                           cell += " a" + std::to_string(i) + value;
                       }
                       return SheetData(Row(cell + "><v>1</v></c>"));
                   }),
        // Declarations of namespaces on one tag, which no name or few names use.
        Shape("DeclarationsOnTheRoot", 0,
              [=] {
                  return DeclaringSheet(Declarations(n, "u"),
                                        SheetData(Row(NumberCell("A1", "1"))));
              }),
        SheetShape("DeclarationsOnARow", 0,
                   [=] {
                       return SheetData("<row r=\"1\"" + Declarations(n, "u") +
                                        "><c r=\"A1\"><v>1</v></c></row>");
                   }),
        SheetShape(
            "DeclarationsOnACell", 0,
            [=] { return SheetData(Row("<c r=\"A1\"" + Declarations(n, "u") + "><v>1</v></c>")); }),
        SheetShape("DeclarationsOnARowAgainOnItsCell", 0,
                   [=] {
                       // The same prefixes are declared twice, so within the cell p7 stands for w7
                       // and no longer for u7. The attribute and the element that use it are
                       // resolved by the inner one. This takes more than 14 for n, or p7 would not
                       // be declared.
                       return SheetData("<row r=\"1\"" + Declarations(n / 2, "u") + "><c r=\"A1\"" +
                                        Declarations(n / 2, "w") +
                                        " p7:s=\"1\"><v>1</v><p7:z/></c></row>");
                   }),
        Shape("DeclarationsThatRowsUse", 0,
              [=] { return DeclaringSheet(Declarations(n, "u"), RowsThatUsePrefixes(n)); }),
        Shape("DeclarationsOfTheSheetsNamespace", 0,
              [=] {
                  // All the prefixes stand for the sheet's own namespace, so the names are not
                  // numbered. The count is given twice and must be the same, since the rows use
                  // prefixes up to it.
                  return DeclaringSheet(Declarations(n, kMainNamespace, false),
                                        RowsInPrefixesOfTheSheet(n));
              }),
        // Declarations of long names that differ a little, and of long prefixes.
        Shape("DeclarationsOfLongNamesOnTheRoot", 0,
              [=] {
                  return DeclaringSheet(LongDeclarations(n / 16, 1000, 0),
                                        SheetData(Row(NumberCell("A1", "1"))));
              }),
        Shape("DeclarationsOfLongNamesThatRowsUse", 0,
              [=] {
                  // The two counts have to agree here as well. The names differ in the middle,
                  // after 1,000 equal characters and before about as many, so neither end tells
                  // them apart.
                  return DeclaringSheet(LongDeclarations(n / 32, 2000, 1),
                                        RowsThatUsePrefixes(n / 32));
              }),
        SheetShape("DeclarationsOfLongerNamesOnACell", 0,
                   [=] {
                       return SheetData(Row("<c r=\"A1\"" + LongDeclarations(n / 320, 20'000, 2) +
                                            "><v>1</v></c>"));
                   }),
        Shape("DeclarationsOfLongNamesByTurns", 0,
              [=] {
                  // Only nine names exist for all the prefixes, so they could be held once each,
                  // although no two neighbours are equal.
                  return DeclaringSheet(LongDeclarations(n / 16, 1000, 2, 9),
                                        SheetData(Row(NumberCell("A1", "1"))));
              }),
        Shape("DeclarationsOfLongPrefixes", 0,
              [=] {
                  // Now the prefixes are long, 1,000 characters that differ at their ends, and the
                  // names are short. The order of the last two arguments matters: 0 means no turns
                  // of the names, and 1,000 is the length of the prefixes.
                  return DeclaringSheet(LongDeclarations(n / 16, 100, 2, 0, 1000),
                                        SheetData(Row(NumberCell("A1", "1"))));
              }),
        SheetShape("LongNamespace", 0,
                   [=] {
                       return SheetData(
                           Row("<c xmlns:p=\"" + std::string(n * 25, 'x') + "\"><v>1</v></c>"));
                   }),
        // Long tokens of other kinds, in places that no reader reads.
        SheetShape(
            "LongElementName", kLongNameCode,
            [=] { return SheetData(Row("<c><v>1</v><" + std::string(n * 25, 'z') + "/></c>")); }),
        SheetShape("LongNamespacePrefix", kLongNameCode,
                   [=] {
                       const std::string prefix(n * 25, 'p');
                       // The element declares the very prefix that its own name uses, which XML
                       // allows, as a tag's declarations hold for its own name. The reader must
                       // have the whole tag before it knows the namespace. The prefix appears
                       // twice, so this text is twice as long as the others.
                       return SheetData(Row("<c><v>1</v><" + prefix + ":z xmlns:" + prefix +
                                            "=\"urn:z\"/></c>"));
                   }),
        SheetShape(
            "LongWhiteSpaceInTag", 0,
            [=] { return SheetData(Row("<c" + std::string(n * 25, ' ') + "><v>1</v></c>")); }),
        SheetShape("LongComment", 0,
                   [=] {
                       return SheetData(
                           Row("<c><v>1</v><!--" + std::string(n * 25, 'x') + "--></c>"));
                   }),
        SheetShape(
            "LongDashedComment", 0,
            [=] { return SheetData(Row("<c><v>1</v><!--" + Repeat("-x", n * 12) + "--></c>")); }),
        SheetShape("LongUnknownAttributeOfLineEnds", 0,
                   [=] {
                       // Each pair of characters becomes one blank when the attribute is read, so
                       // the value is half as long as its source.
                       return SheetData(
                           Row("<c zz=\"" + Repeat("\r\n", n * 12) + "\"><v>1</v></c>"));
                   }),
        SheetShape("LongProcessingInstruction", 0,
                   [=] {
                       return SheetData(
                           Row("<c><v>1</v><?zz " + std::string(n * 25, 'x') + "?></c>"));
                   }),
        SheetShape("LongCharacterData", 0,
                   [=] {
                       return SheetData(Row("<c><v>1</v><zz><![CDATA[" + std::string(n * 25, 'x') +
                                            "]]></zz></c>"));
                   }),
        SheetShape("LongText", 0,
                   [=] {
                       return SheetData(
                           Row("<c><v>1</v><zz>" + std::string(n * 25, 'x') + "</zz></c>"));
                   }),
    };
    // Every list that an index names, with tiny items in each order.
    for (const IndexedList& list : IndexedLists()) {
        // The inner loop crosses every list with every order, ten lists and five orders, so 50
        // shapes are added. A new list or order is tried against all the others without further
        // code.
        for (const ItemOrder& order : kItemOrders) {
            // The list and the order are copied into the function, because the lists are a
            // temporary that ends with this loop, while the shape is prepared later. The code is 0
            // for all, whether or not the order gives the item that the package names.
            shapes.push_back(
                Shape(std::string("Tiny") + list.name + order.name, 0,
                      [list, order, n] { return list.package(order.items(list.a, list.b, n)); }));
        }
    }
    return shapes;
}

}  // namespace Testing
