// Reads a document block (see docs/document-block.md) as a host would. It shares nothing with the
// library's writer and checks every size and index, so the tests and the fuzzers use it too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Host {

struct Font {
    std::u16string face;
    int height = 0;  // twips
    int weight = 0;
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
};

struct Run {
    std::u16string text;
    Font font;
    std::uint32_t color = 0;
    int position = 0;  // 1 superscript, 2 subscript
};

// Sides go left, top, right, bottom.
struct Layout {
    std::array<int, 4> borderWidths{};
    std::array<std::uint32_t, 4> borderColors{};
    std::uint32_t background = 0;
    int verticalAlignment = 0;
    int rowHeight = 0;
};

enum class Alignment { Left, Right, Center, Justify };

struct Cell {
    bool IsCovered() const { return (mergeFlags & 3) != 0; }

    std::u16string text;
    std::vector<Run> runs;
    std::u16string formula;
    std::optional<std::u16string> numberFormat;
    std::u16string hyperlink;
    bool isValue = false;
    Alignment alignment = Alignment::Left;
    int indent = 0;
    std::uint32_t x = 0;
    std::uint32_t width = 0;
    int mergeFlags = 0;
    Layout layout;
};

struct Document {
    std::vector<std::vector<Cell>> rows;
    std::vector<std::size_t> rowsPerBlock;
    std::uint32_t pageWidth = 0;
    std::uint32_t pageHeight = 0;
    std::array<int, 4> margins{};
    bool landscape = false;
};

// Throws std::exception for a block that is not well formed.
Document ReadDocument(std::span<const std::byte> block);

}  // namespace Host
