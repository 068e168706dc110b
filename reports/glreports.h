#pragma once
// The general-ledger reports of the criteria dialog that are built here:
// the chart of accounts and the trial balance.

#include "reports/reportrun.h"

#include <QDate>
#include <QString>

namespace db {
class Query;
}

struct GlCriteria {
    int tag = 0;
    QString start = QStringLiteral("!!"), end = QStringLiteral("zz");
    QDate date1, date2;
};

bool IsGlReportTag(int Tag);

// Runs the report of Criteria.tag on Query (the configured qryChartac or
// qryTb): the trial balance carries the profit-and-loss balances before the
// starting date on the retained-earnings account.
BranchResult BuildGlReport(const GlCriteria& Criteria, db::Query& Query, const RunProgress& Progress = {});
