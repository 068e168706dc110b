/*
 * Works out the status panels and the date checks of the opening-balance window, and saves its
 * three lists (GL, debtors, creditors). The status helpers sum or scan a list through
 * openinglist::forEachRow and turn the result into a coloured PanelStatus. The date helpers
 * compare the OB date with the fiscal start and with the periods the recorded closings shut.
 * SaveOpeningBalances compares each list with the rows ReadOpeningBalances captured and judges
 * every change against the closings. It then writes the GL rows and the debtor and creditor rows,
 * and recomputes the invoices' open amounts. ReadOpeningBalances therefore has to be called when
 * the lists are loaded, and its result kept for the save.
 */
#include "masters/glopening.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "services/companydata.h"
#include "masters/openinglists.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "services/arap_posting.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <exception>
#include <tuple>

namespace {

// Two decimals with thousands separators and a leading minus for negatives, e.g. 1234.5 gives
// 1,234.50 and -1234.5 gives -1,234.50.
QString thousands(double Value) { return FormatFloat(QStringLiteral("#,0.00;-#,0.00"), Value); }

QString partyTableOf(const QString& Ledger)
{
    // Any ledger other than "ar" is taken as the creditors' table.
    return Ledger == QLatin1String("ar") ? QStringLiteral("ardata") : QStringLiteral("apdata");
}

}  // namespace

double GLListDifference(db::DataSet& GlList)
{
    double debit = 0.0, credit = 0.0;
    openinglist::forEachRow(GlList, [&](const openinglist::FieldReader& Value) {
        debit += Value(QStringLiteral("debit")).toDouble();
        credit += Value(QStringLiteral("credit")).toDouble();
    });
    return RoundDecimals(2, RoundDecimals(2, debit) - RoundDecimals(2, credit));
}

PanelStatus GLBalanceStatus(double D)
{
    // A difference of zero to the cent shows lime. Otherwise the sign picks DR> or CR> and the
    // amount is shown signed, e.g. -12.5 gives "GL CR>: -12.50" in yellow.
    if (RoundDecimals(2, D) == 0.0) return {QStringLiteral("GL DR=GL CR"), PanelColour::Lime};
    return {QStringLiteral("GL ") + (D > 0 ? QStringLiteral("DR>") : QStringLiteral("CR>")) + QStringLiteral(": ") +
                thousands(D),
            PanelColour::Yellow};
}

double ControlAccountAmount(db::DataSet& GlList, const QString& GLType)
{
    double amount = 0.0;
    bool found = false;
    openinglist::forEachRow(GlList, [&](const openinglist::FieldReader& Value) {
        // Only the first row whose trimmed gltype matches counts, and later rows of that type are
        // skipped. Without a match the amount is 0, so a result of 0 cannot tell "no row" from
        // "zero balance".
        if (found || Value(QStringLiteral("gltype")).toString().trimmed() != GLType) return;
        found = true;
        amount = Value(QStringLiteral("debit")).toDouble() - Value(QStringLiteral("credit")).toDouble();
    });
    return amount;
}

// Tells a control row with a zero balance apart from no control row at all, which
// ControlAccountAmount cannot.
bool HasControlAccount(db::DataSet& GlList, const QString& GLType)
{
    bool found = false;
    openinglist::forEachRow(GlList, [&](const openinglist::FieldReader& Value) {
        if (Value(QStringLiteral("gltype")).toString().trimmed() == GLType) found = true;
    });
    return found;
}

PanelStatus LedgerControlStatus(const QString& Prefix, double ControlAmount, double InvoiceTotal, bool HasInvoices)
{
    // Silver "No ... OB" only when there is neither a control amount nor any invoice; a zero
    // control amount with invoices goes on to the comparison.
    if (ControlAmount == 0.0 && !HasInvoices) return {QStringLiteral("No ") + Prefix + QStringLiteral(" OB"), PanelColour::Silver};
    if (RoundDecimals(2, ControlAmount) == RoundDecimals(2, InvoiceTotal))
        return {Prefix + QStringLiteral(" OB=GL Ctrl"), PanelColour::Lime};
    // The difference is control minus invoices, e.g. a control of 500 and invoices of 450 give the
    // prefix followed by " Diff: 50.00".
    return {Prefix + QStringLiteral(" Diff: ") + thousands(ControlAmount - InvoiceTotal), PanelColour::Yellow};
}

