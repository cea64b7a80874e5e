#include "run/limit_expression.h"

#include <algorithm>
#include <array>
#include <limits>

#include "run/limit_texts.h"

namespace tessary {

namespace {

using TOp = TLimitExpression::TOp;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isSpace(char c) { return c == ' ' || c == '\t'; }

int hexDigit(char c)
{
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsLower(std::string_view word, std::string_view name)
{
    return word.size() == name.size() &&
           std::equal(word.begin(), word.end(), name.begin(), [](char a, char b) { return lower(a) == b; });
}

// A character as a message shows it: printable ASCII in quotes, anything
// else as its byte.
std::string shown(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) return std::string("\"") + c + '"';
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + kHex[b >> 4] + kHex[b & 0xF];
}

}  // namespace

std::string limitIntText(TLimitInt value)
{
    const bool negative = value < 0;
    // The magnitude of the smallest value fits the unsigned half.
    auto magnitude = static_cast<TLimitUnsigned>(negative ? -value : value);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    return negative ? "-" + digits : digits;
}

std::string TLimitReference::text() const
{
    std::string text = "@" + std::string(static_cast<std::size_t>(up), '^') + std::to_string(panel);
    if (element != 0 || (elementNamed && what != TWhat::Value)) text += "[" + std::to_string(element) + "]";
    if (entry != 0) text += "." + std::to_string(entry);
    else if (!entryName.empty()) text += "." + entryName;
    if (last) text = "last(" + text + ")";
    if (what == TWhat::Offset) text = "offset(" + text + ")";
    if (what == TWhat::End) text = "end(" + text + ")";
    return text;
}

std::string TLimitError::text() const
{
    if (column <= 0) return message;
    return std::string(limit_texts::kColumn) + std::to_string(column) + ": " + message;
}

// Recursive descent in C's precedence, emitting the program as it goes.
// Every rule that nests (a unary operator, parentheses, a branch, a call)
// counts one level, so the parser's own depth stays bounded. A plan parses
// the limit of every panel, so the common path is kept lean: an operand is
// read by one function, the operators between operands by a loop that
// recurses only for an operator that binds tighter, and the messages of
// errors are put together off that path.
class TLimitParser {
public:
    TLimitParser(std::string_view text, TLimitExpression& expression)
        : fText(text)
        , fExpression(expression)
    {
        fExpression.fCode.clear();
        fExpression.fReferences.clear();
        fExpression.fTexts.clear();
        fExpression.fTextColumns.clear();
        fExpression.fStackDepth = 0;
        // Enough for most limits, so the program is not copied as it grows.
        fExpression.fCode.reserve(16);
    }

    std::optional<TLimitError> parse()
    {
        fAt = spacesFrom(1);  // past "="
        if (fAt == fText.size()) fail(limit_texts::kEmpty, fAt);
        else if (ternary() && fAt < fText.size()) failUnexpected();
        if (!fError) fExpression.fStackDepth = fMaxStack;
        return std::move(fError);
    }

private:
    // The first error stops the parse; only it is kept.
    [[gnu::cold, gnu::noinline]] bool fail(std::string_view message, std::size_t at)
    {
        if (!fError) fError = TLimitError{std::string(message), static_cast<std::int32_t>(at + 1)};
        return false;
    }
    [[gnu::cold, gnu::noinline]] bool failUnexpected()
    {
        return fail(std::string(limit_texts::kUnexpected) + shown(fText[fAt]), fAt);
    }
    // "unknown name "foo"", "unknown name "@x"".
    [[gnu::cold, gnu::noinline]] bool failUnknownName(std::string_view prefix, std::string_view name, std::size_t at)
    {
        return fail(std::string(limit_texts::kUnknownName) + '"' + std::string(prefix) + std::string(name) + '"', at);
    }
    [[gnu::cold, gnu::noinline]] bool failExpectedCall(std::string_view name)
    {
        return fail(std::string(limit_texts::kExpectedCall) + std::string(name), fAt);
    }
    // No digits after "$" or "0x" at start.
    [[gnu::cold, gnu::noinline]] bool failExpectedDigits(std::size_t start, std::size_t digits)
    {
        return fail(std::string(limit_texts::kExpectedHexDigits) + '"' +
                        std::string(fText.substr(start, digits - start)) + '"',
                    start);
    }

