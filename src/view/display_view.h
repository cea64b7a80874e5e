#pragma once
// The display image: paints the sections' visible lines into an image the
// size of the widget and shows it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QImage>
#include <QWidget>

#include "layout/display_cursor.h"
#include "layout/display_plan.h"
#include "layout/laid_out_readings.h"
#include "layout/section.h"
#include "view/qt_canvas.h"

class QPainter;

namespace tessary {

class TImageDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TImageDisplay(QWidget* parent = nullptr);

    // The run measures with metrics() and builds its sections on canvas();
    // both follow the widget's font.
    [[nodiscard]] const TTextMetrics& metrics() const { return fMetrics; }
    [[nodiscard]] TTextPainter* canvas() { return &fCanvas; }

    // Shows the lines of sections that fall into the DisplayLinesCount lines
    // from line position, each visible section followed by a separator, as if
    // the image were cleared and painted anew; tells colourSection(i, true)
    // for every section i on screen. When only the position moved since the
    // last call, the painted lines move with it and only the lines coming
    // into view are painted. Asks only for the sections on screen.
    void redrawDisplay(const TLaidOutReadings& sections, qint64 position, std::int32_t DisplayLinesCount,
                       const std::function<void(std::size_t section, bool visible)>& colourSection);
    // The same of sections listed whole.
    void redrawDisplay(std::span<const TSection> sections, qint64 position, std::int32_t DisplayLinesCount,
                       const std::function<void(std::size_t section, bool visible)>& colourSection)
    {
        redrawDisplay(TListedReadings(sections), position, DisplayLinesCount, colourSection);
    }

    // Forgets what the image shows: the next redraw paints all of it.
    void invalidate() { fPainted.valid = false; }

    // Null until the first redraw.
    [[nodiscard]] const QImage& image() const;

    // Redraws that painted the whole image, to tell them from moves.
    [[nodiscard]] std::uint64_t fullRepaints() const { return fFullRepaints; }
    // Paint events that showed image pixels, each a copy of them to the screen.
    [[nodiscard]] std::uint64_t imagesShown() const { return fImagesShown; }

    // Texts the canvas keeps ready for painting.
    [[nodiscard]] std::size_t cachedTexts() const { return fCanvas.cachedTexts(); }

    // The cursor's frame: drawn on screen over the image, round the text
    // reserved at left (width pixels) on column line `line`, wherever the
    // painted lines stand; none hides it.
    struct TCursorFrame {
        std::int64_t line = 0;
        std::int64_t left = 0;
        std::int64_t width = 0;
        bool operator==(const TCursorFrame&) const = default;
    };
    void setCursorFrame(std::optional<TCursorFrame> frame);
    // Where the frame stands on the widget now; none when hidden or out of view.
    [[nodiscard]] std::optional<QRect> cursorFrameRect() const;

    // The selected elements' boxes on column lines [fromLine, endLine), drawn
    // on screen over the image with a light background, under the cursor's
    // frame; asked for the lines in view only. Empty or unset draws none.
    std::function<std::vector<TElementBox>(std::int64_t fromLine, std::int64_t endLine)> selectedBoxes;
    // The selection changed: the lines in view are shown anew.
    void selectionChanged() { update(); }
    // Where element box stands on the widget now, as the cursor's frame
    // would; none when nothing is painted.
    [[nodiscard]] std::optional<QRect> boxRect(const TElementBox& box) const;

    // A left click on the image.
    std::function<void()> onClick;
    // The same click with its point and the keys held, told before onClick.
    std::function<void(QPoint point, Qt::KeyboardModifiers modifiers)> onClickAt;
    // A vertical wheel turn over the image, in eighths of a degree.
    std::function<void(int angleDelta)> onWheel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the image shows; a redraw with the same state but position can
    // move the painted lines instead of painting them again.
    struct TPainted {
        bool valid = false;
        QSize deviceSize;
        qreal ratio = 0;
        QRgb base = 0;
        QRgb text = 0;
        QRgb mid = 0;
        std::uint64_t fontGeneration = 0;
        // The readings whose sections are on screen, in order (those without
        // lines left out), and whether they reach the bottom (else the screen
        // ends blank).
        std::vector<std::size_t> readings;
        bool full = false;
        std::vector<std::uint64_t> revisions;
        std::int32_t displayLines = 0;
        qint64 position = 0;
    };
    // Rows, in logical pixels from the top of the view, [top, bottom).
    struct TBand {
        std::int64_t top;
        std::int64_t bottom;
    };

    // The sections on screen, of the readings listed.
    using TShown = std::span<const TSection* const>;
    [[nodiscard]] TPainted stateFor(TShown sections, std::vector<std::size_t> readings, qint64 position,
                                    std::int32_t displayLines) const;
    void prepareImage();
    void paintAll(TShown sections, const std::vector<TSectionPlan>& plans);
    // Moves the painted lines by the position's change and repaints what the
    // move cannot give; false when that is no cheaper than painting it all.
    bool paintMoved(TShown sections, const std::vector<TSectionPlan>& plans, const TPainted& state);
    void paintBand(TShown sections, const std::vector<TSectionPlan>& plans, TBand band, std::int64_t reach);
    [[nodiscard]] int deviceRatio() const;
    void paintSelection(QPainter& painter, const QRegion& region) const;

    // The image is a ring of rows: logical row 0 lies at device row fTopRow,
    // so a scroll moves no pixel. image() turns it back.
    mutable QImage fImage;
    mutable int fTopRow = 0;
    // The memory under fImage, kept across resizes: a screen-sized image is
    // tens of megabytes, whose fresh pages cost more than painting them.
    std::shared_ptr<std::vector<uchar>> fPixels;
    TPainted fPainted;
    std::uint64_t fFontGeneration = 0;
    std::uint64_t fFullRepaints = 0;
    std::uint64_t fImagesShown = 0;
    TQtTextMetrics fMetrics;
    TQtTextPainter fCanvas;
    bool fPressed = false;
    std::optional<TCursorFrame> fCursorFrame;
};

}  // namespace tessary
