#pragma once
// A table read through one of its indexes. The rows of the current order,
// range and filter are fetched as a list of RecordIDs when the cursor needs
// positions, and read in blocks on demand, so a table of a hundred thousand
// rows opens and scrolls without reading it whole. Writes go straight to the
// table: Insert starts from the definition's defaults, Post writes the row
// with the field rules applied, and an edit posts only when the row still
// holds what was read (else db::Error 8708, which OnPostError may answer).
//
// Rows written by other connections, or by statements on this connection,
// are noticed the next time the cursor moves: the row list and the rows read
// are then fetched again, keeping the current row.

#include "platform/db/dataset.h"
#include "platform/db/schema.h"

#include <QHash>

namespace db {

class Statement;

class Table : public DataSet {
public:
    Table();
    Table(const QString& databaseName, const QString& tableName);
    ~Table() override;

    // A named database ("MyData") or a folder.
    void setDatabaseName(const QString& name);
    const QString& databaseName() const { return databaseName_; }
    void setTableName(const QString& name);
    const QString& tableName() const { return tableName_; }

    // The order: an index of the table's definition by name ("" for the
    // primary index), or a list of fields "a;b". Switching keeps the
    // current row and drops a range.
    void setIndexName(const QString& name);
    const QString& indexName() const { return indexName_; }
    void setIndexFieldNames(const QString& fields);
    const QString& indexFieldNames() const { return indexFieldNames_; }
    // Fields of the current order ("RecordID" for the row identifier).
    QStringList indexFields() const;

    // The definition of the open table.
    const TableDef& tableDef() const { return def_; }

    // Moves to the first row whose leading index fields equal the values
    // (one value per field, as many fields as values); false, not moved,
    // when none does. Within the range and filter.
    bool findKey(const QVariantList& keyValues);
    // Moves to the first row at or after the key in index order; to the
    // last row when there is none.
    void findNearest(const QVariantList& keyValues);
    // Keeps the rows whose leading index fields lie between the keys
    // (inclusive, compared field by field in index order; a key may give
    // fewer values than the index has fields) and moves to the first.
    void setRange(const QVariantList& startValues, const QVariantList& endValues);
    void cancelRange();
    bool rangeActive() const { return rangeOn_; }

    Connection& connection();

protected:
    void doOpen() override;
    void doClose() override;
    int rowCount() override;
    bool hasRows() override;
    qint64 keyAt(int position) override;
    int positionOf(qint64 key) override;
    std::optional<Row> readRow(qint64 key) override;
    Row rowAt(int position) override;
    bool packedAt(int position, PackedRow& row) override;
    Row rereadRow(qint64 key) override;
    qint64 doInsert(const Row& values, int beforePosition) override;
    bool doUpdate(qint64 key, const Row& original, const Row& values, const QVector<bool>& changed) override;
    void doDelete(qint64 key, const Row& original) override;
    std::optional<qint64> doFind(const FilterExpr& condition) override;
    void doFilterChanged() override;
    void doRefresh() override;
    void checkChanges() override;
    QVariant defaultValue(const FieldDef& field) const override;
    FilterColumn columnFor(const QString& name) const override;

private:
    struct OrderPart {
        QString name;  // field name, "RecordID" for the row identifier
        bool descending = false;
        bool noCase = false;
    };
    struct Stamp {
        unsigned dataVersion = 0;
        qint64 changes = -1;
        quint64 rollbacks = 0;
        bool operator==(const Stamp& o) const
        {
            return dataVersion == o.dataVersion && changes == o.changes && rollbacks == o.rollbacks;
        }
    };

    void resolveOrder();
    void orderChanged();
    void rebuildWhere();
    void ensureIds();
    Row fetchOne(qint64 key);
    void fetchBlock(int position);
    Stamp currentStamp() const;
    FilterExpr keyBound(const QVariantList& values, int from, bool lower) const;
    QString orderSql() const;
    QString columnsSql() const;
    FieldValues fieldValues(const Row& values, const QVector<bool>* only, bool original = false) const;

    QString databaseName_;
    QString tableName_;
    QString indexName_;
    QString indexFieldNames_;

    std::shared_ptr<Connection> conn_;
    TableDef def_;
    QString schema_;
    QByteArray schemaUtf8_;
    QString from_;  // "schema"."table"
    QVector<OrderPart> order_;
    bool rangeOn_ = false;
    QVariantList rangeStart_;
    QVariantList rangeEnd_;
    QString whereSql_ = QStringLiteral("1");
    QVariantList whereParams_;
    QStringList whereFields_;
    // Columns without a declared type (computed columns of a result table):
    // their values do not come back as stored, so they take no part in the
    // check that a row is unchanged.
    QVector<bool> unchecked_;

    QVector<qint64> ids_;
    bool idsValid_ = false;
    // Rows as read, typed when read: the block of positions the cursor is
    // in, and single rows read by key.
    int blockStart_ = -1;
    QVector<PackedRow> block_;
    QHash<qint64, PackedRow> cache_;
    void dropBlock();
    const PackedRow* blockRow(qint64 key) const;
    std::unique_ptr<Statement> rangeBlock_;  // a block of rows in RecordID order
    std::unique_ptr<Statement> keyBlock_;    // a block of rows by their RecordIDs
    std::unique_ptr<Statement> oneRow_;      // one row by its RecordID
    Stamp stamp_;
};

}  // namespace db
