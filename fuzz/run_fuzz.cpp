// The run over random bytes and random formats: no crash, no hang, counts
// that agree with the file size and the limits, panels that follow each
// other, sections that paint exactly their elements, and a dump that writes
// the texts the sections paint. The same format is also planned over a huge
// file size, where only the arithmetic runs.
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
#include "run/limit.h"
#include "run/run_plan.h"
#include "view/run_sections.h"

namespace {

using namespace tessary;

void check(bool condition)
{
    if (!condition) std::abort();
}

class TInput {
public:
    TInput(const std::uint8_t* data, std::size_t size) : fData(data), fSize(size) {}
    std::uint8_t next() { return fUsed < fSize ? fData[fUsed++] : 0; }
    [[nodiscard]] std::vector<std::uint8_t> rest() const
    {
        return {fData + std::min(fUsed, fSize), fData + fSize};
    }

private:
    const std::uint8_t* fData;
    std::size_t fSize;
    std::size_t fUsed = 0;
};

const char* const kNames[] = {"Int8",   "uInt8",    "Int32", "uInt32", "Int64", "uInt64", "Single",
                              "Double", "Extended", "S0",    "S1",     "S2",    "s0",     "",
                              "unknown", "Int32 ", "Int16", "uINT16"};
const char* const kLimits[] = {"EOF", "eof", "0", "1", "2", "7", "$10", "-1", "abc", " 5", "5 ", "", "2147483647",
                               "$FFFFFFFF", "x7FFFFFFF", "0x3"};

std::string nameFrom(std::uint8_t selector)
{
    std::string name = kNames[selector % std::size(kNames)];
    // The high bits flip letter case.
    for (std::size_t i = 0; i < name.size(); ++i)
        if ((selector >> (4 + i % 4)) & 1) name[i] = static_cast<char>(name[i] ^ (std::isalpha(static_cast<unsigned char>(name[i])) ? 0x20 : 0));
    return name;
}

std::string limitFrom(std::uint8_t selector)
{
    if (selector >= 128) return std::to_string(selector - 128);
    return kLimits[selector % std::size(kLimits)];
}

// The plan agrees with the file size and the limits.
void checkPlan(const TRunPlan& plan, std::span<const TPanelFormat> format, std::uint64_t fileSize)
{
    check(plan.panels.size() <= format.size());
    check(plan.limitNotReached || plan.panels.size() == format.size());
    std::uint64_t position = 0;
    for (std::size_t k = 0; k < plan.panels.size(); ++k) {
        const TPanelPlan& panel = plan.panels[k];
        check(panel.start == position);
        check(panel.elementSize >= 1 && panel.count >= 0);
        check(panel.elementSize == panel.interpreter->elementSize(panel.context()));
        const std::uint64_t left = fileSize - position;
        const auto count = static_cast<std::uint64_t>(panel.count);
        // Whole elements, and at most one cut short by the end of the file.
        const std::uint64_t available = left / panel.elementSize + (left % panel.elementSize != 0);
        check(count <= available);
        const TLimit limit = readLimit(format[k].limit);
        if (limit.untilEnd) check(count == available);
        else check(count == std::min<std::uint64_t>(available, static_cast<std::uint64_t>(limit.count)));
        const bool shortOfLimit = !limit.untilEnd && count < static_cast<std::uint64_t>(limit.count);
        check(shortOfLimit == (plan.limitNotReached && k + 1 == plan.panels.size()));
        position = count == available ? fileSize : position + count * panel.elementSize;
        check(position <= fileSize);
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

class TPitchMetrics final : public TTextMetrics {
public:
    [[nodiscard]] std::int32_t TextWidth(std::string_view text) const override
    {
        return 6 * static_cast<std::int32_t>(text.size());
    }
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

    checkPlan(planRun(hugeSize, format, structs, settings), format, hugeSize);

    const TRunPlan plan = planRun(file->size(), format, structs, settings);
    checkPlan(plan, format, file->size());
    TPitchMetrics metrics;
    TCountingPainter painter;
    const std::vector<TSection> sections = buildSections(plan, file, metrics, &painter, width);
    check(sections.size() == plan.panels.size());
    std::string expected;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        check(sections[k].elementCount() == plan.panels[k].count);
        expected += sectionHeader(k, format[k], plan.panels[k]) + '\n';
        painter.texts.clear();
        sections[k].draw(0, 0, sections[k].LinesCount());
        expected += painter.texts;
    }
    check(dumped(plan, format, file, 1 + size % 97) == expected);
    return 0;
}