    // The character at i, or '\0' past the end (never a character that
    // starts a token, so no rule mistakes the end for one).
    [[nodiscard]] char at(std::size_t i) const { return i < fText.size() ? fText[i] : '\0'; }
    [[nodiscard]] std::size_t spacesFrom(std::size_t i) const
    {
        while (i < fText.size() && isSpace(fText[i])) ++i;
        return i;
    }
    // Where the letters and digits of a name from i end.
    [[nodiscard]] std::size_t nameEnd(std::size_t i) const
    {
        while (i < fText.size() && (isLetter(fText[i]) || isDigit(fText[i]))) ++i;
        return i;
    }
    // Takes the one-character token c when it comes next, with the spaces after it.
    bool take(char c)
    {
        if (at(fAt) != c) return false;
        fAt = spacesFrom(fAt + 1);
        return true;
    }

    std::size_t emit(TOp op, TLimitInt operand = 0, int stackChange = 0)
    {
        fExpression.fCode.push_back({op, operand});
        fStack += stackChange;
        if (static_cast<std::size_t>(fStack) > fMaxStack) fMaxStack = static_cast<std::size_t>(fStack);
        return fExpression.fCode.size() - 1;
    }
    void patch(std::size_t jump) { fExpression.fCode[jump].operand = static_cast<TLimitInt>(fExpression.fCode.size()); }

    // One level deeper, opened by the token at `at`.
    bool enter(std::size_t at)
    {
        if (++fNesting > TLimitExpression::kMaxNesting) return fail(limit_texts::kTooDeep, at);
        return true;
    }
    bool leave()
    {
        --fNesting;
        return true;
    }
    // An expression inside whatever opened a level at `at`.
    bool nested(std::size_t at) { return enter(at) && ternary() && leave(); }

    bool ternary()
    {
        if (!operand() || !binaries(kOr)) return false;
        const std::size_t question = fAt;
        if (take('?')) {
            const std::size_t toElse = emit(TOp::JumpIfZero, 0, -1);
            if (!nested(question)) return false;
            const std::size_t colon = fAt;
            if (!take(':')) return fail(limit_texts::kExpectedColon, fAt);
            const std::size_t toEnd = emit(TOp::Jump, 0, -1);
            patch(toElse);
            if (!nested(colon)) return false;
            patch(toEnd);
        }
        return true;
    }

    // The binary operators by precedence, lowest first, as in C; kNone
    // where no operator stands, below every level asked for.
    enum TLevel {
        kNone = 0,
        kOr,
        kAnd,
        kBitOr,
        kBitXor,
        kBitAnd,
        kEquality,
        kRelational,
        kShift,
        kAdditive,
        kMultiplicative
    };
    struct TBinary {
        TLevel level;
        TOp op;
        std::size_t length;
    };
    // What a character means where a binary operator may stand: alone, or
    // followed by `second` or by `other`.
    struct TOperatorChar {
        TBinary alone;
        char second;
        TBinary pair;
        char other;
        TBinary otherPair;
    };
    static constexpr std::array<TOperatorChar, 256> operatorChars()
    {
        std::array<TOperatorChar, 256> chars{};
        const auto set = [&chars](char c, TBinary alone, char second = '\0', TBinary pair = {}, char other = '\0',
                                  TBinary otherPair = {}) {
            chars[static_cast<unsigned char>(c)] = {alone, second, pair, other, otherPair};
        };
        set('|', {kBitOr, TOp::BitOr, 1}, '|', {kOr, TOp::Jump, 2});
        set('&', {kBitAnd, TOp::BitAnd, 1}, '&', {kAnd, TOp::Jump, 2});
        set('^', {kBitXor, TOp::BitXor, 1});
        set('=', {}, '=', {kEquality, TOp::Equal, 2});
        set('!', {}, '=', {kEquality, TOp::NotEqual, 2});
        set('<', {kRelational, TOp::Less, 1}, '=', {kRelational, TOp::LessEqual, 2}, '<', {kShift, TOp::ShiftLeft, 2});
        set('>', {kRelational, TOp::Greater, 1}, '=', {kRelational, TOp::GreaterEqual, 2}, '>',
            {kShift, TOp::ShiftRight, 2});
        set('+', {kAdditive, TOp::Add, 1});
        set('-', {kAdditive, TOp::Subtract, 1});
        set('*', {kMultiplicative, TOp::Multiply, 1});
        set('/', {kMultiplicative, TOp::Divide, 1});
        set('%', {kMultiplicative, TOp::Remainder, 1});
        return chars;
    }
    // The binary operator at fAt, if one stands there; takes nothing. It is
    // looked up in a table rather than found by a jump per character: this
    // runs after every operand.
    [[nodiscard]] TBinary binaryAt() const
    {
        static constexpr std::array<TOperatorChar, 256> kChars = operatorChars();
        const TOperatorChar& entry = kChars[static_cast<unsigned char>(at(fAt))];
        const char next = at(fAt + 1);
        if (entry.second != '\0' && next == entry.second) return entry.pair;
        if (entry.other != '\0' && next == entry.other) return entry.otherPair;
        return entry.alone;
    }

