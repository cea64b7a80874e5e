// Limits computed from the file, as the window shows them: the Limit field
// that stopped a run, the status line, Skip panels, and references taken
// from the display.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "app/elided_label.h"
#include "editor/interp_panel.h"
#include "editor/panel_stack.h"
#include "support/app_window_fixture.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

using LimitWindow = test::TAppWindowTest;

const TUserStructs kPair{{"Pair", {tiUInt8, tiUInt16}}};

TFormat formatOf(std::vector<TPanelFormat> panels) { return {dfBase10, TByteOrder::Little, kPair, std::move(panels)}; }

TEST_F(LimitWindow, AFailingLimitIsMarkedWhereItWasTypedUntilARunGetsPast)
{
    test::TTempFile file(std::string("\x02\x03\x00\x05\x06\x07\x08\x09", 8));
    load(file.path());
    form()->applyFormat(formatOf({{"Pair", "1"}, {"uInt8", "=@1.9"}, {"uInt8", "1"}}));
    const auto& panels = form()->panelStack()->stPanels();
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_TRUE(fWindow->statusLabel()->text().endsWith(
        QString::fromUtf8(" \u2014 panel 2: limit \"=@1.9\": panel 1 has no entry 9")))
        << fWindow->statusLabel()->text().toStdString();
    EXPECT_EQ(panels[1]->limitError(), "panel 1 has no entry 9");
    EXPECT_EQ(panels[1]->editLimit()->toolTip(), "panel 1 has no entry 9");
    EXPECT_FALSE(panels[1]->editLimit()->styleSheet().isEmpty());
    for (const std::size_t i : {0u, 2u}) {
        EXPECT_TRUE(panels[i]->limitError().isEmpty()) << i;
        EXPECT_TRUE(panels[i]->editLimit()->styleSheet().isEmpty()) << i;
    }

    // Mended in the field: the mark goes with the run that gets past it.
    panels[1]->editLimit()->setText("=@1.2 - 1");
    form()->parseFile();
    EXPECT_TRUE(panels[1]->limitError().isEmpty());
    EXPECT_TRUE(panels[1]->editLimit()->styleSheet().isEmpty());
    EXPECT_NE(panels[1]->editLimit()->toolTip(), "panel 1 has no entry 9");
    EXPECT_FALSE(fWindow->statusLabel()->text().contains("limit")) << fWindow->statusLabel()->text().toStdString();
    EXPECT_EQ(form()->document().plan().panels[1].count, 2);

    // A failure at another panel moves the mark there.
    panels[2]->editLimit()->setText("=1/0");
    form()->parseFile();
    EXPECT_TRUE(panels[1]->limitError().isEmpty());
    EXPECT_FALSE(panels[2]->limitError().isEmpty());
    EXPECT_TRUE(fWindow->statusLabel()->text().contains(QString::fromUtf8("\u2014 panel 3: limit \"=1/0\": ")))
        << fWindow->statusLabel()->text().toStdString();
}

TEST_F(LimitWindow, ASkipShowsOneLineAndReferencesAreCopiedFromTheDisplay)
{
    test::TTempFile file(std::string("\x02\x03\x00\x05\x06\x07\x08\x09\x0A\x0B", 10));
    load(file.path());
    form()->applyFormat(formatOf({{"Pair", "1"}, {"Skip", "=@1.1"}, {"uInt8", "EOF"}}));
    ASSERT_FALSE(form()->document().plan().limitError);
    ASSERT_EQ(form()->sections().size(), 3u);
    EXPECT_EQ(form()->sections()[1].caption(), "skips 2 bytes, 0x3\u2013"
                                               "0x4");
    // One line each: the Pair, the Skip, then the bytes after it.
    EXPECT_TRUE(form()->inspectorText({12, 27}).isEmpty()) << "the Skip's line holds no element";
    EXPECT_TRUE(form()->inspectorText({12, 12}).contains("@1.2 uInt16"))
        << form()->inspectorText({12, 12}).toStdString();

    const auto copied = [this](QPoint at) {
        QApplication::clipboard()->clear();
        for (QAction* action : fWindow->contextMenuFor(at)->actions())
            if (action->text() == "Copy Reference") {
                action->trigger();
                return QApplication::clipboard()->text();
            }
        return QStringLiteral("(no Copy Reference)");
    };
    EXPECT_EQ(copied({12, 42}), "@3");
    EXPECT_EQ(copied({12, 12}), "@1");
    EXPECT_EQ(copied({12, 27}), "(no Copy Reference)");
    // The second element of panel 3, one pitch to the right.
    const auto second = form()->viewer().elementAt(12 + form()->sections()[2].elementWidthAt(0) + 5, 42);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(copied({12 + form()->sections()[2].elementWidthAt(0) + 5, 42}), "@3[1]");
}

