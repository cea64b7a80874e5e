#include "run/limit_expression.h"

#include <algorithm>
#include <array>
#include <limits>

#include "run/limit_texts.h"

namespace tessary {

namespace {

using TOp = TLimitExpression::TOp;

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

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

TLimitValue failure(std::string message, std::int32_t column = 0)
{
    return {0, TLimitError{std::move(message), column}};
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
    {}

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

    // a && b and a || b: b is read only when a leaves the answer open.
    bool logicalOr()
    {
        if (!logicalAnd()) return false;
        while (take("||")) {
            const std::size_t toTrue = emit(TOp::JumpIfNotZero, 0, -1);
            if (!logicalAnd()) return false;
            emit(TOp::Truth);
            const std::size_t toEnd = emit(TOp::Jump, 0, -1);
            patch(toTrue);
            emit(TOp::Push, 1, 1);
            patch(toEnd);
        }
        return true;
    }
    bool logicalAnd()
    {
        if (!equality()) return false;
        while (take("&&")) {
            const std::size_t toFalse = emit(TOp::JumpIfZero, 0, -1);
            if (!equality()) return false;
            emit(TOp::Truth);
            const std::size_t toEnd = emit(TOp::Jump, 0, -1);
            patch(toFalse);
            emit(TOp::Push, 0, 1);
            patch(toEnd);
        }
        return true;
    }

    template <typename Next>
    bool binary(Next next, std::initializer_list<std::pair<std::string_view, TOp>> operators)
    {
        if (!(this->*next)()) return false;
        for (;;) {
            bool found = false;
            for (const auto& [token, op] : operators) {
                // The longer tokens come first: "<=" before "<".
                if (take(token)) {
                    if (!(this->*next)()) return false;
                    emit(op, 0, -1);
                    found = true;
                    break;
                }
            }
            if (!found) return true;
        }
    }
    bool equality() { return binary(&TLimitParser::relational, {{"==", TOp::Equal}, {"!=", TOp::NotEqual}}); }
    bool relational()
    {
        return binary(&TLimitParser::additive,
                      {{"<=", TOp::LessEqual}, {">=", TOp::GreaterEqual}, {"<", TOp::Less}, {">", TOp::Greater}});
    }
    bool additive() { return binary(&TLimitParser::multiplicative, {{"+", TOp::Add}, {"-", TOp::Subtract}}); }
    bool multiplicative()
    {
        return binary(&TLimitParser::unary, {{"*", TOp::Multiply}, {"/", TOp::Divide}, {"%", TOp::Remainder}});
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
        int base = 10;
        if (fText[fAt] == '$') {
            base = 16;
            ++fAt;
        } else if (fText.substr(fAt, 2) == "0x" || fText.substr(fAt, 2) == "0X") {
            base = 16;
            fAt += 2;
        }
        const std::size_t digits = fAt;
        std::uint64_t value = 0;
        bool tooLarge = false;
        for (; fAt < fText.size(); ++fAt) {
            const int d = base == 16 ? hexDigit(fText[fAt]) : (isDigit(fText[fAt]) ? fText[fAt] - '0' : -1);
            if (d < 0) break;
            if (value > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - d) / base)
                tooLarge = true;
            else value = value * base + d;
        }
        if (fAt == digits) {
            fail(std::string(limit_texts::kExpectedHexDigits) + '"' + std::string(fText.substr(start, digits - start)) +
                     '"',
                 start);
            return std::nullopt;
        }
        if (tooLarge) {
            fail(std::string(limit_texts::kNumberTooLarge), start);
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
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

TLimitValue TLimitExpression::evaluate(const TLimitValues& values) const
{
    // A short program keeps its values on the machine's stack.
    constexpr std::size_t kInline = 16;
    std::array<std::int64_t, kInline> inlineValues;
    std::vector<std::int64_t> moreValues(fStackDepth > kInline ? fStackDepth : 0);
    std::int64_t* const slots = fStackDepth > kInline ? moreValues.data() : inlineValues.data();
    std::size_t depth = 0;
    struct TStack {
        std::int64_t* base;
        std::size_t& depth;
        void push_back(std::int64_t value) { base[depth++] = value; }
        std::int64_t& back() { return base[depth - 1]; }
        void pop_back() { --depth; }
    } stack{slots, depth};
    const auto pop = [&stack] {
        const std::int64_t value = stack.back();
        stack.pop_back();
        return value;
    };
    for (std::size_t pc = 0; pc < fCode.size(); ++pc) {
        const TInstruction& instruction = fCode[pc];
        switch (instruction.op) {
        case TOp::Push: stack.push_back(instruction.operand); continue;
        case TOp::Reference: {
            const TLimitValue value = values.value(fReferences[static_cast<std::size_t>(instruction.operand)]);
            if (!value.ok()) return value;
            stack.push_back(value.value);
            continue;
        }
        case TOp::Position: stack.push_back(values.position()); continue;
        case TOp::FileSize: stack.push_back(values.fileSize()); continue;
        case TOp::Negate:
            if (stack.back() == std::numeric_limits<std::int64_t>::min())
                return failure(std::string(limit_texts::kOverflow));
            stack.back() = -stack.back();
            continue;
        case TOp::Not: stack.back() = stack.back() == 0; continue;
        case TOp::Truth: stack.back() = stack.back() != 0; continue;
        case TOp::Jump: pc = static_cast<std::size_t>(instruction.operand) - 1; continue;
        case TOp::JumpIfZero:
            if (pop() == 0) pc = static_cast<std::size_t>(instruction.operand) - 1;
            continue;
        case TOp::JumpIfNotZero:
            if (pop() != 0) pc = static_cast<std::size_t>(instruction.operand) - 1;
            continue;
        default: break;
        }
        const std::int64_t b = pop();
        std::int64_t& a = stack.back();
        bool overflow = false;
        switch (instruction.op) {
        case TOp::Add: overflow = __builtin_add_overflow(a, b, &a); break;
        case TOp::Subtract: overflow = __builtin_sub_overflow(a, b, &a); break;
        case TOp::Multiply: overflow = __builtin_mul_overflow(a, b, &a); break;
        case TOp::Divide:
        case TOp::Remainder:
            if (b == 0) return failure(std::string(limit_texts::kDivisionByZero));
            if (b == -1) {
                // The one quotient that does not fit; its remainder is 0.
                if (instruction.op == TOp::Remainder) a = 0;
                else overflow = __builtin_sub_overflow(std::int64_t{0}, a, &a);
            } else {
                a = instruction.op == TOp::Divide ? a / b : a % b;
            }
            break;
        case TOp::Equal: a = a == b; break;
        case TOp::NotEqual: a = a != b; break;
        case TOp::Less: a = a < b; break;
        case TOp::LessEqual: a = a <= b; break;
        case TOp::Greater: a = a > b; break;
        case TOp::GreaterEqual: a = a >= b; break;
        case TOp::Min: a = std::min(a, b); break;
        case TOp::Max: a = std::max(a, b); break;
        default: break;
        }
        if (overflow) return failure(std::string(limit_texts::kOverflow));
    }
    return {stack.back(), std::nullopt};
}

TLimitValue expressionCount(const TLimitExpression& expression, const TLimitValues& values)
{
    TLimitValue result = expression.evaluate(values);
    if (result.ok() && (result.value < 0 || result.value > kMaxCount))
        return failure(std::string(limit_texts::kResult) + std::to_string(result.value) +
                       std::string(limit_texts::kNotACount));
    return result;
}

TLimitValue expressionSkip(const TLimitExpression& expression, const TLimitValues& values)
{
    TLimitValue result = expression.evaluate(values);
    if (result.ok() && result.value < 0)
        return failure(std::string(limit_texts::kSkipOf) + std::to_string(result.value) +
                       std::string(limit_texts::kGoesBackwards));
    return result;
}

std::optional<TLimitError> checkReferenceOrder(const TLimitReference& reference, std::int64_t panel)
{
    if (reference.panel < panel) return std::nullopt;
    const std::string_view why = reference.panel == panel ? limit_texts::kIsThisPanel : limit_texts::kIsLaterPanel;
    return TLimitError{std::string(limit_texts::kPanel) + std::to_string(reference.panel) + std::string(why),
                       reference.column};
}

std::optional<TLimitError> checkLimitText(std::string_view text, std::int64_t panel)
{
    if (!isLimitExpression(text)) return std::nullopt;
    const TLimitExpression::TParsed parsed = TLimitExpression::parse(text);
    if (!parsed.expression) return parsed.error;
    for (const TLimitReference& reference : parsed.expression->references())
        if (auto error = checkReferenceOrder(reference, panel)) return error;
    return std::nullopt;
}

}  // namespace tessary
