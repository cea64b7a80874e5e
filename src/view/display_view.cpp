#include "view/display_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "layout/geometry.h"

namespace tessary {

using namespace geometry;

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The pixel value fill(colour) leaves in an image of format.
QRgb filledPixel(QImage::Format format, const QColor& colour)
{
    QImage probe(1, 1, format);
    probe.fill(colour);
    return probe.pixel(0, 0);
}

// An image over the display's pixel memory holds a share of it until the
// image and all its copies are gone.
void releasePixels(void* share) { delete static_cast<std::shared_ptr<std::vector<uchar>>*>(share); }

}  // namespace

TImageDisplay::TImageDisplay(QWidget* parent)
    : QWidget(parent)
    , fMetrics(font())
    , fCanvas(font())
{
    // paintEvent covers every pixel itself (the window colour until the
    // first redraw), which lets a scroll move the pixels on screen.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

int TImageDisplay::deviceRatio() const
{
    const qreal ratio = fImage.devicePixelRatio();
    return ratio >= 1 && ratio == std::floor(ratio) ? static_cast<int>(ratio) : 0;
}

TImageDisplay::TPainted TImageDisplay::stateFor(TShown sections, std::vector<std::size_t> readings, qint64 position,
                                                std::int32_t displayLines) const
{
    TPainted state;
    state.valid = true;
    state.ratio = devicePixelRatioF();
    state.deviceSize = (QSizeF(size()) * state.ratio).toSize();
    state.base = palette().color(QPalette::Base).rgba();
    state.text = palette().color(QPalette::Text).rgba();
    state.mid = palette().color(QPalette::Mid).rgba();
    state.fontGeneration = fFontGeneration;
    state.readings = std::move(readings);
    state.revisions.reserve(sections.size());
    for (const TSection* section : sections) {
        state.revisions.push_back(section->revision());
        // A line table older than its elements paints by other rules.
        if (!section->layoutCurrent()) state.valid = false;
    }
    state.displayLines = displayLines;
    state.position = position;
    return state;
}

void TImageDisplay::prepareImage()
{
    const qreal ratio = devicePixelRatioF();
    // Device pixels, so that text stays crisp on scaled screens; everything
    // else works in logical pixels.
    const QSize deviceSize = (QSizeF(size()) * ratio).toSize();
    if (fImage.size() != deviceSize || fImage.devicePixelRatio() != ratio) {
        fImage = QImage();
        const std::size_t stride = static_cast<std::size_t>(std::max(deviceSize.width(), 0)) * sizeof(QRgb);
        const std::size_t bytes = stride * static_cast<std::size_t>(std::max(deviceSize.height(), 0));
        // Reused only while no copy of an earlier image still shows it, and
        // given back when the window shrinks a lot.
        if (!fPixels || fPixels.use_count() > 1 || fPixels->size() < bytes || fPixels->size() / 4 > bytes)
            fPixels = std::make_shared<std::vector<uchar>>(std::max<std::size_t>(bytes, 1));
        if (bytes > 0) {
            fImage = QImage(fPixels->data(), deviceSize.width(), deviceSize.height(), static_cast<qsizetype>(stride),
                            QImage::Format_RGB32, releasePixels, new std::shared_ptr<std::vector<uchar>>(fPixels));
            fImage.setDevicePixelRatio(ratio);
        }
    }
    fTopRow = 0;
}

namespace {

// Whether the sections both states show have the same revisions: pixels a
// move keeps come from sections on screen before and after it. A revision
// belongs to one section only, so a column laid out anew shares none.
bool sameSectionsWhereBothShow(std::span<const std::size_t> readingsA, std::span<const std::uint64_t> a,
                               std::span<const std::size_t> readingsB, std::span<const std::uint64_t> b)
{
    if (readingsA.empty() || readingsB.empty()) return false;
    const std::size_t from = std::max(readingsA.front(), readingsB.front());
    const std::size_t to = std::min(readingsA.back(), readingsB.back());
    if (from > to) return false;
    // Both list the readings with lines between from and to, in order.
    std::size_t i =
        static_cast<std::size_t>(std::lower_bound(readingsA.begin(), readingsA.end(), from) - readingsA.begin());
    std::size_t j =
        static_cast<std::size_t>(std::lower_bound(readingsB.begin(), readingsB.end(), from) - readingsB.begin());
    for (; i < readingsA.size() && readingsA[i] <= to; ++i, ++j)
        if (j >= readingsB.size() || readingsA[i] != readingsB[j] || a[i] != b[j]) return false;
    return j >= readingsB.size() || readingsB[j] > to;
}

// Readings without lines in a row that are painted (and told) one by one.
constexpr std::size_t kEmptyInARowShown = 8;

}  // namespace

void TImageDisplay::redrawDisplay(const TLaidOutReadings& column, qint64 position, std::int32_t DisplayLinesCount,
                                  const std::function<void(std::size_t section, bool visible)>& colourSection)
{
    // The sections on screen: from the one that holds the top line on, while
    // they start above the bottom. Readings without lines paint nothing, and
    // a run may hold billions of them in a row: they are passed over by the
    // sums of lines, never one by one.
    std::vector<const TSection*> sections;
    std::vector<TSectionPlan> plans;
    std::vector<std::size_t> shown;
    std::size_t k = position > 0 ? column.readingAtLine(position) : 0;
    std::int64_t start = k < column.size() ? column.before(k).lines : 0;
    std::size_t emptyInARow = 0;
    while (k < column.size() && start - position < DisplayLinesCount) {
        const TSection& section = column.section(k);
        const std::int64_t lines = std::max<std::int64_t>(section.LinesCount(), 0);
        const TSectionPlan plan = planSection(start, lines, position, DisplayLinesCount);
        // Readings without lines in a row all draw their separator on one
        // row: the first few stand for the others, which are passed over to
        // the next reading with lines, the one that holds line `start`.
        if (lines == 0 && (!plan.visible || ++emptyInARow > kEmptyInARowShown)) {
            k = std::max(k + 1, column.readingAtLine(start));
            emptyInARow = 0;
            continue;
        }
        if (lines > 0) emptyInARow = 0;
        start += lines;
        if (plan.visible) {
            sections.push_back(&section);
            plans.push_back(plan);
            shown.push_back(k);
        }
        ++k;
    }

    TPainted state = stateFor(sections, shown, position, DisplayLinesCount);
    state.full = start - position >= DisplayLinesCount;
    bool painted = false;
    if (state.valid && fPainted.valid && !fImage.isNull()) {
        // The same sections; or, after a move, the same where both show them
        // and no blank part on either screen (readings may have come since).
        const bool sameSections =
            (state.readings == fPainted.readings && state.revisions == fPainted.revisions) ||
            (state.full && fPainted.full &&
             sameSectionsWhereBothShow(state.readings, state.revisions, fPainted.readings, fPainted.revisions));
        const bool sameBut = state.deviceSize == fPainted.deviceSize && state.ratio == fPainted.ratio &&
                             state.base == fPainted.base && state.text == fPainted.text && state.mid == fPainted.mid &&
                             state.fontGeneration == fPainted.fontGeneration && sameSections &&
                             state.displayLines == fPainted.displayLines;
        if (sameBut) painted = position == fPainted.position || paintMoved(sections, plans, state);
    }
    if (!painted) {
        prepareImage();
        paintAll(sections, plans);
        ++fFullRepaints;
        update();
    }
    fPainted = std::move(state);
    if (fImage.isNull()) fPainted.valid = false;
    // A scroll moved the frame with the pixels under it; drawn again where it stands.
    if (const std::optional<QRect> frame = cursorFrameRect()) update(*frame);

    if (colourSection)
        for (const std::size_t reading : shown) colourSection(reading, true);
}

void TImageDisplay::paintAll(TShown sections, const std::vector<TSectionPlan>& plans)
{
    QPainter painter;
    const bool canPaint = !fImage.isNull() && painter.begin(&fImage);
    if (canPaint) painter.setPen(palette().color(QPalette::Text));
    {
        std::optional<TPaintSession> session;
        // The palette's window colour rather than a fixed white keeps dark
        // themes readable.
        if (canPaint) {
            session.emplace(fCanvas, painter, fImage, size(), palette().color(QPalette::Base));
            fCanvas.clearAhead();
        }
        const QColor separator = palette().color(QPalette::Mid);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const TSectionPlan& plan = plans[i];
            if (!plan.visible) continue;
            const std::int64_t y = sections[i]->draw(plan.lineStart, plan.drawStart, plan.count);
            // One pixel high, the full width; below the image when the
            // section runs past the bottom.
            const std::int64_t row = y - 1;
            if (canPaint && row >= 0 && row < height()) {
                fCanvas.clearTo(row + 1);
                painter.fillRect(0, static_cast<int>(row), width(), 1, separator);
            }
        }
    }
    if (canPaint) painter.end();
}

