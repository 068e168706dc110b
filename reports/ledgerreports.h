#pragma once
// The debtors' and creditors' ledgers, the debtors' statement and the
// ageing reports of the criteria dialog: one extraction of the party ledger
// into this workstation's scratch tables, the zero-balance rules, the
// statement's ageing, the ageing's open items, the brought-forward rows and
// the report rows left open in the report query.

#include "reports/reportrun.h"

#include <QDate>
#include <QString>

namespace db {
class Query;
}

struct LedgerCriteria {
    int tag = 0;  // 4000070, 4001035, 4000065, 4000075 or 4001037
    QString start = QStringLiteral("!!"), end = QStringLiteral("zz");
    QDate date1, date2;
    bool zero = false;        // chkZero
    bool unpaid = false;      // chkUnpaid: summarised amounts
    bool orderbyinv = false;  // chkOrderbyinv
    bool summary = false;     // chkSummary
    bool emailExcluded = false;  // statement: leave out debtors mailed their statements
};

// Runs the report of Criteria.tag on Query (its text replaced and its
// parameters set, left closed for the report to read as it prints); false
// with the message when nothing is left to print. Engine errors reach the
// caller. The report's headings are published, or, given Unpublished (a
// run on a worker thread: the report-control row is the window thread's),
// handed there for the caller to publish.
BranchResult BuildLedgerReport(const LedgerCriteria& Criteria, db::Query& Query, const ui::Progress& Progress = {},
                               ReportHeadings* Unpublished = nullptr);
