#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "import/model/host_records.h"

namespace TextFilters::Import {

template <class Record>
struct RecordIdentity {
    static_assert(std::has_unique_object_representations_v<Record>);

    static std::uint64_t Hash(const Record& record) {
        std::uint64_t words[(sizeof(Record) + 7) / 8] = {};
        std::memcpy(words, &record, sizeof(Record));
        std::uint64_t hash = 0;
        for (const std::uint64_t word : words) hash = (hash ^ hash >> 29) * 0x100000001B3 + word;
        return hash;
    }

    static bool Same(const Record& a, const Record& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
};

template <>
struct RecordIdentity<HashedString> {
    static std::uint64_t Hash(const HashedString& string) { return string.hash; }

    static bool Same(const HashedString& a, const HashedString& b) {
        return a.hash == b.hash && a.text.size() == b.text.size() &&
               (a.text.data() == b.text.data() || a.text == b.text);
    }
};

// Distinct records in the order of their first use, numbered from 1.
template <class Record>
class RecordTable {
public:
    std::uint32_t FindOrAdd(const Record& record) {
        // Neighbouring cells mostly look alike.
        if (lastFound_ != 0 && Identity::Same((*this)[lastFound_], record)) return lastFound_;
        if (2 * records_.size() >= slots_.size()) Grow();
        std::uint32_t& slot = FindSlot(record);
        if (slot == 0) {
            records_.push_back(record);
            slot = static_cast<std::uint32_t>(records_.size());
        }
        return lastFound_ = slot;
    }

    // The number of an equal record, or 0.
    std::uint32_t Find(const Record& record) { return slots_.empty() ? 0 : FindSlot(record); }

    const Record& operator[](std::uint32_t number) const { return records_[number - 1]; }
    std::span<const Record> records() const { return records_; }
    std::size_t size() const { return records_.size(); }

    void Clear() {
        records_.clear();
        slots_.clear();
        lastFound_ = 0;
    }

private:
    using Identity = RecordIdentity<Record>;

    // The slot that holds the record's number, or else the free one where it would go.
    std::uint32_t& FindSlot(const Record& record) {
        for (std::size_t i = Identity::Hash(record) * 0x9E3779B97F4A7C15 >> 32;; ++i) {
            std::uint32_t& slot = slots_[i & (slots_.size() - 1)];
            if (slot == 0 || Identity::Same((*this)[slot], record)) return slot;
        }
    }

    void Grow() {
        slots_.assign(std::max<std::size_t>(2 * slots_.size(), 32), 0);
        std::uint32_t number = 0;
        for (const Record& record : records_) FindSlot(record) = ++number;
    }

    std::vector<Record> records_;
    std::vector<std::uint32_t> slots_;  // open addressing; the size is a power of two
    std::uint32_t lastFound_ = 0;
};

}  // namespace TextFilters::Import
