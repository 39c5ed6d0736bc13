/*
 * Holds a workbook's names in compact forms, and gathers its sheets and external links while their
 * lists are being read. A ListedName is a plain string, a packed text of its own, or a pointer
 * into shared grouped texts, and it compares equal across these forms. WorkbookParser works in
 * steps: KeepingOf looks up an entry as it starts, ProcessChild keeps it as it ends, and
 * ProcessFragment hands over the results, or throws the stored failure, when the list ends. With
 * sheetNames_ set it collects names; without it, it looks for one wanted sheet. ExternalRefParser
 * turns the target of an externalBook into a decoded book name.
 */
#include "import/parsers/workbook_parser.h"

#include <memory>
#include <utility>

#include "formulas/parser/qualifier_tokenizers.h"
#include "platform/result_codes.h"
#include "text/strings.h"

namespace TextFilters::Import {

ListedName::ListedName(KeptText name) {
    if (name.isLong) {
        held_ = std::make_unique<const KeptText>(std::move(name));
    } else {
        held_ = std::move(name.plain);
    }
}

// A packed name is copied whole, since its unique_ptr cannot be shared. A grouped one copies just
// the pointer and hash, so both names depend on the same text staying where it is held.
ListedName::ListedName(const ListedName& other) {
    if (const auto* packed = std::get_if<std::unique_ptr<const KeptText>>(&other.held_)) {
        held_ = std::make_unique<const KeptText>(**packed);
    } else if (const auto* grouped = std::get_if<Grouped>(&other.held_)) {
        held_ = *grouped;
    } else {
        held_ = std::get<std::u16string>(other.held_);
    }
}

// Expects a name that is not grouped yet, as plain() would give an empty text for it.
ListedName ListedName::Kept(KeptTexts& texts) && {
    // A packed one counts too, as it is kept.
    if (!texts.Groups(size()) || packed() != nullptr) return std::move(*this);
    ListedName kept;
    // The hash is taken while the plain text is at hand, so a grouped name later answers hash()
    // without reading its group, and with the value it had in plain form.
    kept.held_ = Grouped{.text = &texts.Add(plain()), .hash = hash()};
    return kept;
}

std::size_t ListedName::size() const {
    if (const GroupedText* text = grouped()) return text->size();
    if (const KeptText* text = packed()) return text->size();
    return plain().size();
}

std::uint64_t ListedName::hash() const {
    if (const auto* grouped = std::get_if<Grouped>(&held_)) return grouped->hash;
    if (const KeptText* text = packed()) return text->hash;
    return KeptText::HashOf(plain());
}

// Empty for a packed or grouped name as well as for an empty one, so those forms have to be ruled
// out before the result is taken as the name.
std::u16string_view ListedName::plain() const {
    const auto* plain = std::get_if<std::u16string>(&held_);
    return plain != nullptr ? std::u16string_view(*plain) : std::u16string_view();
}

const GroupedText* ListedName::grouped() const {
    const auto* grouped = std::get_if<Grouped>(&held_);
    return grouped != nullptr ? grouped->text : nullptr;
}

const KeptText* ListedName::packed() const {
    const auto* packed = std::get_if<std::unique_ptr<const KeptText>>(&held_);
    return packed != nullptr ? packed->get() : nullptr;
}

// Two names of one hash and length are rarely both there but equal, and only then are they read.
bool ListedNameIdentity::Same(const ListedName& a, const ListedName& b) {
    // Without this test a packed name would look like an empty plain one. Two plain names are
    // compared directly, with no hashing.
    const bool plain = a.grouped() == nullptr && a.packed() == nullptr && b.grouped() == nullptr &&
                       b.packed() == nullptr;
    if (plain) return a.plain() == b.plain();
    if (a.size() != b.size() || a.hash() != b.hash()) return false;
    PiecePacker packer;
    if (a.packed() != nullptr && b.packed() != nullptr)
        return a.packed()->Equals(*b.packed(), packer);
    // A grouped text lasts only until the next of its groups is read.
    const auto text = [](const ListedName& name, std::u16string& scratch) -> std::u16string_view {
        return name.grouped() != nullptr ? scratch.assign(name.grouped()->Text()) : name.plain();
    };
    std::u16string scratch;
    if (a.packed() != nullptr) return a.packed()->Equals(text(b, scratch), packer);
    if (b.packed() != nullptr) return b.packed()->Equals(text(a, scratch), packer);
    // A grouped first name is copied to scratch, because reading the second may replace the text
    // that a view of the first would point to.
    const std::u16string_view first = text(a, scratch);
    return b.grouped() != nullptr ? first == b.grouped()->Text() : first == b.plain();
}

}  // namespace TextFilters::Import

