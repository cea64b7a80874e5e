#pragma once
// Limits computed from values read before: a limit text that starts with "="
// is an expression over integers and references to earlier panels' values.
//
//   =@4.2 / 2               entry 2 of panel 4's element 0, halved
//   =@1.5 == 3 ? 1 : 0      one element when entry 5 of panel 1 is 3
//   =@1.22 - @pos           (a Skip) up to the offset held in @1.22
//
// A string in double quotes ("IEND", with \" \\ \n \t \0 \xHH) compares with
// == or != to a text that a reference names: =@3 == "IEND".
// Integers are decimal, $hex or 0x hex; + - * / % (division truncates, as in
// C), unary - + ! ~, << >>, == != < <= > >=, & ^ |, && || ?: and min(a, b),
// max(a, b), with C's precedence; spaces between tokens. Every value lies
// from -2^63 to 2^64-1, so that any signed or unsigned 64-bit value of a file
// takes part; a result outside that range is an error. The bitwise operators
// work on two's complement as if it went on forever (~x is -x - 1).
// References: @N (panel N, from 1, element 0), @N.K (entry K, from 1, of a
// struct), @N[i] (element i, from 0, any expression), @N[i].K, @pos (where
// this panel starts), @size (the file's size) and @rec (the index of the
// record being read, from 0). offset(R) and end(R) are where the reading or
// element R names starts and ends; last(R) is R in the latest reading of
// its panel, in this record or any before it.
//
// A text is parsed once into a short program that a loop evaluates, so
// neither parsing nor evaluating recurses deeper than the nesting allowed.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

// The values of an expression: wide enough for every 64-bit value, signed
// or unsigned, and for the sums of two of them before their range is checked.
__extension__ typedef __int128 TLimitInt;
__extension__ typedef unsigned __int128 TLimitUnsigned;
inline constexpr TLimitInt kLimitIntMin = -(TLimitInt{1} << 63);
inline constexpr TLimitInt kLimitIntMax = (TLimitInt{1} << 64) - 1;
// "-12", "18446744073709551615".
[[nodiscard]] std::string limitIntText(TLimitInt value);

// A value read before: element `element` of panel `panel`, and of a struct
// its entry `entry`.
struct TLimitReference {
    // What of it: its value, or where it starts or ends in the file.
    enum class TWhat : std::uint8_t { Value, Offset, End };

    std::int64_t panel = 1;  // from 1
    // Of the stack this many levels out from the block being read ("@^2");
    // 0 for the limit's own stack.
    std::int32_t up = 0;
    std::int64_t element = 0;  // from 0
    std::int64_t entry = 0;    // from 1; 0 when no entry is named
    std::string entryName{};   // an entry named by its name ("@3.length"), entry then 0
    std::int32_t column = 0;   // where "@" stands in the limit text, from 1
    TWhat what = TWhat::Value;
    // last(): the panel's latest reading, in this record or any before it.
    bool last = false;
    // An element was named ("@2[0]"): offset() and end() then mean the
    // element's, not the whole reading's.
    bool elementNamed = false;
    // The element is an expression, evaluated just before the reference.
    bool elementComputed = false;

    // "@2", "@2.5", "@3[17]", "@3[17].2", "@3.length", "offset(last(@4))": the shortest
    // text that names it (a computed element as the number it came to).
    [[nodiscard]] std::string text() const;
};

// Why a limit has no value. column counts from 1 in the limit text ("=" is
// column 1); 0 when the fault is not at one place (a value, an overflow).
struct TLimitError {
    std::string message;
    std::int32_t column = 0;

    // "column 4: expected \")\"", or the message alone.
    [[nodiscard]] std::string text() const;
    bool operator==(const TLimitError&) const = default;
};

// A value, or why there is none. A reference to a text has no number:
// isText says its bytes are to be asked for, to compare with a string.
struct TLimitValue {
    TLimitInt value = 0;
    std::optional<TLimitError> error;
    bool isText = false;

    [[nodiscard]] bool ok() const { return !error.has_value(); }
};

// The bytes of a text a reference names, or why there are none.
struct TLimitText {
    std::string bytes{};
    std::optional<TLimitError> error{};
};

