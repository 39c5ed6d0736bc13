// The document block: a DocumentHeader, the text blocks, and a Trailer with the page.
//
// Each text block is built twice, once for its size and once to be written. That is cheaper than a
// block that grows or is copied together, and a table is refused before memory is spent on it.
#include "import/writer/document_writer.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "import/writer/text_block.h"
#include "platform/huge_pages.h"
#include "platform/result_codes.h"

namespace TextFilters::Import {
namespace {

#pragma pack(push, 1)

struct DocumentHeader {
    std::uint8_t version[2] = {8, 7};
    std::uint16_t textBlocks;
    std::uint32_t size = 14;
    std::uint8_t zeros[6] = {};
};
static_assert(sizeof(DocumentHeader) == 14);

struct PageRecord {
    std::uint32_t size = 48;
    PageSetup::Size page;
    std::uint16_t margins[kSideCount] = {1134, 1134, 1134, 1134};  // never those of the sheet
    Color color = kColorAuto;
    std::uint8_t zeros[24] = {};
};
static_assert(sizeof(PageRecord) == 48);

struct SectionRecord {
    static constexpr std::uint32_t kPortrait = 0x803F0A20;
    static constexpr std::uint32_t kLandscape = 0x403F0A20;

    std::uint32_t size = 122;
    std::uint32_t fixed1 = 50;
    std::uint16_t fixed2[7] = {0x4000, 0, 0, 567, 567, 567, 567};
    PageSetup::Size page;
    std::uint16_t margins[kSideCount];
    std::uint32_t flags;
    std::uint32_t fixed3[10] = {0, 0, 1, 0, 283, 0, 0, 0, 0, 44};
    std::uint8_t zeros1[30] = {};
    std::uint32_t fixed4 = 7;
    std::uint8_t zeros2[6] = {};
};
static_assert(sizeof(SectionRecord) == 122 && offsetof(SectionRecord, flags) == 38);

struct Trailer {
    std::uint32_t zero = 0;
    std::uint32_t pageSize = sizeof(PageRecord);
    PageRecord page;
    std::uint16_t sections = 1;
    SectionRecord section;
};
static_assert(sizeof(Trailer) == 180);

#pragma pack(pop)

constexpr std::uint64_t kSizeLimit = std::uint64_t{1} << 32;
constexpr std::size_t kPreferredBlockLength = 2000;

void CheckSize(std::uint64_t size) {
    if (size >= kSizeLimit) throw FilterError(FilterResultCode::OutOfMemory);
}

void CheckFits(bool fits) {
    if (!fits) throw FilterError(FilterResultCode::GeneralFailure);
}

// What the cells alone would take; `length` counts the paragraph marks too.
std::uint64_t LeastSize(std::uint64_t cells, std::uint64_t visibleCells, std::uint64_t length) {
    return cells * TextBlock::kBytesPerCell +
           visibleCells * (TextBlock::kBytesPerFontRun + TextBlock::kBytesPerParagraphRun) +
           length * sizeof(char16_t);
}

// This comes before anything walks the grid, which may have billions of cells.
void CheckDimensions(const ImportedDocument& document) {
    const std::uint64_t cells = document.rowCount() * document.columnCount();
    CheckSize(cells);
    const std::uint64_t visibleCells = cells - document.CoveredCellLimit();
    CheckSize(LeastSize(cells, visibleCells, visibleCells));
    CheckFits(document.columnCount() <= Cell::kMostColumns);
}

struct RowGroup {
    std::size_t rows = 0;
    std::uint64_t length = 0;  // of their block text
};

// Rows that a vertical merge ties together are one group, and so stay in one text block.
template <class Visit>
void CollectTableRows(const ImportedDocument& document, Visit visit) {
    const std::uint64_t cells = document.rowCount() * document.columnCount();
    std::uint64_t visibleCells = 0;
    std::uint64_t length = 0;
    RowReader reader(document);
    Row row;
    RowGroup group;
    for (std::size_t r = 0; r < document.rowCount(); ++r) {
        reader.ReadRows(std::span(&row, 1));
        const auto continuesMerge = [](const GridCell& grid) {
            return (grid.mergeFlags & kMergedFromAbove) != 0;
        };
        if (r > 0 && std::ranges::none_of(row.cells, continuesMerge)) {
            visit(std::exchange(group, {}));
        }
        ++group.rows;
        for (const GridCell& grid : row.cells) {
            if (grid.IsCovered()) continue;
            std::uint64_t paragraph = 1;
            grid.ForEachItem([&](const StringItem& item) { paragraph += item.length(); });
            ++visibleCells;
            length += paragraph;
            group.length += paragraph;
        }
        CheckSize(LeastSize(cells, visibleCells, length));
    }
    if (group.rows != 0) visit(group);
}

// A block ends with the group that brings it to the preferred length, or before one too long.
std::vector<RowGroup> CutIntoTextBlocks(const ImportedDocument& document) {
    std::vector<RowGroup> blocks;
    CollectTableRows(document, [&](const RowGroup& group) {
        if (blocks.empty() || blocks.back().length >= kPreferredBlockLength ||
            blocks.back().length + group.length > TextBlock::kMaxLength) {
            blocks.emplace_back();
        }
        blocks.back().rows += group.rows;
        blocks.back().length += group.length;
    });
    for (const RowGroup& block : blocks) {
        CheckFits(block.length <= TextBlock::kMaxLength && block.rows <= UINT16_MAX);
    }
    return blocks;
}

class TableWriter {
public:
    TableWriter(ImportedDocument& document, const Workbook& workbook)
        : document_(document),
          blocks_(CutIntoTextBlocks(document)),
          widths_(document.columnWidths.ApplyColumnFormats(document.columnCount())),
          textBlock_(document, workbook, widths_) {}

