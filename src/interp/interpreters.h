#pragma once
// The interpreters, one per primitive type plus the struct and unknown ones:
// each turns one element of its data type, read at the stream's position,
// into a text, and tells the width reserved for it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "interp/read_cursor.h"
#include "interp/struct_entry.h"
#include "interp/text_metrics.h"
#include "interp/types.h"
#include "interp/value.h"

namespace tessary {

// Everything an interpreter call depends on besides the bytes.
struct TInterpContext {
    TDisplayFormat displayFormat = dfBase10;
    std::string decimalSeparator = ".";
    // How every multi-byte value is read, struct entries included.
    TByteOrder byteOrder = TByteOrder::Little;
    // Entries (type indices) of the struct being read; used by structInterpreter.
    std::span<const TTypeIndex> currentStruct;
    // Of the struct being read, what its entries are besides their types
    // (none: plain numbers), and whether its bit fields pack from the least
    // significant bit of each byte.
    std::span<const TEntryShape> entryShapes;
    bool bitsFromLeast = false;
    // Where those entries lie, when a caller has worked it out once; else
    // it is worked out for each element.
    const TStructLayout* structLayout = nullptr;
    // Of a text: its bytes, and whether a terminator it looked for was missing.
    std::uint64_t textBytes = 0;
    bool textUnterminated = false;
};

// A record of plain operations; interpreters keep no state.
struct TInterpreter {
    // Reads one element at the stream's position, moves past the bytes that
    // were delivered and replaces text. Bytes missing at the end of the file
    // read as zero. Under an unknown display format text stays as it was.
    void (*readText)(TReadCursor& stream, const TInterpContext& context, std::string& text);
    // Width in pixels reserved for every element of the type. Throws
    // std::invalid_argument("Invalid type") for an unknown display format.
    std::int32_t (*maxWidth)(const TTextMetrics& canvas, const TInterpContext& context);
    // Bytes that one element consumes (never 0), the same for every element.
    std::uint64_t (*elementSize)(const TInterpContext& context);
    // Reads one element as readText does and appends its primitive values
    // (a struct's entries in order; none for an empty struct or an unknown
    // type), each marked whether the file delivered all of its bytes.
    void (*readValues)(TReadCursor& stream, const TInterpContext& context, std::vector<TValue>& values);
};

extern const std::array<TInterpreter, kTypeCount> typeInterpreters;
extern const TInterpreter structInterpreter;
extern const TInterpreter unknownInterpreter;

}  // namespace tessary
