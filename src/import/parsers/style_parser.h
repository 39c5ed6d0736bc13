#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "import/model/id_text_table.h"
#include "import/model/record_table.h"
#include "import/model/run_list.h"
#include "import/model/workbook.h"
#include "text/packed_text.h"
#include "text/piece_packer.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {

// Reads the styles part into the workbook's cell formats and its default font. Each section is read
// as it ends and can refer only to those before it, which is the order that the schema demands.
class StyleParser final : public DomFragmentParser {
public:
    explicit StyleParser(Workbook& workbook)
        : DomFragmentParser(kSpreadsheetMl), workbook_(workbook) {}

private:
    enum class State { Start, StyleSheet, Done };

    // What a side does not give, a format inherits. Eight bytes, as millions of distinct borders
    // may be kept.
    struct BorderLine {
        std::int16_t width = 0;
        bool hasWidth = false;
        bool hasColor = false;
        Color color = 0;

        void SetWidth(std::int16_t value) {
            width = value;
            hasWidth = true;
        }
        void SetColor(Color value) {
            color = value;
            hasColor = true;
        }
        bool operator==(const BorderLine&) const = default;
    };
    static_assert(sizeof(BorderLine) == 8);
    using BorderDefinition = std::array<BorderLine, kSideCount>;
    struct BorderIdentity {
        static std::uint64_t Hash(const BorderDefinition& border) {
            std::uint64_t hash = 0;
            for (const BorderLine& line : border) {
                hash = hash * 0x100000001B3 +
                       (line.hasWidth ? std::uint64_t{1} << 16 | std::uint16_t(line.width) : 0);
                hash = hash * 0x100000001B3 + (line.hasColor ? std::uint64_t{line.color} + 1 : 0);
            }
            return hash;
        }
        static bool Same(const BorderDefinition& a, const BorderDefinition& b) { return a == b; }
    };
    using BorderList = HeldOnceList<BorderDefinition, BorderIdentity>;

    // What the children of the section being read gave. The section takes it only when it ends,
    // as the end of another section inside one of its children ends it unread.
    struct SectionItems {
        IdTextTable numberFormats;  // the first of each id
        HeldOnceList<FontId> fonts;
        HeldOnceList<std::optional<Color>> fills;
        BorderList borders;
        CellFormatList cellFormats;
        std::optional<FontId> normalStyleFont;
    };

    bool IsFragmentRoot(ElementId id) const override;
    void ProcessFragment(const DOM::Element& section) override;
    bool ProcessChild(const DOM::Element& section, const DOM::Element& child) override;
    bool ProcessDescendant(const DOM::Element& parent, const DOM::Element& element) override;
    Keeping KeepingOf(const DOM::Element& element) override;
    void OnOuterStart(const DOM::Element& element) override;
    void OnOuterEnd(ElementId id) override;

    // A format is read as it starts, so that no fragment holds its code, and taken as it ends.
    void StartNumberFormat(const DOM::Element& format);
    void ReadNumberFormat();
    void ReadItemChild(const DOM::Element& item, const DOM::Element& child);
    bool IsReadBelowItemChild(const DOM::Element& parent, const DOM::Element& element) const;
    std::optional<Color> ReadPatternFill(const DOM::Element& pattern) const;
    void ReadBorderLine(const DOM::Element& line, BorderDefinition& definition) const;
    void ReadCellStyle(const DOM::Element& style);
    void ApplyDefaultFont();

    std::optional<Color> ReadChildColor(const DOM::Element& parent, ElementId id) const;

    // A cell format is made from its attributes as it starts, and its children as they end.
    CellFormat StartCellFormat(const DOM::Element& xf, const CellFormat* parent);
    void FinishCellFormat(const DOM::Element& xf, CellFormat& format) const;
    void SetNumberFormat(CellFormat& format, std::int32_t id);
    void ReadAlignment(CellFormat& format, const DOM::Element& alignment);

    Workbook& workbook_;
    State state_ = State::Start;
    // Its own, by id: the first section of each code, which is parsed only when a cell format
    // names it; and the format that has started.
    IdTextTable numberFormats_;
    std::unordered_map<std::int32_t, const ParsedFormatCache::Entry*> longFormats_;  // by id
    std::optional<std::pair<std::int32_t, PackedText>> startedFormat_;
    PiecePacker packer_;
    HeldOnceList<FontId> fonts_;
    HeldOnceList<std::optional<Color>> fills_;
    BorderList borders_;
    CellFormatList cellStyleFormats_;
    FontId normalStyleFont_ = kNoFont;
    SectionItems read_;

    // Of the item being read, from its attributes and the children that have ended.
    QZLogFont font_{};
    std::optional<Color> fill_;
    BorderDefinition border_{};
    CellFormat format_;
};

}  // namespace TextFilters::Import::Parsers
