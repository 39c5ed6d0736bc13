/*
 * Sets up a zlib deflater and inflater as a pair, both headerless through negative window bits,
 * and ends both together.
 */
#include "platform/raw_deflate.h"

#include <new>

namespace TextFilters::Platform {

RawDeflateStreams::RawDeflateStreams(int memoryLevel, int level) {
    if (deflateInit2(&deflater, level, Z_DEFLATED, -MAX_WBITS, memoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::bad_alloc();
    }
    if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK) {
        // The destructor does not run when a constructor throws.
        deflateEnd(&deflater);
        throw std::bad_alloc();
    }
}

RawDeflateStreams::~RawDeflateStreams() {
    deflateEnd(&deflater);
    inflateEnd(&inflater);
}

}  // namespace TextFilters::Platform
