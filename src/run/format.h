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
    // Of a panel that reads a block: each element's byte size, an
    // expression in the element's own scope; empty when elements take what
    // their panels read.
    std::string size{};

    bool operator==(const TPanelFormat&) const = default;
};

// A named stack of panels that a panel reads as its type, once per element;
// blocks may read one another, and themselves.
struct TBlockFormat {
    std::string name;
    std::vector<TPanelFormat> panels;

    bool operator==(const TBlockFormat&) const = default;
};

struct TFormat {
    TDisplayFormat displayFormat = dfBase10;
    TByteOrder byteOrder = TByteOrder::Little;
    TUserStructs userStructs;
    std::vector<TPanelFormat> panels;
    std::vector<TBlockFormat> blocks{};

    bool operator==(const TFormat&) const = default;
};

// What a new window starts with: one unsigned 32-bit count, then every byte.
inline const std::vector<TPanelFormat> kDefaultFormat = {{"uInt32", "1"}, {"uInt8", "EOF"}};

}  // namespace tessary
