// The window edits a format of blocks: the panel stack shows a block's
// panels, the path bar and Alt+Left (Esc in the panels) go back, edits at
// every level reach the format, and a format file keeps them.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "editor/interp_panel.h"
#include "editor/panel_stack.h"
#include "run/format_file.h"
#include "support/app_window_fixture.h"

namespace tessary {
namespace {

using BlockWindow = test::TAppWindowTest;

constexpr const char* kChunks = R"(# Tessary format
display = "base10"

[[block]]
name = "Chunk"

[[block.panel]]
type = "uInt8"
limit = 1

[[block.panel]]
type = "uInt8"
limit = "=@1"

[[panel]]
type = "Chunk"
limit = "EOF"
size = "=@1 + 1"
)";

std::vector<std::string> typesShown(const TPanelStack& stack)
{
    std::vector<std::string> types;
    for (const TInterpStruct* panel : stack.stPanels()) types.push_back(panel->dataType().toStdString());
    return types;
}

std::vector<QString> pathShown(QToolBar* bar)
{
    std::vector<QString> steps;
    for (QAction* action : bar->actions())
        if (!action->text().isEmpty()) steps.push_back(action->text());
    return steps;
}

TEST_F(BlockWindow, EditsReachTheLevelShownAndTheFileKeepsThem)
{
    const std::string path = writeText(kChunks);
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(path)));
    TForm1* const window = form();
    TPanelStack& stack = *window->panelStack();
    auto* bar = fWindow->findChild<QToolBar*>(QStringLiteral("pathBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(pathShown(bar), (std::vector<QString>{"Format"}));
    EXPECT_EQ(typesShown(stack), (std::vector<std::string>{"Chunk"}));

    // The block's panels take the stack's place; an edit there is the block's.
    window->openBlock(0);
    EXPECT_EQ(pathShown(bar), (std::vector<QString>{"Format", "Chunk"}));
    EXPECT_EQ(typesShown(stack), (std::vector<std::string>{"uInt8", "uInt8"}));
    stack.stPanels()[1]->editData()->setFocus();
    QTest::keyClick(stack.stPanels()[1]->editData(), Qt::Key_End);
    QTest::keyClicks(stack.stPanels()[1]->editData(), "be");
    QTest::mouseClick(stack.Button3(), Qt::LeftButton);
    EXPECT_EQ(window->document().format().blocks[0].panels.size(), 3u);
    EXPECT_EQ(window->document().format().blocks[0].panels[1].dataType, "uInt8be");
    EXPECT_EQ(window->document().format().panels.size(), 1u);

    // Esc in the panels goes back to the format's own.
    stack.stPanels()[0]->editLimit()->setFocus();
    QTest::keyClick(stack.stPanels()[0]->editLimit(), Qt::Key_Escape);
    EXPECT_TRUE(window->openBlocks().empty());
    EXPECT_EQ(typesShown(stack), (std::vector<std::string>{"Chunk"}));
    // The panel that reads the block shows its size, and an edit of it counts.
    ASSERT_TRUE(stack.stPanels()[0]->showsSize());
    QLineEdit* size = stack.stPanels()[0]->editSize();
    size->selectAll();
    QTest::keyClicks(size, "=@1 + 2");
    EXPECT_EQ(window->document().format().panels[0].size, "=@1 + 2");

    // A block opened inside a block, then back one level at a time.
    window->newBlock();
    EXPECT_EQ(pathShown(bar), (std::vector<QString>{"Format", "Block2"}));
    EXPECT_TRUE(stack.stPanels().empty());
    QTest::keyClick(fWindow.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(window->openBlocks().empty());
    EXPECT_FALSE(window->levelBack());

    // Renamed, the panels that read it follow; the file holds it all.
    fWindow->askBlockName = [](const QString& current) -> std::optional<QString> {
        EXPECT_EQ(current, "Chunk");
        return QStringLiteral("Piece");
    };
    window->openBlock(0);
    for (QAction* action : fWindow->findChildren<QAction*>())
        if (action->text() == "&Rename Block...") action->trigger();
    window->showLevel(0);
    EXPECT_EQ(window->document().format().panels[0].dataType, "Piece");
    // Blocks edited are written afresh, the layout of the file asked about first.
    fLossAnswer = TFormatAnswer::Save;
    ASSERT_TRUE(fWindow->saveFormatTo(QString::fromStdString(path)));
    const TFormatFileRead read = readFormatFile(path);
    ASSERT_TRUE(read.ok()) << read.error.text();
    ASSERT_EQ(read.format->blocks.size(), 2u);
    EXPECT_EQ(read.format->blocks[0].name, "Piece");
    EXPECT_EQ(read.format->blocks[0].panels[1].dataType, "uInt8be");
    EXPECT_EQ(read.format->panels[0].size, "=@1 + 2");

    // A block deleted while shown: back to the format's own panels.
    window->openBlock(1);
    window->deleteBlock(1);
    EXPECT_TRUE(window->openBlocks().empty());
    EXPECT_EQ(window->document().format().blocks.size(), 1u);
}

TEST_F(BlockWindow, ReadingsOfABlockLightTheirPanelsAndNameTheirPath)
{
    const std::string format = writeText(kChunks);
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(format)));
    const std::string data = writeText(std::string("\x01\xAA\x02\xBB\xCC", 5));
    load(data);
    TForm1* const window = form();
    ASSERT_EQ(window->sections().size(), 4u);
    window->openBlock(0);
    const QColor highlight = window->palette().color(QPalette::Highlight);
    for (const TInterpStruct* panel : window->panelStack()->stPanels()) EXPECT_EQ(panel->color(), highlight);
    const std::string text = window->viewer().describeReading(3, 1, {});
    EXPECT_TRUE(text.starts_with("Panel 1 \u203A Chunk 1 \u203A panel 2: uInt8\n")) << text;
}

}  // namespace
}  // namespace tessary
