#pragma once
// One row of a workstation table, by the party the report stands on: a
// statement's ageing boxes. The row is read again each time the report
// opens the pipeline for the next party.

#include "platform/report/pipeline.h"

#include <QVariantMap>

class PartyRowPipeline : public report::Pipeline {
public:
    PartyRowPipeline(const QString& Name, const QString& Table);
    void open(const QVariantMap& params) override;
    bool eof() const override { return done_; }
    void next() override { done_ = true; }
    QVariant value(const QString& field) const override;

private:
    QString table_;
    QVariantMap row_;
    bool done_ = true;
};
