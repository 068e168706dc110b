#pragma once
// A list that reads its rows a page at a time, for windows whose lists can
// be large (browse windows, document managers). It holds a run of
// consecutive rows of the list's order, never the whole list: opening reads
// the first page, the grid and the cursor read the pages after the last row
// held (or before the first) as they get there, and a jump (First, Last,
// Locate, a bookmark, a posted row) reads the rows around the row it lands on
// without reading the rows before it.
//
// Each page is one statement over the select, keyed on the order: "the
// rows after the last one read" is a condition on its order values, so a
// page never counts rows to skip, and rows another workstation inserted or
// deleted between two pages are taken or left out as they are now. The
// statement is reset before the call returns: a list standing open on a
// screen holds no read lock, and other workstations' saves never wait on it.
// Rows already held are not read again when others write; Refresh reads the
// rows around the current one again.
//
//     db::PagedList list(QStringLiteral("MyData"));
//     list.setSqlText(QStringLiteral("select a.*, b.arpname from sales a left join ardata b"
//                                    " on (a.arprecno = b.record) where a.batchrecno = :nBatch"));
//     list.setParam(QStringLiteral("nBatch"), batch);
//     list.setOrder(QStringLiteral("date;invno"));   // "record" ends the order
//     list.setUpdateTable(QStringLiteral("sales"));  // Append/Edit/Post/Delete write here
//     list.open();
//     grid->setDataSet(&list, ...);                  // fetches as it scrolls
//     list.locate(QStringLiteral("record"), saved);  // reads only the rows around it
//
// The select:
// - is one select in the program's dialect (sql.h) without "order by" and
//   without "top"; its named parameters take the values of setParam();
// - has a key column (setKeyField, "record" by default): a whole number that
//   tells its rows apart, and, where the list writes, the RecordID of the
//   update table's row (a table's AutoInc "record" is its RecordID);
// - is ordered by setOrder(): result columns, each ascending or with " desc"
//   ("date desc;invno"), compared as SQLite compares stored values (nulls
//   first when ascending, text in byte order); the key column ends the order
//   so that no two rows tie.
//
// The cursor (dataset.h) works on the rows held: positions, RecNo and
// RecordCount count them, not the whole list; Next and Prior read on at the
// edges of the rows held, First and Last go to the ends of the list. A
// filter is added to the select's condition. Incremental search and sorting
// by a grid column see the rows held. Show it in a ui::Grid: the grid reads
// on when it is scrolled to either end (a bare QTreeView over the model
// would fetch on every layout and so read the whole list in the end).
//
// Writes: with an update table, Append/Insert, Edit, Post and Delete write
// that table's row (the fields of the list that are fields of the table;
// joined and computed columns are not written), with the field rules and
// the check that an edited row still holds what was read (db::Error 8708),
// as a Table does. After a Post the row is read again through the select
// (joined columns included) and the rows around it are held, so the current
// row is the one posted, wherever its order puts it. Without an update
// table the list only reads: Post and Delete throw db::Error.

#include "platform/db/dataset.h"
#include "platform/db/schema.h"

#include <QHash>

#include <QVariantMap>

#include <deque>
#include <optional>
#include <memory>

namespace db {

class Statement;

class PagedList : public DataSet {
public:
    PagedList();
    explicit PagedList(const QString& databaseName, const QString& sql = QString());
    ~PagedList() override;

    // A named database ("MyData") or a folder; set while closed.
    void setDatabaseName(const QString& name);
    const QString& databaseName() const { return databaseName_; }
    // The select (see above); set while closed.
    void setSqlText(const QString& sql);
    const QString& sqlText() const { return sql_; }
    // Values of the select's named parameters ("nBatch" or ":nBatch"); taken
    // at the next page read (Refresh reads again with them).
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    // Result columns "a;b desc" (see above); set while closed.
    void setOrder(const QString& fields);
    const QString& order() const { return order_; }
    void setKeyField(const QString& name);
    const QString& keyField() const { return keyField_; }
    // The table Post and Delete write to; empty: read-only.
    void setUpdateTable(const QString& table);
    const QString& updateTable() const { return updateTable_; }
    // Rows per page read (100 by default, at least 2).
    void setPageSize(int rows);
    int pageSize() const { return pageSize_; }

