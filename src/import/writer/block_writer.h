#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace TextFilters::Import {

static_assert(std::endian::native == std::endian::little);

// Writes one piece after another into memory that is large enough and holds zeros.
class BlockWriter {
public:
    explicit BlockWriter(std::byte* memory) : next_(memory) {}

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

    void WriteZeros(std::size_t size) { next_ += size; }

    static constexpr std::size_t SizeOfText(std::u16string_view text) {
        return (text.size() + 1) * sizeof(char16_t);
    }

private:
    void WriteBytes(const void* bytes, std::size_t size) {
        std::memcpy(next_, bytes, size);
        next_ += size;
    }

    std::byte* next_;
};

}  // namespace TextFilters::Import
