// Limit expressions: any text parses to a program or to an error at a
// column inside it, without deep recursion; a program evaluates to a value
// or an error; and rewriting the text in equivalent ways changes neither.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "run/limit_expression.h"
#include "run/limit_texts.h"

namespace {

using namespace tessary;

void check(bool condition)
{
    if (!condition) std::abort();
}

// Values derived from the reference itself, some of them errors, so the
// same text always meets the same values.
class TFuzzValues final : public TLimitValues {
public:
    [[nodiscard]] TLimitValue value(const TLimitReference& reference) const override
    {
        ++reads;
        if (reference.panel % 7 == 0) return {0, TLimitError{"no value", 0}};
        const auto mixed = static_cast<std::uint64_t>(reference.panel) * 0x9E3779B97F4A7C15ull ^
                           static_cast<std::uint64_t>(reference.element) * 31 ^
                           static_cast<std::uint64_t>(reference.entry);
        return {static_cast<std::int64_t>(mixed % 1000) - 100, std::nullopt};
    }
    [[nodiscard]] std::int64_t position() const override { return 4096; }
    [[nodiscard]] std::int64_t fileSize() const override { return 1ll << 40; }

    mutable std::size_t reads = 0;
};

bool sameOutcome(const TLimitValue& a, const TLimitValue& b)
{
    if (a.ok() != b.ok()) return false;
    return a.ok() ? a.value == b.value : a.error->message == b.error->message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!isLimitExpression(text)) text.insert(0, "=");

    const TLimitExpression::TParsed parsed = TLimitExpression::parse(text);
    if (!parsed.expression) {
        // A syntax error lies within the text or just past its end.
        check(parsed.error.column >= 2 && static_cast<std::size_t>(parsed.error.column) <= text.size() + 1);
        check(!parsed.error.message.empty());
        check(checkLimitText(text, 1000000) == parsed.error);
        return 0;
    }
    const TLimitExpression& expression = *parsed.expression;

    // Each reference's shortest text names the same value.
    for (const TLimitReference& reference : expression.references()) {
        const auto again = TLimitExpression::parse("=" + reference.text());
        check(again.expression && again.expression->references().size() == 1);
        const TLimitReference& same = again.expression->references()[0];
        check(same.panel == reference.panel && same.element == reference.element && same.entry == reference.entry &&
              same.what == reference.what && same.last == reference.last);
    }

    const TFuzzValues values;
    const TLimitValue value = expression.evaluate(values);
    // One read at most per reference written: && || ?: read only what they need.
    check(values.reads <= expression.references().size());
    const TLimitValue count = expressionCount(expression, values);
    check(count.ok() == (value.ok() && value.value >= 0 && value.value <= 2147483647));
    if (count.ok()) check(count.value == value.value);

    // In parentheses, or chosen by a condition, it means the same.
    if (text.size() < 4096) {
        const std::string body = text.substr(1);
        for (const std::string& variant :
             {"=(" + body + ")", "=1 ? (" + body + ") : 0", "=0 || 0 ? 1/0 : (" + body + ")"}) {
            const auto other = TLimitExpression::parse(variant);
            // Only a body nested close to the limit may fail, for its depth.
            if (!other.expression) {
                check(other.error.message == limit_texts::kTooDeep);
                continue;
            }
            check(sameOutcome(other.expression->evaluate(values), value));
        }
    }
    return 0;
}
