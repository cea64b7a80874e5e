#pragma once
// The run's tree (TRunTree) as a Qt item model: an index names its row by
// its parent's node and its row, so that rows not shown open are never
// made into nodes; their texts are made when painted, a few kept.

#include <QAbstractItemModel>
#include <QHash>
#include <memory>
#include <optional>
#include <string>

#include "layout/display_cursor.h"
#include "layout/run_tree.h"

namespace tessary {

class TStructureModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TColumn { ColumnName, ColumnType, ColumnOffset, ColumnSize, ColumnValue, kColumns };
    // Rows' texts kept; past it they are made again.
    static constexpr int kHeldRows = 4096;

    explicit TStructureModel(QObject* parent = nullptr);
    ~TStructureModel() override;

    // A new run (its layout) of the file at path, or none once the file is
    // closed: the tree starts again, unless the run plans what the last one
    // did (a resize, another display format), when its rows stay.
    void reset(const TDisplayLayout* layout, const std::string& path = {});
    // The index grew: records and elements may have come.
    void indexGrew();
    // None without a run.
    [[nodiscard]] const TRunTree* tree() const { return fTree.get(); }

    // The row of the element at place, or of its reading; invalid when none.
    [[nodiscard]] QModelIndex indexOf(TElementPlace place) const;
    [[nodiscard]] std::optional<TElementPlace> placeOf(const QModelIndex& index) const;
    // "panel 3, record 5 › panel 4[0] = 17": what Copy puts on the clipboard.
    [[nodiscard]] QString copyText(const QModelIndex& index) const;

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& index) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The node of a valid index, made once.
    [[nodiscard]] const TTreeNode* nodeOf(const QModelIndex& index) const;
    [[nodiscard]] const TTreeRow& rowOf(const QModelIndex& index) const;

    std::unique_ptr<TRunTree> fTree;
    std::string fPath;
    mutable QHash<QPair<const void*, int>, TTreeRow> fRows;
};

}  // namespace tessary
