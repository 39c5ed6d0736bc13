// The records that the host's document block is made of; docs/document-block.md puts them together.
// They are packed and little-endian, with lengths in twips. Tables compare them byte by byte, so
// every byte has a value. Indexes and text positions count from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/model/color.h"
#include "xml/simple_types.h"

namespace TextFilters::Import {

// The order of the sides of a cell, and of the margins of a page.
enum Side : std::uint8_t { kLeft, kTop, kRight, kBottom, kSideCount };

enum CellMergeFlags : std::uint16_t {
    kMergedFromLeft = 1,   // right of the first column of a merged range
    kMergedFromAbove = 2,  // below its first row
    kMergedToRight = 4,    // left of its last column
};

#pragma pack(push, 1)

struct QZLogFont {
    static constexpr std::int16_t kNormal = 400;
    static constexpr std::int16_t kBold = 700;
    static constexpr std::uint8_t kArabicCharset = 178;

    std::int16_t height = 0;  // negative
    std::int16_t width = 0;
    std::int16_t escapement = 0;
    std::int16_t orientation = 0;
    std::int16_t weight = kNormal;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;  // the number of lines
    std::uint8_t strikeOut = 0;
    std::uint8_t charset = 1;
    std::uint8_t outputPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 5;
    std::uint8_t pitchAndFamily = 0;
    char16_t face[32] = {};
    Color color = kColorAuto;
    VerticalAlignRun verticalAlign = VerticalAlignRun::Baseline;
};
static_assert(sizeof(QZLogFont) == 90 && offsetof(QZLogFont, face) == 18);

struct TabStop {
    static constexpr std::uint16_t kUnset = 0x7FFF;

    std::uint8_t kind = 1;
    std::uint16_t position = kUnset;
};

struct QZParagraph {
    static constexpr std::uint16_t kAlignLeft = 0;
    static constexpr std::uint16_t kAlignRight = 0x4000;
    static constexpr std::uint16_t kAlignCenter = 0x8000;
    static constexpr std::uint16_t kAlignJustify = 0xC000;
    static constexpr std::uint16_t kRightToLeft = 0x0100;

    std::uint16_t flags = 0;
    std::uint16_t leftIndent = 0;
    std::uint8_t zeros1[8] = {};
    std::uint16_t lineSpacingPercent = 100;
    std::uint16_t fixed = 0x0200;
    std::uint8_t zeros2[4] = {};
    TabStop tabStops[14];
};
static_assert(sizeof(QZParagraph) == 62 && offsetof(QZParagraph, tabStops) == 20);

struct BigPar {
    QZParagraph paragraph;
    struct {  // the same for every paragraph
        std::uint32_t a = 0x10001;
        std::uint8_t b = 9;
        std::uint32_t c = 0x10006;
        std::uint32_t d = 0x2E0000;
        std::uint8_t e = 0;
        std::uint16_t f = 0xFFFF;
        std::uint32_t g[4] = {0, 0x12022, 0, 0x50000000};
    } companion{};
};
static_assert(sizeof(BigPar) == 94);

// A font run.
struct QZFontBlock {
    static constexpr std::uint8_t kInFieldFlag = 16;
    static constexpr std::uint8_t kSuperscript = 1;
    static constexpr std::uint8_t kSubscript = 2;

    std::uint16_t font = 1;
    std::uint16_t start = 0;
    std::uint16_t length = 0;
    std::uint16_t zero = 0;
    Color color = kColorAuto;
    std::uint16_t field = 0;  // 0 outside fields
    std::uint8_t flags = 0;
    std::uint8_t inField = 0;
    Color background = kColorAutoBackground;
    std::uint8_t zeros[4] = {};
    std::uint8_t positionFlags = 0;
};
static_assert(sizeof(QZFontBlock) == 25 && offsetof(QZFontBlock, zeros) == 20);

// A paragraph run.
struct PgBlock {
    std::uint16_t format;
    std::uint16_t start;
    std::uint16_t end;  // at the paragraph mark
    std::uint16_t zero = 0;
};
static_assert(sizeof(PgBlock) == 8);

// The layout of a cell.
struct CellInfo {
    enum class VerticalAlignment : std::uint8_t { Top, Center, Bottom };
    static constexpr std::uint16_t kAutomaticHeight = 0xFFFF;

    std::int16_t borderWidths[kSideCount] = {};
    std::uint32_t margins[2] = {15, 15};
    Color background = kColorAutoBackground;
    VerticalAlignment verticalAlignment = VerticalAlignment::Bottom;
    std::uint8_t flags = 1;
    std::uint16_t rowHeight = kAutomaticHeight;
    std::uint8_t zeros1[8] = {};
    Color borderColors[kSideCount] = {kColorAuto, kColorAuto, kColorAuto, kColorAuto};
    std::uint8_t zeros2[32] = {};
};
static_assert(sizeof(CellInfo) == 80 && offsetof(CellInfo, rowHeight) == 22 &&
              offsetof(CellInfo, borderColors) == 32);

// The header of a field. Its data is the target of a hyperlink, with a NUL.
struct QZFieldData {
    std::uint16_t number;
    std::uint8_t kind = 1;
    std::uint8_t zeros[7] = {};
    std::uint32_t dataSize;
};
static_assert(sizeof(QZFieldData) == 14);

struct CellRecordA {
    std::uint16_t textStart = 0;
    std::uint16_t textEnd = 0;  // at the paragraph mark; for a covered cell, before the start
    std::uint32_t x = 0;
    std::uint32_t width = 0;
    std::uint16_t cellInfo = 0;
    std::uint16_t mergeFlags = 0;
    std::uint16_t zero = 0;
};
static_assert(sizeof(CellRecordA) == 18);

struct CellRecordB {
    std::uint16_t formula = 0;       // in the strings; 0 for none
    std::uint16_t numberFormat = 0;  // likewise
    std::uint8_t isValue = 0;
    std::uint8_t zeros[15] = {};
};
static_assert(sizeof(CellRecordB) == 20);

#pragma pack(pop)

// A borrowed text, hashed once however many cells enter it into a table of strings.
class PackedText;

// A text with its hash. A long one may be packed: `text` is then empty, and `packed` holds it.
struct HashedString {
    explicit HashedString(std::u16string_view string) : text(string) {
        for (const char16_t c : text) hash = hash * 31 + c;
    }
    // Of a text whose hash is known.
    HashedString(std::u16string_view string, std::uint64_t knownHash)
        : text(string), hash(knownHash) {}

    std::u16string_view text;
    std::uint64_t hash = 0;
    const PackedText* packed = nullptr;

    std::size_t size() const;
};

// Of two texts of which one at least is packed.
bool SameLongText(const HashedString& a, const HashedString& b);

}  // namespace TextFilters::Import
