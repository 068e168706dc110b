/*
 * Saves, checks, loads and changes the status of general-ledger transactions and expense-claim
 * payments in the company database. A save runs inside one database transaction. It checks the
 * closed period, draws a number if one is needed, and inserts the header or updates it against the
 * values read. It then reverses the earlier postings and writes the lines and invoice applications
 * anew. From those rows it posts GL, asset-ledger and debtor or creditor entries, then recomputes
 * totals, invoice balances and asset figures before committing. VerifyGLTransaction checks the
 * lines and applications before a save, and GLTranLinesAsRead and LoadGLTranBody supply the
 * snapshot and stored body that writeChangedHeader compares. GLTranRefusalOf decides which status
 * operations are refused, and the cancel, uncancel, lock and transfer functions each run their
 * writes inside RunSave.
 */
#include "ledger/gltransactions.h"
#include "ledger/gltransactions_p.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/gltypes.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "services/arap_posting.h"
#include "services/asset_ledger.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/gltrandelete.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <exception>

// Shorthand for the many literal strings and SQL texts below.
#define S QStringLiteral

// Column names of the per-line boolean flags. The same list drives the writes in InsertGLTranLine
// and the reads in LoadGLTranBody, so each name must be a column of the line table.
const QStringList& GSTFlagNames()
{
    // Built once on first call and returned by reference; its order is the order the flags are
    // appended to a line's insert.
    static const QStringList names = {S("dep4supply"), S("bdrlf"),    S("impgoods"), S("bdrcv"),
                                      S("cga"),        S("ntadj"),    S("mt6"),      S("payos2cr"),
                                      S("otinadj"),    S("oscrinvmt6"), S("otoutadj")};
    return names;
}

// A positive debit makes a debit line. Any other non-zero amount, whether a credit or a negative
// debit, makes a credit line. Only a line with both amounts zero falls back to its isdebit flag.
// Example: debit -5, credit 0 gives false; debit 0, credit 0, isdebit true gives true.
bool IsDebitLine(const GLTranLine& Line)
{
    if (Line.debit > 0) return true;
    if (Line.debit != 0 || Line.credit != 0) return false;
    return Line.isdebit;
}

// Delegates to GLTranShortText with the line's and the header's description.
QString LineShortDesc(const QString& LineDesc, const QString& HeaderDesc)
{
    return GLTranShortText(LineDesc, HeaderDesc);
}

GLTranTotals RecalcTransactionTotals(const QList<GLTranLine>& Lines)
{
    GLTranTotals t;
    double debit = 0.0;
    double credit = 0.0;
    // Maps a GL account to the first tax code seen on it, so later lines on that account can be
    // compared with it.
    QHash<int, int> taxOfAccount;
    for (const GLTranLine& l : Lines) {
        const bool isDebit = IsDebitLine(l);
        debit += l.debit + (isDebit ? l.taxdebit : 0.0);
        credit += l.credit + (isDebit ? 0.0 : l.taxdebit);
        // Lines without an account or without a tax code take no part in the conflict check.
        if (l.glrecno > 0 && l.taxrecno > 0) {
            const auto found = taxOfAccount.constFind(l.glrecno);
            if (found == taxOfAccount.constEnd()) taxOfAccount.insert(l.glrecno, l.taxrecno);
            else if (*found != l.taxrecno) t.taxConflict = true;
        }
    }
    // Sums are rounded once at the end, not per line.
    t.debit = RoundDecimals(2, debit);
    t.credit = RoundDecimals(2, credit);
    // The difference is taken from the already rounded totals, so 0.00 means balanced to the cent.
    t.difference = RoundDecimals(2, t.debit - t.credit);
    return t;
}

namespace {

// Bind values for the many queries that name their record as :nRecord.
QVariantMap byRecord(int Record)
{
    return {{S("nRecord"), Record}};
}

// Reads one column of the prefer table; the field name is spliced into the SQL, and callers pass
// only literals. Callers treat a result of 0 or less as no control account set.
int controlAccount(const char* field)
{
    return cdata::scalar(S("select ") + QLatin1String(field) + S(" from prefer")).toInt();
}

// The GL account a tax code posts to; a line without a tax code gives 0 without a query.
int taxAccount(int TaxRecNo)
{
    if (TaxRecNo <= 0) return 0;
    return cdata::scalar(S("select glrecno from taxcode where record=:nRecord"), byRecord(TaxRecNo)).toInt();
}

// Why the save may not write the transaction (read inside its
// transaction): a change of one stored with a date in a closed period, or
// a date in a closed period, which the window refuses too. A transaction
// leaving the closed period, or entering it, changes that period's figures
// as much as one written there. Table is "gltran" or "expay"; Posted tells
// whether the transaction posts (an expense payment without a number
// posts nothing, Assign judges its date when it numbers it).
QString closedPeriodRefusal(const GLTranSave& Save, const QString& Table, bool Posted)
{
    // An unposted expense payment is never refused here, whatever its dates.
    if (!Posted) return {};
    // On a change the stored date is judged first, so a transaction moved out of a closed period
    // is refused with the Change step.
    if (!Save.adding) {
        const QDate stored =
            cdata::scalar(S("select trandate from ") + Table + S(" where record=:nRecord"), byRecord(Save.header.record))
                .toDate();
        if (const QString from = ClosedPeriodOpensOn(stored); !from.isEmpty()) return ClosedPeriodRefusal(ClosedPeriodStep::Change, from);
    }
    // Then the date being saved, for adds and changes alike.
    return CheckClosedPeriod(Save.header.trandate);
}

}  // namespace

// Copies the header fields the posting planners use into the stored shape. The record and user
// come from the arguments, not from Header.
StoredGLTranHeader StoredHeaderOf(const GLTranHeader& Header, int Record, int User)
{
    return {.record = Record,
            .trandate = Header.trandate,
            .tranno = Header.tranno,
            .addref = Header.addref,
            .desc = Header.desc,
            .userrecno = User,
            .batchrecno = Header.batchrecno};
}

