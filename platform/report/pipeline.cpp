/*
 * Rows for a report come through QueryPipeline in one of two ways. If a cursor has been built from
 * the query's SQL text and parameter values, rows come from that cursor. Otherwise the
 * already-open query is walked in place. Whether cursor_ is set decides which branch eof, next and
 * value take. Field and column lookups are cached by name until close(). CurrentRowPipeline offers
 * a dataset's current row exactly once, and PipelineSet keeps pointers it does not own, looked up
 * without regard to case.
 */
#include "platform/report/pipeline.h"

#include "platform/db/cursor.h"
#include "platform/db/query.h"

namespace report {

QueryPipeline::QueryPipeline(const QString& name, db::Query& query) : Pipeline(name), query_(query) {}

QueryPipeline::~QueryPipeline() = default;

void QueryPipeline::open(const QVariantMap& params)
{
    // Closing first drops the previous cursor and the name caches, so column indexes from an
    // earlier statement are never reused.
    close();
    // A detail pipeline runs its statement again for every master row, with
    // the master's values; the query keeps them as its parameters.
    if (!params.isEmpty()) {
        // Each given value is set on the query's parameter of that name, whichever branch reads
        // the rows afterwards.
        for (auto it = params.begin(); it != params.end(); ++it) {
            query_.paramByName(it.key()).setValue(it.value());
        }
    }
    // The walk goes in place only when no parameters came. A detail opened with master values
    // always gets a fresh cursor, even if the query is active.
    if (query_.active() && params.isEmpty()) {
        query_.first();
        return;
    }
    QVariantMap values;
    // Every parameter of the query, including the ones just set, is copied by name for the cursor.
    for (int i = 0; i < query_.paramCount(); ++i) values.insert(query_.param(i).name(), query_.param(i).value());
    cursor_ = std::make_unique<db::Cursor>(query_.connection(), query_.sqlText(), values);
    cursor_->setSortMemoryLimit(query_.sortMemoryLimit());
    // If the statement returns no rows, this is false, and eof() is true straight away.
    cursorOnRow_ = cursor_->next();
}

bool QueryPipeline::eof() const
{
    if (cursor_) return !cursorOnRow_;
    return !query_.active() || query_.eof();
}

void QueryPipeline::next()
{
    if (cursor_) {
        // Once the cursor is past its last row, further calls leave it alone.
        if (cursorOnRow_) cursorOnRow_ = cursor_->next();
        return;
    }
    query_.next();
}

db::Field* QueryPipeline::fieldFor(const QString& name) const
{
    auto it = fields_.constFind(name);
    if (it != fields_.constEnd()) return it.value();
    // A null lookup result is cached too, so an unknown field is not searched for again until
    // close().
    db::Field* f = query_.findField(name);
    fields_.insert(name, f);
    return f;
}

int QueryPipeline::columnFor(const QString& name) const
{
    auto it = columns_.constFind(name);
    if (it != columns_.constEnd()) return it.value();
    // This runs only on the cursor branch. A negative index marks an unknown column and is cached
    // like any other.
    const int c = cursor_->columnIndex(name);
    columns_.insert(name, c);
    return c;
}

QVariant QueryPipeline::value(const QString& field) const
{
    if (eof()) return QVariant();
    if (cursor_) {
        const int c = columnFor(field);
        return c < 0 ? QVariant() : cursor_->value(c);
    }
    db::Field* f = fieldFor(field);
    return f ? f->value() : QVariant();
}

void QueryPipeline::close()
{
    // Ending the cursor drops the rows it still holds.
    cursor_.reset();
    // Cached Field pointers and column indexes belong to the statement that was open, so they go
    // with it.
    cursorOnRow_ = false;
    fields_.clear();
    columns_.clear();
}

CurrentRowPipeline::CurrentRowPipeline(const QString& name, db::DataSet& dataSet) : Pipeline(name), ds_(dataSet) {}

bool CurrentRowPipeline::eof() const
{
    // A dataset that is both at eof and at bof holds no rows.
    return done_ || !ds_.active() || (ds_.eof() && ds_.bof());
}

QVariant CurrentRowPipeline::value(const QString& field) const
{
    // done_ is not checked here, so the row stays readable after next().
    if (!ds_.active() || (ds_.eof() && ds_.bof())) return QVariant();
    db::Field* f = ds_.findField(field);
    return f ? f->value() : QVariant();
}

void PipelineSet::add(Pipeline& pipeline)
{
    // A pipeline whose name matches an existing one, in any case, takes that one's place and keeps
    // its position. The set stores pointers only, so each pipeline must outlive it.
    for (Pipeline*& p : list_) {
        if (p->name().compare(pipeline.name(), Qt::CaseInsensitive) == 0) {
            p = &pipeline;
            return;
        }
    }
    list_.push_back(&pipeline);
}

Pipeline* PipelineSet::find(const QString& name) const
{
    for (Pipeline* p : list_) {
        if (p->name().compare(name, Qt::CaseInsensitive) == 0) return p;
    }
    return nullptr;
}

QStringList PipelineSet::names() const
{
    QStringList n;
    for (Pipeline* p : list_) n << p->name();
    return n;
}

}  // namespace report
