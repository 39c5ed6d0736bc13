#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "import/model/fonts.h"

namespace TextFilters::Import {

struct ColumnFormat {
    std::size_t firstColumn;
    std::size_t lastColumn;
    std::uint32_t width;  // twips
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
    std::vector<ColumnFormat> formats_;
};

}  // namespace TextFilters::Import
