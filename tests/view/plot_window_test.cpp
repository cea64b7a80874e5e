// The plot window offscreen: its title, the struct entry selector, the
// readout, zoom and pan, markers for INF and NAN, and the exports.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "view/plot_canvas.h"
#include "view/plot_window_support.h"

namespace tessary {
namespace {

using namespace test;

// A Sample is packed without padding: 1 + 8 + 4 = 13 bytes. Nothing has no entries, for the panel
// that cannot be plotted.
const TUserStructs kStructs = {{"Sample", {tiUInt8, tiDouble, tiInt32}}, {"Nothing", {}}};

// uInt8 5, Int32 -3 + i, Double i / 4
std::string sampleRecords(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        // The appends follow the order of the entries in kStructs: the uInt8 at byte 0 of a
        // record, the Double at 1, the Int32 at 9.
        append<std::uint8_t>(bytes, 5);
        append<double>(bytes, i / 4.0);
        append<std::int32_t>(bytes, -3 + i);
    }
    return bytes;
}

TEST(PlotWindow, TitleNamesPanelTypeAndFile)
{
    // The four zero bytes are the single uInt32 of the first panel, so the records start at offset
    // 4 in the second.
    TPlotDocument doc(std::string(4, '\0') + sampleRecords(10), {{"uInt32", "1"}, {"sample", "EOF"}}, kStructs);
    const QString file = QString::fromStdString(doc.file.path()).section('/', -1);
    struct TCase {
        // Counted from 0 here but from 1 in the title: panel 1 is shown as "panel 2".
        std::size_t panel;
        QString type;
    } cases[] = {{0, "uInt32"}, {1, "sample"}};
    for (const auto& c : cases) {
        const TOpened opened = open(doc, c.panel);
        ASSERT_TRUE(opened.window);
        EXPECT_EQ(opened.window->windowTitle(),
                  QString::fromUtf8("Plot \u2014 panel %1: %2 \u2014 %3").arg(c.panel + 1).arg(c.type, file));
    }
}

TEST(PlotWindow, PanelsWithoutValuesSayWhy)
{
    TPlotDocument doc(std::string(64, '\1'), {{"Double", "0"}, {"Whatever", "3"}, {"Nothing", "2"}, {"Int8", "EOF"}},
                      kStructs);
    // One text for each of the four panels, then one for index 4, which is past the last. The
    // empty text belongs to the Int8 panel, which does open.
    const QString expected[] = {
        "Panel 1 has no elements to plot.",
        "Panel 2 has an unknown data type: it has no values to plot.",
        "Panel 3 is a struct without entries: it has no values to plot.",
        "",
        "There is no panel 5 in the last run.",
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TOpened opened = open(doc, i);
        EXPECT_EQ(opened.message, expected[i]) << i;
        // A window and a message exclude each other: there is no window exactly where a text is
        // expected.
        EXPECT_EQ(opened.window == nullptr, !expected[i].isEmpty()) << i;
        EXPECT_EQ(plotUnavailableText(doc.document, i), expected[i]);
    }
    // Never loaded, so the answer is about the missing file and not about panel 1.
    TDocument closed;
    EXPECT_EQ(plotUnavailableText(closed, 0), "No file is open: there is nothing to plot.");
}

TEST(PlotWindow, StructEntrySelectorChoosesTheValuesPlotted)
{
    TPlotDocument doc(sampleRecords(40), {{"Sample", "EOF"}}, kStructs);
    const TOpened opened = open(doc, 0);
    ASSERT_TRUE(opened.window);
    TPlotWindow& window = *opened.window;
    QComboBox* selector = window.entrySelector();
    ASSERT_TRUE(selector->isVisible());
    ASSERT_EQ(selector->count(), 3);
    EXPECT_EQ(selector->itemText(0), "1: uInt8");
    EXPECT_EQ(selector->itemText(1), "2: Double");
    EXPECT_EQ(selector->itemText(2), "3: Int32");
    EXPECT_EQ(window.entry(), 0u);

    // Taken from records 0 to 39: the Double ends at 39 / 4 = 9.75, the Int32 runs from -3 to -3 +
    // 39 = 36, and the uInt8 is 5 throughout. Entry 0 comes last because it is selected at the
    // start, and choosing the current item again would signal no change.
    struct TCase {
        int item;
        double min, max;
    } cases[] = {{1, 0, 39 / 4.0}, {2, -3, 36}, {0, 5, 5}};
    for (const auto& c : cases) {
        selector->setCurrentIndex(c.item);
        window.waitForEnvelope();
        EXPECT_EQ(window.entry(), static_cast<std::size_t>(c.item));
        const TPlotScene& scene = window.canvas()->scene();
        // The extent stands for all 40 records only when every column has been computed.
        ASSERT_EQ(scene.complete, scene.range.width);
        const auto extent = valueExtent(scene);
        ASSERT_TRUE(extent);
        // Compared exactly: quarters and small integers have exact doubles.
        EXPECT_EQ(extent->first, c.min) << c.item;
        EXPECT_EQ(extent->second, c.max) << c.item;
    }

    // A panel of a plain type has no entries to choose from, so the selector stays hidden.
    TPlotDocument plain(doubles(30, [](int i) { return i * 1.0; }), {{"Double", "EOF"}});
    const TOpened primitive = open(plain, 0);
    EXPECT_FALSE(primitive.window->entrySelector()->isVisible());
}

TEST(PlotWindow, ReadoutWritesTheValueAsTheDisplayDoes)
{
    // Three bytes go to the first panel, so record i starts at 3 + 13 * i and its Double one byte
    // later.
    TPlotDocument doc(std::string(3, '\0') + sampleRecords(2000), {{"uInt8", "3"}, {"Sample", "EOF"}}, kStructs);
    const TOpened opened = open(doc, 1);
    ASSERT_TRUE(opened.window);
    TPlotWindow& window = *opened.window;
    const int width = window.canvas()->plotRect().width();
    ASSERT_GT(width, 100);
    // As many elements as pixel columns, so column c shows element 100 + c alone and the readout
    // has one value to write.
    window.setView({100, 100 + width});          // one element per pixel column
    window.entrySelector()->setCurrentIndex(1);  // the Double
    window.waitForEnvelope();
    struct TCase {
        int column;
        QString expected;
    } cases[] = {
        {0, "Index 100   Offset 1304 (0x518)   Value 25"},
        {1, "Index 101   Offset 1317 (0x525)   Value 25.25"},
        {10, "Index 110   Offset 1434 (0x59A)   Value 27.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(window.readoutAt(c.column), c.expected);
    // Left of the plot there is no element, hence no text.
    EXPECT_EQ(window.readoutAt(-1), "");

    window.entrySelector()->setCurrentIndex(2);  // the Int32, 9 bytes into each record
    window.waitForEnvelope();
    // Element 103: 3 + 13 * 103 + 9 = 1351, and its value is -3 + 103 = 100.
    EXPECT_EQ(window.readoutAt(3), "Index 103   Offset 1351 (0x547)   Value 100");

    // The pointer over the plot shows the same text under it.
    const QRect area = window.canvas()->plotRect();
    // Ten pixels in from the left edge is column 10, so element 110. The height of the pointer
    // plays no part in the text.
    QTest::mouseMove(window.canvas(), area.topLeft() + QPoint(10, 20));
    EXPECT_EQ(window.readout()->text(), "Index 110   Offset 1442 (0x5A2)   Value 107");
}

void wheel(QWidget* widget, QPoint at, int delta)
{
    // The position is given both in the widget's own and in global coordinates. The pixel delta
    // stays empty, which leaves the angle delta to zoom by.
    QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST(PlotWindow, WheelZoomsAroundThePointerDragPansHomeShowsAll)
{
    TPlotDocument doc(doubles(100000, [](int i) { return std::sin(i / 100.0); }), {{"Double", "EOF"}});
    const TOpened opened = open(doc, 0);
    TPlotWindow& window = *opened.window;
    TPlotCanvas* canvas = window.canvas();
    const QRect area = canvas->plotRect();
    const QPoint quarter(area.left() + area.width() / 4, area.center().y());
    ASSERT_EQ(window.view(), (TIndexView{0, 100000}));

    wheel(canvas, quarter, 120);
    // One notch keeps 0.8 of the span, 80000 of 100000 elements. With the pointer about a quarter
    // of the way in, some 5000 of the 20000 dropped are on the left, so the view starts near 5000.
    // The fraction is computed from the pixel, since width / 4 is rounded down.
    EXPECT_EQ(window.view(), zoomView({0, 100000}, 100000, (quarter.x() - area.left()) / double(area.width()), 0.8));
    EXPECT_EQ(window.view().span(), 80000);

    const TIndexView zoomed = window.view();
    // The drag needs the zoomed view: dragging to the right brings in earlier elements, and the
    // full view has none before it.
    QTest::mousePress(canvas, Qt::LeftButton, {}, quarter);
    QTest::mouseMove(canvas, quarter + QPoint(100, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, quarter + QPoint(100, 0));
    EXPECT_EQ(window.view(), panView(zoomed, 100000, 100, area.width()));
    EXPECT_LT(window.view().first, zoomed.first);

    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Home);
    EXPECT_EQ(window.view(), (TIndexView{0, 100000}));
}

TEST(PlotWindow, InfinitiesAndNansAreMarkedNotScaled)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The last pattern has all exponent bits set and a fraction that is not zero, which makes it a
    // NaN. bit_cast sets those bits exactly, where arithmetic could yield another NaN.
    const double values[] = {1,
                             2,
                             inf,
                             3,
                             std::numeric_limits<double>::quiet_NaN(),
                             -inf,
                             2.5,
                             std::bit_cast<double>(0x7FF0000000000001ull)};  // the last: invalid
    std::string bytes;
    // Eight values repeated 50 times, so each kind of mark occurs along the whole width.
    for (int i = 0; i < 400; ++i) append(bytes, values[i % std::size(values)]);
    TPlotDocument doc(bytes, {{"Double", "EOF"}});
    const TOpened opened = open(doc, 0);
    TPlotWindow& window = *opened.window;
    const TPlotScene& scene = window.canvas()->scene();
    // The axis fits the finite values only.
    EXPECT_LT(scene.valueMax, 4);
    EXPECT_GT(scene.valueMin, 0);

    const QImage image = window.renderImage();
    const QRect area = window.canvas()->plotRect();
    // The rows of the plot area in which a marker's colour shows.
    auto rows = [&](QRgb color) {
        // Each row is entered once, at its first match, and from the top down. So front() is the
        // highest row of a colour and back() the lowest.
        std::vector<int> found;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) == color) {
                    found.push_back(y);
                    break;
                }
        return found;
    };
    // Matched exactly, so pixels blended at a mark's border do not count. These must stay the
    // colours the canvas paints with.
    const std::vector<int> posInfRows = rows(qRgb(200, 30, 30)), negInfRows = rows(qRgb(30, 70, 210)),
                           nanRows = rows(qRgb(190, 0, 190));
    ASSERT_FALSE(posInfRows.empty());
    ASSERT_FALSE(negInfRows.empty());
    ASSERT_FALSE(nanRows.empty());
    const int middle = area.center().y();
    // INF only at the top, above the NAN marks, -INF only at the bottom:
    // neither is drawn as a value.
    EXPECT_LT(posInfRows.back(), middle);
    EXPECT_GT(negInfRows.front(), middle);
    EXPECT_LT(posInfRows.back(), nanRows.front());
    EXPECT_LT(nanRows.back(), middle);
}

// A sparse terabyte: the window reads only sampled columns, says so, and a
// cancel leaves a plot of whole columns.
TEST(PlotWindow, TerabyteFilePlotsSampledAndCancelsCleanly)
{
    TPlotDocument doc("", {});
    // Lengthening the file writes no data: the new part takes up next to no disk space and reads
    // as zeros. The document was loaded while the file was empty, so it is planned again below.
    ASSERT_EQ(::ftruncate(doc.file.fd(), static_cast<off_t>(std::uint64_t{1} << 40)), 0);
    doc.document.setPanels({{"Double", "EOF"}});
    doc.document.replan();
    // 2^40 bytes at 8 bytes a Double are 2^37 elements.
    ASSERT_EQ(doc.document.plan().panels.at(0).count, std::int64_t{1} << 37);

    TPlotWindow* window = openPlotWindow(doc.document, 0, "big.bin", nullptr);
    ASSERT_TRUE(window);
    std::unique_ptr<TPlotWindow> owner(window);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(900, 500);
    QApplication::processEvents();
    window->waitForEnvelope();
    EXPECT_EQ(window->sampleNote()->text(), "Sampled");
    // Counted per column, not for the whole plot. 2^37 elements over fewer than 900 columns are
    // more than 150 million in each, of which this many are read.
    const std::int64_t sampled = TEnvelopeOptions{}.sampleLimit;
    EXPECT_TRUE(window->sampleNote()->toolTip().contains(QString("shows %1 of them").arg(sampled)));
    EXPECT_FALSE(window->cancelButton()->isEnabled());

    // Zoom in and cancel at once: whatever was complete is whole.
    window->setView({std::int64_t{1} << 30, (std::int64_t{1} << 36)});
    QApplication::processEvents();  // starts the computation
    window->cancelEnvelope();
    const TPlotScene& scene = window->canvas()->scene();
    EXPECT_FALSE(window->cancelButton()->isEnabled());
    EXPECT_FALSE(window->progressBar()->isVisible());
    // How far the work got before the cancel depends on timing. It may even have finished, and
    // then there is no note to check.
    if (scene.complete < scene.range.width) {
        EXPECT_EQ(window->stoppedNote()->text(),
                  QString("Stopped: %1 of %2 columns drawn").arg(scene.complete).arg(scene.range.width));
    }
    ASSERT_LE(scene.complete, scene.range.width);
    for (std::int32_t c = 0; c < scene.range.width; ++c) {
        const TEnvelopeColumn& column = scene.columns[static_cast<std::size_t>(c)];
        // Columns are filled from the left, and scene.complete is the border. Before it, each
        // column has its full sample, all zeros from the sparse file. From it on, each equals a
        // fresh TEnvelopeColumn, so no half-read column remains.
        if (c < scene.complete) {
            ASSERT_GT(column.elements, 0) << c;
            ASSERT_EQ(column.read, sampled) << c;
            ASSERT_TRUE(column.hasValue && column.min == 0 && column.max == 0) << c;
        } else {
            ASSERT_EQ(column, TEnvelopeColumn{}) << c;
        }
    }
}

TEST(PlotWindow, ExportsPngAndSvg)
{
    TPlotDocument doc(doubles(5000, [](int i) { return std::cos(i / 300.0); }), {{"Double", "EOF"}});
    const TOpened opened = open(doc, 0);
    // Used for their paths: the exports write over these empty files.
    const test::TTempFile png, svg;
    ASSERT_TRUE(opened.window->exportPng(QString::fromStdString(png.path())));
    // The format is named, so the image loads only if the content really is PNG.
    const QImage image(QString::fromStdString(png.path()), "PNG");
    EXPECT_EQ(image.size(), opened.window->canvas()->size());
    ASSERT_TRUE(opened.window->exportSvg(QString::fromStdString(svg.path())));
    QFile file(QString::fromStdString(svg.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("<svg"));
    // The title has to be in the file as plain text, not drawn as outlines, to be found here.
    EXPECT_TRUE(content.contains("panel 1: Double"));
}

}  // namespace
}  // namespace tessary