// Offers the amount that would balance the list, e.g. D = 250.00 gives -250.00. When D is zero to
// the cent, 1.0 is offered instead.
double ProposedOpeningAmount(double D) { return RoundDecimals(2, D) == 0.0 ? 1.0 : -D; }

QDate FirstFiscalDate(int FiscalMonth1, int CurrentYear)
{
    // The date is built through a dd/MM/yyyy string; month 7 gives "01/07/" plus CurrentYear. A
    // month outside 1..12 gives an invalid QDate.
    return QDate::fromString(QStringLiteral("01/") + PadZeros(FiscalMonth1, 2) + QStringLiteral("/") +
                                 QString::number(CurrentYear),
                             QStringLiteral("dd/MM/yyyy"));
}

QString CheckOpeningDate(const QDate& ObDate, const QDate& FiscalStart)
{
    if (!ObDate.isValid()) return QStringLiteral("Date cannot be blank");
    // An invalid fiscal start skips the upper bound, so any valid date passes.
    if (FiscalStart.isValid() && ObDate > FiscalStart) return QStringLiteral("Date cannot be later than the first fiscal date");
    return QString();
}

// Collects the distinct dates of the stored GL opening rows in ascending order. Once a closing is
// recorded and such rows exist, the latest of those dates is proposed and keepsRowDates is set;
// otherwise the fiscal start is proposed.
OpeningDateRule ReadOpeningDateRule(const QDate& FiscalStart)
{
    OpeningDateRule rule;
    rule.fiscalStart = FiscalStart;
    rule.proposed = FiscalStart;
    for (const db::Row& r :
         cdata::select(QStringLiteral("select distinct trandate from gledger where ob order by trandate")).rows) {
        if (r.value(0).toDate().isValid()) rule.rowDates << r.value(0).toDate();
    }
    const ClosedYear closed = ReadClosedYear();
    if ((closed.broughtForwardUpTo.isValid() || closed.keptUpTo.isValid()) && !rule.rowDates.isEmpty()) {
        rule.keepsRowDates = true;
        rule.proposed = rule.rowDates.last();
    }
    return rule;
}

QString CheckOpeningDate(const QDate& ObDate, const OpeningDateRule& Rule)
{
    // A blank date gets the plain blank-date message, whatever the rule says.
    if (!ObDate.isValid()) return CheckOpeningDate(ObDate, Rule.fiscalStart);
    // The rows stay where they are: nothing is dated anew.
    if (Rule.keepsRowDates && ObDate == Rule.proposed) return QString();
    // Any other date must pass three checks: it must not be after the fiscal start, its own period
    // must be open, and every stored row dated elsewhere must be changeable. The save moves all
    // rows to a changed OB date.
    if (const QString why = CheckOpeningDate(ObDate, Rule.fiscalStart); !why.isEmpty()) return why;
    const ClosedYear closed = ReadClosedYear();
    if (const QString why = CheckClosedPeriod(ObDate, closed); !why.isEmpty()) return why;
    for (const QDate& d : Rule.rowDates) {
        if (d == ObDate) continue;
        if (const QString why = OpeningRowRefusal(ClosedPeriodStep::Change, d, closed); !why.isEmpty()) return why;
    }
    return QString();
}

QString OpeningRowRefusal(ClosedPeriodStep Step, const QDate& Date, const ClosedYear& Closed)
{
    // Empty when ClosedPeriodOpensOn reports nothing for Date; otherwise the refusal for Step,
    // built from what it reports.
    const QString opens = ClosedPeriodOpensOn(Date, Closed);
    return opens.isEmpty() ? QString() : ClosedPeriodRefusal(Step, opens);
}