// A long limit shows its start in the narrow field, where the program
// wrote it, and its whole text as the field's tooltip.
TEST_F(LimitWindow, ALongLimitShowsItsStartAndItsWholeTextAsTheTooltip)
{
    const QString limit = QStringLiteral("=@3.2 == 0x49454E44 ? 1 : 2");
    form()->applyFormat(formatOf({{"uInt8", "1"}, {"uInt8", limit.toStdString()}}));
    const TInterpStruct* panel = form()->panelStack()->stPanels().at(1);
    EXPECT_EQ(panel->editLimit()->cursorPosition(), 0);
    // The text's first pixels are where the field starts showing text.
    const QRect caret = panel->editLimit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_LT(caret.center().x(), panel->editLimit()->width() / 4) << "the \"=\" is scrolled away";
    EXPECT_EQ(panel->editLimit()->toolTip(), limit);
    // A short limit keeps the hint.
    EXPECT_EQ(form()->panelStack()->stPanels().at(0)->editLimit()->toolTip(),
              "Insert the item count or \"EOF\" (End of file)");
}

// A long limit that fails is cut inside its quotes on the status line, so
// that the reason at its end stays in view.
TEST_F(LimitWindow, TheStatusKeepsTheReasonOfALongLimitInView)
{
    test::TTempFile file(std::string("\x02\x03\x00\x05\x06\x07\x08\x09", 8));
    load(file.path());
    // Wide enough for the status with a short limit, not with this one.
    fWindow->resize(1000, fWindow->height());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const std::string limit = "=@1.9 + 1000000 * (2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13)";
    form()->applyFormat(formatOf({{"Pair", "1"}, {"uInt8", limit}}));
    const auto* label = static_cast<const TElidedLabel*>(fWindow->statusLabel());
    const QString status = label->text();
    EXPECT_TRUE(status.contains(QString::fromUtf8(" \u2014 panel 2: limit \"=@1.9")) &&
                status.endsWith(QString::fromUtf8("\u2026\": panel 1 has no entry 9")))
        << status.toStdString();
    EXPECT_EQ(label->shownText().toStdString(), status.toStdString());
    // Less room for the status, and no run: it is cut again for the room.
    auto* other = new QLabel(QString(12, QLatin1Char('x')));
    fWindow->statusBar()->addPermanentWidget(other);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(label->text().endsWith(QString::fromUtf8("\": panel 1 has no entry 9"))) << label->text().toStdString();
    EXPECT_EQ(label->shownText().toStdString(), label->text().toStdString());
    fWindow->statusBar()->removeWidget(other);
    delete other;
    // A window wide enough shows the limit whole.
    fWindow->resize(2000, fWindow->height());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("limit \"%1\": panel 1 has no entry 9").arg(limit.c_str())))
        << label->text().toStdString();
}

// Slips read as they always are, told at their panels without a mark: a
// type that names nothing at its Type field, a limit that reads nothing at
// its Limit field; mended, the note goes.
TEST_F(LimitWindow, SlipsAreToldAtTheirPanelsWithoutAMark)
{
    test::TTempFile file(std::string("\x01\x02\x03\x04", 4));
    load(file.path());
    form()->applyFormat(formatOf({{"uInt8", "2 "}, {"Flaot", "EOF"}}));
    const auto& panels = form()->panelStack()->stPanels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->editLimit()->toolTip(), "panel 1: limit \"2 \" reads nothing: a space after it");
    EXPECT_EQ(panels[1]->editData()->toolTip(),
              "panel 2: no type or struct \"Flaot\" (each byte shows as unknown); did you mean Single?");
    for (const auto* panel : panels) {
        EXPECT_TRUE(panel->editLimit()->styleSheet().isEmpty());
        EXPECT_TRUE(panel->editData()->styleSheet().isEmpty());
    }
    EXPECT_TRUE(fWindow->statusText().contains(QStringLiteral("panel 1: limit \"2 \" reads nothing")))
        << fWindow->statusText().toStdString();

    panels[0]->editLimit()->setText("2");
    panels[1]->editData()->setText("Single");
    form()->parseFile();
    EXPECT_FALSE(panels[0]->editLimit()->toolTip().contains("reads nothing"));
    EXPECT_FALSE(panels[1]->editData()->toolTip().contains("Flaot"));
    EXPECT_FALSE(fWindow->statusText().contains(QStringLiteral("panel "))) << fWindow->statusText().toStdString();
}

}  // namespace
}  // namespace tessary
