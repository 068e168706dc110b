#pragma once
// Datasets: a cursor over rows, fields read and written by name, the editing
// states and the events the data modules hang their handlers on. Table
// (table.h) reads a table through one of its indexes and writes through to
// it; Query (query.h) holds the result of a statement in memory, where it can
// be edited without touching any table.
//
// Cursor rules, as the program's code expects them:
// - Open and First make the first row current and set Bof; Last sets Eof;
//   Next on the last row sets Eof and stays; Prior on the first sets Bof; an
//   empty dataset has both set.
// - Moving, Refresh, Locate and a filter change while editing post a modified
//   record and drop an unmodified one (values set by OnNewRecord do not count
//   as a change). Close drops the edit.
// - Edit on an empty dataset inserts. Setting a data field outside Edit or
//   Insert throws. Post outside them does nothing.
// - Delete moves to the next row (or the new last one, with Eof set).
// - Reading a null field: AsBoolean False, AsInteger/AsFloat 0, AsString "",
//   AsDate an invalid (null) date.
// - A failing Post, Edit or Delete asks OnPostError / OnEditError /
//   OnDeleteError: Retry runs it again (after the handler re-read the row with
//   refreshRecord(), say), Abort abandons it silently (db::Abort), Fail
//   (the default) lets the error through.

#include "platform/db/database.h"
#include "platform/db/filterexpr.h"
#include "platform/db/tabledef.h"

#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class DataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class DataAction { Fail, Abort, Retry };
enum class FieldKind { Data, Calculated, Lookup };

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// An operation abandoned on purpose (a handler's Abort): callers stop what
// they were doing without showing an error.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

class Field {
public:
    const QString& fieldName() const { return def_.name; }
    FieldType dataType() const { return def_.type; }
    int size() const { return def_.size; }
    FieldKind kind() const { return kind_; }
    // The field's definition (type, size, default) as the dataset knows it.
    const FieldDef& def() const { return def_; }
    DataSet* dataSet() const { return ds_; }
    // Position among the open dataset's fields; -1 while it is not open.
    int index() const { return slot_; }

    QVariant value() const;  // null QVariant when null
    void setValue(const QVariant& value);
    QVariant asVariant() const { return value(); }
    void setAsVariant(const QVariant& value) { setValue(value); }

    QString asString() const;
    void setAsString(const QString& value);
    int asInteger() const;
    qint64 asLargeInt() const;
    void setAsInteger(qint64 value);
    double asFloat() const;
    void setAsFloat(double value);
    bool asBoolean() const;
    void setAsBoolean(bool value);
    QDate asDate() const;  // invalid when null
    void setAsDate(const QDate& value);
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime& value);

    bool isNull() const;
    void clear();

    // Pictures for grids and edits (displayformat.h).
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& picture) { displayFormat_ = picture; }
    const QString& editFormat() const { return editFormat_; }
    void setEditFormat(const QString& picture) { editFormat_ = picture; }
    // The current value as a grid shows it.
    QString displayText() const { return displayText(value()); }
    // A value of this field as a grid shows it: numbers by DisplayFormat,
    // dates by DisplayFormat or dd/mm/yyyy, Booleans True/False.
    QString displayText(const QVariant& value) const;

    // Lookup fields: the key fields of this dataset are found in
    // lookupKeyFields of the lookup dataset, and lookupResultField is read.
    const QString& keyFields() const { return keyFields_; }
    DataSet* lookupDataSet() const { return lookupDataSet_; }
    const QString& lookupKeyFields() const { return lookupKeyFields_; }
    const QString& lookupResultField() const { return lookupResultField_; }

private:
    friend class DataSet;
    Field(DataSet* ds, const FieldDef& def, FieldKind kind) : ds_(ds), def_(def), kind_(kind) {}

    DataSet* ds_;
    FieldDef def_;
    FieldKind kind_;
    int slot_ = -1;
    QString displayFormat_;
    QString editFormat_;
    QString keyFields_;
    DataSet* lookupDataSet_ = nullptr;
    QString lookupKeyFields_;
    QString lookupResultField_;
};

// A remembered row; valid until the row is deleted.
struct Bookmark {
    qint64 key = 0;
    bool valid = false;
    bool isValid() const { return valid; }
};

// What observers (grids) hear about.
enum class DataChange {
    Reset,          // rows, order or fields changed
    RecordChanged,  // the row at the position given was rewritten in place
    Scrolled,       // another row became current
    StateChanged,   // editing began or ended
    Destroyed,      // the dataset is going away: forget it
    // A list that holds only some of its rows read more of them (pagedlist.h):
    // the rows held before are still there, the position given is the number
    // of rows added before them (0 when all were added after).
    RowsFetched,
};

