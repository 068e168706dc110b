/*
 * Generates expense-claim payments from approved claim lines, then validates, numbers, posts,
 * deletes and cancels those payments. Generation reads the payable lines and may trim each one to
 * its employee's limit. It then hands an ExpensePaymentGenerator to GenerateClaimDocuments, which
 * opens one payment header per employee, writes one line per claim line paid and closes the
 * payment with a balancing credit. Each claim line paid is linked to its payment through epvrecno.
 * freeClaimLines resets that link to -1 on delete or cancel, so the line is payable again.
 * Numbering happens later: AssignExpensePayments validates every unnumbered payment first, then
 * draws a number per payment and posts it from its stored rows.
 */
#include "assets/expensepayments.h"

#include "core/globals.h"
#include "core/gltypes.h"
#include "core/literal.h"
#include "assets/claimdocuments.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/numbering.h"
#include "services/postingplan.h"
#include "services/validation.h"

#include <QHash>
#include <QVector>

#include <map>

namespace {
QString money(double v) { return FormatFloat(S("###,##0.00"), v); }
// Whole cents as the money rounding gives them.
qint64 cents(double v) { return qRound64(RoundDecimals(2, v) * 100.0); }

// One approved claim line waiting for payment. checkLimits sets canpay and amt2pay; otherwise the
// whole amount is paid.
struct PayLine {
    int emprecno = 0;
    QString tranno;
    bool posted = false;
    int payglrecno = 0;
    int glrecno = 0;
    QString desc;
    double amt = 0.0;
    int record = 0;
    QDate trandate;
    QString glname;
    bool canpay = true;
    double amt2pay = 0.0;
};

// The running state of one employee-and-code pair. paid holds the amount already paid, limit and
// the date range come from the first limit row, and toclaim holds the amounts of the in-range
// lines seen so far in this run.
struct LimitRow {
    double paid = 0.0, limit = 0.0, toclaim = 0.0;
    QDate start, end;
};

// A line is payable when it is approved, not linked to a payment (epvrecno null or 0 or less), and
// its claim is not locked.
QVector<PayLine> payableLines()
{
    // Within one employee by claim, then line, so that the limit check gives
    // the same answer on every run.
    const db::Result q = cdata::select(
        S("select a.emprecno, a.tranno, a.posted, a.payglrecno, b.glrecno, b.\"desc\", b.amt, b.record as brecno, "
          "b.trandate as btrandate, g.glname from exclaim a join exclaim2 b on (a.record=b.exrecno) left join glac g "
          "on (g.record=b.glrecno) where b.approvedrecno>0 and (b.epvrecno is null or b.epvrecno<=0) and not "
          "a.locked order by a.emprecno, a.record, b.record"));
    QVector<PayLine> lines;
    for (int r = 0; r < q.rows.size(); ++r) {
        PayLine l;
        l.emprecno = q.value(r, S("emprecno")).toInt();
        l.tranno = q.value(r, S("tranno")).toString();
        l.posted = q.value(r, S("posted")).toBool();
        l.payglrecno = q.value(r, S("payglrecno")).toInt();
        l.glrecno = q.value(r, S("glrecno")).toInt();
        l.desc = q.value(r, S("desc")).toString();
        l.amt = q.value(r, S("amt")).toDouble();
        l.record = q.value(r, S("brecno")).toInt();
        l.trandate = q.value(r, S("btrandate")).toDate();
        l.glname = q.value(r, S("glname")).toString();
        l.amt2pay = l.amt;
        lines.append(l);
    }
    return lines;
}

// Example: limit 100.00, paid 30.00, in-range lines of 50.00, 40.00 and 10.00. The first line
// makes 80.00 and is paid in full. The second makes 120.00, and since 80.00 is under the limit it
// is paid 20.00 with 20.00 rejected. The third makes 130.00 with 120.00 already at the limit, so
// it is rejected.
void checkLimits(QVector<PayLine>& Lines, QStringList& Log)
{
    std::map<std::pair<int, int>, LimitRow> work;
    // Paid means linked to a payment; the where clause keeps only those lines.
    const db::Result paid = cdata::select(
        S("select a.emprecno, b.glrecno, sum(b.amt) as paid from exclaim a left join exclaim2 b on "
          "(a.record=b.exrecno) where b.epvrecno>0 group by a.emprecno, b.glrecno "));
    for (int r = 0; r < paid.rows.size(); ++r)
        work[{paid.value(r, S("emprecno")).toInt(), paid.value(r, S("glrecno")).toInt()}].paid =
            paid.value(r, S("paid")).toDouble();
    QSet<std::pair<int, int>> read;
    for (PayLine& l : Lines) {
        const std::pair<int, int> key{l.emprecno, l.glrecno};
        LimitRow& w = work[key];
        // Each pair's limit row is read once per run, on the first line of the pair.
        if (!read.contains(key)) {
            read.insert(key);
            const db::Result x = cdata::select(
                S("select amt, startdate, enddate from exlimit where emprecno=:nEmprecno and glrecno=:nGlrecno "
                  "order by record"),
                {{S("nEmprecno"), l.emprecno}, {S("nGlrecno"), l.glrecno}});
            if (!x.rows.isEmpty()) {
                w.limit = x.value(0, S("amt")).toDouble();
                w.start = x.value(0, S("startdate")).toDate();
                w.end = x.value(0, S("enddate")).toDate();
            } else {
                // A pair without a limit gets a range of 1 January 1980 on both ends, so every
                // line dated otherwise is rejected as out of date.
                w.start = w.end = QDate(1980, 1, 1);
            }
        }
        const QString prefix = S("Claim # ") + l.tranno + S(", Expense: ") + l.glname + S(", Date: ") +
                               l.trandate.toString(S("dd/MM/yyyy")) + S(", Amt.: ") + money(l.amt);
        l.canpay = true;
        l.amt2pay = l.amt;
        if (w.start > l.trandate || w.end < l.trandate) {
            // An out-of-date line is never paid, so it takes none of the limit.
            l.canpay = false;
            l.amt2pay = 0.0;
            Log << prefix + S(" rejected due to out-of-date claim.");
            continue;
        }
        // The full claimed amount is added even when the line is only partly paid, so later lines
        // of the pair see the limit as used up.
        w.toclaim += l.amt;
        const double total = w.paid + w.toclaim;
        if (cents(total) > cents(w.limit)) {
            // When the total before this line already reaches the limit, nothing of the line fits.
            // Otherwise only the remainder up to the limit is paid.
            if (cents(total - l.amt) >= cents(w.limit)) {
                l.canpay = false;
                l.amt2pay = 0.0;
                Log << prefix + S(" rejected due to exceeding limit of ") + money(w.limit) + S(".");
            } else {
                l.amt2pay = RoundScaled(2, w.limit - (total - l.amt));
                Log << prefix + S(" partially accepted. (Excess claim of ") + money(l.amt - l.amt2pay) + S(" rejected)");
            }
        }
    }
}

bool numberTaken(const QString& Number)
{
    const QVariantMap p = {{S("cInvno"), Number}};
    // A number is taken when either payments or GL transactions already use it, so the number
    // drawn is unique across both.
    const bool own = cdata::scalar(S("select record from expay where tranno=:cInvno and record>0 "), p).toInt() > 0;
    const bool sister = cdata::scalar(S("select record from gltran where tranno=:cInvno and record>0 "), p).toInt() > 0;
    return own || sister;
}

void freeClaimLines(int Record)
{
    // A link of -1 makes the line payable again in payableLines.
    cdata::execute(S("update exclaim2 set epvrecno=-1 where epvrecno=:nRecord"), {{S("nRecord"), Record}});
}
}  // namespace

