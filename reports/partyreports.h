#pragma once
// The other debtors' and creditors' reports of the criteria dialog:
// reminder letters, mailing labels, the fastest and slowest payers, account
// balances, outstanding invoices and the GST verification status; and the
// barcode labels of the stock reports.

#include "reports/reportrun.h"

#include <QDate>
#include <QString>

namespace db {
class Query;
}

struct PartyCriteria {
    int tag = 0;
    QString start = QStringLiteral("!!"), end = QStringLiteral("zz");
    QDate date1, date2;
    // Reminder letters: the letter date, number and threshold, by days or amount.
    QDate letterDate;
    int letter = 1;
    int threshold = 60;
    bool byDays = true;
    int copies = 1;  // barcodes: labels per item
};

// Runs the report of Criteria.tag on Query (the configured query of the
// Tag, its text replaced where the report says so).
BranchResult BuildPartyReport(const PartyCriteria& Criteria, db::Query& Query, const ui::Progress& Progress = {});
