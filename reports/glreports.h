#pragma once
// The general-ledger reports of the criteria dialog that are built here:
// the chart of accounts, the trial balance and the GL transactions and
// document lines with tax codes.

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
    bool zero = false;  // chkZero: a page per account
};

bool IsGlReportTag(int Tag);

// Runs the report of Criteria.tag on Query (the configured qryChartac or
// qryTb): the trial balance carries the profit-and-loss balances before the
// starting date on the retained-earnings account.
BranchResult BuildGlReport(const GlCriteria& Criteria, db::Query& Query, const RunProgress& Progress = {});