// Display lines 1 + reach to DisplayLinesCount - 1 - reach show the same
// pixels for a column line wherever it stands among them: their texts are
// always painted, separators there end sections at the same column line, and
// no ink reaches them from the first line, the top margin or the cut-off line
// at the bottom, whose contents depend on the position. Only rows outside that
// zone, and those the move brings in, are painted.
bool TImageDisplay::paintMoved(TShown sections, const std::vector<TSectionPlan>& plans, const TPainted& state)
{
    const int ratio = deviceRatio();
    if (ratio == 0 || fImage.height() != height() * ratio) return false;
    const std::int64_t lines = state.position - fPainted.position;
    const std::int64_t h = height();
    // Ink may stand out of a text's line by up to a font height.
    const std::int64_t reach = QFontMetrics(fCanvas.font(), &fImage).height() / kLineHeight + 2;
    const std::int64_t zoneTop = kMargin + kLineHeight * (1 + reach);
    const std::int64_t zoneBottom = std::min(kMargin + kLineHeight * (state.displayLines - reach), h);
    if (lines > h / kLineHeight || lines < -(h / kLineHeight)) return false;
    const std::int64_t shift = kLineHeight * lines;  // rows the content moves up
    const std::int64_t kept = zoneBottom - zoneTop - std::abs(shift);
    if (kept <= 0) return false;

    const std::int64_t deviceRows = fImage.height();
    fTopRow = static_cast<int>(((fTopRow + shift * ratio) % deviceRows + deviceRows) % deviceRows);
    const TBand bands[] = {
        {0, shift > 0 ? zoneTop : zoneTop - shift},
        {shift > 0 ? zoneBottom - shift : zoneBottom, h},
    };
    for (const TBand& band : bands) paintBand(sections, plans, band, reach);

    scroll(0, static_cast<int>(-shift));
    for (const TBand& band : bands)
        if (band.bottom > band.top)
            update(QRect(0, static_cast<int>(band.top), width(), static_cast<int>(band.bottom - band.top)));
    return true;
}

