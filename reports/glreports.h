#pragma once
// The general-ledger reports of the criteria dialog that are built here:
// the chart of accounts, the trial balance, the group report, the general
// ledger, the GL balances by group, the GL transactions and document lines
// with tax codes and the GL lines with non-normal GST selections.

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
    QString gltype = QStringLiteral("NO");  // cboGltype: the first two letters in capitals
    bool unpaid = false;      // chkUnpaid: full descriptions
    bool orderbyinv = false;  // chkOrderbyinv: a page per account
    bool summary = false;     // chkSummary: ordered by reference
};

// Runs the report of Criteria.tag on Query (the configured qryChartac or
// qryTb): the trial balance carries the profit-and-loss balances before the
// starting date on the retained-earnings account.
BranchResult BuildGlReport(const GlCriteria& Criteria, db::Query& Query, const ui::Progress& Progress = {});