    std::uint16_t blockCount() const { return static_cast<std::uint16_t>(blocks_.size()); }

    // The size of the whole document block, of which `frameSize` bytes are not text blocks.
    std::size_t Measure(std::size_t frameSize) {
        std::uint64_t size = frameSize;
        bool describable =
            blocks_.size() <= UINT16_MAX &&
            std::accumulate(widths_.begin(), widths_.end(), std::uint64_t{0}) <= UINT32_MAX;
        BuildTextBlocks([&](const TextBlock& block) {
            size += block.GetSize();
            CheckSize(size);
            describable = describable && block.IsDescribable();
        });
        CheckFits(describable);
        return size;
    }

    void Write(BlockWriter& out) {
        BuildTextBlocks([&](const TextBlock& block) { block.WriteToGlobalMemory(out); });
    }

private:
    template <class Visit>
    void BuildTextBlocks(Visit visit) {
        RowReader reader(document_);
        for (const RowGroup& block : blocks_) {
            if (rows_.size() < block.rows) rows_.resize(block.rows);
            const std::span<Row> rows = std::span(rows_).first(block.rows);
            reader.ReadRows(rows);
            textBlock_.Build(rows);
            visit(textBlock_);
        }
    }

    const ImportedDocument& document_;
    std::vector<RowGroup> blocks_;
    std::vector<std::uint32_t> widths_;
    std::vector<Row> rows_;
    TextBlock textBlock_;
};

Trailer MakeTrailer(const PageSetup& setup) {
    const std::uint16_t* margins = setup.margins;
    const bool landscape = setup.orientation == Orientation::Landscape;
    return {
        .page = {.page = setup.OrientedSize()},
        .section = {.page = setup.OrientedSize(),
                    .margins = {margins[kLeft], margins[kTop], margins[kRight], margins[kBottom]},
                    .flags = landscape ? SectionRecord::kLandscape : SectionRecord::kPortrait}};
}

}  // namespace

Platform::GlobalBlock BuildOutput(ImportedDocument& document, const Workbook& workbook) {
    CheckDimensions(document);
    TableWriter table(document, workbook);
    const std::size_t size = table.Measure(sizeof(DocumentHeader) + sizeof(Trailer));
    Platform::GlobalBlock block = Platform::AllocateMovableBlock(size);

    const Platform::GlobalMemoryLock lock(block.get());
    Platform::PreferHugePages(lock.data(), size);
    BlockWriter out(std::span(lock.data(), size));
    out.Write(DocumentHeader{.textBlocks = table.blockCount()});
    table.Write(out);
    out.Write(MakeTrailer(document.page));
    // A block with zeros where the trailer was measured to stand is no block for the host.
    CheckFits(out.left() == 0);
    return block;
}

}  // namespace TextFilters::Import
