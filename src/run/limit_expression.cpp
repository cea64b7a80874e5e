#include "run/limit_expression.h"

#include <algorithm>
#include <array>
#include <limits>

#include "interp/parse_digits.h"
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

std::string TLimitReference::text() const
{
    std::string text = "@" + std::to_string(panel);
    if (element != 0) text += "[" + std::to_string(element) + "]";
    if (entry != 0) text += "." + std::to_string(entry);
    return text;
}

std::string TLimitError::text() const
{
    if (column <= 0) return message;
    return std::string(limit_texts::kColumn) + std::to_string(column) + ": " + message;
}

// Recursive descent in C's precedence, emitting the program as it goes.
// Every rule that nests (a unary operator, parentheses, a branch, a call)
// counts one level, so the parser's own depth stays bounded.
class TLimitParser {
public:
    explicit TLimitParser(std::string_view text)
        : fText(text)
    {
        // Enough for most limits, so the program is not copied as it grows.
        fExpression.fCode.reserve(16);
    }

    TLimitExpression::TParsed parse()
    {
        fAt = 1;  // past "="
        skipSpaces();
        if (fAt == fText.size()) fail(limit_texts::kEmpty);
        else if (ternary() && fAt < fText.size()) fail(std::string(limit_texts::kUnexpected) + shown(fText[fAt]));
        TLimitExpression::TParsed parsed;
        if (fError) {
            parsed.error = std::move(*fError);
        } else {
            fExpression.fStackDepth = fMaxStack;
            parsed.expression = std::move(fExpression);
        }
        return parsed;
    }

private:
    bool fail(std::string message, std::size_t at)
    {
        if (!fError) fError = TLimitError{std::move(message), static_cast<std::int32_t>(at + 1)};
        return false;
    }
    bool fail(std::string_view message) { return fail(std::string(message), fAt); }

    void skipSpaces()
    {
        while (fAt < fText.size() && isSpace(fText[fAt])) ++fAt;
    }
    // Takes token when it comes next (and not as the start of a longer one
    // the caller rules out), with the spaces after it.
    bool take(std::string_view token)
    {
        // Most tries fail at the first character: no comparison of strings.
        if (fAt >= fText.size() || fText[fAt] != token[0]) return false;
        if (token.size() > 1 && fText.substr(fAt, token.size()) != token) return false;
        fAt += token.size();
        skipSpaces();
        return true;
    }
    bool takeNot(std::string_view token, char unlessNext)
    {
        if (fText.substr(fAt, token.size()) != token) return false;
        if (fAt + token.size() < fText.size() && fText[fAt + token.size()] == unlessNext) return false;
        return take(token);
    }

    std::size_t emit(TOp op, std::int64_t operand = 0, int stackChange = 0)
    {
        fExpression.fCode.push_back({op, operand});
        fStack += stackChange;
        fMaxStack = std::max(fMaxStack, static_cast<std::size_t>(fStack));
        return fExpression.fCode.size() - 1;
    }
    void patch(std::size_t jump)
    {
        fExpression.fCode[jump].operand = static_cast<std::int64_t>(fExpression.fCode.size());
    }

    // One level deeper, opened by the token at `at`.
    bool enter(std::size_t at)
    {
        if (++fNesting > TLimitExpression::kMaxNesting) return fail(std::string(limit_texts::kTooDeep), at);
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
        if (!logicalOr()) return false;
        const std::size_t question = fAt;
        if (take("?")) {
            const std::size_t toElse = emit(TOp::JumpIfZero, 0, -1);
            if (!nested(question)) return false;
            const std::size_t colon = fAt;
            if (!take(":")) return fail(limit_texts::kExpectedColon);
            const std::size_t toEnd = emit(TOp::Jump, 0, -1);
            patch(toElse);
            if (!nested(colon)) return false;
            patch(toEnd);
        }
        return true;
    }

