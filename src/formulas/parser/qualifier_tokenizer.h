#pragma once

#include <optional>

#include "formulas/parser/tokenizer.h"
#include "formulas/tree/cell_address.h"

namespace TextFilters::ExcelFormulas {

// A qualifier with its "!": Sheet1!, [Book]Sheet1:Sheet3!, '[My Book]It''s mine'!. A name with an
// operator character or an apostrophe needs the quotes, and one with a "/" cannot have them.
class WorkSheetPrefixTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

    std::optional<Qualifier> Run();

private:
    struct Word {
        std::u16string text;
        bool needsQuoting = false;
    };

    // Each of these stops in front of the character that ends its name.
    bool ReadWorkbookName();
    bool ReadSheetNames();
    bool ReadSheetName(Word& name);

    bool AtDoubledApostrophe() const { return PeekChar() == u'\'' && PeekChar(1) == u'\''; }
    void Store(Word& name);

    Word workbook_;
    Word sheet_;
    Word lastSheet_;
    bool slashSeen_ = false;
};

}  // namespace TextFilters::ExcelFormulas