QString OpeningRowRefusal(ClosedPeriodStep Step, const QDate& Date)
{
    // An invalid date is never refused, and then no closings are read.
    return Date.isValid() ? OpeningRowRefusal(Step, Date, ReadClosedYear()) : QString();
}

QString OpeningListRefusal(ClosedPeriodStep Step, db::DataSet& List)
{
    // The closings are read once for the whole list. The first row refused sets the reason, and
    // later rows are not judged.
    const ClosedYear closed = ReadClosedYear();
    QString refusal;
    openinglist::forEachRow(List, [&](const openinglist::FieldReader& Value) {
        if (refusal.isEmpty()) refusal = OpeningRowRefusal(Step, Value(QStringLiteral("trandate")).toDate(), closed);
    });
    return refusal;
}

namespace {

// The fields of a GL opening row that the window edits: its date is the
// window's OB date, the same for every row.
const QStringList kGLFields = {QStringLiteral("glrecno"), QStringLiteral("tranno"), QStringLiteral("addref"),
                               QStringLiteral("sdesc"),   QStringLiteral("desc"),   QStringLiteral("debit"),
                               QStringLiteral("credit")};
// Unlike a GL row, a party row carries its own trandate, so the list writes it.
const QStringList kPartyFields = {QStringLiteral("arprecno"), QStringLiteral("trandate"), QStringLiteral("invref"),
                                  QStringLiteral("ref"),      QStringLiteral("ckoref"),   QStringLiteral("debit"),
                                  QStringLiteral("taxdebit")};

// e.g. a reason and "GL code 1000" give the reason followed by " (GL code 1000)".
QString withRow(const QString& Why, const QString& Row) { return Why + QStringLiteral(" (") + Row + QLatin1Char(')'); }

QVariant recordOf(const QVariantMap& Row) { return Row.value(QStringLiteral("record")); }

// A save of the opening balances never adds, changes, moves or removes a
// row dated in a period the recorded closings shut. Judged inside the
// save's transaction on the rows as stored, so that a closing made
// meanwhile on another workstation holds too; the first row refused ends
// the save.
// The GL opening rows as stored, by record (in record order: the first row
// refused is named): their date and account code.
struct StoredOpening {
    QDate date;
    QString code;
};
// Keyed by record, so a walk of the map goes in record order. A row whose account no longer exists
// gets an empty code through the left join.
QMap<qint64, StoredOpening> readStoredGLOpenings()
{
    QMap<qint64, StoredOpening> stored;
    for (const db::Row& r : cdata::select(QStringLiteral("select g.record, g.trandate, a.glcode from gledger g left join glac a "
                                                         "on (g.glrecno=a.record) where g.ob"))
                                .rows)
        stored.insert(r.value(0).toLongLong(), {r.value(1).toDate(), r.value(2).toString().trimmed()});
    return stored;
}

// Checks run in this order: changed rows, removed rows, the OB date, then the redate of the stored
// rows. A changed or removed row is judged by the date it is stored with, not the date the list
// shows. A record missing from stored gives an invalid date, which OpeningRowRefusal never
// refuses.
QString judgeGLRows(const cdata::ListChanges& Changes, const QMap<qint64, StoredOpening>& stored, const QDate& ObDate,
                    bool Redate, const ClosedYear& Closed)
{
    const auto label = [](const QString& Code) {
        return Code.isEmpty() ? QStringLiteral("a GL opening balance") : QStringLiteral("GL code ") + Code;
    };
    for (const cdata::ListChange& c : Changes.changed) {
        const StoredOpening row = stored.value(recordOf(c.asRead).toLongLong());
        if (const QString why = OpeningRowRefusal(ClosedPeriodStep::Change, row.date, Closed); !why.isEmpty())
            return withRow(why, label(row.code));
    }
    for (const QVariantMap& r : Changes.removed) {
        const StoredOpening row = stored.value(recordOf(r).toLongLong());
        if (const QString why = OpeningRowRefusal(ClosedPeriodStep::Delete, row.date, Closed); !why.isEmpty())
            return withRow(why, label(row.code));
    }
    // Only added rows or a redate write at the OB date, so only they need its period open. Only
    // the first added row's code is named in the refusal.
    const bool writesAtObDate = Redate || !Changes.added.isEmpty();
    if (writesAtObDate) {
        if (const QString why = CheckClosedPeriod(ObDate, Closed); !why.isEmpty()) {
            const QString code =
                Changes.added.isEmpty()
                    ? QString()
                    : cdata::scalar(QStringLiteral("select glcode from glac where record=:nRecord"),
                                    {{QStringLiteral("nRecord"), Changes.added.first().value(QStringLiteral("glrecno"))}})
                          .toString()
                          .trimmed();
            return withRow(why, QStringLiteral("the OB date") + (code.isEmpty() ? QString() : QStringLiteral(", ") + label(code)));
        }
    }
    // A redate moves every stored row; rows already at the OB date do not move, so they are
    // skipped.
    if (Redate) {
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (it->date == ObDate) continue;
            if (const QString why = OpeningRowRefusal(ClosedPeriodStep::Change, it->date, Closed); !why.isEmpty())
                return withRow(why, label(it->code));
        }
    }
    return QString();
}

