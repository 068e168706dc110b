#pragma once
// The audit drill-down: the posted rows of a GL code, debtor, creditor or
// stock item over a date range with their balance, and the source document
// of a row opened in the form where it was entered.

#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace db {
class Query;
}

enum class DrillLedger { GL, DL, CL, SL };

struct DrillCode {
    qint64 record = 0;
    QString code, name;
};

// The statement of the ledger's code list: record, code and name (and the
// GL type for GL codes) of every row, in code order.
QString DrillCodeListSql(DrillLedger Ledger);
// Opens the ledger's code list in List, the query the lookup dialog shows
// while the drill-down is open (F2 then offers these codes), and returns
// its codes in its order. OwnSql is List's own text, put back for GL codes.
QVector<DrillCode> OpenDrillCodeList(db::Query& List, DrillLedger Ledger, const QString& OwnSql);
// The ledger rows of the code's record dated within the range, by date.
db::Result DrillRows(DrillLedger Ledger, qint64 Record, const QDate& From, const QDate& To);
// GL: debits less credits; stock: `netamt` positive for rows brought in,
// negative otherwise; 0 for the party ledgers.
double DrillBalance(DrillLedger Ledger, const db::Result& Rows);
// The row types whose documents open: GLTRAN, INV, ARCN, ARDN, APINV,
// APCN, APDN, STADJ.
bool DrillOpenable(const QString& TranType);
// A row of another type (not empty): an opening balance for the user.
bool DrillOpeningBalance(const QString& TranType);
// 01/`fiscalmonth1`/`currentyear` of the preferences.
QDate DrillFiscalYearStart();

// The form and Tags of a row type.
struct DrillTarget {
    QString form;
    int changeTag = 0, displayTag = 0;
};
DrillTarget DrillTargetFor(const QString& TranType);

// The way to a row's document. On success the document's header query of
// the data module is limited to that one document and batch and open, the
// batch slots 25 to 30 are set; otherwise message says why (a warning, or an
// error when error is set). restore() puts the query's text back. A change
// of a row dated before FiscalStart (unless AllowPreviousYear) or in a
// closed period (CheckClosedPeriod, whatever the preferences say) is
// refused: "Changes not allowed for transactions with dates earlier than "
// + the first open day. So is a change of a document whose stored lines
// move stock dated up to the latest stock consolidation, in the same words
// (StoredSourceClosedPeriodOpensOn, as the document managers judge it).
struct DrillDocument {
    QString message;
    bool error = false;
    QString form;
    int tag = 0;
    db::Query* query = nullptr;
    QString savedSql;
    bool ok() const { return message.isEmpty() && query; }
    void restore();
};
DrillDocument PrepareDrillDocument(const QString& TranType, qint64 TranRecNo, qint64 BatchRecNo, const QDate& TranDate, bool Change,
                                   const QDate& FiscalStart, bool AllowPreviousYear);
