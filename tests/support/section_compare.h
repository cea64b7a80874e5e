#pragma once
// Two sections laid out alike: element count, height, line table and what
// each paints. For ASSERT_NO_FATAL_FAILURE.

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "layout/section.h"

namespace tessary::test {

inline void expectSameSection(const TSection& actual, const TSection& expected, std::size_t k)
{
    SCOPED_TRACE("section " + std::to_string(k));
    ASSERT_EQ(actual.elementCount(), expected.elementCount());
    ASSERT_EQ(actual.Height(), expected.Height());
    ASSERT_EQ(actual.LinesCount(), expected.LinesCount());
    for (std::int64_t j = 0; j <= expected.LinesCount(); ++j) ASSERT_EQ(actual.lineEntry(j), expected.lineEntry(j));
    const std::int64_t lines = expected.LinesCount();
    EXPECT_EQ(actual.draw(0, 3, lines + 1), expected.draw(0, 3, lines + 1));
}

}  // namespace tessary::test
