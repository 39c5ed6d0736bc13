#include "import/parsers/workbook_parser.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "formulas/parser/qualifier_tokenizers.h"
#include "platform/result_codes.h"
#include "text/strings.h"

namespace TextFilters::Import {

ListedName::ListedName(KeptText name) {
    if (name.isLong) {
        packed_ = std::make_unique<const KeptText>(std::move(name));
    } else {
        plain_ = std::move(name.plain);
    }
}

ListedName::ListedName(const ListedName& other)
    : plain_(other.plain_),
      packed_(other.packed_ ? std::make_unique<const KeptText>(*other.packed_) : nullptr) {}

// Two long names of one hash and length are rarely both there, and only they are inflated.
bool ListedNameIdentity::Same(const ListedName& a, const ListedName& b) {
    if ((a.packed() == nullptr) != (b.packed() == nullptr) || a.size() != b.size()) return false;
    if (a.packed() == nullptr) return a.plain() == b.plain();
    if (a.packed()->hash != b.packed()->hash) return false;
    PiecePacker packer;
    return a.packed()->Equals(*b.packed(), packer);
}

}  // namespace TextFilters::Import

namespace TextFilters::Import::Parsers {

bool WorkbookParser::IsFragmentRoot(ElementId id) const {
    return id == ElementId::sheets || id == ElementId::externalReferences;
}

// Each entry is read as it ends, and what the entries gave is taken when their list ends.
void WorkbookParser::ProcessFragment(const DOM::Element& root) {
    DomFragmentParser::ProcessFragment(root);
    if (failure_ != nullptr) std::rethrow_exception(failure_);
    if (sheetNames_ != nullptr) {
        if (sheetNames_->empty()) {
            std::swap(*sheetNames_, readSheetNames_);
        } else {
            sheetNames_->Append(readSheetNames_);
        }
    } else {
        names_.Append(readNames_, sheets_->size());
        for (SheetEntry& entry : readSheets_) sheets_->push_back(std::move(entry));
    }
    if (externalLinks_ != nullptr) {
        if (externalLinks_->empty()) {
            std::swap(*externalLinks_, readLinks_);
        } else {
            externalLinks_->Append(readLinks_);
        }
    }
    ForgetEntries();
}

// A list that ended unread left what its entries gave.
void WorkbookParser::OnOuterStart(const DOM::Element& element) {
    ForgetEntries();
    DomFragmentParser::OnOuterStart(element);
}

void WorkbookParser::ForgetEntries() {
    started_.reset();
    readSheets_.clear();
    readSheetNames_ = {};
    readNames_.clear();
    readLinks_ = {};
    failure_ = nullptr;
}

// An entry and a link find their relationships as they start, by their whole ids, which the
// fragment does not keep.
auto WorkbookParser::KeepingOf(const DOM::Element& element) -> Keeping {
    if (OpenElements() == 1 && FragmentRoot()->id() == ElementId::externalReferences &&
        element.id() == ElementId::externalReference) {
        startedLink_.reset();
        if (externalLinks_ != nullptr && failure_ == nullptr) {
            try {
                startedLink_ = relationships_.GetRelationshipPartName(element).value_or(u"");
            } catch (const FilterError&) {
                startedLink_ = std::current_exception();
            }
        }
        return {};
    }
    if (OpenElements() != 1 || FragmentRoot()->id() != ElementId::sheets ||
        element.id() != ElementId::sheet) {
        return {};
    }
    started_.reset();
    ReadSheet(element);
    return {Keeping::Kind::KeptWithoutAttributes};
}

bool WorkbookParser::ProcessChild(const DOM::Element& root, const DOM::Element& child) {
    if (root.id() == ElementId::sheets && child.id() == ElementId::sheet) {
        KeepSheet();
    } else if (root.id() == ElementId::externalReferences &&
               child.id() == ElementId::externalReference && externalLinks_ != nullptr &&
               failure_ == nullptr && startedLink_) {
        if (const auto* target = std::get_if<std::u16string_view>(&*startedLink_)) {
            readLinks_.push_back(*target);
        } else {
            failure_ = std::get<std::exception_ptr>(*startedLink_);
        }
    }
    startedLink_.reset();
    return true;
}

void WorkbookParser::ReadSheet(const DOM::Element& sheet) {
    if (failure_ != nullptr) return;
    SheetEntry entry;
    try {
        entry.partPath = relationships_.GetRelationshipPartName(sheet).value_or(u"");
    } catch (const FilterError&) {
        failure_ = std::current_exception();
        return;
    }
    entry.name = ReadKeptText(sheet, AttributeId::name, kSpreadsheetMl, packer_);
    started_ = std::move(entry);
}

void WorkbookParser::KeepSheet() {
    if (!started_ || failure_ != nullptr) return;
    SheetEntry entry = std::move(*started_);
    started_.reset();
    if (sheetNames_ != nullptr) {
        if (!entry.name.empty()) readSheetNames_.push_back(ListedName(std::move(entry.name)));
        return;
    }
    const std::size_t hash = entry.name.isLong ? static_cast<std::size_t>(entry.name.hash)
                                               : std::hash<std::u16string_view>{}(entry.name.plain);
    if (names_.Contains(*sheets_, entry.name, hash, packer_) ||
        readNames_.Contains(readSheets_, entry.name, hash, packer_)) {
        return;
    }
    readNames_.Add(hash, readSheets_.size());
    readSheets_.push_back(std::move(entry));
}

bool WorkbookParser::NameIndex::Contains(const std::vector<SheetEntry>& entries,
                                         const KeptText& name, std::size_t hash,
                                         PiecePacker& packer) const {
    const auto [begin, end] = positions_.equal_range(hash);
    return std::any_of(begin, end, [&](const auto& position) {
        return entries[position.second].name.Equals(name, packer);
    });
}

void WorkbookParser::NameIndex::Append(const NameIndex& other, std::size_t offset) {
    for (const auto& [hash, position] : other.positions_) Add(hash, offset + position);
}

void ExternalRefParser::OnStartElement(const DOM::Element& element) {
    if (element.id() != ElementId::externalBook ||
        !kSpreadsheetMl.Contains(element.namespaceId())) {
        return;
    }
    const auto relationship = relationships_.FindRelationshipOf(element);
    if (!relationship) return;
    if (*relationship == nullptr) throw FilterError(FilterResultCode::GeneralFailure);
    // Decoded a piece at a time, so that a long one is never whole.
    KeptText name;
    ExcelFormulas::WorkbookNameReading reading;
    UrlDecoder decoder;
    const auto keep = [&](std::u16string_view decoded) {
        name.Append(decoded, packer_);
        reading.Add(decoded);
    };
    relationships_.ForEachPieceOfTarget(
        **relationship, [&](std::u16string_view piece) { decoder.Add(piece, keep); });
    decoder.Finish(keep);
    name.Finish(packer_);
    if (!name.isLong) {
        externalBooks_.push_back({std::move(name.plain), nullptr});
    } else {
        auto book = std::make_shared<ExcelFormulas::LongBookName>();
        book->text = std::move(name.packed);
        book->standIn = reading.StandIn();
        book->endsEarly = reading.EndsEarly();
        externalBooks_.push_back({{}, std::move(book)});
    }
}

}  // namespace TextFilters::Import::Parsers