// Clears the rows of band and paints into them, in the order of a full
// repaint, every line whose ink can reach them (within reach lines) and every
// separator among them.
void TImageDisplay::paintBand(TShown sections, const std::vector<TSectionPlan>& plans, TBand band, std::int64_t reach)
{
    const int ratio = deviceRatio();
    const std::int64_t deviceRows = fImage.height();
    const QRgb base = filledPixel(fImage.format(), palette().color(QPalette::Base));
    const QColor separator = palette().color(QPalette::Mid);
    for (std::int64_t top = band.top; top < band.bottom;) {
        // A piece of the band that does not wrap round the ring.
        const std::int64_t device = (fTopRow + top * ratio) % deviceRows;
        const std::int64_t bottom = std::min(band.bottom, top + (deviceRows - device) / ratio);
        const std::int64_t yShift = (device - top * ratio) / ratio;
        const QRect deviceRect(0, static_cast<int>(device), fImage.width(), static_cast<int>((bottom - top) * ratio));
        for (int row = deviceRect.top(); row <= deviceRect.bottom(); ++row)
            std::fill_n(reinterpret_cast<QRgb*>(fImage.scanLine(row)), fImage.width(), base);

        QPainter painter(&fImage);
        painter.translate(0, static_cast<qreal>(yShift));
        painter.setClipRect(QRect(0, static_cast<int>(top), width(), static_cast<int>(bottom - top)));
        painter.setPen(palette().color(QPalette::Text));
        TPaintSession session(fCanvas, painter, fImage, size(), palette().color(QPalette::Base), yShift, deviceRect);
        const std::int64_t firstLine = floorDiv(top - kMargin, kLineHeight) - reach;
        const std::int64_t endLine = floorDiv(bottom - 1 - kMargin, kLineHeight) + 1 + reach;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const TSectionPlan& plan = plans[i];
            if (!plan.visible) continue;
            const TSection& section = *sections[i];
            const std::int64_t left = section.LinesCount() - plan.lineStart;
            const std::int64_t painted = plan.count > 0 && left > 0 ? std::min(plan.count, left) : 0;
            const std::int64_t from = std::max(plan.drawStart, firstLine);
            const std::int64_t to = std::min(plan.drawStart + painted, endLine);
            if (from < to) section.draw(plan.lineStart + (from - plan.drawStart), from, to - from);
            const std::int64_t row = section.drawBottom(plan.lineStart, plan.drawStart, plan.count) - 1;
            if (row >= top && row < bottom) painter.fillRect(0, static_cast<int>(row), width(), 1, separator);
        }
        top = bottom;
    }
}

const QImage& TImageDisplay::image() const
{
    if (fTopRow != 0) {
        QImage turned(fImage.size(), fImage.format());
        turned.setDevicePixelRatio(fImage.devicePixelRatio());
        const std::size_t stride = static_cast<std::size_t>(fImage.bytesPerLine());
        const std::size_t topRows = static_cast<std::size_t>(fImage.height() - fTopRow);
        std::memcpy(turned.bits(), fImage.constScanLine(fTopRow), topRows * stride);
        std::memcpy(turned.scanLine(static_cast<int>(topRows)), fImage.constBits(),
                    static_cast<std::size_t>(fTopRow) * stride);
        fImage = std::move(turned);
        fTopRow = 0;
    }
    return fImage;
}

