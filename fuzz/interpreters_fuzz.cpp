// Random bytes through every interpreter in every display format (and one
// that is not) and both byte orders: nothing may crash, and every text stays
// within its type's bounds. Input: byte 0 = number of struct entries (and
// in its top bit, bit fields from the least significant bit), then the
// entries (below 128 a type; from 128 a bit field, or with bit 6 a text, of
// the low six bits + 1 bits or bytes; odd ones named), then the file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "interp/interpreters.h"
#include "support/fixed_pitch_metrics.h"

namespace {

using namespace tessary;

// The checks are the same for every input: their branches tell the fuzzer
// nothing, and instrumenting every comparison in them costs more than the
// interpreters' own work.
// (The corpus is also replayed by a g++ build, which knows no such attribute.)
#if defined(__clang__)
#define TESSARY_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define TESSARY_NO_COVERAGE
#endif

void check(bool condition)
{
    if (!condition) std::abort();
}

// Every character from from on is one of allowed; a loop of comparisons,
// as string::find_first_not_of calls memchr for every character, which the
// sanitizers intercept.
template <typename Allowed>
TESSARY_NO_COVERAGE bool onlyOf(std::string_view text, Allowed allowed, std::size_t from = 0)
{
    for (std::size_t i = from; i < text.size(); ++i)
        if (!allowed(text[i])) return false;
    return true;
}

bool isDecimal(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDecimal(c) || (c >= 'A' && c <= 'F'); }
bool isBit(char c) { return c == '0' || c == '1'; }
bool isFloatChar(char c) { return isDecimal(c) || c == '-' || c == '.' || c == 'E'; }

bool isFloat(TTypeIndex type) { return type == tiSingle || type == tiDouble || type == tiExtended; }

TESSARY_NO_COVERAGE void checkInteger(std::string_view text, TTypeIndex type, TDisplayFormat format)
{
    const bool isSigned = type == tiInt8 || type == tiInt16 || type == tiInt32 || type == tiInt64;
    const std::size_t digits = 2u * typeSizes[type];
    const std::size_t from = isSigned && !text.empty() && text[0] == '-' ? 1 : 0;
    if (format == dfBase10) {
        // Longest decimal text by type index; the floats never get here.
        static constexpr std::size_t kMaxDecimal[kTypeCount] = {4, 3, 11, 10, 20, 20, 0, 0, 0, 6, 5};
        check(!text.empty() && text.size() <= kMaxDecimal[type] && text.size() > from && onlyOf(text, isDecimal, from));
        check(text.size() == 1 || text[from] != '0');
    } else if (type == tiUInt64) {
        check(!text.empty() && text.size() <= 16 && onlyOf(text, isHex));
    } else {
        check(text.size() == digits + from && onlyOf(text, isHex, from));
    }
}

TESSARY_NO_COVERAGE void checkFloat(std::string_view text, TDisplayFormat format)
{
    if (format == dfHex) return check(text == "use another data type");
    if (text == "invalid" || text == "INF" || text == "-INF" || text == "NAN" || text == "0") return;
    // [-]digits[.digits][E[-]digits], at most 15 significant digits
    check(text.size() <= 24 && onlyOf(text, isFloatChar));
    const std::size_t e = text.find('E');
    const std::string_view mantissa = text.substr(0, e);
    std::size_t significant = 0;
    bool leading = true;
    for (char c : mantissa)
        if (c >= '1' && c <= '9') leading = false, ++significant;
        else if (c == '0' && !leading) ++significant;
    check(significant >= 1 && significant <= 15);
    check(mantissa.back() != '.' && mantissa.find('-', 1) == std::string_view::npos);
    if (e != std::string_view::npos) check(mantissa.find('.') == std::string_view::npos || mantissa.back() != '0');
}

TESSARY_NO_COVERAGE void checkText(std::string_view text, TTypeIndex type, TDisplayFormat format)
{
    if (format == dfBinary) return check(text.size() == 8u * typeSizes[type] && onlyOf(text, isBit));
    if (isFloat(type)) return checkFloat(text, format);
    checkInteger(text, type, format);
}

// The widths of the interpreters whose width does not depend on the input
// (all but the struct's), in every display format, the last unknown: the
// same for every input, so checked once. Throwing costs more under the
// sanitizers than everything else of an input.
void checkFixedWidths(const test::TFixedPitchMetrics& metrics)
{
    for (int pass = 0; pass < 8; ++pass) {
        TInterpContext context;
        context.displayFormat = static_cast<TDisplayFormat>(pass % 4);
        context.byteOrder = pass < 4 ? TByteOrder::Little : TByteOrder::Big;
        for (std::size_t t = 0; t <= kTypeCount; ++t) {
            const bool unknown = t == kTypeCount;
            const TInterpreter& interpreter = unknown ? unknownInterpreter : typeInterpreters[t];
            try {
                check(interpreter.maxWidth(metrics, context) >= 0);
                check(context.displayFormat <= dfBinary || unknown);
            } catch (const std::invalid_argument&) {
                check(context.displayFormat > dfBinary && !unknown);
            }
        }
    }
}

}  // namespace

