/*
 * Describes one cell format as a plain value and gives it the equality and hash by which a
 * CellFormatList holds equal formats once. The hash reads only fields that equality also compares,
 * so it narrows the search and operator== decides.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "import/model/fonts.h"
#include "import/model/host_records.h"
#include "import/model/record_table.h"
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
        // Two absent formats are equal, and an absent one differs from a present one; the strings
        // are read only when both are there.
        const auto sameHost = [](const std::optional<HashedString>& a,
                                 const std::optional<HashedString>& b) {
            return a.has_value() == b.has_value() &&
                   (!a || RecordIdentity<HashedString>::Same(*a, *b));
        };
        // numberFormat is compared by address, so two formats are equal only when they share one
        // parsed object.
        return applyAlignment == other.applyAlignment && applyBorder == other.applyBorder &&
               applyFill == other.applyFill && applyFont == other.applyFont && font == other.font &&
               leftIndent == other.leftIndent &&
               RecordIdentity<CellInfo>::Same(layout, other.layout) &&
               horizontalAlignment == other.horizontalAlignment &&
               numberFormat == other.numberFormat &&
               sameHost(hostNumberFormat, other.hostNumberFormat);
    }
};

struct CellFormatIdentity {
    static std::uint64_t Hash(const CellFormat& format) {
        std::uint64_t hash = RecordIdentity<CellInfo>::Hash(format.layout);
        // The four apply flags stay out of the hash: formats that differ in them alone collide,
        // and Same tells them apart.
        for (const std::uint64_t part :
             {std::uint64_t{format.font}, std::uint64_t{format.leftIndent},
              static_cast<std::uint64_t>(format.horizontalAlignment),
              static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(format.numberFormat)),
              format.hostNumberFormat ? format.hostNumberFormat->hash : 0}) {
            // Multiplying between parts makes their order count, so font 1 with indent 2 does not
            // simply add up to the same as font 2 with indent 1.
            hash = (hash ^ hash >> 29) * 0x100000001B3 + part;
        }
        return hash;
    }

    static bool Same(const CellFormat& a, const CellFormat& b) { return a == b; }
};

// The cell formats of a list, by their indexes.
using CellFormatList = HeldOnceList<CellFormat, CellFormatIdentity>;

}  // namespace TextFilters::Import
