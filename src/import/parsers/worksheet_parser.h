#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/model/imported_document.h"
#include "import/model/paged_list.h"
#include "import/parsers/cell_formula_reader.h"
#include "import/parsers/cell_value_text.h"
#include "import/parsers/cells_past_table.h"
#include "import/parsers/relation_parser.h"
#include "import/parsers/row_texts.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {

// Reads a worksheet into the sheet model, one row at a time. A value that cannot be read is left
// out and does not stop the import.
class WorksheetParser final : public DomFragmentParser {
public:
    WorksheetParser(Workbook& workbook, const Relationships& relationships,
                    ImportedDocument& document)
        : DomFragmentParser(kSpreadsheetMl),
          workbook_(workbook),
          relationships_(relationships),
          document_(document),
          formulas_(workbook, document) {}

private:
    enum class State { Start, Worksheet, SheetData, Done };

    // Of a cell, read once as it starts. A negative style fails when the row is read.
    struct CellAttributes {
        A1Reference reference;
        std::int32_t style = 0;
        const CellFormat* format = nullptr;
        CellValueType type = CellValueType::Number;
    };

    // A cell of the row being read, kept until the row ends: the values that it shows, what its
    // formulas give, and its element while the row may still end inside it. Empty cells, alike and
    // side by side, are one run. Those that hold their element are, in order, the c children that
    // the row keeps.
    struct RowCell {
        explicit RowCell(const CellAttributes& read) : attributes(read), last(read.reference) {}
        CellAttributes attributes;
        A1Reference last;         // of a run: the reference of its last cell
        std::uint64_t count = 1;  // of the cells of a run
        std::size_t firstValue = 0;
        std::size_t values = 0;
        std::uint64_t length = 0;  // of the texts that it shows
        // Its formulas in rowFormulas_, and where in rowText_ their texts begin.
        std::size_t firstFormula = 0;
        std::size_t formulas = 0;
        std::uint32_t textStart = 0;
        bool held = true;  // its element
        // Past the table, where texts and formulas are not kept: whether a value shows, an inline
        // string, and a formula.
        bool showsValue = false;
        bool showsInlineString = false;
        bool showsFormula = false;
        // The strongest kind of result among the formulas that a later one took the place of, as
        // the cell's type follows the first formula that gives text, or else any that gives a
        // number.
        CellFormulaReader::Trial kindReplaced = CellFormulaReader::Trial::Dropped;
    };

    static constexpr std::uint32_t kUnknownLength = UINT32_MAX;
    // A formula of a row's cell, as it ended: what ReadFormula reads of it, with its text in
    // rowText_. Small, as a cell may have millions.
    struct RowFormula {
        enum class Kind : std::uint8_t {
            Plain,     // gives its own cell a formula, and other cells nothing
            Master,    // and leaves an index or a range to others
            Follower,  // takes the formula of its index
            Asking,    // takes that of the first master whose range holds its cell
        };
        A1Range range;
        std::int32_t index = 0;
        std::uint32_t textStart = 0;
        std::uint32_t textEnd = 0;
        Kind kind = Kind::Plain;
        bool hasIndex : 1 = false;
        bool hasRange : 1 = false;
        // Of a plain one or a master, whether TryFormula was asked, and what it found; a follower
        // is tried as it ends, as it gives no kind of result.
        bool isTried : 1 = false;
        // A master that a later one superseded, which counts for nothing, until its cell's formulas
        // are compacted.
        bool dropped : 1 = false;
        CellFormulaReader::Trial tried = CellFormulaReader::Trial::Dropped;
        // Of one tried, the length of the text that it converts to where its cell is, once known
        // and where it is less.
        std::uint32_t length = kUnknownLength;

        // Whether the two give other cells alike, if they have one text.
        bool LeavesAlike(const RowFormula& other) const {
            return other.hasIndex == hasIndex && other.index == index &&
                   other.hasRange == hasRange && other.range == range;
        }
    };

    // Reads the text of a v element of the row's open cell as it arrives, and gives the value to
    // the cell as the element ends.
    class ValueReader final : public DOM::TextCondenser {
    public:
        explicit ValueReader(WorksheetParser& parser) : parser_(parser) {}
        void Start(ValueReading reading) { text_.Start(reading); }
        void Append(std::u16string_view piece) override { text_.Append(piece); }
        bool WantsText() const override { return text_.WantsText(); }
        void Finish(std::u16string& /*text*/) override { parser_.AddValue(text_.Result()); }

    private:
        WorksheetParser& parser_;
        CellValueText text_;
    };