// Every element is read and checked on its own, so a longer file adds only
// more elements alike. 64 bytes hold up to 15 struct entries and a file of
// 48 bytes or more: several elements of every primitive type, whole structs
// of up to 48 bytes and short last elements of any. Inputs up to libFuzzer's
// default of 4096 bytes cost a hundred times as much each, for no new reach.
// An explicit -max_len on the command line wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::string_view((*argv)[i]).starts_with("-max_len=")) return 0;
    static char maxLen[] = "-max_len=64";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, maxLen);
    args.push_back(nullptr);
    *argv = args.data();
    *argc = static_cast<int>(args.size()) - 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const test::TFixedPitchMetrics metrics(7, false);
    static const bool widthsChecked = (checkFixedWidths(metrics), true);
    check(widthsChecked);
    if (size == 0) return 0;
    const std::size_t entryCount = std::min<std::size_t>(data[0] % 16, size - 1);
    std::vector<TTypeIndex> entries;
    std::vector<TEntryShape> shapes;
    for (std::size_t i = 0; i < entryCount; ++i) {
        const std::uint8_t b = data[1 + i];
        TEntryShape shape;
        if (b >= 128) {
            const bool text = (b & 0x40) != 0;
            shape.kind = text ? TEntryKind::Text : b % 2 ? TEntryKind::SignedBits : TEntryKind::Bits;
            shape.width = (b & 0x3F) + 1u;
            if (b % 2) shape.name = "e" + std::to_string(i);
        }
        entries.push_back(b >= 128 ? (shape.kind == TEntryKind::Text ? tiUInt8 : tiUInt64)
                                   : static_cast<TTypeIndex>(b % kTypeCount));
        shapes.push_back(shape);
    }
    // Plain entries alone keep no shapes, as a catalog has them.
    if (std::all_of(shapes.begin(), shapes.end(), [](const TEntryShape& s) { return s == TEntryShape{}; }))
        shapes.clear();
    const auto source = std::make_shared<TMemorySource>(std::vector<std::uint8_t>(data + 1 + entryCount, data + size));

    const TInterpreter* interpreters[kTypeCount + 2];
    for (std::size_t t = 0; t < kTypeCount; ++t) interpreters[t] = &typeInterpreters[t];
    interpreters[kTypeCount] = &structInterpreter;
    interpreters[kTypeCount + 1] = &unknownInterpreter;
    // One text for all elements: its buffer is reused, as the run reuses it.
    std::string text;

    // Four display formats (the last unknown) in each byte order.
    for (int pass = 0; pass < 8; ++pass) {
        const auto format = static_cast<TDisplayFormat>(pass % 4);
        TInterpContext context;
        context.displayFormat = format;
        context.byteOrder = pass < 4 ? TByteOrder::Little : TByteOrder::Big;
        context.currentStruct = entries;
        context.entryShapes = shapes;
        context.bitsFromLeast = (data[0] & 0x80) != 0;

        // The struct's width depends on its entries.
        try {
            check(structInterpreter.maxWidth(metrics, context) >= 0);
            check(format <= dfBinary || entries.empty());
        } catch (const std::invalid_argument&) {
            check(format > dfBinary && !entries.empty());
        }

        for (std::size_t t = 0; t < kTypeCount + 2; ++t) {
            const TInterpreter& interpreter = *interpreters[t];
            const bool struct_ = t == kTypeCount, unknown = t == kTypeCount + 1;
            const std::uint64_t elementSize = interpreter.elementSize(context);
            TReadCursor stream(source);
            const std::uint64_t end = stream.Size();
            while (stream.Position() < end) {
                const std::uint64_t before = stream.Position();
                text.assign("unchanged");
                interpreter.readText(stream, context, text);
                check(stream.Position() == std::min(before + elementSize, end));
                if (unknown) check(text == "unknown");
                else if (struct_)
                    check(entries.empty() ? text == "no items to display"
                                          : text.size() >= 4 && text.front() == '[' && text.back() == ']');
                else if (format > dfBinary) check(text == "unchanged");
                else if (before + elementSize > end) check(text == "??");  // the file ends inside it
                else checkText(text, static_cast<TTypeIndex>(t), format);
            }
        }
    }
    return 0;
}
