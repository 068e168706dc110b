#include "platform/report/pipeline.h"

#include "platform/db/query.h"

namespace report {

QueryPipeline::QueryPipeline(const QString& name, db::Query& query) : Pipeline(name), query_(query) {}

void QueryPipeline::open(const QVariantMap& params)
{
    // A detail pipeline runs its statement again for every master row; a
    // pipeline without parameters reads the result the caller opened, or
    // opens it.
    if (!params.isEmpty()) {
        query_.close();
        for (auto it = params.begin(); it != params.end(); ++it) {
            query_.paramByName(it.key()).setValue(it.value());
        }
    }
    fields_.clear();
    if (!query_.active()) query_.open();
    query_.first();
}

bool QueryPipeline::eof() const
{
    return !query_.active() || query_.eof();
}

void QueryPipeline::next()
{
    query_.next();
}

db::Field* QueryPipeline::fieldFor(const QString& name) const
{
    auto it = fields_.constFind(name);
    if (it != fields_.constEnd()) return it.value();
    db::Field* f = query_.findField(name);
    fields_.insert(name, f);
    return f;
}

QVariant QueryPipeline::value(const QString& field) const
{
    if (eof()) return QVariant();
    db::Field* f = fieldFor(field);
    return f ? f->value() : QVariant();
}

void QueryPipeline::close()
{
    fields_.clear();
}

CurrentRowPipeline::CurrentRowPipeline(const QString& name, db::DataSet& dataSet) : Pipeline(name), ds_(dataSet) {}

bool CurrentRowPipeline::eof() const
{
    return done_ || !ds_.active() || (ds_.eof() && ds_.bof());
}

QVariant CurrentRowPipeline::value(const QString& field) const
{
    if (!ds_.active() || (ds_.eof() && ds_.bof())) return QVariant();
    db::Field* f = ds_.findField(field);
    return f ? f->value() : QVariant();
}

void PipelineSet::add(Pipeline& pipeline)
{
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