QString partyLabel(const QString& Ledger, const QVariantMap& Row)
{
    // The party code is looked up from the row's arprecno in the ledger's party table.
    const QString code = cdata::scalar(QStringLiteral("select arpcode from ") + partyTableOf(Ledger) +
                                           QStringLiteral(" where record=:nRecord"),
                                       {{QStringLiteral("nRecord"), Row.value(QStringLiteral("arprecno"))}})
                             .toString();
    return (Ledger == QLatin1String("ar") ? QStringLiteral("debtor ") : QStringLiteral("creditor ")) + code +
           QStringLiteral(", invoice ") + Row.value(QStringLiteral("invref")).toString();
}

// Unlike a GL row, a changed party row is judged twice: its stored date must be changeable and its
// new date must be open. Removed rows are judged by their stored date, and added rows by their own
// date.
QString judgePartyRows(const cdata::ListChanges& Changes, const QString& Ledger, const ClosedYear& Closed)
{
    const QString table = Ledger == QLatin1String("ar") ? QStringLiteral("arledger") : QStringLiteral("apledger");
    QHash<qint64, QDate> stored;
    for (const db::Row& r : cdata::select(QStringLiteral("select record, trandate from ") + table + QStringLiteral(" where ob")).rows)
        stored.insert(r.value(0).toLongLong(), r.value(1).toDate());
    for (const cdata::ListChange& c : Changes.changed) {
        if (const QString why = OpeningRowRefusal(ClosedPeriodStep::Change, stored.value(recordOf(c.asRead).toLongLong()), Closed);
            !why.isEmpty())
            return withRow(why, partyLabel(Ledger, c.asRead));
        if (const QString why = CheckClosedPeriod(c.now.value(QStringLiteral("trandate")).toDate(), Closed); !why.isEmpty())
            return withRow(why, partyLabel(Ledger, c.now));
    }
    for (const QVariantMap& r : Changes.removed) {
        if (const QString why = OpeningRowRefusal(ClosedPeriodStep::Delete, stored.value(recordOf(r).toLongLong()), Closed);
            !why.isEmpty())
            return withRow(why, partyLabel(Ledger, r));
    }
    for (const QVariantMap& r : Changes.added) {
        if (const QString why = CheckClosedPeriod(r.value(QStringLiteral("trandate")).toDate(), Closed); !why.isEmpty())
            return withRow(why, partyLabel(Ledger, r));
    }
    return QString();
}