// What an expression reads besides its own numbers.
class TLimitValues {
public:
    virtual ~TLimitValues() = default;
    // The integer that reference names, or why there is none.
    [[nodiscard]] virtual TLimitValue value(const TLimitReference& reference) const = 0;
    // @pos: the byte offset where the panel whose limit it is starts.
    [[nodiscard]] virtual std::int64_t position() const = 0;
    // @size: the file's size in bytes.
    [[nodiscard]] virtual std::int64_t fileSize() const = 0;
    // @rec: the index of the record being read (from 0), or -1 outside any.
    [[nodiscard]] virtual std::int64_t record() const { return -1; }
    // The bytes of the text reference names, once value said it is one.
    [[nodiscard]] virtual TLimitText text(const TLimitReference& reference) const
    {
        return {{}, TLimitError{reference.text() + " is not a text", reference.column}};
    }
};

// Whether text is an expression rather than a count or "EOF".
[[nodiscard]] inline bool isLimitExpression(std::string_view text) { return text.starts_with('='); }

class TLimitExpression {
public:
    // Deeper nesting of parentheses, operators and branches is refused.
    static constexpr int kMaxNesting = 100;

    struct TParsed;
    // Parses a limit text that starts with "=".
    [[nodiscard]] static TParsed parse(std::string_view text);
    // The same into expression, whose storage is used again: a plan that
    // parses one limit per panel then allocates nothing per panel. After an
    // error the expression holds nothing meaningful.
    [[nodiscard]] static std::optional<TLimitError> parse(std::string_view text, TLimitExpression& expression);

    // The expression's value: && || and ?: read only the side they need, so
    // a condition can keep a reference to a panel that read nothing unread.
    [[nodiscard]] TLimitValue evaluate(const TLimitValues& values) const;
    // Every reference, in the order of the text.
    [[nodiscard]] std::span<const TLimitReference> references() const { return fReferences; }
    // The reference when the whole expression is one, else null: "=@3".
    [[nodiscard]] const TLimitReference* soleReference() const
    {
        return fCode.size() == 1 && fCode[0].op == TOp::Reference && fReferences.size() == 1 ? &fReferences[0]
                                                                                             : nullptr;
    }

    enum class TOp : std::uint8_t {
        Push,
        Reference,
        Position,
        FileSize,
        Record,
        // A string, to compare with a text.
        PushText,
        // Pops the element's index, then reads the reference.
        ComputedReference,
        Negate,
        Not,
        Complement,
        Truth,
        Add,
        Subtract,
        Multiply,
        Divide,
        Remainder,
        ShiftLeft,
        ShiftRight,
        BitAnd,
        BitOr,
        BitXor,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        Min,
        Max,
        Jump,
        JumpIfZero,
        JumpIfNotZero,
    };
    struct TInstruction {
        TOp op;
        TLimitInt operand = 0;  // the number, the reference's index or the jump's target
    };

private:
    friend class TLimitParser;
    std::vector<TInstruction> fCode;
    std::vector<TLimitReference> fReferences;
    // The strings, and where each stands in the text (from 1).
    std::vector<std::string> fTexts;
    std::vector<std::int32_t> fTextColumns;
    std::size_t fStackDepth = 0;  // the most values the program holds at once
};

struct TLimitExpression::TParsed {
    std::optional<TLimitExpression> expression;
    TLimitError error;  // meaningful only without an expression
};

// A panel's element count from its expression: 0 to 2^31-1.
// The largest count an expression may give.
inline constexpr std::int64_t kMaxCountLimit = std::numeric_limits<std::int32_t>::max();
[[nodiscard]] TLimitValue expressionCount(const TLimitExpression& expression, const TLimitValues& values);
// The bytes a Skip panel's expression skips: 0 or more.
[[nodiscard]] TLimitValue expressionSkip(const TLimitExpression& expression, const TLimitValues& values);
// The offset an At panel's expression goes to: 0 or more.
[[nodiscard]] TLimitValue expressionOffset(const TLimitExpression& expression, const TLimitValues& values);

// The faults of a limit text that show without a file: its syntax, and
// references to panel 0, to the panel itself or to later ones. panel is the
// limit's own panel, from 1. Nothing for a text that is no expression.
[[nodiscard]] std::optional<TLimitError> checkLimitText(std::string_view text, std::int64_t panel);
// The fault of a reference to panel `reference.panel` from panel `panel`
// that no file can mend, if any.
[[nodiscard]] std::optional<TLimitError> checkReferenceOrder(const TLimitReference& reference, std::int64_t panel);

}  // namespace tessary
