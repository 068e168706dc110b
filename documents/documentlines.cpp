/*
 * Moves a document between the query module's in-memory datasets and the plain DocHeader and
 * DocLine values. The line list's statement is built for each kind, rows are read and written
 * field by field by name, and lines get their order numbers. Reads and writes go through get and
 * put, which pass over any field the dataset lacks, so one DocLine or DocHeader serves every
 * kind's table. HeaderList opens the shared header query on demand. EditStoredHeader and
 * StandOnSavedHeader bracket a change: the first loads the stored row into the edit, and the
 * second leaves the header list on the saved row.
 */
#include "documents/documentlines.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "services/companydata.h"

#include <QStringList>

#include <stdexcept>

namespace {

using K = DocKind;

// A field the dataset lacks reads as a null QVariant, which the readers below convert to 0, false,
// an empty string or an invalid QDate.
QVariant get(const db::DataSet& ds, const char* name)
{
    const db::Field* f = ds.findField(QLatin1String(name));
    return f ? f->value() : QVariant();
}

// Writes nothing for a field the dataset lacks, so a DocLine written into a list without, say,
// csnsalerecno drops that value without error.
void put(db::DataSet& ds, const char* name, const QVariant& v)
{
    if (db::Field* f = ds.findField(QLatin1String(name))) f->setValue(v);
}

}  // namespace