// The list's rows as the save writes them (Rows): a row added or changed
// here that lands in a year closed keeping its data posts its
// profit-and-loss side to RE, by the posting plan's rule, as every posting
// dated there does.
void applyKeptYear(cdata::ChildRows& Rows, const cdata::ListChanges& Changes, const QMap<qint64, StoredOpening>& Stored,
                   const QDate& ObDate, bool Redate, const ClosedYear& Closed)
{
    // Nothing to do without a retained-earnings record above 0, or when no row was added or
    // changed.
    if (Closed.retainedEarnings <= 0 || (Changes.added.isEmpty() && Changes.changed.isEmpty())) return;
    QSet<qint64> changed;
    for (const cdata::ListChange& c : Changes.changed) changed.insert(recordOf(c.now).toLongLong());
    for (QVariantMap& row : Rows) {
        const qint64 record = recordOf(row).toLongLong();
        // A record of 0 or less, or one not stored, counts as new and is dated at the OB date. A
        // stored changed row keeps its stored date unless Redate.
        const bool isNew = record <= 0 || !Stored.contains(record);
        if (!isNew && !changed.contains(record)) continue;
        QVector<GLEntry> entry{{.glrecno = row.value(QStringLiteral("glrecno")).toInt(),
                                .trandate = Redate || isNew ? ObDate : Stored.value(record).date}};
        // ApplyClosedYear may replace the account of the one-entry vector; only glrecno is copied
        // back into the row.
        ApplyClosedYear(entry, Closed);
        if (!entry.isEmpty()) row.insert(QStringLiteral("glrecno"), entry.first().glrecno);
    }
}

void saveGLRows(const cdata::ChildRows& Rows, const cdata::ChildRows& AsRead, const QDate& ObDate, bool Redate,
                const ui::Progress& Progress)
{
    // The previous rows are walked for the gauge only; nothing is written.
    Progress.step(QStringLiteral("Updating previous GL opening balances..."));
    const int previous = cdata::scalar(QStringLiteral("select count(*) from gledger where ob ")).toInt();
    Progress.position(previous, previous);

    Progress.step(QStringLiteral("Removing previous GL opening balances..."));
    // One opening row per account: another workstation's opening of an
    // account this list adds refuses the save.
    const QVector<db::FieldValues> added =
        cdata::writeListRows(QStringLiteral("gledger"), kGLFields, AsRead, Rows,
                             {{QStringLiteral("userrecno"), CurrentUserRecNo}}, {{QStringLiteral("glrecno")}, QStringLiteral("ob")});
    // Runs after the list is written, so rows left unchanged move to the OB date too. Only rows
    // with a null date or another date are updated.
    if (Redate)
        cdata::execute(QStringLiteral("update gledger set trandate=:dObdate where ob and (trandate is null or trandate<>:dObdate)"),
                       {{QStringLiteral("dObdate"), ObDate}});

    Progress.step(QStringLiteral("Saving GL opening balance changes..."));
    int done = 0;
    // Each row returned as added is also posted through PostGLEntry at the OB date as type GLOB.
    // The gauge counts these rows.
    for (const db::FieldValues& Value : added) {
        const auto value = [&Value](const char* Field) { return openinglist::valueOf(Value, Field); };
        PostGLEntry({.glrecno = value("glrecno").toInt(),
                     .trandate = ObDate,
                     .tranno = value("tranno").toString(),
                     .addref = value("addref").toString(),
                     .sdesc = value("sdesc").toString(),
                     .desc = value("desc").toString(),
                     .debit = value("debit").toDouble(),
                     .credit = value("credit").toDouble(),
                     .trantype = QStringLiteral("GLOB"),
                     .tranrecno = -1,
                     .tranrecno2 = -1,
                     .ob = true,
                     .userrecno = CurrentUserRecNo});
        Progress.position(++done, int(added.size()));
    }
}

