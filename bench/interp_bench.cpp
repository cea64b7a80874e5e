// Formatting throughput: elements per second through readText.
#include <algorithm>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include "interp/interpreters.h"

namespace tessary {
namespace {

// The generator's seed is fixed, so each run formats the same 1 MiB of values and its figures can
// be compared with another run's.
std::shared_ptr<TMemorySource> randomBytes()
{
    std::mt19937_64 random(1);
    std::vector<std::uint8_t> bytes(1 << 20);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return std::make_shared<TMemorySource>(std::move(bytes));
}

// Appends count values of ten bytes each, lowest byte first: eight of significand, then two of
// exponent. Biased exponents fall in exponentFrom to exponentFrom + exponentCount - 1. As long as
// that range stays below 0x8000, the sign bit is clear and all values are positive. The caller's
// generator moves on, so a second call yields different values.
std::vector<std::uint8_t> extendedBytes(std::mt19937_64& random, int count, int exponentFrom, int exponentCount)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        // Extended stores its leading 1 explicitly in bit 63. With a nonzero exponent and that bit
        // clear, the pattern would be no valid x87 number.
        const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
        const auto exponent = static_cast<std::uint16_t>(exponentFrom + static_cast<int>(random() % exponentCount));
        for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<std::uint8_t>(significand >> (8 * k)));
        bytes.push_back(static_cast<std::uint8_t>(exponent));
        bytes.push_back(static_cast<std::uint8_t>(exponent >> 8));
    }
    return bytes;
}

// Extended values of everyday magnitude (about 1E-9 to 1E9) with full
// 64-bit significands, as x87 code produces them; big-endian, each value's
// ten bytes reversed, so that both orders format the same values.
std::shared_ptr<TMemorySource> everydayExtendedBytes(TByteOrder order)
{
    std::mt19937_64 random(2);
    // With the bias of 16383 the exponents run from -30 to 29, so values lie between 2^-30 (about
    // 9.3E-10) and just under 2^30 (about 1.07E9).
    auto bytes = extendedBytes(random, 100000, 16383 - 30, 60);
    if (order == TByteOrder::Big)
        for (auto value = bytes.begin(); value != bytes.end(); value += 10) std::reverse(value, value + 10);
    return std::make_shared<TMemorySource>(std::move(bytes));
}

// Extended values within 1000 binades of either end (beyond 1E4600 or below
// 1E-4600), where no Double reaches.
std::shared_ptr<TMemorySource> extremeExtendedBytes()
{
    std::mt19937_64 random(3);
    // Biased exponents 1 to 1000; 0 is left out because it encodes zero and the denormals.
    auto bytes = extendedBytes(random, 50000, 1, 1000);
    // Biased exponents 31766 to 32765, short of 0x7FFF, which encodes infinities and NaNs. These
    // follow the small values instead of alternating with them, so the two kinds are read in
    // blocks of 50,000.
    const auto large = extendedBytes(random, 50000, 0x7FFE - 1000, 1000);
    bytes.insert(bytes.end(), large.begin(), large.end());
    return std::make_shared<TMemorySource>(std::move(bytes));
}

// Doubles of everyday magnitude (about 1E-9 to 1E9).
std::shared_ptr<TMemorySource> everydayDoubleBytes()
{
    std::mt19937_64 random(4);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t exponent = 1023 - 30 + random() % 60;
        // The mask keeps the random sign and the 52 fraction bits and clears the exponent field
        // for the chosen one, 993 to 1052. Unlike the everyday Extended values, about half of
        // these are negative.
        const std::uint64_t bits = (random() & 0x800F'FFFF'FFFF'FFFFull) | (exponent << 52);
        for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    }
    return std::make_shared<TMemorySource>(std::move(bytes));
}

