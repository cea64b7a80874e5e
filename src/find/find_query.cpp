/*
 * Turns a typed query such as "Int8:-5" into the bytes to look for, or into a cause and the column
 * where it went wrong. parseFindQuery splits at the first colon and passes the value, with its
 * column, to the reader for its kind; typed values go on through parseTyped to the integer or the
 * float reader. A typed value is built in little-endian order whatever the file is, and
 * TFindQuery::pattern reverses a copy when a big-endian file is searched.
 */
#include "find/find_query.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "find/find_texts.h"
#include "interp/parse_digits.h"
#include "interp/type_names.h"

namespace tessary {

namespace {

using namespace find_texts;

// Extended values are taken from long double, which must be the x87 form:
// the ten bytes the file holds.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "long double is not the 80-bit extended format");

// Leaves query unset, which is what makes ok() false.
TFindQueryParse refused(std::string cause, std::size_t column)
{
    TFindQueryParse parse;
    parse.cause = std::move(cause);
    parse.column = column;
    return parse;
}

std::string quoted(std::string_view text) { return '"' + std::string(text) + '"'; }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// c must already have passed isHexDigit. Setting bit 0x20 folds capitals to small letters: 'B'
// (0x42) becomes 'b' (0x62) and gives 11.
unsigned hexValue(char c)
{
    if (c <= '9') return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

TFindQuery typedQuery(TTypeIndex type, std::uint64_t bits)
{
    TFindQuery query{TFindQueryKind::Typed, type, {}};
    // Lowest byte first, and only as many as the type has: for a two-byte type the bits of -2 give
    // FE FF, and the upper six bytes are dropped.
    for (std::size_t i = 0; i < kTypeTable[type].size; ++i)
        query.bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return query;
}

// value starts at column.
TFindQueryParse parseInteger(TTypeIndex type, std::string_view value, std::size_t column)
{
    const TTypeInfo& info = kTypeTable[type];
    const bool negative = value.starts_with('-');
    // Refused on the sign alone, so -0 is no value of an unsigned type either.
    if (negative && !info.isSigned()) return refused(std::string(kNegativeUnsigned), column);
    std::string_view digits = value.substr(negative ? 1 : 0);
    unsigned base = 10;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        // A bare "0x" leaves no digits and is refused below as not an integer.
        digits.remove_prefix(2);
    }
    const bool wellFormed = !digits.empty() && std::all_of(digits.begin(), digits.end(), [base](char c) {
        return base == 16 ? isHexDigit(c) : (c >= '0' && c <= '9');
    });
    if (!wellFormed) return refused(std::string(kNotInteger) + quoted(value), column);
    // No magnitude at all is reported below as out of range, just like one above the type's
    // largest.
    const std::optional<std::uint64_t> magnitude = parseDigits(digits, base);
    const unsigned bits = 8U * info.size;
    // The largest magnitude of the type on this side of zero.
    std::uint64_t largest = bits == 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << bits) - 1;
    // For an 8-bit signed type this gives 128 below zero and 127 above, so -0x80 passes and 0x80
    // does not. The 64-bit case above is apart because shifting a 64-bit value by 64 is undefined.
    if (info.isSigned()) largest = (std::uint64_t{1} << (bits - 1)) - (negative ? 0 : 1);
    if (!magnitude || *magnitude > largest) return refused(std::string(kOutOfRange) + info.name, column);
    // Unsigned subtraction wraps to the two's complement: 5 becomes FF...FB, of which a one-byte
    // type keeps FB.
    return {typedQuery(type, negative ? 0 - *magnitude : *magnitude), {}, 0};
}

// The C library's reading of a number, whatever the program's locale.
locale_t cLocale()
{
    // Created on the first call and kept for the life of the program.
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

template <typename T>
T readFloat(const char* text, char** end)
{
    // Each type has its own reader, so the text is rounded once; going through a wider type first
    // could round a Single twice.
    if constexpr (std::is_same_v<T, float>) return ::strtof_l(text, end, cLocale());
    else if constexpr (std::is_same_v<T, double>) return ::strtod_l(text, end, cLocale());
    else return ::strtold_l(text, end, cLocale());
}

template <typename T>
TFindQueryParse parseFloatAs(TTypeIndex type, std::string_view value, std::size_t column)
{
    const std::string text(value);
    char* end = nullptr;
    // strto* sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number. The range check needs the result as well: 1e-50 as a Single becomes 0
    // with ERANGE and is refused, while INF is infinite without ERANGE and is kept.
    errno = 0;
    const T number = readFloat<T>(text.c_str(), &end);
    // strto* would skip leading spaces and stop early; a query is read whole.
    if (text.empty() || text[0] == ' ' || end != text.c_str() + text.size())
        return refused(std::string(kNotFloat) + quoted(value), column);
    // Accepted as a query, but with no bytes, which makes matchesNothing() true.
    if (std::isnan(number)) return {TFindQuery{TFindQueryKind::Typed, type, {}}, {}, 0};
    // Too large for the type, or so small that it became zero; a denormal
    // is the nearest value and is kept.
    if (errno == ERANGE && (std::isinf(number) || number == 0))
        return refused(std::string(kOutOfRange) + kTypeTable[type].name, column);
    TFindQuery query{TFindQueryKind::Typed, type, std::vector<std::uint8_t>(kTypeTable[type].size)};
    // Copies just the type's size in the file, so the padding that a long double has in memory
    // beyond its ten bytes stays out.
    std::memcpy(query.bytes.data(), &number, query.bytes.size());
    return {std::move(query), {}, 0};
}

TFindQueryParse parseTyped(TTypeIndex type, std::string_view value, std::size_t column)
{
    // Spaces around the value are no part of it.
    while (!value.empty() && value.front() == ' ') {
        value.remove_prefix(1);
        // Keeps the column on the first character that counts: in "Int8:  x" the value starts at
        // column 6, and the error names column 8.
        ++column;
    }
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    if (value.empty()) return refused(std::string(kNoValue), column);
    if (type == tiSingle) return parseFloatAs<float>(type, value, column);
    if (type == tiDouble) return parseFloatAs<double>(type, value, column);
    if (type == tiExtended) return parseFloatAs<long double>(type, value, column);
    return parseInteger(type, value, column);
}

TFindQueryParse parseBytes(std::string_view hex, std::size_t column)
{
    TFindQuery query{TFindQueryKind::Bytes, 0, {}};
    std::size_t digits = 0;
    unsigned high = 0;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const char c = hex[i];
        if (c == ' ') {
            // Spaces go between bytes only: "7 F" is no byte 7F.
            if (digits % 2 != 0) return refused(std::string(kSplitByte), column + i);
            continue;
        }
        if (!isHexDigit(c)) return refused(std::string(kNotHexDigit) + quoted(hex.substr(i, 1)), column + i);
        // digits counts hex digits only, so its parity tells which half of a byte c is. For "7F"
        // the first pass stores 7 in high and the second appends 0x7F.
        if (digits++ % 2 == 0) high = hexValue(c);
        else query.bytes.push_back(static_cast<std::uint8_t>(high << 4 | hexValue(c)));
    }
    if (digits == 0) return refused(std::string(kNoBytes), column);
    // Catches a last byte with one digit, as in "7F 8", which the check at spaces does not see.
    // The column is that of the whole value.
    if (digits % 2 != 0) return refused(std::string(kOddDigits), column);
    return {std::move(query), {}, 0};
}

}  // namespace

