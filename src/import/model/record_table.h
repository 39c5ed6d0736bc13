#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "import/model/host_records.h"
#include "import/model/run_list.h"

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
struct RecordIdentity<std::optional<std::uint32_t>> {
    static std::uint64_t Hash(const std::optional<std::uint32_t>& value) {
        return value ? std::uint64_t{*value} + 1 : 0;
    }

    static bool Same(const std::optional<std::uint32_t>& a, const std::optional<std::uint32_t>& b) {
        return a == b;
    }
};

template <class String>
requires std::same_as<String, std::u16string> || std::same_as<String, std::u16string_view>
struct RecordIdentity<String> {
    static std::uint64_t Hash(std::u16string_view string) { return HashedString(string).hash; }

    static bool Same(std::u16string_view a, std::u16string_view b) { return a == b; }
};

template <>
struct RecordIdentity<HashedString> {
    static std::uint64_t Hash(const HashedString& string) { return string.hash; }

    static bool Same(const HashedString& a, const HashedString& b) {
        if (a.hash != b.hash) return false;
        if (a.packed != nullptr || b.packed != nullptr) return SameLongText(a, b);
        return a.text.size() == b.text.size() &&
               (a.text.data() == b.text.data() || a.text == b.text);
    }
};

// Distinct records in the order of their first use, numbered from 1.
template <class Record, class Identity = RecordIdentity<Record>>
class RecordTable {
public:
    std::uint32_t FindOrAdd(const Record& record) {
        return FindOrAdd(record, [](const Record& same) -> const Record& { return same; });
    }
    // As FindOrAdd, where the record that is added, equal to `record`, is what `keep` makes of it.
    template <class Keep>
    std::uint32_t FindOrAdd(const Record& record, Keep keep) {
        // Neighbouring cells mostly look alike.
        if (lastFound_ != 0 && Identity::Same((*this)[lastFound_], record)) return lastFound_;
        if (2 * records_.size() >= slots_.size()) Grow();
        std::uint32_t& slot = FindSlot(record);
        if (slot == 0) {
            records_.push_back(keep(record));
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

// The distinct records of a sequence held elsewhere, by their numbers there, counted from 1: a
// slot of 4 bytes or so for each, where a RecordTable holds a copy of each beside its slots.
// `recordOf` gives the record of a number that was added.
template <class Record, class Identity = RecordIdentity<Record>>
class RecordIndex {
public:
    // The number of a record equal to `record`, or 0.
    template <class RecordOf>
    std::uint32_t Find(const Record& record, RecordOf recordOf) const {
        if (slots_.empty()) return 0;
        for (std::size_t i = Start(record);; ++i) {
            const std::uint32_t slot = slots_[i & (slots_.size() - 1)];
            if (slot == 0 || Identity::Same(recordOf(slot), record)) return slot;
        }
    }

    // The number of a record equal to that of `number`, or else 0 and `number` is added.
    template <class RecordOf>
    std::uint32_t FindOrAdd(std::uint32_t number, RecordOf recordOf) {
        if (3 * (count_ + 1) > 2 * slots_.size()) Grow(recordOf);
        const Record& record = recordOf(number);
        for (std::size_t i = Start(record);; ++i) {
            std::uint32_t& slot = slots_[i & (slots_.size() - 1)];
            if (slot == 0) {
                slot = number;
                ++count_;
                return 0;
            }
            if (Identity::Same(recordOf(slot), record)) return slot;
        }
    }

    std::size_t size() const { return count_; }

    void Clear() {
        slots_.clear();
        count_ = 0;
    }

private:
    static std::size_t Start(const Record& record) {
        return Identity::Hash(record) * 0x9E3779B97F4A7C15 >> 32;
    }

    // The numbers are distinct, so each goes to the first free slot.
    template <class RecordOf>
    void Grow(RecordOf recordOf) {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(2 * slots_.size(), 32), 0);
        for (const std::uint32_t number : slots_) {
            if (number == 0) continue;
            for (std::size_t i = Start(recordOf(number));; ++i) {
                std::uint32_t& slot = slots[i & (slots.size() - 1)];
                if (slot == 0) {
                    slot = number;
                    break;
                }
            }
        }
        slots_ = std::move(slots);
    }

    std::vector<std::uint32_t> slots_;  // open addressing; the size is a power of two
    std::size_t count_ = 0;
};

// A value for each distinct key: a few bytes for each beside the key, where a node-based map takes
// some forty, which counts where a sheet gives millions of keys.
template <class Key, class Value>
class RecordMap {
public:
    // None where the key has no value.
    const Value* Find(const Key& key) const {
        const std::uint32_t number = keys_.Find(key);
        return number != 0 ? &values_[number - 1] : nullptr;
    }
    bool Contains(const Key& key) const { return Find(key) != nullptr; }

    // The key's value, a new one where it had none.
    Value& operator[](const Key& key) {
        const std::uint32_t number = keys_.FindOrAdd(key);
        if (number > values_.size()) values_.emplace_back();
        return values_[number - 1];
    }

    // Calls `visit` with each key and its value, in the order of their first use.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (std::size_t i = 0; i < values_.size(); ++i) visit(keys_.records()[i], values_[i]);
    }

    void Clear() {
        keys_.Clear();
        values_.clear();
    }

private:
    // Finding changes nothing but where the table looks first.
    mutable RecordTable<Key> keys_;
    std::vector<Value> values_;
};

// A list that the file names by index, of items that repeat: equal ones are held once, and equal
// neighbours are one run, so that an item costs at most a number.
template <class Record, class Identity = RecordIdentity<Record>>
class HeldOnceList {
public:
    using value_type = Record;

    void push_back(const Record& record) { numbers_.push_back(distinct_.FindOrAdd(record)); }
    // A new record is moved in rather than copied.
    void push_back(Record&& record) {
        numbers_.push_back(
            distinct_.FindOrAdd(record, [&](const Record& /*same*/) { return std::move(record); }));
    }
    // As push_back, where a new record is what `keep` makes of it.
    template <class Keep>
    void push_back(Record&& record, Keep keep) {
        numbers_.push_back(distinct_.FindOrAdd(
            record, [&](const Record& /*same*/) { return keep(std::move(record)); }));
    }

    // Adds those of `other` after its own, in their order.
    void Append(const HeldOnceList& other) {
        other.numbers_.ForEachRun([&](std::uint32_t number, std::uint64_t count) {
            numbers_.Add(distinct_.FindOrAdd(other.distinct_[number]), count);
        });
    }

    std::size_t size() const { return numbers_.size(); }
    bool empty() const { return numbers_.empty(); }
    const Record& operator[](std::size_t index) const { return distinct_[numbers_[index]]; }
    const Record& front() const { return distinct_[numbers_[0]]; }

    // Calls `visit` with the item and the length of each run of equal ones, in their order.
    template <class Visit>
    void ForEachRun(Visit visit) const {
        numbers_.ForEachRun(
            [&](std::uint32_t number, std::uint64_t count) { visit(distinct_[number], count); });
    }

private:
    RecordTable<Record, Identity> distinct_;
    NumberList numbers_;  // in distinct_, by index
};

}  // namespace TextFilters::Import
