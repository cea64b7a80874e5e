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

// The largest element count, 2147483647; a byte skip is not held to it.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// Column 0 makes TLimitError::text() leave the position out: instructions do not record where in
// the text they came from.
TLimitValue failure(std::string message) { return {0, TLimitError{std::move(message), 0}}; }

TLimitValue overflows() { return failure(std::string(limit_texts::kOverflow)); }

// Runs the program with its values kept in stack, room enough for them.
// One dispatch per instruction: a plan evaluates a limit for every panel.
TLimitValue run(std::span<const TLimitExpression::TInstruction> code, std::span<const TLimitReference> references,
                const TLimitValues& values, std::int64_t* const stack)
{
    // The values held: stack[0] to stack[depth - 1]. A binary operator
    // takes b = stack[depth - 1] and leaves its result in a, below it.
    std::size_t depth = 0;
    // b() pops, which moves the slot a() refers to. Operators therefore store b() in a local
    // first; with both calls in one expression, the order of evaluation would decide which slots
    // are read.
    const auto b = [&] { return stack[--depth]; };
    const auto a = [&]() -> std::int64_t& { return stack[depth - 1]; };
    const TLimitExpression::TInstruction* const first = code.data();
    const TLimitExpression::TInstruction* const end = first + code.size();
    for (const TLimitExpression::TInstruction* instruction = first; instruction != end; ++instruction) {
        // The commonest instructions by plain tests, which a processor
        // predicts better than one jump through a table to many places.
        if (instruction->op == TOp::Push) {
            stack[depth++] = instruction->operand;
            continue;
        }
        if (instruction->op == TOp::Reference) {
            // The operand is an index into references, not a panel number. A failed lookup ends
            // the run with its own error.
            TLimitValue value = values.value(references[static_cast<std::size_t>(instruction->operand)]);
            if (!value.ok()) return value;
            stack[depth++] = value.value;
            continue;
        }
        switch (instruction->op) {
        case TOp::Push:
        case TOp::Reference: break;  // above
        case TOp::Position: stack[depth++] = values.position(); break;
        case TOp::FileSize: stack[depth++] = values.fileSize(); break;
        case TOp::Record: {
            const std::int64_t record = values.record();
            // A negative record number means there is none to use, so it must not reach the
            // arithmetic.
            if (record < 0) return failure(std::string(limit_texts::kRecordOutside));
            stack[depth++] = record;
            break;
        }
        case TOp::Negate:
            // The lowest 64-bit value has no positive counterpart. No literal can spell it, but
            // -9223372036854775807 - 1 computes it.
            if (a() == std::numeric_limits<std::int64_t>::min()) return overflows();
            a() = -a();
            break;
        case TOp::Not: a() = a() == 0; break;
        // Brings the right operand of && or || to 0 or 1, so 3 && 7 gives 1.
        case TOp::Truth: a() = a() != 0; break;
        // Jumps go forwards, to the instruction at their operand.
        case TOp::Jump: instruction = first + instruction->operand - 1; break;
        case TOp::JumpIfZero:
            // The target is set one short because the loop's ++ still follows. The condition is
            // popped whether or not the jump is taken, as the parser counted it.
            if (b() == 0) instruction = first + instruction->operand - 1;
            break;
        case TOp::JumpIfNotZero:
            // For 1 || 2 the jump at index 1 has operand 5: it lands on the Push of 1 there,
            // skipping the right operand, and the run ends with 1.
            if (b() != 0) instruction = first + instruction->operand - 1;
            break;
        case TOp::Add: {
            const std::int64_t right = b();
            if (__builtin_add_overflow(a(), right, &a())) return overflows();
            break;
        }
        case TOp::Subtract: {
            const std::int64_t right = b();
            if (__builtin_sub_overflow(a(), right, &a())) return overflows();
            break;
        }
        case TOp::Multiply: {
            const std::int64_t right = b();
            if (__builtin_mul_overflow(a(), right, &a())) return overflows();
            break;
        }
        case TOp::Divide:
        case TOp::Remainder: {
            const std::int64_t right = b();
            if (right == 0) return failure(std::string(limit_texts::kDivisionByZero));
            // The lowest 64-bit value divided by -1 overflows, which is undefined for / and %
            // alike, so -1 never reaches the operators below. Subtracting from 0 gives the same
            // quotient with a check.
            if (right == -1) {
                // The one quotient that does not fit; its remainder is 0.
                if (instruction->op == TOp::Remainder) a() = 0;
                else if (__builtin_sub_overflow(std::int64_t{0}, a(), &a())) return overflows();
            } else {
                // Rounds toward zero as in C: -7 / 2 is -3 and -7 % 2 is -1.
                a() = instruction->op == TOp::Divide ? a() / right : a() % right;
            }
            break;
        }
        // Comparisons leave 1 or 0, an ordinary number that later operators can use: (3 == 3) * 10
        // is 10.
        case TOp::Equal: {
            const std::int64_t right = b();
            a() = a() == right;
            break;
        }
        case TOp::NotEqual: {
            const std::int64_t right = b();
            a() = a() != right;
            break;
        }
        case TOp::Less: {
            const std::int64_t right = b();
            a() = a() < right;
            break;
        }
        case TOp::LessEqual: {
            const std::int64_t right = b();
            a() = a() <= right;
            break;
        }
        case TOp::Greater: {
            const std::int64_t right = b();
            a() = a() > right;
            break;
        }
        case TOp::GreaterEqual: {
            const std::int64_t right = b();
            a() = a() >= right;
            break;
        }
        // Both arguments have been computed by now, so min(1, 1 / 0) fails although 1 would be the
        // smaller.
        case TOp::Min: {
            const std::int64_t right = b();
            a() = std::min(a(), right);
            break;
        }
        case TOp::Max: {
            const std::int64_t right = b();
            a() = std::max(a(), right);
            break;
        }
        }
    }
    // A successfully parsed program leaves exactly one value. An empty program would leave depth
    // at 0 and read before the stack, so only a parsed expression may be run.
    return {stack[depth - 1], std::nullopt};
}

}  // namespace