std::vector<std::uint8_t> TFindQuery::pattern(TByteOrder order) const
{
    std::vector<std::uint8_t> ordered = bytes;
    if (kind == TFindQueryKind::Typed && order == TByteOrder::Big) std::reverse(ordered.begin(), ordered.end());
    return ordered;
}

std::string TFindQueryParse::errorText() const
{
    if (column == 0) return cause;
    return std::string(kColumn) + std::to_string(column) + std::string(kColumnEnd) + cause;
}

TFindQueryParse parseFindQuery(std::string_view text)
{
    // Only the first colon splits, so "text:a:b" looks for "a:b".
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return refused(std::string(kNoColon), 0);
    const std::string_view kind = text.substr(0, colon);
    const std::string_view value = text.substr(colon + 1);
    // Columns count from 1.
    const std::size_t valueColumn = colon + 2;
    const std::string upper = asciiUpper(kind);
    if (upper == "BYTES") return parseBytes(value, valueColumn);
    if (upper == "TEXT") {
        if (value.empty()) return refused(std::string(kNoText), valueColumn);
        return {TFindQuery{TFindQueryKind::Text, 0, {value.begin(), value.end()}}, {}, 0};
    }
    const std::optional<TTypeIndex> type = primitiveTypeIndex(kind);
    if (!type) return refused(std::string(kUnknownKind) + quoted(kind), 1);
    return parseTyped(*type, value, valueColumn);
}

}  // namespace tessary
