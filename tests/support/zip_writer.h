#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Testing {

struct ZipMember {
    std::string name;
    std::string content;
    bool deflated = true;
};

// Raw deflate, as a member holds it.
std::string Deflate(const std::string& content);

// The archive, in a string so that tests can damage it.
std::string Zip(const std::vector<ZipMember>& members);

// Appends, or overwrites, a little-endian number of `size` bytes.
void Append(std::string& bytes, std::uint64_t value, int size);
void Patch(std::string& bytes, std::size_t offset, std::uint64_t value, int size);

}  // namespace Testing
