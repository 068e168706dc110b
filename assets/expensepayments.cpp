#include "assets/expensepayments.h"

#include "core/globals.h"
#include "core/gltypes.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/numbering.h"
#include "services/validation.h"

#include <QHash>
#include <QVector>

#include <map>

namespace {
QString money(double v) { return FormatFloat(S("###,##0.00"), v); }
// Whole cents as the money rounding gives them.
qint64 cents(double v) { return qRound64(RoundDecimals(2, v) * 100.0); }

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

struct LimitRow {
    double paid = 0.0, limit = 0.0, toclaim = 0.0;
    QDate start, end;
};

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

void checkLimits(QVector<PayLine>& Lines, QStringList& Log)
{
    std::map<std::pair<int, int>, LimitRow> work;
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
        w.toclaim += l.amt;
        const double total = w.paid + w.toclaim;
        if (cents(total) > cents(w.limit)) {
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
    const bool own = cdata::scalar(S("select record from expay where tranno=:cInvno and record>0 "), p).toInt() > 0;
    const bool sister = cdata::scalar(S("select record from gltran where tranno=:cInvno and record>0 "), p).toInt() > 0;
    return own || sister;
}

void freeClaimLines(int Record)
{
    cdata::execute(S("update exclaim2 set epvrecno=-1 where epvrecno=:nRecord"), {{S("nRecord"), Record}});
}
}  // namespace

QString CheckGenerationGlCode(const QString& GlCode, bool AfterLookup)
{
    if (GlCode.trimmed().isEmpty()) return AfterLookup ? S("GL code is not valid") : S("Field cannot be blank");
    const db::Result q = cdata::select(S("select gltype from glac where glcode=:cCode"), {{S("cCode"), GlCode}});
    if (q.rows.isEmpty()) return S("GL code is not valid");
    const QString type = q.value(0, S("gltype")).toString().trimmed();
    if (!type.isEmpty() && S("DL_CL_AL").contains(type))
        return AfterLookup ? S("GL code cannot be of type DL, CL or AL") : S("GL code cannot be of DL, CL or AL type");
    return QString();
}

GenerationOutcome GenerateExpensePayments(const ExPayGeneration& Options)
{
    GenerationOutcome out;
    const auto progress = [&Options](const char* Status, int Position, int Maximum) {
        if (Options.progress) Options.progress(S(Status), Position, Maximum);
    };
    progress("Preparing...", 0, 100);
    db::Transaction tx(cdata::database());
    if (Options.clear) {
        progress("Removing...", 0, 100);
        cdata::execute(S("update exclaim2 set epvrecno=-1 where epvrecno in (select record from expay where "
                         "tranno='') "));
        out.log << S("Transaction number link with expense claims table cleared.");
        cdata::execute(S("delete from expay2 where gltranrecno in (select record from expay where tranno='') "));
        cdata::execute(S("delete from expay where tranno='' "));
        out.log << S("Previous generated transactions cleared.");
    }
    QVector<PayLine> lines = payableLines();
    const int rows = int(lines.size());
    if (Options.limit && !lines.isEmpty()) {
        progress("Checking limits...", 0, rows);
        out.log << S("Checking limits...");
        checkLimits(lines, out.log);
    }
    const int credit =
        cdata::scalar(S("select record from glac where glcode=:cCode"), {{S("cCode"), Options.glcode}}).toInt();
    const QString trantype = Options.trantype.left(1);
    progress("Creating...", 0, rows);
    int i = 0;
    while (i < lines.size()) {
        const int emp = lines[i].emprecno;
        int payment = 0;
        double total = 0.0;
        for (; i < lines.size() && lines[i].emprecno == emp; ++i) {
            PayLine& l = lines[i];
            progress("Creating...", i + 1, rows);
            if (!l.canpay || !(l.amt2pay > 0)) continue;
            if (payment == 0) {
                const QString ename = cdata::scalar(S("select ename from employee where record=:nRecord"),
                                                    {{S("nRecord"), emp}})
                                          .toString();
                payment = int(cdata::insert(S("expay"), {{S("trantype"), trantype},
                                                         {S("trandate"), Options.paydate},
                                                         {S("payee"), ename},
                                                         {S("desc"), S("Expense Claims Payment")},
                                                         {S("userrecno"), CurrentUserRecNo}}));
                ++out.created;
            }
            // A posted claim's expense is in the ledger already, owed on its
            // pay code: paying it clears that code instead.
            cdata::insert(S("expay2"), {{S("gltranrecno"), payment},
                                        {S("glrecno"), l.posted && l.payglrecno > 0 ? l.payglrecno : l.glrecno},
                                        {S("desc"), l.desc},
                                        {S("debit"), RoundScaled(2, l.amt2pay)},
                                        {S("exclaim2recno"), l.record}});
            total += RoundScaled(2, l.amt2pay);
            cdata::execute(S("update exclaim2 set epvrecno=:nPay where record=:nRecord"),
                           {{S("nPay"), payment}, {S("nRecord"), l.record}});
        }
        if (payment > 0) {
            total = RoundScaled(2, total);
            cdata::insert(S("expay2"), {{S("gltranrecno"), payment},
                                        {S("glrecno"), credit},
                                        {S("desc"), S("Payment for expense claims")},
                                        {S("credit"), total}});
            cdata::update(S("expay"), payment, {{S("amt"), total}});
        }
    }
    // Each paid line was linked to its payment as it was written.
    if (out.created > 0) progress("Updating...", rows, rows);
    tx.commit();
    progress("Completed", rows, rows);
    const QString done = S("Generation process completed. ") + QString::number(out.created) + S(" payment") +
                         (out.created == 1 ? QString() : S("s")) + S(" created.");
    out.log << done;
    out.message = done + S(" (If payments are not being generated, check that claims have been approved)");
    return out;
}

bool HasUnassignedPayments()
{
    return cdata::scalar(S("select count(*) from expay where not trannoassigned")).toInt() > 0;
}

int ValidateUnassignedPayments()
{
    int errors = 0;
    const db::Result heads =
        cdata::select(S("select record, cancelled from expay where not trannoassigned order by record"));
    for (int h = 0; h < heads.rows.size(); ++h) {
        if (heads.value(h, S("cancelled")).toBool()) continue;
        const int record = heads.value(h, S("record")).toInt();
        // The checks of a GL transaction but its number's: none is drawn yet.
        const GLTranRowCheck c = CheckGLTransactionRow(S("expay"), record, false);
        errors += c.failedLines;
        cdata::execute(S("update expay set valerror=:cMsg where record=:nRecord"),
                       {{S("cMsg"), c.message}, {S("nRecord"), record}});
        if (!c.message.isEmpty()) ++errors;
    }
    return errors;
}

AssignOutcome AssignExpensePayments(const GenerationProgress& Progress)
{
    AssignOutcome out;
    const db::Result todo = cdata::select(S("select record from expay where not trannoassigned order by record"));
    if (todo.rows.isEmpty()) {
        out.message = S("No unassigned expense claim payments available");
        return out;
    }
    {
        db::Transaction tx(cdata::database());
        out.errors = ValidateUnassignedPayments();
        tx.commit();
    }
    if (out.errors > 0) {
        out.message = S("Validation completed WITH ") + QString::number(out.errors) + S(" error") +
                      (out.errors == 1 ? QString() : S("s"));
        return out;
    }
    const auto progress = [&Progress](const char* Status, int Position, int Maximum) {
        if (Progress) Progress(S(Status), Position, Maximum);
    };
    const int count = int(todo.rows.size());
    progress("Assigning...", 0, count);
    for (int r = 0; r < todo.rows.size(); ++r) {
        const int record = todo.value(r, S("record")).toInt();
        db::Transaction tx(cdata::database());
        const db::Result h = cdata::select(S("select * from expay where record=:nRecord"), {{S("nRecord"), record}});
        QString srcdoc;
        GetSourceDocOfGLType(h.value(0, S("trantype")).toString(), srcdoc);
        QString number;
        do {
            NextDocumentNumber(srcdoc, number);
        } while (numberTaken(number));
        cdata::update(S("expay"), record, {{S("tranno"), number}, {S("trannoassigned"), true}});
        const QString headDesc = h.value(0, S("desc")).toString();
        const db::Result lines =
            cdata::select(S("select * from expay2 where gltranrecno=:nRecord order by record"), {{S("nRecord"), record}});
        for (int l = 0; l < lines.rows.size(); ++l) {
            const QString desc = lines.value(l, S("desc")).toString();
            cdata::insert(S("gledger"), {{S("glrecno"), lines.value(l, S("glrecno"))},
                                         {S("trandate"), h.value(0, S("trandate"))},
                                         {S("tranno"), number},
                                         {S("addref"), h.value(0, S("addref"))},
                                         {S("desc"), desc.trimmed().isEmpty() ? headDesc : desc},
                                         {S("sdesc"), headDesc},
                                         {S("debit"), RoundDecimals(2, lines.value(l, S("debit")).toDouble())},
                                         {S("credit"), RoundDecimals(2, lines.value(l, S("credit")).toDouble())},
                                         {S("cleared"), false},
                                         {S("trantype"), S("EXPAY")},
                                         {S("tranrecno"), record},
                                         {S("userrecno"), CurrentUserRecNo},
                                         {S("ob"), false}});
        }
        tx.commit();
        ++out.assigned;
        progress("Assigning...", out.assigned, count);
    }
    progress("Completed", count, count);
    out.message = QString::number(out.assigned) + S(" expense claim payment number") +
                  (out.assigned == 1 ? QString() : S("s")) + S(" assigned successfully");
    return out;
}

void DeleteExpensePayment(int Record)
{
    db::Transaction tx(cdata::database());
    ReverseGLEntries(S("EXPAY"), Record, true);
    cdata::execute(S("delete from expay2 where gltranrecno=:nRecord"), {{S("nRecord"), Record}});
    cdata::execute(S("delete from expay where record=:nRecord"), {{S("nRecord"), Record}});
    freeClaimLines(Record);
    tx.commit();
}

void CancelExpensePayment(int Record)
{
    db::Transaction tx(cdata::database());
    if (cdata::scalar(S("select cancelled from expay where record=:nRecord"), {{S("nRecord"), Record}}).toBool()) {
        cdata::update(S("expay"), Record, {{S("cancelled"), false}});
    } else {
        ReverseGLEntries(S("EXPAY"), Record, false);
        cdata::execute(S("update expay2 set debit=0.00, credit=0.00 where gltranrecno=:nRecord"), {{S("nRecord"), Record}});
        cdata::update(S("expay"), Record, {{S("amt"), 0.0}, {S("cancelled"), true}, {S("locked"), true}});
        freeClaimLines(Record);
    }
    tx.commit();
}