// The timed loop that all benchmarks here share: one iteration formats one element, going round
// the source as often as needed. It relies on readText to move the cursor past the element.
void read(benchmark::State& state, const std::shared_ptr<TMemorySource>& source, TTypeIndex type, TDisplayFormat format,
          TByteOrder order)
{
    TReadCursor stream(source);
    TInterpContext context;
    context.displayFormat = format;
    context.byteOrder = order;
    // The last offset at which a whole element still fits; the source must hold at least one, or
    // the unsigned subtraction wraps. For Extended over 1 MiB it is 1048576 - 10 = 1048566: after
    // the element at 1048560 the cursor stands at 1048570, so reading restarts at 0 and the six
    // odd bytes are left out.
    const std::uint64_t last = source->size() - typeSizes[type];
    // Declared outside the loop so that its capacity can serve the next iteration instead of being
    // allocated anew.
    std::string text;
    for (auto _ : state) {
        if (stream.Position() > last) stream.setPosition(0);
        typeInterpreters[type].readText(stream, context, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Random bytes are random values in either order, so the two orders of a
// type format equally hard values and their figures compare directly.
void readElements(benchmark::State& state, TTypeIndex type, TDisplayFormat format, TByteOrder order)
{
    static const auto source = randomBytes();
    read(state, source, type, format, order);
}

void readEverydayExtended(benchmark::State& state, TByteOrder order)
{
    // Static, because the library may call a benchmark several times while it settles the
    // iteration count; the data is then made once, outside the timed loop.
    static const auto little = everydayExtendedBytes(TByteOrder::Little);
    static const auto big = everydayExtendedBytes(TByteOrder::Big);
    read(state, order == TByteOrder::Big ? big : little, tiExtended, dfBase10, order);
}
BENCHMARK_CAPTURE(readEverydayExtended, little, TByteOrder::Little);
BENCHMARK_CAPTURE(readEverydayExtended, big, TByteOrder::Big);

void readExtremeExtended(benchmark::State& state)
{
    static const auto source = extremeExtendedBytes();
    read(state, source, tiExtended, dfBase10, TByteOrder::Little);
}
BENCHMARK(readExtremeExtended);

void readEverydayDouble(benchmark::State& state)
{
    static const auto source = everydayDoubleBytes();
    read(state, source, tiDouble, dfBase10, TByteOrder::Little);
}
BENCHMARK(readEverydayDouble);

constexpr TByteOrder kLittle = TByteOrder::Little;
constexpr TByteOrder kBig = TByteOrder::Big;

// uInt8 has no big-endian twin, since a single byte reads the same in either order.
BENCHMARK_CAPTURE(readElements, uInt8_decimal, tiUInt8, dfBase10, kLittle);
BENCHMARK_CAPTURE(readElements, Int16_decimal, tiInt16, dfBase10, kLittle);
BENCHMARK_CAPTURE(readElements, Int16_decimal_big, tiInt16, dfBase10, kBig);
BENCHMARK_CAPTURE(readElements, uInt16_hex, tiUInt16, dfHex, kLittle);
BENCHMARK_CAPTURE(readElements, uInt16_hex_big, tiUInt16, dfHex, kBig);
BENCHMARK_CAPTURE(readElements, Int32_decimal, tiInt32, dfBase10, kLittle);
BENCHMARK_CAPTURE(readElements, Int32_decimal_big, tiInt32, dfBase10, kBig);
BENCHMARK_CAPTURE(readElements, Int32_hex, tiInt32, dfHex, kLittle);
BENCHMARK_CAPTURE(readElements, Int32_hex_big, tiInt32, dfHex, kBig);
BENCHMARK_CAPTURE(readElements, uInt64_decimal, tiUInt64, dfBase10, kLittle);
BENCHMARK_CAPTURE(readElements, uInt64_decimal_big, tiUInt64, dfBase10, kBig);
BENCHMARK_CAPTURE(readElements, uInt64_binary, tiUInt64, dfBinary, kLittle);
BENCHMARK_CAPTURE(readElements, uInt64_binary_big, tiUInt64, dfBinary, kBig);
BENCHMARK_CAPTURE(readElements, Single_decimal, tiSingle, dfBase10, kLittle);
BENCHMARK_CAPTURE(readElements, Single_decimal_big, tiSingle, dfBase10, kBig);
BENCHMARK_CAPTURE(readElements, Double_decimal, tiDouble, dfBase10, kLittle);
BENCHMARK_CAPTURE(readElements, Double_decimal_big, tiDouble, dfBase10, kBig);
// Random bytes spread the exponent over its whole range and leave bit 63 clear in about half the
// values, so this figure measures a different mix from readEverydayExtended.
BENCHMARK_CAPTURE(readElements, Extended_decimal, tiExtended, dfBase10, kLittle);
BENCHMARK_CAPTURE(readElements, Extended_decimal_big, tiExtended, dfBase10, kBig);
BENCHMARK_CAPTURE(readElements, Extended_binary, tiExtended, dfBinary, kLittle);
BENCHMARK_CAPTURE(readElements, Extended_binary_big, tiExtended, dfBinary, kBig);

}  // namespace
}  // namespace tessary
