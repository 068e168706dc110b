/*
 * Builds the statements behind the audit drill-down and prepares the opening of a row's source
 * document. Code lists and ledger rows use one table per ledger (GL, debtors, creditors, stock),
 * and DrillBalance sums the fetched rows. PrepareDrillDocument checks, in order, the fiscal-year
 * start, closed periods, the batch and the document row. It writes the batch slots of Settings,
 * then swaps the SQL text of one shared header query of dtaQry3. The returned DrillDocument holds
 * that query and its old text, so restore() must run once the document is done to put the query
 * back.
 */
#include "maintenance/drilldown.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "services/companydata.h"
#include "services/postingplan.h"

namespace {

// Each type is wrapped in underscores so a lookup matches whole types only: "APINV" is found as
// "_APINV_", while "AP" becomes "_AP_", which is absent.
const QString kOpenable = QStringLiteral("_GLTRAN_INV_ARCN_ARDN_APINV_APCN_APDN_STADJ_");

// Returns null when the data module is not loaded or the type has no document query. The query
// returned is shared, so the caller changes its text only with the old text saved.
db::Query* documentQuery(const QString& TranType)
{
    if (!dtaQry3) return nullptr;
    if (TranType == QLatin1String("GLTRAN")) return &dtaQry3->qryGltran;
    if (TranType == QLatin1String("INV")) return &dtaQry3->qrySales;
    if (TranType == QLatin1String("ARCN")) return &dtaQry3->qryArcn;
    if (TranType == QLatin1String("ARDN")) return &dtaQry3->qryArdn;
    if (TranType == QLatin1String("APINV")) return &dtaQry3->qryApinv;
    if (TranType == QLatin1String("APCN")) return &dtaQry3->qryApcn;
    if (TranType == QLatin1String("APDN")) return &dtaQry3->qryApdn;
    if (TranType == QLatin1String("STADJ")) return &dtaQry3->qryStokadj;
    return nullptr;
}

// GL transactions and stock adjustments have their own statements. The other types read the table
// named after the lower-cased type, except INV, which reads sales. Each also joins its party's
// master row.
QString documentSql(const QString& TranType)
{
    if (TranType == QLatin1String("GLTRAN")) {
        return QStringLiteral("select a.*, b.srcdoc as trantypedesc, if(a.payee<>'',a.payee,a.desc) as descpayee from gltran a left join gltype b "
                              "on (a.trantype=b.typeno) where a.batchrecno between :nBatchrecno1 and :nBatchrecno2 and a.record=:nRecord  ");
    }
    if (TranType == QLatin1String("STADJ")) {
        return QStringLiteral("select * from stokadj where batchrecno between :nBatchrecno1 and :nBatchrecno2 and record=:nRecord ");
    }
    const QString table = TranType == QLatin1String("INV") ? QStringLiteral("sales") : TranType.toLower();
    // AP types join apdata, all others ardata: "ARCN" gives "from arcn a left join ardata b".
    const QString party = TranType.startsWith(QLatin1String("AP")) ? QStringLiteral("ap") : QStringLiteral("ar");
    return QStringLiteral("select a.*, b.arpcode, b.arpname from ") + table + QStringLiteral(" a left join ") + party +
           QStringLiteral("data b on (a.arprecno=b.record) where a.batchrecno between :nBatchrecno1 and :nBatchrecno2 and a.record=:nRecord ");
}

}  // namespace

QString DrillCodeListSql(DrillLedger Ledger)
{
    switch (Ledger) {
    case DrillLedger::GL: return QStringLiteral("select record, glcode, glname, gltype from glac order by glcode");
    case DrillLedger::DL: return QStringLiteral("select record, arpcode, arpname from ardata order by arpcode");
    case DrillLedger::CL: return QStringLiteral("select record, arpcode, arpname from apdata order by arpcode");
    case DrillLedger::SL: return QStringLiteral("select record, code, name from stokdat order by code");
    }
    // Reached only for a value outside the four enumerators; the empty text then opens nothing.
    return {};
}

