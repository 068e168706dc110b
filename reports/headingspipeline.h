#pragma once
// The report-control pipeline (`pDbrepctrl`) a template reads its headings
// from, made in memory from a run's headings: a report only reads, and
// writes no row to be read back.

#include "platform/report/pipeline.h"
#include "services/reportcontrol.h"

#include <functional>

class HeadingsPipeline : public report::Pipeline {
public:
    // Headings gives the run's headings; by default the headings published
    // last. They are read when a run first asks for a value, and again in
    // the next run.
    explicit HeadingsPipeline(std::function<ReportHeadings()> Headings = CurrentReportHeadings);
    void open(const QVariantMap& params = {}) override;
    bool eof() const override { return done_; }
    void next() override { done_ = true; }
    QVariant value(const QString& field) const override;
    void close() override;

private:
    std::function<ReportHeadings()> headings_;
    mutable QVariantMap row_;
    mutable bool read_ = false;
    bool done_ = false;
};
