#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/model/imported_document.h"
#include "import/parsers/content_type_parser.h"
#include "import/parsers/relation_parser.h"
#include "import/parsers/workbook_parser.h"
#include "package/zip_package.h"
#include "platform/global_memory.h"
#include "platform/sax_reader.h"

namespace TextFilters::Import {

// The context of one import, or of one listing of names: all that it reads and all that it holds.
// Failures are thrown as FilterError.
class ExcelImporter {
public:
    // `cellsHeldPlain`, `textHeldPlain` and `namesHeldPlain` are for tests of the cells, the texts
    // and the sheets' names held packed.
    explicit ExcelImporter(Platform::DeviceContext referenceDc = nullptr,
                           std::size_t cellsHeldPlain = CellStore::kCellsHeldPlain,
                           std::size_t textHeldPlain = StringStore::kTextHeldPlain,
                           std::uint64_t namesHeldPlain = KeptTexts::kHeldPlain)
        : namesHeldPlain_(namesHeldPlain),
          workbook_(referenceDc, textHeldPlain),
          document_(workbook_.fonts, cellsHeldPlain) {}
    ExcelImporter(const ExcelImporter&) = delete;
    ExcelImporter& operator=(const ExcelImporter&) = delete;

    // False when the bytes, which must outlive the importer, are no ZIP package. One of the two
    // functions below may follow.
    bool Open(Packaging::Bytes bytes);

    // In workbook order, without those that are empty.
    SheetNames CollectSheetNames();

    // The document block of the sheet of exactly this name, or of the first one for an empty name.
    Platform::GlobalBlock ImportSheet(std::u16string_view name);

    const PageSetup& page() const { return document_.page; }

private:
    enum class Presence { Optional, Required };

    void ReadContentTypes();
    void ReadPackageRelationships();
    void ReadTheme();
    void ReadSharedStrings();
    void ReadStyles();
    void ReadWorkbook(std::u16string_view sheetName);
    void ReadExternalLinks();
    void ReadWorksheet(std::u16string_view partPath);

    // False when an optional part is missing.
    bool ParsePart(std::u16string_view name, Parsers::XmlNodeReceiver& receiver, Presence presence);
    void ParseStandalonePart(ContentTypeId type, Parsers::XmlNodeReceiver& receiver);
    Relationships ReadPartRelationships(std::u16string_view partName);

    const ContentTypeEntry* FindContentType(ContentTypeId id) const;
    std::u16string GetMainPartName() const;
    std::u16string_view SelectedWorksheet() const;

    std::uint64_t namesHeldPlain_;
    Packaging::ExcelDocument package_;
    std::optional<Platform::SaxRuntime> saxRuntime_;
    std::u16string relationshipExtension_ = u".rels";
    std::vector<ContentTypeEntry> contentTypes_;
    Relationships packageRelationships_;
    Relationships workbookRelationships_;
    Relationships sheetRelationships_;
    SelectedSheet sheet_;
    LinkedParts externalLinkPaths_;
    Workbook workbook_;
    ImportedDocument document_;
};

}  // namespace TextFilters::Import
