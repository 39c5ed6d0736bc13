#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "formulas/import_hooks.h"
#include "formulas/tree/cell_address.h"
#include "formulas/tree/parse_tree.h"
#include "import/model/imported_document.h"
#include "import/model/record_table.h"
#include "import/parsers/held_formula_text.h"
#include "import/parsers/master_ranges.h"
#include "text/chunked_text.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers {

// Turns the f elements of one sheet into the host's R1C1 text.
class CellFormulaReader {
public:
    CellFormulaReader(Workbook& workbook, ImportedDocument& document)
        : workbook_(workbook), document_(document) {}

    // What is read of an f element: its text, its index, its range, and whether it is of the
    // shared type.
    struct Parts {
        HeldFormulaText text;
        std::optional<std::int32_t> index;
        std::optional<A1Range> range;
        bool shared = false;

        static Parts Of(const DOM::Element& element);
    };

    // Gives the cell its formula, and the type of the formula's result where that can be told. A
    // formula that the host could not use is dropped, and leaves the cell as it was.
    void ReadFormula(const Parts& parts, const ExcelFormulas::CellPosition& own, Cell& cell);

    // What ReadFormula would make of a formula of this text in a cell of this reference, which may
    // be incomplete: none, or a formula whose result has a kind that can be told or not.
    enum class Trial : std::uint8_t { Dropped, AnyKind, Number, Text };
    // Gives the length of the text that it would keep to `length`, where there is one.
    Trial TryFormula(const HeldFormulaText& text, const A1Reference& reference,
                     std::size_t* length = nullptr) const;

    // The length of the text that ReadFormula would keep for a formula of this text in the cell
    // at `own`; 0 where it would keep none.
    std::size_t ConvertedLength(const HeldFormulaText& text,
                                const ExcelFormulas::CellPosition& own) const {
        const std::optional<ChunkedText> converted = ConvertText(text, own);
        return converted ? converted->size() : 0;
    }

    // Whether the master of an index gives a formula; none where there is no master yet.
    std::optional<bool> MasterGivesFormula(std::int32_t index) const {
        const FormulaNumber* found = mastersByIndex_.Find(index);
        if (found == nullptr) return std::nullopt;
        return *found != kDropped;
    }

    // Whether a master's range like this one was added before.
    bool AddedRange(const A1Range& range) const {
        return rangesAdded_.Find(range, RangeOfNumber{&ranges_}) != 0;
    }

    // For the cells past the table (beyond its columns, or in a sheet that is too wide already),
    // which keep no formula of their own: what their masters and followers give other cells, and
    // whether such a follower shows something. A formula there that shows can only fail the
    // import, so all of them are one formula.
    void SetMasterPastTable(std::int32_t index, bool shows) {
        mastersByIndex_[index] = shows ? NotAvailable() : kDropped;
    }
    void AddRangePastTable(const A1Range& range, bool shows) {
        AddRange(range, shows ? NotAvailable() : kDropped);
    }
    // The follower asks from its place in the sheet; if it shows, the document reaches the cell at
    // `row` and `column`.
    void AskPastTable(std::int64_t askedColumn, std::int64_t askedRow, std::size_t row,
                      std::size_t column);
    // Each cell of the run, in the row at `row`, asks from its own place; if one shows, the
    // document reaches the last that does.
    void AskRunPastTable(std::size_t firstColumn, std::size_t lastColumn, std::size_t row);

private:
    // A formula's number in the document, or kDropped.
    using FormulaNumber = std::uint32_t;
    static constexpr FormulaNumber kDropped = 0;
    // A converted text longer than this is kept from the pieces that it was printed in.
    static constexpr std::size_t kLongText = std::size_t{1} << 16;
    // A shorter text that the store packs is packed with its neighbours: its source and the record
    // of it would cost more than the text, and converting it again would take longer.
    static constexpr std::size_t kShortestConvertedAgain = 256;

