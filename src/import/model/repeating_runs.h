// Runs of places, such as the columns of a row or the rows of a sheet, whose values repeat a short
// pattern. Places that are mostly alike, or alike by turns, so cost a run rather than a record
// each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace TextFilters::Import {

struct RepeatingRun {
    // The most values that a pattern holds; beyond, the next place starts a run of its own.
    static constexpr std::uint32_t kLongestPattern = 64;

    std::uint32_t first;   // the first place
    std::uint32_t length;  // of places
    std::uint32_t values;  // where the pattern starts among the values of all runs
    std::uint32_t period;  // how many values the pattern holds, one a place

    std::uint32_t end() const { return first + length; }

    // The place's value, for one of the run's places.
    template <class Value>
    const Value& At(const std::deque<Value>& all, std::size_t place) const {
        return all[values + (place - first) % period];
    }

    // Whether the run goes on with `count` places of `value` after its last: as the pattern
    // repeats, or, while the pattern is laid out once and the run's values are the newest, with
    // the value as one more of the pattern.
    template <class Value>
    bool Extend(std::deque<Value>& all, const Value& value, std::uint64_t count) {
        if (count == 0 || count > UINT32_MAX - end()) return false;
        if (period == 1 && all[values] == value) {
            length += static_cast<std::uint32_t>(count);
            return true;
        }
        if (count != 1) return false;
        if (At(all, end()) == value) {
            ++length;
            return true;
        }
        if (length != period || period == kLongestPattern || values + period != all.size()) {
            return false;
        }
        all.push_back(value);
        ++period;
        ++length;
        return true;
    }

    // Whether two runs give the same values to the same places, but for a shift.
    template <class Value>
    bool SameValues(const RepeatingRun& other, const std::deque<Value>& all) const {
        if (length != other.length || period != other.period) return false;
        for (std::uint32_t i = 0; i < period; ++i) {
            if (!(all[values + i] == all[other.values + i])) return false;
        }
        return true;
    }
};

}  // namespace TextFilters::Import
