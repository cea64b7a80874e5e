/*
 * Turns slips in a format's panels into readable messages: types that name nothing, limits that
 * read nothing, and struct or block names that clash. panelNotes walks the format's panels and
 * those of its blocks as one table, asking nearestTypeName for a likely type and
 * limitReadsNothingWhy for a reason. Nothing is kept between calls, so a result rests on the
 * arguments. Names are compared in upper case, and typed texts are escaped before they enter a
 * message.
 */
#include "run/panel_notes.h"

#include <algorithm>
#include <array>

#include "interp/type_names.h"
#include "run/format_program.h"
#include "run/limit.h"
#include "run/limit_expression.h"
#include "run/message_text.h"
#include "run/resolve_type.h"

namespace tessary {

namespace {

// Names of other languages and tools for the types that are here under
// another name, upper case, with the name they have here.
struct TAlias {
    // Has to be upper case: nearestTypeName compares it as it stands with an upper-cased name, so
    // a small letter here would count as an edit.
    std::string_view upper;
    std::string_view meant;
};
// Tried in this order, after the real names; of two aliases equally near, the earlier one is
// suggested.
constexpr std::array kAliases = {
    TAlias{"FLOAT", "Single"},        TAlias{"FLOAT32", "Single"},   TAlias{"F32", "Single"},
    TAlias{"REAL", "Single"},         TAlias{"FLOAT64", "Double"},   TAlias{"F64", "Double"},
    TAlias{"LONGDOUBLE", "Extended"}, TAlias{"FLOAT80", "Extended"}, TAlias{"BYTE", "uInt8"},
    TAlias{"UBYTE", "uInt8"},         TAlias{"U8", "uInt8"},         TAlias{"CHAR", "Int8"},
    TAlias{"SBYTE", "Int8"},          TAlias{"I8", "Int8"},          TAlias{"SHORT", "Int16"},
    TAlias{"I16", "Int16"},           TAlias{"USHORT", "uInt16"},    TAlias{"WORD", "uInt16"},
    TAlias{"U16", "uInt16"},          TAlias{"INT", "Int32"},        TAlias{"I32", "Int32"},
    TAlias{"UINT", "uInt32"},         TAlias{"DWORD", "uInt32"},     TAlias{"U32", "uInt32"},
    TAlias{"LONG", "Int64"},          TAlias{"I64", "Int64"},        TAlias{"ULONG", "uInt64"},
    TAlias{"QWORD", "uInt64"},        TAlias{"U64", "uInt64"},
};

// The special panel types, as the README writes them.
constexpr std::array<std::string_view, 7> kSpecialNames = {"Skip", "At", "Order", "Text", "TextZ", "Repeat", "End"};

// Edits (insert, delete, replace, swap two neighbours) from a to b, or more
// than bound when that is all that matters.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t bound)
{
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    // Each character of difference in length costs at least one edit: 3 against 6 characters with
    // bound 2 gives 3 at once. Texts closer in length are counted in full.
    if ((n > m ? n - m : m - n) > bound) return bound + 1;
    // Three rows of the distance table: previous is the row for i - 1 characters of a, before the
    // one above it, which the swap of neighbours needs. FLAOT to FLOAT costs 1 by that swap, where
    // replacing both letters would cost 2.
    std::vector<std::size_t> before(m + 1), previous(m + 1), current(m + 1);
    for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
            // The tests on i and j come first: in row 1 before holds no row yet, and j - 2 would
            // wrap below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Moves the rows up without copying: before takes row i - 1, previous the new row i, and
        // current the oldest, which the next round overwrites.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[m];
}

bool onlyDigits(std::string_view text, bool hex)
{
    // An empty text is no number, so a bare sign or prefix such as "0x" does not pass.
    return !text.empty() && std::all_of(text.begin(), text.end(), [hex](char c) {
        return (c >= '0' && c <= '9') || (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
    });
}

// text without its sign and hexadecimal prefix, and whether it had one.
std::string_view digitsOf(std::string_view text, bool& hex)
{
    // The sign goes before the prefix is looked for: "-0x1F" gives "1F" with hex set.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    hex = true;
    if (text.starts_with("0x") || text.starts_with("0X")) return text.substr(2);
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) return text.substr(1);
    hex = false;
    return text;
}

}  // namespace

std::optional<std::string_view> limitReadsNothingWhy(std::string_view limit)
{
    // Whatever reads leaves here, so the code below may take it that limit as typed gives neither
    // a count nor EOF.
    if (isLimitExpression(limit) || asciiUpper(limit) == "EOF" || limitToInt(limit) >= 0) return std::nullopt;
    std::string_view text = limit;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return "no count or EOF given";
    std::string_view trimmed = text;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    // Blamed on the space when the text reads without it: "12 " does, "abc " does not and goes on
    // to the later reasons.
    if (trimmed.size() < text.size()) {
        const bool reads = asciiUpper(trimmed) == "EOF" || limitToInt(trimmed) >= 0;
        if (reads) return "a space after it";
    }
    // Without a space behind it, EOF can get this far through leading spaces alone.
    if (asciiUpper(trimmed) == "EOF") return "a space before EOF";
    bool hex = false;
    const std::string_view digits = digitsOf(text, hex);
    if (onlyDigits(digits, hex)) {
        // A number, but no count: below zero, or past 32 bits.
        if (limitToInt(text) != -1 || text.front() == '-' || limitToInt("-" + std::string(text)) == 1)
            return "a negative count";
        return hex ? "more than 8 hexadecimal digits" : "more than 2147483647";
    }
    // Tells "1.5" from words that merely hold a dot: a digit is needed as well.
    if (text.find_first_of(".,") != std::string_view::npos &&
        text.find_first_of("0123456789") != std::string_view::npos)
        return "not a whole number";
    return "not a count or EOF";
}

std::optional<std::string> nearestTypeName(std::string_view name, const TUserStructs& userStructs,
                                           std::span<const TBlockFormat> blocks)
{
    const std::string upper = asciiUpper(name);
    if (upper.empty()) return std::nullopt;
    // A slip of a key or two; short names allow one.
    const std::size_t bound = upper.size() <= 4 ? 1 : 2;
    std::optional<std::string> best;
    std::size_t bestDistance = bound + 1;
    const auto consider = [&](std::string_view candidateUpper, std::string_view meant) {
        const std::size_t distance = editDistance(upper, candidateUpper, bound);
        // Strictly fewer edits are needed to replace the best so far, so the order of the loops
        // below settles ties: types, special names, structs, blocks, aliases. "int" is one edit
        // from INT8, yet the alias INT at 0 still takes over and gives Int32.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = std::string(meant);
        }
    };
    for (const TTypeInfo& type : kTypeTable) consider(type.upperName, type.name);
    for (const std::string_view special : kSpecialNames) consider(asciiUpper(special), special);
    for (const TDb& userStruct : userStructs) consider(asciiUpper(userStruct.Key), userStruct.Key);
    for (const TBlockFormat& block : blocks) consider(asciiUpper(block.name), block.name);
    for (const TAlias& alias : kAliases) consider(alias.upper, alias.meant);
    return best;
}