// Plans the GL entries of one stored line from its header, the GL account of the line's tax code
// and the closed year. Each entry is stamped with TranType before it is posted.
void PostGLTranLineRows(const GLTranHeader& Header, int Record, int LineRecord, const GLTranLine& Line,
                        const QString& TranType)
{
    const StoredGLTranHeader h = StoredHeaderOf(Header, Record, CurrentUserRecNo);
    const StoredGLTranLine l{.record = LineRecord,
                             .glrecno = Line.glrecno,
                             .desc = Line.desc,
                             .debit = Line.debit,
                             .credit = Line.credit,
                             .taxdebit = Line.taxdebit,
                             .taxcredit = Line.taxcredit,
                             .taxrecno = Line.taxrecno,
                             .isdebit = Line.isdebit};
    // The closed year is read again for each line posted; the entry is taken by value so its
    // trantype can be set.
    for (GLEntry e : PlanGLTranLine(h, l, taxAccount(Line.taxrecno), ReadClosedYear())) {
        e.trantype = TranType;
        PostGLEntry(e);
    }
}

// Inserts the line into `gltran2`; returns its record.
int InsertGLTranLine(int Record, const GLTranLine& Line, bool KeepPvc)
{
    // Amounts are rounded to two decimals as written; the line's form record is not stored, since
    // the insert gives a new one.
    db::FieldValues v = {{S("gltranrecno"), Record},
                         {S("glrecno"), Line.glrecno},
                         {S("desc"), Line.desc},
                         {S("debit"), RoundDecimals(2, Line.debit)},
                         {S("credit"), RoundDecimals(2, Line.credit)},
                         {S("taxrecno"), Line.taxrecno},
                         {S("taxdebit"), RoundDecimals(2, Line.taxdebit)},
                         {S("taxcredit"), RoundDecimals(2, Line.taxcredit)},
                         {S("farecno"), Line.farecno},
                         {S("fatrnrecno"), Line.fatrnrecno}};
    // A flag absent from the line's map is stored as false.
    for (const QString& f : GSTFlagNames()) v.append({f, Line.flags.value(f, false)});
    v.append({S("isdebit"), Line.isdebit});
    // The print tick survives only on payment-voucher types; every other type stores false.
    v.append({S("pvcprint"), KeepPvc && Line.pvcprint});
    return static_cast<int>(cdata::insert(S("gltran2"), v));
}

// Distinct assets named by this transaction's asset-ledger rows, depreciation rows included.
// Callers read them before those rows are removed so the assets can be recomputed afterwards.
QSet<int> AssetsOfGLTran(int Record)
{
    QSet<int> assets;
    const db::Result r = cdata::select(
        S("select farecno from aledger where trantype='GLTRAN' and tranrecno=:nRecord and farecno>0"), byRecord(Record));
    for (const db::Row& row : r.rows) assets.insert(row.value(0).toInt());
    return assets;
}

// Recomputes each asset's totals from its ledger rows other than opening balances. One query with
// :nFarecno is handed to RecalcAssetTotals for every asset found.
void RecalcAssets(const QSet<int>& Assets)
{
    // An empty set returns before any table is opened.
    if (Assets.isEmpty()) return;
    db::Query transactions(S("MyData"), S("select b.code, a.trandate, a.debit from aledger a left join atrntype b on "
                                          "(a.fatrnrecno=b.record) where a.farecno=:nFarecno and not a.ob "));
    db::Table& asset = dtaMod->tblAsset;
    // Remembers which tables were open so that only those opened here are closed again; a caller's
    // open tables stay open.
    const bool wasOpen = asset.active();
    const bool catOpen = dtaMod->tblAssetcat.active();
    // The category table is opened before the asset table and closed after it.
    if (!catOpen) dtaMod->tblAssetcat.open();
    if (!wasOpen) asset.open();
    for (int a : Assets) {
        // An asset record that no longer exists is skipped.
        if (asset.locate(S("record"), a)) RecalcAssetTotals(transactions, asset);
    }
    if (!wasOpen) asset.close();
    if (!catOpen) dtaMod->tblAssetcat.close();
}

