#pragma once
// The GST-03 run: the tax-code checks, the tax worksheets of the period (the
// per-tax-code amounts `xsecomp`, the recovery rates `xirrcomp` and the
// output tax per industry `xouttax`), and the return with its TAP file.
// QtCore and the data layers only.

#include "reports/gst03.h"
#include "reports/reportrun.h"

#include <QDate>
#include <QString>

namespace db {
class Query;
}

namespace gst03 {

// The return period that holds Date: the submitted period (`gstsub`) that
// holds it; else the periods of `gstretnmonth` months that follow the last
// submitted one; else, with none submitted, the months from the first of
// Date's month.
void CurrentReturnPeriod(const QDate& Date, QDate& From, QDate& To);
// True when From and To are a whole return period's months long.
bool IsReturnPeriodLength(const QDate& From, const QDate& To);

// The first of "SR-0", "TX-0", "ZRL" and "ZP" missing from the tax codes;
// empty when all are there.
QString MissingTaxCode();
// "Tax code " + code + " not found in tax code table".
QString MissingTaxCodeMessage(const QString& Code);

// Works out the period's amounts per tax code (twelve month columns and the
// whole period), the recovery rates and the output tax per industry, and
// rewrites `xsecomp`, `xirrcomp` and `xouttax` with them. Work table 3 keeps
// the output tax of every industry code ("others" last); work table 1 is left
// holding the copy of `xsecomp`. True when at least one amount was added.
// Runs inside the caller's transaction when there is one. Engine errors
// reach the caller.
bool ComputeTaxWorksheets(const QDate& From, const QDate& To, const QString& DefaultMsic, const ui::Progress& Progress = {});

// What the return leaves for the dialog.
struct ReturnResult {
    BranchResult data;     // the rows to print, or the no-data message
    // The headings the return prints: its title in str1 and the month
    // columns' labels in sstr1 .. sstr12.
    ReportHeadings headings;
    QString tapFile;       // the full name of the TAP file; empty when none was made
    bool tapWritten = false;
    // The output tax of the period's delivery orders for future supply: in
    // the return's output tax (and its industry remainder) but posted to
    // no ledger, so the return's output tax exceeds the ledger's by it.
    double futureSupplyTax = 0;
};

// The output tax (on the output-tax codes) of the delivery orders for future
// supply dated in the period, cancelled ones left out.
double FutureSupplyOutputTax(const QDate& From, const QDate& To);

// The whole return of Criteria's period: the worksheets, the headings
// (published to the report-control row), the report rows appended to
// RowsQuery (a copy of qryGst03 the caller owns, opened on its own text),
// the TAP file in TapFolder, and work table 1 with the line's fields. The
// worksheets and work table 1 are written and read in one transaction. When
// it has data, ReturnQuery (the caller's copy of qryGst03ret) is open on
// work table 1 with the industry shares and `dotax`, the delivery orders'
// output tax (ReturnResult::futureSupplyTax). Engine errors reach the caller
// (nothing is kept).
ReturnResult BuildGst03Return(const ReportCriteria& Criteria, const QString& TapFolder, const QString& DefaultMsic,
                              db::Query& RowsQuery, db::Query& ReturnQuery, const ui::Progress& Progress = {});

}  // namespace gst03
