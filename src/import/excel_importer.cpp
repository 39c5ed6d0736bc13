#include "import/excel_importer.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "import/parsers/part_path.h"
#include "import/parsers/shared_string_parser.h"
#include "import/parsers/style_parser.h"
#include "import/parsers/theme_parser.h"
#include "import/parsers/worksheet_parser.h"
#include "import/writer/document_writer.h"
#include "platform/result_codes.h"
#include "text/strings.h"

namespace TextFilters::Import {
namespace {

using Packaging::Part;
using Packaging::PartReader;
using Packaging::ZipStatus;

void ThrowIfUnsound(ZipStatus status) {
    if (status == ZipStatus::OutOfMemory) throw FilterError(FilterResultCode::OutOfMemory);
    if (status != ZipStatus::Ok) throw FilterError(FilterResultCode::ReadError);
}

// The bytes of a part as the reader asks for them. Its end comes only after its check.
class PartSource final : public Platform::SaxSource {
public:
    explicit PartSource(PartReader& reader) : reader_(reader) {}

    std::size_t Read(std::span<std::byte> buffer) override {
        const std::size_t size = reader_.Read(buffer);
        if (size == 0) ThrowIfUnsound(reader_.status());
        return size;
    }

private:
    PartReader& reader_;
};

// Some writers name their members with backslashes, or with another case for a file's first letter.
const Part* FindPartAlternateName(const Packaging::ZipPackage& package, std::u16string_view name) {
    const std::size_t file = DirectoryOf(name).size();
    if (file == 0) return nullptr;

    std::u16string other(name.substr(name.starts_with(u'/') ? 1 : 0));
    std::ranges::replace(other, u'/', u'\\');
    if (const Part* part = package.GetPart(other)) return part;

    if (file == name.size()) return nullptr;
    other = name;
    other[file] = IsUpper(name[file]) ? ToLower(name[file]) : ToUpper(name[file]);
    return package.GetPart(other);
}

}  // namespace

bool ExcelImporter::Open(Packaging::Bytes bytes) {
    std::optional<Packaging::ZipPackage> package = Packaging::ZipPackage::Open(bytes);
    if (!package) return false;
    package_ = std::move(*package);
    saxRuntime_.emplace();
    return true;
}

SheetNames ExcelImporter::CollectSheetNames() {
    ReadContentTypes();
    ReadPackageRelationships();
    SheetNames names;
    names.texts = std::make_unique<KeptTexts>(namesHeldPlain_);
    Parsers::WorkbookParser parser(workbookRelationships_, names);
    ParsePart(GetMainPartName(), parser, Presence::Required);
    return names;
}

Platform::GlobalBlock ExcelImporter::ImportSheet(std::u16string_view name) {
    ReadContentTypes();
    ReadPackageRelationships();
    ReadTheme();  // The strings and the styles refer to its colours.
    ReadSharedStrings();
    ReadStyles();
    ReadWorkbook(name);
    ReadExternalLinks();
    ReadWorksheet(SelectedWorksheet());
    return BuildOutput(document_, workbook_);
}

void ExcelImporter::ReadContentTypes() {
    Parsers::ContentTypeParser parser(contentTypes_);
    ParsePart(u"[Content_Types].xml", parser, Presence::Required);
}

// Those of the package itself, and those of the main part that they name.
void ExcelImporter::ReadPackageRelationships() {
    Parsers::RelationParser parser(packageRelationships_, u"");
    const bool found = ParsePart(u"_rels/" + relationshipExtension_, parser, Presence::Optional);
    // A package may declare an extension of its own for its relationship parts.
    if (const ContentTypeEntry* declared =
            found ? nullptr : FindContentType(ContentTypeId::Relationships)) {
        relationshipExtension_ = u'.' + declared->text;
        ParsePart(u"_rels/" + relationshipExtension_, parser, Presence::Optional);
    }
    workbookRelationships_ = ReadPartRelationships(GetMainPartName());
}

void ExcelImporter::ReadTheme() {
    const Relationship* theme = workbookRelationships_.FindRelationshipByType(IsTheme);
    if (theme == nullptr) return;
    Parsers::ThemeParser parser(workbook_.themeColors);
    ParsePart(workbookRelationships_.ResolvedPartName(*theme, u"/"), parser, Presence::Required);
}

void ExcelImporter::ReadSharedStrings() {
    Parsers::SharedStringParser parser(workbook_);
    ParseStandalonePart(ContentTypeId::SharedStrings, parser);
}

void ExcelImporter::ReadStyles() {
    Parsers::StyleParser parser(workbook_);
    ParseStandalonePart(ContentTypeId::Styles, parser);
}

void ExcelImporter::ReadWorkbook(std::u16string_view sheetName) {
    Parsers::WorkbookParser parser(workbookRelationships_, sheetName, sheet_, externalLinkPaths_);
    ParsePart(GetMainPartName(), parser, Presence::Required);
}

// A part that several links name is read once, and they share its books.
void ExcelImporter::ReadExternalLinks() {
    std::unordered_map<std::u16string_view, std::size_t> partsRead;
    externalLinkPaths_.ForEachRun([&](std::u16string_view path, std::uint64_t count) {
        const auto [part, isNew] = partsRead.try_emplace(path);
        if (isNew) {
            const Relationships relationships = ReadPartRelationships(path);
            HeldOnceList<BookName> books;
            Parsers::ExternalRefParser parser(relationships, books);
            ParsePart(path, parser, Presence::Required);
            part->second = workbook_.externalBooks.AddPart(std::move(books));
        }
        workbook_.externalBooks.AddLinks(part->second, count);
    });
    externalLinkPaths_ = {};  // The books now number themselves.
}

void ExcelImporter::ReadWorksheet(std::u16string_view partPath) {
    sheetRelationships_ = ReadPartRelationships(partPath);
    Parsers::WorksheetParser parser(workbook_, sheetRelationships_, document_);
    ParsePart(partPath, parser, Presence::Required);
}

bool ExcelImporter::ParsePart(std::u16string_view name, Parsers::XmlNodeReceiver& receiver,
                              Presence presence) {
    const Part* part = package_.GetPart(name);
    if (part == nullptr) part = FindPartAlternateName(package_, name);
    if (part == nullptr) {
        if (presence == Presence::Required) throw FilterError(FilterResultCode::GeneralFailure);
        return false;
    }
    // The part goes from inflate to the reader in pieces, and is checked at its end. A part that
    // is not sound is a read error even where its XML fails first.
    PartReader reader(*part);
    ThrowIfUnsound(reader.status());
    PartSource source(reader);
    try {
        Parsers::XMLParser(receiver).Parse(source);
    } catch (...) {
        ThrowIfUnsound(reader.Finish());
        throw;
    }
    ThrowIfUnsound(reader.Finish());
    return true;
}

// The first part of a content type, if there is one. It needs none of its relationships, but they
// must be sound like those of any other part.
void ExcelImporter::ParseStandalonePart(ContentTypeId type, Parsers::XmlNodeReceiver& receiver) {
    const ContentTypeEntry* entry = FindContentType(type);
    if (entry == nullptr) return;
    ReadPartRelationships(entry->text);
    ParsePart(entry->text, receiver, Presence::Required);
}

Relationships ExcelImporter::ReadPartRelationships(std::u16string_view partName) {
    const std::u16string_view directory = DirectoryOf(partName);
    std::u16string name(partName);
    name.insert(directory.size(), u"_rels/").append(relationshipExtension_);

    Relationships relationships;
    Parsers::RelationParser parser(relationships, directory);
    ParsePart(name, parser, Presence::Optional);
    return relationships;
}

const ContentTypeEntry* ExcelImporter::FindContentType(ContentTypeId id) const {
    const auto found = std::ranges::find(contentTypes_, id, &ContentTypeEntry::id);
    return found != contentTypes_.end() ? &*found : nullptr;
}

std::u16string ExcelImporter::GetMainPartName() const {
    const Relationship* main = packageRelationships_.FindRelationshipByType(IsOfficeDocument);
    if (main == nullptr) throw FilterError(FilterResultCode::InvalidDocument);
    return packageRelationships_.ResolvedPartName(*main, u"/");
}

std::u16string_view ExcelImporter::SelectedWorksheet() const {
    if (!sheet_.listed) throw FilterError(FilterResultCode::InvalidDocument);
    if (!sheet_.found) throw FilterError(FilterResultCode::GeneralFailure);
    return sheet_.partPath;
}

}  // namespace TextFilters::Import