namespace {

// Removes the asset-ledger rows the transaction's lines posted; the
// depreciation run's own rows (`compdepn`) stay unless Everything.
void reverseAssetRows(int Record, bool Everything)
{
    cdata::execute(Everything ? S("delete from aledger where trantype='GLTRAN' and tranrecno=:nRecord")
                              : S("delete from aledger where trantype='GLTRAN' and tranrecno=:nRecord and not compdepn"),
                   byRecord(Record));
}

// Writes the arpgl rows of one side, mapping each application's form line to the line record just
// inserted through newLineOf. It then posts the party ledger rows of each line that has
// applications.
void saveApplications(const GLTranSave& s, const GLTranHeader& h, int record, const QHash<int, int>& newLineOf,
                      bool debtors)
{
    // debtors picks the side: debtor applications post to the "ar" ledger, creditor applications
    // to the other.
    const QList<GLApplication>& apps = debtors ? s.debtorApps : s.creditorApps;
    QList<int> lines;
    for (const GLApplication& a : apps) {
        const auto found = newLineOf.constFind(a.gltranrecno2);
        // An application is never dropped: one without its control line
        // fails the save (the checks before it refuse it with a message).
        if (found == newLineOf.constEnd())
            throw db::Error(db::ErrEngine, S("An invoice application has no control-account line"));
        // Every application is inserted before any is planned, since the planner reads the stored
        // rows.
        cdata::insert(S("arpgl"), {{S("gltranrecno"), record},
                                   {S("gltranrecno2"), *found},
                                   {S("arprecno"), a.arprecno},
                                   {S("invref"), a.invref},
                                   {S("invdate"), a.invdate},
                                   {S("invamt"), RoundDecimals(2, a.invamt)},
                                   {S("amt"), RoundDecimals(2, a.amt)},
                                   {S("debtor"), debtors}});
        // Each line is kept once, in first-seen order, so its applications are not posted twice.
        if (!lines.contains(*found)) lines.append(*found);
    }
    // The party rows come from the stored applications, as the ledger
    // rebuild writes them again.
    const StoredGLTranHeader stored = StoredHeaderOf(h, record, CurrentUserRecNo);
    const ClosedYear closed = ReadClosedYear();
    for (int line : lines) {
        for (const ArApLedgerEntry& e : PlanGLTranApplications(stored, line, closed)) {
            // The planner may return entries of both ledgers; only those of this side are posted.
            if ((e.ledger == QLatin1String("ar")) == debtors) PostArApLedgerEntry(e);
        }
    }
}

// The invoices the stored transaction's applications name.
QList<QPair<QPair<int, QString>, bool>> appliedInvoices(int Record)
{
    QList<QPair<QPair<int, QString>, bool>> list;
    const db::Result r = cdata::select(S("select arprecno, invref, debtor from arpgl where gltranrecno=:nRecord"),
                                       byRecord(Record));
    for (const db::Row& row : r.rows) list.append({{row.value(0).toInt(), row.value(1).toString()}, row.value(2).toBool()});
    return list;
}

void recalcInvoices(const QList<QPair<QPair<int, QString>, bool>>& Invoices)
{
    // The debtor flag chooses the "ar" ledger, otherwise "ap".
    for (const auto& i : Invoices) RecalcInvoiceBalance(i.first.first, i.first.second, i.second ? S("ar") : S("ap"));
}

// Only an account whose gltype is "AL" counts; any other value gives false.
bool isAssetAccount(int GlRecNo)
{
    return cdata::scalar(S("select gltype from glac where record=:nRecord"), byRecord(GlRecNo)).toString() ==
           QLatin1String("AL");
}

// True for source documents PC and PV; SrcDoc, when given, receives the source document either
// way.
bool isPaymentVoucherType(const QString& TypeNo, QString* SrcDoc = nullptr)
{
    QString src;
    GetSourceDocOfGLType(TypeNo, src);
    if (SrcDoc) *SrcDoc = src;
    return src == QLatin1String("PC") || src == QLatin1String("PV");
}

// Returns at the first refusal, with later checks left unrun. It may change Save: with no line
// ticked for printing on a voucher, it ticks the first credit line.
GLTranRefusal verifyLines(GLTranSave& Save, const ui::Progress& Progress)
{
    GLTranRefusal r;
    const int lineCount = static_cast<int>(Save.lines.size());
    // A control account of 0 or less never matches, so that side's checks are skipped.
    const int debtorsControl = controlAccount("defdrctrl");
    const int creditorsControl = controlAccount("defcrctrl");
    QString src;
    const bool voucher = isPaymentVoucherType(Save.header.trantype, &src);
    int ticked = 0;
    int checked = 0;
    // The tick count covers ticked lines on either side.
    for (const GLTranLine& l : Save.lines) {
        if (voucher && l.pvcprint) ++ticked;
        for (int side = 0; side < 2; ++side) {
            const int control = side == 0 ? debtorsControl : creditorsControl;
            // Only lines on a control account are checked against their applications.
            if (control <= 0 || l.glrecno != control) continue;
            double sum = 0.0;
            for (const GLApplication& a : side == 0 ? Save.debtorApps : Save.creditorApps) {
                // Applications name their line by the form's line record; amounts are rounded one
                // by one, then the sum again.
                if (a.gltranrecno2 == l.gltranrecno2) sum += RoundDecimals(2, a.amt);
            }
            // The applications must equal debit minus credit. Example: a debtors' control line
            // with credit 150 needs applications summing to -150, and 120 and -270 pass as well. A
            // control line with an amount but no applications sums to 0 and is refused.
            if (RoundDecimals(2, sum) != RoundDecimals(2, l.debit - l.credit)) {
                r.warnings << S("Amounts for invoice application(s) and ") +
                                  (side == 0 ? S("debtors'") : S("creditors'")) + S(" control account not equal");
                return r;
            }
        }
        ++checked;
        // Progress advances once per line that passes.
        Progress.position(checked, lineCount);
    }
    // Each application belongs to a line on its side's control account;
    // one whose line went to another account would have nowhere to post.
    for (int side = 0; side < 2; ++side) {
        const int control = side == 0 ? debtorsControl : creditorsControl;
        for (const GLApplication& a : side == 0 ? Save.debtorApps : Save.creditorApps) {
            const bool belongs = std::any_of(Save.lines.cbegin(), Save.lines.cend(), [&](const GLTranLine& l) {
                return control > 0 && l.glrecno == control && l.gltranrecno2 == a.gltranrecno2;
            });
            if (!belongs) {
                r.warnings << S("Invoice application(s) found for a detail that is not on the ") +
                                  (side == 0 ? S("debtors'") : S("creditors'")) + S(" control account");
                return r;
            }
        }
    }
    // On a voucher, no tick means the first line with a positive credit is ticked; two or more
    // ticks are refused with both a warning and an error.
    if (voucher) {
        if (ticked == 0) {
            for (GLTranLine& l : Save.lines) {
                if (l.credit > 0) {
                    l.pvcprint = true;
                    break;
                }
            }
        } else if (ticked > 1) {
            r.warnings << S("You cannot have more than one credit item designated for printing in the ") +
                              (src == QLatin1String("PC") ? S("petty cash") : S("payment")) + S(" voucher");
            r.error = S("An error has occurred that prevents this transaction from being saved. Please contact "
                        "technical support.");
            return r;
        }
    }
    // Cheque printing needs a credit line on an account used by a cheque-writing bank, and then a
    // payee. Each gap adds a warning.
    if (Save.header.prnchq) {
        // A related bank account: a credit line on the account of a bank
        // used for cheque writing.
        bool bank = false;
        for (const GLTranLine& l : Save.lines) {
            if (l.credit != 0 && l.glrecno > 0 &&
                cdata::scalar(S("select count(*) from cwbank where glrecno=:nGlrecno"), {{S("nGlrecno"), l.glrecno}})
                        .toInt() > 0) {
                bank = true;
                break;
            }
        }
        if (!bank) {
            r.warnings << S("Cheque printing is enabled for this transaction but there are no related bank accounts "
                            "available");
        } else if (Save.header.payee.trimmed().isEmpty()) {
            r.warnings << S("Cheque printing is enabled for this transaction but the payee field is blank");
        }
    }
    return r;
}

}  // namespace

// Progress shows the verification; an empty transaction is refused before progress is touched.
GLTranRefusal VerifyGLTransaction(GLTranSave& Save, const ui::Progress& Progress)
{
    if (Save.lines.isEmpty()) {
        GLTranRefusal r;
        r.warnings << S("Transaction cannot be saved if there are no details");
        return r;
    }
    const int lineCount = static_cast<int>(Save.lines.size());
    Progress.step(S("Verifying..."));
    Progress.position(0, lineCount);
    const GLTranRefusal r = verifyLines(Save, Progress);
    // A refusal fills the bar and shows the step as an error.
    if (r.refused()) {
        Progress.position(lineCount, lineCount);
        Progress.step(S("Error"));
    }
    return r;
}

