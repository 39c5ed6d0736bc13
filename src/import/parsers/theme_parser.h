#pragma once

#include <cstddef>

#include "import/model/workbook.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {

// Reads the colour scheme of a theme part.
class ThemeParser final : public DomFragmentParser {
public:
    explicit ThemeParser(ThemeColorList& colors) : DomFragmentParser(kDrawingMl), colors_(colors) {}

private:
    enum class State { Start, Theme, ThemeElements, Done };

    // A scheme inside the scheme is only one of its children, so a scheme cannot end unread and
    // each colour is kept as it ends.
    bool IsFragmentRoot(ElementId id) const override {
        return id == ElementId::clrScheme && CurrentElement() == nullptr;
    }
    void ProcessFragment(const DOM::Element& /*scheme*/) override {}
    bool ProcessChild(const DOM::Element& scheme, const DOM::Element& entry) override;
    bool ProcessDescendant(const DOM::Element& entry, const DOM::Element& element) override;
    Keeping KeepingOf(const DOM::Element& element) override;
    void OnOuterStart(const DOM::Element& element) override;
    void OnOuterEnd(ElementId id) override;

    ThemeColorList& colors_;
    State state_ = State::Start;
    // Of the elements open inside the theme, or inside themeElements, but for a scheme.
    std::size_t depth_ = 0;
};

}  // namespace TextFilters::Import::Parsers
