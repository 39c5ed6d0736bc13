// The sheet model. To its readers the sheet is a rectangular grid from A1 on, but it holds only the
// cells that the worksheet mentions; RowReader fills in the others.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formulas/tree/cell_address.h"
#include "import/model/cell_store.h"
#include "import/model/column_widths.h"
#include "import/model/external_books.h"
#include "import/model/record_table.h"
#include "import/model/repeating_runs.h"
#include "import/model/run_list.h"
#include "import/model/string_item.h"
#include "import/model/workbook.h"
#include "text/a1_reference.h"
#include "text/arena.h"
#include "text/chunked_text.h"
#include "text/packed_text.h"

namespace TextFilters::Import {

struct PageSetup {
    struct Size {
        std::uint32_t width;
        std::uint32_t height;
    };

    // The paper as the page lies on it.
    Size OrientedSize() const {
        return orientation == Orientation::Landscape ? Size{paper.height, paper.width} : paper;
    }

    Size paper{11906, 16838};  // A4
    Orientation orientation = Orientation::Portrait;
    std::uint16_t margins[kSideCount] = {1134, 1134, 1134, 1134};
};

struct RowProperties {
    std::int32_t number = 0;                    // from 1; 0 when not given
    std::optional<std::uint16_t> customHeight;  // twips
};

// The row or column that a coordinate of a reference or a row number gives a cell: itself, and 0
// for one before the first.
inline std::size_t PlaceOf(std::int32_t coordinate) {
    return static_cast<std::size_t>(std::max(coordinate, 0));
}

// All that the block shows of an empty cell: its layout but the row's height, the font of its text
// (none where it takes the sheet's), its paragraph's alignment and indent, whether it counts as a
// value, and the number format that the host is told of. Empty cells alike in these are one kind,
// whatever else their formats hold.
struct EmptyCellLook {
    static EmptyCellLook Of(const CellFormat* format, CellValueType type);

    CellInfo layout;
    FontId font = kNoFont;
    std::uint16_t leftIndent = 0;
    HorizontalAlignment alignment = HorizontalAlignment::General;
    CellValueType type = CellValueType::NotSet;  // one of those that an empty cell shows alike
    const HashedString* numberFormat = nullptr;
};

template <>
struct RecordIdentity<EmptyCellLook> {
    static std::uint64_t Hash(const EmptyCellLook& look);
    static bool Same(const EmptyCellLook& a, const EmptyCellLook& b);
};

// A formula whose R1C1 text is not kept but converted again as its block is written: its text as
// the file gives it, in the document's store of sources, the place of its cell, the length of what
// it converts to, and the formula's number.
struct FormulaSource {
    StringItem text;
    ExcelFormulas::CellPosition own;
    std::uint32_t length = 0;
    std::uint32_t formula = 0;
};

// A formula's R1C1 text, and its hash as a text block's table of strings finds it. Each cell of a
// sheet of short formulas that differ holds one, so the few that have a source find it by their
// number instead.
struct FormulaText {
    StringItem text;  // in the workbook's store, or borrowed; empty where there is a source
    std::uint64_t hash = 0;
};
static_assert(sizeof(FormulaText) == 24);

class ImportedDocument {
public:
    explicit ImportedDocument(const Fonts& fonts,
                              std::size_t cellsHeldPlain = CellStore::kCellsHeldPlain)
        : columnWidths(fonts), cells_(cellsHeldPlain), textsBeforePlaced_(cellsHeldPlain / 16) {}

    // Positions only ever move on: a number or a reference that lies behind takes the next place.
    // The rows that a row skips get its height too.
    void StartRow(const RowProperties& properties);
    Cell& NextCell(const A1Reference& reference, const CellFormat* format, CellValueType type);
    // How StartRow and NextCell move the count of rows and the next column, for a reader that
    // places cells ahead of the document.
    static std::size_t RowsOnStart(std::size_t rows, std::int32_t number) {
        return std::max(rows + 1, PlaceOf(number));
    }
    static void MoveTo(const A1Reference& reference, std::size_t& rows, std::size_t& nextColumn) {
        if (!reference.IsComplete()) return;
        nextColumn = std::max(nextColumn, PlaceOf(reference.column));
        rows = std::max(rows, PlaceOf(reference.row) + 1);
    }