    // After an operand: the binary operators of level `lowest` or higher
    // and their right operands, left to right. An operator's right operand
    // takes the operators that bind tighter than it. a && b and a || b read
    // b only when a leaves the answer open.
    bool binaries(int lowest)
    {
        for (TBinary binary = binaryAt(); binary.level >= lowest; binary = binaryAt()) {
            fAt = spacesFrom(fAt + binary.length);
            const bool logical = binary.level == kOr || binary.level == kAnd;
            const std::size_t toShort =
                logical ? emit(binary.level == kOr ? TOp::JumpIfNotZero : TOp::JumpIfZero, 0, -1) : 0;
            if (!operand()) return false;
            if (binaryAt().level > binary.level && !binaries(binary.level + 1)) return false;
            if (logical) {
                emit(TOp::Truth);
                const std::size_t toEnd = emit(TOp::Jump, 0, -1);
                patch(toShort);
                emit(TOp::Push, binary.level == kOr ? 1 : 0, 1);
                patch(toEnd);
            } else {
                emit(binary.op, 0, -1);
            }
        }
        return true;
    }

    // A number, a reference, a call, an expression in parentheses, or a
    // unary operator and its operand.
    bool operand()
    {
        const std::size_t start = fAt;
        const char c = at(start);
        if (isDigit(c) || c == '$') return number();
        if (c == '@') return reference();
        if (c == '"') return string();
        if (c == '(') {
            fAt = spacesFrom(start + 1);
            if (!nested(fAt - 1)) return false;
            if (!take(')')) return fail(limit_texts::kExpectedClose, fAt);
            return true;
        }
        if (isLetter(c)) return call();
        TOp op;
        if (c == '-') op = TOp::Negate;
        else if (c == '!' && at(start + 1) != '=') op = TOp::Not;  // "!=" starts no operand
        else if (c == '~') op = TOp::Complement;
        else if (c == '+') op = TOp::Push;  // changes nothing but still nests
        else return fail(limit_texts::kExpectedOperand, start);
        fAt = spacesFrom(start + 1);
        if (!enter(start) || !operand()) return false;
        leave();
        if (op != TOp::Push) emit(op);
        return true;
    }

    // min(a, b), max(a, b), offset(R), end(R) and last(R), the names in any
    // letter case.
    bool call()
    {
        const std::size_t start = fAt;
        const std::size_t end = nameEnd(start);
        const std::string_view called = fText.substr(start, end - start);
        TOp op;
        if (equalsLower(called, "min")) op = TOp::Min;
        else if (equalsLower(called, "max")) op = TOp::Max;
        else if (equalsLower(called, "offset") || equalsLower(called, "end") || equalsLower(called, "last"))
            return referenceCall(start, end);
        else return failUnknownName({}, called, start);
        fAt = spacesFrom(end);
        if (!take('(')) return failExpectedCall(called);
        if (!nested(start)) return false;
        if (!take(',')) return fail(limit_texts::kExpectedComma, fAt);
        if (!nested(start)) return false;
        if (!take(')')) return fail(limit_texts::kExpectedClose, fAt);
        emit(op, 0, -1);
        return true;
    }

