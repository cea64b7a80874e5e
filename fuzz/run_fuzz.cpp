// The run over random bytes and random formats: no crash, no hang, sections
// that equal the element-by-element reference run (counts, lines, texts,
// the message), and a dump that writes the texts the sections paint. The
// same format is also planned over a huge file size, where only the
// arithmetic runs: its panels must follow each other inside the file.
//
// Input: display format, display width, panel count, two bytes per panel (type, limit),
// struct count, per struct a name byte, an entry count and the entries,
// eight bytes of a huge size; the rest is the file.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "dump/dump_run.h"
#include "layout/run_sections.h"
#include "run/run_plan.h"
#include "support/fixed_pitch_metrics.h"
#include "support/interp_support.h"
#include "support/reference_run.h"

namespace {

using namespace tessary;

void check(bool condition)
{
    if (!condition) std::abort();
}

class TInput {
public:
    TInput(const std::uint8_t* data, std::size_t size)
        : fData(data)
        , fSize(size)
    {}
    std::uint8_t next() { return fUsed < fSize ? fData[fUsed++] : 0; }
    [[nodiscard]] std::vector<std::uint8_t> rest() const { return {fData + std::min(fUsed, fSize), fData + fSize}; }

private:
    const std::uint8_t* fData;
    std::size_t fSize;
    std::size_t fUsed = 0;
};

const char* const kNames[] = {"Int8",     "uInt8",  "Int32", "uInt32", "Int64", "uInt64", "Single",  "Double",
                              "Extended", "S0",     "S1",    "S2",     "s0",    "",       "unknown", "Int32 ",
                              "Int16",    "uINT16", "At",    "aT",     "Text",  "TextZ",  "Order"};
const char* const kLimits[] = {"EOF", "eof", "0",  "1", "2",          "7",         "$10",       "-1",
                               "abc", " 5",  "5 ", "",  "2147483647", "$FFFFFFFF", "x7FFFFFFF", "0x3"};

std::string nameFrom(std::uint8_t selector)
{
    std::string name = kNames[selector % std::size(kNames)];
    // The high bits flip letter case.
    for (std::size_t i = 0; i < name.size(); ++i)
        if ((selector >> (4 + i % 4)) & 1)
            name[i] = static_cast<char>(name[i] ^ (std::isalpha(static_cast<unsigned char>(name[i])) ? 0x20 : 0));
    return name;
}

std::string limitFrom(std::uint8_t selector)
{
    if (selector >= 128) return std::to_string(selector - 128);
    return kLimits[selector % std::size(kLimits)];
}

// Panels follow each other inside the file, or go on where an At says;
// only the last may stop short.
void checkHugePlan(const TRunPlan& plan, std::span<const TPanelFormat> format, std::uint64_t fileSize)
{
    check(plan.panels.size() <= format.size());
    check(plan.limitNotReached || plan.panels.size() == format.size());
    std::uint64_t position = 0;
    for (const TPanelPlan& panel : plan.panels) {
        if (panel.at) {
            check(panel.atFrom == position && panel.count == 0);
            // Past the end only as the run's last reading.
            check(panel.start <= fileSize || (plan.limitNotReached && &panel == &plan.panels.back()));
            position = std::min(panel.start, fileSize);
            continue;
        }
        check(panel.start == position && panel.start <= fileSize);
        check(panel.elementSize >= 1 && panel.count >= 0);
        const auto count = static_cast<std::uint64_t>(panel.count);
        // The last element may be cut short by the end of the file.
        check(count == 0 || panel.start + (count - 1) * panel.elementSize < fileSize);
        position = std::min(fileSize, panel.start + count * panel.elementSize);
    }
}

class TCountingPainter final : public TTextPainter {
public:
    void TextOut(std::int64_t, std::int64_t, std::string_view text) override
    {
        texts += text;
        texts += '\n';
    }
    std::string texts;
};

std::string dumped(const TRunPlan& plan, std::span<const TPanelFormat> format,
                   const std::shared_ptr<const TByteSource>& file, std::size_t capacity)
{
    const int fd = ::memfd_create("dump", MFD_CLOEXEC);
    check(fd >= 0);
    TDumpWriter out(fd, capacity);
    writeSections(plan, format, file, out);
    check(out.flush());
    std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_CUR)), '\0');
    check(::pread(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
    ::close(fd);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TInput input(data, size);
    const std::uint8_t settingsByte = input.next();
    const auto displayFormat = static_cast<TDisplayFormat>(settingsByte % 3);
    const TByteOrder byteOrder = settingsByte & 0x80 ? TByteOrder::Big : TByteOrder::Little;
    const std::int32_t width = 1 + input.next() * 2;
    std::vector<TPanelFormat> format(1 + input.next() % 8);
    for (TPanelFormat& panel : format) {
        panel.dataType = nameFrom(input.next());
        panel.limit = limitFrom(input.next());
    }
    TUserStructs structs(input.next() % 4);
    for (TDb& userStruct : structs) {
        userStruct.Key = nameFrom(input.next());
        userStruct.Value.resize(input.next() % 6);
        for (TTypeIndex& entry : userStruct.Value) entry = static_cast<TTypeIndex>(input.next() % kTypeCount);
    }
    std::uint64_t hugeSize = 0;
    for (int i = 0; i < 8; ++i) hugeSize = hugeSize << 8 | input.next();
    hugeSize >>= 1;  // offsets stay within a signed 64-bit file size
    const auto file = std::make_shared<TMemorySource>(input.rest());
    const TRunSettings settings{displayFormat, ".", byteOrder};

    checkHugePlan(planRun(test::sizeOnly(hugeSize), format, structs, settings), format, hugeSize);

    const TRunPlan plan = planRun(*file, format, structs, settings);
    const test::TFixedPitchMetrics metrics(6, false);
    TCountingPainter painter, referencePainter;
    const std::vector<TSection> sections = buildSections(plan, file, metrics, &painter, width);
    const test::TReferenceRun reference =
        test::referenceRun(file, format, structs, displayFormat, byteOrder, metrics, &referencePainter, width);
    check(plan.limitNotReached == reference.limitNotReached);
    check(sections.size() == plan.panels.size() && sections.size() == reference.sections.size());
    std::string expected;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const TSection& e = reference.sections[k];
        check(sections[k].elementCount() == plan.panels[k].count);
        check(sections[k].elementCount() == e.elementCount() && sections[k].Height() == e.Height());
        for (std::int64_t j = 0; j <= e.LinesCount(); ++j) check(sections[k].lineEntry(j) == e.lineEntry(j));
        referencePainter.texts.clear();
        e.draw(0, 0, e.LinesCount());
        expected += sectionHeader(format[plan.panels[k].panel], plan.panels[k]) + '\n';
        painter.texts.clear();
        sections[k].draw(0, 0, sections[k].LinesCount());
        check(painter.texts == referencePainter.texts);
        // An At's line on the display is its header in a dump.
        if (!plan.panels[k].skip) expected += painter.texts;
    }
    check(dumped(plan, format, file, 1 + size % 97) == expected);
    return 0;
}
