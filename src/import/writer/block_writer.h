#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/result_codes.h"

namespace TextFilters::Import {

static_assert(std::endian::native == std::endian::little);

// Writes one piece after another into a block that holds zeros. The block was made as large as the
// pieces were measured; a piece that would not fit fails the import as out of memory, before any of
// its bytes are written, rather than run past the block.
class BlockWriter {
public:
    explicit BlockWriter(std::span<std::byte> block) : next_(block.data()), left_(block.size()) {}

    // What the pieces so far have left of the block.
    std::size_t left() const { return left_; }

    // The bytes of a record from `First` up to `End`. The host keeps several in two tables.
    template <std::size_t First, std::size_t End, class Record>
    void WritePart(const Record& record) {
        static_assert(std::has_unique_object_representations_v<Record> && End <= sizeof(Record));
        WriteBytes(reinterpret_cast<const std::byte*>(&record) + First, End - First);
    }

    template <class Record>
    void Write(const Record& record) {
        WritePart<0, sizeof(Record)>(record);
    }

    template <class Record>
    void WriteAll(std::span<const Record> records) {
        if (!records.empty()) WriteBytes(records.data(), records.size_bytes());
    }

    // With its NUL.
    void WriteText(std::u16string_view text) {
        WriteAll<char16_t>(text);
        WriteZeros(sizeof(char16_t));
    }

    void WriteZeros(std::size_t size) {
        Claim(size);
        next_ += size;
    }

    static constexpr std::size_t SizeOfText(std::u16string_view text) {
        return (text.size() + 1) * sizeof(char16_t);
    }

private:
    void Claim(std::size_t size) {
        if (size > left_) throw FilterError(FilterResultCode::OutOfMemory);
        left_ -= size;
    }

    void WriteBytes(const void* bytes, std::size_t size) {
        Claim(size);
        std::memcpy(next_, bytes, size);
        next_ += size;
    }

    std::byte* next_;
    std::size_t left_;
};

}  // namespace TextFilters::Import
