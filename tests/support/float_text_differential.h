#pragma once
// Random bit patterns for comparing the float text with the reference
// algorithm, weighted towards the values where roundings are close calls.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "interp/float_text.h"
#include "support/float_text_reference.h"

namespace tessary::test {

enum TFloatPatternKind {
    fpAnyBits,          // all 80 bits at random: every class and exponent
    fpEveryday,         // about 1E-21 to 1E21, full significands
    fpTrailingZeros,    // short significands: exact values, decimal ties
    fpDoubleBits,       // Double bit patterns widened
    fpSingleBits,       // Single bit patterns widened
    fpExtremeExponent,  // within 300 binades of either end
    fpDecimalTie,       // integers ending in 5, 50, 500...: ties at 18 and 15 digits
    fpPatternKindCount
};

inline TExtendedParts randomFloatPattern(std::mt19937_64& random, TFloatPatternKind kind)
{
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    const bool negative = (random() & 1) != 0;
    const auto exponentNear = [&](int centre, int spread) {
        return static_cast<std::uint16_t>(centre - spread + static_cast<int>(random() % (2 * spread + 1)));
    };
    switch (kind) {
        case fpAnyBits: {
            const std::uint64_t top = random();
            return {(top & 0x8000) != 0, static_cast<std::uint16_t>(top & 0x7FFF), random()};
        }
        case fpEveryday: return {negative, exponentNear(16383, 70), random() | kTop};
        case fpTrailingZeros: {
            const int zeros = static_cast<int>(random() % 64);
            return {negative, exponentNear(16383 + 40, 130), ((random() | kTop) >> zeros) << zeros};
        }
        case fpDoubleBits: {
            if (const auto parts = extendedFromDouble(random())) return *parts;
            return {};
        }
        case fpSingleBits: {
            if (const auto parts = extendedFromSingle(static_cast<std::uint32_t>(random()))) return *parts;
            return {};
        }
        case fpExtremeExponent: {
            const auto offset = static_cast<int>(random() % 300);
            const int exponent = (random() & 1) != 0 ? 1 + offset : kExtendedExponentMax - 1 - offset;
            return {negative, static_cast<std::uint16_t>(exponent), random() | kTop};
        }
        case fpDecimalTie:
        default: {
            // n = k * 10^j + 5 * 10^(j-1), below 2^64, scaled by a power of two.
            std::uint64_t scale = 1;
            for (auto j = random() % 4; j > 0; --j) scale *= 10;
            const std::uint64_t n = (random() % (~std::uint64_t{0} / (10 * scale))) * 10 * scale + 5 * scale;
            const int zeros = std::countl_zero(n);
            const auto power = static_cast<int>(random() % 90) - 20;
            return {negative, static_cast<std::uint16_t>(16383 + 63 - zeros + power), n << zeros};
        }
    }
}

struct TFloatMismatch {
    TExtendedParts parts;
    std::string expected;
    std::string actual;
};

// Compares count patterns of each kind; keeps at most the first few mismatches.
inline std::vector<TFloatMismatch> floatTextMismatches(std::uint64_t seed, std::uint64_t countPerKind,
                                                       std::size_t keep = 10)
{
    std::mt19937_64 random(seed);
    std::vector<TFloatMismatch> mismatches;
    std::string actual;
    for (int kind = 0; kind < fpPatternKindCount; ++kind) {
        for (std::uint64_t i = 0; i < countPerKind; ++i) {
            const TExtendedParts parts = randomFloatPattern(random, static_cast<TFloatPatternKind>(kind));
            const auto expected = referenceFloatText(parts, ",");
            actual = "x";  // appended to, as the interpreters do with their buffer
            const bool valid = appendGeneralFloatText(actual, parts, ",");
            const std::string expectedText = expected ? "x" + *expected : "x(invalid)";
            if (!valid) actual += "(invalid)";
            if (actual != expectedText && mismatches.size() < keep)
                mismatches.push_back({parts, expectedText.substr(1), actual.substr(1)});
        }
    }
    return mismatches;
}

}  // namespace tessary::test
