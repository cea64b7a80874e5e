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

#include "run/catalog.h"
#include "run/run_plan.h"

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

// 1 to 6 panels naming types, Skip and kRandomStructs; a limit in four is
// an expression, most of them referring to values of earlier panels.
inline std::vector<TPanelFormat> randomFormat(std::mt19937& random)
{
    static constexpr std::string_view kNames[] = {
        "Int8", "uInt8", "Int32", "uInt32", "Int64", "uInt64", "Single",  "Double", "Extended", "Int16", "uInt16",
        "Pair", "Empty", "Wide",  "Byte",   "Short", "Int32 ", "nothing", "",       "Skip",     "sKip"};
    static constexpr const char* kLimits[] = {"EOF", "eof", "0",  "1",   "2",  "3",  "7", "13",         "40",
                                              "$10", "x3",  "-1", "abc", " 5", "5 ", "",  "2147483647", "300"};
    // Panel numbers are filled in from the panels before.
    static constexpr const char* kExpressions[] = {
        "=@P",
        "=@P % 9",
        "=@P.1 & 1",
        "=@P.1",
        "=@P.2 % 5 + 1",
        "=@P[1] % 4",
        "=@P[2].3",
        "=@P == 0 ? 3 : 1",
        "=min(@P, 4)",
        "=@pos % 7",
        "=(@size - @pos) / 3",
        "=@size",
        "=-1",
        "=1/0",
        "=@P.4",
        "=@P.1 > 0 && @P[1] > 0 ? 2 : 0",
        "=@9",
        "=3 +",
    };
    std::vector<TPanelFormat> format(1 + random() % 6);
    for (std::size_t k = 0; k < format.size(); ++k) {
        TPanelFormat& panel = format[k];
        panel.dataType = randomCase(kNames[random() % std::size(kNames)], random);
        if (random() % 4 != 0) {
            panel.limit = kLimits[random() % std::size(kLimits)];
            continue;
        }
        panel.limit = kExpressions[random() % std::size(kExpressions)];
        // An earlier panel, or now and then this one or a later one.
        const std::size_t target = k == 0 || random() % 8 == 0 ? k + 1 + random() % 2 : 1 + random() % k;
        for (std::size_t at; (at = panel.limit.find('P')) != std::string::npos;)
            panel.limit.replace(at, 1, std::to_string(target));
    }
    return format;
}

}  // namespace tessary::test