// Returns an empty string when the number is free. Adding, any match with a record above 0 is a
// duplicate. Changing, a match is allowed only when it is the single row of record Own. Example:
// changing record 42, numbered "J100", with "J100" stored on 42 and 57 gives two rows, a
// duplicate.
QString CheckGLTranNumber(const QString& TranNo, int Own, bool Adding)
{
    auto duplicate = [&](const QString& table) {
        const db::Result r = cdata::select(S("select record from ") + table +
                                               S(" where tranno=:cTranno and record>0"),
                                           {{S("cTranno"), TranNo}});
        if (r.rows.isEmpty()) return false;
        if (Adding) return true;
        return !(r.rows.size() == 1 && r.rows.first().value(0).toInt() == Own);
    };
    if (duplicate(S("gltran"))) return S("Duplicate transaction number found in GL transaction table");
    // An empty number is checked in gltran only; the expense payment table is searched only for a
    // non-empty number.
    if (!TranNo.isEmpty() && duplicate(S("expay")))
        return S("Duplicate transaction number found in expense claim payment table");
    return {};
}

// Builds a text snapshot of the stored lines and, for GL transactions, of their applications.
// writeChangedHeader compares it with the snapshot taken when the window read the transaction.
QString GLTranLinesAsRead(bool Expense, int Record)
{
    // A save writes the lines anew, so their records change every time:
    // lines are compared by what they hold and their place, and
    // applications name their line by its place.
    QString text;
    // Maps each line record to its place among the lines ordered by record.
    QHash<int, int> placeOf;
    const db::Result lines = cdata::select(S("select * from ") + (Expense ? S("expay2") : S("gltran2")) +
                                               S(" where gltranrecno=:nRecord order by record"),
                                           {{S("nRecord"), Record}});
    const int recordColumn = static_cast<int>(lines.columns.indexOf(S("record")));
    for (int i = 0; i < lines.rows.size(); ++i) {
        placeOf.insert(lines.rows[i].value(recordColumn).toInt(), i);
        // Every column but record is written as text, each followed by one control character;
        // another control character ends each row.
        for (int c = 0; c < lines.columns.size(); ++c)
            if (c != recordColumn) text += lines.rows[i].value(c).toString() + QChar(0x1f);
        text += QChar(0x1e);
    }
    // Expense payments have no applications, so their snapshot ends after the lines.
    if (Expense) return text;
    // A third control character separates the lines section from the applications section.
    text += QChar(0x1d);
    const db::Result apps = cdata::select(
        S("select gltranrecno2, arprecno, invref, amt, debtor from arpgl where gltranrecno=:nRecord order by record"),
        {{S("nRecord"), Record}});
    for (const db::Row& row : apps.rows) {
        text += QString::number(placeOf.value(row.value(0).toInt(), -1)) + QChar(0x1f);
        for (int c = 1; c < row.size(); ++c) text += row.value(c).toString() + QChar(0x1f);
        text += QChar(0x1e);
    }
    return text;
}

// Reads the stored lines in record order, and for GL transactions their applications, into the
// shape the window edits.
GLTranBody LoadGLTranBody(bool Expense, int Record)
{
    GLTranBody body;
    const db::Result l = cdata::select(S("select * from ") + (Expense ? S("expay2") : S("gltran2")) +
                                           S(" where gltranrecno=:n order by record"),
                                       {{S("n"), Record}});
    for (int i = 0; i < l.rows.size(); ++i) {
        GLTranLine line;
        // The stored line record becomes the form's line record, which is also what each stored
        // application names, so applications and lines stay matched.
        line.gltranrecno2 = l.value(i, S("record")).toInt();
        line.glrecno = l.value(i, S("glrecno")).toInt();
        line.desc = l.value(i, S("desc")).toString();
        line.debit = l.value(i, S("debit")).toDouble();
        line.credit = l.value(i, S("credit")).toDouble();
        line.taxrecno = l.value(i, S("taxrecno")).toInt();
        line.taxdebit = l.value(i, S("taxdebit")).toDouble();
        line.taxcredit = l.value(i, S("taxcredit")).toDouble();
        line.farecno = l.value(i, S("farecno")).toInt();
        line.fatrnrecno = l.value(i, S("fatrnrecno")).toInt();
        for (const QString& f : GSTFlagNames()) line.flags.insert(f, l.value(i, f).toBool());
        line.isdebit = l.value(i, S("isdebit")).toBool();
        line.pvcprint = l.value(i, S("pvcprint")).toBool();
        line.exclaim2recno = l.value(i, S("exclaim2recno")).toInt();
        body.lines << line;
    }
    if (Expense) return body;
    // The party name comes from the debtor table or the creditor table, as the application's
    // debtor flag chooses; coalesce takes whichever join matched.
    const db::Result a = cdata::select(
        S("select a.*, coalesce(d.arpname, c.arpname) as arpname from arpgl a left join ardata d on "
          "(a.debtor and a.arprecno=d.record) left join apdata c on (not a.debtor and a.arprecno=c.record) "
          "where a.gltranrecno=:n order by a.record"),
        {{S("n"), Record}});
    for (int i = 0; i < a.rows.size(); ++i) {
        GLApplication app;
        app.gltranrecno2 = a.value(i, S("gltranrecno2")).toInt();
        app.arprecno = a.value(i, S("arprecno")).toInt();
        app.arpname = a.value(i, S("arpname")).toString();
        app.invref = a.value(i, S("invref")).toString();
        app.invdate = a.value(i, S("invdate")).toDate();
        app.invamt = a.value(i, S("invamt")).toDouble();
        app.amt = a.value(i, S("amt")).toDouble();
        (a.value(i, S("debtor")).toBool() ? body.debtorApps : body.creditorApps) << app;
    }
    return body;
}