    // offset(R), end(R), last(R), and offset(last(R)), end(last(R)): each
    // takes a reference, not any expression.
    bool referenceCall(std::size_t start, std::size_t nameEnds)
    {
        TLimitReference::TWhat what = TLimitReference::TWhat::Value;
        bool last = false;
        std::size_t name = start;
        std::size_t nameStop = nameEnds;
        int opened = 0;
        for (;;) {
            const std::string_view called = fText.substr(name, nameStop - name);
            const bool isLast = equalsLower(called, "last");
            if (isLast) last = true;
            else if (opened == 0)
                what = equalsLower(called, "offset") ? TLimitReference::TWhat::Offset : TLimitReference::TWhat::End;
            else return failUnknownName({}, called, name);
            fAt = spacesFrom(nameStop);
            if (!take('(')) return failExpectedCall(called);
            ++opened;
            if (!enter(name)) return false;
            if (at(fAt) == '@') break;
            // offset( and end( may hold a last( first.
            if (!isLast && isLetter(at(fAt))) {
                name = fAt;
                nameStop = nameEnd(fAt);
                if (equalsLower(fText.substr(name, nameStop - name), "last")) continue;
            }
            return fail(std::string(limit_texts::kExpectedReference) + std::string(called) + "(\"", fAt);
        }
        if (!reference(what, last)) return false;
        for (; opened > 0; --opened) {
            if (!take(')')) return fail(limit_texts::kExpectedClose, fAt);
            leave();
        }
        return true;
    }

    // A string at fAt in double quotes, pushed as a string.
    bool string()
    {
        const std::size_t start = fAt;
        std::string bytes;
        std::size_t i = start + 1;
        for (;; ++i) {
            if (i >= fText.size()) return fail(limit_texts::kStringUnclosed, start);
            const char c = fText[i];
            if (c == '"') break;
            if (c != '\\') {
                bytes += c;
                continue;
            }
            const char e = at(++i);
            if (e == '"' || e == '\\') bytes += e;
            else if (e == 'n') bytes += '\n';
            else if (e == 't') bytes += '\t';
            else if (e == 'r') bytes += '\r';
            else if (e == '0') bytes += '\0';
            else if (e == 'x' && hexDigit(at(i + 1)) >= 0 && hexDigit(at(i + 2)) >= 0) {
                bytes += static_cast<char>(hexDigit(at(i + 1)) * 16 + hexDigit(at(i + 2)));
                i += 2;
            } else return fail(limit_texts::kStringEscape, i - 1);
        }
        fAt = spacesFrom(i + 1);
        emit(TOp::PushText, static_cast<TLimitInt>(fExpression.fTexts.size()), 1);
        fExpression.fTexts.push_back(std::move(bytes));
        fExpression.fTextColumns.push_back(static_cast<std::int32_t>(start + 1));
        return true;
    }

    // A number at fAt, decimal, $hex or 0x hex, pushed.
    bool number()
    {
        const std::size_t start = fAt;
        const std::size_t size = fText.size();
        std::size_t i = start;
        const bool hex = fText[i] == '$' || (fText[i] == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X'));
        if (hex) i += fText[i] == '$' ? 1 : 2;
        const std::size_t digits = i;
        // Every digit is taken, however many: a value past 64 bits is an
        // error at the number's start.
        std::uint64_t value = 0;
        bool tooLarge = false;
        if (hex) {
            for (int digit; i < size && (digit = hexDigit(fText[i])) >= 0; ++i)
                tooLarge |= __builtin_mul_overflow(value, 16u, &value) |
                            __builtin_add_overflow(value, static_cast<unsigned>(digit), &value);
        } else {
            for (; i < size && isDigit(fText[i]); ++i)
                tooLarge |= __builtin_mul_overflow(value, 10u, &value) |
                            __builtin_add_overflow(value, static_cast<unsigned>(fText[i] - '0'), &value);
        }
        if (i == digits) return failExpectedDigits(start, digits);
        if (tooLarge) return fail(limit_texts::kNumberTooLarge, start);
        fAt = spacesFrom(i);
        emit(TOp::Push, static_cast<TLimitInt>(value), 1);
        return true;
    }

    // Decimal digits at fAt, for panel, element and entry numbers.
    bool decimal(std::string_view expected, std::int64_t& value)
    {
        const std::size_t start = fAt;
        if (!isDigit(at(start))) return fail(expected, start);
        const std::size_t size = fText.size();
        std::size_t i = start;
        value = 0;
        for (; i < size && isDigit(fText[i]); ++i)
            if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, fText[i] - '0', &value))
                return fail(limit_texts::kNumberTooLarge, start);
        fAt = spacesFrom(i);
        return true;
    }