    // Whether the rows held reach the list's first / last row.
    bool atStart() const { return atStart_; }
    bool atEnd() const { return atEnd_; }

    // Reading on (the grid calls these as it scrolls): the next page after
    // the last row held / before the first. Return the rows read; listeners
    // hear DataChange::RowsFetched.
    bool canFetchMore() override { return active() && !atEnd_; }
    bool canFetchBefore() override { return active() && !atStart_; }
    int fetchMore() override;
    int fetchBefore() override;

    Connection& connection();

protected:
    void doOpen() override;
    void doClose() override;
    int rowCount() override { return static_cast<int>(rows_.size()); }
    bool hasRows() override { return !rows_.empty(); }
    qint64 keyAt(int position) override;
    int positionOf(qint64 key) override;
    std::optional<Row> readRow(qint64 key) override;
    bool packedAt(int position, PackedRow& row) override;
    Row rereadRow(qint64 key) override;
    qint64 doInsert(const Row& values, int beforePosition) override;
    bool doUpdate(qint64 key, const Row& original, const Row& values, const QVector<bool>& changed) override;
    void doDelete(qint64 key, const Row& original) override;
    std::optional<qint64> doFind(const FilterExpr& condition) override;
    void doFilterChanged() override;
    void doRefresh() override;
    bool fetchToward(int position, int distance) override;
    bool seekEnd(bool last) override;
    bool bringIn(qint64 key) override;
    bool hasKey(qint64 key) override;

private:
    struct Held {
        qint64 key;
        PackedRow row;
    };
    struct OrderPart {
        int column;   // index among the result columns
        QString sql;  // the column in the page statements
        bool descending = false;
    };
    enum class From { Start, End, After, Before, AtOrAfter };

    // Reads up to `count` rows from a place in the order; rows come back in
    // list order. `anchor` is a row whose order values bound the read.
    std::vector<Held> readPage(From from, const PackedRow* anchor, int count);
    // Up to `count` rows meeting a condition, in the order or against it.
    std::vector<Held> readWhere(const QString& condition, const QVariantMap& named, bool reversed, int count);
    // The rows whose leading order column is null.
    QString nullRegion() const;
    // The rows whose key is given (one or none), through the select.
    std::optional<PackedRow> readByKey(qint64 key);
    // Holds the rows around a row: some before it, a page from it.
    bool holdAround(const PackedRow& anchor);
    void holdFromStart();
    // nullsFollow: set when the rows whose leading order column is null lie
    // beyond the rows the condition gives and are to be read apart.
    QString keyCondition(From from, const PackedRow& anchor, QVariantMap& values, bool* nullsFollow) const;
    QString orderBy(bool reversed) const;
    QString baseWhere(QVariantList& positional) const;
    void bindAll(Statement& st, const QVariantMap& named, const QVariantList& positional) const;
    void rebuildIndex();
    FieldValues tableValues(const Row& values, const QVector<bool>* only) const;
    void checkWritable() const;
    void changedRows(int before);

    QString databaseName_;
    QString sql_;
    QVariantMap params_;
    QString order_;
    QString keyField_ = QStringLiteral("record");
    QString updateTable_;
    int pageSize_ = 100;

    std::shared_ptr<Connection> conn_;
    QString inner_;               // the select as SQLite reads it
    QVector<FieldDef> defs_;      // its columns
    QStringList columnSql_;       // each column as the page statements name it
    QVector<OrderPart> parts_;    // the order, the key column last
    int keyColumn_ = -1;
    QVector<int> tableSlot_;      // per column: its field in the update table, -1 when none
    QVector<FieldDef> tableDefs_;
    QString filterSql_;
    QVariantList filterParams_;

    std::optional<Held> found_;   // the row the last search found
    std::deque<Held> rows_;
    // key -> place among rows_: its position plus frontSeq_, so that rows
    // read before the first one take places below it without moving the rest.
    QHash<qint64, qint64> index_;
    qint64 frontSeq_ = 0;
    bool indexValid_ = false;
    bool atStart_ = true;
    bool atEnd_ = true;
};

}  // namespace db
