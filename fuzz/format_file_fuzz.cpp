// Format files: any text must read without a crash, as a format or as an
// error at a place inside the text; a format that reads must write, and
// what it writes must read back as the same format.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "run/format_file.h"

namespace {

using namespace tessary;

void check(bool condition)
{
    if (!condition) std::abort();
}

// Line and column of the end of text, counted from 1, as a bound for places.
int lineCount(std::string_view text)
{
    int lines = 1;
    for (const char c : text)
        if (c == '\n') ++lines;
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TFormatFileRead read = parseFormatText(text, "fuzz.toml");
    if (!read.ok()) {
        check(read.error.file == "fuzz.toml");
        check(!read.error.message.empty());
        // Every fault found in the text has a place in it.
        check(read.error.line >= 1 && read.error.line <= lineCount(text) + 1);
        check(read.error.column >= 1);
        return 0;
    }
    const TFormat& format = *read.format;
    check(format.displayFormat <= dfBinary);
    for (const TDb& userStruct : format.userStructs)
        for (const TTypeIndex type : userStruct.Value) check(!primitiveTypeName(type).empty());

    // Read texts are valid UTF-8, so writing never refuses them.
    std::string why;
    const std::optional<std::string> written = formatToText(format, &why);
    check(written.has_value());
    const TFormatFileRead again = parseFormatText(*written, "again.toml");
    check(again.ok());
    check(*again.format == format);
    // Writing is a function of the format alone.
    check(formatToText(*again.format) == written);
    return 0;
}