    bool IsFragmentRoot(ElementId id) const override;
    void ProcessFragment(const DOM::Element& root) override;
    bool ProcessChild(const DOM::Element& root, const DOM::Element& child) override;
    bool ProcessDescendant(const DOM::Element& parent, const DOM::Element& grandchild) override;
    Keeping KeepingOf(const DOM::Element& element) override;
    std::optional<std::size_t> TextToKeep(const DOM::Element& element) override;
    void OnOuterStart(const DOM::Element& element) override;
    void OnOuterEnd(ElementId id) override;

    void OnSectionStart(const DOM::Element& element);
    void ReadSheetFormat(const DOM::Element& element);
    void ReadColumn(const DOM::Element& column);
    void ReadRow(const DOM::Element& row);
    Keeping KeepingOfCellChild(const DOM::Element& child);
    Keeping KeepingBelowCellChild(const DOM::Element& element);
    void EndCellFormula(const DOM::Element& element);
    bool RepeatsRecentMaster(const RowFormula& formula, const HeldFormulaText& text) const;
    void ReplaceOwnFormulas(RowCell& cell);
    void DropSupersededMasters(RowCell& cell, RowFormula& formula, const HeldFormulaText& text);
    void DropMaster(RowCell& cell, std::size_t at);
    std::uint64_t KeptLengthOf(const RowCell& cell, RowFormula& formula);
    std::size_t ConvertedLength(const HeldFormulaText& text, const A1Reference& written) const;
    void CountAsKept(std::uint64_t length);
    void NoteMaster(const RowCell& cell, const RowFormula& master, std::size_t at);
    bool AddCellRange(const RowCell& cell, std::size_t at);
    void NoteFollower(RowFormula& follower, std::size_t at);
    void CompactFormulas(RowCell& cell);
    template <class Placed>
    void RebuildCandidates(Placed placed);
    void StartCellFormulas();
    // Frees what StartCellFormulas clears.
    void ReleaseCellMasters();
    static constexpr std::size_t kFewCellMasters = 4'096;
    static std::uint64_t WeightOf(const RowFormula& formula) {
        return std::uint64_t{formula.textEnd - formula.textStart} + kFormulaWeight;
    }
    HeldFormulaText TextOf(const RowFormula& formula) const {
        return rowText_.Text(formula.textStart, formula.textEnd);
    }
    CellFormulaReader::Parts PartsOf(const RowFormula& formula) const;
    void DropFormulasOf(RowCell& cell);
    void ClearRow();
    bool EndRowCell(const DOM::Element& element);
    void ReadFormulaPastTable(const CellFormulaReader::Parts& formula);
    CellFormulaReader::Trial TryFormula(const HeldFormulaText& text, const A1Reference& reference);
    std::optional<bool> MasterGivesFormula(std::int32_t index) const;
    void ReadRowMasters();
    std::optional<std::int32_t> ReadMasters(const CellFormulaReader::Parts& formula,
                                            const RowCell& cell,
                                            std::optional<bool> gives = std::nullopt);
    void PlaceNextCell(const A1Reference& reference);
    void JoinEmptyRowCell();
    void AddValue(std::u16string_view text);
    StringItem ReadInlineString(const DOM::Element& is);
    void AddShownText(const StringItem& item);
    // `keptLength` counts toward the store's limit as the cell's formulas are read.
    void ReadCell(const RowCell& rowCell, const DOM::Element* element, std::uint64_t keptLength);
    CellAttributes ReadCellAttributes(std::span<const DOM::Attribute> attributes) const;
    const CellFormat* FindCellFormat(std::int32_t style) const;
    // As read with the attributes, or else fails for a negative style.
    const CellFormat* FormatOf(const CellAttributes& attributes) const {
        return attributes.style >= 0 ? attributes.format : FindCellFormat(attributes.style);
    }
    template <class Made, class Shared>
    auto ReadValueText(std::u16string_view text, const CellAttributes& attributes, Made made,
                       Shared shared) const;
    StringItem ReadCellValue(std::u16string_view text, const CellAttributes& attributes);
    // Whether the value shows something, found without keeping its text, which counts toward the
    // store's limit as it would.
    bool ShowsValue(std::u16string_view text, const CellAttributes& attributes) const;
    // Whether the row's cells lie past any table: the newest beyond the widest one, or all once
    // the sheet is too wide for any. There only what decides the import's code is read.
    bool ReadsPastTable() const {
        return cellsInRow_ > Cell::kMostColumns || document_.IsTooWide();
    }
    void ReadMergeCell(const DOM::Element& merge);
    void ReadHyperlink(const DOM::Element& link);
    void AddListItems(ElementId list);

