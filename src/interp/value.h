#pragma once
// One primitive value of an element as the file holds it, read by the
// interpreters in the format's byte order: what exact texts are made from.

#include <cstdint>
#include <string>

#include "interp/types.h"

namespace tessary {

struct TValue {
    TTypeIndex type = tiUInt8;
    // Every byte of the value came from the file. A value with a missing
    // byte has no value: bits and signExponent then mean nothing.
    bool delivered = false;
    // Integers: the value in 64 bits, a signed one sign-extended. Single and
    // Double: their bits. Extended: its significand, the integer bit on top.
    std::uint64_t bits = 0;
    // Extended only: the sign (top bit) and the 15-bit exponent.
    std::uint16_t signExponent = 0;
    // A text: its bytes as the file holds them, in text; delivered when
    // the file held every byte it was to have.
    bool isText = false;
    std::string text{};
};

}  // namespace tessary
