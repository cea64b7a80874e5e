#include "find/byte_pattern.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessary {

int byteCommonness(std::uint8_t byte)
{
    if (byte == 0x00) return 100;
    if (byte == 0xFF) return 80;
    if (byte == ' ') return 70;
    if (std::memchr("etaoinsr", byte, 8)) return 60;
    if (byte >= 'a' && byte <= 'z') return 50;
    if ((byte >= '0' && byte <= '9') || std::memchr("\n\r\t.,;:-_/\"'()=", byte, 15)) return 40;
    if (byte >= 'A' && byte <= 'Z') return 35;
    if (byte >= 0x20 && byte < 0x7F) return 30;
    if (byte < 0x20 || byte == 0x7F) return 20;
    return 10;
}

TBytePattern::TBytePattern(std::vector<std::uint8_t> bytes)
    : fBytes(std::move(bytes))
{
    // The rarest byte first; the second, the rarest at another place, filters
    // the hits of the first down to almost only matches.
    for (std::size_t i = 1; i < fBytes.size(); ++i)
        if (byteCommonness(fBytes[i]) < byteCommonness(fBytes[fProbe1])) fProbe1 = i;
    fProbe2 = fProbe1;
    for (std::size_t i = 0; i < fBytes.size(); ++i)
        if (i != fProbe1 && (fProbe2 == fProbe1 || byteCommonness(fBytes[i]) < byteCommonness(fBytes[fProbe2])))
            fProbe2 = i;
}

const std::uint8_t* TBytePattern::findIn(const std::uint8_t* begin, const std::uint8_t* end) const
{
    const std::size_t n = fBytes.size();
    if (n == 0 || static_cast<std::size_t>(end - begin) < n) return end;
    const std::uint8_t* const pattern = fBytes.data();
    if (n == 1) {
        const void* hit = std::memchr(begin, pattern[0], static_cast<std::size_t>(end - begin));
        return hit ? static_cast<const std::uint8_t*>(hit) : end;
    }
    // Every start from begin to last leaves room for the whole pattern.
    const std::uint8_t* const last = end - n;
    const std::uint8_t* p = begin;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(pattern[fProbe1]));
    const __m128i second = _mm_set1_epi8(static_cast<char>(pattern[fProbe2]));
    // Sixteen starts at once, while all of them are starts: the loads then
    // stay inside [begin, end).
    for (; last - p >= 15; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + fProbe1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + fProbe2));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
        while (mask != 0) {
            const std::uint8_t* const start = p + __builtin_ctz(mask);
            if (std::memcmp(start, pattern, n) == 0) return start;
            mask &= mask - 1;
        }
    }
#endif
    // The last few starts, or all without vectors: memchr skips to the rarest byte.
    const std::uint8_t probe = pattern[fProbe1];
    while (p <= last) {
        const void* hit = std::memchr(p + fProbe1, probe, static_cast<std::size_t>(last - p) + 1);
        if (!hit) return end;
        const std::uint8_t* const start = static_cast<const std::uint8_t*>(hit) - fProbe1;
        if (std::memcmp(start, pattern, n) == 0) return start;
        p = start + 1;
    }
    return end;
}

}  // namespace tessary