namespace {

// Compares amounts rounded to four decimals. Example: 10.00001 and 10.00004 both give 100000 and
// are equal, while 10.0001 and 10.0002 differ.
bool sameAmount(double a, double b)
{
    return std::llround(a * 10000) == std::llround(b * 10000);
}

// Compares every field but the line record; a flag missing from one map counts as false, so it
// equals the same flag stored as false.
bool sameLine(const GLTranLine& a, const GLTranLine& b)
{
    const auto flagsAlike = [](const QMap<QString, bool>& x, const QMap<QString, bool>& y) {
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (it.value() != y.value(it.key(), false)) return false;
        for (auto it = y.cbegin(); it != y.cend(); ++it)
            if (it.value() != x.value(it.key(), false)) return false;
        return true;
    };
    return a.glrecno == b.glrecno && a.desc == b.desc && sameAmount(a.debit, b.debit) &&
           sameAmount(a.credit, b.credit) && a.taxrecno == b.taxrecno && sameAmount(a.taxdebit, b.taxdebit) &&
           sameAmount(a.taxcredit, b.taxcredit) && a.farecno == b.farecno && a.fatrnrecno == b.fatrnrecno &&
           flagsAlike(a.flags, b.flags) && a.isdebit == b.isdebit && a.pvcprint == b.pvcprint &&
           a.exclaim2recno == b.exclaim2recno;
}

// The place of the line an application names, in Lines.
qsizetype placeOfLine(const QList<GLTranLine>& Lines, int LineRecord)
{
    // Linear search; -1 when no line has that record.
    for (qsizetype i = 0; i < Lines.size(); ++i)
        if (Lines[i].gltranrecno2 == LineRecord) return i;
    return -1;
}

// Compares the lists position by position: the place of the named line, party, invoice ref and
// amount. Invoice date and invoice amount are not part of the comparison.
bool sameApplications(const QList<GLTranLine>& LinesA, const QList<GLApplication>& A, const QList<GLTranLine>& LinesB,
                      const QList<GLApplication>& B)
{
    if (A.size() != B.size()) return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        if (placeOfLine(LinesA, A[i].gltranrecno2) != placeOfLine(LinesB, B[i].gltranrecno2) ||
            A[i].arprecno != B[i].arprecno || A[i].invref != B[i].invref || !sameAmount(A[i].amt, B[i].amt))
            return false;
    }
    return true;
}

// The save's lines and applications are those the window read: compared by
// what they hold and their place, never by record (every save writes them
// anew).
bool leftAsRead(const GLTranSave& Save)
{
    // Lines are compared in order, so reordered lines count as changed.
    const GLTranBody& read = Save.bodyAsRead;
    if (Save.lines.size() != read.lines.size()) return false;
    for (qsizetype i = 0; i < read.lines.size(); ++i)
        if (!sameLine(Save.lines[i], read.lines[i])) return false;
    return sameApplications(Save.lines, Save.debtorApps, read.lines, read.debtorApps) &&
           sameApplications(Save.lines, Save.creditorApps, read.lines, read.creditorApps);
}

// A change is written against the transaction as the window read it: the
// header's changed fields held against their values as read. The lines
// (which the save writes anew) are the user's while the stored ones are
// still those read; where another workstation changed them meanwhile, a
// save that left them as read takes the stored ones, and one that changed
// them too is refused.
void writeChangedHeader(GLTranSave& Save, const QString& Table, const db::FieldValues& Header)
{
    // Only the header fields that differ from their values as read are written, and the three
    // listed fields are left out of that comparison.
    cdata::updateChanged(Table, Save.header.record, Save.headerAsRead, Header,
                         {S("userrecno"), S("valerror"), S("printed")});
    // Stored lines unchanged since the read means the user's lines are written as they stand.
    if (GLTranLinesAsRead(Save.expense, Save.header.record) == Save.linesAsRead) return;
    // The ErrRecordChanged error is thrown out of the save and turned into its outcome by the
    // catch in SaveGLTransaction.
    if (!leftAsRead(Save)) {
        throw db::Error(db::ErrRecordChanged, S("Record has been changed by another user in the table '%1'")
                                                  .arg(Save.expense ? S("expay2") : S("gltran2")));
    }
    // The stored body replaces the save's lines and applications. The rewrite that follows writes
    // the other workstation's lines again, and their applications still name the lines by the
    // records just loaded.
    GLTranBody stored = LoadGLTranBody(Save.expense, Save.header.record);
    Save.lines = std::move(stored.lines);
    Save.debtorApps = std::move(stored.debtorApps);
    Save.creditorApps = std::move(stored.creditorApps);
}