QVector<DrillCode> OpenDrillCodeList(db::Query& List, DrillLedger Ledger, const QString& OwnSql)
{
    List.close();
    // For GL, a blank OwnSql falls back to the built statement, as do the other ledgers always.
    List.setSqlText(Ledger == DrillLedger::GL && !OwnSql.trimmed().isEmpty() ? OwnSql : DrillCodeListSql(Ledger));
    List.open();
    const bool gl = Ledger == DrillLedger::GL;
    const bool stock = Ledger == DrillLedger::SL;
    // The field names follow the columns the statement returns: glcode/glname, code/name for
    // stock, arpcode/arpname for the parties.
    const QString codeField = gl ? QStringLiteral("glcode") : stock ? QStringLiteral("code") : QStringLiteral("arpcode");
    const QString nameField = gl ? QStringLiteral("glname") : stock ? QStringLiteral("name") : QStringLiteral("arpname");
    QVector<DrillCode> out;
    for (List.first(); !List.eof(); List.next()) {
        out.push_back({List.fieldByName(QStringLiteral("record")).asInteger(), List.fieldByName(codeField).asString(),
                       List.fieldByName(nameField).asString()});
    }
    // The loop leaves List at its end; moving back to the first row leaves the dialog showing the
    // list from its top.
    List.first();
    return out;
}

db::Result DrillRows(DrillLedger Ledger, qint64 Record, const QDate& From, const QDate& To)
{
    QString sql;
    // Each statement ends in its own where clause, so the shared date range and ordering below can
    // be appended with "and".
    switch (Ledger) {
    case DrillLedger::GL: sql = QStringLiteral("select * from gledger where glrecno=:nRecord"); break;
    case DrillLedger::DL: sql = QStringLiteral("select * from arledger where arprecno=:nRecord"); break;
    case DrillLedger::CL: sql = QStringLiteral("select * from apledger where arprecno=:nRecord"); break;
    case DrillLedger::SL: sql = QStringLiteral("select * from stokmove where stkrecno=:nRecord"); break;
    }
    sql += QStringLiteral(" and trandate between :dDate1 and :dDate2 order by trandate, record");
    return cdata::select(sql, {{QStringLiteral("nRecord"), Record}, {QStringLiteral("dDate1"), From}, {QStringLiteral("dDate2"), To}});
}

// Only GL and stock rows count; debtor and creditor rows add nothing, so those ledgers always give
// 0.
double DrillBalance(DrillLedger Ledger, const db::Result& Rows)
{
    double total = 0;
    for (int i = 0; i < Rows.rows.size(); ++i) {
        if (Ledger == DrillLedger::GL) {
            total += Rows.value(i, QStringLiteral("debit")).toDouble() - Rows.value(i, QStringLiteral("credit")).toDouble();
        } else if (Ledger == DrillLedger::SL) {
            const double amount = Rows.value(i, QStringLiteral("netamt")).toDouble();
            // Stock example: a row brought in with netamt 10 and one taken out with netamt 4 give
            // 10 - 4 = 6.
            total += Rows.value(i, QStringLiteral("isin")).toBool() ? amount : -amount;
        }
    }
    return total;
}

bool DrillOpenable(const QString& TranType)
{
    const QString t = TranType.trimmed();
    // A blank or all-space type is never openable; surrounding spaces are ignored.
    return !t.isEmpty() && kOpenable.contains(QLatin1Char('_') + t + QLatin1Char('_'));
}

bool DrillOpeningBalance(const QString& TranType)
{
    // Any non-blank type outside the openable list counts as an opening balance; a blank type
    // counts as neither.
    return !TranType.trimmed().isEmpty() && !DrillOpenable(TranType);
}

QDate DrillFiscalYearStart()
{
    const db::Result r = cdata::select(QStringLiteral("select fiscalmonth1, currentyear from prefer"));
    // Without a preferences row, the year starts on 1 January of ProgramDate's year.
    if (r.rows.isEmpty()) return QDate(ProgramDate.year(), 1, 1);
    // A stored month outside 1 to 12 is clamped: 0 gives January, 13 gives December. The year is
    // taken as stored.
    const int month = std::clamp(r.rows.first().value(0).toInt(), 1, 12);
    return QDate(r.rows.first().value(1).toInt(), month, 1);
}

DrillTarget DrillTargetFor(const QString& TranType)
{
    const QString t = TranType.trimmed();
    if (t == QLatin1String("GLTRAN")) return {QStringLiteral("TfrmGltrand"), 2008015, 2008020};
    if (t == QLatin1String("INV")) return {QStringLiteral("TfrmSalesdet"), 1000910, 1000915};
    if (t == QLatin1String("ARCN")) return {QStringLiteral("TfrmSalesdet"), 1003010, 1003015};
    if (t == QLatin1String("ARDN")) return {QStringLiteral("TfrmSalesdet"), 1004010, 1004015};
    if (t == QLatin1String("APINV")) return {QStringLiteral("TfrmSalesdet"), 2001010, 2001015};
    if (t == QLatin1String("APCN")) return {QStringLiteral("TfrmSalesdet"), 2002310, 2002315};
    if (t == QLatin1String("APDN")) return {QStringLiteral("TfrmSalesdet"), 2002210, 2002215};
    if (t == QLatin1String("STADJ")) return {QStringLiteral("TfrmRctdet"), 1001810, 1001815};
    // An unknown type gives an empty form and both tags 0.
    return {};
}

