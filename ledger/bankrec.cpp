/*
 * Bank reconciliation over the gledger rows of one bank account. ExtractBankRec loads the rows,
 * and each row holds both its cleared flag and date and the copies last read or saved. The tick
 * and clear functions change only the in-memory flags and dates. SaveBankRec writes the rows whose
 * changed() is true, then updates those saved copies. BankRecStatementData fills a scratch table
 * with the outstanding items and works out the book and bank balances in whole cents.
 */
#include "ledger/bankrec.h"

#include "core/globals.h"
#include "core/literal.h"
#include "platform/db/database.h"
#include "platform/db/cursor.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds half away from zero. For example, -0.125 becomes -12.5 and then -13 cents, and a sum such
// as 0.1 + 0.2 becomes 30 cents.
qint64 cents(double v) { return std::llround(v * 100.0); }

}  // namespace

int FindBankAccount(const QString& Code)
{
    // An empty code returns 0 without a query. A result of 0 always means no account was found.
    if (Code.isEmpty()) return 0;
    const db::Result r = cdata::select(S("select record, glcode from glac where glcode=:cCode"), {{S("cCode"), Code}});
    for (const db::Row& row : r.rows) {
        // Only a code equal character for character is accepted, whatever rows the engine's
        // comparison returns.
        if (row.value(1).toString() == Code) return row.value(0).toInt();
    }
    return 0;
}

QList<BankRecRow> ExtractBankRec(int GlRecNo, const QDate& From, const QDate& To, BankRecStatus Status,
                                 const ui::Progress& Progress)
{
    // Includes uncleared rows dated before From as well as every row within the range, so items
    // left over from earlier periods still appear. The Status clauses then narrow the result.
    QString where =
        S(" from gledger where glrecno=:nGlrecno and "
          "((trandate between :dDate1 and :dDate2) or (trandate<:dDate1 and not cleared)) ");
    if (Status == BankRecStatus::Cleared) where += S(" and cleared ");
    if (Status == BankRecStatus::Uncleared) where += S(" and not cleared ");
    const QVariantMap params{{S("nGlrecno"), GlRecNo}, {S("dDate1"), From}, {S("dDate2"), To}};
    // The gauge needs the count first; nobody watching, nobody pays for it.
    const int total = Progress.connected() ? cdata::scalar(S("select count(*)") + where, params).toInt() : 0;
    Progress.position(0, total);
    // A missing debit or credit counts as 0. Sorting by date and then by record gives the same
    // order on every run.
    const QString sql = S("select record, trandate, tranno, addref, coalesce(debit, 0.00) - coalesce(credit, 0.00) as "
                          "amt, debit, credit, cleared, sdesc, cleardate, tranrecno") +
                        where + S("order by trandate, record");
    QList<BankRecRow> rows;
    db::Cursor c(cdata::database(), sql, params);
    while (c.next()) {
        BankRecRow r;
        r.record = c.value(0).toLongLong();
        r.trandate = c.value(1).toDate();
        r.tranno = c.value(2).toString();
        r.addref = c.value(3).toString();
        // Only amt is rounded to the cent; debit and credit are kept as read.
        r.amt = static_cast<double>(cents(c.value(4).toDouble())) / 100.0;
        r.debit = c.value(5).toDouble();
        r.credit = c.value(6).toDouble();
        r.cleared = c.value(7).toBool();
        r.sdesc = c.value(8).toString();
        r.cleardate = c.value(9).toDate();
        r.tranrecno = c.value(10).toInt();
        // The saved copies begin equal to the row as read, so nothing counts as changed until the
        // user ticks or clears a row.
        r.savedCleared = r.cleared;
        r.savedCleardate = r.cleardate;
        rows << r;
        Progress.position(static_cast<int>(rows.size()), total);
    }
    return rows;
}

void TickBankRecRow(BankRecRow& Row)
{
    // Unticking empties the clear date. Ticking leaves the date as it was, which may still be
    // empty.
    Row.cleared = !Row.cleared;
    if (!Row.cleared) Row.cleardate = QDate();
}

// Unlike TickBankRecRow, this leaves the clear date untouched either way.
void ToggleBankRecRow(BankRecRow& Row) { Row.cleared = !Row.cleared; }

void ClearAllBankRec(QList<BankRecRow>& Rows)
{
    // The clear dates are left as they were. UnclearAllBankRec, by contrast, empties them.
    for (BankRecRow& r : Rows) r.cleared = true;
}

void UnclearAllBankRec(QList<BankRecRow>& Rows)
{
    for (BankRecRow& r : Rows) {
        r.cleared = false;
        r.cleardate = QDate();
    }
}

