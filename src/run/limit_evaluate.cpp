// Evaluating a parsed limit expression, and what its result means for a
// panel: an element count or a number of bytes to skip.
#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <vector>

#include "run/limit_expression.h"
#include "run/limit_texts.h"

namespace tessary {

namespace {

using TOp = TLimitExpression::TOp;

// Column 0 makes TLimitError::text() leave the position out: instructions do not record where in
// the text they came from.
TLimitValue failure(std::string message) { return {0, TLimitError{std::move(message), 0}}; }

TLimitValue overflows() { return failure(std::string(limit_texts::kOverflow)); }

bool inRange(TLimitInt value) { return value >= kLimitIntMin && value <= kLimitIntMax; }

// Texts ride on the stack as values beyond every number: a string as
// kString + its index, a reference to a text as kTextReference + the index
// of the reference as resolved. Only == and != take them.
constexpr TLimitInt kString = TLimitInt{1} << 100;
constexpr TLimitInt kTextReference = TLimitInt{1} << 101;
constexpr TLimitInt kMaxTexts = TLimitInt{1} << 40;

bool isTextValue(TLimitInt value) { return value > kLimitIntMax; }
bool isString(TLimitInt value) { return value >= kString && value < kString + kMaxTexts; }

// What the program knows of its strings and of the texts it referred to.
struct TTexts {
    std::span<const std::string> strings;
    std::span<const std::int32_t> columns;
    std::vector<TLimitReference> referred;
};

TLimitValue misused(const TTexts& texts, TLimitInt value)
{
    if (isString(value)) {
        const auto k = static_cast<std::size_t>(value - kString);
        return {0, TLimitError{std::string(limit_texts::kStringUse), texts.columns[k]}};
    }
    const TLimitReference& reference = texts.referred[static_cast<std::size_t>(value - kTextReference)];
    return {0, TLimitError{reference.text() + std::string(limit_texts::kIsText) + reference.text() + " == \"IEND\"",
                           reference.column}};
}

// a == b where one or both are texts: a string against a text read.
TLimitValue textsEqual(const TTexts& texts, const TLimitValues& values, TLimitInt a, TLimitInt b)
{
    if (isString(a) && isString(b)) return misused(texts, a);
    if (isString(b)) std::swap(a, b);
    if (!isString(a)) return misused(texts, a);
    if (!isTextValue(b) || isString(b)) return misused(texts, a);
    const TLimitText read = values.text(texts.referred[static_cast<std::size_t>(b - kTextReference)]);
    if (read.error) return {0, read.error};
    return {read.bytes == texts.strings[static_cast<std::size_t>(a - kString)] ? 1 : 0, std::nullopt};
}

// Runs the program with its values kept in stack, room enough for them.
// One dispatch per instruction: a plan evaluates a limit for every panel.
// Every value on the stack lies in range; a result out of it is an error.
TLimitValue run(std::span<const TLimitExpression::TInstruction> code, std::span<const TLimitReference> references,
                TTexts& texts, const TLimitValues& values, TLimitInt* const stack)
{
    // The values held: stack[0] to stack[depth - 1]. A binary operator
    // takes b = stack[depth - 1] and leaves its result in a, below it.
    std::size_t depth = 0;
    const auto b = [&] { return stack[--depth]; };
    const auto a = [&]() -> TLimitInt& { return stack[depth - 1]; };
    const TLimitExpression::TInstruction* const first = code.data();
    const TLimitExpression::TInstruction* const end = first + code.size();
    const auto jumpTo = [&](TLimitInt target) { return first + static_cast<std::ptrdiff_t>(target) - 1; };
    // A reference's value; a text's is its place among the texts referred to.
    const auto read = [&](const TLimitReference& reference) {
        TLimitValue value = values.value(reference);
        if (value.ok() && value.isText) {
            value.value = kTextReference + static_cast<TLimitInt>(texts.referred.size());
            texts.referred.push_back(reference);
        }
        return value;
    };
    for (const TLimitExpression::TInstruction* instruction = first; instruction != end; ++instruction) {
        // The commonest instructions by plain tests, which a processor
        // predicts better than one jump through a table to many places.
        if (instruction->op == TOp::Push) {
            stack[depth++] = instruction->operand;
            continue;
        }
        if (instruction->op == TOp::Reference) {
            TLimitValue value = read(references[static_cast<std::size_t>(instruction->operand)]);
            if (!value.ok()) return value;
            stack[depth++] = value.value;
            continue;
        }
        // Texts go to == and != only, which look at them below: any other
        // instruction that takes a value refuses one.
        const TOp op = instruction->op;
        const bool binary = op >= TOp::Add && op <= TOp::Max && op != TOp::Equal && op != TOp::NotEqual;
        const bool unary =
            (op >= TOp::ComputedReference && op <= TOp::Truth) || op == TOp::JumpIfZero || op == TOp::JumpIfNotZero;
        if ((binary || unary) && isTextValue(stack[depth - 1])) return misused(texts, stack[depth - 1]);
        if (binary && isTextValue(stack[depth - 2])) return misused(texts, stack[depth - 2]);
        switch (instruction->op) {
        case TOp::Push:
        case TOp::Reference: break;  // above
        case TOp::PushText: stack[depth++] = kString + instruction->operand; break;
        case TOp::ComputedReference: {
            TLimitReference reference = references[static_cast<std::size_t>(instruction->operand)];
            // No panel has as many elements as the largest index, so one
            // past every count says "no element" as well.
            const TLimitInt element = b();
            reference.element = element > std::numeric_limits<std::int64_t>::max()
                                    ? std::numeric_limits<std::int64_t>::max()
                                    : static_cast<std::int64_t>(element);
            TLimitValue value = read(reference);
            if (!value.ok()) return value;
            stack[depth++] = value.value;
            break;
        }
        case TOp::Position: stack[depth++] = values.position(); break;
        case TOp::FileSize: stack[depth++] = values.fileSize(); break;
        case TOp::Record: {
            const std::int64_t record = values.record();
            if (record < 0) return failure(std::string(limit_texts::kRecordOutside));
            stack[depth++] = record;
            break;
        }
        case TOp::Negate:
            a() = -a();
            if (!inRange(a())) return overflows();
            break;
        case TOp::Complement:
            a() = -a() - 1;
            if (!inRange(a())) return overflows();
            break;
        case TOp::Not: a() = a() == 0; break;
        case TOp::Truth: a() = a() != 0; break;
        // Jumps go forwards, to the instruction at their operand.
        case TOp::Jump: instruction = jumpTo(instruction->operand); break;
        case TOp::JumpIfZero:
            if (b() == 0) instruction = jumpTo(instruction->operand);
            break;
        case TOp::JumpIfNotZero:
            if (b() != 0) instruction = jumpTo(instruction->operand);
            break;
        // Two values in range add, subtract and combine bitwise within 128
        // bits; only the range is checked.
        case TOp::Add: {
            const TLimitInt right = b();
            a() += right;
            if (!inRange(a())) return overflows();
            break;
        }
        case TOp::Subtract: {
            const TLimitInt right = b();
            a() -= right;
            if (!inRange(a())) return overflows();
            break;
        }
        case TOp::Multiply: {
            const TLimitInt right = b();
            if (__builtin_mul_overflow(a(), right, &a()) || !inRange(a())) return overflows();
            break;
        }
        case TOp::Divide:
        case TOp::Remainder: {
            const TLimitInt right = b();
            if (right == 0) return failure(std::string(limit_texts::kDivisionByZero));
            a() = instruction->op == TOp::Divide ? a() / right : a() % right;
            if (!inRange(a())) return overflows();
            break;
        }
        case TOp::ShiftLeft:
        case TOp::ShiftRight: {
            const TLimitInt right = b();
            if (right < 0)
                return failure(std::string(limit_texts::kShiftBy) + limitIntText(right) +
                               std::string(limit_texts::kShiftNegative));
            // Past 64 bits every value in range is 0 or -1 one way, and
            // beyond the range the other unless it is 0.
            const int bits = right > 64 ? 65 : static_cast<int>(right);
            if (instruction->op == TOp::ShiftRight) {
                a() = a() >> bits;
            } else if (a() != 0) {
                if (bits > 64 || __builtin_mul_overflow(a(), TLimitInt{1} << bits, &a()) || !inRange(a()))
                    return overflows();
            }
            break;
        }
        case TOp::BitAnd: {
            const TLimitInt right = b();
            a() &= right;
            break;
        }
        case TOp::BitOr: {
            const TLimitInt right = b();
            a() |= right;
            break;
        }
        case TOp::BitXor: {
            const TLimitInt right = b();
            a() ^= right;
            if (!inRange(a())) return overflows();
            break;
        }
        case TOp::Equal:
        case TOp::NotEqual: {
            const TLimitInt right = b();
            if (isTextValue(a()) || isTextValue(right)) {
                const TLimitValue same = textsEqual(texts, values, a(), right);
                if (!same.ok()) return same;
                a() = instruction->op == TOp::Equal ? same.value : 1 - same.value;
                break;
            }
            a() = instruction->op == TOp::Equal ? a() == right : a() != right;
            break;
        }
        case TOp::Less: {
            const TLimitInt right = b();
            a() = a() < right;
            break;
        }
        case TOp::LessEqual: {
            const TLimitInt right = b();
            a() = a() <= right;
            break;
        }
        case TOp::Greater: {
            const TLimitInt right = b();
            a() = a() > right;
            break;
        }
        case TOp::GreaterEqual: {
            const TLimitInt right = b();
            a() = a() >= right;
            break;
        }
        case TOp::Min: {
            const TLimitInt right = b();
            a() = std::min(a(), right);
            break;
        }
        case TOp::Max: {
            const TLimitInt right = b();
            a() = std::max(a(), right);
            break;
        }
        }
    }
    if (isTextValue(stack[depth - 1])) return misused(texts, stack[depth - 1]);
    return {stack[depth - 1], std::nullopt};
}

}  // namespace

TLimitValue TLimitExpression::evaluate(const TLimitValues& values) const
{
    // A short program keeps its values on the machine's stack.
    constexpr std::size_t kInline = 16;
    TTexts texts{fTexts, fTextColumns, {}};
    if (fStackDepth <= kInline) {
        std::array<TLimitInt, kInline> stack;
        return run(fCode, fReferences, texts, values, stack.data());
    }
    std::vector<TLimitInt> stack(fStackDepth);
    return run(fCode, fReferences, texts, values, stack.data());
}

TLimitValue expressionCount(const TLimitExpression& expression, const TLimitValues& values)
{
    TLimitValue result = expression.evaluate(values);
    if (result.ok() && (result.value < 0 || result.value > kMaxCountLimit))
        return failure(std::string(limit_texts::kResult) + limitIntText(result.value) +
                       std::string(limit_texts::kNotACount));
    return result;
}

TLimitValue expressionSkip(const TLimitExpression& expression, const TLimitValues& values)
{
    TLimitValue result = expression.evaluate(values);
    if (result.ok() && result.value < 0)
        return failure(std::string(limit_texts::kSkipOf) + limitIntText(result.value) +
                       std::string(limit_texts::kGoesBackwards));
    return result;
}

TLimitValue expressionOffset(const TLimitExpression& expression, const TLimitValues& values)
{
    TLimitValue result = expression.evaluate(values);
    if (result.ok() && result.value < 0)
        return failure(std::string(limit_texts::kOffset) + limitIntText(result.value) +
                       std::string(limit_texts::kBeforeStart));
    return result;
}

std::optional<TLimitError> checkReferenceOrder(const TLimitReference& reference, std::int64_t panel)
{
    // Panels of the stacks around a block were read before it began.
    if (reference.panel < panel || reference.up > 0) return std::nullopt;
    const std::string_view why = reference.panel == panel ? limit_texts::kIsThisPanel : limit_texts::kIsLaterPanel;
    return TLimitError{std::string(limit_texts::kPanel) + std::to_string(reference.panel) + std::string(why),
                       reference.column};
}

// Checks without evaluating, so a division by zero goes unnoticed here. A text that is no
// expression passes unexamined.
std::optional<TLimitError> checkLimitText(std::string_view text, std::int64_t panel)
{
    if (!isLimitExpression(text)) return std::nullopt;
    const TLimitExpression::TParsed parsed = TLimitExpression::parse(text);
    if (!parsed.expression) return parsed.error;
    // References stand in the order written, so the leftmost bad one is reported. Those in a
    // branch never taken count too: for panel 2, =1 ? 5 : @9 is refused.
    for (const TLimitReference& reference : parsed.expression->references())
        if (auto error = checkReferenceOrder(reference, panel)) return error;
    return std::nullopt;
}

}  // namespace tessary
