/*
 * Posts the verified and approved lines of unposted, unlocked expense claims as general-ledger
 * vouchers, one per claim, and deletes old posted claims. PostExpenseClaims first checks the date,
 * then in one transaction reads the selection into PostClaim records, checks each header and line,
 * and writes the reasons into valerror. Only when every claim passes does a second transaction
 * draw a voucher number per claim, write the gltran header, one debit row per line and one credit
 * row, post the planned ledger entries and mark the claim posted. One Lookups cache serves both
 * passes.
 */
#include "assets/expenseposting.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/gltypes.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/postingplan.h"
#include "services/validation.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <QVector>

namespace {
// One claim line as read for posting: amt is the gross amount with the GST of taxamt inside it,
// and both are rounded to two places only when posted.
struct PostLine {
    int record = 0;
    int glrecno = 0;
    QString desc;
    double amt = 0.0, taxamt = 0.0;
    int taxrecno = 0;
};
// One claim header with its selected lines. payglrecno is the account credited with the total, and
// paytype picks the GL type through its source document.
struct PostClaim {
    int record = 0;
    QString tranno;
    int emprecno = 0;
    QDate trandate;
    QString sdesc;
    int payglrecno = 0;
    QString paytype;
    QVector<PostLine> lines;
};

// Groups the rows by claim and leans on the order by a.record: a new PostClaim starts only when
// the record differs from the last one, so the rows of one claim must arrive together. A claim
// with no line both verified and approved has no row and is not selected.
QVector<PostClaim> selection()
{
    const db::Result q = cdata::select(
        S("select a.record, a.tranno, a.emprecno, a.trandate, a.sdesc, a.remarks, a.payglrecno, a.paytype, b.record "
          "as brecord, b.glrecno, b.\"desc\", b.amt, b.taxamt, b.taxrecno from exclaim a left join exclaim2 b on "
          "(a.record=b.exrecno) where b.verifiedrecno>0 and b.approvedrecno>0 and not a.posted and not a.locked "
          "order by a.record, b.record"));
    QVector<PostClaim> claims;
    for (int r = 0; r < q.rows.size(); ++r) {
        const int record = q.value(r, S("record")).toInt();
        if (claims.isEmpty() || claims.last().record != record) {
            PostClaim c;
            c.record = record;
            c.tranno = q.value(r, S("tranno")).toString();
            c.emprecno = q.value(r, S("emprecno")).toInt();
            c.trandate = q.value(r, S("trandate")).toDate();
            c.sdesc = q.value(r, S("sdesc")).toString();
            c.payglrecno = q.value(r, S("payglrecno")).toInt();
            c.paytype = q.value(r, S("paytype")).toString();
            claims.append(c);
        }
        // Every row, the first of a claim included, adds one line to the claim appended last.
        PostLine l;
        l.record = q.value(r, S("brecord")).toInt();
        l.glrecno = q.value(r, S("glrecno")).toInt();
        l.desc = q.value(r, S("desc")).toString();
        l.amt = q.value(r, S("amt")).toDouble();
        l.taxamt = q.value(r, S("taxamt")).toDouble();
        l.taxrecno = q.value(r, S("taxrecno")).toInt();
        claims.last().lines.append(l);
    }
    return claims;
}

// What one run looks up again and again (codes, names, GL types), read once:
// nothing the run reads this way is written while it runs.
struct Lookups {
    // Keyed "table:record", e.g. "glac:42"; a record that is not there is cached as false too.
    QHash<QString, bool> found;        // table + record
    QHash<int, QString> names;         // employee record -> name
    QHash<QString, QString> typeOf;    // pay type -> GL type number ("" when none)
    QHash<QString, QString> srcdocOf;  // GL type number -> source document
};

// Asks the database once per key per run. A record of zero or below is refused at once and never
// cached, so an empty code costs no query.
bool exists(Lookups& L, const char* table, int record)
{
    if (record <= 0) return false;
    const QString key = QLatin1String(table) + QLatin1Char(':') + QString::number(record);
    const auto it = L.found.constFind(key);
    if (it != L.found.constEnd()) return it.value();
    const bool found = cdata::scalar(S("select record from ") + QLatin1String(table) + S(" where record=:nRecord"),
                                     {{S("nRecord"), record}})
                           .toInt() > 0;
    L.found.insert(key, found);
    return found;
}

// Returns the message of the first failing header check, or "" when the header passes; the order
// decides which reason a claim with several faults shows. The date check supplies its own message
// through msg.
QString headerError(Lookups& L, const PostClaim& c)
{
    if (c.tranno.trimmed().isEmpty()) return S("No transaction number");
    if (!exists(L, "employee", c.emprecno)) return S("Employee code is not valid");
    QString msg;
    if (!ValidateEntryDate(msg, c.trandate)) return msg;
    if (c.sdesc.trimmed().isEmpty()) return S("No description in header");
    if (!exists(L, "glac", c.payglrecno)) return S("Pay code is not valid");
    if (c.paytype.trimmed().isEmpty() || !S("PV_PC").contains(c.paytype.trimmed())) return S("Pay type is not PV or PC");
    return QString();
}

// Returns the first failing line check, or "" for a good line. A tax code is checked only when one
// is set, and GST above zero then requires one, so a line with no GST and no tax code passes.
QString lineError(Lookups& L, const PostLine& l)
{
    if (!exists(L, "glac", l.glrecno)) return S("Expense code is not valid");
    if (l.desc.trimmed().isEmpty()) return S("Body description is blank");
    if (!(l.amt > 0)) return S("Amount is zero or negative");
    if (l.taxamt < 0) return S("Tax amount is negative");
    if (l.taxrecno > 0 && !exists(L, "taxcode", l.taxrecno)) return S("Tax code is not valid");
    if (l.taxamt > 0 && l.taxrecno < 1) return S("GST is more than 0.00 but there is no tax code");
    return QString();
}

// The `valerror` fields hold 50 characters.
QString fit(const QString& text) { return text.left(50); }

// The first "GT" batch while batch processing is off (0 when none).
int postingBatch(const ExPostOptions& o)
{
    if (Settings[slot::BatchesOn].toBool()) return o.batchrecno;
    return cdata::scalar(S("select record from batch where module='GT' order by batchid")).toInt();
}

// The GL type number of the first gltype row (by record) for this source document. An empty answer
// is cached as well, so a pay type with no GL type is looked up once.
QString typeOfSrcdoc(Lookups& L, const QString& Srcdoc)
{
    const auto it = L.typeOf.constFind(Srcdoc);
    if (it != L.typeOf.constEnd()) return it.value();
    const QString found =
        cdata::scalar(S("select typeno from gltype where srcdoc=:cSrcdoc order by record"), {{S("cSrcdoc"), Srcdoc}})
            .toString();
    L.typeOf.insert(Srcdoc, found);
    return found;
}

// Falls back to the PV type when the pay type has none, and rewrites PayType to "PV" so the
// caller's cheque decision follows the type actually used.
QString glTypeOf(Lookups& L, QString& PayType)
{
    const QString found = typeOfSrcdoc(L, PayType.trimmed());
    if (!found.isEmpty()) return found;
    PayType = S("PV");
    return typeOfSrcdoc(L, S("PV"));
}

void postClaim(Lookups& L, const PostClaim& c, const ExPostOptions& o, int batch, const DocumentPostingContext& context)
{
    // A copy, since glTypeOf may change it to PV.
    QString paytype = c.paytype;
    const QString typeno = glTypeOf(L, paytype);
    // Each GL type's source document is fetched once per run; the voucher number is drawn for that
    // document.
    if (!L.srcdocOf.contains(typeno)) {
        QString found;
        GetSourceDocOfGLType(typeno, found);
        L.srcdocOf.insert(typeno, found);
    }
    const QString srcdoc = L.srcdocOf.value(typeno);
    QString voucher;
    // Keeps drawing until gltran holds no row with the number, so a number already in use is
    // skipped rather than stored twice.
    do {
        NextDocumentNumber(srcdoc, voucher);
    } while (cdata::scalar(S("select record from gltran where tranno=:cTranno and record>0 "), {{S("cTranno"), voucher}})
                 .toInt() > 0);
    // Cheques go only with PV vouchers. A cheque voucher leaves addref empty and carries the claim
    // number in its description, e.g. "EC12: Travel".
    const bool cheque = o.prnchq && paytype == S("PV");
    if (!L.names.contains(c.emprecno))
        L.names.insert(c.emprecno, cdata::scalar(S("select ename from employee where record=:nRecord"),
                                                 {{S("nRecord"), c.emprecno}})
                                       .toString());
    const QString ename = L.names.value(c.emprecno);
    // The total is the sum of the lines rounded to two places, rounded again: lines of 12.344 and
    // 7.556 give 12.34 + 7.56 = 19.90. It is both the header amount and the single credit.
    double sum = 0.0;
    for (const PostLine& l : c.lines) sum += RoundScaled(2, l.amt);
    sum = RoundScaled(2, sum);
    const int tran = int(cdata::insert(S("gltran"), {{S("trantype"), typeno},
                                                     {S("trandate"), o.trandate},
                                                     {S("tranno"), voucher},
                                                     {S("addref"), cheque ? QString() : c.tranno},
                                                     {S("payee"), ename},
                                                     {S("desc"), cheque ? c.tranno + S(": ") + c.sdesc : c.sdesc},
                                                     {S("amt"), sum},
                                                     {S("userrecno"), CurrentUserRecNo},
                                                     {S("batchrecno"), batch},
                                                     {S("prnchq"), cheque}}));
    for (const PostLine& l : c.lines) {
        // Stored as the GL transaction form keeps a line: the amount less
        // GST with the GST beside it.
        const double gst = RoundScaled(2, l.taxamt);
        // A line of 110.00 with 10.00 GST debits 100.00 with taxdebit 10.00, so each line's debit
        // and GST add up to its rounded amount.
        const double net = RoundScaled(2, l.amt - gst);
        cdata::insert(S("gltran2"), {{S("gltranrecno"), tran},
                                     {S("glrecno"), l.glrecno},
                                     {S("desc"), l.desc},
                                     {S("debit"), net},
                                     {S("taxdebit"), gst},
                                     {S("taxrecno"), l.taxrecno},
                                     {S("isdebit"), true}});
    }
    // One credit row to the claim's pay account for the gross total balances the debits; it
    // carries no tax.
    cdata::insert(S("gltran2"), {{S("gltranrecno"), tran},
                                 {S("glrecno"), c.payglrecno},
                                 {S("desc"), c.sdesc},
                                 {S("credit"), sum},
                                 {S("taxdebit"), 0.0},
                                 {S("taxrecno"), 0},
                                 {S("isdebit"), false}});
    // The voucher posts as any GL transaction, from its stored rows: the
    // ledger rebuild posts the same rows again.
    for (const GLEntry& e : PlanStoredGLTransaction(S("gltran"), tran, context)) PostGLEntry(e);
    // Every claim of the selection is posted: its voucher and the mark together.
    cdata::execute(S("update exclaim set gltranrecno=:nTran, posted=True where record=:nRecord"),
                   {{S("nTran"), tran}, {S("nRecord"), c.record}});
}
}  // namespace