QString CheckGenerationGlCode(const QString& GlCode, bool AfterLookup)
{
    // AfterLookup only changes the wording of the messages, not which codes pass.
    if (GlCode.trimmed().isEmpty()) return AfterLookup ? S("GL code is not valid") : S("Field cannot be blank");
    const db::Result q = cdata::select(S("select gltype from glac where glcode=:cCode"), {{S("cCode"), GlCode}});
    if (q.rows.isEmpty()) return S("GL code is not valid");
    const QString type = q.value(0, S("gltype")).toString().trimmed();
    if (!type.isEmpty() && S("DL_CL_AL").contains(type))
        return AfterLookup ? S("GL code cannot be of type DL, CL or AL") : S("GL code cannot be of DL, CL or AL type");
    return QString();
}

namespace {
// Expense claim payments: one per employee, a line per claim line paid and
// the credit that balances them.
class ExpensePaymentGenerator : public ClaimGenerator {
public:
    // options_ holds a reference, so Options must outlive the generator, as it does in
    // GenerateExpensePayments.
    explicit ExpensePaymentGenerator(const ExPayGeneration& Options) : options_(Options) {}

    const Kind& kind() const override
    {
        // The statements clear the claim-line links, lines and headers of earlier payments whose
        // tranno is empty, each with its log message. The noun and the hint are the texts for a
        // run that writes nothing.
        static const Kind k{
            "update exclaim2 set epvrecno=-1 where epvrecno in (select record from expay where tranno='') ",
            "Transaction number link with expense claims table cleared.",
            "delete from expay2 where gltranrecno in (select record from expay where tranno='') ",
            "delete from expay where tranno='' ",
            "Previous generated transactions cleared.",
            nullptr,
            "payment",
            " (If payments are not being generated, check that claims have been approved)"};
        return k;
    }

