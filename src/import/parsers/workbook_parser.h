#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "import/model/external_books.h"
#include "import/model/record_table.h"
#include "import/parsers/relation_parser.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import {

struct SheetEntry {
    KeptText name;                 // packed where long
    std::u16string_view partPath;  // in the relationships of the workbook; empty without one
};

// The paths of the external-link parts that the workbook's references name, in their order, in the
// relationships of the workbook.
using LinkedParts = HeldOnceList<std::u16string_view>;

// A sheet's name as the list of names holds it: plain, or where long packed apart, so that a short
// one costs its text and a pointer.
class ListedName {
public:
    explicit ListedName(KeptText name);
    ListedName(const ListedName& other);
    ListedName(ListedName&&) noexcept = default;
    ListedName& operator=(const ListedName& other) { return *this = ListedName(other); }
    ListedName& operator=(ListedName&&) noexcept = default;
    ~ListedName() = default;

    std::size_t size() const { return packed_ ? packed_->size() : plain_.size(); }
    std::u16string_view plain() const { return plain_; }
    const KeptText* packed() const { return packed_.get(); }  // null where plain

private:
    std::u16string plain_;
    std::unique_ptr<const KeptText> packed_;
};

// Names that are equal are the same, compared by hash, then a piece at a time.
struct ListedNameIdentity {
    static std::uint64_t Hash(const ListedName& name) {
        return name.packed() ? name.packed()->hash
                             : RecordIdentity<std::u16string_view>::Hash(name.plain());
    }
    static bool Same(const ListedName& a, const ListedName& b);
};

// The names of the sheets that have one, in their order: many alike cost a run.
using SheetNames = HeldOnceList<ListedName, ListedNameIdentity>;

namespace Parsers {

// Lists the sheets, hidden ones too, and the external-link parts; or else only the sheets' names.
class WorkbookParser final : public DomFragmentParser {
public:
    WorkbookParser(const Relationships& relationships, std::vector<SheetEntry>& sheets,
                   LinkedParts& externalLinks)
        : DomFragmentParser(kSpreadsheetMl),
          relationships_(relationships),
          sheets_(&sheets),
          externalLinks_(&externalLinks) {}
    WorkbookParser(const Relationships& relationships, SheetNames& names)
        : DomFragmentParser(kSpreadsheetMl), relationships_(relationships), sheetNames_(&names) {}

private:
    bool IsFragmentRoot(ElementId id) const override;
    void ProcessFragment(const DOM::Element& root) override;
    bool ProcessChild(const DOM::Element& root, const DOM::Element& child) override;
    // An entry is read from its attributes alone.
    bool ProcessDescendant(const DOM::Element& /*parent*/,
                           const DOM::Element& /*element*/) override {
        return true;
    }
    // A sheet's entry is read as it starts, so that no fragment holds its name; it is kept as it
    // ends.
    Keeping KeepingOf(const DOM::Element& element) override;
    void OnOuterStart(const DOM::Element& element) override;
    void ReadSheet(const DOM::Element& sheet);
    void KeepSheet();
    void ForgetEntries();

    // The positions of entries by the hashes of their names, which the entries alone hold.
    class NameIndex {
    public:
        bool Contains(const std::vector<SheetEntry>& entries, const KeptText& name,
                      std::size_t hash, PiecePacker& packer) const;
        void Add(std::size_t hash, std::size_t position) { positions_.emplace(hash, position); }
        // Adds those of `other`, whose entries come after `offset` of these.
        void Append(const NameIndex& other, std::size_t offset);
        void clear() { positions_.clear(); }

    private:
        std::unordered_multimap<std::size_t, std::size_t> positions_;
    };

    const Relationships& relationships_;
    // Of an import; null where only the names are read.
    std::vector<SheetEntry>* sheets_ = nullptr;
    LinkedParts* externalLinks_ = nullptr;
    SheetNames* sheetNames_ = nullptr;  // where only they are read

    // What the entries of the list being read gave, until the list ends; it may end unread.
    std::vector<SheetEntry> readSheets_;
    SheetNames readSheetNames_;
    LinkedParts readLinks_;
    std::exception_ptr failure_;         // of an entry that names no relationship
    std::optional<SheetEntry> started_;  // the entry that has started, until it ends
    // What the link that has started names, until it ends.
    std::optional<std::variant<std::u16string_view, std::exception_ptr>> startedLink_;
    // For an import, which takes the first sheet of a name, a later one of that name is not kept.
    NameIndex names_;      // of the entries that this parser gave *sheets_
    NameIndex readNames_;  // of readSheets_
    PiecePacker packer_;   // of the long names
};

// Appends the targets of the books in one external-link part.
class ExternalRefParser final : public XmlNodeReceiver {
public:
    ExternalRefParser(const Relationships& relationships, HeldOnceList<BookName>& externalBooks)
        : relationships_(relationships), externalBooks_(externalBooks) {}

    void OnStartElement(const DOM::Element& element) override;

private:
    const Relationships& relationships_;
    HeldOnceList<BookName>& externalBooks_;
    PiecePacker packer_;
};

}  // namespace Parsers
}  // namespace TextFilters::Import
