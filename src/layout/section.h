#pragma once
// One panel's result: text elements with reserved widths, wrapped into lines
// 15 pixels apart with 10-pixel margins and 5 pixels between elements.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layout/text_painter.h"

namespace tessary {

// Elements on one line when all reserve width w and lines must fit sectionWidth.
[[nodiscard]] std::int64_t elementsPerLine(std::int64_t w, std::int64_t sectionWidth);

// Makes the text of element index of a uniform run.
using TElementTextFn = std::function<std::string(std::int64_t index)>;

class TSection {
public:
    // canvas is borrowed; it may be null for a section that is never painted.
    TSection(TTextPainter* canvas, std::int32_t width);

    // Appends one element and returns its index. The layout changes only
    // with the next calcHeight.
    std::int64_t addElement(std::string str, std::int32_t width);

    // Fills an empty section with count elements that all reserve width and
    // whose texts are made only when they are painted. Layout and painting
    // then cost no work per element outside the painted lines.
    void setUniformRun(std::int64_t count, std::int32_t width, TElementTextFn textOf);

    // Fills an empty section with one line of text that holds no element
    // (a panel that reads no values but has something to say, a Skip).
    void setCaption(std::string text);

    // Wraps the elements into lines for Width; returns the height in pixels.
    std::int64_t calcHeight();

    // Paints up to count lines, from line lineStart, at display line
    // drawStart; returns the y below what was painted.
    std::int64_t draw(std::int64_t lineStart, std::int64_t drawStart, std::int64_t count) const;
    // What draw with the same arguments returns, without painting.
    [[nodiscard]] std::int64_t drawBottom(std::int64_t lineStart, std::int64_t drawStart, std::int64_t count) const;

    // Changes whenever elements or layout change; a copy keeps it. A painted
    // image stays valid while the revisions of its sections do.
    [[nodiscard]] std::uint64_t revision() const { return fRevision; }
    // The line table covers every element: no addElement since calcHeight.
    [[nodiscard]] bool layoutCurrent() const { return fLayoutCurrent; }

    [[nodiscard]] std::int64_t Height() const { return fHeight; }
    // Lines after calcHeight (0 without elements); -1 before.
    [[nodiscard]] std::int64_t LinesCount() const { return fLineEntries - 1; }
    // Line table entry j, 0 <= j <= LinesCount: the first element of line j,
    // and for j = LinesCount the closing entry, element count + 1. -1 outside.
    [[nodiscard]] std::int64_t lineEntry(std::int64_t j) const;
    [[nodiscard]] std::int64_t elementCount() const;
    // Whether the elements are a uniform run, all of one width.
    [[nodiscard]] bool uniform() const { return fUniform; }
    // The caption's text; empty for a section of elements.
    [[nodiscard]] const std::string& caption() const { return fCaption; }
    // The width reserved for element e, 0 <= e < elementCount.
    [[nodiscard]] std::int32_t elementWidthAt(std::int64_t e) const { return elementWidth(e); }
    // Element e's text as painted, 0 <= e < elementCount.
    [[nodiscard]] std::string elementTextAt(std::int64_t e) const { return elementText(e); }

    // The width the lines must fit.
    std::int32_t Width;

private:
    struct TPair {
        std::string Key;     // text
        std::int32_t Value;  // reserved width
    };
    struct TUniformRun {
        std::int64_t count = 0;
        std::int32_t width = 0;
        TElementTextFn textOf;
        std::int64_t perLine = 1;  // elements on every line but the last
    };

    [[nodiscard]] std::int32_t elementWidth(std::int64_t e) const;
    [[nodiscard]] std::string elementText(std::int64_t e) const;

    TTextPainter* fCanvas;
    std::vector<TPair> fElements;
    std::vector<std::int64_t> fLines;  // explicit elements only
    bool fUniform = false;
    std::string fCaption;
    TUniformRun fRun;
    std::int64_t fLineEntries = 0;  // entries of the line table, 0 before layout
    std::int64_t fHeight = 0;
    std::uint64_t fRevision;
    bool fLayoutCurrent = false;
};

}  // namespace tessary
