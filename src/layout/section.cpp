#include "layout/section.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>

#include "layout/geometry.h"

namespace tessary {

using namespace geometry;

namespace {

constexpr std::int64_t kUnbounded = std::numeric_limits<std::int64_t>::max();

std::uint64_t nextRevision()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

}  // namespace

// The first element of a line always stands; element k of a line (k >= 2)
// fits when its right edge plus the margin is within the section:
// kMargin + k * w + (k - 1) * kElementGap + kMargin <= sectionWidth, that is
// k * (w + gap) <= sectionWidth - 15.
std::int64_t elementsPerLine(std::int64_t w, std::int64_t sectionWidth)
{
    const std::int64_t step = w + kElementGap;
    const std::int64_t room = sectionWidth - 2 * kMargin + kElementGap;
    if (step > 0) return std::max<std::int64_t>(1, room / step);
    // Widths of -5 or less never occur with real fonts; the rule still holds:
    // if the second element fits, every later one does too.
    return 2 * step <= room ? kUnbounded : 1;
}

TSection::TSection(TTextPainter* canvas, std::int32_t width)
    : Width(width)
    , fCanvas(canvas)
    , fRevision(nextRevision())
{}

std::int64_t TSection::addElement(std::string str, std::int32_t width)
{
    if (fUniform || !fCaption.empty()) throw std::logic_error("TSection: addElement on a uniform run or caption");
    fElements.push_back({std::move(str), width});
    fRevision = nextRevision();
    fLayoutCurrent = false;
    return static_cast<std::int64_t>(fElements.size()) - 1;
}

void TSection::setUniformRun(std::int64_t count, std::int32_t width, TElementTextFn textOf)
{
    if (fUniform || !fElements.empty() || !fCaption.empty()) throw std::logic_error("TSection: section is not empty");
    if (count < 0 || (count > 0 && !textOf)) throw std::invalid_argument("TSection: bad uniform run");
    fUniform = true;
    fRun = {count, width, std::move(textOf), 1};
    fRevision = nextRevision();
    fLayoutCurrent = false;
}

void TSection::setCaption(std::string text)
{
    if (fUniform || !fElements.empty() || !fCaption.empty() || text.empty())
        throw std::logic_error("TSection: caption on a section that is not empty");
    fCaption = std::move(text);
    fRevision = nextRevision();
    fLayoutCurrent = false;
}

std::int64_t TSection::elementCount() const
{
    return fUniform ? fRun.count : static_cast<std::int64_t>(fElements.size());
}

std::int32_t TSection::elementWidth(std::int64_t e) const
{
    return fUniform ? fRun.width : fElements[static_cast<std::size_t>(e)].Value;
}

std::string TSection::elementText(std::int64_t e) const
{
    return fUniform ? fRun.textOf(e) : fElements[static_cast<std::size_t>(e)].Key;
}

std::int64_t TSection::calcHeight()
{
    const std::int64_t n = elementCount();
    fRevision = nextRevision();
    fLayoutCurrent = true;
    if (!fCaption.empty()) {
        // One line whose table closes at once: no element starts on it.
        fLines.assign({0, 1});
        fLineEntries = 2;
        fHeight = kLineHeight + kElementGap;
        return fHeight;
    }
    if (fUniform) {
        fRun.perLine = elementsPerLine(fRun.width, Width);
        const std::int64_t lines = n / fRun.perLine + (n % fRun.perLine != 0);
        fLineEntries = lines + 1;
        fHeight = lines == 0 ? kEmptySectionHeight : kLineHeight * lines + kElementGap;
        return fHeight;
    }

    fLines.clear();
    std::int64_t x = kMargin;
    std::int64_t y = kMargin;
    if (n > 0) fLines.push_back(0);
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t w = fElements[static_cast<std::size_t>(i)].Value;
        x += w;
        if (i > 0 && x + kMargin > Width) {
            fLines.push_back(i);
            y += kLineHeight;
            x = w + kMargin;
        }
        x += kElementGap;
    }
    fLines.push_back(n + 1);
    fLineEntries = static_cast<std::int64_t>(fLines.size());
    fHeight = y + kMargin;
    return fHeight;
}

std::int64_t TSection::lineEntry(std::int64_t j) const
{
    if (j < 0 || j >= fLineEntries) return -1;
    if (!fUniform) return fLines[static_cast<std::size_t>(j)];
    return j == fLineEntries - 1 ? fRun.count + 1 : j * fRun.perLine;
}

std::int64_t TSection::draw(std::int64_t lineStart, std::int64_t drawStart, std::int64_t count) const
{
    std::int64_t y = kMargin + kLineHeight * drawStart;
    if (count <= 0 || lineStart < 0 || lineStart >= LinesCount()) return y + kLineHeight;

    if (!fCaption.empty()) {
        if (fCanvas) fCanvas->TextOut(kMargin, y, fCaption);
        return y + kLineHeight;
    }
    const std::int64_t n = elementCount();
    std::int64_t x = kMargin;
    std::int64_t line = lineStart;
    std::int64_t e = lineEntry(lineStart);
    std::int64_t painted = 0;
    while (painted < count) {
        // Also stops on a table made before later addElement calls.
        if (e >= n) return y + kLineHeight;
        if (fCanvas) fCanvas->TextOut(x, y, elementText(e));
        x += elementWidth(e) + kElementGap;
        if (lineEntry(line + 1) == e + 1) {
            ++painted;
            y += kLineHeight;
            x = kMargin;
            ++line;
        }
        ++e;
    }
    return y + kLineHeight;
}

std::int64_t TSection::drawBottom(std::int64_t lineStart, std::int64_t drawStart, std::int64_t count) const
{
    const std::int64_t y = kMargin + kLineHeight * drawStart;
    if (count <= 0 || lineStart < 0 || lineStart >= LinesCount()) return y + kLineHeight;
    // draw stops at the last element with y still on its line; cut off
    // before it, y has moved past the last painted line.
    const std::int64_t left = LinesCount() - lineStart;
    return count < left ? y + kLineHeight * (count + 1) : y + kLineHeight * left;
}

}  // namespace tessary