// run() does not check its stack's bounds; it relies on fStackDepth, the greatest depth the parser
// counted while emitting. 1 + 2 * 3 needs 3 slots, since all three numbers are pushed before the
// multiplication.
TLimitValue TLimitExpression::evaluate(const TLimitValues& values) const
{
    // A short program keeps its values on the machine's stack.
    constexpr std::size_t kInline = 16;
    if (fStackDepth <= kInline) {
        // Left uninitialised on purpose: each slot is pushed before it is read.
        std::array<std::int64_t, kInline> stack;
        return run(fCode, fReferences, values, stack.data());
    }
    std::vector<std::int64_t> stack(fStackDepth);
    return run(fCode, fReferences, values, stack.data());
}

// A result outside 0 to 2147483647 is an error here, whereas readLimit turns a negative plain
// count into 0.
TLimitValue expressionCount(const TLimitExpression& expression, const TLimitValues& values)
{
    TLimitValue result = expression.evaluate(values);
    // ok() comes first so that an error from the evaluation keeps its own message.
    if (result.ok() && (result.value < 0 || result.value > kMaxCount))
        return failure(std::string(limit_texts::kResult) + std::to_string(result.value) +
                       std::string(limit_texts::kNotACount));
    return result;
}

// Only a negative result is refused; a skip may use the full 64-bit range, past 2147483647 bytes
// too.
TLimitValue expressionSkip(const TLimitExpression& expression, const TLimitValues& values)
{
    TLimitValue result = expression.evaluate(values);
    if (result.ok() && result.value < 0)
        return failure(std::string(limit_texts::kSkipOf) + std::to_string(result.value) +
                       std::string(limit_texts::kGoesBackwards));
    return result;
}

// A limit may refer only to panels before its own. For panel 3, @2 passes, @3 is reported as this
// panel and @4 as a later one, each at the column of its "@".
std::optional<TLimitError> checkReferenceOrder(const TLimitReference& reference, std::int64_t panel)
{
    if (reference.panel < panel) return std::nullopt;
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