// The flags decide which kind-specific columns come from the table and which are constants. The
// gltran4dep and do4supp columns are real for sales and consignment; the foreign-currency columns
// also for creditors' invoices. csnrecno is real for sales invoices and debtors' credit notes,
// csnsalerecno for sales invoices alone, and mancalc for the four creditor kinds.
QString LineListSql(DocKind Kind)
{
    const bool salesOrCsn = Kind == K::SalesInvoice || Kind == K::Consignment;
    const bool forex = salesOrCsn || Kind == K::ApInvoice;
    const bool csn = Kind == K::SalesInvoice;
    const bool csnOnly = Kind == K::ArCreditNote;
    const bool mancalc = Kind == K::ApInvoice || Kind == K::ApCreditNote || Kind == K::ApDebitNote ||
                         Kind == K::PurchaseOrder;
    QStringList cols{
        QStringLiteral("a.record"),   QStringLiteral("a.salerecno"), QStringLiteral("a.invno"),
        QStringLiteral("a.invdate"),  QStringLiteral("a.glrecno"),   QStringLiteral("a.stkrecno"),
        QStringLiteral("a.maindesc"), QStringLiteral("a.adddesc"),   QStringLiteral("a.qty"),
        QStringLiteral("a.unitp"),    QStringLiteral("a.grossamt"),  QStringLiteral("a.discamt"),
        QStringLiteral("a.discprct"), QStringLiteral("a.cdiscamt"),  QStringLiteral("a.taxrecno"),
        QStringLiteral("a.taxamt"),   QStringLiteral("a.total"),     QStringLiteral("a.remarks"),
        QStringLiteral("a.valerror"), QStringLiteral("a.expdate"),
    };
    // Where the kind's table lacks a column, a constant of a character, integer, decimal or
    // boolean type fills it. That way ReadLine finds every column on every kind and gets the same
    // type as on the kinds that have it.
    cols << (salesOrCsn ? QStringLiteral("a.gltran4dep") : QStringLiteral("cast('' as char(20)) as gltran4dep"));
    cols << (salesOrCsn ? QStringLiteral("a.do4supp") : QStringLiteral("cast('' as char(20)) as do4supp"));
    cols << (forex ? QStringLiteral("a.impdeclform") : QStringLiteral("cast('' as char(30)) as impdeclform"));
    cols << (forex ? QStringLiteral("a.cntryrecno") : QStringLiteral("0 as cntryrecno"));
    cols << (forex ? QStringLiteral("a.currecno") : QStringLiteral("0 as currecno"));
    cols << (forex ? QStringLiteral("a.fxamtexgst") : QStringLiteral("0.00000 as fxamtexgst"));
    cols << (forex ? QStringLiteral("a.fxamtgst") : QStringLiteral("0.00000 as fxamtgst"));
    cols << ((csn || csnOnly) ? QStringLiteral("a.csnrecno") : QStringLiteral("0 as csnrecno"));
    cols << (csn ? QStringLiteral("a.csnsalerecno") : QStringLiteral("0 as csnsalerecno"));
    cols << (mancalc ? QStringLiteral("a.mancalc") : QStringLiteral("False as mancalc"));
    // xdiscamt is the typed discount when it is non-zero, else the computed cdiscamt, and 0 when
    // that is null. E.g. discamt 0 with cdiscamt 2.50 gives 2.50, while discamt 1.00 gives 1.00.
    // ordrec is returned as 0 on every row, whatever the table holds.
    cols << QStringLiteral("coalesce(if(a.discamt=0.00,a.cdiscamt,a.discamt),0.00) as xdiscamt")
         << QStringLiteral("0 as ordrec") << QStringLiteral("b.code") << QStringLiteral("b.name");
    // The table name comes from the kinds table, not from input. The left join keeps lines with no
    // stock item, whose code and name then read as null (an empty string after ReadLine).
    return QStringLiteral("select ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
           QString::fromLatin1(KindInfo(Kind).lineTable) +
           QStringLiteral(" a left join stokdat b on (a.stkrecno=b.record) where a.salerecno=:nSalerecno "
                          "order by ordrec, a.record");
}

// Every column is read by name, so the order of the statement's columns does not matter. A null
// value gives 0, an empty string, false or an invalid date.
DocLine ReadLine(const db::DataSet& q)
{
    DocLine l;
    l.record = get(q, "record").toInt();
    l.ordrec = get(q, "ordrec").toInt();
    l.stkrecno = get(q, "stkrecno").toInt();
    l.code = get(q, "code").toString();
    l.glrecno = get(q, "glrecno").toInt();
    l.maindesc = get(q, "maindesc").toString();
    l.adddesc = get(q, "adddesc").toString();
    l.qty = get(q, "qty").toDouble();
    l.unitp = get(q, "unitp").toDouble();
    l.grossamt = get(q, "grossamt").toDouble();
    l.discamt = get(q, "discamt").toDouble();
    l.discprct = get(q, "discprct").toDouble();
    l.cdiscamt = get(q, "cdiscamt").toDouble();
    l.xdiscamt = get(q, "xdiscamt").toDouble();
    l.taxrecno = get(q, "taxrecno").toInt();
    l.taxamt = get(q, "taxamt").toDouble();
    l.total = get(q, "total").toDouble();
    l.expdate = get(q, "expdate").toDate();
    l.valerror = get(q, "valerror").toString();
    l.invno = get(q, "invno").toString();
    l.invdate = get(q, "invdate").toDate();
    l.remarks = get(q, "remarks").toString();
    l.gltran4dep = get(q, "gltran4dep").toString();
    l.do4supp = get(q, "do4supp").toString();
    l.impdeclform = get(q, "impdeclform").toString();
    l.cntryrecno = get(q, "cntryrecno").toInt();
    l.currecno = get(q, "currecno").toInt();
    l.fxamtexgst = get(q, "fxamtexgst").toDouble();
    l.fxamtgst = get(q, "fxamtgst").toDouble();
    l.mancalc = get(q, "mancalc").toBool();
    l.csnrecno = get(q, "csnrecno").toInt();
    l.csnsalerecno = get(q, "csnsalerecno").toInt();
    return l;
}

// record is written as the line holds it, so a line not yet stored carries -999 into the list.
// Invalid dates are written as null rather than as an invalid QDate.
void WriteLine(db::DataSet& q, const DocLine& l)
{
    put(q, "record", l.record);
    put(q, "ordrec", l.ordrec);
    put(q, "stkrecno", l.stkrecno);
    put(q, "code", l.code);
    put(q, "glrecno", l.glrecno);
    put(q, "maindesc", l.maindesc);
    put(q, "adddesc", l.adddesc);
    put(q, "qty", l.qty);
    put(q, "unitp", l.unitp);
    put(q, "grossamt", l.grossamt);
    put(q, "discamt", l.discamt);
    put(q, "discprct", l.discprct);
    put(q, "cdiscamt", l.cdiscamt);
    put(q, "xdiscamt", l.xdiscamt);
    put(q, "taxrecno", l.taxrecno);
    put(q, "taxamt", l.taxamt);
    put(q, "total", l.total);
    put(q, "expdate", l.expdate.isValid() ? QVariant(l.expdate) : QVariant());
    put(q, "valerror", l.valerror);
    put(q, "invno", l.invno);
    put(q, "invdate", l.invdate.isValid() ? QVariant(l.invdate) : QVariant());
    put(q, "remarks", l.remarks);
    put(q, "gltran4dep", l.gltran4dep);
    put(q, "do4supp", l.do4supp);
    put(q, "impdeclform", l.impdeclform);
    put(q, "cntryrecno", l.cntryrecno);
    put(q, "currecno", l.currecno);
    put(q, "fxamtexgst", l.fxamtexgst);
    put(q, "fxamtgst", l.fxamtgst);
    put(q, "mancalc", l.mancalc);
    put(q, "csnrecno", l.csnrecno);
    put(q, "csnsalerecno", l.csnsalerecno);
}

// An inactive list gives an empty vector. The position is put back only when recNo was above 0.
// Otherwise the list stays where the walk ended, at its end.
QVector<DocLine> ReadLines(db::DataSet& q)
{
    QVector<DocLine> lines;
    if (!q.active()) return lines;
    const int at = q.recNo();
    q.first();
    while (!q.eof()) {
        lines << ReadLine(q);
        q.next();
    }
    if (at > 0) q.setRecNo(at);
    return lines;
}

// The record is read from the current row before the row goes into edit. The stored row is fetched
// by that record, and only data fields whose value differs are copied, so unchanged fields are not
// touched. When the document is gone the row is still put into edit, but nothing is copied and the
// returned map is empty.
QVariantMap EditStoredHeader(DocKind Kind, db::DataSet& Header)
{
    const int record = Header.fieldByName(QStringLiteral("record")).asInteger();
    Header.edit();
    const QVariantMap stored = cdata::readRow(QString::fromLatin1(KindInfo(Kind).headerTable), record);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        db::Field* f = Header.findField(it.key());
        if (f && f->kind() == db::FieldKind::Data && f->value() != it.value()) f->setValue(it.value());
    }
    return stored;
}

