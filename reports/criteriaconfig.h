#pragma once
// What the criteria dialog TfrmRepdlgr shows and prints for each module
// code in its Tag: caption, template, default export file, the code range
// with its lookup, the dates, the criteria switches with their captions and
// first states, and the report's data set and pipeline. The rows are data.

#include "reports/reportconfig.h"

#include <QString>
#include <QVector>

#include <optional>

enum class CriteriaDates { Both, AsAt, Hidden };

// When closing the dialog keeps its dates for the next opening: when the
// ending date shows and the dates are valid, always, or never (dates that
// follow the fiscal year).
enum class DateMemory { WhenValid, Always, Never };

// Which routine extracts a report's rows when the dialog prints: the party
// ledgers, statement and ageing; the letters, labels, balances, outstanding
// invoices, GST status lists and barcodes; the stock movement and valuation
// and the expense limits; the other lists; the GL reports; or the plain path
// that opens the report's own data set with the range and dates bound (a
// Tag without a row).
enum class ReportFamily { Ledger, Party, Stock, List, Gl, Plain };

// One criteria control: shown, its caption and first state.
struct CriteriaSwitch {
    bool shown = false;
    QString caption;
    bool checked = false;
};

struct CriteriaConfig {
    int tag = 0;
    ReportFamily family = ReportFamily::Plain;
    QString caption;
    QString templateName = QStringLiteral("repDlgr.rtm");
    QString defaultFileName = QStringLiteral("DLEDGER.PDF");
    QString rangeTitle = QStringLiteral("Selection Ranges");
    bool codeShown = true;
    QString codeCaption = QStringLiteral("Debtor Codes (Press F2 To Select)");
    int lookup = 9800000;
    bool singleCode = false;  // only the starting code, labelled "&Select:"
    CriteriaDates dates = CriteriaDates::Both;
    QString dateCaption = QStringLiteral("Dates");
    DateMemory dateMemory = DateMemory::WhenValid;
    bool criteriaShown = false;
    CriteriaSwitch zero, unpaid, orderbyinv, summary, bydays;
    bool unpaidHiddenChecked = false;  // chkUnpaid checked though hidden
    bool remarksShown = false;
    bool gltypeShown = false;
    bool linesShown = false;
    bool remindShown = false;
    QString printerCaption = QStringLiteral("P&rinter");
    bool refreshNotice = false;
    QString reportQuery = QStringLiteral("qryDlgr");
    bool reportQueryModule3 = false;
    QVector<SqlReplacement> replacements;  // the run's rewrites of the query's text
    QString pipeline = QStringLiteral("pDbdlgr");
    int passes = 1;
    // Printed through the report container's trend report, whose group
    // header charts each account's months.
    bool trendChart = false;
};

// Every Tag of the dialog, ascending.
QVector<int> CriteriaTags();
// The configuration of a Tag; EmailOn is the preference emailyes (it adds
// the mailing switches of the statement). FirstFiscal is the dialog's first
// fiscal date as text for the group report's caption.
std::optional<CriteriaConfig> CriteriaConfigFor(int Tag, bool EmailOn = false, const QString& FirstFiscal = QString());
// The template of the ageing by days or by months, and of the stock data
// list in detail or in summary.
QString AgeingTemplate(bool ByDays);
QString StockListTemplate(bool Detailed);