SaveResult SaveBankRec(QList<BankRecRow>& Rows, const ui::Progress& Progress)
{
    Progress.step(S("Saving..."));
    const int total = static_cast<int>(Rows.size());
    int done = 0;
    Progress.position(0, total);
    // The gauge moves on for every row, including rows skipped as unchanged, so it always ends at
    // the total.
    const SaveResult saved = RunSave(S("SaveBankRec"), [&] {
        for (const BankRecRow& r : std::as_const(Rows)) {
            Progress.position(++done, total);
            if (!r.changed()) continue;
            // An invalid date is written as NULL instead of being bound as a parameter.
            if (r.cleardate.isValid())
                cdata::execute(S("update gledger set cleared=:lCleared, cleardate=:dCleardate where record=:nRecord"),
                               {{S("lCleared"), r.cleared}, {S("dCleardate"), r.cleardate}, {S("nRecord"), r.record}});
            else
                cdata::execute(S("update gledger set cleared=:lCleared, cleardate=NULL where record=:nRecord"),
                               {{S("lCleared"), r.cleared}, {S("nRecord"), r.record}});
        }
    });
    // After a failure the saved copies are left alone, so every row still counts as changed and a
    // retry writes it again.
    if (!saved.saved()) return saved;
    for (BankRecRow& r : Rows) {
        r.savedCleared = r.cleared;
        r.savedCleardate = r.cleardate;
    }
    return saved;
}

void CloseBankRec(const QString& Caption, const QString& Code, const QDate& From, const QDate& To, bool Changed)
{
    db::Transaction tx(cdata::database());
    // The statement has no where clause, so every prefer row receives the code and the dates.
    cdata::execute(S("update prefer set defcode4recon=:cCode, defdate1recon=:dDate1, defdate2recon=:dDate2"),
                   {{S("cCode"), Code}, {S("dDate1"), From}, {S("dDate2"), To}});
    if (Changed)
        WriteUserLog(Caption, S("BANKREC"),
                     Code + S(", Dates: ") + From.toString(S("dd/MM/yyyy")) + S(" To ") + To.toString(S("dd/MM/yyyy")));
    CommitSave(tx);
}

QString BankRecStatementTable()
{
    // Double-quoted because it is used as a table name in the SQL text.
    return QLatin1Char('"') + Settings[slot::ScratchName1 + 1].toString() + QLatin1Char('"');
}

BankRecStatement BankRecStatementData(int GlRecNo, const QDate& EndDate)
{
    BankRecStatement s;
    const QVariantMap params = {{S("nGlrecno"), GlRecNo}, {S("dDate2"), EndDate}};
    // Added in cents: a sum of Float amounts could end a few
    // hundred-millionths away from the balance the statement prints.
    qint64 balance = 0;
    {
        // The book balance is every posting up to EndDate, cleared or not, added in whole cents.
        db::Cursor c(cdata::database(),
                     S("select coalesce(debit, 0.00) - coalesce(credit, 0.00) as amt from gledger where "
                       "glrecno=:nGlrecno and trandate<=:dDate2 "),
                     params);
        while (c.next()) balance += cents(c.value(0).toDouble());
    }
    s.bookBalance = static_cast<double>(balance) / 100.0;

    // The items: payments (A) before receipts (B), each by date; rows of one
    // date keep their posting order, so the statement is the same each run.
    const QString table = BankRecStatementTable();
    // Outstanding items are rows not cleared, or cleared after EndDate. Negative amounts are
    // grouped 'A' and the rest 'B', and rowid keeps this insertion order.
    cdata::execute(S("select trandate, tranno, addref, coalesce(debit, 0.00) - coalesce(credit, 0.00) as amt, "
                     "if(coalesce(debit, 0.00) - coalesce(credit, 0.00)<0.00,'A', 'B') as grpbreak, \"sdesc\", "
                     "False as lastrec into ") +
                       table +
                       S(" from gledger where glrecno=:nGlrecno and trandate<=:dDate2 and (not cleared or (cleared "
                         "and cleardate>:dDate2)) order by grpbreak, trandate, record"),
                   params);
    s.itemCount = cdata::scalar(S("select count(*) from ") + table).toInt();
    // The last row is flagged lastrec. With no items, one 'NoTran' row of 0.00 dated ProgramDate
    // is added instead, while itemCount stays 0.
    if (s.itemCount > 0)
        cdata::execute(S("update ") + table + S(" set lastrec=True where rowid=(select max(rowid) from ") + table +
                       S(")"));
    else
        cdata::execute(S("insert into ") + table +
                           S(" (trandate, tranno, addref, amt, grpbreak, sdesc, lastrec) values (:dDate, 'NoTran', '', "
                             "0.00, 'A', '', True)"),
                       {{S("dDate"), ProgramDate}});

    qint64 uncleared = 0;
    db::Cursor c(cdata::database(),
                 S("select trandate, tranno, addref, amt, grpbreak, sdesc, lastrec from ") + table +
                     S(" order by rowid"));
    while (c.next()) {
        BankRecItem i;
        i.trandate = c.value(0).toDate();
        i.tranno = c.value(1).toString();
        i.addref = c.value(2).toString();
        const qint64 amount = cents(c.value(3).toDouble());
        i.amt = static_cast<double>(amount) / 100.0;
        i.grpbreak = c.value(4).toString();
        i.sdesc = c.value(5).toString();
        i.lastrec = c.value(6).toBool();
        uncleared += amount;
        s.items << i;
    }
    // Bank balance equals book minus outstanding. For example, a book balance of 1000.00 with
    // items of -250.00 and +100.00 gives uncleared -150.00 and a bank balance of 1150.00. The
    // placeholder row adds nothing.
    s.bankBalance = static_cast<double>(balance - uncleared) / 100.0;
    return s;
}
