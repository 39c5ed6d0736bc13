#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "import/model/fonts.h"
#include "import/model/record_table.h"

namespace TextFilters::Import {

struct ColumnFormat {
    std::size_t firstColumn;
    std::size_t lastColumn;
    std::uint32_t width;  // twips
};

// Formats of columns in their order, of which the first of each range holds: a later one of the
// same range changes nothing, and is not kept.
class ColumnFormatList {
public:
    void push_back(const ColumnFormat& format) {
        const std::size_t before = ranges_.size();
        ranges_.FindOrAdd({format.firstColumn, format.lastColumn});
        if (ranges_.size() != before) formats_.push_back(format);
    }
    void clear() {
        formats_.clear();
        ranges_.Clear();
    }
    auto begin() const { return formats_.begin(); }
    auto end() const { return formats_.end(); }

private:
    struct Range {
        std::uint64_t first;
        std::uint64_t last;
    };

    std::vector<ColumnFormat> formats_;
    RecordTable<Range> ranges_;
};

class ColumnWidths {
public:
    explicit ColumnWidths(const Fonts& fonts) : fonts_(fonts) {}

    // Both are in characters; the second one includes the padding of a cell.
    void SetBaseColumnWidth(double characters);
    void SetDefaultColumnWidth(double characters);

    // In twips; measured when it is first needed.
    std::uint32_t GetDefaultWidth();

    void Add(const ColumnFormat& format) { formats_.push_back(format); }

    // The widths of the first columns. Where formats overlap, the first one holds.
    std::vector<std::uint32_t> ApplyColumnFormats(std::size_t columnCount);

private:
    const Fonts& fonts_;
    double defaultColumnWidthChars_ = 8.09;
    std::optional<std::uint32_t> defaultColumnWidthTwips_;
    ColumnFormatList formats_;
};

}  // namespace TextFilters::Import