QString CheckExPostDate(const QDate& Date) { return CheckGeneratedDocumentDate(Date); }

ExPostOutcome PostExpenseClaims(const ExPostOptions& Options)
{
    ExPostOutcome out;
    // The vouchers are dated Options.trandate: never in a closed year or a
    // GST-locked period, whoever calls.
    out.message = CheckExPostDate(Options.trandate);
    if (!out.message.isEmpty()) return out;
    // Shared by the check and the posting pass, so codes and names read during the check are not
    // read again while posting.
    Lookups lookups;
    const ui::Progress& progress = Options.progress;
    progress.step(S("Preparing Files..."));
    progress.position(0, 100);
    // The check runs in a transaction of its own and commits whatever it finds, so the valerror
    // messages stay for the user even when nothing is posted.
    const QVector<PostClaim> claims = [&] {
        db::Transaction tx(cdata::database());
        // Only the claim headers' messages are cleared; a line's valerror is overwritten only when
        // that line fails again.
        cdata::execute(S("update exclaim set valerror='' where valerror<>'' "));
        QVector<PostClaim> all = selection();
        const int count = int(all.size());
        if (count > 0) {
            progress.step(S("Verifying Integrity Of Expense Claims..."));
            progress.position(0, count);
        }
        int at = 0;
        for (const PostClaim& c : all) {
            progress.position(++at, count);
            // A failing header skips the line checks. Otherwise every line is checked and each
            // failing line gets its own message, while the claim takes the message of its last
            // failing line. A claim counts as one error however many of its lines fail.
            QString why = headerError(lookups, c);
            if (why.isEmpty()) {
                for (const PostLine& l : c.lines) {
                    const QString bad = lineError(lookups, l);
                    if (bad.isEmpty()) continue;
                    cdata::update(S("exclaim2"), l.record, {{S("valerror"), fit(bad)}});
                    why = bad;
                }
            }
            if (why.isEmpty()) continue;
            cdata::update(S("exclaim"), c.record, {{S("valerror"), fit(why)}});
            ++out.errors;
        }
        // The log row is written here only when the run stops after this pass; a run that posts
        // writes it in the posting transaction.
        if (all.isEmpty() || out.errors > 0) WriteUserLog(Options.caption, S("POST"), QString());
        CommitSave(tx);
        return all;
    }();
    if (claims.isEmpty()) {
        out.message = S("No claims available to post");
        return out;
    }
    if (out.errors > 0) {
        out.message = QString::number(out.errors) + S(" error") + (out.errors == 1 ? QString() : S("s")) +
                      S(" encountered");
        return out;
    }
    // Each voucher number drawn re-reads the shared preferences query; it is
    // read once when the run ends instead, however it ends. A run on a job's
    // worker leaves the query to its window.
    struct PreferReread {
        // Closed and reopened only on the application's main thread, and only when the query is
        // open and browsing; otherwise it is left alone.
        bool open = QCoreApplication::instance() &&
                    QThread::currentThread() == QCoreApplication::instance()->thread() && dtaQry3 &&
                    dtaQry3->qryPrefer.active() && dtaQry3->qryPrefer.state() == db::DataSetState::Browse;
        PreferReread()
        {
            if (open) dtaQry3->qryPrefer.close();
        }
        // Declared before tx, so this runs after the transaction has committed or rolled back, and
        // the query reopens on the data as it then stands.
        ~PreferReread()
        {
            if (open) dtaQry3->qryPrefer.open();
        }
    } preferReread;
    db::Transaction tx(cdata::database());
    // The batch and the posting context are read once inside the transaction and serve every
    // claim; the context is stamped with the current user.
    const int batch = postingBatch(Options);
    DocumentPostingContext context = ReadDocumentPostingContext();
    context.userrecno = CurrentUserRecNo;
    const int count = int(claims.size());
    progress.step(S("Posting Expense Claims..."));
    progress.position(0, count);
    int at = 0;
    for (const PostClaim& c : claims) {
        postClaim(lookups, c, Options, batch, context);
        progress.position(++at, count);
    }
    // Each claim was marked posted with its voucher; the marks stand with the commit.
    progress.step(S("Updating Posted Status..."));
    progress.position(count, count);
    WriteUserLog(Options.caption, S("POST"), QString());
    CommitSave(tx);
    // The loop posts every selected claim, so the count is the selection's size.
    out.posted = int(claims.size());
    out.success = true;
    out.message = QString::number(out.posted) + S(" claim") + (out.posted == 1 ? QString() : S("s")) +
                  S(" posted successfully");
    return out;
}

// Counts all claims before and after the deletes inside one transaction, so the difference is the
// number removed: 40 before and 37 after returns 3.
int ClearExpenseClaims(const QDate& Cutoff, const QString& Caption)
{
    db::Transaction tx(cdata::database());
    const int before = cdata::scalar(S("select count(*) from exclaim")).toInt();
    // Lines go first: their subquery finds the claims through the headers that the next statement
    // deletes.
    cdata::execute(S("delete from exclaim2 where exrecno in (select record from exclaim where trandate<=:dDate and "
                     "posted and not locked)"),
                   {{S("dDate"), Cutoff}});
    cdata::execute(S("delete from exclaim where trandate<=:dDate and posted and not locked"), {{S("dDate"), Cutoff}});
    const int after = cdata::scalar(S("select count(*) from exclaim")).toInt();
    WriteUserLog(Caption, S("CLEAR CLAIMS"), QString());
    CommitSave(tx);
    return before - after;
}

// Singular only for 1: 1 gives "1 expense claim cleared", while 0 and 3 take "claims".
QString ExClearedText(int Count)
{
    return QString::number(Count) + S(" expense claim") + (Count == 1 ? QString() : S("s")) + S(" cleared");
}