// The header counterpart of ReadLine: missing columns read as zero, empty or invalid, so one
// reader serves every kind's header table.
DocHeader ReadHeader(const db::DataSet& q)
{
    DocHeader h;
    h.record = get(q, "record").toInt();
    h.arprecno = get(q, "arprecno").toInt();
    h.attn = get(q, "attn").toString();
    h.date = get(q, "date").toDate();
    h.invno = get(q, "invno").toString();
    h.payrecno = get(q, "payrecno").toInt();
    h.payref = get(q, "payref").toString();
    h.pono = get(q, "pono").toString();
    h.othrref = get(q, "othrref").toString();
    h.sprecno = get(q, "sprecno").toInt();
    h.arearecno = get(q, "arearecno").toInt();
    h.shiprecno = get(q, "shiprecno").toInt();
    h.discamt = get(q, "discamt").toDouble();
    h.discprct = get(q, "discprct").toDouble();
    h.taxrecno = get(q, "taxrecno").toInt();
    h.htaxamt = get(q, "htaxamt").toDouble();
    h.remarks = get(q, "remarks").toString();
    h.sono = get(q, "sono").toString();
    h.csarpname = get(q, "csarpname").toString();
    h.csarpadd1 = get(q, "csarpadd1").toString();
    h.csarpadd2 = get(q, "csarpadd2").toString();
    h.csarpadd3 = get(q, "csarpadd3").toString();
    h.csarpcp = get(q, "csarpcp").toString();
    h.csarphp = get(q, "csarphp").toString();
    h.roundamt = get(q, "roundamt").toDouble();
    h.batchrecno = get(q, "batchrecno").toInt();
    h.qtrecno = get(q, "qtrecno").toInt();
    h.qtno = get(q, "qtno").toString();
    h.porecno = get(q, "porecno").toInt();
    h.siguserrecno = get(q, "siguserrecno").toInt();
    h.fromcsn = get(q, "fromcsn").toBool();
    return h;
}

