// Formatting throughput: elements per second through readText.
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include "interp/interpreters.h"

namespace tessary {
namespace {

std::shared_ptr<TMemorySource> randomBytes()
{
    std::mt19937_64 random(1);
    std::vector<std::uint8_t> bytes(1 << 20);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return std::make_shared<TMemorySource>(std::move(bytes));
}

void readElements(benchmark::State& state, TTypeIndex type, TDisplayFormat format)
{
    static const auto source = randomBytes();
    TFileStream stream(source);
    TInterpContext context;
    context.displayFormat = format;
    const std::uint64_t last = source->size() - typeSizes[type];
    std::string text;
    for (auto _ : state) {
        if (stream.Position() > last) stream.setPosition(0);
        typeInterpreters[type].readText(stream, context, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(readElements, uInt8_decimal, tiUInt8, dfBase10);
BENCHMARK_CAPTURE(readElements, Int32_hex, tiInt32, dfHex);
BENCHMARK_CAPTURE(readElements, uInt64_binary, tiUInt64, dfBinary);
BENCHMARK_CAPTURE(readElements, Single_decimal, tiSingle, dfBase10);
BENCHMARK_CAPTURE(readElements, Double_decimal, tiDouble, dfBase10);
BENCHMARK_CAPTURE(readElements, Extended_decimal, tiExtended, dfBase10);

}  // namespace
}  // namespace tessary