// The expense-claim payment variant of the save (a payment is changed, never
// added here: its number comes from the claims' own numbering).
GLTranSaveResult saveExpensePayment(GLTranSave& Save, const ui::Progress& Progress)
{
    // Every write below sits inside tx and is committed only by CommitSave. An exception goes out
    // to SaveGLTransaction's catch.
    GLTranSaveResult result;
    GLTranHeader h = Save.header;
    db::Transaction tx(cdata::database());
    // A payment posts once it has a number, the stored one or the one typed.
    const bool numbered =
        !h.tranno.trimmed().isEmpty() ||
        (!Save.adding && !cdata::scalar(S("select tranno from expay where record=:nRecord"), byRecord(h.record))
                              .toString()
                              .trimmed()
                              .isEmpty());
    // A refusal returns before anything is written.
    if (const QString refusal = closedPeriodRefusal(Save, S("expay"), numbered); !refusal.isEmpty()) {
        result.outcome = SaveResult{SaveOutcome::Refused, refusal};
        return result;
    }
    const db::FieldValues header = {{S("trantype"), h.trantype}, {S("trandate"), h.trandate},
                                    {S("tranno"), h.tranno},     {S("addref"), h.addref},
                                    {S("payee"), h.payee},       {S("desc"), h.desc},
                                    {S("userrecno"), CurrentUserRecNo},
                                    {S("valerror"), QString()},  {S("entrytype"), h.entrytype},
                                    {S("locked"), false},        {S("cancelled"), false},
                                    {S("printed"), false},       {S("batchno"), h.batchno}};
    if (Save.adding) {
        h.record = static_cast<int>(cdata::insert(S("expay"), header));
    } else {
        // With no header as read, the whole header is written; otherwise only its changed fields.
        if (Save.headerAsRead.isEmpty()) cdata::update(S("expay"), h.record, header);
        else writeChangedHeader(Save, S("expay"), header);
        Progress.step(S("Removing previous data..."));
        // The earlier postings go before the lines are written again and posted from the stored
        // rows.
        ReverseGLEntries(S("EXPAY"), h.record, true);
    }
    Progress.step(S("Saving current data..."));
    const int lineCount = static_cast<int>(Save.lines.size());
    int saved = 0;
    double total = 0.0;
    for (const GLTranLine& l : Save.lines) {
        // A payment line stores only account, description, amounts and its claim line.
        cdata::insert(S("expay2"), {{S("gltranrecno"), h.record},
                                    {S("glrecno"), l.glrecno},
                                    {S("desc"), l.desc},
                                    {S("debit"), RoundDecimals(2, l.debit)},
                                    {S("credit"), RoundDecimals(2, l.credit)},
                                    {S("exclaim2recno"), l.exclaim2recno}});
        // The stored total is the debit side: debits plus the rounded tax of debit lines.
        total += l.debit + (IsDebitLine(l) ? RoundDecimals(2, l.taxdebit) : 0.0);
        Progress.position(++saved, lineCount);
    }
    const double amt = RoundDecimals(2, total);
    // Written after the lines, since the total is known only once every line has been read.
    cdata::execute(S("update expay set amt=:nAmt where record=:nRecord"), {{S("nAmt"), amt}, {S("nRecord"), h.record}});
    // A claim line whose payment line was taken out is unpaid again, for
    // the next generation to pay.
    cdata::execute(S("update exclaim2 set epvrecno=-1 where epvrecno=:nRecord and not record in (select exclaim2recno "
                     "from expay2 where gltranrecno=:nRecord and exclaim2recno>0)"),
                   {{S("nRecord"), h.record}});
    // Posted from the stored rows, as the ledger rebuild posts it again; an
    // unnumbered payment is not posted yet.
    const DocumentPostingContext context = ReadDocumentPostingContext();
    // Follows the header update and the line inserts, because the planner reads the stored rows.
    for (const GLEntry& e : PlanStoredGLTransaction(S("expay"), h.record, context)) PostGLEntry(e);
    WriteUserLog((Save.adding ? S("Add ") : S("Change ")) + S("Expense Claims"), Save.adding ? S("ADD") : S("CHANGE"),
                 h.tranno);
    result.outcome.message = CommitSave(tx);
    result.outcome.outcome = SaveOutcome::Saved;
    result.ok = true;
    result.record = h.record;
    result.tranno = h.tranno;
    result.amt = amt;
    // The caller's header takes the record, which is new when adding.
    Save.header = h;
    return result;
}

}  // namespace

// Expense payments take their own path. Every exception in either path becomes a failed result
// through SaveResultOf, so the caller gets an outcome rather than a throw.
GLTranSaveResult SaveGLTransaction(GLTranSave& Save, const ui::Progress& Progress)
{
    Progress.step(S("Saving data..."));
    if (Save.expense) {
        try {
            return saveExpensePayment(Save, Progress);
        } catch (...) {
            GLTranSaveResult failed;
            failed.outcome = SaveResultOf(std::current_exception(), S("SaveGLTransaction"));
            return failed;
        }
    }
    GLTranSaveResult result;
    // Works on a copy; Save.header is replaced only after a successful commit.
    GLTranHeader h = Save.header;
    try {
        db::Transaction tx(cdata::database());
        // Refused before a number is drawn: nothing written, no counter moved.
        if (const QString refusal = closedPeriodRefusal(Save, S("gltran"), true); !refusal.isEmpty()) {
            result.outcome = SaveResult{SaveOutcome::Refused, refusal};
            return result;
        }
        // A number is drawn only when adding with none typed; the numbering follows the source
        // document of the transaction's type.
        if (Save.adding && h.tranno.isEmpty()) {
            QString src;
            GetSourceDocOfGLType(h.trantype, src);
            // Every number tried is used up: others may have typed it by hand.
            do {
                NextDocumentNumber(src, h.tranno);
            } while (!CheckGLTranNumber(h.tranno, 0, true).isEmpty());
            result.numberAssigned = true;
        }
        const db::FieldValues header = {{S("trantype"), h.trantype}, {S("trandate"), h.trandate},
                                        {S("tranno"), h.tranno},     {S("addref"), h.addref},
                                        {S("payee"), h.payee},       {S("desc"), h.desc},
                                        {S("userrecno"), CurrentUserRecNo},
                                        {S("valerror"), QString()},  {S("entrytype"), h.entrytype},
                                        {S("locked"), false},        {S("cancelled"), false},
                                        {S("printed"), false},       {S("batchno"), h.batchno},
                                        {S("batchrecno"), h.batchrecno},
                                        {S("prnchq"), h.prnchq},     {S("impgid"), h.impgid},
                                        {S("compdepn"), h.compdepn}, {S("defglrecno"), h.defglrecno}};
        // Collects the assets posted before and those posted now, so an asset dropped from the
        // transaction is recomputed too.
        QSet<int> assets;
        QList<QPair<QPair<int, QString>, bool>> invoicesBefore;
        if (Save.adding) {
            h.record = static_cast<int>(cdata::insert(S("gltran"), header));
        } else {
            if (Save.headerAsRead.isEmpty()) cdata::update(S("gltran"), h.record, header);
            else writeChangedHeader(Save, S("gltran"), header);
            // Both lists are read before the reversal deletes the rows they come from; on an add
            // they stay empty.
            assets = AssetsOfGLTran(h.record);
            invoicesBefore = appliedInvoices(h.record);
            // Everything posted before goes; the invoices it paid are
            // recomputed by the reversal.
            Progress.step(S("Removing previous data..."));
            ReverseGLEntries(S("GLTRAN"), h.record, true);
            // false keeps the depreciation run's rows.
            reverseAssetRows(h.record, false);
        }
        const int debtorsControl = controlAccount("defdrctrl");
        const int creditorsControl = controlAccount("defcrctrl");
        // Decides whether the print ticks are stored on the lines.
        const bool keepPvc = isPaymentVoucherType(h.trantype);
        QHash<int, int> newLineOf;  // line number in the form -> new line record
        double total = 0.0;
        Progress.step(S("Saving current data..."));
        const int lineCount = static_cast<int>(Save.lines.size());
        int saved = 0;
        for (const GLTranLine& l : Save.lines) {
            // A blank line description falls back to the header's description, for the asset
            // ledger only.
            const QString desc = l.desc.trimmed().isEmpty() ? h.desc : l.desc;
            const int lineRecord = InsertGLTranLine(h.record, l, keepPvc);
            // Each line's GL rows are posted as it is inserted, before any application is saved.
            PostGLTranLineRows(h, h.record, lineRecord, l);
            // Only control-account lines are mapped, keyed by the form's line record, since only
            // they can carry applications.
            if (l.glrecno > 0 && (l.glrecno == debtorsControl || l.glrecno == creditorsControl))
                newLineOf.insert(l.gltranrecno2, lineRecord);
            // Only a line on an asset control account buys or disposes of an
            // asset; a depreciation journal's lines keep their asset link
            // without posting (the depreciation run posts its own rows).
            if (l.farecno > 0 && l.fatrnrecno > 0 && isAssetAccount(l.glrecno)) {
                AssetLedgerEntry e;
                e.farecno = l.farecno;
                e.fatrnrecno = l.fatrnrecno;
                e.trandate = h.trandate;
                e.tranno = h.tranno;
                e.addref = h.addref;
                e.desc = desc;
                e.sdesc = LineShortDesc(l.desc, h.desc);
                e.debit = RoundDecimals(2, l.debit - l.credit);
                e.trantype = S("GLTRAN");
                e.tranrecno = h.record;
                e.tranrecno2 = lineRecord;
                PostAssetLedgerEntry(e);
                assets.insert(l.farecno);
            }
            // Same total rule as the expense path; this becomes the header's amt.
            total += l.debit + (IsDebitLine(l) ? RoundDecimals(2, l.taxdebit) : 0.0);
            Progress.position(++saved, lineCount);
        }
        // The applications of the earlier save went with its reversal.
        if (!Save.debtorApps.isEmpty() || !Save.creditorApps.isEmpty())
            Progress.step(S("Removing invoice applications..."));
        // Debtor applications are saved before creditor applications, each posting its own ledger.
        if (!Save.debtorApps.isEmpty()) {
            Progress.step(S("Saving DL applications..."));
            saveApplications(Save, h, h.record, newLineOf, true);
        }
        if (!Save.creditorApps.isEmpty()) {
            Progress.step(S("Saving CL applications..."));
            saveApplications(Save, h, h.record, newLineOf, false);
        }
        // An invoice that the transaction no longer pays is open again.
        recalcInvoices(invoicesBefore);
        const double amt = RoundDecimals(2, total);
        cdata::execute(S("update gltran set amt=:nAmt where record=:nRecord"), {{S("nAmt"), amt}, {S("nRecord"), h.record}});
        // Runs after every asset row has been posted, so the totals include them.
        RecalcAssets(assets);
        WriteUserLog((Save.adding ? S("Add ") : S("Change ")) + Save.logSubject, Save.adding ? S("ADD") : S("CHANGE"),
                     h.tranno);
        // The message CommitSave returns becomes the outcome's message.
        result.outcome.message = CommitSave(tx);
        result.outcome.outcome = SaveOutcome::Saved;
        result.ok = true;
        result.record = h.record;
        result.tranno = h.tranno;
        result.amt = amt;
        Save.header = h;
        Save.header.record = h.record;
    } catch (...) {
        // Clears partial values such as numberAssigned, so a failed save reports only its outcome.
        result = GLTranSaveResult{};
        result.outcome = SaveResultOf(std::current_exception(), S("SaveGLTransaction"));
    }
    return result;
}

