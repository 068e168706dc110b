#pragma once
// A Qt item model over a dataset, for the grids. Columns are fields (all of
// them, or a chosen list); numbers show through the field's DisplayFormat,
// dates as dd/mm/yyyy (or the field's picture), Booleans as check states.
// Read-only unless one column is made editable: an edit there moves the
// dataset to the row, edits, sets the field and posts (a failure cancels the
// edit and is reported through postFailed). Sorting by a column orders the
// model's rows only; the dataset keeps its own order and cursor.
//
// The model follows the dataset through its listener: rows are re-read when
// the dataset resets or rewrites a row, not while its controls are disabled.
// Over a list that reads a page at a time (pagedlist.h) the model shows the
// rows the list holds: a view scrolled to the bottom asks for more
// (canFetchMore/fetchMore), and rows the list reads are inserted, not reset.

#include "platform/db/dataset.h"

#include <QAbstractTableModel>
#include <QHash>

namespace db {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(DataSet* dataSet, QObject* parent = nullptr);
    ~DatasetModel() override;

    DataSet* dataSet() const { return ds_; }
    // Field names shown as columns, with their headers (the field names when
    // not given). Empty: every field of the dataset.
    void setColumns(const QStringList& fieldNames, const QStringList& headers = {});
    QStringList columnFields() const;
    // The one column that can be edited; -1 (the default) for none.
    void setEditableColumn(int column);
    int editableColumn() const { return editable_; }

    // Dataset position of a model row, and back (-1 when out of range).
    int positionOfRow(int row) const;
    int rowOfPosition(int position) const;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void postFailed(const QString& message);

private:
    void changed(DataChange change, int position);
    void reload();
    void rowsFetched(int before);
    void applySort();
    Field* columnField(int column) const;
    const Row& record(int position) const;

    DataSet* ds_;
    int listener_ = 0;
    QStringList fields_;
    QStringList headers_;
    int editable_ = -1;
    int rows_ = 0;
    QVector<int> order_;  // model row -> dataset position, when sorted
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    mutable QHash<int, Row> cache_;
};

}  // namespace db