// record is not written here. StandOnSavedHeader sets it after the save. Invalid dates go in as
// null.
void WriteHeader(db::DataSet& q, const DocHeader& h)
{
    put(q, "arprecno", h.arprecno);
    put(q, "attn", h.attn);
    put(q, "date", h.date.isValid() ? QVariant(h.date) : QVariant());
    put(q, "invno", h.invno);
    put(q, "payrecno", h.payrecno);
    put(q, "payref", h.payref);
    put(q, "pono", h.pono);
    put(q, "othrref", h.othrref);
    put(q, "sprecno", h.sprecno);
    put(q, "arearecno", h.arearecno);
    put(q, "shiprecno", h.shiprecno);
    put(q, "discamt", h.discamt);
    put(q, "discprct", h.discprct);
    put(q, "taxrecno", h.taxrecno);
    put(q, "htaxamt", h.htaxamt);
    put(q, "remarks", h.remarks);
    put(q, "sono", h.sono);
    put(q, "csarpname", h.csarpname);
    put(q, "csarpadd1", h.csarpadd1);
    put(q, "csarpadd2", h.csarpadd2);
    put(q, "csarpadd3", h.csarpadd3);
    put(q, "csarpcp", h.csarpcp);
    put(q, "csarphp", h.csarphp);
    put(q, "roundamt", h.roundamt);
    put(q, "batchrecno", h.batchrecno);
    put(q, "qtrecno", h.qtrecno);
    put(q, "qtno", h.qtno);
    put(q, "porecno", h.porecno);
    put(q, "siguserrecno", h.siguserrecno);
}

// Walks the list from its first row, editing and posting each row with the next number and then
// adding 5. E.g. three lines get 1, 6 and 11, and the function returns 16. An inactive list is
// left alone and gives 1. The position is put back as in ReadLines.
int NumberLines(db::DataSet& q)
{
    int next = 1;
    if (q.active()) {
        const int at = q.recNo();
        q.first();
        while (!q.eof()) {
            q.edit();
            q.fieldByName(QStringLiteral("ordrec")).setAsInteger(next);
            q.post();
            next += 5;
            q.next();
        }
        if (at > 0) q.setRecNo(at);
    }
    return next;
}

// Throws std::logic_error when dtaQry3 holds no query by the kind's headerList name. A query
// already open is returned as its opener left it, batch range included. Only a closed one gets the
// range 1 to 99999 before opening.
db::Query& HeaderList(DocKind Kind)
{
    db::Query* q = dtaQry3->FindQuery(QString::fromLatin1(KindInfo(Kind).headerList));
    if (!q) throw std::logic_error("no header list for the document kind");
    if (!q->active()) {
        if (db::Param* p = q->findParam(QStringLiteral("nBatchrecno1"))) p->setValue(1);
        if (db::Param* p = q->findParam(QStringLiteral("nBatchrecno2"))) p->setValue(99999);
        q->open();
    }
    return *q;
}

// The state is taken before anything changes it. A header that is not a db::Query is read from the
// tables: any edit is cancelled, and the saved row is found by record and refreshed; if locate
// finds no row, nothing more is done. A db::Query outside edit or insert is left as it is. One in
// edit or insert receives the values and the record and is posted.
void StandOnSavedHeader(db::DataSet& Header, const DocHeader& Values, int Record)
{
    const bool editing = Header.state() == db::DataSetState::Edit || Header.state() == db::DataSetState::Insert;
    if (!dynamic_cast<db::Query*>(&Header)) {
        // The save wrote the row; what the list shows is read from it (a
        // row the list already held is read again).
        if (editing) Header.cancel();
        if (Header.locate(QStringLiteral("record"), Record)) Header.refresh();
        return;
    }
    if (!editing) return;
    WriteHeader(Header, Values);
    if (db::Field* f = Header.findField(QStringLiteral("record"))) f->setAsInteger(Record);
    Header.post();
}
