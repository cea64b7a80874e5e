// The find engine in process on 256 MiB of random bytes: the scan of memory
// alone, the search over a source in memory and over a file in the page
// cache, a 4-byte pattern as bytes and as the uInt32 it is, on one thread
// and on every processor. The rate (bytes_per_second) is what counts: the
// goal is at least grep's on the same bytes (bench/find-vs-grep.sh), and a
// typed value as fast as its bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

#include "find/find_query.h"
#include "find/find_search.h"
#include "interp/file_source.h"

namespace tessary {
namespace {

constexpr std::size_t kBytes = std::size_t{256} << 20;

const std::vector<std::uint8_t>& randomBytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::mt19937_64 random(17);
        std::vector<std::uint8_t> made(kBytes);
        for (std::size_t i = 0; i + 8 <= made.size(); i += 8) {
            const std::uint64_t word = random();
            std::memcpy(made.data() + i, &word, 8);
        }
        return made;
    }();
    return bytes;
}

// The same bytes in a file, read back once so that it is in the page cache.
class TCachedFile {
public:
    TCachedFile()
    {
        char name[] = "/tmp/tessary-find-bench-XXXXXX";
        const int fd = ::mkstemp(name);
        fPath = name;
        const std::vector<std::uint8_t>& bytes = randomBytes();
        fWritten = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0) ::close(fd);
        fSource = TFileSource::open(fPath, nullptr, TFileLock::None);
    }
    ~TCachedFile() { ::unlink(fPath.c_str()); }
    TCachedFile(const TCachedFile&) = delete;
    TCachedFile& operator=(const TCachedFile&) = delete;
    [[nodiscard]] const TByteSource* source() const { return fWritten ? fSource.get() : nullptr; }

private:
    std::string fPath;
    bool fWritten = false;
    std::shared_ptr<TFileSource> fSource;
};

const TCachedFile& cachedFile()
{
    static const TCachedFile file;
    return file;
}

// Bytes that random data holds rarely, as in grep's comparison.
const char* const kQueries[] = {"bytes:DEADBEEF", "uInt32:0xEFBEADDE"};

TBytePattern patternOf(const benchmark::State& state)
{
    return TBytePattern(parseFindQuery(kQueries[state.range(0)]).query->pattern(TByteOrder::Little));
}

void countAll(benchmark::State& state, const TByteSource& source, unsigned jobs)
{
    const TBytePattern pattern = patternOf(state);
    const std::vector<TFindRange> ranges = wholeSourceRanges(source.size(), pattern.size());
    TFindSettings settings;
    settings.jobs = jobs;
    for (auto _ : state) {
        std::uint64_t found = 0;
        const TFindEnd end = findAll(source, pattern, ranges, settings, [&](std::uint64_t) {
            ++found;
            return true;
        });
        if (!end.complete()) state.SkipWithError("the search did not end");
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(kQueries[state.range(0)]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

unsigned allJobs() { return std::max(1U, std::thread::hardware_concurrency()); }

// The vectorised scan over memory: the search's upper bound.
void scanMemory(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = randomBytes();
    const TBytePattern pattern = patternOf(state);
    for (auto _ : state) {
        std::uint64_t found = 0;
        const std::uint8_t* const end = bytes.data() + bytes.size();
        for (const std::uint8_t* p = pattern.findIn(bytes.data(), end); p != end; p = pattern.findIn(p + 1, end))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(kQueries[state.range(0)]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(scanMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void findInMemory(benchmark::State& state)
{
    static const TMemorySource source(randomBytes());
    countAll(state, source, static_cast<unsigned>(state.range(1)));
}
BENCHMARK(findInMemory)->Args({0, 1})->Args({1, 1})->Args({0, allJobs()})->Unit(benchmark::kMillisecond)->UseRealTime();

void findInCachedFile(benchmark::State& state)
{
    const TByteSource* source = cachedFile().source();
    if (!source) {
        state.SkipWithError("cannot write the file");
        return;
    }
    countAll(state, *source, static_cast<unsigned>(state.range(1)));
}
BENCHMARK(findInCachedFile)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, allJobs()})
    ->Args({1, allJobs()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tessary

BENCHMARK_MAIN();
