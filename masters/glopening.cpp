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

#include <exception>

namespace {

QString thousands(double Value) { return FormatFloat(QStringLiteral("#,0.00;-#,0.00"), Value); }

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
        if (found || Value(QStringLiteral("gltype")).toString().trimmed() != GLType) return;
        found = true;
        amount = Value(QStringLiteral("debit")).toDouble() - Value(QStringLiteral("credit")).toDouble();
    });
    return amount;
}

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
    if (ControlAmount == 0.0 && !HasInvoices) return {QStringLiteral("No ") + Prefix + QStringLiteral(" OB"), PanelColour::Silver};
    if (RoundDecimals(2, ControlAmount) == RoundDecimals(2, InvoiceTotal))
        return {Prefix + QStringLiteral(" OB=GL Ctrl"), PanelColour::Lime};
    return {Prefix + QStringLiteral(" Diff: ") + thousands(ControlAmount - InvoiceTotal), PanelColour::Yellow};
}

double ProposedOpeningAmount(double D) { return RoundDecimals(2, D) == 0.0 ? 1.0 : -D; }

QDate FirstFiscalDate(int FiscalMonth1, int CurrentYear)
{
    return QDate::fromString(QStringLiteral("01/") + PadZeros(FiscalMonth1, 2) + QStringLiteral("/") +
                                 QString::number(CurrentYear),
                             QStringLiteral("dd/MM/yyyy"));
}

QString CheckOpeningDate(const QDate& ObDate, const QDate& FiscalStart)
{
    if (!ObDate.isValid()) return QStringLiteral("Date cannot be blank");
    if (FiscalStart.isValid() && ObDate > FiscalStart) return QStringLiteral("Date cannot be later than the first fiscal date");
    return QString();
}

namespace {

// The fields of a GL opening row that the window edits: its date is the
// window's OB date, the same for every row.
const QStringList kGLFields = {QStringLiteral("glrecno"), QStringLiteral("tranno"), QStringLiteral("addref"),
                               QStringLiteral("sdesc"),   QStringLiteral("desc"),   QStringLiteral("debit"),
                               QStringLiteral("credit")};
const QStringList kPartyFields = {QStringLiteral("arprecno"), QStringLiteral("trandate"), QStringLiteral("invref"),
                                  QStringLiteral("ref"),      QStringLiteral("ckoref"),   QStringLiteral("debit"),
                                  QStringLiteral("taxdebit")};

void saveGLRows(db::DataSet& GlList, const cdata::ChildRows& AsRead, const QDate& ObDate, const ui::Progress& Progress)
{
    // The previous rows are walked for the gauge only; nothing is written.
    Progress.step(QStringLiteral("Updating previous GL opening balances..."));
    const int previous = cdata::scalar(QStringLiteral("select count(*) from gledger where ob ")).toInt();
    Progress.position(previous, previous);

    Progress.step(QStringLiteral("Removing previous GL opening balances..."));
    // One opening row per account: another workstation's opening of an
    // account this list adds refuses the save.
    const QVector<db::FieldValues> added =
        cdata::writeListRows(QStringLiteral("gledger"), kGLFields, AsRead, openinglist::rows(GlList, kGLFields),
                             {{QStringLiteral("userrecno"), CurrentUserRecNo}}, {{QStringLiteral("glrecno")}, QStringLiteral("ob")});
    cdata::execute(QStringLiteral("update gledger set trandate=:dObdate where ob and (trandate is null or trandate<>:dObdate)"),
                   {{QStringLiteral("dObdate"), ObDate}});

    Progress.step(QStringLiteral("Saving GL opening balance changes..."));
    int done = 0;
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

QString partyTable(const QString& Ledger) { return Ledger == QLatin1String("ar") ? QStringLiteral("ardata") : QStringLiteral("apdata"); }

void savePartyRows(db::DataSet& List, const cdata::ChildRows& AsRead, const QString& Ledger, const ui::Progress& Progress)
{
    const bool ar = Ledger == QLatin1String("ar");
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
    // is gone is dropped, as no window can show it.
    cdata::execute(QStringLiteral("delete from ") + table + QStringLiteral(" where ob and arprecno not in (select record from ") +
                   partyTable(Ledger) + QStringLiteral(")"));
    Progress.step(QStringLiteral("Saving ") + prefix + QStringLiteral(" opening balance changes..."));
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

OpeningBalancesAsRead ReadOpeningBalances(db::DataSet& GlList, db::DataSet& ArList, db::DataSet& ApList)
{
    return {openinglist::rows(GlList, kGLFields), openinglist::rows(ArList, kPartyFields),
            openinglist::rows(ApList, kPartyFields)};
}

SaveResult SaveOpeningBalances(db::DataSet& GlList, db::DataSet& ArList, db::DataSet& ApList,
                               const OpeningBalancesAsRead& AsRead, const QDate& ObDate, const QString& Module,
                               const ui::Progress& Progress)
{
    const SaveResult result = RunSave(QStringLiteral("SaveOpeningBalances"), [&] {
        saveGLRows(GlList, AsRead.gl, ObDate, Progress);
        WriteUserLog(Module, QStringLiteral("UPDATE"), QString());
        savePartyRows(ArList, AsRead.ar, QStringLiteral("ar"), Progress);
        savePartyRows(ApList, AsRead.ap, QStringLiteral("ap"), Progress);
        Progress.step(QStringLiteral("Performing balance updates for debtors'..."));
        recalcOpenAmounts(QStringLiteral("ar"));
        Progress.step(QStringLiteral("Performing balance updates for creditors'..."));
        recalcOpenAmounts(QStringLiteral("ap"));
    });
    if (result.saved()) Progress.step(QStringLiteral("Completed"));
    return result;
}

PanelStatus PartyControlStatus(double ControlAmount, double ListTotal)
{
    const double diff = ControlAmount - ListTotal;
    if (RoundDecimals(2, diff) == 0.0) return {QStringLiteral("Control=Total"), PanelColour::Lime};
    return {thousands(diff), PanelColour::Yellow};
}

namespace {

PartyRef partyFrom(const db::Result& r)
{
    if (r.rows.isEmpty()) return {};
    return {r.rows.first().value(0).toInt(), r.rows.first().value(1).toString(), r.rows.first().value(2).toString()};
}

}  // namespace

PartyRef FirstParty(const QString& Ledger)
{
    return partyFrom(cdata::select(QStringLiteral("select record, arpcode, arpname from ") + partyTable(Ledger) +
                                   QStringLiteral(" order by arpcode top 1")));
}

PartyRef FindParty(const QString& Ledger, const QString& Code)
{
    return partyFrom(cdata::select(QStringLiteral("select record, arpcode, arpname from ") + partyTable(Ledger) +
                                       QStringLiteral(" where arpcode=:cArpcode"),
                                   {{QStringLiteral("cArpcode"), Code}}));
}
