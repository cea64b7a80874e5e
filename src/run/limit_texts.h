#pragma once
// What a limit expression says when it has no value, word for word. Texts
// that name a number are put together around it: kNoEntry + "2" + kNoEntryAt
// + "9" reads "panel 2 has no entry 9".

#include <string_view>

namespace tessary::limit_texts {

// A limit that stopped a run: "panel 3: limit "=@2.9": panel 2 has no entry 9".
inline constexpr std::string_view kLimitErrorPanel = "panel ";
inline constexpr std::string_view kLimitErrorLimit = ": limit \"";
inline constexpr std::string_view kLimitErrorSize = ": size \"";
inline constexpr std::string_view kLimitErrorMessage = "\": ";

// Syntax: shown after "column N: ".
inline constexpr std::string_view kEmpty = "the expression is empty";
inline constexpr std::string_view kExpectedOperand = "expected a number, a reference or \"(\"";
inline constexpr std::string_view kExpectedClose = "expected \")\"";
inline constexpr std::string_view kExpectedBracket = "expected \"]\"";
inline constexpr std::string_view kExpectedColon = "expected \":\"";
inline constexpr std::string_view kExpectedComma = "expected \",\"";
inline constexpr std::string_view kExpectedCall = "expected \"(\" after ";  // + "min" or "max"
// "expected a reference after "offset("" (or "last(")
inline constexpr std::string_view kExpectedReference = "expected a reference after \"";
inline constexpr std::string_view kExpectedPanel = "expected a panel number, \"pos\", \"size\" or \"rec\" after \"@\"";
inline constexpr std::string_view kExpectedElement = "expected an element number after \"[\"";
inline constexpr std::string_view kExpectedEntry = "expected an entry number or name after \".\"";
inline constexpr std::string_view kExpectedHexDigits = "expected hexadecimal digits after ";  // + "$" or "0x"
inline constexpr std::string_view kUnexpected = "unexpected ";                                // + quoted character
inline constexpr std::string_view kUnknownName = "unknown name ";                             // + quoted name
inline constexpr std::string_view kNumberTooLarge = "the number is too large for 64-bit arithmetic";
inline constexpr std::string_view kTooDeep = "the expression is nested too deeply";
inline constexpr std::string_view kPanelZero = "panels are numbered from 1";
inline constexpr std::string_view kEntryZero = "entries are numbered from 1";

// "panel 3 is this panel; a limit refers only to panels before it"
inline constexpr std::string_view kPanel = "panel ";
inline constexpr std::string_view kIsThisPanel = " is this panel; a limit refers only to panels before it";
inline constexpr std::string_view kIsLaterPanel = " comes after this panel; a limit refers only to panels before it";
inline constexpr std::string_view kNotReached = " was not read";
inline constexpr std::string_view kIsSkip = " is a Skip and holds no values";
inline constexpr std::string_view kIsBlock = " begins or ends a record and holds no values";
inline constexpr std::string_view kUnknownType = " has a type that is not known and holds no values";
// "panel 2 has no element 5 (it read 3)"
inline constexpr std::string_view kNoElement = " has no element ";
inline constexpr std::string_view kItRead = " (it read ";
inline constexpr std::string_view kItReadEnd = ")";
// "panel 2 has no entry 9"
inline constexpr std::string_view kNoEntry = " has no entry ";
// "panel 2 has no entry named "length""
inline constexpr std::string_view kNoEntryNamed = " has no entry named ";
// "panel 2 is not a struct, so it has no entry 1"
inline constexpr std::string_view kNotStruct = " is not a struct, so it has no entry ";
// "panel 2 is a struct: name an entry, as in @2.1"
inline constexpr std::string_view kNameAnEntry = " is a struct: name an entry, as in ";
// "@2.3 is a Double, not an integer"
inline constexpr std::string_view kIsA = " is a ";
inline constexpr std::string_view kNotInteger = ", not an integer";
// "the file ends inside @2[5]"
inline constexpr std::string_view kEndsInside = "the file ends inside ";
// "@2[5] could not be read"
inline constexpr std::string_view kUnreadable = " could not be read";

// Strings: "column 7: a string compares with == or != to a text only"
inline constexpr std::string_view kStringUse = "a string compares with == or != to a text only";
inline constexpr std::string_view kStringUnclosed = "the string has no closing \"";
inline constexpr std::string_view kStringEscape = "unknown escape in the string";
// "column 2: @3 is a text; compare it with a string, as in @3 == \"IEND\""
inline constexpr std::string_view kIsText = " is a text; compare it with a string, as in ";
// "@3 is not a text"
inline constexpr std::string_view kNotText = " is not a text";

// Evaluation.
inline constexpr std::string_view kRecordOutside = "@rec is outside any record";
inline constexpr std::string_view kDivisionByZero = "division by zero";
inline constexpr std::string_view kOverflow = "the arithmetic overflows 64 bits";
// "a shift by -1 bits"
inline constexpr std::string_view kShiftBy = "a shift by ";
inline constexpr std::string_view kShiftNegative = " bits";
// "the result -3 is not a count from 0 to 2147483647"
inline constexpr std::string_view kResult = "the result ";
inline constexpr std::string_view kNotACount = " is not a count from 0 to 2147483647";
// "a Skip of -12 bytes would go backwards"
inline constexpr std::string_view kSkipOf = "a Skip of ";
inline constexpr std::string_view kGoesBackwards = " bytes would go backwards";
// "the offset -4 is before the start of the file"
inline constexpr std::string_view kOffset = "the offset ";
inline constexpr std::string_view kBeforeStart = " is before the start of the file";

// Records.
inline constexpr std::string_view kRepeatWithoutEnd = "this Repeat has no End";
inline constexpr std::string_view kEndWithoutRepeat = "this End has no Repeat";
inline constexpr std::string_view kEmptyRecord = "the record read no bytes; it would repeat forever";
// "the record ends at offset 100, not past offset 200 where it began; it would repeat forever"
inline constexpr std::string_view kRecordEndsAt = "the record ends at offset ";
inline constexpr std::string_view kRecordNotPast = ", not past offset ";
inline constexpr std::string_view kRecordBegan = " where it began; it would repeat forever";
// Blocks.
inline constexpr std::string_view kStructAndBlock = "its type names both a struct and a block";
// "blocks nest deeper than 256 levels"
inline constexpr std::string_view kBlocksTooDeep = "blocks nest deeper than ";
inline constexpr std::string_view kBlocksTooDeepLevels = " levels";
inline constexpr std::string_view kEmptyElement = "the element read no bytes; it would repeat forever";
// "the element ends at offset 100, not past offset 200 where it began; it would repeat forever"
inline constexpr std::string_view kElementEndsAt = "the element ends at offset ";
// "panel 7 is not a panel of the block"
inline constexpr std::string_view kNotInBlock = " is not a panel of the block";
inline constexpr std::string_view kIsBlockPanel = " reads a block; only its offset() and end() have values";
// "@^2 reaches out past the format's own panels"
inline constexpr std::string_view kNoOuterLevel = " reaches out past the format's own panels";
// "@^4 was not read before the block began"
inline constexpr std::string_view kNotReadBefore = " was not read before the block began";
// How a reading names where it is: "panel 3, record 5 › Chunk 2 › panel 4".
inline constexpr std::string_view kPathStep = " \u203A ";
// "panel 3 › Chunk 2: 6 bytes left unread; panel 4 reads past the element's end"
inline constexpr std::string_view kPassesElement = " reads past the element's end";

// "record 17, panel 3: ..."
inline constexpr std::string_view kLimitErrorRecord = "record ";
inline constexpr std::string_view kLimitErrorRecordPanel = ", panel ";
inline constexpr std::string_view kLimitErrorStructure = ": ";

// Before a syntax error's message: "column 4: ".
inline constexpr std::string_view kColumn = "column ";

}  // namespace tessary::limit_texts
