#pragma once
// The stock reports of the criteria dialog that work on their rows: the
// stock movement report (brought forward, running quantity and cost) and
// the stock valuation (brought forward, in, out and carried forward); and
// the expense limits with the amounts used.

#include "reports/reportrun.h"

#include <QDate>
#include <QString>

namespace db {
class Query;
}

struct StockCriteria {
    int tag = 0;  // 4001040, 4001190 or 2020025
    QString start = QStringLiteral("!!"), end = QStringLiteral("zz");
    QDate date1, date2;
    bool zero = false;  // chkZero
};

BranchResult BuildStockReport(const StockCriteria& Criteria, db::Query& Query, const ui::Progress& Progress = {});

// The list family of the criteria dialog: the report key and title of the
// Tag, its query's range and dates bound and opened (the stocktake
// worksheet without non-stock items by bin, the asset lists by their
// transaction type, the claims from the beginning when asked). Nothing for
// a Tag outside the family.
struct ListCriteria {
    int tag = 0;
    QString start = QStringLiteral("!!"), end = QStringLiteral("zz");
    QDate date1, date2;
    bool zero = false;  // chkZero
    int copies = 1;     // spnLines
};
BranchResult BuildListReport(const ListCriteria& Criteria, db::Query& Query, const ui::Progress& Progress = {});
