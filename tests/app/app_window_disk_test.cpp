// A file cut short behind the window: the vanished bytes show, copy and
// plot as missing, the status line says the file changed on disk, and the
// offered run reads it anew.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "support/app_window_fixture.h"
#include "support/temp_file.h"
#include "view/display_view.h"

namespace tessary {
namespace {

using AppWindowDisk = test::TAppWindowTest;

QString copiedValue(TAppWindow& window, QPoint at)
{
    for (QAction* action : window.contextMenuFor(at)->actions())
        if (action->text() == "Copy Value") action->trigger();
    return QApplication::clipboard()->text();
}

TEST_F(AppWindowDisk, BytesThatVanishedShowAsMissingUntilTheNextRun)
{
    test::TTempFile file(std::string(64, '\x07'));
    load(file.path());
    ASSERT_TRUE(fMessages.empty());
    // The uInt8 section starts on the second line; its first element at (12, 27).
    const QPoint first(12, 27);
    EXPECT_EQ(copiedValue(*fWindow, first), "7");
    EXPECT_FALSE(fWindow->runAgainButton()->isVisible());
    const std::uint64_t repaints = form()->ImageDisplay()->fullRepaints();

    ASSERT_EQ(::ftruncate(file.fd(), 2), 0);
    // The watch on the file reports it; no repaint of the user's is needed.
    QTRY_VERIFY_WITH_TIMEOUT(fWindow->runAgainButton()->isVisible(), 5000);
    const QString status = fWindow->statusLabel()->text();
    EXPECT_TRUE(status.contains("changed on disk") && status.contains("now 2 bytes, was 64 bytes"))
        << status.toStdString();
    EXPECT_GT(form()->ImageDisplay()->fullRepaints(), repaints) << "every line painted anew";
    EXPECT_EQ(copiedValue(*fWindow, first), "??");
    EXPECT_TRUE(fWindow->form()->inspectorText(first).contains("Base 10: ??"))
        << fWindow->form()->inspectorText(first).toStdString();
    EXPECT_TRUE(fWindow->form()->inspectorText(QPoint(12, 12)).contains("Base 10: ??"))
        << "the uInt32 lost two of its bytes";

    const std::uint64_t runs = form()->runCount();
    QTest::mouseClick(fWindow->runAgainButton(), Qt::LeftButton);
    EXPECT_EQ(form()->runCount(), runs + 1);
    EXPECT_FALSE(fWindow->runAgainButton()->isVisible());
    EXPECT_FALSE(fWindow->statusLabel()->text().contains("changed on disk"));
    EXPECT_TRUE(fWindow->statusLabel()->text().contains("2 bytes")) << fWindow->statusLabel()->text().toStdString();
}

TEST_F(AppWindowDisk, AFileThatGrewIsToldAndShowsWhatTheRunRead)
{
    test::TTempFile file(std::string(8, '\x01'));
    load(file.path());
    ASSERT_EQ(::pwrite(file.fd(), "\x02\x02", 2, 8), 2);
    fWindow->checkDisk();
    EXPECT_TRUE(fWindow->runAgainButton()->isVisible());
    EXPECT_TRUE(fWindow->statusLabel()->text().contains("now 10 bytes, was 8 bytes"))
        << fWindow->statusLabel()->text().toStdString();
    EXPECT_EQ(form()->sections().at(1).elementCount(), 4);
}

}  // namespace
}  // namespace tessary
