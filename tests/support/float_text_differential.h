#pragma once
// Random bit patterns for comparing the float text with the reference
// algorithm, weighted towards the values where roundings are close calls.

#include <bit>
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
    fpDecimalTie,       // ties at 18 digits that decide the 15-digit rounding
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
        // d has 19 digits ending in 4995: at 18 digits it is a tie that
        // rounds to even ...500 and so decides the 15th digit. Taken as
        // d / 10, d or d * 10, each exact in 64 bits.
        const std::uint64_t d = (100'000'000'000'000 + random() % 800'000'000'000'000) * 10'000 + 4995;
        std::uint64_t n = d;
        int power = 0;
        switch (random() % 3) {
        case 0: n = d / 5, power = -1; break;
        case 1: break;
        default: n = d * 5, power = 1; break;
        }
        const int zeros = std::countl_zero(n);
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
            actual.assign(1, 'x');  // appended to, as the interpreters do with their buffer
            const bool valid = appendGeneralFloatText(actual, parts, ",");
            std::string expectedText(1, 'x');
            expectedText += expected ? *expected : "(invalid)";
            if (!valid) actual += "(invalid)";
            if (actual != expectedText && mismatches.size() < keep)
                mismatches.push_back({parts, expectedText.substr(1), actual.substr(1)});
        }
    }
    return mismatches;
}

}  // namespace tessary::test