// A missing record gives a default-constructed status.
GLTranStatus ReadGLTranStatus(int Record)
{
    GLTranStatus s;
    const db::Result r = cdata::select(
        S("select record, tranno, trandate, locked, cancelled, printed, batchrecno from gltran where record=:nRecord"),
        byRecord(Record));
    // The returned status for a missing record is the default GLTranStatus.
    if (r.rows.isEmpty()) return s;
    s.record = r.value(0, S("record")).toInt();
    s.tranno = r.value(0, S("tranno")).toString();
    s.trandate = r.value(0, S("trandate")).toDate();
    s.locked = r.value(0, S("locked")).toBool();
    s.cancelled = r.value(0, S("cancelled")).toBool();
    s.printed = r.value(0, S("printed")).toBool();
    s.batchrecno = r.value(0, S("batchrecno")).toInt();
    return s;
}

// Preferences are read once. With no preference row there is no date range and printed
// transactions cannot be changed or deleted. Within each operation, the first matching check gives
// the refusal text; an empty string means allowed.
QString GLTranRefusalOf(GLTranOperation Operation, const GLTranStatus& s)
{
    const db::Result p = cdata::select(S("select entrydate1, entrydate2, chgafterprint from prefer"));
    const QDate from = p.rows.isEmpty() ? QDate() : p.value(0, S("entrydate1")).toDate();
    const QDate to = p.rows.isEmpty() ? QDate() : p.value(0, S("entrydate2")).toDate();
    const bool changeAfterPrint = !p.rows.isEmpty() && p.value(0, S("chgafterprint")).toBool();
    // An invalid bound is ignored, so only the bounds set limit the range.
    const bool outside = (from.isValid() && s.trandate < from) || (to.isValid() && s.trandate > to);
    const QDate fiscal = Settings[slot::FiscalYearStart].toDate();
    // Dates before the fiscal year start are barred only while updates of earlier years are not
    // allowed.
    const bool earlier = !Settings[slot::AllowPrevYearUpdate].toBool() && fiscal.isValid() && s.trandate < fiscal;
    // With the GST lock on, the lock date itself is locked.
    const bool gstLocked =
        Settings[slot::GstLockOn].toBool() && s.trandate <= Settings[slot::GstLockDate].toDate();
    const QString fiscalText = DateToStr(fiscal);
    // A year closed by a year-end closing stays closed whatever the
    // preferences' fiscal year and entry dates now say.
    const QString closedFrom = ClosedPeriodOpensOn(s.trandate);
    switch (Operation) {
    // Change checks every condition, cancelled included.
    case GLTranOperation::Change:
        if (s.locked) return S("Changes not allowed for LOCKED transactions");
        if (s.cancelled) return S("Changes not allowed for CANCELLED transactions");
        if (outside)
            return S("Changes not allowed for transactions outside the allowed date range of ") + DateToStr(from) +
                   S(" to ") + DateToStr(to);
        if (earlier) return S("Changes not allowed for transactions with dates earlier than ") + fiscalText;
        if (!closedFrom.isEmpty()) return ClosedPeriodRefusal(ClosedPeriodStep::Change, closedFrom);
        if (s.printed && !changeAfterPrint) return S("Changes not allowed for transactions after they have been printed");
        if (gstLocked) return S("Changes not allowed for GST locked transactions");
        return {};
    // Delete does not check cancelled, so a cancelled transaction can be deleted.
    case GLTranOperation::Delete:
        if (s.locked) return S("Deletions not allowed for locked transactions");
        if (outside) return S("Deletions not allowed for transactions outside the allowed date range");
        if (earlier) return S("Deletions not allowed for transactions with dates earlier than ") + fiscalText;
        if (!closedFrom.isEmpty()) return ClosedPeriodRefusal(ClosedPeriodStep::Delete, closedFrom);
        if (s.printed && !changeAfterPrint)
            return S("Deletions not allowed for transactions after they have been printed");
        if (gstLocked) return S("Deletions not allowed for GST locked transactions");
        return {};
    // Cancel skips the date range and the printed check.
    case GLTranOperation::Cancel:
        if (s.locked) return S("Cancellation status changes not allowed for locked transactions");
        if (gstLocked) return S("Cancellation status changes not allowed for GST locked transactions");
        if (earlier)
            return S("Cancellation status changes not allowed for transactions with dates earlier than ") + fiscalText;
        if (!closedFrom.isEmpty()) return ClosedPeriodRefusal(ClosedPeriodStep::Cancel, closedFrom);
        return {};
    // Lock skips the locked check, so a locked transaction can be unlocked.
    case GLTranOperation::Lock:
        if (gstLocked) return S("Lock status changes not allowed for GST locked transactions");
        if (earlier) return S("Lock status changes not allowed for transactions with dates earlier than ") + fiscalText;
        if (!closedFrom.isEmpty()) return ClosedPeriodRefusal(ClosedPeriodStep::Lock, closedFrom);
        return {};
    case GLTranOperation::Transfer:
        // The header alone moves to the other batch; its ledger rows, and
        // so the figures of its period, stay as they are.
        if (gstLocked) return S("Transfers not allowed for GST locked transactions");
        return {};
    }
    return {};
}

