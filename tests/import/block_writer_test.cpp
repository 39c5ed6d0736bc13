#include "import/writer/block_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace TextFilters::Import {
namespace {

struct Record {
    std::uint32_t a = 0x11111111;
    std::uint16_t b = 0x2222;
    std::uint16_t c = 0x3333;
};

// Each writes 16 bytes: two pieces, the second of which reaches the end of a block that fits.
const struct {
    const char* name;
    std::function<void(BlockWriter&)> write;
} kWrites[] = {
    {"records",
     [](BlockWriter& out) {
         out.Write(Record{});
         out.Write(Record{});
     }},
    {"parts of records",
     [](BlockWriter& out) {
         out.WritePart<0, 6>(Record{});
         out.WritePart<2, 8>(Record{});
         out.WritePart<4, 8>(Record{});
     }},
    {"tables",
     [](BlockWriter& out) {
         const std::array<Record, 2> records{};
         out.WriteAll<Record>(records);
     }},
    {"texts",
     [](BlockWriter& out) {
         out.WriteText(u"abc");
         out.WriteText(u"def");
     }},
    {"zeros",
     [](BlockWriter& out) {
         out.WriteText(u"abc");
         out.WriteZeros(8);
     }},
};

TEST(BlockWriter, FillsTheBlockThatWasMeasured) {
    for (const auto& [name, write] : kWrites) {
        SCOPED_TRACE(name);
        std::vector<std::byte> block(16);
        BlockWriter out(block);
        write(out);
        EXPECT_EQ(out.left(), 0u);
    }
}

// What does not fit fails the import, and nothing is written past the block: here, into a guard
// behind it.
TEST(BlockWriter, RefusesToWritePastTheBlock) {
    for (const auto& [name, write] : kWrites) {
        SCOPED_TRACE(name);
        std::vector<std::byte> memory(16, std::byte{0x5A});
        BlockWriter out{std::span(memory).first(15)};
        try {
            write(out);
            ADD_FAILURE();
        } catch (const FilterError& error) {
            EXPECT_EQ(error.code(), FilterResultCode::OutOfMemory);
        }
        EXPECT_EQ(memory.back(), std::byte{0x5A});
    }
}

}  // namespace
}  // namespace TextFilters::Import
