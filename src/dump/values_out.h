#pragma once
// Values out of the program, exactly: CSV (RFC 4180) with one row per value,
// or JSON Lines with one object per element. Every value is its exact text
// (interp/exact_text.h); a value whose bytes the file did not deliver is an
// empty field in CSV and null in JSON, never a number.
//
// The columns, and the keys, in order: panel (from 1), record (only when
// the format has records: the record's index from 0, empty outside them;
// a JSON object has the key only inside one), type (as typed), index (from
// 0), offset (the element's, in decimal), entry (CSV only: empty for a
// primitive, from 1 for a struct's entries), value. Each row or object is
// put together in exactly one place below, so a column is added there and
// in the header.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dump/text_buffer.h"
#include "interp/read_cursor.h"
#include "interp/value.h"
#include "run/run_plan.h"

namespace tessary {

enum class TValuesFormat : std::uint8_t { Csv, Json };

// What comes before the first row: the CSV header line, with the record
// column when records is set, the name column when names is, and the path
// column first when paths is (a format of blocks); nothing for JSON.
[[nodiscard]] std::string valuesHeader(TValuesFormat format, bool records = false, bool names = false,
                                       bool paths = false);

// The part of every row or object that one reading of a panel shares, made
// once per reading: panel (k from 0, written from 1), with records its
// record (-1 outside one) and its type text, escaped. Inside a block, k
// counts in the block's panels and path names the elements around it
// ("panel 3 › Chunk 2"): CSV's path column when pathColumn is set, JSON's
// "path" member when path is not empty.
[[nodiscard]] std::string valuesPanelPrefix(TValuesFormat format, std::size_t k, std::string_view type,
                                            bool records = false, std::int64_t record = -1, std::string_view path = {},
                                            bool pathColumn = false);

// The same prefix in the parts around the record's number, made once for
// all the readings of a panel, which differ in their record only.
struct TValuesPrefixParts {
    TValuesFormat format = TValuesFormat::Csv;
    bool records = false;
    std::string head;  // before the record
    std::string tail;  // after it
};
[[nodiscard]] TValuesPrefixParts valuesPrefixParts(TValuesFormat format, std::size_t k, std::string_view type,
                                                   bool records, std::string_view path, bool pathColumn);
// Replaces prefix with the prefix of a reading of record.
void makeValuesPrefix(std::string& prefix, const TValuesPrefixParts& parts, std::int64_t record);

// The rows (CSV) or the object (JSON) of one element. primitive: the panel's
// type is a primitive, whose value stands alone (no entry, a JSON scalar);
// a struct's values are its entries (numbered, a JSON array; with names, a
// JSON object keyed by name, or by number where an entry has none). A CSV
// with names has the name column, empty where an entry has no name.
void appendElementValues(TTextBuffer& out, TValuesFormat format, std::string_view panelPrefix, std::uint64_t index,
                         std::uint64_t offset, std::span<const TValue> values, bool primitive,
                         std::span<const TEntryShape> shapes = {}, bool names = false);

// The rows or objects of elements first .. first+count-1 of panel, read by
// its interpreter from stream; values is scratch space, kept by the caller
// so that an element costs no allocation.
void appendPanelValues(TTextBuffer& out, TValuesFormat format, std::string_view panelPrefix, const TPanelPlan& panel,
                       const TInterpContext& context, TReadCursor& stream, std::uint64_t first, std::uint64_t count,
                       std::vector<TValue>& values, bool names = false);

}  // namespace tessary