void DrillDocument::restore()
{
    // Does nothing without a query. Clearing query afterwards makes a second call harmless.
    if (!query) return;
    query->close();
    query->setSqlText(savedSql);
    query = nullptr;
}

DrillDocument PrepareDrillDocument(const QString& TranType, qint64 TranRecNo, qint64 BatchRecNo, const QDate& TranDate, bool Change,
                                   const QDate& FiscalStart, bool AllowPreviousYear)
{
    DrillDocument d;
    const QString type = TranType.trimmed();
    // A row before the fiscal start is refused only for a change and when its date is valid. This
    // refusal is a warning, with error left unset.
    if (Change && TranDate.isValid() && TranDate < FiscalStart && !AllowPreviousYear) {
        d.message = QStringLiteral("Changes not allowed for transactions with dates earlier than ") + FiscalStart.toString(QStringLiteral("dd/MM/yyyy"));
        return d;
    }
    // A closed period stays closed whatever the preferences now say. A
    // document whose stored lines move stock is shut also up to the latest
    // stock consolidation, as its manager judges a change of it: its save
    // would take back movements the consolidation took in. A GL
    // transaction moves no stock.
    const QString closedFrom =
        Change ? StoredSourceClosedPeriodOpensOn(type, static_cast<int>(TranRecNo), TranDate, ReadClosedYear()) : QString();
    if (!closedFrom.isEmpty()) {
        d.message = ClosedPeriodRefusal(ClosedPeriodStep::Change, closedFrom);
        return d;
    }
    const db::Result batch = cdata::select(QStringLiteral("select record, batchid, description, locked, startdate, enddate from batch where record=:nRecord"),
                                           {{QStringLiteral("nRecord"), BatchRecNo}});
    if (batch.rows.isEmpty()) {
        d.message = QStringLiteral("Batch for transaction not found");
        d.error = true;
        return d;
    }
    // The batch slots are written before the locked check, so even a refused change leaves them
    // describing this batch.
    Settings[slot::BatchDateFrom] = batch.value(0, QStringLiteral("startdate"));
    Settings[slot::BatchDateTo] = batch.value(0, QStringLiteral("enddate"));
    Settings[slot::BatchId] = batch.value(0, QStringLiteral("batchid")).toString();
    Settings[slot::BatchDescription] = batch.value(0, QStringLiteral("description")).toString();
    const bool locked = batch.value(0, QStringLiteral("locked")).toBool();
    Settings[slot::BatchLocked] = locked ? QStringLiteral("True") : QStringLiteral("False");
    Settings[slot::BatchRecNo] = batch.value(0, QStringLiteral("record")).toInt();
    // This refusal returns before the shared query is touched, so there is nothing to restore.
    if (Change && locked) {
        d.message = QStringLiteral("Changes not allowed for transactions in a LOCKED BATCH");
        return d;
    }
    db::Query* q = documentQuery(type);
    if (!q) {
        d.message = QStringLiteral("Transaction not found");
        d.error = true;
        return d;
    }
    // The old text is kept before the swap, and query is stored before the empty check, so
    // restore() can undo the swap on every later exit.
    d.savedSql = q->sqlText();
    q->close();
    q->setSqlText(documentSql(type));
    q->paramByName(QStringLiteral("nRecord")).setAsInteger(TranRecNo);
    q->paramByName(QStringLiteral("nBatchrecno1")).setAsInteger(BatchRecNo);
    // Both batch bounds take the same number, which limits the range to this one batch.
    q->paramByName(QStringLiteral("nBatchrecno2")).setAsInteger(BatchRecNo);
    q->open();
    d.query = q;
    if (q->isEmpty()) {
        d.message = QStringLiteral("Transaction not found");
        d.error = true;
        d.restore();
        return d;
    }
    // The document's own locked flag is checked only after it was found; refusing it also puts the
    // query back.
    if (Change && q->fieldByName(QStringLiteral("locked")).asBoolean()) {
        d.message = QStringLiteral("Changes not allowed for LOCKED transactions");
        d.error = true;
        d.restore();
        return d;
    }
    // On success the query stays open on the one document until restore() is called.
    const DrillTarget target = DrillTargetFor(type);
    d.form = target.form;
    d.tag = Change ? target.changeTag : target.displayTag;
    return d;
}