std::vector<TPanelNote> panelNotes(std::span<const TPanelFormat> panels, const TUserStructs& userStructs,
                                   std::span<const TBlockFormat> blocks)
{
    std::vector<TPanelNote> notes;
    const TTypeResolver types(userStructs);
    const TFormatProgram program(panels, blocks, userStructs);
    // k runs over the whole table and is what the note stores as its panel; the text shows the
    // place within the panel's own stack, counted from 1.
    for (std::size_t k = 0; k < program.size(); ++k) {
        const TPanelFormat& panel = program.panel(k);
        const TPanelKind kind = program.structure().kinds[k];
        std::string note;
        if (program.levelOf(k) != TFormatProgram::kMain) {
            appendEscaped(note, program.blockName(program.levelOf(k)));
            note += ", ";
        }
        note += "panel " + std::to_string(program.localIndex(k) + 1) + ": ";
        // An unknown type ends the matter for its panel: its limit gets no note, so a panel has
        // one note at most. Values panels of a known type fall through to the limit check below.
        if (kind == TPanelKind::Values && types.resolve(panel.dataType).interpreter == &unknownInterpreter) {
            note += "no type or struct \"";
            appendEscaped(note, panel.dataType);
            note += "\" (each byte shows as unknown)";
            if (const std::optional<std::string> meant = nearestTypeName(panel.dataType, userStructs, blocks)) {
                note += "; did you mean ";
                appendEscaped(note, *meant);
                note += '?';
            }
            notes.push_back({k, true, std::move(note)});
        } else if (kind == TPanelKind::Order) {
            const std::string upper = asciiUpper(panel.limit);
            if (!isLimitExpression(panel.limit) && upper != "BIG" && upper != "LITTLE") {
                note += "limit \"";
                appendEscaped(note, panel.limit);
                note += "\" is not big, little or an expression: the byte order stays";
                notes.push_back({k, false, std::move(note)});
            }
        } else if (kind != TPanelKind::End) {
            if (const std::optional<std::string_view> why = limitReadsNothingWhy(panel.limit)) {
                note += "limit \"";
                appendEscaped(note, panel.limit);
                note += "\" reads nothing: ";
                note += *why;
                notes.push_back({k, false, std::move(note)});
            }
        }
    }
    return notes;
}

