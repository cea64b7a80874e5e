#pragma once
// Random files and formats for comparing the run against other ways of
// reading: every type, structs (one empty, one shadowed, one of a single
// byte), unknown names, letter-case variants, and good, EOF and garbage
// limits; and formats of records.

#include <cctype>
#include <cstdint>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/catalog.h"
#include "run/resolve_type.h"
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

inline constexpr std::string_view kRandomNames[] = {
    "Int8",   "uInt8", "Int32", "uInt32",   "Int64",   "uInt64", "Single", "Double",  "Extended", "Int16",
    "uInt16", "Pair",  "Empty", "Wide",     "Byte",    "Short",  "Int32 ", "nothing", "",         "Skip",
    "sKip",   "At",    "aT",    "uInt16be", "Int32LE", "Order",  "Text",   "TextZ"};
inline constexpr const char* kRandomLimits[] = {"EOF", "eof", "0",  "1",   "2",  "3",  "7", "13",         "40",
                                                "$10", "x3",  "-1", "abc", " 5", "5 ", "",  "2147483647", "300"};
// P stands for a panel number, filled in from the panels before.
inline constexpr const char* kRandomExpressions[] = {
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
    // Places of readings, for an At back or ahead, and the newer operators.
    "=offset(@P)",
    "=end(@P) - 3",
    "=offset(@P[1]) + 1",
    "=end(last(@P))",
    "=@P[@P % 3]",
    "=last(@P.1) ^ 5",
    "=(@P << 2) >> 1 | 1",
    "=~@P & 7",
    "=@pos + 2",
    "big",
    "=@P & 1",
    "big",
    "=@P & 1",
};

// Panel k's limit: a plain one, or in one of four (always, without plain
// ones) an expression naming an
// earlier panel, now and then this one or a later one.
inline std::string randomLimit(std::size_t k, std::span<const char* const> limits,
                               std::span<const char* const> expressions, std::mt19937& random)
{
    if (!limits.empty() && random() % 4 != 0) return limits[random() % limits.size()];
    std::string limit = expressions[random() % expressions.size()];
    const std::size_t target = k == 0 || random() % 8 == 0 ? k + 1 + random() % 2 : 1 + random() % k;
    for (std::size_t at; (at = limit.find('P')) != std::string::npos;) limit.replace(at, 1, std::to_string(target));
    return limit;
}

// 1 to 6 panels naming types, Skip and kRandomStructs; a limit in four is
// an expression, most of them referring to values of earlier panels.
inline std::vector<TPanelFormat> randomFormat(std::mt19937& random)
{
    std::vector<TPanelFormat> format(1 + random() % 6);
    for (std::size_t k = 0; k < format.size(); ++k) {
        TPanelFormat& panel = format[k];
        panel.dataType = randomCase(kRandomNames[random() % std::size(kRandomNames)], random);
        panel.limit = randomLimit(k, kRandomLimits, kRandomExpressions, random);
    }
    return format;
}

