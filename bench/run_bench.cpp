// The run and its first screen, as a Load with the default format does it:
// plan the panels, build the sections, set the scroll range and make the
// texts of the first 26 lines at a width of 358 px. On a terabyte this must
// cost about what it costs on a megabyte.
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "interp/file_source.h"
#include "view/display_scroll.h"
#include "view/run.h"

namespace tessary {
namespace {

constexpr std::int32_t kWidth = 358;
constexpr std::int32_t kDisplayHeight = 391;  // 26 lines
constexpr std::int64_t kScreenLines = 26;

class TNullPainter final : public TTextPainter {
public:
    void TextOut(std::int64_t x, std::int64_t y, std::string_view text) override
    {
        benchmark::DoNotOptimize(x + y + static_cast<std::int64_t>(text.size()));
    }
};

// Seven pixels a character, about what the display font measures.
class TPitchMetrics final : public TTextMetrics {
public:
    [[nodiscard]] std::int32_t TextWidth(std::string_view text) const override
    {
        return 7 * static_cast<std::int32_t>(text.size());
    }
};

// A file in /tmp for one benchmark: random bytes up to 1 MiB, a sparse file beyond.
class TBenchFile {
public:
    explicit TBenchFile(std::uint64_t size)
    {
        char name[] = "/tmp/tessary-bench-XXXXXX";
        const int fd = ::mkstemp(name);
        fPath = name;
        bool written = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
        if (written && size <= (std::uint64_t{1} << 20)) {
            std::mt19937_64 random(3);
            std::string bytes(size, '\0');
            for (char& b : bytes) b = static_cast<char>(random());
            written = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
        }
        if (fd >= 0) ::close(fd);
        if (written) fSource = TFileSource::open(fPath);
    }
    ~TBenchFile() { ::unlink(fPath.c_str()); }
    TBenchFile(const TBenchFile&) = delete;
    TBenchFile& operator=(const TBenchFile&) = delete;

    [[nodiscard]] const std::shared_ptr<TFileSource>& source() const { return fSource; }

private:
    std::string fPath;
    std::shared_ptr<TFileSource> fSource;
};

void runAndFirstScreen(benchmark::State& state, std::uint64_t size)
{
    const TBenchFile file(size);
    if (!file.source()) {
        state.SkipWithError("cannot create the file in /tmp");
        return;
    }
    const TPanelFormat format[] = {{"uInt32", "1"}, {"uInt8", "EOF"}};
    TPitchMetrics metrics;
    TNullPainter painter;
    for (auto _ : state) {
        const TRunPlan plan = planRun(file.source()->size(), format, {}, {dfBase10, "."});
        const std::vector<TSection> sections = buildSections(plan, file.source(), metrics, &painter, kWidth);
        benchmark::DoNotOptimize(displayScroll(totalHeight(sections), kDisplayHeight));
        // The first screen: the lines of the sections from the top.
        std::int64_t line = 0;
        for (const TSection& section : sections) {
            if (line >= kScreenLines) break;
            const std::int64_t lines = std::min(kScreenLines - line, section.LinesCount());
            benchmark::DoNotOptimize(section.draw(0, line, lines));
            line += std::max<std::int64_t>(lines, 1);
        }
    }
}

BENCHMARK_CAPTURE(runAndFirstScreen, file_1MiB, std::uint64_t{1} << 20);
BENCHMARK_CAPTURE(runAndFirstScreen, sparse_1TiB, std::uint64_t{1} << 40);

}  // namespace
}  // namespace tessary
