#pragma once
// Random files and formats for comparing the run against other ways of
// reading: every type, structs (one empty, one shadowed, one of a single
// byte), unknown names, letter-case variants, and good, EOF and garbage limits.

#include <cctype>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_plan.h"
#include "run/catalog.h"

namespace tessary::test {

inline const TUserStructs kRandomStructs = {
    {"Pair", {tiInt8, tiUInt32}},
    {"Empty", {}},
    {"pair", {tiDouble}},  // shadowed by Pair
    {"Wide", {tiExtended, tiSingle, tiUInt64, tiInt64, tiUInt8}},
    {"Byte", {tiInt8}},  // one-byte elements that are not a primitive
    {"Short", {tiUInt16, tiInt16, tiSingle}},
};

inline std::string randomCase(std::string_view name, std::mt19937& random)
{
    std::string text(name);
    for (char& c : text)
        c = static_cast<char>(random() % 2 ? std::toupper(static_cast<unsigned char>(c))
                                           : std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// 0 to 300 random bytes.
inline std::vector<std::uint8_t> randomBytes(std::mt19937& random)
{
    std::vector<std::uint8_t> bytes(random() % 301);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Either byte order, at random.
inline TByteOrder randomByteOrder(std::mt19937& random) { return random() % 2 ? TByteOrder::Big : TByteOrder::Little; }

// 1 to 6 panels naming types and kRandomStructs.
inline std::vector<TPanelFormat> randomFormat(std::mt19937& random)
{
    static constexpr std::string_view kNames[] = {
        "Int8",   "uInt8", "Int32", "uInt32", "Int64", "uInt64", "Single", "Double",  "Extended", "Int16",
        "uInt16", "Pair",  "Empty", "Wide",   "Byte",  "Short",  "Int32 ", "nothing", ""};
    static constexpr const char* kLimits[] = {"EOF", "eof", "0",  "1",   "2",  "3",  "7", "13",         "40",
                                              "$10", "x3",  "-1", "abc", " 5", "5 ", "",  "2147483647", "300"};
    std::vector<TPanelFormat> format(1 + random() % 6);
    for (auto& panel : format) {
        panel.dataType = randomCase(kNames[random() % std::size(kNames)], random);
        panel.limit = kLimits[random() % std::size(kLimits)];
    }
    return format;
}

}  // namespace tessary::test
