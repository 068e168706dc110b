#pragma once
// A statement in the program's SQL dialect (sql.h) with named parameters.
// Open runs it and keeps the result in memory as a snapshot: its rows can be
// appended, edited, deleted, located and filtered like a table's, and none
// of it reaches a table; the caller's own statements write what it wants
// kept. Opening again (new parameters, Refresh) drops those edits. ExecSQL
// runs a statement or script for its effect.
//
// The fields of a result take their types from the tables the columns come
// from (a Date column reads as a date, a Boolean as a Boolean, a BCD(2)
// amount is rounded when set); computed columns take the type their
// expression gives as written ("0.00" a BCD(2), "False" a Boolean,
// "cast('' as date)" a Date, "a || b" text), else the declared type, else
// text: never the type of the values, so that a column reads the same on
// every row and on an empty result (dialect::resultColumnTypes).

#include "platform/db/dataset.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Query;

// The statement text as lines (SQL.Clear / SQL.Add / SQL.Text).
class SqlText {
public:
    void clear();
    void add(const QString& line);
    int count() const { return static_cast<int>(lines_.size()); }
    QString line(int index) const { return lines_.value(index); }
    const QStringList& lines() const { return lines_; }
    QString text() const { return lines_.join(QLatin1Char('\n')); }
    void setText(const QString& text);

private:
    friend class Query;
    explicit SqlText(Query* owner) : owner_(owner) {}
    Query* owner_;
    QStringList lines_;
};

// A named parameter. Values bind by their type; a date before 01/01/1900 is
// the empty date and binds as null.
class Param {
public:
    const QString& name() const { return name_; }
    const QVariant& value() const { return value_; }
    void setValue(const QVariant& value) { value_ = value; }
    void clear() { value_ = QVariant(); }
    bool isNull() const { return !value_.isValid() || value_.isNull(); }

    QString asString() const { return value_.toString(); }
    void setAsString(const QString& value) { value_ = value; }
    qint64 asInteger() const { return value_.toLongLong(); }
    void setAsInteger(qint64 value) { value_ = QVariant::fromValue<qlonglong>(value); }
    double asFloat() const { return value_.toDouble(); }
    void setAsFloat(double value) { value_ = value; }
    bool asBoolean() const { return value_.toBool(); }
    void setAsBoolean(bool value) { value_ = value; }
    QDate asDate() const { return value_.toDate(); }
    void setAsDate(const QDate& value) { value_ = value.isValid() ? QVariant(value) : QVariant(); }
    QDateTime asDateTime() const { return value_.toDateTime(); }
    void setAsDateTime(const QDateTime& value) { value_ = value.isValid() ? QVariant(value) : QVariant(); }

private:
    friend class Query;
    explicit Param(const QString& name) : name_(name) {}
    QString name_;
    QVariant value_;
};

class Query : public DataSet {
public:
    Query();
    explicit Query(const QString& databaseName, const QString& sql = QString());
    ~Query() override;

    // A named database ("MyData") or a folder.
    void setDatabaseName(const QString& name);
    const QString& databaseName() const { return databaseName_; }

    // Changing the text closes the query; parameters keep the values of
    // the names that remain.
    SqlText& sql() { return sql_; }
    QString sqlText() const { return sql_.text(); }
    void setSqlText(const QString& text) { sql_.setText(text); }
    // Replaces the first occurrence of a phrase in the text (exact case);
    // false, nothing changed, when it does not occur. The text before the
    // first replacement is kept for restoreSql().
    bool replaceSql(const QString& phrase, const QString& replacement);
    // Puts back the text kept by replaceSql(); nothing when none is kept.
    void restoreSql();
    bool sqlReplaced() const { return savedSql_.has_value(); }

    // Parameters in order of first appearance (":cName" gives "cName").
    int paramCount() const { return static_cast<int>(params_.size()); }
    Param& param(int index) { return *params_.at(index); }
    Param* findParam(const QString& name);
    Param& paramByName(const QString& name);  // throws db::Error when absent

    // Checks a single statement against the database (throws db::Error
    // with SQLite's message); a script is checked when it runs.
    void prepare();
    bool prepared() const { return prepared_; }

    // Runs the text for its effect; rowsAffected() then counts the rows the
    // last insert, update, delete or select into wrote.
    void execSql();
    qint64 rowsAffected() const { return rowsAffected_; }

    // The memory SQLite's sorts may take while the result is read, by this
    // query or a cursor over its text (Cursor::setSortMemoryLimit); 0, the
    // default, for the connection's page-cache size.
    void setSortMemoryLimit(qsizetype bytes) { sortLimit_ = bytes; }
    qsizetype sortMemoryLimit() const { return sortLimit_; }

    // Called now and then while a statement runs; returning false stops it
    // (the statement then ends with db::Abort).
    std::function<bool()> OnProgress;

    Connection& connection();

protected:
    void doOpen() override;
    void doClose() override;
    int rowCount() override { return static_cast<int>(visible_.size()); }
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

private:
    friend class SqlText;
    // A row of the result: as SQLite gave it until it is edited, then its
    // typed values (an inserted row has only those).
    struct SnapRow {
        qint64 id;
        PackedRow packed;
        Row values;
    };
    Row typedRow(const SnapRow& row) const;
    // The row with the given used typed (the rest null), for a condition.
    Row filterRow(const SnapRow& row, const QVector<int>& used) const;
    QVector<int> slotsOf(const FilterExpr& condition) const;

    void sqlChanged();
    void setText(const QString& text);
    QVariantMap paramValues() const;
    void load();
    int indexOf(qint64 key);
    void rebuildVisible();

    QString databaseName_;
    SqlText sql_;
    std::optional<QString> savedSql_;
    std::vector<std::unique_ptr<Param>> params_;
    bool prepared_ = false;
    qint64 rowsAffected_ = 0;
    qsizetype sortLimit_ = 0;

    std::shared_ptr<Connection> conn_;
    QVector<SnapRow> rows_;
    QVector<FieldDef> defs_;  // the data fields of the result
    QVector<int> visible_;  // indexes into rows_, in order
    QHash<qint64, int> index_;
    bool indexValid_ = false;
    qint64 nextId_ = 1;
};

}  // namespace db