class DataSet {
public:
    using Event = std::function<void(DataSet&)>;
    using ErrorEvent = std::function<void(DataSet&, const Error&, DataAction&)>;
    using Listener = std::function<void(DataChange, int position)>;

    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // ---- opening
    void open();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    DataSetState state() const { return state_; }

    // ---- cursor
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);  // rows actually moved (negative backwards)
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty();
    int recordCount();
    int recNo();  // 1-based; -1 with no current row or while inserting
    void setRecNo(int recNo);

    // ---- fields
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) const { return *fields_.at(index); }
    Field* findField(const QString& name) const;  // case-insensitive; nullptr when absent
    Field& fieldByName(const QString& name) const;  // throws db::Error when absent
    QStringList fieldNames() const;
    // A data field declared before the first open, so that its formats can
    // be set up front; it takes its type from the table or result at open.
    Field& defineField(const QString& name);
    // Calculated and lookup fields, defined while closed. A calculated
    // field is filled by OnCalcFields for every row read; a lookup field
    // takes lookupResultField of the row of lookupDataSet whose
    // lookupKeyFields equal this row's keyFields (";"-separated lists).
    Field& addCalculatedField(const QString& name, FieldType type, int size = 0);
    Field& addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                          DataSet* lookupDataSet, const QString& lookupKeyFields, const QString& lookupResultField);

    // ---- editing
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    bool modified() const { return modified_; }
    // Re-reads the rows, keeping the current one when it is still there
    // (else the row now at its position).
    void refresh();
    // Re-reads the current row. While editing, the values read become the
    // ones the edit started from and the fields set during the edit keep
    // their new values, so a Post retried after another user's change
    // writes over it.
    void refreshRecord();
    // RecordID of the current row (tables) or its row number in the result
    // (queries); -1 when there is none.
    qint64 recordId() const { return hasCur_ ? curKey_ : -1; }

    // ---- searching
    // keyFields "a;b" with one value or a QVariantList of values. Moves to
    // the first matching row in the current order; false (not moved) when
    // none matches.
    bool locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = {});
    // The resultFields ("a;b" gives a QVariantList) of the first row
    // matching exactly, without moving; null when none matches.
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // ---- filter (filterexpr.h)
    void setFilter(const QString& text);
    const QString& filter() const { return filterText_; }
    void setFiltered(bool filtered);
    bool filtered() const { return filtered_; }

    // ---- bookmarks
    Bookmark getBookmark() const;
    void gotoBookmark(const Bookmark& bookmark);  // throws db::Error when the row is gone
    bool bookmarkValid(const Bookmark& bookmark);

    // ---- controls
    void disableControls() { ++disabled_; }
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }
    int addListener(Listener listener);
    void removeListener(int id);

    // ---- rows without moving (grids)
    // Current position (0-based), -1 without a current row.
    int position();
    // Every field's value (in field order) of the row at a position,
    // calculated and lookup fields included.
    Row recordAt(int position);

    // ---- lists that read their rows a page at a time (pagedlist.h); other
    // datasets hold every row and have nothing more to read.
    // Whether rows follow the last one held / precede the first one.
    virtual bool canFetchMore() { return false; }
    virtual bool canFetchBefore() { return false; }
    // Reads the next page after / before the rows held; the rows read.
    virtual int fetchMore() { return 0; }
    virtual int fetchBefore() { return 0; }

    // ---- events
    Event BeforeOpen, AfterOpen, AfterScroll;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit, BeforePost, AfterPost;
    Event BeforeDelete, AfterDelete, BeforeCancel, AfterCancel;
    Event OnCalcFields;
    ErrorEvent OnPostError, OnEditError, OnDeleteError;

