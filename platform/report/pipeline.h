#pragma once
// Pipelines: the named row sources a template prints from. The engine reads
// a pipeline forward, one row at a time, and keeps no more than the row it
// is on and the one before it (for group footers), so a report never holds
// its rows.
//
// QueryPipeline walks one of the program's queries; it is the only place
// that knows how rows are read from the database layer. A query the caller
// has not opened is read through a forward cursor over its statement and
// parameters (the query itself never loads them; the cursor reads them in
// one go, holds them packed and lets each go as the walk passes it, so
// that a report standing in the preview keeps no lock on the files); a
// query the caller opened (and may have filtered or edited) is walked as
// it stands. CurrentRowPipeline
// shows the current row of a dataset without moving it: the report-control
// row (`repctrl`) the templates read their headings from.

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace db {
class Cursor;
class DataSet;
class Field;
class Query;
}  // namespace db

namespace report {

class Pipeline {
public:
    explicit Pipeline(const QString& name) : name_(name) {}
    virtual ~Pipeline() = default;
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    const QString& name() const { return name_; }

    // Goes to the first row, reading the rows afresh. A detail pipeline gets
    // the values of its master row as named parameters.
    virtual void open(const QVariantMap& params = {}) = 0;
    virtual bool eof() const = 0;
    virtual void next() = 0;
    // The value of a field of the current row; an invalid QVariant when the
    // pipeline has no such field or no current row.
    virtual QVariant value(const QString& field) const = 0;
    virtual void close() {}

private:
    QString name_;
};

// A query of the program, read forward from its first row.
class QueryPipeline : public Pipeline {
public:
    QueryPipeline(const QString& name, db::Query& query);
    ~QueryPipeline() override;
    void open(const QVariantMap& params = {}) override;
    bool eof() const override;
    void next() override;
    QVariant value(const QString& field) const override;
    void close() override;

    db::Query& query() const { return query_; }
    // True while the rows come from a cursor rather than the open query.
    bool streaming() const { return cursor_ != nullptr; }

private:
    db::Field* fieldFor(const QString& name) const;
    int columnFor(const QString& name) const;

    db::Query& query_;
    std::unique_ptr<db::Cursor> cursor_;
    bool cursorOnRow_ = false;
    mutable QHash<QString, db::Field*> fields_;
    mutable QHash<QString, int> columns_;
};

// The current row of a dataset, as one row; the dataset is not moved.
class CurrentRowPipeline : public Pipeline {
public:
    CurrentRowPipeline(const QString& name, db::DataSet& dataSet);
    void open(const QVariantMap& params = {}) override { done_ = false; }
    bool eof() const override;
    void next() override { done_ = true; }
    QVariant value(const QString& field) const override;

private:
    db::DataSet& ds_;
    bool done_ = false;
};

// The pipelines a report can name, found without regard to letter case.
class PipelineSet {
public:
    void add(Pipeline& pipeline);
    Pipeline* find(const QString& name) const;
    QStringList names() const;

private:
    std::vector<Pipeline*> list_;
};

}  // namespace report