    // As `count` calls of NextCell, the later ones without a reference, whose cells are to stay
    // empty. At least one.
    void AddEmptyCells(const A1Reference& first, const CellFormat* format, CellValueType type,
                       std::uint64_t count);

    // To the newest cell.
    void AppendCellText(const StringItem& item);
    // Whether the cells to come are packed, with their short texts in place, so that those need
    // live only until their row ends.
    bool PacksCells() const { return cells_.Packs(); }

    std::uint32_t AddFormula(const FormulaText& formula);
    // Of a formula that is converted again from `source`, a text of FormulaSources, as its block
    // is written.
    std::uint32_t AddFormula(const FormulaSource& source, std::uint64_t hash);
    // The sources of such formulas, kept as they stand and packed in groups long enough that
    // sources which differ a little cost little more than one.
    StringStore& FormulaSources() { return formulaSources_; }
    const StringStore& FormulaSources() const { return formulaSources_; }
    // Of a formula that is converted again from `source`, a text of FormulaSources, at the place
    // of each cell that holds it, as its block is written. Copies of one source in many cells
    // give texts that differ in each relative reference; so held, they cost a cell no more than a
    // formula that they share. Such a number is no index of Formula.
    std::uint32_t AddPlacedFormula(const StringItem& source);
    static bool IsPlaced(std::uint32_t number) { return number >= kFirstPlaced; }
    // The sheet keeps this many formulas' texts of its own before it places formulas.
    std::size_t TextsBeforePlaced() const { return textsBeforePlaced_; }
    // Of a text that outlives the document, such as a literal.
    std::uint32_t AddFormula(std::u16string_view borrowed) {
        return AddFormula({StringItem::Borrowed(borrowed), HashedString(borrowed).hash});
    }

    // These two ignore what does not lie wholly inside the grid as it is at that time. A range
    // merged `count` times is held once.
    void AddMergedRange(const A1Range& range, std::uint64_t count = 1);
    void SetHyperlink(const A1Reference& cell, BorrowedText borrowedTarget);

    // As a cell with content at this row and column would, for a cell that the document does not
    // keep: one beyond the columns of any table, where content only makes the sheet too wide.
    void ExtendTo(std::size_t row, std::size_t column);
    // Whether content lies beyond the columns of any table, so that the sheet can only fail.
    bool IsTooWide() const { return extendedColumns_ > Cell::kMostColumns; }

    // Ends the row's newest cell, whose texts may be short-lived: nothing changes it after this.
    void EndRow() { EndCell(); }

    // Trims the rows and columns at the end that have no content; a merge keeps its rows.
    void Finish();

    std::size_t rowCount() const { return rowCount_; }
    std::size_t columnCount() const { return columnCount_; }

    // At most this many cells are covered by a merge.
    std::uint64_t CoveredCellLimit() const;

    const FormulaText& GetFormula(const Cell& cell) const { return Formula(cell.formula); }
    // By the number that AddFormula gave.
    const FormulaText& Formula(std::uint32_t number) const { return formulas_[number - 1]; }
    // The source of the formula of this number, where it is converted again; else nullptr.
    const FormulaSource* SourceOf(std::uint32_t number) const {
        if (sourcesOfFormulas_.empty() || !Formula(number).text.empty()) return nullptr;
        return FindSource(number);
    }
    // The length of the formula's text.
    std::size_t LengthOf(std::uint32_t number) const {
        const FormulaSource* source = SourceOf(number);
        return source != nullptr ? source->length : Formula(number).text.length();
    }
    // The text of a formula that is converted again, as it was converted when it was read: that
    // conversion gave the same, and so does this one.
    ChunkedText ConvertAgain(const FormulaSource& source, const ExternalBooks& books) const;
    // The text of the placed formula of `cell`, as it was converted when it was read.
    ChunkedText ConvertPlaced(const Cell& cell, const ExternalBooks& books) const;

