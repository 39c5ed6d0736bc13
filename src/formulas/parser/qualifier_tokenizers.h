// What stands in front of a reference into another sheet or workbook. A name with an operator
// character or an apostrophe needs quotes; one with a "/" cannot have them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formulas/parser/tokenizer.h"
#include "formulas/tree/cell_address.h"

namespace TextFilters::ExcelFormulas {

// A doubled apostrophe is held as one.
struct QualifierName {
    std::u16string text;
    bool needsQuoting = false;
};

class QualifierNameTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

protected:
    bool AtDoubledApostrophe() const { return PeekChar() == u'\'' && PeekChar(1) == u'\''; }
    void Store(QualifierName& name);
};

// Stops in front of the "]" or "!" that ends the name.
class WorkbookNameTokenizer : public QualifierNameTokenizer {
public:
    using QualifierNameTokenizer::QualifierNameTokenizer;

    std::optional<QualifierName> Run();
};

// Reads a book's name a piece at a time as WorkbookNameTokenizer reads it written in brackets,
// with its apostrophes doubled, and finds a short name that it reads the same way: one that it
// reads whole with the same need of quotes and of literals, or one at which it fails.
class WorkbookNameReading {
public:
    void Add(std::u16string_view piece);
    // Whether the tokenizer stops at a "]" inside the name. Where quotes follow it, the sheet's
    // name then never ends, so that the tokenizer fails there as at the stand-in.
    bool EndsEarly() const { return state_ == State::EndsEarly; }
    std::u16string StandIn() const;

private:
    enum class State { Whole, Fails, EndsEarly };

    State state_ = State::Whole;
    bool empty_ = true;
    bool needsQuoting_ = false;
    bool opensLiteral_ = false;
};

// One sheet, or a span such as Sheet1:Sheet3. Stops in front of the "!" or the closing quote.
class SheetNameTokenizer : public QualifierNameTokenizer {
public:
    struct Sheets {
        QualifierName first;
        QualifierName last;
        bool slashSeen = false;
    };

    using QualifierNameTokenizer::QualifierNameTokenizer;

    std::optional<Sheets> Run();

private:
    bool ReadName(QualifierName& name, bool& slashSeen);
};

// A whole qualifier with its "!": Sheet1!, [Book]Sheet1:Sheet3!, '[My Book]It''s mine'!.
class WorkSheetPrefixTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

    std::optional<Qualifier> Run();
};

}  // namespace TextFilters::ExcelFormulas
