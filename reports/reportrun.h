#pragma once
// The middle of a report run of the print and list dialog: the criteria as
// the dialog read them, the user-log remarks, and the branch that builds the
// report's data for the Tag (report-control values, the rewrites of the
// report query's text, its parameters, its rows); then what a run leaves
// behind: documents marked printed. QtCore and the data layers only.

#include "platform/sys/progress.h"
#include "reports/reportconfig.h"
#include "services/reportcontrol.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace db {
class Query;
}

struct ReportCriteria {
    int tag = 0;
    QString caption;  // the dialog's caption
    // Ranges; blank ends are "!!" and "zz".
    QString start = QStringLiteral("!!"), end = QStringLiteral("zz");
    QString code1 = QStringLiteral("!!"), code2 = QStringLiteral("zz");  // edtCode1/2
    QString code3 = QStringLiteral("!!"), code4 = QStringLiteral("zz");  // edtCode3/4
    QString sp1 = QStringLiteral("!!"), sp2 = QStringLiteral("zz");
    QDate date1, date2;
    bool summary = false, taxformat = false, simple = false, byinv = true, bydate = false;
    int order = 0;  // rdgOrder: 0 debtor, 1 stock, 2 salesman
    QString action, desc;  // cboAction, edtDesc
    QStringList arpcodes;  // the debtor codes in the order entered
    // What the dialog shows.
    bool invoiceVisible = false, stockVisible = false, spVisible = false;
    bool dateVisible = false, startDateVisible = false, endDateVisible = false;
    bool summaryVisible = false;
    // Output: "PRINTER", "SCR" or "FILE: " + the name in capitals.
    QString output = QStringLiteral("SCR");
};

// A blank range end as the run reads it.
QString RangeStart(const QString& Typed);
QString RangeEnd(const QString& Typed);
// "Beginning" for "!!", "End" for "zz", else the code.
QString RangeWord(const QString& Code);
// Whether a number range was given (start not "!!" or end not "zz").
bool NumberRangeGiven(const ReportCriteria& Criteria);

// The user-log remarks of a run, from the visible groups only.
QString ReportLogRemarks(const ReportCriteria& Criteria);
// The user-log module: the caption, for the price table with its order.
QString ReportLogModule(const ReportCriteria& Criteria);

// What a branch reports: rows to print, or the message for no data.
struct BranchResult {
    bool ok = false;
    QString message;
    // The template the branch chose for its rows (a financial statement
    // picks it by its width); empty keeps the configured one.
    QString templateName = {};
};

// Builds the report data on Query (a query the caller owns, its text
// already the configured one) by the routine Config.branch names: the
// headings, published to the report-control row, the text changes, the
// parameters, the rows. Engine errors reach the caller. Headings receives
// the headings published.
BranchResult BuildReportData(const ReportConfig& Config, const ReportCriteria& Criteria, db::Query& Query,
                             const ui::Progress& Progress = {}, ReportHeadings* Headings = nullptr);

// One run of the print and list dialog's report. It owns its query: a copy
// of the configured report query (its database, the text the configuration
// gives it and its parameters' values) that the branch rewrites at will, so
// that no query of the data modules changes for a run and nothing has to
// be put back afterwards. The report prints from query(); further
// statements the report reads (a detail, the return's line) are copies the
// run owns in the same way, each under the pipeline name that reads it.
class ReportRun {
public:
    ReportRun(db::Query& Configured, const QString& Sql);
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    db::Query& query() { return *query_; }
    // A copy of Configured with the text Sql, read through Pipeline.
    db::Query& addQuery(const QString& Pipeline, db::Query& Configured, const QString& Sql);
    // The further query read through Pipeline (any letter case); nullptr
    // when the run has none.
    db::Query* queryFor(const QString& Pipeline) const;
    // The headings the report prints, once build() has run.
    const ReportHeadings& headings() const { return headings_; }
    // BuildReportData on the run's own query.
    BranchResult build(const ReportConfig& Config, const ReportCriteria& Criteria, const ui::Progress& Progress = {});

private:
    std::unique_ptr<db::Query> query_;
    std::vector<std::pair<QString, std::unique_ptr<db::Query>>> further_;
    ReportHeadings headings_;
};

// The document print's statement changes: "a.do4supp," removed for the
// prints without the delivery column, " and a.fromcsn " for invoices
// printed from consignment sales.
QString DocumentPrintSql(const ReportConfig& Config, const QString& Sql, const QString& ModeWord);

// The asset transaction list reads the transactions the manager lists:
// Sql (the manager's statement) is saved as this workstation's scratch
// table, whose name goes into the report dialog's work-table slot.
void SaveAssetTransactionList(const QString& Sql);

// Marks the documents of the range printed in the configuration's printed
// table (the invoice print also its delivery orders when DeliveryOrder, and
// the consignment sales of the invoices when printed from consignment
// sales). Nothing for a configuration without a printed table.
void MarkDocumentsPrinted(const ReportConfig& Config, const QString& Start, const QString& End, bool DeliveryOrder,
                          bool FromCsnSales);

// The output device for a file name: "PDFFile" when the lower-case name
// holds ".pdf", else "ExcelFile".
QString FileDeviceFor(const QString& FileName);

// Deletes the user-log rows logged up to Limit; the number deleted. Engine
// errors reach the caller (nothing is deleted).
int ClearUserLogUpTo(const QDateTime& Limit);
