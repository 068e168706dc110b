#pragma once
// The general-ledger opening balances and, saved with them, the debtors' and
// creditors' opening invoices. The three working lists (qryGlob, qryArob,
// qryApob) are edited in memory; one save writes what changed in them to the
// opening rows of `gledger`, `arledger` and `apledger` in one transaction.

#include "platform/sys/progress.h"
#include "services/childrows.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"

#include <QDate>
#include <QString>

namespace db {
class DataSet;
}

// How a status panel is painted.
enum class PanelColour { Lime, Yellow, Silver };

struct PanelStatus {
    QString text;
    PanelColour colour = PanelColour::Lime;
};

// The rounded total of debits minus the rounded total of credits of the GL
// list.
double GLListDifference(db::DataSet& GlList);
// "GL DR=GL CR" (lime) when D is 0, else "GL DR>: " or "GL CR>: " and D with
// thousands separators (yellow).
PanelStatus GLBalanceStatus(double D);

// The opening amount (`amt`) of the first GL row of the account type ("DL",
// "CL"); 0 when there is none.
double ControlAccountAmount(db::DataSet& GlList, const QString& GLType);
// Whether the GL list holds a row of the account type.
bool HasControlAccount(db::DataSet& GlList, const QString& GLType);
// The control panel of the debtors ("DL") or creditors ("CL"): with a
// control amount or invoices, "DL OB=GL Ctrl" (lime) when both agree to the
// cent, else "DL Diff: " + the difference (yellow); otherwise "No DL OB"
// (silver).
PanelStatus LedgerControlStatus(const QString& Prefix, double ControlAmount, double InvoiceTotal, bool HasInvoices);

// The amount a new GL row proposes: what balances the list again, 1.00 when
// it balances already.
double ProposedOpeningAmount(double D);

// The first day of the current fiscal year: 01/month/year.
QDate FirstFiscalDate(int FiscalMonth1, int CurrentYear);
// The OB date's check: "" when it passes.
QString CheckOpeningDate(const QDate& ObDate, const QDate& FiscalStart);

// Where the GL opening rows stand when the window opens. Until a year-end
// closing is recorded every GL opening row carries the OB date, which starts
// as the first day of the current fiscal year. Once one is recorded the
// rows keep the date they carry (the balances a closing brought forward,
// dated the day the books open on; the openings of a year kept, dated in
// it): the window starts on that date (the latest, should they differ), and
// only an OB date moved from it moves them.
struct OpeningDateRule {
    QDate fiscalStart;             // the latest OB date the preferences allow
    QDate proposed;                // the date the window starts on
    bool keepsRowDates = false;    // a closing is recorded and there are GL opening rows
    QVector<QDate> rowDates;       // the dates the stored GL opening rows carry
};
OpeningDateRule ReadOpeningDateRule(const QDate& FiscalStart);
// The OB date's check under the rule: the rows' own date passes (nothing
// moves); any other date must pass CheckOpeningDate, must not lie in a
// period the recorded closings shut ("Date cannot be earlier than ..."), and
// must not move a row dated there ("Changes not allowed for transactions
// with dates earlier than ...").
QString CheckOpeningDate(const QDate& ObDate, const OpeningDateRule& Rule);

// Why an opening row dated Date may not take Step (a change or a removal):
// the recorded closings shut its period. Empty when it may, and for a row
// not yet stored (no date).
QString OpeningRowRefusal(ClosedPeriodStep Step, const QDate& Date, const ClosedYear& Closed);
QString OpeningRowRefusal(ClosedPeriodStep Step, const QDate& Date);
// The same for every row of a working list (by its `trandate`), the first
// refused: a step that takes the whole list with it (the control account's
// row deleted, which empties its ledger's list).
QString OpeningListRefusal(ClosedPeriodStep Step, db::DataSet& List);

// The three lists as the window read them when it opened, with the OB date
// it started on: its save is held against them.
struct OpeningBalancesAsRead {
    cdata::ChildRows gl, ar, ap;
    QDate obDate;
};
OpeningBalancesAsRead ReadOpeningBalances(db::DataSet& GlList, db::DataSet& ArList, db::DataSet& ApList,
                                          const QDate& ObDate);

// Writes the three lists in one transaction on "MyData", each held against
// its rows as read (AsRead), row by row: the rows this window added, changed
// or removed are written, and what another workstation saved meanwhile in
// other rows stays; a row changed or removed here that another workstation
// changed or removed meanwhile refuses the save (SaveOutcome::Changed).
// New GL opening rows go in with ObDate and type "GLOB"; every GL opening
// row takes ObDate until a year-end closing is recorded, and after one only
// when ObDate was moved from the date the window started on (AsRead.obDate).
// New party rows go in with their own dates and type "OB"; opening invoices
// of a party that is gone are dropped. Nothing dated in a period the
// recorded closings shut is added, changed, moved or removed: such a step
// refuses the whole save (SaveOutcome::Refused, naming the row and the day
// the books open on), judged inside the transaction. The user
// log records it (Module, "UPDATE"; the party modules with "OPENBAL" when
// they have rows), and every invoice whose open amount no longer matches its
// rows is recomputed. Nothing is written when any step fails; the result
// says why, or, saved, carries CommitSave's note. Progress is told each step
// and the gauge, which moves per row written.
SaveResult SaveOpeningBalances(db::DataSet& GlList, db::DataSet& ArList, db::DataSet& ApList,
                               const OpeningBalancesAsRead& AsRead, const QDate& ObDate, const QString& Module,
                               const ui::Progress& Progress = {});

// The debtors' and creditors' opening invoices.

// "Control=Total" (lime) when the control amount and the list total agree
// to the cent, else the difference with thousands separators (yellow).
PanelStatus PartyControlStatus(double ControlAmount, double ListTotal);

// The first debtor (Ledger "ar") or creditor: record, code and name; record
// 0 when there is none.
struct PartyRef {
    int record = 0;
    QString code, name;
};
PartyRef FirstParty(const QString& Ledger);
// The party with that code, or record 0.
PartyRef FindParty(const QString& Ledger, const QString& Code);
