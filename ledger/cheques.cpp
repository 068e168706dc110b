/*
 * Prints cheques for a bank account. FindChequeBank reads the cheque settings, and LoadChequeList
 * reads the credit lines still waiting for a cheque. CarryOverCheques keeps manual rows and ticks
 * when the bank changes, and RecalcChequeTotals sums the rows to pay against the balance.
 * PrepareChequeRows fills in the printed payee, wording and date of each pending row. WriteCheques
 * then walks the pending rows, takes the lowest unused number for each, and through the caller's
 * Ask and Print callbacks prints it and records it in one transaction per cheque.
 */
#include "ledger/cheques.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/postingplan.h"

#include <algorithm>
#include <cmath>

namespace {

std::pair<QString, QString> splitFramed(const QString& text, int width)
{
    if (width >= text.size()) return {QString(), S("** ") + text + S(" **")};
    return {S("** ") + text.left(width), text.mid(width) + S(" **")};
}

}  // namespace

ChequeBank FindChequeBank(const QString& GlCode, QString* Error)
{
    ChequeBank b;
    // A blank code is rejected before any lookup. Error is optional, and it is cleared on success.
    if (GlCode.trimmed().isEmpty()) {
        if (Error) *Error = S("Field cannot be blank");
        return b;
    }
    const QVariant gl = cdata::scalar(S("select record from glac where glcode=:cCode"), {{S("cCode"), GlCode}});
    // A code with no `glac` row becomes -1. The cwbank query still runs, but the glrecno < 0 test
    // below rejects it either way.
    const int glrecno = gl.isValid() ? gl.toInt() : -1;
    const db::Result r = cdata::select(S("select record, glrecno, bankname, bankaddress, bankacno, chqprefix, "
                                         "chqformat, payee1width, word1width from cwbank where glrecno=:nGlrecno"),
                                       {{S("nGlrecno"), glrecno}});
    if (glrecno < 0 || r.rows.isEmpty()) {
        if (Error) *Error = S("Bank account is not valid for cheque printing");
        return b;
    }
    const db::Row& row = r.rows.first();
    b.record = row.value(0).toInt();
    b.glrecno = row.value(1).toInt();
    b.bankname = row.value(2).toString();
    b.bankaddress = row.value(3).toString();
    b.bankacno = row.value(4).toString();
    b.chqprefix = row.value(5).toString();
    b.chqformat = row.value(6).toString();
    b.payee1width = row.value(7).toInt();
    b.word1width = row.value(8).toInt();
    if (Error) Error->clear();
    return b;
}

QString LowestUnusedCheque(int BankRecord, const QString& From)
{
    // The search starts at From and returns the lowest cheque number not yet marked used. It is
    // empty when none remain, and WriteCheques stops on that.
    return cdata::scalar(S("select chequeno from cwchq where cwbankrecno=:nCwbankrecno and chequeno>=:cChequeno and "
                           "not used order by chequeno top 1"),
                         {{S("nCwbankrecno"), BankRecord}, {S("cChequeno"), From}})
        .toString();
}

double ChequeBankBalance(int GlRecNo)
{
    // The balance is every ledger row of the account (debit less credit), rounded to cents.
    return RoundDecimals(
        2, cdata::scalar(S("select sum(debit-credit) as nBal from gledger where glrecno=:nGlrecno"), {{S("nGlrecno"), GlRecNo}})
               .toDouble());
}

QString ChequeTemplateName(const ChequeBank& Bank) { return S("chq") + Bank.chqformat + S(".rtm"); }

QList<ChequeRow> LoadChequeList(int GlRecNo)
{
    // Selects transactions flagged to print a cheque that have no reference yet, one row per
    // credit line on the bank account. The party name is taken from the first application by arpgl
    // record, read from ardata or apdata according to its debtor flag.
    const db::Result r = cdata::select(
        S("select g.batchid, a.record, a.trandate, a.tranno, a.desc, a.addref, b.glrecno, b.credit, a.payee, "
          "a.batchrecno, (select if(c.debtor, e.arpname, f.arpname) from arpgl c left join ardata e on "
          "(c.arprecno=e.record) left join apdata f on (c.arprecno=f.record) where c.gltranrecno=a.record order by "
          "c.record top 1) as party from gltran a join gltran2 b on (a.record=b.gltranrecno) left join batch g on "
          "(a.batchrecno=g.record) where a.prnchq and coalesce(a.addref, '')='' and b.credit>0.00 and "
          "b.glrecno=:nGlrecno order by a.trandate, a.tranno, b.record"),
        {{S("nGlrecno"), GlRecNo}});
    QList<ChequeRow> rows;
    for (const db::Row& row : r.rows) {
        ChequeRow c;
        c.batchid = row.value(0).toString();
        c.record = row.value(1).toInt();
        c.trandate = row.value(2).toDate();
        c.tranno = row.value(3).toString();
        c.desc = row.value(4).toString();
        c.addref = row.value(5).toString();
        c.glrecno = row.value(6).toInt();
        c.credit = row.value(7).toDouble();
        // A blank payee falls back to the party name of the first application.
        c.payee = row.value(8).toString().trimmed().isEmpty() ? row.value(10).toString() : row.value(8).toString();
        c.batchrecno = row.value(9).toInt();
        // The cheque date starts as the transaction date; PrepareChequeRows may replace it later.
        c.chqdate = c.trandate;
        rows << c;
    }
    return rows;
}

