// Random formulas in the A1 notation, written as the printer writes them, so that they read back
// as they stand.
#pragma once

#include <initializer_list>
#include <random>
#include <string>

namespace Testing {

class FormulaGenerator {
public:
    std::u16string Expression(int depth, std::size_t leastOperators = 0) {
        std::u16string text = Operand(depth);
        for (std::size_t n = leastOperators + random_() % 3; n > 0; --n) {
            text += Pick({u"+", u"-", u"*", u"/", u"^", u"&", u"=", u"<>", u"<=", u">"});
            text += Operand(depth);
        }
        return text;
    }

private:
    std::u16string Pick(std::initializer_list<const char16_t*> texts) {
        return texts.begin()[random_() % texts.size()];
    }

    std::u16string Operand(int depth) {
        std::u16string text = Pick({u"", u"", u"-", u"+-"});
        switch (random_() % (depth > 0 ? 5 : 3)) {
            case 0:
                text += Pick({u"1", u"2.5E-3", u"TRUE", u"#DIV/0!", u"\"a,(\"\"'\"",
                              u"{1,2;-3,\"x\"}", u"ABOVE"});
                break;
            case 1:
            case 2:
                text += Pick(
                    {u"", u"", u"Data!", u"'My (1)'!", u"'It''s'!", u"'[1]A:B'!", u"Jan:Dec!"});
                text += Pick({u"A", u"$A", u"C", u"$R"});
                text += Pick({u"1", u"$1", u"7", u"$12"});
                text += Pick({u"", u"", u":Z99", u":$XFD$1048576"});
                break;
            case 3: text += u'(' + Expression(depth - 1, 1) + u')'; break;
            default:
                text += u"SUM(" + Expression(depth - 1, 1);
                for (std::size_t n = random_() % 3; n > 0; --n) {
                    text += Pick({u",", u",,"}) + Expression(depth - 1, 1);
                }
                text += u')';
        }
        return text + Pick({u"", u"", u"", u"%"});
    }

    std::mt19937 random_;
};

}  // namespace Testing
