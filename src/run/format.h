#pragma once
// The format: what the user describes of a file. The panels are read in
// order, each from where the previous one stopped; the structs name lists of
// primitive types that panels may use; the display format writes every value.

#include <string>
#include <vector>

#include "interp/types.h"
#include "run/catalog.h"

namespace tessary {

// One panel as typed: any texts, kept as they are.
struct TPanelFormat {
    std::string dataType;
    std::string limit;

    bool operator==(const TPanelFormat&) const = default;
};

struct TFormat {
    TDisplayFormat displayFormat = dfBase10;
    TByteOrder byteOrder = TByteOrder::Little;
    TUserStructs userStructs;
    std::vector<TPanelFormat> panels;

    bool operator==(const TFormat&) const = default;
};

// What a new window starts with: one unsigned 32-bit count, then every byte.
inline const std::vector<TPanelFormat> kDefaultFormat = {{"uInt32", "1"}, {"uInt8", "EOF"}};

}  // namespace tessary