protected:
    DataSet();

    // ---- the rows behind the cursor, provided by Table and Query. Keys
    // identify rows (RecordID for tables); positions count the rows passing
    // the range and filter, in order.
    virtual void doOpen() = 0;   // calls setDataFields(); makes the rows readable
    virtual void doClose() = 0;
    virtual int rowCount() = 0;
    // Whether any row is there; cheaper than counting where the rows are not
    // all known yet.
    virtual bool hasRows() { return rowCount() > 0; }
    virtual qint64 keyAt(int position) = 0;
    virtual int positionOf(qint64 key) = 0;  // -1 when not among the rows
    virtual std::optional<Row> readRow(qint64 key) = 0;  // data values
    virtual Row rowAt(int position) { return readRow(keyAt(position)).value_or(Row()); }
    // The row at a position as SQLite gave it, when the implementation
    // holds it so; the dataset then types only the fields that are read.
    virtual bool packedAt(int position, PackedRow& row)
    {
        Q_UNUSED(position);
        Q_UNUSED(row);
        return false;
    }
    // The row as stored now (a table reads it again); throws db::Error 8708
    // when it is gone.
    virtual Row rereadRow(qint64 key) = 0;
    virtual qint64 doInsert(const Row& values, int beforePosition) = 0;  // beforePosition -1: at the end
    // Returns true when the row may have moved or left the rows.
    virtual bool doUpdate(qint64 key, const Row& original, const Row& values, const QVector<bool>& changed) = 0;
    virtual void doDelete(qint64 key, const Row& original) = 0;
    // The first row in order matching the (unbound) condition among the rows.
    virtual std::optional<qint64> doFind(const FilterExpr& condition) = 0;
    virtual void doFilterChanged() = 0;
    virtual void doRefresh() = 0;
    // Called before the cursor is used: a table notices other writers here.
    virtual void checkChanges() {}
    // The value a new row starts with.
    virtual QVariant defaultValue(const FieldDef& field) const;
    // For lists that hold only some of their rows. Each returns true when it
    // changed the rows held; it has then called rowsChanged() and told the
    // listeners. fetchToward: the cursor is about to move `distance` rows
    // from `position`: read on where that passes the rows held. seekEnd:
    // First (false) or Last (true) is about to run: hold the list's first or
    // last rows. bringIn: the row with this key has become current (a
    // search found it, a Post wrote it): hold the rows around it.
    virtual bool fetchToward(int position, int distance)
    {
        Q_UNUSED(position);
        Q_UNUSED(distance);
        return false;
    }
    virtual bool seekEnd(bool last)
    {
        Q_UNUSED(last);
        return false;
    }
    virtual bool bringIn(qint64 key)
    {
        Q_UNUSED(key);
        return false;
    }
    // Whether the row with this key is among the rows (held or not).
    virtual bool hasKey(qint64 key) { return positionOf(key) >= 0; }

    // For the implementations.
    void setDataFields(const QVector<FieldDef>& defs);
    int dataFieldCount() const { return dataCount_; }
    const FieldDef& dataDef(int slot) const { return fields_.at(slot)->def_; }
    // The filter in force (empty when off).
    const FilterExpr& activeFilter() const { return filterExpr_; }
    // Field name to column, for conditions on data fields.
    virtual FilterColumn columnFor(const QString& name) const;
    // The rows changed under the cursor: positions are looked up again.
    void rowsChanged();
    void notify(DataChange change, int position = -1);
    void checkActive() const;
    // Posts a modified edit, drops an unmodified one.
    void checkBrowseMode();
    // Makes the row with this key current (a search found it).
    void moveToKey(qint64 key);
    QVariant normalizedValue(const FieldDef& def, const QVariant& value) const;

private:
    friend class Field;

    Field* makeField(const FieldDef& def, FieldKind kind);
    void setFieldValue(Field& field, const QVariant& value);
    // The value of a slot of the row fields read, typed on first reading.
    QVariant currentValue(int slot) const;
    void setBuf(const Row& row);
    void setBufPacked(const PackedRow& packed);
    // Types every field of a packed current row.
    void materialize() const;
    void beginInsert(bool append);
    int ensurePosition();
    void loadAt(int position);
    void loadKey(qint64 key);
    void clearCurrent();
    Row fullRecord(const Row& data);
    void computeFields(Row& record);
    void scrolled();
    void applyFilter();
    FilterExpr keyCondition(const QString& keyFields, const QVariant& keyValues, LocateOptions options) const;
    template <typename Op>
    void withRetry(const ErrorEvent& handler, Op op);

    std::vector<std::unique_ptr<Field>> owned_;  // every field ever made; pointers stay valid
    QVector<Field*> fields_;                     // the open fields: data fields first
    int dataCount_ = 0;
    bool hasComputed_ = false;

    DataSetState state_ = DataSetState::Inactive;
    // The current row, or the edit buffer. A row read in its packed form
    // is typed field by field: pending_ marks the slots not read yet.
    mutable Row buf_;
    mutable PackedRow packed_;
    mutable std::vector<char> pending_;
    mutable int pendingCount_ = 0;
    Row saved_;     // the current row before editing began
    Row original_;  // data values the edit started from
    QVector<bool> changed_;
    bool modified_ = false;
    const Row* active_ = &buf_;  // the row fields read (another while calculating)
    Row* calcTarget_ = nullptr;  // the row calculated fields are written to

    bool hasCur_ = false;
    qint64 curKey_ = 0;
    int pos_ = -1;
    bool posStale_ = false;
    int insertBefore_ = -1;
    bool bof_ = true;
    bool eof_ = true;

    QString filterText_;
    bool filtered_ = false;
    FilterExpr filterExpr_;

    int disabled_ = 0;
    bool pendingReset_ = false;
    QVector<QPair<int, Listener>> listeners_;
    int nextListener_ = 1;
};

// Splits "a;b" into field names (spaces trimmed, empty parts dropped).
QStringList splitFieldList(const QString& list);


}  // namespace db
