#pragma once
// The report-control record `repctrl` that report templates read for their
// headings, the report variables ReportParams behind it, each user's last
// report dates (`repdate`) and export file names (`defefile`), and the checks
// and names around printing.

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <array>

// The headings a report's templates read from its report-control row, by
// the row's column names: the report's key, the program and report dates,
// the two title lines, a number, two switches, the numbered texts (column
// labels and extra lines) and two amounts.
struct ReportHeadings {
    QString reportname;
    QDate prgdate, repdate;
    QString str1, str2;
    int int1 = 0;
    bool bool1 = false, bool2 = false;
    std::array<QString, 25> sstr;  // sstr0 .. sstr24
    double float1 = 0, float2 = 0;
};

// The headings the report variables hold now.
ReportHeadings CurrentReportHeadings();

// Puts Headings into the report variables (the company's name and number
// and the module list stay) and shows them in the report-control query's
// row when that query is open. Nothing is written: a template reads its
// headings from memory (ReportControlRow).
void PublishReportHeadings(const ReportHeadings& Headings);

// PublishReportHeadings, and the report-control row written
// (WriteReportControl), for the readers that read it back from the table:
// the trend chart, the bank reconciliation statement and the GAF listing.
void SaveReportHeadings(const ReportHeadings& Headings);

// The report-control row a template reads for Headings, by column name in
// lower case, each value as the `repctrl` row holds it: the company name
// and number in capitals and the module list from the report variables,
// the printing user from CurrentUserName.
QVariantMap ReportControlRow(const ReportHeadings& Headings);

// ReportParams back to their starting values: texts empty but sstr10 (the
// current user's name), both dates the program date, numbers 0, flags False,
// prgmodule the module list of Settings[slot::ModuleList]. The company name and number
// (items 1 and 36) stay.
void ClearReportVariables();

// Writes the 38 report variables into the `repctrl` row of the report name
// (item 0), creating the row when there is none; the company name and number
// in capitals. The report-control query (qryRepctrl), when open, shows the
// values at once. Engine errors reach the caller.
void WriteReportControl();

// The user's date range last chosen for a report (`repdate`); without one the
// first of the program date's month to the program date. User and Module are
// kept to the table's 10 characters.
void SaveReportDates(const QString& User, const QString& Module, const QDate& DateFrom, const QDate& DateTo);
void LoadReportDates(const QString& User, const QString& Module, QDate& DateFrom, QDate& DateTo);

// The current user's export file name last chosen for a report (`defefile`);
// nothing is saved, and the name loaded is empty, while no user is logged in.
void SaveExportFileName(const QString& Module, const QString& FileName);
void LoadExportFileName(const QString& Module, QString& FileName);

// FileName := Name's file name in capitals without the part from its last
// "." on, then ".XLSX" for Kind 2 (Excel output is written as .xlsx) and
// ".PDF" otherwise; the folders in front of it keep their case.
void MakeExportFileName(const QString& Name, int Kind, QString& FileName);

// Msg := the file + " for user " + the user's name for the first user (in
// name order) whose signature file is set but missing (a name without an
// extension is also looked for with ".jpg"); empty when none is missing.
// Printing is refused with "Signature file " + Msg + " could not be located".
void FindMissingSignatureFile(QString& Msg);

// Shown := Name with every "&" doubled, when it holds "&" and no "&&" (a
// single "&" would mark an access key in a caption); Shown also becomes the
// company name of the reports (ReportParams item 1).
void SetCompanyName(const QString& Name, QString& Shown);
// The company name the reports, exports and mails head their pages with:
// the name as it was typed (SetCompanyName's "&&" undone).
QString ReportCompanyName();