void savePartyRows(db::DataSet& List, const cdata::ChildRows& AsRead, const QString& Ledger, const ui::Progress& Progress)
{
    const bool ar = Ledger == QLatin1String("ar");
    // DL and CL only label the progress steps.
    const QString prefix = ar ? QStringLiteral("DL") : QStringLiteral("CL");
    const QString table = ar ? QStringLiteral("arledger") : QStringLiteral("apledger");
    Progress.step(QStringLiteral("Removing previous ") + prefix + QStringLiteral(" opening balances..."));
    // A party's opening invoice is known by its number: the same invoice
    // added on another workstation meanwhile refuses the save.
    const QVector<db::FieldValues> added =
        cdata::writeListRows(table, kPartyFields, AsRead, openinglist::rows(List, kPartyFields),
                             {{QStringLiteral("userrecno"), CurrentUserRecNo}},
                             {{QStringLiteral("arprecno"), QStringLiteral("invref")}, QStringLiteral("ob")});
    // The list holds the invoices of existing parties only: one whose party
    // is gone is dropped, as no window can show it, unless a closed period
    // holds it.
    for (const db::Row& r : cdata::select(QStringLiteral("select record, trandate from ") + table +
                                          QStringLiteral(" where ob and arprecno not in (select record from ") +
                                          partyTableOf(Ledger) + QStringLiteral(")"))
                                .rows) {
        if (!ClosedPeriodOpensOn(r.value(1).toDate()).isEmpty()) continue;
        cdata::execute(QStringLiteral("delete from ") + table + QStringLiteral(" where record=:nRecord"),
                       {{QStringLiteral("nRecord"), r.value(0)}});
    }
    Progress.step(QStringLiteral("Saving ") + prefix + QStringLiteral(" opening balance changes..."));
    // With the list closed or empty nothing is posted and no user log is written, though the rows
    // were already written and orphaned rows removed above.
    if (!List.active() || List.recordCount() == 0) return;
    int done = 0;
    for (const db::FieldValues& Value : added) {
        const auto value = [&Value](const char* Field) { return openinglist::valueOf(Value, Field); };
        PostArApLedgerEntry({.arprecno = value("arprecno").toInt(),
                             .trandate = value("trandate").toDate(),
                             .invref = value("invref").toString(),
                             .ref = value("ref").toString(),
                             .ckoref = value("ckoref").toString(),
                             .debit = value("debit").toDouble(),
                             .taxdebit = value("taxdebit").toDouble(),
                             .trantype = QStringLiteral("OB"),
                             .tranrecno = -1,
                             .tranrecno2 = -1,
                             .ob = true,
                             .batchrecno = -1,
                             .ledger = Ledger});
        Progress.position(++done, int(added.size()));
    }
    WriteUserLog(ar ? QStringLiteral("Manage Debtors' Opening Balances") : QStringLiteral("Manage Creditors' Opening Balances"),
                 QStringLiteral("OPENBAL"), QString());
}

// Every invoice whose open amount differs from the sum of its rows gets it
// recomputed: an opening row changed or removed may have left the invoice's
// other rows (payments against it) with a stale open amount.
void recalcOpenAmounts(const QString& Ledger)
{
    const bool ar = Ledger == QLatin1String("ar");
    // Sums every row of each party and invoice, not only the opening ones; "left" is quoted in the
    // SQL. A debit sum of 100.00 against a left sum of 80.00 sends that invoice to
    // RecalcInvoiceBalance.
    const db::Result groups =
        cdata::select(QStringLiteral("select arprecno, invref, sum(debit) as nDebit, sum(\"left\") as nLeft from ") +
                      (ar ? QStringLiteral("arledger") : QStringLiteral("apledger")) +
                      QStringLiteral(" group by arprecno, invref order by arprecno, invref"));
    for (const db::Row& row : groups.rows) {
        if (RoundDecimals(2, row.value(2).toDouble()) != RoundDecimals(2, row.value(3).toDouble()))
            RecalcInvoiceBalance(row.value(0).toInt(), row.value(1).toString(), Ledger);
    }
}

}  // namespace

OpeningBalancesAsRead ReadOpeningBalances(db::DataSet& GlList, db::DataSet& ArList, db::DataSet& ApList,
                                          const QDate& ObDate)
{
    // The save compares the lists with these rows, and its ObDate with the date kept here, to find
    // what changed and whether to redate.
    return {openinglist::rows(GlList, kGLFields), openinglist::rows(ArList, kPartyFields),
            openinglist::rows(ApList, kPartyFields), ObDate};
}

