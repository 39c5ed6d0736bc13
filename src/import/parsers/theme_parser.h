#pragma once

#include "import/model/workbook.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {

// Reads the colour scheme of a theme part.
class ThemeParser final : public DomFragmentParser {
public:
    explicit ThemeParser(ThemeColorList& colors) : DomFragmentParser(kDrawingMl), colors_(colors) {}

private:
    enum class State { Start, Theme, Done };

    bool IsFragmentRoot(ElementId id) const override { return id == ElementId::themeElements; }
    void ProcessFragment(const DOM::Element& root) override;
    void OnOuterStart(const DOM::Element& element) override;
    void OnOuterEnd(ElementId id) override;

    ThemeColorList& colors_;
    State state_ = State::Start;
};

}  // namespace TextFilters::Import::Parsers