// Returns whether RunSave saved; Outcome, when given, receives the full result. The refusal text
// returned from the lambda carries a closed-period refusal out to RunSave.
bool CancelGLTran(int Record, SaveResult* Outcome)
{
    const SaveResult r = RunSave(S("CancelGLTran"), [&]() -> QString {
        // One another workstation deleted since the list showed it is
        // refused as a row gone, before anything is logged.
        cdata::requireRow(S("gltran"), Record);
        const GLTranStatus s = ReadGLTranStatus(Record);
        if (const QString from = ClosedPeriodOpensOn(s.trandate); !from.isEmpty()) return ClosedPeriodRefusal(ClosedPeriodStep::Cancel, from);
        // The header and its lines are opened as queries for CancelGLTransaction.
        db::Query header(S("MyData"), S("select * from gltran where record=:nRecord"));
        header.paramByName(S("nRecord")).setAsInteger(Record);
        header.open();
        db::Query lines(S("MyData"), S("select * from gltran2 where gltranrecno=:nGltranrecno order by record"));
        lines.paramByName(S("nGltranrecno")).setAsInteger(Record);
        lines.open();
        CancelGLTransaction(header, lines, true);
        // Its asset-ledger rows go too, so that the assets it bought, sold
        // or depreciated no longer count amounts the GL has zeroed.
        const QSet<int> assets = AssetsOfGLTran(Record);
        // Every asset-ledger row goes, depreciation rows included.
        reverseAssetRows(Record, true);
        RecalcAssets(assets);
        ReleaseClaimsPostedBy(Record);
        WriteUserLog(S("Cancel GL Transaction"), S("CANCEL"), s.tranno);
        return {};
    });
    if (Outcome) *Outcome = r;
    return r.saved();
}

// Clears the cancelled flag and logs it; nothing here posts rows again.
bool UncancelGLTran(int Record, SaveResult* Outcome)
{
    const SaveResult r = RunSave(S("UncancelGLTran"), [&]() -> QString {
        // One another workstation deleted since the list showed it is
        // refused as a row gone, before anything is logged.
        cdata::requireRow(S("gltran"), Record);
        const GLTranStatus s = ReadGLTranStatus(Record);
        if (const QString from = ClosedPeriodOpensOn(s.trandate); !from.isEmpty()) return ClosedPeriodRefusal(ClosedPeriodStep::Cancel, from);
        cdata::execute(S("update gltran set cancelled=False where record=:nRecord"), byRecord(Record));
        WriteUserLog(S("Uncancel GL Transaction"), S("UNCANCEL"), s.tranno);
        return {};
    });
    if (Outcome) *Outcome = r;
    return r.saved();
}

// From is the current lock state, and the opposite is written; the log says Unlock when From was
// true.
bool ToggleGLTranLock(int Record, bool From, SaveResult* Outcome)
{
    const SaveResult r = RunSave(S("ToggleGLTranLock"), [&]() -> QString {
        const GLTranStatus s = ReadGLTranStatus(Record);
        if (const QString from = ClosedPeriodOpensOn(s.trandate); !from.isEmpty()) return ClosedPeriodRefusal(ClosedPeriodStep::Lock, from);
        // A transaction deleted meanwhile is refused, not logged as locked.
        cdata::update(S("gltran"), Record, {{S("locked"), !From}});
        WriteUserLog(From ? S("Unlock GL Transaction") : S("Lock GL Transaction"), From ? S("UNLOCK") : S("LOCK"),
                     s.tranno);
        return {};
    });
    if (Outcome) *Outcome = r;
    return r.saved();
}

// Moves the header to another batch with no closed-period check. The log records the transaction
// number with the source and target batch ids.
bool TransferGLTran(int Record, int TargetBatchRecNo, const QString& SourceBatchId, const QString& TargetBatchId,
                    SaveResult* Outcome)
{
    const SaveResult r = RunSave(S("TransferGLTran"), [&] {
        // Read only for the transaction number in the log.
        const GLTranStatus s = ReadGLTranStatus(Record);
        cdata::update(S("gltran"), Record, {{S("batchrecno"), TargetBatchRecNo}});
        WriteUserLog(S("Transfer GL Transactions"), S("TRANSFER"),
                     s.tranno + S(": From ") + SourceBatchId + S(" To ") + TargetBatchId);
    });
    if (Outcome) *Outcome = r;
    return r.saved();
}