SaveResult SaveOpeningBalances(db::DataSet& GlList, db::DataSet& ArList, db::DataSet& ApList,
                               const OpeningBalancesAsRead& AsRead, const QDate& ObDate, const QString& Module,
                               const ui::Progress& Progress)
{
    // Returning a reason ends the save with that reason. All three lists are judged before the
    // first write.
    const SaveResult result = RunSave(QStringLiteral("SaveOpeningBalances"), [&]() -> QString {
        const ClosedYear closed = ReadClosedYear();
        // Until a closing is recorded the OB date is every GL opening row's;
        // after one the rows keep their own dates unless the OB date moved.
        const bool redate =
            !(closed.broughtForwardUpTo.isValid() || closed.keptUpTo.isValid()) || ObDate != AsRead.obDate;
        cdata::ChildRows gl = openinglist::rows(GlList, kGLFields);
        const cdata::ListChanges glChanges = cdata::listChanges(QStringLiteral("gledger"), kGLFields, AsRead.gl, gl);
        const QMap<qint64, StoredOpening> stored = readStoredGLOpenings();
        if (const QString why = judgeGLRows(glChanges, stored, ObDate, redate, closed); !why.isEmpty()) return why;
        // Debtors are judged first, then creditors; each ledger's table name is its prefix
        // followed by "ledger".
        for (const auto& [list, asRead, ledger] : {std::tuple{&ArList, &AsRead.ar, "ar"}, std::tuple{&ApList, &AsRead.ap, "ap"}}) {
            const QString l = QLatin1String(ledger);
            const QString table = l + QStringLiteral("ledger");
            if (const QString why = judgePartyRows(
                    cdata::listChanges(table, kPartyFields, *asRead, openinglist::rows(*list, kPartyFields)), l, closed);
                !why.isEmpty())
                return why;
        }
        // Runs after all judging and before the GL write, so the rows written carry the accounts
        // ApplyClosedYear chose.
        applyKeptYear(gl, glChanges, stored, ObDate, redate, closed);
        saveGLRows(gl, AsRead.gl, ObDate, redate, Progress);
        // This log entry is for Module; each party save writes its own log entry.
        WriteUserLog(Module, QStringLiteral("UPDATE"), QString());
        savePartyRows(ArList, AsRead.ar, QStringLiteral("ar"), Progress);
        savePartyRows(ApList, AsRead.ap, QStringLiteral("ap"), Progress);
        // Open amounts are recomputed only after both party lists are written.
        Progress.step(QStringLiteral("Performing balance updates for debtors'..."));
        recalcOpenAmounts(QStringLiteral("ar"));
        Progress.step(QStringLiteral("Performing balance updates for creditors'..."));
        recalcOpenAmounts(QStringLiteral("ap"));
        return QString();
    });
    // "Completed" shows only for a save that went through.
    if (result.saved()) Progress.step(QStringLiteral("Completed"));
    return result;
}

PanelStatus PartyControlStatus(double ControlAmount, double ListTotal)
{
    // Zero to the cent shows lime. Otherwise the bare difference (control minus list total) is
    // shown in yellow.
    const double diff = ControlAmount - ListTotal;
    if (RoundDecimals(2, diff) == 0.0) return {QStringLiteral("Control=Total"), PanelColour::Lime};
    return {thousands(diff), PanelColour::Yellow};
}

namespace {

PartyRef partyFrom(const db::Result& r)
{
    // No rows give an empty PartyRef; otherwise record, code and name come from the first row
    // only.
    if (r.rows.isEmpty()) return {};
    return {r.rows.first().value(0).toInt(), r.rows.first().value(1).toString(), r.rows.first().value(2).toString()};
}

}  // namespace

PartyRef FirstParty(const QString& Ledger)
{
    // The party with the lowest arpcode, limited to one row.
    return partyFrom(cdata::select(QStringLiteral("select record, arpcode, arpname from ") + partyTableOf(Ledger) +
                                   QStringLiteral(" order by arpcode top 1")));
}

PartyRef FindParty(const QString& Ledger, const QString& Code)
{
    // Exact match on arpcode; an empty PartyRef when no party has it.
    return partyFrom(cdata::select(QStringLiteral("select record, arpcode, arpname from ") + partyTableOf(Ledger) +
                                       QStringLiteral(" where arpcode=:cArpcode"),
                                   {{QStringLiteral("cArpcode"), Code}}));
}
