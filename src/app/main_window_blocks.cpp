// The levels of the format the panel stack shows: its own panels or a
// block's, and the catalog of blocks.
#include "app/main_window.h"
#include "editor/panel_stack.h"
#include "run/block_catalog.h"
#include "run/format_program.h"

namespace tessary {

std::size_t TForm1::shownBlock() const { return fOpenBlocks.empty() ? TFormatProgram::kMain : fOpenBlocks.back(); }

std::vector<TPanelFormat>& TForm1::shownPanels()
{
    TFormat& format = fViewer.document().format();
    const std::size_t block = shownBlock();
    return block < format.blocks.size() ? format.blocks[block].panels : format.panels;
}

std::size_t TForm1::shownFirst() const
{
    const TFormat& format = document().format();
    const std::size_t block = shownBlock();
    return block >= format.blocks.size() ? 0 : blockFirst(format.panels, format.blocks, block);
}

void TForm1::storeShownPanels() { shownPanels() = fPanelStack->panelFormats(); }

void TForm1::showShownLevel()
{
    fPanelStack->replacePanels(shownPanels());
    if (onLevelChange) onLevelChange();
    parseFile();
}

void TForm1::openBlock(std::size_t block)
{
    if (block >= document().format().blocks.size()) return;
    storeShownPanels();
    fOpenBlocks.push_back(block);
    showShownLevel();
}

void TForm1::showLevel(std::size_t depth)
{
    if (depth >= fOpenBlocks.size()) return;
    storeShownPanels();
    fOpenBlocks.resize(depth);
    showShownLevel();
}

bool TForm1::levelBack()
{
    if (fOpenBlocks.empty()) return false;
    showLevel(fOpenBlocks.size() - 1);
    return true;
}

void TForm1::newBlock()
{
    storeShownPanels();
    fOpenBlocks.push_back(appendNewBlock(fViewer.document().format()));
    showShownLevel();
}

void TForm1::deleteBlock(std::size_t block)
{
    storeShownPanels();
    if (!tessary::deleteBlock(fViewer.document().format(), block)) return;
    // The levels from the deleted block on close; those of later blocks move up.
    std::vector<std::size_t> open;
    for (const std::size_t shown : fOpenBlocks) {
        if (shown == block) break;
        open.push_back(shown > block ? shown - 1 : shown);
    }
    fOpenBlocks = std::move(open);
    showShownLevel();
}

std::optional<std::string> TForm1::renameBlock(std::size_t block, const std::string& name)
{
    storeShownPanels();
    if (std::optional<std::string> why = tessary::renameBlock(fViewer.document().format(), block, name)) return why;
    // Panels that read the block by its old name read it by the new one.
    showShownLevel();
    return std::nullopt;
}

}  // namespace tessary