    Workbook& workbook_;
    const Relationships& relationships_;  // The document borrows their targets.
    ImportedDocument& document_;
    CellFormulaReader formulas_;
    State state_ = State::Start;
    ValueReader value_{*this};  // of the value being read

    DistinctItems inlineItemsOfRuns_;  // of packed cells

    // What the children of a list gave, until the list ends.
    ColumnFormatList columns_;
    RecordTable<A1Range> merges_;
    std::vector<std::uint64_t> mergeCounts_;  // of merges_, by their numbers
    RecordTable<A1Reference> linkedCells_;
    std::vector<BorrowedText> linkTargets_;      // of linkedCells_, borrowed from the relationships
    const Relationship* startedLink_ = nullptr;  // of the link that is open, where its id names one

    // Of the row being read.
    std::vector<RowCell> rowCells_;
    std::vector<StringItem> values_;
    std::uint64_t cellsInRow_ = 0;
    bool cellOpen_ = false;  // one of the row's own cells, the newest of rowCells_
    // The formulas of the row's cells, and their texts.
    PagedList<RowFormula> rowFormulas_;
    RowTexts rowText_;
    PiecePacker formulaPacker_;
    LongFormulaReader longFormula_{formulaPacker_};  // of the formula being read
    // The newest masters of the open cell, by their places in rowFormulas_, and how many it had.
    static constexpr std::size_t kRecentMasters = 8;
    std::array<std::size_t, kRecentMasters> recentMasters_{};
    std::size_t mastersInCell_ = 0;
    // The open cell's masters that a later one may supersede, however far back, by their places in
    // rowFormulas_: those that any later one that converts supersedes, followers among them, and by
    // index those that a later one of their index with a range supersedes. A master that leaves a
    // range of its own is in neither.
    std::vector<std::size_t> supersededByAny_;
    struct IndexCandidate {
        std::uint32_t at;    // its place among the cell's formulas
        std::uint32_t next;  // the one before it of its index, by number, or 0
    };
    std::uint32_t LengthOfTry(const A1Reference& reference, const HeldFormulaText& text) const;
    // Those that an index leads to, and those dropped, until the cell's formulas are compacted.
    std::vector<IndexCandidate> indexCandidates_;
    std::size_t liveCandidates_ = 0;
    // The indexes and ranges that the open cell's masters gave so far, numbered, and of each index
    // the number of its newest candidate, or 0.
    RecordTable<std::int32_t> cellIndexes_;
    std::vector<std::uint32_t> indexCandidatesOf_;
    // Of the row's cells, by their numbers in rowCells_, the lengths of the texts of the formulas
    // that were dropped or not kept, as they were, in order (CountAsKept).
    std::vector<std::pair<std::size_t, std::uint64_t>> keptLengths_;
    // The ranges of the open cell's masters, by their places in the cell from 1.
    RecordIndex<A1Range> cellRanges_;
    // What the open cell's formulas take, as their texts' lengths and a record's worth each: those
    // that count, and the dropped masters that they are compacted away from once these outweigh
    // them.
    static constexpr std::uint64_t kFormulaWeight = 16;
    std::uint64_t liveWeight_ = 0;
    std::uint64_t droppedWeight_ = 0;
    // The length of the text of the runs of the open cell's open inline string, but the newest.
    std::uint64_t runsLength_ = 0;
    bool rowFails_ = false;  // whether the row, if it is read, fails the import
    // Where the document puts the row's open cell, and how far the row's cells so far reach.
    CellsPastTable::Place openPlace_{};
    std::int32_t rowNumber_ = 0;  // of the open row, as its r gives it
    std::size_t placedRows_ = 0;
    std::size_t nextColumn_ = 0;
    // What the cells beyond the columns of any table give.
    CellsPastTable pastTable_;
    // Once a cell beyond the widest table asks for them, the masters that the row's cells name,
    // by index: whether each gives a formula, and whether a cell beyond the table named it last,
    // so that the row leaves it to later rows once its other cells are read.
    struct RowMaster {
        bool gives = false;
        bool pastTable = false;
    };
    RecordMap<std::int32_t, RowMaster> rowMasters_;
    bool rowMastersRead_ = false;
    // The text of the formula that was tried last, the reference that it was tried in, and what it
    // gives.
    std::u16string triedText_;
    std::optional<PackedText> triedPacked_;  // in place of triedText_ for a long one
    A1Reference triedAt_;
    CellFormulaReader::Trial tried_ = CellFormulaReader::Trial::Dropped;
    std::size_t triedLength_ = 0;  // of the text that it would keep, where it converts
};

}  // namespace TextFilters::Import::Parsers
