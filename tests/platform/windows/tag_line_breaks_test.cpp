#include "platform/windows/tag_line_breaks.h"

#include <gtest/gtest.h>

#include <string>

namespace TextFilters::Platform {
namespace {

using namespace std::string_literals;

std::string Apply(std::string document, std::size_t piece) {
    TagLineBreaks breaks;
    for (std::size_t at = 0; at < document.size(); at += piece) {
        const std::size_t size = std::min(piece, document.size() - at);
        breaks.Apply({reinterpret_cast<std::byte*>(document.data() + at), size});
    }
    return document;
}

struct BreakCase {
    std::string document;
    std::string expected;
};

const BreakCase kCases[] = {
    {R"(<a b="x y"  c='p q'><d e="1"/>t u</a >)", "<a\nb=\"x y\"\n\nc='p q'><d\ne=\"1\"/>t u</a >"},
    {R"(<a b = "1>2 3" c="4">)", "<a\nb\n=\n\"1>2 3\"\nc=\"4\">"},
    {R"(<a>1 > 0 <b c="d"/></a>)", "<a>1 > 0 <b\nc=\"d\"/></a>"},
    // What the reader does not parse as a tag keeps its blanks.
    {R"(<a><!-- it's <b c="d"> - -- --><e f="g"/></a>)",
     "<a><!-- it's <b c=\"d\"> - -- --><e\nf=\"g\"/></a>"},
    {R"(<a><![CDATA[ <b c='d'> ] ]] ]]]><e f="g"/></a>)",
     "<a><![CDATA[ <b c='d'> ] ]] ]]]><e\nf=\"g\"/></a>"},
    {R"(<a><?pi don't <b c? ?><e f="g"/></a>)", "<a><?pi don't <b c? ?><e\nf=\"g\"/></a>"},
    // The declaration stays, and decides.
    {R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a b="1"/>)",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a\nb=\"1\"/>"},
    {R"(<?xml version='1.0' encoding = 'utf-8'?><a b="1"/>)",
     "<?xml version='1.0' encoding = 'utf-8'?><a\nb=\"1\"/>"},
    {R"(<?xml version="1.0"?><a b="1"/>)", "<?xml version=\"1.0\"?><a\nb=\"1\"/>"},
    {R"(<?other x?><a b="1"/>)", "<?other x?><a\nb=\"1\"/>"},
    {"\xEF\xBB\xBF<a b=\"1\"/>", "\xEF\xBB\xBF<a\nb=\"1\"/>"},
    // A document that may be in another encoding stays as it is.
    {R"(<?xml version="1.0" encoding="ISO-8859-1"?><a b="1"/>)",
     R"(<?xml version="1.0" encoding="ISO-8859-1"?><a b="1"/>)"},
    {R"(<?xml version="1.0" encoding="UTF-8x"?><a b="1"/>)",
     R"(<?xml version="1.0" encoding="UTF-8x"?><a b="1"/>)"},
    {R"(<?xml version="1.0" encoding="UTF-16"?><a b="1"/>)",
     R"(<?xml version="1.0" encoding="UTF-16"?><a b="1"/>)"},
    {"<?xml version=\"1.0\"" + std::string(300, ' ') + "?><a b=\"1\"/>",
     "<?xml version=\"1.0\"" + std::string(300, ' ') + "?><a b=\"1\"/>"},
    {"\xFF\xFE<\0a\0 \0b\0=\0\"\0\x31\0\"\0/\0>\0"s,
     "\xFF\xFE<\0a\0 \0b\0=\0\"\0\x31\0\"\0/\0>\0"s},
    {"<\0a\0 \0b\0=\0\"\0\x31\0\"\0/\0>\0"s, "<\0a\0 \0b\0=\0\"\0\x31\0\"\0/\0>\0"s},
    {R"( <a b="1"/>)", R"( <a b="1"/>)"},
};

TEST(TagLineBreaks, BreaksOnlyTheBlanksOfStartTags) {
    for (const BreakCase& test : kCases) {
        for (const std::size_t piece : {test.document.size(), std::size_t{1}, std::size_t{7}}) {
            EXPECT_EQ(Apply(test.document, piece), test.expected) << test.document << ", " << piece;
        }
    }
}

}  // namespace
}  // namespace TextFilters::Platform
