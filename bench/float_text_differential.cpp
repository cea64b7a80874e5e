// The float text against the reference algorithm on many random bit
// patterns; too slow for the unit tests. Usage: tessary_float_text_differential [millions per kind] [seed]
#include <cstdio>
#include <cstdlib>

#include "support/float_text_differential.h"

int main(int argc, char** argv)
{
    const std::uint64_t millions = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const auto mismatches = tessary::test::floatTextMismatches(seed, millions * 1'000'000);
    for (const auto& m : mismatches)
        std::printf("negative %d exponent %04x significand %016llx: expected %s, got %s\n", m.parts.negative ? 1 : 0,
                    m.parts.exponent, static_cast<unsigned long long>(m.parts.significand), m.expected.c_str(),
                    m.actual.c_str());
    std::printf("%llu patterns per kind, %zu mismatches shown\n", static_cast<unsigned long long>(millions * 1'000'000),
                mismatches.size());
    return mismatches.empty() ? 0 : 1;
}