namespace TextFilters::Import::Parsers {

bool WorkbookParser::IsFragmentRoot(ElementId id) const {
    return id == ElementId::sheets || id == ElementId::externalReferences;
}

// Each entry is read as it ends, and what the entries gave is taken when their list ends.
void WorkbookParser::ProcessFragment(const DOM::Element& root) {
    DomFragmentParser::ProcessFragment(root);
    // Thrown before anything is handed over, so a list with a failed entry leaves the results as
    // they were.
    if (failure_ != nullptr) std::rethrow_exception(failure_);
    if (sheetNames_ != nullptr) {
        // The first list is swapped in without copying; a later one is appended to it.
        if (sheetNames_->list.empty()) {
            std::swap(sheetNames_->list, readSheetNames_);
        } else {
            sheetNames_->list.Append(readSheetNames_);
        }
    } else {
        selected_->listed = selected_->listed || readListed_;
        // The first match stands, even if a later list holds another.
        if (!selected_->found && readFound_) {
            selected_->found = true;
            selected_->partPath = *readFound_;
        }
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
    readListed_ = false;
    readFound_.reset();
    readSheetNames_ = {};
    readLinks_ = {};
    failure_ = nullptr;
}

// An entry and a link find their relationships as they start, by their whole ids, which the
// fragment does not keep.
auto WorkbookParser::KeepingOf(const DOM::Element& element) -> Keeping {
    // One open element means that only the list itself is open, so this is a direct child of it.
    if (OpenElements() == 1 && FragmentRoot()->id() == ElementId::externalReferences &&
        element.id() == ElementId::externalReference) {
        startedLink_.reset();
        if (externalLinks_ != nullptr && failure_ == nullptr) {
            try {
                // A link without a part name becomes an empty entry, so the links after it keep
                // their positions.
                startedLink_ = relationships_.GetRelationshipPartName(element).value_or(u"");
            } catch (const FilterError&) {
                // Held until the link ends, when ProcessChild makes it the failure of the list.
                // After a good, a bad and a good link, the third is not looked up and the list
                // throws at its end.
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
    Started entry;
    try {
        entry.partPath = relationships_.GetRelationshipPartName(sheet).value_or(u"");
    } catch (const FilterError&) {
        failure_ = std::current_exception();
        return;
    }
    if (sheetNames_ != nullptr) {
        entry.name = ReadKeptText(sheet, AttributeId::name, kSpreadsheetMl, packer_,
                                  sheetNames_->texts->LongestPlain());
    } else if (!readFound_) {
        // Compared a piece at a time as it is read, so that no name is kept.
        entry.wanted = true;
        std::size_t matched = 0;
        if (!wanted_.empty()) {
            // For a wanted name "Data" read as "Da" and "ta", matched goes from 0 to 2 to 4 and
            // the sheet fits. With "Data" and then "2", the second piece exceeds the 0 characters
            // left and fails. The subtraction cannot wrap: matched passes the wanted size only
            // once entry.wanted is false, and then it is not evaluated.
            sheet.ReadAttribute(AttributeId::name, kSpreadsheetMl, [&](std::u16string_view piece) {
                entry.wanted = entry.wanted && piece.size() <= wanted_.size() - matched &&
                               wanted_.substr(matched, piece.size()) == piece;
                matched += piece.size();
            });
        }
        // Refuses a name that is only the beginning of the wanted one, and a sheet with no name.
        // If wanted_ is empty, both sides are 0 and the first sheet to end is taken.
        entry.wanted = entry.wanted && matched == wanted_.size();
    }
    started_ = std::move(entry);
}

void WorkbookParser::KeepSheet() {
    if (!started_ || failure_ != nullptr) return;
    Started entry = std::move(*started_);
    started_.reset();
    if (sheetNames_ != nullptr) {
        // A sheet with no name is left out of the names.
        if (entry.name.empty()) return;
        readSheetNames_.push_back(ListedName(std::move(entry.name)), [&](ListedName&& name) {
            return std::move(name).Kept(*sheetNames_->texts);
        });
        return;
    }
    // Set for a sheet that does not match too, so a list without the wanted sheet differs from one
    // with no sheets.
    readListed_ = true;
    if (entry.wanted && !readFound_) readFound_ = entry.partPath;
}

void ExternalRefParser::OnStartElement(const DOM::Element& element) {
    if (element.id() != ElementId::externalBook ||
        !kSpreadsheetMl.Contains(element.namespaceId())) {
        return;
    }
    const auto relationship = relationships_.FindRelationshipOf(element);
    // No value means the element is passed over, while a null relationship is an error.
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
    // Must come before name.Finish, as the decoder may still pass on text through keep.
    decoder.Finish(keep);
    name.Finish(packer_);
    // A short name fills the string and leaves the book null; a long one leaves the string empty
    // and puts its packed text in the book, with what reading gathered from the same decoded
    // pieces.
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
