#pragma once
// The GST analysis reports of the print and list dialog: the summary sheets
// of acquisitions and input tax (4000800) and of supplies and output tax
// (4000805), the bad debts working sheet and the capital goods adjustment
// report. QtCore and the data layers only.

#include "reports/reportrun.h"

namespace db {
class Query;
}

namespace gstanalysis {

// Each report below sets its headings in Headings (the run's, as the run
// starts them) and publishes them to the report-control row the template
// reads.

// The amounts of one GL line with a tax code as the summary sheets count
// them: a purchase code ("P") on the credit side or a supply code ("S") on
// the debit side runs against its code (a zero line decides by IsDebit).
struct GlAmounts {
    double tranamt = 0;
    double taxamt = 0;
};
GlAmounts SummaryGlAmounts(const QString& TaxType, const QString& TaxCode, double Debit, double Credit, double TaxDebit, bool IsDebit);

// The summary sheet of Criteria's period on Query (the configured qrySumacq):
// the report-control values, the rows per sort order and tax code in work
// table 1, Query open on them. No rows: the no-data message.
BranchResult BuildSummarySheet(ReportHeadings& Headings, const ReportCriteria& Criteria, db::Query& Query,
                               const ui::Progress& Progress = {});

// The bad debts working sheet (4000820): the claims whose first tax period
// lies between the dates, on Query (the configured qryWorkbd).
BranchResult BuildBadDebtsSheet(ReportHeadings& Headings, const ReportCriteria& Criteria, db::Query& Query,
                                const ui::Progress& Progress = {});

// The capital goods adjustment report (4000925): every interval of the
// assets in the code range having an interval that contains the starting or
// the ending date, on Query (the configured qryCga).
BranchResult BuildCgaReport(ReportHeadings& Headings, const ReportCriteria& Criteria, db::Query& Query,
                            const ui::Progress& Progress = {});

// The credit/debit note working sheet (4000815) of the debtors' notes
// (Criteria.summary) or the creditors', with the referenced invoices'
// amounts, on Query (the configured qryWorkcdn).
BranchResult BuildNoteWorkingSheet(ReportHeadings& Headings, const ReportCriteria& Criteria, db::Query& Query,
                                   const ui::Progress& Progress = {});

// The transaction lists: by tax code of the range for purchases (4000860)
// and supplies (4000865), and of the transactions without tax code
// (4000870), on Query (the configured qryPurlist).
BranchResult BuildTransactionList(ReportHeadings& Headings, const ReportCriteria& Criteria, db::Query& Query,
                                  const ui::Progress& Progress = {});

}  // namespace gstanalysis
