#pragma once
// The main window's caption and status texts, the display formats of unit
// prices and quantities, bracketed negatives, document status texts, the GST
// taxable period of a date and the GST-lock date.

#include <QDate>
#include <QString>

#include <functional>

namespace db {
class DataSet;
}

// The main window installs these; without them nothing is shown.
// SetApplicationTitleHook: the application's title. SetMainCaptionHook: the
// main window's caption. SetStatusPanelHook: the text of a panel of the
// main window's status bar (0 folder and user, 1 program date), with its
// background colour as 0xRRGGBB when one is given (a negative value leaves
// the colour as it is).
extern std::function<void(const QString& Title)> SetApplicationTitleHook;
extern std::function<void(const QString& Caption)> SetMainCaptionHook;
extern std::function<void(int Panel, const QString& Text, qint64 Color)> SetStatusPanelHook;

// The program title, "VELTA Ledgro+".
inline const QString ProgramTitle = QStringLiteral("VELTA Ledgro+");
// The sky blue behind the folder and user in the status bar.
constexpr qint64 StatusFolderColor = 0xA6CAF0;

// Title "VELTA Ledgro+"; caption: the title, " ", the program version, " - "
// and CompanyName in capitals; status panel 0 with the folder of "MyData".
void UpdateMainCaption(const QString& CompanyName);
// Panel 0: "Current Directory: " + the company folder in capitals +
// ". User: " + the current user, on sky blue; panel 1: the program date.
void UpdateStatusBar();
// Panel 0 with another user's name (while a login is under way).
void ShowFolderAndUser(const QString& UserName);
// Panel 1: the program date as dd/mm/yyyy.
void ShowProgramDate();

// The display format of a number of decimals: 0 "#,0;-#,0" up to 4
// "#,0.0000;-#,0.0000" (also for more than 4 and for less than 0); the edit
// format is the same without the thousands separators.
QString NumberDisplayFormat(int Decimals);
// Format := the display format of Decimals, which every unit-price and
// unit-cost field of the data modules then shows (and the edit format
// without ","): stock items' base prices and costs, the unit amounts of
// stock receipts, adjustments, movements and opening stock, and the unit
// prices of the document lines.
void ApplyPriceFormat(int Decimals, QString& Format);
// The same for the quantity fields (stock levels of the items, the
// quantities of stock receipts, adjustments, movements, opening stock and
// document lines).
void ApplyQuantityFormat(int Decimals, QString& Format);

// A text holding "-" without its "-" signs and in brackets; others as they are.
void FormatNegativeInBrackets(const QString& Text, QString& Result);
// "Lck ", "Can ", "Prn " for the current row's `locked`, `cancelled` and
// `printed`, those that apply joined with " | "; empty when none does.
void GetDocumentStatusText(db::DataSet& Document, QString& Text);

// The GST taxable period holding Date: the submitted period (`gstsub`) that
// contains it, else from the first of Date's month to the end of the month
// `gstretnmonth` - 1 months later (a length below 1 counts as 1 month).
void GetGSTPeriod(QDate& DateFrom, QDate& DateTo, const QDate& Date);
// The end of the latest submitted GST period (by start date); 31/12/1980
// when none is recorded.
QDate GetGSTLockDate();
// True while the GST lock is on (Settings[slot::GstLockOn]) and Date is on or before
// the GST-lock date (slot::GstLockDate); Msg is then the refusal "Date must be after
// the last GST ending tax period of " + the lock date.
bool IsGSTLocked(const QDate& Date, QString& Msg);