namespace detail {

// Appends 1 to 4 panels, some of them blocks nested up to depth 3.
inline void addRecordPanels(std::vector<TPanelFormat>& format, int depth, std::mt19937& random)
{
    // Counts stay small: records of no bytes are allowed when counted, and
    // the run of nested blocks must stay short.
    static constexpr const char* kRepeatLimits[] = {"0", "1", "2", "3", "EOF", "eof", "EOF", "2", "abc", "-2"};
    static constexpr const char* kRepeatExpressions[] = {
        "=@P % 4", "=@P.1 % 3", "=@rec % 3", "=@rec == 0 ? 2 : 0", "=(@size - @pos) / 64", "=@P == 0 ? 2 : 1",
        "=@rec",   "=-1",       "=1/0"};
    static constexpr const char* kEndLimits[] = {"", "", "1", "EOF"};
    static constexpr const char* kEndExpressions[] = {"=@P == 0",   "=@P % 3 == 1", "=@P.1 & 1", "=@rec == 1",
                                                      "=@pos > 90", "=@rec",        "=1/0",      "=@P > 2 ||"};
    // A record's own fields, by @rec and sizes read just before.
    static constexpr const char* kInnerExpressions[] = {
        "=@P % 5",           "=@P.1 % 4",     "=@rec",   "=@rec % 2 + @P % 3", "=@P", "=last(@P) % 4",
        "=offset(last(@P))", "=@P[@rec % 2]", "=end(@P)"};
    const std::size_t panels = 1 + random() % 4;
    for (std::size_t i = 0; i < panels; ++i) {
        if (depth < 3 && random() % 3 == 0) {
            const std::size_t repeat = format.size();
            const bool plain = random() % 3 != 0;
            format.push_back({randomCase("Repeat", random), plain
                                                                ? kRepeatLimits[random() % std::size(kRepeatLimits)]
                                                                : randomLimit(repeat, {}, kRepeatExpressions, random)});
            addRecordPanels(format, depth + 1, random);
            const std::size_t end = format.size();
            format.push_back({randomCase("End", random), randomLimit(end, kEndLimits, kEndExpressions, random)});
            // A panel after the block refers to one inside it: its last
            // record's reading, or none after a block of no records.
            if (random() % 2 == 0) {
                const std::size_t inside = repeat + 2 + random() % (end - repeat - 1);
                format.push_back({"uInt8", "=@" + std::to_string(inside) + " % 4"});
            }
            continue;
        }
        // Mostly types that read and small counts, so that records follow
        // each other; inside a record, sizes read in it and @rec.
        static constexpr std::string_view kRecordNames[] = {"uInt8",    "Int8", "uInt16", "Byte", "Pair",
                                                            "Short",    "Skip", "Int32",  "At",   "Order",
                                                            "uInt16BE", "Text", "textz"};
        const std::size_t k = format.size();
        const std::string_view name = random() % 3 != 0 ? kRecordNames[random() % std::size(kRecordNames)]
                                                        : kRandomNames[random() % std::size(kRandomNames)];
        TPanelFormat panel{randomCase(name, random), ""};
        static constexpr const char* kSmallLimits[] = {"0", "1", "1", "2", "3"};
        switch (depth == 0 ? 2 + random() % 2 : random() % 3) {
        case 0: panel.limit = randomLimit(k, {}, kInnerExpressions, random); break;
        case 1: panel.limit = randomLimit(k, kSmallLimits, kInnerExpressions, random); break;
        case 2: panel.limit = randomLimit(k, kSmallLimits, kRandomExpressions, random); break;
        default: panel.limit = randomLimit(k, kRandomLimits, kRandomExpressions, random);
        }
        format.push_back(std::move(panel));
    }
}

}  // namespace detail

// Panels as randomFormat makes them with Repeat/End blocks among them,
// nested up to three deep, whose limits and conditions refer to fields of
// the record, of enclosing records and of blocks already ended, and @rec.
// One format in ten loses or gains a Repeat or an End.
inline std::vector<TPanelFormat> randomRecordFormat(std::mt19937& random)
{
    std::vector<TPanelFormat> format;
    detail::addRecordPanels(format, 0, random);
    if (random() % 10 == 0) {
        const std::size_t at = random() % (format.size() + 1);
        if (random() % 2 == 0) {
            format.insert(format.begin() + static_cast<std::ptrdiff_t>(at),
                          {random() % 2 ? "End" : "Repeat", random() % 2 ? "2" : "=@1 == 0"});
        } else {
            for (std::size_t k = 0; k < format.size(); ++k) {
                const TPanelKind kind = panelKind(format[(at + k) % format.size()].dataType);
                if (kind == TPanelKind::Repeat || kind == TPanelKind::End) {
                    format.erase(format.begin() + static_cast<std::ptrdiff_t>((at + k) % format.size()));
                    break;
                }
            }
        }
    }
    return format;
}

}  // namespace tessary::test
