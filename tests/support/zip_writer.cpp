/*
 * Builds zip archives in memory, with zlib giving the deflated data and the checksums. Zip writes
 * local headers and data to one string while the directory gathers in a second, then joins both
 * and the end record. The directory's offsets count from the first string's start, so it must stay
 * in front.
 */
#include "support/zip_writer.h"

#define ZLIB_CONST
#include <zlib.h>

namespace Testing {
namespace {

const Bytef* BytesOf(const std::string& text) {
    return reinterpret_cast<const Bytef*>(text.data());
}

}  // namespace

std::string Deflate(const std::string& content) {
    z_stream stream{};
    // Negative window bits give a raw stream, without zlib's own header and checksum.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
    stream.next_in = BytesOf(content);
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

void Append(std::string& bytes, std::uint64_t value, int size) {
    for (; size > 0; --size, value >>= 8) bytes += static_cast<char>(value & 0xFF);
}

void Patch(std::string& bytes, std::size_t offset, std::uint64_t value, int size) {
    std::string field;
    Append(field, value, size);
    bytes.replace(offset, field.size(), field);
}

std::string Zip(const std::vector<ZipMember>& members) {
    std::string archive;
    std::string directory;
    for (const auto& [name, content, deflated] : members) {
        const std::string data = deflated ? Deflate(content) : content;
        std::string common;  // of both headers, from the version needed to the extra field's length
        Append(common, 20, 4);
        // Two bytes of method, 8 for deflate or 0 for stored, then four zeros for time and date.
        Append(common, deflated ? 8 : 0, 6);
        Append(common, crc32_z(0, BytesOf(content), content.size()), 4);
        Append(common, data.size(), 4);
        Append(common, content.size(), 4);
        Append(common, name.size(), 4);

        directory.append("PK\1\2\24\0", 6).append(common).append(10, '\0');
        // Taken before this member's header is appended, the size is that header's offset.
        Append(directory, archive.size(), 4);
        directory += name;
        archive.append("PK\3\4").append(common).append(name).append(data);
    }
    std::string end("PK\5\6\0\0\0\0", 8);
    Append(end, members.size(), 2);
    Append(end, members.size(), 2);
    Append(end, directory.size(), 4);
    // The directory's offset in four bytes and a zero comment length in two.
    Append(end, archive.size(), 6);
    return archive + directory + end;
}

}  // namespace Testing