std::optional<TLimitError> checkPanelLimit(const TPanelFormat& panel, std::int64_t number)
{
    // "End:12" and "End:EOF" pass this test and go on to checkLimitText like other limits.
    if (panelKind(panel.dataType) == TPanelKind::End && !panel.limit.empty() && !isLimitExpression(panel.limit) &&
        asciiUpper(panel.limit) != "EOF" && limitToInt(panel.limit) < 0)
        return TLimitError{"an End's limit is a condition (\"=...\") or nothing", 0};
    return checkLimitText(panel.limit, number);
}

std::optional<std::string> structNameClash(std::string_view name, std::span<const TDb> before)
{
    // Special names such as Skip are caught by panelKind, which gives another kind than Values for
    // them.
    if (primitiveTypeIndex(name) || orderedPrimitive(name) || panelKind(name) != TPanelKind::Values)
        return "a struct cannot be named like the type \"" + escaped(name) + "\"";
    const std::string upper = asciiUpper(name);
    // before must not hold the struct being checked, or it would clash with itself.
    for (const TDb& other : before)
        if (asciiUpper(other.Key) == upper)
            return "a struct named \"" + escaped(other.Key) + "\" is already there (names ignore letter case)";
    return std::nullopt;
}

std::optional<std::string> blockNameClash(std::string_view name, std::span<const TDb> structs,
                                          std::span<const TBlockFormat> before)
{
    if (primitiveTypeIndex(name) || orderedPrimitive(name) || panelKind(name) != TPanelKind::Values)
        return "a block cannot be named like the type \"" + escaped(name) + "\"";
    const std::string upper = asciiUpper(name);
    // Takes all the structs but just the blocks ahead of this one, so of two blocks with one name
    // the later is refused.
    for (const TDb& other : structs)
        if (asciiUpper(other.Key) == upper)
            return "a struct named \"" + escaped(other.Key) + "\" is there (names ignore letter case)";
    for (const TBlockFormat& other : before)
        if (asciiUpper(other.name) == upper)
            return "a block named \"" + escaped(other.name) + "\" is already there (names ignore letter case)";
    return std::nullopt;
}

}  // namespace tessary