    int collect(const ui::Progress& Progress, QStringList& Log) override
    {
        // The lines are read again on each call. The returned count includes lines that the limit
        // check rejected.
        lines_ = payableLines();
        const int rows = int(lines_.size());
        if (options_.limit && !lines_.isEmpty()) {
            Progress.step(S("Checking limits..."));
            Progress.position(0, rows);
            Log << S("Checking limits...");
            checkLimits(lines_, Log);
        }
        return rows;
    }

    int count() const override { return int(lines_.size()); }
    int party(int Claim) const override { return lines_[Claim].emprecno; }
    // A line rejected by the limits, or trimmed to nothing, is not written.
    bool writes(int Claim) const override { return lines_[Claim].canpay && lines_[Claim].amt2pay > 0; }

    int open(int Claim) override
    {
        const int emp = lines_[Claim].emprecno;
        const QString ename =
            cdata::scalar(S("select ename from employee where record=:nRecord"), {{S("nRecord"), emp}}).toString();
        // Only the first character of the transaction type is stored. No tranno is written here;
        // AssignExpensePayments draws it later.
        return int(cdata::insert(S("expay"), {{S("trantype"), options_.trantype.left(1)},
                                              {S("trandate"), options_.paydate},
                                              {S("payee"), ename},
                                              {S("desc"), S("Expense Claims Payment")},
                                              {S("userrecno"), CurrentUserRecNo}}));
    }

    double line(int Document, int Claim, int) override
    {
        const PayLine& l = lines_[Claim];
        // The rounded amount is both stored and returned, so the total the close receives matches
        // the debit lines.
        const double amount = RoundScaled(2, l.amt2pay);
        // A posted claim's expense is in the ledger already, owed on its pay
        // code: paying it clears that code instead.
        cdata::insert(S("expay2"), {{S("gltranrecno"), Document},
                                    {S("glrecno"), l.posted && l.payglrecno > 0 ? l.payglrecno : l.glrecno},
                                    {S("desc"), l.desc},
                                    {S("debit"), amount},
                                    {S("exclaim2recno"), l.record}});
        // Linking the claim line to the payment takes it out of payableLines and counts it as paid
        // in later limit checks.
        cdata::execute(S("update exclaim2 set epvrecno=:nPay where record=:nRecord"),
                       {{S("nPay"), Document}, {S("nRecord"), l.record}});
        return amount;
    }

    void close(int Document, double Total, int CreditGl) override
    {
        // One credit line on the chosen GL code balances all the debits. The header's amount is
        // set to the same total.
        cdata::insert(S("expay2"), {{S("gltranrecno"), Document},
                                    {S("glrecno"), CreditGl},
                                    {S("desc"), S("Payment for expense claims")},
                                    {S("credit"), Total}});
        cdata::update(S("expay"), Document, {{S("amt"), Total}});
    }

private:
    const ExPayGeneration& options_;
    QVector<PayLine> lines_;
};
}  // namespace

GenerationOutcome GenerateExpensePayments(const ExPayGeneration& Options)
{
    // A payment date where documents may not be generated stops the run before anything is read or
    // written.
    if (GenerationOutcome refused = RefusedGeneration(Options.paydate); refused.refused) return refused;
    ExpensePaymentGenerator g(Options);
    return GenerateClaimDocuments(g, Options.clear, Options.glcode, Options.progress);
}

bool HasUnassignedPayments()
{
    return cdata::scalar(S("select count(*) from expay where not trannoassigned")).toInt() > 0;
}

int ValidateUnassignedPayments()
{
    // Cancelled payments are skipped. Every other payment has valerror rewritten, so a cleared
    // problem leaves an empty message.
    int errors = 0;
    const db::Result heads =
        cdata::select(S("select record, cancelled, trandate from expay where not trannoassigned order by record"));
    for (int h = 0; h < heads.rows.size(); ++h) {
        if (heads.value(h, S("cancelled")).toBool()) continue;
        const int record = heads.value(h, S("record")).toInt();
        // A payment dated where nothing may be posted is left by Assign, not
        // checked: it carries the reason and stops none of the others. A
        // blank date is the check's to find.
        const QDate date = heads.value(h, S("trandate")).toDate();
        // A closed-period date is stored as the reason, cut to 50 characters, and counted as no
        // error. A blank date goes on to the checks.
        if (const QString shut = date.isValid() ? CheckGeneratedDocumentDate(date) : QString(); !shut.isEmpty()) {
            cdata::execute(S("update expay set valerror=:cMsg where record=:nRecord"),
                           {{S("cMsg"), shut.left(50)}, {S("nRecord"), record}});
            continue;
        }
        // The checks of a GL transaction but its number's: none is drawn yet.
        const GLTranRowCheck c = CheckGLTransactionRow(S("expay"), record, false);
        errors += c.failedLines;
        cdata::execute(S("update expay set valerror=:cMsg where record=:nRecord"),
                       {{S("cMsg"), c.message}, {S("nRecord"), record}});
        // A failing payment counts its failed lines plus one for the header message.
        if (!c.message.isEmpty()) ++errors;
    }
    return errors;
}