QList<ChequeRow> CarryOverCheques(const QList<ChequeRow>& Old, QList<ChequeRow> New, int NewBankRecord)
{
    for (const ChequeRow& o : Old) {
        // Rows that already carry a reference are dropped. Manual rows move to the new bank, and a
        // tick on a loaded row is copied to the reloaded row with the same batch ID and number.
        if (!o.addref.isEmpty()) continue;
        if (o.manual) {
            ChequeRow m = o;
            m.cwbankrecno = NewBankRecord;
            New << m;
        } else if (o.printchq) {
            for (ChequeRow& n : New) {
                if (!n.manual && n.batchid == o.batchid && n.tranno == o.tranno) n.printchq = true;
            }
        }
    }
    return New;
}

ChequeRow AppendManualCheque(int BankRecord)
{
    // The manual row starts ticked, with placeholder payee and amount and today's program date for
    // both dates.
    ChequeRow m;
    m.cwbankrecno = BankRecord;
    m.trandate = ProgramDate;
    m.chqdate = ProgramDate;
    m.payee = S("Some Payee");
    m.credit = 1.00;
    m.printchq = true;
    m.manual = true;
    return m;
}

ChequeTotals RecalcChequeTotals(const QList<ChequeRow>& Rows, double BankBalance)
{
    ChequeTotals t;
    t.rows = static_cast<int>(Rows.size());
    // Amounts are added in whole cents to avoid drift. Only manual pending rows add to toPay,
    // while every pending row adds to count. For example, manual 1.00 and 2.50 give 350 cents, so
    // toPay is 3.50; with a balance of 3.00 the difference is -0.50 and shortfall is true.
    qint64 toPay = 0;
    for (const ChequeRow& r : Rows) {
        if (!r.pending()) continue;
        ++t.count;
        if (r.manual) toPay += std::llround(r.credit * 100.0);
    }
    t.toPay = static_cast<double>(toPay) / 100.0;
    t.difference = RoundDecimals(2, BankBalance - t.toPay);
    // Nothing to pay never counts as a shortfall, even when the balance is negative.
    t.shortfall = !(t.difference >= 0.0 || toPay == 0);
    return t;
}

std::pair<QString, QString> ChequePayeeLines(const QString& Payee, int Width) { return splitFramed(Payee, Width); }

std::pair<QString, QString> ChequeWordLines(const QString& Words, int Width)
{
    // Wording that fits in Width is framed on the first line alone. Longer wording is split at
    // Width: with Width 5, "Ten dollars" gives "** Ten d" and "ollars **".
    if (Words.size() <= Width) return {S("** ") + Words + S(" **"), QString()};
    return {S("** ") + Words.left(Width), Words.mid(Width) + S(" **")};
}

QString ChequeDateDigits(const QDate& Date)
{
    // Day, month and the last two digits of the year make six characters, which are then passed to
    // SpaceOutChars.
    return SpaceOutChars(Date.toString(S("ddMM")) + Date.toString(S("yyyy")).right(2), 1);
}

QString ChequeNumberDigits(const QString& Number) { return SpaceOutChars(Number, 1); }

QString ChequeAccountDigits(const QString& AccountNo)
{
    // Spaces and dashes are removed before the number is padded to 15 characters with "0" on the
    // left, so a short account number fills the fixed cheque boxes.
    QString digits = AccountNo;
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    return SpaceOutChars(PadLeft(digits, 15, S("0")), 1);
}

void PrepareChequeRows(QList<ChequeRow>& Rows, const ChequeBank& Bank, bool UseDate, const QDate& ChequeDate,
                       const ui::Progress& Progress)
{
    Progress.step(S("Processing..."));
    // The gauge runs over the pending rows only; rows that are not pending are left untouched.
    const int pending =
        static_cast<int>(std::count_if(Rows.cbegin(), Rows.cend(), [](const ChequeRow& r) { return r.pending(); }));
    int done = 0;
    Progress.position(0, pending);
    for (ChequeRow& r : Rows) {
        if (!r.pending()) continue;
        std::tie(r.payee1, r.payee2) = ChequePayeeLines(r.payee, Bank.payee1width);
        std::tie(r.amtinwords1, r.amtinwords2) = ChequeWordLines(AmountInWords(S("eng"), r.credit), Bank.word1width);
        // With UseDate, every pending cheque gets the one chosen date; otherwise each keeps its
        // transaction date.
        r.chqdate = UseDate ? ChequeDate : r.trandate;
        Progress.position(++done, pending);
    }
}

