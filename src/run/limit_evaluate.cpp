// Evaluating a parsed limit expression, and what its result means for a
// panel: an element count or a number of bytes to skip.
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "run/limit_expression.h"
#include "run/limit_texts.h"

namespace tessary {

namespace {

using TOp = TLimitExpression::TOp;

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

TLimitValue failure(std::string message) { return {0, TLimitError{std::move(message), 0}}; }

}  // namespace

TLimitValue TLimitExpression::evaluate(const TLimitValues& values) const
{
    // A short program keeps its values on the machine's stack.
    constexpr std::size_t kInline = 16;
    std::array<std::int64_t, kInline> inlineValues;
    std::vector<std::int64_t> moreValues;
    if (fStackDepth > kInline) moreValues.resize(fStackDepth);
    std::int64_t* const stack = fStackDepth > kInline ? moreValues.data() : inlineValues.data();
    // The values held: stack[0] to stack[depth - 1].
    std::size_t depth = 0;
    const TInstruction* const code = fCode.data();
    const std::size_t size = fCode.size();
    for (std::size_t pc = 0; pc < size; ++pc) {
        const TInstruction& instruction = code[pc];
        switch (instruction.op) {
        case TOp::Push: stack[depth++] = instruction.operand; continue;
        case TOp::Reference: {
            TLimitValue value = values.value(fReferences[static_cast<std::size_t>(instruction.operand)]);
            if (!value.ok()) return value;
            stack[depth++] = value.value;
            continue;
        }
        case TOp::Position: stack[depth++] = values.position(); continue;
        case TOp::FileSize: stack[depth++] = values.fileSize(); continue;
        case TOp::Record: {
            const std::int64_t record = values.record();
            if (record < 0) return failure(std::string(limit_texts::kRecordOutside));
            stack[depth++] = record;
            continue;
        }
        case TOp::Negate:
            if (stack[depth - 1] == std::numeric_limits<std::int64_t>::min())
                return failure(std::string(limit_texts::kOverflow));
            stack[depth - 1] = -stack[depth - 1];
            continue;
        case TOp::Not: stack[depth - 1] = stack[depth - 1] == 0; continue;
        case TOp::Truth: stack[depth - 1] = stack[depth - 1] != 0; continue;
        case TOp::Jump: pc = static_cast<std::size_t>(instruction.operand) - 1; continue;
        case TOp::JumpIfZero:
            if (stack[--depth] == 0) pc = static_cast<std::size_t>(instruction.operand) - 1;
            continue;
        case TOp::JumpIfNotZero:
            if (stack[--depth] != 0) pc = static_cast<std::size_t>(instruction.operand) - 1;
            continue;
        default: break;
        }
        // A binary operator: two values taken, one left.
        const std::int64_t b = stack[--depth];
        std::int64_t& a = stack[depth - 1];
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
    return {stack[depth - 1], std::nullopt};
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
