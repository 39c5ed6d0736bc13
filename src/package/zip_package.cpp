#include "package/zip_package.h"

#include <vector>

#include "text/strings.h"

namespace TextFilters::Packaging {
namespace {

bool IsValidEndOfCentralDirectory(const EndOfCentralDirectory& end, std::size_t position) {
    return end.signature == EndOfCentralDirectory::kSignature && end.disk == 0 &&
           end.directoryDisk == 0 && end.entries != 0 && end.directorySize < position &&
           end.directoryOffset < position &&
           std::size_t{end.directoryOffset} + end.directorySize <= position;
}

// Collects the entries that the end record at `position` names. False when one of them is unsound.
bool ReadCentralDirectory(Bytes bytes, const EndOfCentralDirectory& end, std::size_t position,
                          std::vector<CentralFileHeader>& entries) {
    const std::size_t first = end.directoryOffset;
    const std::size_t limit = first + end.directorySize;
    for (std::size_t offset = first; entries.size() < end.entries;) {
        const auto entry = ReadRecord<CentralFileHeader>(bytes, offset);
        if (!entry || entry->signature != CentralFileHeader::kSignature) {
            return ReadRecord<std::uint32_t>(bytes, offset) == kDigitalSignature;
        }
        offset += sizeof *entry + entry->nameLength + entry->extraLength + entry->commentLength;
        const std::size_t local = entry->localHeaderOffset;
        if (offset > limit || local >= position || (local >= first && local <= limit) ||
            ReadRecord<std::uint32_t>(bytes, local) != LocalFileHeader::kSignature) {
            return false;
        }
        entries.push_back(*entry);
    }
    return true;
}

// The end record is searched for from the back, since a comment of any content may follow it.
std::optional<std::vector<CentralFileHeader>> FindCentralDirectory(Bytes bytes) {
    if (bytes.size() <= sizeof(EndOfCentralDirectory)) return std::nullopt;
    // Many false end records over one long directory must not take quadratic time.
    std::size_t entriesRead = 0;
    for (std::size_t position = bytes.size() - sizeof(EndOfCentralDirectory);
         position > 0 && entriesRead <= bytes.size(); --position) {
        const auto end = *ReadRecord<EndOfCentralDirectory>(bytes, position);
        if (!IsValidEndOfCentralDirectory(end, position)) continue;
        std::vector<CentralFileHeader> entries;
        if (ReadCentralDirectory(bytes, end, position, entries)) return entries;
        entriesRead += entries.size();
    }
    return std::nullopt;
}

}  // namespace

std::optional<ZipPackage> ZipPackage::Open(Bytes bytes) {
    const auto entries = FindCentralDirectory(bytes);
    if (!entries) return std::nullopt;
    ZipPackage package;
    for (const CentralFileHeader& entry : *entries) {
        // Of two members with one name, the first stays.
        if (const auto part = Part::ReadHeaders(bytes, entry)) {
            package.parts_.emplace(part->GetName(), *part);
        }
    }
    return package;
}

const Part* ZipPackage::FindPart(std::string_view utf8Name) const {
    if (utf8Name.starts_with('/')) utf8Name.remove_prefix(1);
    const auto found = parts_.find(utf8Name);
    return found != parts_.end() ? &found->second : nullptr;
}

const Part* ZipPackage::GetPart(std::u16string_view name) const {
    return FindPart(WideToMultiByte(name));
}

}  // namespace TextFilters::Packaging
