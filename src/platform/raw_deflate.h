// A raw deflate stream and an inflate stream, for what the library packs of its own to read back
// soon: at the fastest level unless asked for another, with no header, as the streams need none to
// find their ends.
#pragma once

#define ZLIB_CONST
#include <zlib.h>

namespace TextFilters::Platform {

struct RawDeflateStreams {
    // A smaller memory level has a smaller hash table, which is quicker to clear for each piece;
    // a larger one finds more of the repeats of a long piece. Throws std::bad_alloc where zlib
    // lacks memory.
    explicit RawDeflateStreams(int memoryLevel, int level = Z_BEST_SPEED);
    RawDeflateStreams(const RawDeflateStreams&) = delete;
    RawDeflateStreams& operator=(const RawDeflateStreams&) = delete;
    ~RawDeflateStreams();

    z_stream deflater{};
    z_stream inflater{};
};

}  // namespace TextFilters::Platform
