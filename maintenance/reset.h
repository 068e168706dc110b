#pragma once
// The reset of the data files: the transactions and ledgers always, the
// master codes of the groups chosen, the preferences, users, batches and
// logs; then the default rows of every empty table. One transaction, so a
// reset that fails part-way empties nothing.

#include "platform/sys/progress.h"

#include <QString>
#include <QStringList>

struct ResetOptions {
    bool glCodes = true;     // "Reset &GL Codes/Type"
    bool arCodes = true;     // "Reset &Debtor Codes"
    bool apCodes = true;     // "Reset &Creditor Codes"
    bool stockCodes = true;  // "Reset S&tock Codes"
    bool misc = true;        // "Reset &Locations, Industry Codes, etc." (only with the debtor codes)
    bool any() const { return glCodes || arCodes || apCodes || stockCodes || misc; }
};

// The scripts of the five groups in the order they run (general ledger,
// debtors, creditors, stock, miscellaneous), each a "delete from " statement
// per table, the option's tables first; the stock script without its option
// begins with "update stokdat set qtyonhand=0; ". The locations script, when
// chosen, follows as a sixth.
QStringList ResetScripts(const ResetOptions& Options);

// The confirmation number: 0 to 999998 as six digits.
QString DrawResetNumber();

// Runs the scripts and puts the default rows back (OpenTables "all"), all in
// one transaction on "MyData", with the company folder marked under
// maintenance meanwhile. False when anything failed (nothing changed); when
// another workstation holds the folder's mark, or has the company open,
// nothing runs and Refusal (when given) is the text naming its job and
// workstation, or the workstations that have the company open. Progress: a step as
// each group begins ("Resetting GL Tables...") and before the default rows
// ("Setting Up Initial Values..."), the position the groups done out of 5
// (general ledger, debtors, creditors, stock, miscellaneous).
bool RunReset(const ResetOptions& Options, const ui::Progress& Progress = {}, QString* Refusal = nullptr);