    // The binary operators by precedence, lowest first, as in C.
    enum TLevel { kOr = 1, kAnd, kEquality, kRelational, kAdditive, kMultiplicative };
    struct TBinary {
        TLevel level;
        TOp op;
        std::size_t length;
    };
    // The binary operator at fAt, if one stands there; takes nothing.
    [[nodiscard]] std::optional<TBinary> binaryAt() const
    {
        if (fAt >= fText.size()) return std::nullopt;
        const char next = fAt + 1 < fText.size() ? fText[fAt + 1] : '\0';
        switch (fText[fAt]) {
        case '|': return next == '|' ? std::optional<TBinary>({kOr, TOp::Jump, 2}) : std::nullopt;
        case '&': return next == '&' ? std::optional<TBinary>({kAnd, TOp::Jump, 2}) : std::nullopt;
        case '=': return next == '=' ? std::optional<TBinary>({kEquality, TOp::Equal, 2}) : std::nullopt;
        case '!': return next == '=' ? std::optional<TBinary>({kEquality, TOp::NotEqual, 2}) : std::nullopt;
        case '<': return next == '=' ? TBinary{kRelational, TOp::LessEqual, 2} : TBinary{kRelational, TOp::Less, 1};
        case '>':
            return next == '=' ? TBinary{kRelational, TOp::GreaterEqual, 2} : TBinary{kRelational, TOp::Greater, 1};
        case '+': return TBinary{kAdditive, TOp::Add, 1};
        case '-': return TBinary{kAdditive, TOp::Subtract, 1};
        case '*': return TBinary{kMultiplicative, TOp::Multiply, 1};
        case '/': return TBinary{kMultiplicative, TOp::Divide, 1};
        case '%': return TBinary{kMultiplicative, TOp::Remainder, 1};
        default: return std::nullopt;
        }
    }

    // Operands joined by binary operators of level `lowest` or higher, left
    // to right: one loop for every level rather than a rule per level, as
    // most operands stand alone. a && b and a || b read b only when a leaves
    // the answer open.
    bool logicalOr(int lowest = kOr)
    {
        if (!unary()) return false;
        for (std::optional<TBinary> binary = binaryAt(); binary && binary->level >= lowest; binary = binaryAt()) {
            fAt += binary->length;
            skipSpaces();
            if (binary->level == kOr || binary->level == kAnd) {
                const bool isOr = binary->level == kOr;
                const std::size_t toShort = emit(isOr ? TOp::JumpIfNotZero : TOp::JumpIfZero, 0, -1);
                if (!logicalOr(binary->level + 1)) return false;
                emit(TOp::Truth);
                const std::size_t toEnd = emit(TOp::Jump, 0, -1);
                patch(toShort);
                emit(TOp::Push, isOr ? 1 : 0, 1);
                patch(toEnd);
            } else {
                if (!logicalOr(binary->level + 1)) return false;
                emit(binary->op, 0, -1);
            }
        }
        return true;
    }

    bool unary()
    {
        const std::size_t at = fAt;
        std::optional<TOp> op;
        if (take("-")) op = TOp::Negate;
        else if (takeNot("!", '=')) op = TOp::Not;
        else if (!take("+")) return primary();
        // Unary plus changes nothing but still nests.
        if (!enter(at) || !unary()) return false;
        leave();
        if (op) emit(*op);
        return true;
    }

    bool primary()
    {
        if (fAt >= fText.size()) return fail(limit_texts::kExpectedOperand);
        const char c = fText[fAt];
        if (isDigit(c) || c == '$') {
            const auto value = number();
            if (!value) return false;
            emit(TOp::Push, *value, 1);
            skipSpaces();
            return true;
        }
        if (c == '@') return reference();
        if (c == '(') {
            take("(");
            if (!nested(fAt - 1)) return false;
            if (!take(")")) return fail(limit_texts::kExpectedClose);
            return true;
        }
        if (isLetter(c)) return call();
        return fail(limit_texts::kExpectedOperand);
    }

    // min(a, b) and max(a, b), the names in any letter case.
    bool call()
    {
        const std::size_t start = fAt;
        while (fAt < fText.size() && (isLetter(fText[fAt]) || isDigit(fText[fAt]))) ++fAt;
        const std::string_view name = fText.substr(start, fAt - start);
        TOp op;
        if (equalsLower(name, "min")) op = TOp::Min;
        else if (equalsLower(name, "max")) op = TOp::Max;
        else return fail(std::string(limit_texts::kUnknownName) + '"' + std::string(name) + '"', start);
        skipSpaces();
        if (!take("(")) return fail(std::string(limit_texts::kExpectedCall) + std::string(name));
        if (!nested(start)) return false;
        if (!take(",")) return fail(limit_texts::kExpectedComma);
        if (!nested(start)) return false;
        if (!take(")")) return fail(limit_texts::kExpectedClose);
        emit(op, 0, -1);
        return true;
    }

