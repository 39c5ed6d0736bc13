#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "import/model/external_books.h"
#include "import/model/record_table.h"
#include "import/parsers/relation_parser.h"
#include "text/packed_text.h"
#include "text/text_groups.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import {

// The sheet that an import reads: the first of the name that it asks for, or the first of all
// for an empty name. No other sheet's name is kept.
struct SelectedSheet {
    bool listed = false;  // whether the workbook lists any sheet
    bool found = false;
    std::u16string_view partPath;  // in the relationships of the workbook; empty without one
};

// The paths of the external-link parts that the workbook's references name, in their order, in the
// relationships of the workbook.
using LinkedParts = HeldOnceList<std::u16string_view>;

// A sheet's name as the list of names holds it: plain, in the groups of the list's texts, or where
// long packed apart, so that a short one costs its text and a pointer, and many long ones that
// differ a little cost about what they cost in the file.
class ListedName {
public:
    explicit ListedName(KeptText name);
    ListedName(const ListedName& other);
    ListedName(ListedName&&) noexcept = default;
    ListedName& operator=(const ListedName& other) { return *this = ListedName(other); }
    ListedName& operator=(ListedName&&) noexcept = default;
    ~ListedName() = default;

    // This name as the list keeps it: a plain one that `texts` take goes into their groups.
    ListedName Kept(KeptTexts& texts) &&;

    std::size_t size() const;
    // Of the code units, whatever holds them.
    std::uint64_t hash() const;
    // Empty where held otherwise.
    std::u16string_view plain() const;
    const GroupedText* grouped() const;  // null where not grouped
    const KeptText* packed() const;      // null where not packed

private:
    struct Grouped {
        const GroupedText* text;
        std::uint64_t hash;
    };

    ListedName() = default;

    // A plain one is hashed where it is looked up, as a few code units take no longer.
    std::variant<std::u16string, Grouped, std::unique_ptr<const KeptText>> held_;
};

// Names that are equal are the same, whatever holds them, compared by hash, then a piece at a time.
struct ListedNameIdentity {
    static std::uint64_t Hash(const ListedName& name) { return name.hash(); }
    static bool Same(const ListedName& a, const ListedName& b);
};

// The names of the sheets that have one, in their order: many alike cost a run, and those that the
// list takes past a total of text go into groups.
struct SheetNames {
    HeldOnceList<ListedName, ListedNameIdentity> list;
    std::unique_ptr<KeptTexts> texts = std::make_unique<KeptTexts>();  // of the grouped names

    template <class Visit>
    void ForEachRun(Visit visit) const {
        list.ForEachRun(visit);
    }
};

namespace Parsers {

// Lists the sheets, hidden ones too, and the external-link parts; or else only the sheets' names.
class WorkbookParser final : public DomFragmentParser {
public:
    // Selects the sheet of `name`, which outlives the parser, as SelectedSheet says.
    WorkbookParser(const Relationships& relationships, std::u16string_view name,
                   SelectedSheet& selected, LinkedParts& externalLinks)
        : DomFragmentParser(kSpreadsheetMl),
          relationships_(relationships),
          wanted_(name),
          selected_(&selected),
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

    const Relationships& relationships_;
    std::u16string_view wanted_;  // the name that an import asks for
    // Of an import; null where only the names are read.
    SelectedSheet* selected_ = nullptr;
    LinkedParts* externalLinks_ = nullptr;
    SheetNames* sheetNames_ = nullptr;  // where only they are read

    // A sheet's entry, from its start to its end: its name where only the names are read, or else
    // whether it is the one asked for.
    struct Started {
        std::u16string_view partPath;
        bool wanted = false;
        KeptText name;
    };

    // What the entries of the list being read gave, until the list ends; it may end unread.
    bool readListed_ = false;
    std::optional<std::u16string_view> readFound_;  // the part of the first one asked for
    HeldOnceList<ListedName, ListedNameIdentity> readSheetNames_;  // kept in sheetNames_->texts
    LinkedParts readLinks_;
    std::exception_ptr failure_;      // of an entry that names no relationship
    std::optional<Started> started_;  // the entry that has started, until it ends
    // What the link that has started names, until it ends.
    std::optional<std::variant<std::u16string_view, std::exception_ptr>> startedLink_;
    PiecePacker packer_;  // of the long names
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