AssignOutcome AssignExpensePayments(const ui::Progress& Progress)
{
    ClaimAssignment a;
    a.unassignedSql =
        "select record, trandate as docdate, payee as party, amt from expay where not trannoassigned order by record";
    a.noneMessage = "No unassigned expense claim payments available";
    a.documentNoun = "expense claim payment";
    a.numberNoun = "expense claim payment number";
    // Validation runs and commits in its own transaction, so the stored valerror messages remain
    // even when errors stop the assignment. For example, 3 errors gives "Validation completed WITH
    // 3 errors".
    a.check = [](AssignOutcome& Out) {
        {
            db::Transaction tx(cdata::database());
            Out.errors = ValidateUnassignedPayments();
            CommitSave(tx);
        }
        if (Out.errors == 0) return true;
        Out.message = S("Validation completed WITH ") + QString::number(Out.errors) + S(" error") +
                      (Out.errors == 1 ? QString() : S("s"));
        return false;
    };
    a.assign = [](int Record) {
        const db::Result h = cdata::select(S("select * from expay where record=:nRecord"), {{S("nRecord"), Record}});
        QString srcdoc;
        // The number series comes from the payment's transaction type.
        GetSourceDocOfGLType(h.value(0, S("trantype")).toString(), srcdoc);
        QString number;
        // Numbers are drawn until one is used by neither payments nor GL transactions.
        do {
            NextDocumentNumber(srcdoc, number);
        } while (numberTaken(number));
        cdata::update(S("expay"), Record, {{S("tranno"), number}, {S("trannoassigned"), true}});
        // Posted from the stored rows, as the save and the ledger rebuild
        // post it; a payment that names no user takes the one numbering it.
        cdata::execute(S("update expay set userrecno=:nUser where record=:nRecord and coalesce(userrecno,0)<=0"),
                       {{S("nUser"), CurrentUserRecNo}, {S("nRecord"), Record}});
        // Posting reads the header after the number and user are stored, so the GL entries carry
        // them.
        const DocumentPostingContext context = ReadDocumentPostingContext();
        for (const GLEntry& e : PlanStoredGLTransaction(S("expay"), Record, context)) PostGLEntry(e);
    };
    return AssignClaimDocuments(a, Progress);
}

QString DeleteExpensePayment(int Record)
{
    db::Transaction tx(cdata::database());
    // The payment must exist before its period is checked.
    cdata::requireRow(S("expay"), Record);
    if (const QString why = ClaimDocClosedPeriodRefusal(ClaimDocKind::Payment, ClaimDocOperation::Delete,
                                                        ReadClaimDoc(ClaimDocKind::Payment, Record));
        !why.isEmpty())
        return why;
    // The GL entries are reversed before the rows they were planned from are deleted.
    ReverseGLEntries(S("EXPAY"), Record, true);
    cdata::execute(S("delete from expay2 where gltranrecno=:nRecord"), {{S("nRecord"), Record}});
    cdata::execute(S("delete from expay where record=:nRecord"), {{S("nRecord"), Record}});
    // The claim lines freed here become payable again on the next generation.
    freeClaimLines(Record);
    CommitSave(tx);
    return QString();
}

QString CancelExpensePayment(int Record)
{
    db::Transaction tx(cdata::database());
    cdata::requireRow(S("expay"), Record);
    if (const QString why = ClaimDocClosedPeriodRefusal(ClaimDocKind::Payment, ClaimDocOperation::Cancel,
                                                        ReadClaimDoc(ClaimDocKind::Payment, Record));
        !why.isEmpty())
        return why;
    // Cancelling a cancelled payment only clears the flag. Its zeroed amounts, its lock and its
    // freed claim lines stay as they are.
    if (cdata::scalar(S("select cancelled from expay where record=:nRecord"), {{S("nRecord"), Record}}).toBool()) {
        cdata::update(S("expay"), Record, {{S("cancelled"), false}});
    } else {
        // Otherwise the entries are reversed, every debit and credit is zeroed, the header is
        // locked and cancelled, and the claim lines are freed.
        ReverseGLEntries(S("EXPAY"), Record, false);
        cdata::execute(S("update expay2 set debit=0.00, credit=0.00 where gltranrecno=:nRecord"), {{S("nRecord"), Record}});
        cdata::update(S("expay"), Record, {{S("amt"), 0.0}, {S("cancelled"), true}, {S("locked"), true}});
        freeClaimLines(Record);
    }
    CommitSave(tx);
    return QString();
}
