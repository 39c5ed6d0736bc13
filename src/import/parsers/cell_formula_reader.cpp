#include "import/parsers/cell_formula_reader.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string_view>
#include <utility>

#include "formulas/import_hooks.h"
#include "platform/huge_pages.h"
#include "platform/result_codes.h"
#include "text/numbers.h"
#include "xml/simple_types.h"

namespace TextFilters::Import::Parsers {

using namespace ExcelFormulas;

auto CellFormulaReader::Parts::Of(const DOM::Element& element) -> Parts {
    return {{element.GetTextContent()},
            ParseAttribute(element, AttributeId::si, TryParseInt),
            ParseAttribute(element, AttributeId::ref, ParseCellRange),
            ParseAttribute(element, AttributeId::t, XmlSimpleTypeParser::ParseFormulaType) ==
                FormulaType::Shared};
}

// R1C1 text does not depend on the cell that holds it, so followers reuse the master's text.
void CellFormulaReader::ReadFormula(const Parts& parts, const CellPosition& own, Cell& cell) {
    const std::optional<std::int32_t>& index = parts.index;
    FormulaNumber formula = kDropped;
    if (!parts.text.empty()) {
        const std::optional<A1Range>& range = parts.range;
        // That of a master is also its followers'.
        formula = Convert(parts.text, own, cell, !range && !index);
        if (range) AddRange(*range, formula);
        // A follower may spell its formula out, too; only a new master has a range.
        if (index && (range || !mastersByIndex_.Contains(*index))) {
            mastersByIndex_[*index] = formula;
        }
    } else if (parts.shared) {
        if (!index) {
            // Only the masters before it can hold it.
            if (formulasOfRanges_.empty()) return SetFormula(NotAvailable(), cell);
            return SetFormula(FormulaOf(ranges_.Find(own.column, own.row)), cell);
        }
        const std::optional<FormulaNumber> master = FindSharedFormula(*index);
        formula = master ? *master : NotAvailable();
    }
    SetFormula(formula, cell);
}

void CellFormulaReader::SetFormula(FormulaNumber formula, Cell& cell) {
    if (formula == kDropped) return;
    cell.formula = formula;
}

void CellFormulaReader::AddRange(const A1Range& range, FormulaNumber formula) {
    if (!range.IsComplete() || AddedRange(range)) return;
    const MasterRanges::Master master = ranges_.Add(range);
    rangesAdded_.FindOrAdd(master + 1, RangeOfNumber{&ranges_});
    formulasOfRanges_.push_back(formula);
    for (const std::int64_t edge :
         {std::int64_t{range.first.column}, std::int64_t{range.last.column} + 1}) {
        if (edge < Cell::kMostColumns) edges_.insert(edge);
    }
    if (range.last.column >= std::int64_t{Cell::kMostColumns}) farMasters_.push_back(master);
}

auto CellFormulaReader::NotAvailable() -> FormulaNumber {
    if (notAvailable_ == kDropped) notAvailable_ = document_.AddFormula(u"NA()");
    return notAvailable_;
}

auto CellFormulaReader::FormulaOf(const std::optional<MasterRanges::Master>& master)
    -> FormulaNumber {
    return master ? formulasOfRanges_[*master] : NotAvailable();
}

void CellFormulaReader::AskPastTable(std::int64_t askedColumn, std::int64_t askedRow,
                                     std::size_t row, std::size_t column) {
    const std::optional<MasterRanges::Master> master = ranges_.Find(askedColumn, askedRow);
    // Without a master, it would show NA().
    if (!master || formulasOfRanges_[*master] != kDropped) document_.ExtendTo(row, column);
}

// Within a table's columns, a stretch of the run that no edge of a range divides lies in the same
// ranges throughout, so its last cell asks for all of it. Beyond them, where only the few ranges
// that reach so far hold a cell, the run waits whole.
void CellFormulaReader::AskRunPastTable(std::size_t firstColumn, std::size_t lastColumn,
                                        std::size_t row) {
    auto first = static_cast<std::int64_t>(firstColumn);
    const auto last = static_cast<std::int64_t>(lastColumn);
    const auto ask = [&](std::int64_t column) {
        AskPastTable(column, static_cast<std::int64_t>(row), row, static_cast<std::size_t>(column));
    };
    const std::int64_t tableEnd = std::min<std::int64_t>(last, Cell::kMostColumns - 1);
    if (first <= tableEnd) {
        for (auto edge = edges_.upper_bound(first); edge != edges_.end() && *edge <= tableEnd;
             ++edge) {
            ask(*edge - 1);
        }
        ask(tableEnd);
        first = tableEnd + 1;
    }
    if (first <= last) {
        if (const auto shown = LastShown({row, first, last})) {
            document_.ExtendTo(row, static_cast<std::size_t>(*shown));
        }
    }
}

// Each cell of the run goes to the first master that holds it, of those added so far: the masters
// claim what is left of the run in their order.
std::optional<std::int64_t> CellFormulaReader::LastShown(const RunPastTable& run) const {
    std::map<std::int64_t, std::int64_t> unclaimed{{run.first, run.last}};  // by their first
    std::optional<std::int64_t> shown;
    const auto show = [&shown](std::int64_t column) {
        shown = std::max(shown.value_or(column), column);
    };
    for (const MasterRanges::Master master : farMasters_) {
        if (unclaimed.empty()) break;
        const A1Range& range = ranges_.RangeOf(master);
        const auto row = static_cast<std::int64_t>(run.row);
        if (row < range.first.row || row > range.last.row) continue;
        const std::int64_t from = range.first.column;
        const std::int64_t to = range.last.column;
        auto stretch = unclaimed.upper_bound(from);
        if (stretch != unclaimed.begin() && std::prev(stretch)->second >= from) --stretch;
        while (stretch != unclaimed.end() && stretch->first <= to) {
            const auto [begin, end] = *stretch;
            stretch = unclaimed.erase(stretch);
            if (begin < from) unclaimed.emplace(begin, from - 1);
            if (end > to) stretch = unclaimed.emplace(to + 1, end).first;
            if (formulasOfRanges_[master] != kDropped) show(std::min(end, to));
        }
    }
    // What no master holds shows NA().
    if (!unclaimed.empty()) show(unclaimed.rbegin()->second);
    return shown;
}

std::optional<ChunkedText> CellFormulaReader::ConvertText(
    const HeldFormulaText& text, const CellPosition& own,
    std::optional<FormulaResultKind>* kind) const {
    try {
        return WithSource(text, [&](const SourceText& source) {
            return ConvertForImport(
                source, own,
                [this](std::int64_t number) { return workbook_.externalBooks.Find(number); }, kind);
        });
    } catch (const SyntaxError&) {
        return std::nullopt;
    } catch (const FormulaError&) {
        return std::nullopt;
    }
}

auto CellFormulaReader::TryFormula(const HeldFormulaText& text, const A1Reference& reference,
                                   std::size_t* length) const -> Trial {
    const CellPosition own =
        reference.IsComplete() ? CellPosition{reference.column, reference.row} : CellPosition{0, 0};
    std::optional<FormulaResultKind> kind;
    if (text.empty()) return Trial::Dropped;
    const std::optional<ChunkedText> converted = ConvertText(text, own, &kind);
    if (!converted) return Trial::Dropped;
    if (length != nullptr) *length = converted->size();
    if (!kind) return Trial::AnyKind;
    return kind == FormulaResultKind::Number ? Trial::Number : Trial::Text;
}

auto CellFormulaReader::Convert(const HeldFormulaText& text, const CellPosition& own, Cell& cell,
                                bool ownCellOnly) -> FormulaNumber {
    std::optional<FormulaResultKind> kind;
    std::optional<ChunkedText> converted = ConvertText(text, own, cell.IsValue() ? &kind : nullptr);
    if (!converted) return kDropped;
    if (kind) {
        cell.type =
            kind == FormulaResultKind::Number ? CellValueType::Number : CellValueType::SharedString;
    }
    // Copied formulas often have one text, which is held once. It counts as kept for each.
    if (converted->size() > kLongText) return KeepLong(std::move(*converted));
    StringStore& strings = workbook_.strings;
    const std::u16string r1c1 = std::move(*converted).Join();
    const auto hash = static_cast<std::uint32_t>(std::hash<std::u16string_view>()(r1c1));
    if (const std::uint32_t found = texts_.FindNumber(
            hash, [&](std::uint32_t number) { return HoldsText(number, r1c1); })) {
        strings.CountText(r1c1.size());
        return formulasOfTexts_[found - 1];
    }
    if (ownCellOnly && text.packed == nullptr && r1c1.size() < StringStore::kLongestGrouped &&
        Places(text.plain, own, cell)) {
        strings.CountText(r1c1.size());
        return PlacedFormula(text.plain);
    }
    FormulaNumber formula = kDropped;
    StringItem kept;
    if (text.packed == nullptr && r1c1.size() >= kShortestConvertedAgain &&
        strings.WouldPack(r1c1.size())) {
        // Past the plain texts, a text is converted again as its block is written. The texts of
        // copies of one formula differ in every reference, and would cost their deflated length
        // each, where their sources are often one or differ a little.
        strings.CountText(r1c1.size());
        const FormulaSource source{KeepSource(text.plain), own,
                                   static_cast<std::uint32_t>(r1c1.size())};
        formula = document_.AddFormula(source, HashedString(r1c1).hash);
    } else {
        kept = strings.KeepCompact(r1c1);
        formula = document_.AddFormula({kept, HashedString(r1c1).hash});
    }
    texts_.Add(kept, hash);
    formulasOfTexts_.push_back(formula);
    return formula;
}

bool CellFormulaReader::HoldsText(std::uint32_t number, std::u16string_view r1c1) const {
    const FormulaNumber formula = formulasOfTexts_[number - 1];
    const FormulaText& held = document_.Formula(formula);
    const FormulaSource* source = document_.SourceOf(formula);
    if (source == nullptr) {
        return held.text.length() == r1c1.size() && workbook_.strings.Text(held.text) == r1c1;
    }
    if (source->length != r1c1.size()) return false;
    // Copies of one formula may give one text in turn.
    if (convertedAgain_ != source) {
        convertedAgain_ = nullptr;
        againText_ = document_.ConvertAgain(*source, workbook_.externalBooks).Join();
        convertedAgain_ = source;
    }
    return againText_ == r1c1;
}

StringItem CellFormulaReader::KeepSource(std::u16string_view text) {
    return sources_[SourceNumber(text, std::hash<std::u16string_view>()(text))];
}

std::uint32_t CellFormulaReader::SourceNumber(std::u16string_view text, std::uint64_t fullHash) {
    StringStore& sources = document_.FormulaSources();
    const auto hash = static_cast<std::uint32_t>(fullHash);
    if (const std::uint32_t found = sources_.Find(hash, [&](const StringItem& held) {
            return held.length() == text.size() && sources.Text(held) == text;
        })) {
        return found;
    }
    return sources_.Add(sources.KeepUncounted(text), hash);
}

// Past the sheet's first texts, a formula of a new text whose source came a little before, or was
// held before, and which lies where the file says, is placed: copies of one source give texts that
// differ in each relative reference, and would each hold their own. A source seen again only now
// and then is placed late or not, which the block does not show.
bool CellFormulaReader::Places(std::u16string_view source, const CellPosition& own,
                               const Cell& cell) {
    if (formulasOfTexts_.size() < document_.TextsBeforePlaced()) return false;
    if (own.column != std::int64_t{cell.column} || own.row != std::int64_t{cell.row}) return false;
    const std::uint64_t hash = std::hash<std::u16string_view>()(source);
    placingHash_ = hash;
    const auto bucket =
        std::span(recentSources_)
            .subspan(hash % (recentSources_.size() / kRecentWays) * kRecentWays, kRecentWays);
    if (std::ranges::find(bucket, hash) != bucket.end()) return true;
    // Where more sources by turns fall in one bucket than it holds, each stays in a while now and
    // then.
    const auto free = std::ranges::find(bucket, 0);
    if (free != bucket.end()) {
        *free = hash;
    } else {
        bucket[recentTurn_++ % kRecentWays] = hash;
    }
    const StringStore& sources = document_.FormulaSources();
    return sources_.Find(static_cast<std::uint32_t>(hash), [&](const StringItem& held) {
        return held.length() == source.size() && sources.Text(held) == source;
    }) != 0;
}

auto CellFormulaReader::PlacedFormula(std::u16string_view source) -> FormulaNumber {
    const std::uint32_t number = SourceNumber(source, placingHash_);
    if (placedOfSources_.size() < number) placedOfSources_.resize(number, kDropped);
    FormulaNumber& placed = placedOfSources_[number - 1];
    if (placed == kDropped) placed = document_.AddPlacedFormula(sources_[number]);
    return placed;
}

// As Convert keeps a text, for one that is not joined first, so that it never stands in memory
// twice. Its hash among the texts is that of the document, which only texts as long share.
auto CellFormulaReader::KeepLong(ChunkedText&& r1c1) -> FormulaNumber {
    StringStore& strings = workbook_.strings;
    std::uint64_t documentHash = 0;  // as HashedString hashes the whole
    r1c1.ForEachPiece([&documentHash](std::u16string_view piece) {
        for (const char16_t c : piece) documentHash = documentHash * 31 + c;
    });
    const auto hash = static_cast<std::uint32_t>(documentHash);
    const auto same = [&](const StringItem& held) {
        if (held.length() != r1c1.size()) return false;
        std::u16string_view text = strings.Text(held);
        bool alike = true;
        r1c1.ForEachPiece([&](std::u16string_view piece) {
            alike = alike && text.starts_with(piece);
            if (alike) text.remove_prefix(piece.size());
        });
        return alike;
    };
    if (const std::uint32_t found = texts_.Find(hash, same)) {
        strings.CountText(r1c1.size());
        return formulasOfTexts_[found - 1];
    }
    const StringItem kept = strings.Keep(std::move(r1c1));
    // The pieces of its text and of its tree were many and small.
    Platform::ReturnFreedMemory();
    const FormulaNumber formula = document_.AddFormula({kept, documentHash});
    texts_.Add(kept, hash);
    formulasOfTexts_.push_back(formula);
    return formula;
}

// The ranges of masters overlap in real files, so they serve only a follower without an index.
auto CellFormulaReader::FindSharedFormula(std::int32_t index) const
    -> std::optional<FormulaNumber> {
    const FormulaNumber* found = mastersByIndex_.Find(index);
    return found != nullptr ? std::optional(*found) : std::nullopt;
}

}  // namespace TextFilters::Import::Parsers