    // `ownCellOnly` where no other cell takes the formula, which may then be placed.
    FormulaNumber Convert(const HeldFormulaText& text, const ExcelFormulas::CellPosition& own,
                          Cell& cell, bool ownCellOnly);
    FormulaNumber KeepLong(ChunkedText&& r1c1);
    // Whether the formula of this number in texts_ has this text.
    bool HoldsText(std::uint32_t number, std::u16string_view r1c1) const;
    // The source of a formula that is converted again, held once where sources are alike.
    StringItem KeepSource(std::u16string_view text);
    // Its number in sources_, which holds it from now on.
    std::uint32_t SourceNumber(std::u16string_view text, std::uint64_t fullHash);
    // Whether the formula of a new text from `source` in `cell` is placed, held by its source and
    // converted again at the cell's place; and its number.
    bool Places(std::u16string_view source, const ExcelFormulas::CellPosition& own,
                const Cell& cell);
    FormulaNumber PlacedFormula(std::u16string_view source);
    // The R1C1 text of a formula, and what it gives where `kind` asks for it; none for a formula
    // that the host cannot use.
    std::optional<ChunkedText> ConvertText(
        const HeldFormulaText& text, const ExcelFormulas::CellPosition& own,
        std::optional<ExcelFormulas::FormulaResultKind>* kind = nullptr) const;
    std::optional<FormulaNumber> FindSharedFormula(std::int32_t index) const;
    void SetFormula(FormulaNumber formula, Cell& cell);
    // A range that was added before can never be the first to hold a cell, so it is added once.
    void AddRange(const A1Range& range, FormulaNumber formula);
    // The formula NA(), held once for all the followers that find no master, and for the cells
    // past the table whose formulas show.
    FormulaNumber NotAvailable();

    // The formula of a follower whose first master holding it is this one, or none.
    FormulaNumber FormulaOf(const std::optional<MasterRanges::Master>& master);

    // A run of followers beyond the columns of any table, which asks of the masters added so far.
    struct RunPastTable {
        std::size_t row;
        std::int64_t first;
        std::int64_t last;
    };
    std::optional<std::int64_t> LastShown(const RunPastTable& run) const;

    Workbook& workbook_;
    ImportedDocument& document_;
    RecordMap<std::int32_t, FormulaNumber> mastersByIndex_;
    // The converted texts, each held once, and the formula of each by its number there.
    DistinctItems texts_;
    std::vector<FormulaNumber> formulasOfTexts_;
    // The sources of the formulas that are converted again, each held once.
    DistinctItems sources_;
    // The placed formula of each of those sources, or kDropped.
    std::vector<FormulaNumber> placedOfSources_;
    // The hashes of sources lately read, in buckets of a few that their hashes give, and the turn
    // of the next that a bucket takes; and the hash of the source that Places answered for last.
    static constexpr std::size_t kRecentWays = 4;
    std::array<std::uint64_t, 1024 * kRecentWays> recentSources_{};
    std::size_t recentTurn_ = 0;
    std::uint64_t placingHash_ = 0;
    // The text of the held one converted again last.
    mutable const FormulaSource* convertedAgain_ = nullptr;
    mutable std::u16string againText_;
    MasterRanges ranges_;
    std::vector<FormulaNumber> formulasOfRanges_;  // by the masters' numbers in ranges_
    // The ranges of ranges_, each added once, by the masters' numbers there from 1.
    RecordIndex<A1Range> rangesAdded_;
    struct RangeOfNumber {
        const MasterRanges* ranges;
        const A1Range& operator()(std::uint32_t number) const {
            return ranges->RangeOf(number - 1);
        }
    };
    // The edges of the ranges within the columns of a table: the first column of a range, and the
    // one after its last.
    std::set<std::int64_t> edges_;
    // The masters whose ranges reach beyond the columns of any table, by their numbers.
    std::vector<MasterRanges::Master> farMasters_;
    FormulaNumber notAvailable_ = kDropped;
};

}  // namespace TextFilters::Import::Parsers
