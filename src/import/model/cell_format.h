#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "import/model/fonts.h"
#include "import/model/host_records.h"
#include "import/model/record_table.h"
#include "import/model/run_list.h"
#include "numformat/format_parser.h"

namespace TextFilters::Import {

// One xf of the styles part, as the host's records.
struct CellFormat {
    bool applyAlignment = true;
    bool applyBorder = true;
    bool applyFill = true;
    bool applyFont = true;
    FontId font = kNoFont;
    std::uint16_t leftIndent = 0;
    CellInfo layout;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::General;

    // Both point into the import's cache, and are absent for the general format.
    const Parsers::ParsedNumberFormat* numberFormat = nullptr;
    std::optional<HashedString> hostNumberFormat;

    bool operator==(const CellFormat& other) const {
        const auto sameHost = [](const std::optional<HashedString>& a,
                                 const std::optional<HashedString>& b) {
            return a.has_value() == b.has_value() &&
                   (!a || RecordIdentity<HashedString>::Same(*a, *b));
        };
        return applyAlignment == other.applyAlignment && applyBorder == other.applyBorder &&
               applyFill == other.applyFill && applyFont == other.applyFont && font == other.font &&
               leftIndent == other.leftIndent &&
               RecordIdentity<CellInfo>::Same(layout, other.layout) &&
               horizontalAlignment == other.horizontalAlignment &&
               numberFormat == other.numberFormat &&
               sameHost(hostNumberFormat, other.hostNumberFormat);
    }
};

// The cell formats of a list, by their indexes. Equal ones are held once, and their indexes share
// it; equal neighbours are one run, so that a list of many alike costs no more than one.
class CellFormatList {
public:
    using value_type = CellFormat;

    void push_back(const CellFormat& format) { numbers_.push_back(NumberOf(format)); }

    // Adds those of `other` after its own, in their order.
    void Append(const CellFormatList& other) {
        other.numbers_.ForEachRun([&](std::uint32_t number, std::uint64_t count) {
            numbers_.Add(NumberOf(other.distinct_[number]), count);
        });
    }

    std::size_t size() const { return numbers_.size(); }
    bool empty() const { return numbers_.empty(); }
    const CellFormat& operator[](std::size_t index) const { return distinct_[numbers_[index]]; }
    const CellFormat& front() const { return distinct_[numbers_.front()]; }

private:
    static std::uint64_t HashOf(const CellFormat& format) {
        std::uint64_t hash = RecordIdentity<CellInfo>::Hash(format.layout);
        for (const std::uint64_t part :
             {std::uint64_t{format.font}, std::uint64_t{format.leftIndent},
              static_cast<std::uint64_t>(format.horizontalAlignment),
              static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(format.numberFormat)),
              format.hostNumberFormat ? format.hostNumberFormat->hash : 0}) {
            hash = (hash ^ hash >> 29) * 0x100000001B3 + part;
        }
        return hash;
    }

    // The number of the equal one held, or else of the format, which is added.
    std::uint32_t NumberOf(const CellFormat& format) {
        const std::uint64_t hash = HashOf(format);
        auto [first, last] = byHash_.equal_range(hash);
        for (; first != last; ++first) {
            if (distinct_[first->second] == format) return first->second;
        }
        const auto number = static_cast<std::uint32_t>(distinct_.size());
        distinct_.push_back(format);
        byHash_.emplace(hash, number);
        return number;
    }

    std::vector<CellFormat> distinct_;
    RunList<std::uint32_t> numbers_;  // in distinct_, by index
    std::unordered_multimap<std::uint64_t, std::uint32_t> byHash_;
};

}  // namespace TextFilters::Import
