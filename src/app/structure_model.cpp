/*
 * Answers Qt's item-model calls from a tree that makes its nodes on demand. Each index carries the
 * node of its parent plus its own row, so a row gets a node only when something below it or about
 * it is asked. Row texts come from a small cache keyed by that same pair. The cache is emptied
 * whenever the tree is replaced or grows, since its keys are node addresses and its texts may be
 * out of date.
 */
#include "app/structure_model.h"

#include <climits>

#include "view/qt_text.h"

namespace tessary {

TStructureModel::TStructureModel(QObject* parent)
    : QAbstractItemModel(parent)
{}

TStructureModel::~TStructureModel() = default;

void TStructureModel::reset(const TDisplayLayout* layout, const std::string& path)
{
    // With the same file and plan the nodes are kept, so indexes held by a view, and the rows it
    // shows open, stay good.
    if (fTree && layout && path == fPath && fTree->samePlan(*layout)) {
        // Texts may have changed (the display format); the rows have not.
        fRows.clear();
        indexGrew();
        return;
    }
    fPath = path;
    beginResetModel();
    fRows.clear();
    // A layout without a run source gives no tree either; the model then has no rows and its
    // queries return empty results.
    fTree = layout && layout->runSource() ? std::make_unique<TRunTree>(*layout) : nullptr;
    endResetModel();
}

void TStructureModel::indexGrew()
{
    if (!fTree) return;
    if (fTree->indexGrew()) {
        // Ranges of another width: rows shown open name other items now.
        beginResetModel();
        fRows.clear();
        endResetModel();
        return;
    }
    // Rows only come after the ones there: none moves.
    emit layoutAboutToBeChanged();
    fRows.clear();
    emit layoutChanged();
}

const TTreeNode* TStructureModel::nodeOf(const QModelIndex& index) const
{
    // The pointer is the parent's node, not the row's own: the row's node is found, or made, as
    // that parent's child.
    const auto* parent = static_cast<const TTreeNode*>(index.internalPointer());
    return fTree->child(*parent, static_cast<std::size_t>(index.row()));
}

const TTreeRow& TStructureModel::rowOf(const QModelIndex& index) const
{
    const QPair<const void*, int> key(index.internalPointer(), index.row());
    const auto held = fRows.constFind(key);
    if (held != fRows.constEnd()) return *held;
    // A full cache is dropped whole. The reference returned therefore holds only until the next
    // call or the next clearing.
    if (fRows.size() >= kHeldRows) fRows.clear();
    const auto* parent = static_cast<const TTreeNode*>(index.internalPointer());
    return *fRows.insert(key, fTree->row(*parent, static_cast<std::size_t>(index.row())));
}

QModelIndex TStructureModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!fTree || row < 0 || column < 0 || column >= kColumns) return {};
    const TTreeNode* node = parent.isValid() ? nodeOf(parent) : fTree->root();
    if (row >= fTree->childCount(*node)) return {};
    return createIndex(row, column, const_cast<TTreeNode*>(node));
}

QModelIndex TStructureModel::parent(const QModelIndex& index) const
{
    if (!fTree || !index.isValid()) return {};
    // The index of the parent needs the parent's own row and, as its pointer, the grandparent's
    // node. Children of the root have no parent index.
    const auto* parent = static_cast<const TTreeNode*>(index.internalPointer());
    if (parent == fTree->root()) return {};
    return createIndex(static_cast<int>(parent->row), 0, const_cast<TTreeNode*>(parent->parent));
}

int TStructureModel::rowCount(const QModelIndex& parent) const
{
    if (!fTree || parent.column() > 0) return 0;
    const TTreeNode* node = parent.isValid() ? nodeOf(parent) : fTree->root();
    // Qt counts rows in int, so a longer list of children is cut at INT_MAX.
    return static_cast<int>(std::min<std::int64_t>(fTree->childCount(*node), INT_MAX));
}

int TStructureModel::columnCount(const QModelIndex&) const { return kColumns; }

bool TStructureModel::hasChildren(const QModelIndex& parent) const
{
    if (!fTree) return false;
    if (!parent.isValid()) return !fTree->root()->stack.empty();
    // Asked of every row laid out, shown or not: no node made, no text.
    if (parent.column() != 0) return false;
    // Asked through the parent's node and the row number, where nodeOf would make a node for the
    // row.
    const auto* node = static_cast<const TTreeNode*>(parent.internalPointer());
    return fTree->hasChildren(*node, static_cast<std::size_t>(parent.row()));
}

QVariant TStructureModel::data(const QModelIndex& index, int role) const
{
    if (!fTree || !index.isValid()) return {};
    if (role == Qt::TextAlignmentRole && (index.column() == ColumnOffset || index.column() == ColumnSize))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // Reached only for the two roles that need a text, so asking for alignment or decoration never
    // fills the cache.
    const TTreeRow& row = rowOf(index);
    if (role == Qt::ToolTipRole) return index.column() == ColumnValue ? toQString(row.value) : QVariant();
    switch (index.column()) {
    case ColumnName: return toQString(row.name);
    case ColumnType: return toQString(row.type);
    case ColumnOffset: return toQString(row.offset);
    case ColumnSize: return toQString(row.size);
    case ColumnValue: return toQString(row.value);
    default: return {};
    }
}

QVariant TStructureModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[kColumns] = {"Name", "Type", "Offset", "Size", "Value"};
    return section >= 0 && section < kColumns ? QString::fromLatin1(names[section]) : QVariant();
}

QModelIndex TStructureModel::indexOf(TElementPlace place) const
{
    if (!fTree) return {};
    QModelIndex index;
    // Walks down from the top, each index becoming the parent of the next: rows 2, 0, 5 give the
    // sixth child of the first child of the third top row. No rows leave the index invalid.
    for (const std::size_t row : fTree->rowsTo(place)) index = this->index(static_cast<int>(row), 0, index);
    return index;
}

std::optional<TElementPlace> TStructureModel::placeOf(const QModelIndex& index) const
{
    if (!fTree || !index.isValid()) return std::nullopt;
    return fTree->place(*nodeOf(index.siblingAtColumn(0)));
}

QString TStructureModel::copyText(const QModelIndex& index) const
{
    if (!fTree || !index.isValid()) return {};
    const QModelIndex first = index.siblingAtColumn(0);
    // Copied out of the cache, so it does not depend on the entry staying there.
    const std::string value = rowOf(first).value;
    const std::string path = fTree->path(*nodeOf(first));
    return toQString(value.empty() ? path : path + " = " + value);
}

}  // namespace tessary
