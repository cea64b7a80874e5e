// Opens a plot of a Double sine wave on the current display and saves a
// screenshot of the whole screen with ImageMagick's import: for the docs.
// Usage: tessary_plot_screenshot OUTPUT.png   (under xvfb-run)
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <limits>

#include "document/document.h"
#include "support/interp_support.h"
#include "support/temp_file.h"
#include "view/plot_canvas.h"
#include "view/plot_window.h"

int main(int argc, char** argv)
{
    using namespace tessary;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);

    // A swelling sine wave with a few INF, -INF and NaN values among it.
    std::string bytes;
    for (int i = 0; i < 200000; ++i) {
        double v = std::sin(i / 2500.0) * (1 + i / 100000.0);
        if (i % 40000 == 20000) v = std::numeric_limits<double>::infinity();
        if (i % 40000 == 30000) v = -std::numeric_limits<double>::infinity();
        if (i == 125000) v = std::numeric_limits<double>::quiet_NaN();
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    const test::TTempFile file(bytes);
    const std::string path = file.path() + "-sine.bin";
    QFile::copy(QString::fromStdString(file.path()), QString::fromStdString(path));

    TDocument document;
    if (document.load(path) != TOpenError::None) return 1;
    document.setPanels({{"Double", "EOF"}});
    document.replan();

    TPlotWindow* window = openPlotWindow(document, 0, QString::fromStdString(path), nullptr);
    if (!window) return 1;
    window->move(20, 20);
    window->resize(1200, 700);
    window->waitForEnvelope();

    QTimer::singleShot(800, [&] {
        // The pointer over a crest shows the crosshair and the readout.
        const QRect area = window->canvas()->plotRect();
        QTest::mouseMove(window->canvas(),
                         QPoint(area.left() + area.width() * 62 / 100, area.top() + area.height() / 3));
    });
    int status = 0;
    QTimer::singleShot(1800, [&] {
        status =
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), output});
        QFile::remove(QString::fromStdString(path));
        application.quit();
    });
    application.exec();
    return status;
}