    PageSetup page;
    ColumnWidths columnWidths;
    std::uint16_t defaultRowHeight = CellInfo::kAutomaticHeight;

private:
    friend class RowReader;

    bool Contains(const A1Reference& cell) const;
    const FormulaSource* FindSource(std::uint32_t number) const;

    ChunkedText ConvertSource(const StringItem& source, const ExcelFormulas::CellPosition& own,
                              const ExternalBooks& books) const;

    // The numbers of placed formulas; a sheet holds fewer formulas than this.
    static constexpr std::uint32_t kFirstPlaced = std::uint32_t{1} << 31;

    // The empty cells of a row: its runs of columns, each of whose kinds repeat a pattern. Rows
    // that have the same runs share one layout.
    struct EmptyRowLayout {
        std::uint32_t firstRun;  // in emptyRuns_
        std::uint32_t runs;
        std::uint64_t hash;
    };

    struct FormatAndType {
        const CellFormat* format;
        std::uint64_t type;
    };

    // Once the newest cell is read whole, it goes to the store, or to the runs when it stays
    // empty.
    void EndCell();
    std::uint32_t KindOf(const CellFormat* format, CellValueType type);
    void AddEmptyRun(std::size_t row, std::size_t column, std::uint64_t count, std::uint32_t kind);
    // The runs of the row that ends become its layout, or go where a row before had the same.
    void EndRowOfRuns();
    std::uint64_t HashOfRowRuns() const;
    bool HasRowRuns(const EmptyRowLayout& layout) const;
    void GrowLayoutSlots();

    // While the sheet is read, the current row is the last one. A part has fewer than 2^30 elements
    // and a reference is below 2^31, so positions fit 32 bits.
    std::size_t rowCount_ = 0;
    std::size_t columnCount_ = 0;
    // The rows and columns that content beyond the cells reaches.
    std::size_t extendedRows_ = 0;
    std::size_t extendedColumns_ = 0;
    std::size_t nextColumn_ = 0;

    CellStore cells_;                     // in reading order, but the empty ones
    Cell* openCell_ = nullptr;            // the newest, while it is read
    std::vector<StringItem> laterTexts_;  // of the newest cell, after its item
    // The rows and columns that the cells with content reach, but the held ones.
    std::size_t contentRows_ = 0;
    std::size_t contentColumns_ = 0;
    // An empty cell of each kind, whose format and type stand for all those of its look.
    std::deque<Cell> emptyKinds_;
    RecordTable<EmptyCellLook> emptyLooks_;  // by the numbers of emptyKinds_, from 1
    RecordTable<FormatAndType> formatsAndTypes_;
    std::vector<std::uint32_t> kindsOfFormats_;  // by the numbers of formatsAndTypes_
    // Of numbers of emptyKinds_: those of the layouts, in their order, and after them those of
    // the current row.
    std::deque<RepeatingRun> emptyRuns_;
    std::deque<std::uint32_t> emptyPatterns_;
    std::size_t rowRunsStart_ = 0;                 // where the runs of the current row start
    std::uint32_t rowOfRuns_ = 0;                  // the current row's
    std::vector<EmptyRowLayout> emptyLayouts_;     // numbered from 1
    std::vector<std::uint32_t> emptyLayoutSlots_;  // open addressing; the size is a power of two
    // The number of each row's layout, 0 for a row without empty cells, up to the last row with
    // some: rows that repeat a pattern of layouts, or of runs of them, cost a block.
    NumberList emptyRows_;
    std::deque<FormulaText> formulas_;
    std::deque<FormulaSource> sourcesOfFormulas_;  // in the order of their formulas' numbers
    StringStore formulaSources_{0, StringStore::kLongestGrouped};
    std::deque<StringItem> placedSources_;  // by the placed formulas' numbers
    std::size_t textsBeforePlaced_;
    // The height of each row, up to the last of its own height; rows without one are automatic.
    NumberList rowHeights_;
    RecordTable<A1Range> mergedRanges_;
    std::vector<std::uint64_t> mergeCounts_;  // how often each was merged
    std::map<std::pair<std::size_t, std::size_t>, BorrowedText> hyperlinks_;  // by row, column
};

}  // namespace TextFilters::Import
