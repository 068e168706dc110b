#pragma once
// The report container TfrmRepcon: never shown, created once at start after
// the query modules and freed at exit. It holds what the report dialogs
// share: one data pipeline per report query of the query modules (found by
// name, letter case ignored), the trend-analysis report ppReport2 with its
// chart series, and the report designer ppDesigner that "For&mat" opens.

#include "platform/report/chart.h"
#include "platform/report/designer.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class TfrmRepcon : public QObject {
    Q_OBJECT
public:
    explicit TfrmRepcon(QObject* Parent = nullptr);
    ~TfrmRepcon() override;

    // A pipeline by its name ("pDbsumsales"), nullptr when there is none.
    report::Pipeline* pipeline(const QString& Name) const { return pipelines_.find(Name); }
    const report::PipelineSet& pipelines() const { return pipelines_; }

    // The trend-analysis report over pDbtrend, with pDbrepctrl for its
    // headings. Its template groups the rows as "ppGroup2" and its chart
    // shows the series "Series1", which the group header's event fills.
    report::Report ppReport2;
    report::ChartSeries Series1;
    QString varTotals;
    // Before each GL code's group header of the trend report: the chart's
    // points and the period total from the trend row the report is on.
    void ppGroupHeaderBand2BeforeGenerate();

    report::Designer ppDesigner;

private:
    report::PipelineSet pipelines_;
    std::vector<std::unique_ptr<report::Pipeline>> owned_;
};

// The trend chart's rule on one trend row and the report-control row (each
// read by field name): nothing unless the report is "reptrend"; else the
// points for the periods fiscal1 to fiscal2, whole amounts labelled by the
// period names, credit-natured accounts (income, other income, accruals,
// liabilities, shareholders' funds) negated so they chart positive, and the
// period total. False when the chart was left as it was.
bool TrendChart(const std::function<QVariant(const QString&)>& TrendRow,
                const std::function<QVariant(const QString&)>& RepctrlRow, report::ChartSeries& Series,
                QString& Totals);

extern TfrmRepcon* frmRepcon;