void LogScreenCheques(const QString& BankCode, const QString& NextNumber)
{
    // Logs a run shown on screen ("SCR"); nothing is marked used or referenced.
    WriteUserLog(S("Print Cheques"), S("PRNCHQ"), BankCode + S(": Next Chq No. ") + NextNumber + S(", SCR"));
}

namespace {

// Prints one cheque and records it: the transaction's reference (on its
// ledger rows too), the log row, the user-log row and the number used, all
// or none. Error is set on failure, Cancelled when the user cancelled the
// print; NotDurable, once written, to the note of a commit not yet safe on
// the disk (the cheque is written all the same).
bool writeCheque(const ChequeRow& Row, const ChequeBank& Bank, const QString& BankCode, const QString& Number,
                 const QString& Reference, const std::function<ChequePrint(const ChequeRow&)>& Print, QString& Error,
                 bool& Cancelled, QString& NotDurable)
{
    ChequeRow printed = Row;
    printed.addref = Reference;
    // Printing comes first, so a cancelled or failed print returns before anything is written.
    switch (Print(printed)) {
    case ChequePrint::Printed: break;
    case ChequePrint::Cancelled: Cancelled = true; return false;
    case ChequePrint::Failed: Error = S("The cheque could not be printed"); return false;
    }
    try {
        db::Transaction tx(cdata::database());
        // Only cheques from the list have a transaction to stamp. The update also matches the
        // batch, so a transaction moved to another batch is not stamped.
        if (!Row.manual) {
            cdata::execute(S("update gltran set addref=:cAddref where record=:nRecord and batchrecno=:nBatchrecno"),
                           {{S("cAddref"), Reference}, {S("nRecord"), Row.record}, {S("nBatchrecno"), Row.batchrecno}});
            // The transaction's ledger rows carry the cheque number from now
            // on, as the rebuild writes them.
            RepostGLTransaction(Row.record);
        }
        const qint64 log = cdata::insert(S("cwlog"), {{S("batchrecno"), Row.batchrecno},
                                                      {S("tranno"), Row.tranno},
                                                      {S("payee"), Row.payee},
                                                      {S("credit"), Row.credit},
                                                      {S("chqdate"), Row.chqdate},
                                                      {S("chqno"), Reference},
                                                      {S("manual"), Row.manual},
                                                      {S("cwbankrecno"), Bank.record},
                                                      {S("userrecno"), CurrentUserRecNo}});
        WriteUserLog(S("Print Cheques"), S("PRNCHQ"), BankCode + S(": Cheque No. ") + Reference + S(", PRN"));
        // The number is marked used and linked to the new cwlog row. This is what moves
        // LowestUnusedCheque on to the next number for the following row.
        cdata::execute(S("update cwchq set used=True, cwlogrecno=:nLog where chequeno=:cChequeno and "
                         "cwbankrecno=:nCwbankrecno"),
                       {{S("nLog"), log}, {S("cChequeno"), Number}, {S("nCwbankrecno"), Bank.record}});
        const QString note = CommitSave(tx);
        if (!note.isEmpty()) NotDurable = note;
    } catch (const std::exception& e) {
        Error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

}  // namespace

ChequeRunResult WriteCheques(
    QList<ChequeRow>& Rows, const ChequeBank& Bank, const QString& BankCode, const QString& NextNumber,
    const std::function<ChequeChoice(const ChequeRow&, const QString&, const ChequeWriter&)>& Ask,
    const std::function<ChequePrint(const ChequeRow&)>& Print)
{
    ChequeRunResult result;
    for (ChequeRow& row : Rows) {
        if (!row.pending()) continue;
        // The search always starts from NextNumber. A skipped row leaves its number unused, so the
        // next pending row is offered the same number.
        const QString number = LowestUnusedCheque(Bank.record, NextNumber);
        if (number.isEmpty()) {
            result.warning = S("There are no more unused cheque numbers available to write cheques for");
            return result;
        }
        const QString reference = Bank.chqprefix + S(" ") + number;
        bool written = false;
        // The writer can be called more than once but writes at most once. It refuses after an
        // error or a cancel, so the Ask callback can trigger the write itself with its own
        // progress.
        const ChequeWriter write = [&](const ui::Progress& Progress) {
            if (written) return true;
            if (!result.error.isEmpty() || result.cancelled) return false;
            Progress.step(S("Writing Cheque..."));
            written = writeCheque(row, Bank, BankCode, number, reference, Print, result.error, result.cancelled,
                                  result.notDurable);
            if (written) Progress.step(S("Waiting To Write Cheque..."));
            return written;
        };
        const ChequeChoice choice = Ask(row, number, write);
        // If Ask did not write, an error, a cancelled print or a Cancel choice ends the run; Skip
        // moves to the next row; any other choice writes now, without progress, and stops on
        // failure.
        if (!written) {
            if (!result.error.isEmpty() || result.cancelled || choice == ChequeChoice::Cancel) return result;
            if (choice == ChequeChoice::Skip) continue;
            if (!write({})) return result;
        }
        // The reference is copied onto the in-memory row only after it was written, and
        // result.written counts it.
        row.addref = reference;
        ++result.written;
    }
    return result;
}
