// Find queries and the search: the input's first line is a query, the rest
// the bytes searched. A refused query says why and points inside it; an
// accepted one has its type's size; the search finds, in both byte orders,
// with small blocks on one thread and on three, what a literal search finds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "find/find_query.h"
#include "find/find_search.h"

namespace {

using namespace tessary;

void check(bool condition)
{
    if (!condition) std::abort();
}

std::vector<std::uint64_t> literalFind(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& pattern)
{
    std::vector<std::uint64_t> found;
    if (pattern.empty()) return found;
    for (std::size_t at = 0; at + pattern.size() <= bytes.size(); ++at)
        if (std::equal(pattern.begin(), pattern.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
            found.push_back(at);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = std::min(input.find('\n'), input.size());
    const std::string_view text = input.substr(0, lineEnd);
    const TFindQueryParse parse = parseFindQuery(text);
    if (!parse.ok()) {
        check(!parse.cause.empty() && parse.column <= text.size() + 1);
        return 0;
    }
    const TFindQuery& query = *parse.query;
    if (query.kind == TFindQueryKind::Typed)
        check(query.bytes.size() == kTypeTable[query.type].size ||
              (query.bytes.empty() && !kTypeTable[query.type].isInteger()));
    else check(!query.bytes.empty());

    const std::vector<std::uint8_t> bytes(data + std::min(lineEnd + 1, size), data + size);
    const TMemorySource source(bytes);
    for (const TByteOrder order : {TByteOrder::Little, TByteOrder::Big}) {
        const std::vector<std::uint8_t> pattern = query.pattern(order);
        const std::vector<std::uint64_t> expected = literalFind(bytes, pattern);
        const TBytePattern compiled(pattern);
        const std::vector<TFindRange> whole = wholeSourceRanges(bytes.size(), pattern.size());
        for (const unsigned jobs : {1U, 3U}) {
            TFindSettings settings;
            settings.jobs = jobs;
            settings.blockBytes = 1 + bytes.size() % 17;
            std::vector<std::uint64_t> found;
            const TFindEnd end = findAll(source, compiled, whole, settings, [&](std::uint64_t at) {
                found.push_back(at);
                return true;
            });
            check(end.complete() && found == expected);
            // Next from the middle, with the wrap.
            const std::uint64_t middle = bytes.size() / 2;
            const TFindHit next = findStep(source, compiled, whole, middle, TFindDirection::Forward, settings);
            const auto after = std::lower_bound(expected.begin(), expected.end(), middle);
            if (expected.empty()) check(!next.offset);
            else check(next.offset == (after != expected.end() ? *after : expected.front()));
        }
    }
    return 0;
}
