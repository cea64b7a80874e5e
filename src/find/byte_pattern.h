#pragma once
// A byte pattern and its search in memory: a vectorised scan for two of
// the pattern's rarest bytes at their distance, each hit then compared
// whole, so that memory speed is reached on any data, text or binary.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary {

class TBytePattern {
public:
    // bytes may be empty: such a pattern matches nothing.
    explicit TBytePattern(std::vector<std::uint8_t> bytes);

    [[nodiscard]] std::size_t size() const { return fBytes.size(); }
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return fBytes; }

    // The first place in [begin, end) where the whole pattern lies inside
    // [begin, end); end when there is none.
    [[nodiscard]] const std::uint8_t* findIn(const std::uint8_t* begin, const std::uint8_t* end) const;

    // The two places in the pattern that the scan looks at first (the same
    // for a one-byte pattern), the rarer byte first.
    [[nodiscard]] std::size_t firstProbe() const { return fProbe1; }
    [[nodiscard]] std::size_t secondProbe() const { return fProbe2; }

private:
    std::vector<std::uint8_t> fBytes;
    std::size_t fProbe1 = 0;
    std::size_t fProbe2 = 0;
};

// How common a byte is in files of all kinds, higher for more common: zero
// and 0xFF fill, spaces and English letters, digits and line ends; bytes of
// compressed or random data are rare.
[[nodiscard]] int byteCommonness(std::uint8_t byte);

}  // namespace tessary