    bool reference(TLimitReference::TWhat what = TLimitReference::TWhat::Value, bool last = false)
    {
        const std::size_t start = fAt;
        fAt = spacesFrom(start + 1);
        if (isLetter(at(fAt)) && what == TLimitReference::TWhat::Value && !last) {
            const std::size_t end = nameEnd(fAt);
            const std::string_view named = fText.substr(fAt, end - fAt);
            fAt = spacesFrom(end);
            if (equalsLower(named, "pos")) emit(TOp::Position, 0, 1);
            else if (equalsLower(named, "size")) emit(TOp::FileSize, 0, 1);
            else if (equalsLower(named, "rec")) emit(TOp::Record, 0, 1);
            else return failUnknownName("@", named, start);
            return true;
        }
        TLimitReference reference;
        reference.column = static_cast<std::int32_t>(start + 1);
        reference.what = what;
        reference.last = last;
        // "@^2": panel 2 of the stack around the block being read.
        while (at(fAt) == '^') {
            ++reference.up;
            fAt = spacesFrom(fAt + 1);
        }
        if (!decimal(limit_texts::kExpectedPanel, reference.panel)) return false;
        if (reference.panel == 0) return fail(limit_texts::kPanelZero, start);
        if (at(fAt) == '[') {
            const std::size_t open = fAt;
            if (!element(reference, open)) return false;
        }
        if (take('.')) {
            const std::size_t entryAt = fAt;
            if (isLetter(at(entryAt))) {
                const std::size_t end = nameEnd(entryAt);
                reference.entryName = std::string(fText.substr(entryAt, end - entryAt));
                fAt = spacesFrom(end);
            } else {
                if (!decimal(limit_texts::kExpectedEntry, reference.entry)) return false;
                if (reference.entry == 0) return fail(limit_texts::kEntryZero, entryAt);
            }
        }
        const auto index = static_cast<TLimitInt>(fExpression.fReferences.size());
        // A computed element is taken off the stack as the value goes on.
        if (reference.elementComputed) emit(TOp::ComputedReference, index, 0);
        else emit(TOp::Reference, index, 1);
        fExpression.fReferences.push_back(reference);
        return true;
    }

    // "[i]" at fAt: a number, kept in the reference, or any expression,
    // whose program then runs before the reference's.
    bool element(TLimitReference& reference, std::size_t open)
    {
        reference.elementNamed = true;
        fAt = spacesFrom(open + 1);
        const char c = at(fAt);
        if (c == ']' || c == '\0') return fail(limit_texts::kExpectedElement, fAt);
        std::size_t digitsEnd = fAt;
        while (isDigit(at(digitsEnd))) ++digitsEnd;
        if (digitsEnd > fAt && at(spacesFrom(digitsEnd)) == ']') {
            if (!decimal(limit_texts::kExpectedElement, reference.element)) return false;
        } else {
            if (!nested(open)) return false;
            reference.elementComputed = true;
        }
        if (!take(']')) return fail(limit_texts::kExpectedBracket, fAt);
        return true;
    }

    std::string_view fText;
    TLimitExpression& fExpression;
    std::size_t fAt = 0;
    int fNesting = 0;
    int fStack = 0;
    std::size_t fMaxStack = 0;
    std::optional<TLimitError> fError;
};

std::optional<TLimitError> TLimitExpression::parse(std::string_view text, TLimitExpression& expression)
{
    return TLimitParser(text, expression).parse();
}

TLimitExpression::TParsed TLimitExpression::parse(std::string_view text)
{
    TParsed parsed;
    TLimitExpression expression;
    if (std::optional<TLimitError> error = parse(text, expression)) parsed.error = std::move(*error);
    else parsed.expression = std::move(expression);
    return parsed;
}

}  // namespace tessary