void TImageDisplay::paintEvent(QPaintEvent* event)
{
    if (!fImage.isNull()) ++fImagesShown;
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Base);
    const QRect imageRect = fImage.isNull() ? QRect() : QRect(QPoint(0, 0), fImage.deviceIndependentSize().toSize());
    const qreal ratio = fImage.devicePixelRatio();
    for (const QRect& rect : event->region()) {
        // Until a redraw follows a resize, the image may not cover the widget.
        const QRect shown = rect & imageRect;
        if (shown != rect) {
            QRegion uncovered(rect);
            uncovered -= shown;
            for (const QRect& part : uncovered) painter.fillRect(part, background);
        }
        if (shown.isEmpty()) continue;
        if (fTopRow == 0) {
            painter.drawImage(
                QRectF(shown), fImage,
                QRectF(shown.x() * ratio, shown.y() * ratio, shown.width() * ratio, shown.height() * ratio));
            continue;
        }
        // A ring: rows from fTopRow down, then from the image's top.
        const int r = deviceRatio();
        for (int top = shown.top(); top <= shown.bottom();) {
            const int device = (fTopRow + top * r) % fImage.height();
            const int rows = std::min(shown.bottom() + 1 - top, (fImage.height() - device) / r);
            painter.drawImage(QRectF(shown.x(), top, shown.width(), rows), fImage,
                              QRectF(shown.x() * r, device, shown.width() * r, rows * r));
            top += rows;
        }
    }
    paintSelection(painter, event->region());
    if (const std::optional<QRect> frame = cursorFrameRect(); frame && event->region().intersects(*frame)) {
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame->adjusted(0, 0, -1, -1));
    }
}

void TImageDisplay::setCursorFrame(std::optional<TCursorFrame> frame)
{
    if (frame == fCursorFrame) return;
    if (const std::optional<QRect> old = cursorFrameRect()) update(*old);
    fCursorFrame = frame;
    if (const std::optional<QRect> now = cursorFrameRect()) update(*now);
}

std::optional<QRect> TImageDisplay::cursorFrameRect() const
{
    if (!fCursorFrame) return std::nullopt;
    return boxRect({fCursorFrame->line, fCursorFrame->left, fCursorFrame->width});
}

std::optional<QRect> TImageDisplay::boxRect(const TElementBox& box) const
{
    if (!fPainted.valid) return std::nullopt;
    const std::int64_t y = kMargin + (box.line - fPainted.position) * kLineHeight;
    if (y + kLineHeight < 0 || y > height()) return std::nullopt;
    // Two pixels out of the text on each side, inside the gap to the next
    // element, and one line high.
    return QRect(static_cast<int>(box.left - 2), static_cast<int>(y - 1), static_cast<int>(box.width + 4),
                 static_cast<int>(kLineHeight));
}

void TImageDisplay::paintSelection(QPainter& painter, const QRegion& region) const
{
    if (!selectedBoxes || !fPainted.valid) return;
    // The lines whose boxes reach into the region, one more on each side.
    const QRect bounds = region.boundingRect();
    const std::int64_t fromLine = fPainted.position + floorDiv(bounds.top() - kMargin, kLineHeight) - 1;
    const std::int64_t endLine = fPainted.position + floorDiv(bounds.bottom() - kMargin, kLineHeight) + 2;
    const std::vector<TElementBox> boxes = selectedBoxes(std::max<std::int64_t>(fromLine, 0), endLine);
    if (boxes.empty()) return;
    // The palette's highlight, light enough that the text stays readable.
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(60);
    for (const TElementBox& box : boxes)
        if (const std::optional<QRect> rect = boxRect(box); rect && region.intersects(*rect))
            painter.fillRect(*rect, fill);
}

void TImageDisplay::mousePressEvent(QMouseEvent* event)
{
    fPressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TImageDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    // A click: pressed and released on the image.
    const bool click = fPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    fPressed = false;
    if (click && onClickAt) onClickAt(event->position().toPoint(), event->modifiers());
    if (click && onClick) onClick();
    QWidget::mouseReleaseEvent(event);
}

void TImageDisplay::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0 && onWheel) onWheel(delta);
    event->accept();
}

void TImageDisplay::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        fMetrics.setFont(font());
        fCanvas.setFont(font());
        ++fFontGeneration;
    }
    QWidget::changeEvent(event);
}

}  // namespace tessary
