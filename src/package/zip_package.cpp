#include "package/zip_package.h"

#include <algorithm>
#include <map>
#include <utility>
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

// How far the directory at one offset and of one size reads soundly. The end record's position
// matters only in that every local header must lie before it, and its count only in where the walk
// stops, so one walk serves every end record that names this directory.
struct DirectoryWalk {
    std::size_t next = 0;
    // The highest local header offset among the first n + 1 entries, at index n.
    std::vector<std::uint32_t> highestLocal;
    // Set once an entry does not continue the directory: whether it ends it soundly.
    std::optional<bool> endsSoundly;
};

// Reads one more entry, or finds that the directory ends here.
void ExtendWalk(Bytes bytes, std::size_t first, std::size_t limit, DirectoryWalk& walk) {
    const std::size_t offset = walk.next;
    const auto entry = ReadRecord<CentralFileHeader>(bytes, offset);
    if (!entry || entry->signature != CentralFileHeader::kSignature) {
        walk.endsSoundly = ReadRecord<std::uint32_t>(bytes, offset) == kDigitalSignature;
        return;
    }
    walk.next += sizeof *entry + entry->nameLength + entry->extraLength + entry->commentLength;
    const std::uint32_t local = entry->localHeaderOffset;
    if (walk.next > limit || (local >= first && local <= limit) ||
        ReadRecord<std::uint32_t>(bytes, local) != LocalFileHeader::kSignature) {
        walk.endsSoundly = false;
        return;
    }
    const std::uint32_t highest = walk.highestLocal.empty() ? 0 : walk.highestLocal.back();
    walk.highestLocal.push_back(std::max(highest, local));
}

// Many false end records over one long directory must not take quadratic time: each directory is
// walked once, however many end records name it. Only end records that name many different
// directories read as many entries as the package has bytes, and there the search gives up.
class CentralDirectorySearch {
public:
    explicit CentralDirectorySearch(Bytes bytes) : bytes_(bytes) {}

    // Whether the directory that the end record at `position` names is sound; nothing once the
    // search gives up.
    std::optional<bool> IsSound(const EndOfCentralDirectory& end, std::size_t position) {
        const std::size_t first = end.directoryOffset;
        const std::size_t limit = first + end.directorySize;
        const auto [found, isNew] = walks_.try_emplace({first, limit});
        DirectoryWalk& walk = found->second;
        if (isNew) walk.next = first;
        while (walk.highestLocal.size() < end.entries && !walk.endsSoundly) {
            if (entriesRead_++ > bytes_.size()) return std::nullopt;
            ExtendWalk(bytes_, first, limit, walk);
        }
        const std::size_t read = std::min<std::size_t>(walk.highestLocal.size(), end.entries);
        if (read < end.entries && !*walk.endsSoundly) return false;
        return read == 0 || walk.highestLocal[read - 1] < position;
    }

private:
    Bytes bytes_;
    std::map<std::pair<std::size_t, std::size_t>, DirectoryWalk> walks_;
    std::size_t entriesRead_ = 0;
};

// The entries of a directory found sound.
std::vector<CentralFileHeader> ReadCentralDirectory(Bytes bytes, const EndOfCentralDirectory& end) {
    std::vector<CentralFileHeader> entries;
    for (std::size_t offset = end.directoryOffset; entries.size() < end.entries;) {
        const auto entry = ReadRecord<CentralFileHeader>(bytes, offset);
        if (!entry || entry->signature != CentralFileHeader::kSignature) break;
        offset += sizeof *entry + entry->nameLength + entry->extraLength + entry->commentLength;
        entries.push_back(*entry);
    }
    return entries;
}

// The end record is searched for from the back, since a comment of any content may follow it.
std::optional<std::vector<CentralFileHeader>> FindCentralDirectory(Bytes bytes) {
    if (bytes.size() <= sizeof(EndOfCentralDirectory)) return std::nullopt;
    CentralDirectorySearch search(bytes);
    for (std::size_t position = bytes.size() - sizeof(EndOfCentralDirectory); position > 0;
         --position) {
        const auto end = *ReadRecord<EndOfCentralDirectory>(bytes, position);
        if (!IsValidEndOfCentralDirectory(end, position)) continue;
        const std::optional<bool> sound = search.IsSound(end, position);
        if (!sound) return std::nullopt;
        if (*sound) return ReadCentralDirectory(bytes, end);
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
