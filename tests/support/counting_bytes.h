#pragma once
// A file's bytes that say where they are: byte i is i % 256.

#include <cstddef>
#include <string>

namespace tessary::test {

inline std::string countingBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 256);
    return bytes;
}

}  // namespace tessary::test