    // Digits of a number at fAt; does not skip the spaces after it.
    std::optional<std::int64_t> number()
    {
        const std::size_t start = fAt;
        unsigned base = 10;
        if (fText[fAt] == '$') {
            base = 16;
            ++fAt;
        } else if (fText.substr(fAt, 2) == "0x" || fText.substr(fAt, 2) == "0X") {
            base = 16;
            fAt += 2;
        }
        const std::size_t digits = fAt;
        while (fAt < fText.size() && (base == 16 ? hexDigit(fText[fAt]) >= 0 : isDigit(fText[fAt]))) ++fAt;
        if (fAt == digits) {
            fail(std::string(limit_texts::kExpectedHexDigits) + '"' + std::string(fText.substr(start, digits - start)) +
                     '"',
                 start);
            return std::nullopt;
        }
        const std::optional<std::uint64_t> value = parseDigits(fText.substr(digits, fAt - digits), base);
        if (!value || *value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            fail(std::string(limit_texts::kNumberTooLarge), start);
            return std::nullopt;
        }
        return static_cast<std::int64_t>(*value);
    }

    // Decimal digits at fAt, for panel, element and entry numbers.
    std::optional<std::int64_t> decimal(std::string_view expected)
    {
        if (fAt >= fText.size() || !isDigit(fText[fAt])) {
            fail(expected);
            return std::nullopt;
        }
        const std::size_t start = fAt;
        std::int64_t value = 0;
        for (; fAt < fText.size() && isDigit(fText[fAt]); ++fAt) {
            if (value > (std::numeric_limits<std::int64_t>::max() - (fText[fAt] - '0')) / 10) {
                fail(std::string(limit_texts::kNumberTooLarge), start);
                return std::nullopt;
            }
            value = value * 10 + (fText[fAt] - '0');
        }
        skipSpaces();
        return value;
    }

    bool reference()
    {
        const std::size_t at = fAt;
        take("@");
        if (fAt < fText.size() && isLetter(fText[fAt])) {
            const std::size_t start = fAt;
            while (fAt < fText.size() && (isLetter(fText[fAt]) || isDigit(fText[fAt]))) ++fAt;
            const std::string_view name = fText.substr(start, fAt - start);
            skipSpaces();
            if (equalsLower(name, "pos")) emit(TOp::Position, 0, 1);
            else if (equalsLower(name, "size")) emit(TOp::FileSize, 0, 1);
            else if (equalsLower(name, "rec")) emit(TOp::Record, 0, 1);
            else return fail(std::string(limit_texts::kUnknownName) + "\"@" + std::string(name) + '"', at);
            return true;
        }
        TLimitReference reference;
        reference.column = static_cast<std::int32_t>(at + 1);
        const auto panel = decimal(limit_texts::kExpectedPanel);
        if (!panel) return false;
        if (*panel == 0) return fail(std::string(limit_texts::kPanelZero), at);
        reference.panel = *panel;
        if (take("[")) {
            const auto element = decimal(limit_texts::kExpectedElement);
            if (!element) return false;
            if (!take("]")) return fail(limit_texts::kExpectedBracket);
            reference.element = *element;
        }
        if (take(".")) {
            const std::size_t entryAt = fAt;
            const auto entry = decimal(limit_texts::kExpectedEntry);
            if (!entry) return false;
            if (*entry == 0) return fail(std::string(limit_texts::kEntryZero), entryAt);
            reference.entry = *entry;
        }
        emit(TOp::Reference, static_cast<std::int64_t>(fExpression.fReferences.size()), 1);
        fExpression.fReferences.push_back(reference);
        return true;
    }

    std::string_view fText;
    std::size_t fAt = 0;
    int fNesting = 0;
    int fStack = 0;
    std::size_t fMaxStack = 0;
    std::optional<TLimitError> fError;
    TLimitExpression fExpression;
};

TLimitExpression::TParsed TLimitExpression::parse(std::string_view text) { return TLimitParser(text).parse(); }

}  // namespace tessary
