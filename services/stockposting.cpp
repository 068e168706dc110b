/*
 * Records stock movements and keeps each item's quantity on hand in step with them.
 * PostStockMovement looks the item up, skips items that are not found, coded with a leading '!' or
 * non-stock, and turns the transaction type into movement flags. It then writes one stokmove row,
 * through the table module's open cursor or an insert statement, and calls AdjustQtyOnHand. A
 * StockPostingRun on a thread caches item lookups and, while the stock cursor is closed, sums
 * on-hand changes per item until writeBack issues one update for each. ReverseStockMovements
 * undoes a document's movements, and the consignment routines spread booked sold and returned
 * quantities over delivery or receipt lines.
 */
#include "services/stockposting.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/windowkit.h"
#include "services/companydata.h"
#include "services/postingsupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QThread>

#include <cmath>
#include <iterator>
#include <map>

namespace {

// The hourglass for the length of a posting, put back as it was also when
// the posting fails. On the main thread only: a worker thread's job leaves
// the cursor to its window, whose widgets belong to the main thread.
class Hourglass {
public:
    // With no application instance the cursor is still set. On any other thread than the
    // application's, shown_ stays false, so the destructor restores nothing.
    Hourglass()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread()) return;
        shown_ = true;
        // Keeping the earlier state means a posting made inside another busy operation leaves the
        // cursor busy when it ends, instead of clearing it.
        was_ = ui::windowKit().busyCursor();
        ui::windowKit().setBusyCursor(true);
    }
    ~Hourglass()
    {
        if (shown_) ui::windowKit().setBusyCursor(was_);
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    bool shown_ = false;
    bool was_ = false;
};

// Dates before 01/01/1900 are no date.
QDate noEarlierDate(const QDate& d)
{
    // An invalid date also comes back as the null date.
    if (!d.isValid() || d < QDate(1900, 1, 1)) return {};
    return d;
}

// A date item: a date, or a day number counted from 30/12/1899 as callers
// pass an empty date (0). Dates before 01/01/1900 are no date.
QDate dateItem(const QVariant& v)
{
    // A string is read only in ISO form. A number has its fraction dropped before the days are
    // added: 2.75 gives 01/01/1900, while 0, 1 or any negative number lands before 1900 and gives
    // no date.
    QDate d;
    if (v.typeId() == QMetaType::QDate) {
        d = v.toDate();
    } else if (v.typeId() == QMetaType::QDateTime) {
        d = v.toDateTime().date();
    } else if (v.typeId() == QMetaType::QString) {
        d = QDate::fromString(v.toString(), Qt::ISODate);
    } else if (v.isValid() && !v.isNull()) {
        bool ok = false;
        const double serial = v.toDouble(&ok);
        if (ok) d = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(serial)));
    }
    return noEarlierDate(d);
}

QVariant dateValue(const QDate& d)
{
    // A missing date is stored as a null value, not as an invalid QDate.
    return d.isValid() ? QVariant(d) : QVariant();
}

// found is false when no row has the record number; code and nonstock are then empty and false.
struct ItemKind {
    bool found = false;
    QString code;
    bool nonstock = false;
};

// What a StockPostingRun keeps: the items looked up, and each item's change
// of quantity on hand in ten-thousandths (items in record order).
struct PostingRunState {
    QHash<int, ItemKind> items;
    std::map<int, posting::ExactSum> onHand;
};
// Each thread has its own run. This is null when no StockPostingRun lives on the thread, and the
// run's constructor and destructor own what it points to.
thread_local PostingRunState* postingRun = nullptr;

ItemKind lookUpItemNow(int stkRecNo);

// The item's code and non-stock flag: from the table module's stock cursor
// when it is open (which is left on the item's row), else from the stock
// browse query; within a StockPostingRun once per item.
ItemKind lookUpItem(int stkRecNo)
{
    // Not-found answers are cached too, so a missing item is not searched for again in the run. A
    // cached answer does not move the stock cursor; only the first lookup of an item in a run
    // leaves it on that row.
    if (postingRun) {
        auto it = postingRun->items.constFind(stkRecNo);
        if (it != postingRun->items.constEnd()) return it.value();
        const ItemKind k = lookUpItemNow(stkRecNo);
        postingRun->items.insert(stkRecNo, k);
        return k;
    }
    return lookUpItemNow(stkRecNo);
}

ItemKind lookUpItemNow(int stkRecNo)
{
    ItemKind k;
    if (dtaMod && dtaMod->tblStokdat.active()) {
        db::Table& t = dtaMod->tblStokdat;
        // locate moves the open cursor. When nothing matches, the item is reported as not found
        // and the query is not tried.
        if (t.locate(QStringLiteral("record"), stkRecNo)) {
            k.found = true;
            k.code = t.fieldByName(QStringLiteral("code")).asString();
            k.nonstock = t.fieldByName(QStringLiteral("nonstock")).asBoolean();
        }
        return k;
    }
    const db::Result q = cdata::select(QStringLiteral("select code, nonstock from stokdat where record=:nRecord"),
                                       {{QStringLiteral("nRecord"), stkRecNo}});
    if (!q.rows.isEmpty()) {
        k.found = true;
        k.code = q.value(0, QStringLiteral("code")).toString();
        k.nonstock = q.value(0, QStringLiteral("nonstock")).toBool();
    }
    return k;
}

}  // namespace

bool IsConsignmentStockCode(const QString& TranType)
{
    static const QStringList codes = {QStringLiteral("CSN"), QStringLiteral("CSNS"), QStringLiteral("CSNR"),
                                      QStringLiteral("CSNCRCT"), QStringLiteral("CSNCR")};
    // The match ignores surrounding spaces but not case: " CSN " counts, "csn" does not.
    return codes.contains(TranType.trimmed());
}

StockMovementFlags StockMovementFlagsFor(const QString& TranType, double Qty)
{
    // An unknown type, or "STOB" with a quantity of 0, leaves every flag false. Only
    // AdjustQtyOnHand in this file reads isin, which decides the sign of the on-hand change.
    StockMovementFlags f;
    const QString t = TranType.trimmed();
    if (t == QLatin1String("INV")) {
        f.isinv = true;
    } else if (t == QLatin1String("ARCN")) {
        f.isin = f.isbycust = true;
    } else if (t == QLatin1String("ARDN")) {
        f.istocust = true;
    } else if (t == QLatin1String("APINV")) {
        f.isin = f.isreceipt = true;
    } else if (t == QLatin1String("APCN")) {
        f.isin = f.isbysupp = true;
    } else if (t == QLatin1String("APDN")) {
        f.istosupp = true;
    } else if (t == QLatin1String("STADJINCQTY")) {
        f.isin = f.isreceipt = f.isincqty = true;
    } else if (t == QLatin1String("STADJDECQTY")) {
        f.isdecqty = true;
    } else if (t == QLatin1String("STADJWOFF")) {
        f.iswriteoff = true;
    } else if (t == QLatin1String("STOB")) {
        if (Qty > 0) {
            f.isin = f.isreceipt = true;
        } else if (Qty < 0) {
            f.isissue = true;
        }
    } else if (t == QLatin1String("CSN") || t == QLatin1String("CSNCR")) {
        f.isdecqty = true;
    } else if (t == QLatin1String("CSNS") || t == QLatin1String("CSNR") || t == QLatin1String("CSNCRCT")) {
        f.isin = f.isincqty = true;
    }
    return f;
}

void PostStockMovement(const StockMovement& Movement)
{
    Hourglass hourglass;
    const StockMovement& m = Movement;
    const int stkRecNo = m.stkrecno;
    const ItemKind item = lookUpItem(stkRecNo);
    if (!item.found || item.code.startsWith(QLatin1Char('!')) || item.nonstock) return;

    const QString tranType = m.trantype.trimmed();
    // Signed quantity: qtyin 0 and qtyout 5 give -5.
    double qty = m.qtyin - m.qtyout;
    const StockMovementFlags f = StockMovementFlagsFor(tranType, qty);
    // Consignment types are stored without unit or net amounts.
    const bool consignment = IsConsignmentStockCode(tranType);
    double unitAmt = consignment ? 0.0 : m.unitamt;
    double netAmt = consignment ? 0.0 : m.amtin - m.amtout;
    // An opening-balance issue is stored with a positive quantity and its net amount's sign
    // flipped, since the isissue flag carries the direction. For example, qtyout 5 and amounts 0
    // in, 40 out give qty 5 and netamt 40. AdjustQtyOnHand then gets isin false and 5, a change of
    // -5.
    if (f.isissue && tranType == QLatin1String("STOB")) {
        qty = std::fabs(qty);
        netAmt = -netAmt;
    }
    const QVariant expDate = dateValue(noEarlierDate(m.expdate));
    const QVariant tranDate = dateValue(noEarlierDate(m.trandate));

    // The row's fields, and their values in the same order.
    static const char* const kFields[] = {
        "stkrecno",  "arprecno", "trandate",  "expdate",    "ref",      "desc",     "qty",
        "unitamt",   "discamt",  "taxamt",    "netamt",     "sellprice", "trantype", "tranrecno",
        "tranrecno2", "ob",      "isin",      "isreceipt",  "isbycust", "istosupp", "istocust",
        "isbysupp",  "iswriteoff", "isissue", "isinv",      "isincqty", "isdecqty", "batchrecno"};
    // values must hold one entry per field name, in the same order. taxamt is always written as 0.
    constexpr int kCount = static_cast<int>(std::size(kFields));
    const QVariant values[kCount] = {
        stkRecNo,   m.arprecno, tranDate,    expDate,   m.ref,      m.desc,     qty,
        unitAmt,    m.discamt,  0.0,         netAmt,    m.sellprice, tranType,  m.tranrecno,
        m.tranrecno2, m.ob,     f.isin,      f.isreceipt, f.isbycust, f.istosupp, f.istocust,
        f.isbysupp, f.iswriteoff, f.isissue, f.isinv,   f.isincqty, f.isdecqty, m.batchrecno};

    // The open cursor gets the new row by append, set and post, without an SQL statement.
    if (dtaMod && dtaMod->tblStokmove.active()) {
        db::Table& t = dtaMod->tblStokmove;
        t.append();
        for (int i = 0; i < kCount; ++i) t.fieldByName(QLatin1String(kFields[i])).setValue(values[i]);
        t.post();
    } else {
        // The statement's text and its value names are the same for every
        // movement: made once.
        static const QStringList names = [] {
            // Value names are "p" plus the field name, e.g. "pstkrecno", matching the ":pstkrecno"
            // marks below.
            QStringList n;
            for (const char* field : kFields) n << QStringLiteral("p") + QLatin1String(field);
            return n;
        }();
        // These function-local statics are built once, on first use; C++ makes that initialisation
        // thread-safe.
        static const QString insert = [] {
            QStringList fields, marks;
            for (const char* field : kFields) {
                const QString name = QLatin1String(field);
                // desc is quoted because it is an SQL keyword; its mark stays ":pdesc".
                fields << (name == QLatin1String("desc") ? QStringLiteral("\"desc\"") : name);
                marks << QStringLiteral(":p") + name;
            }
            return QStringLiteral("insert into stokmove (") + fields.join(QStringLiteral(", ")) +
                   QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QStringLiteral(") ");
        }();
        QVariantMap params;
        for (int i = 0; i < kCount; ++i) params.insert(names[i], values[i]);
        cdata::execute(insert, params);
    }
    // The quantity on hand changes only after the row is written, so a failed write leaves it
    // alone.
    AdjustQtyOnHand(stkRecNo, f.isin, qty);
}

void PostStockMovement(const QVariantList& Values)
{
    // Fewer than 18 values throws an engine error before anything is written. Values past the 18th
    // are ignored.
    if (Values.size() < 18) {
        throw db::Error(db::ErrEngine,
                        QStringLiteral("A stock movement needs 18 values, %1 were given").arg(Values.size()));
    }
    const QVariantList& v = Values;
    // The list gives qtyout before qtyin (6, 7) and amtout before amtin (10, 11). Both dates go
    // through dateItem, so day numbers are accepted.
    PostStockMovement(StockMovement{.stkrecno = v.at(0).toInt(),
                                    .arprecno = v.at(1).toInt(),
                                    .trandate = dateItem(v.at(2)),
                                    .expdate = dateItem(v.at(3)),
                                    .ref = v.at(4).toString(),
                                    .desc = v.at(5).toString(),
                                    .qtyout = v.at(6).toDouble(),
                                    .qtyin = v.at(7).toDouble(),
                                    .unitamt = v.at(8).toDouble(),
                                    .discamt = v.at(9).toDouble(),
                                    .amtout = v.at(10).toDouble(),
                                    .amtin = v.at(11).toDouble(),
                                    .trantype = v.at(12).toString(),
                                    .tranrecno = v.at(13).toInt(),
                                    .tranrecno2 = v.at(14).toInt(),
                                    .ob = v.at(15).toBool(),
                                    .sellprice = v.at(16).toDouble(),
                                    .batchrecno = v.at(17).toInt()});
}

void AdjustQtyOnHand(int StkRecNo, bool IsIn, double Qty)
{
    // An outward movement subtracts: isin false with 5 gives -5.
    const double delta = IsIn ? Qty : -Qty;
    // Changes are deferred only while a run lives and the stock cursor is closed. With the cursor
    // open, the row is updated at once even during a run.
    if (postingRun && !(dtaMod && dtaMod->tblStokdat.active())) {
        postingRun->onHand[StkRecNo].add(delta);
        return;
    }
    if (dtaMod && dtaMod->tblStokdat.active()) {
        db::Table& t = dtaMod->tblStokdat;
        const QString previous = t.indexName();
        // findKey searches the active index, so the record index is put in place for the lookup.
        if (previous != QLatin1String("record")) t.setIndexName(QStringLiteral("record"));
        try {
            // An item that is not found leaves every row unchanged.
            if (t.findKey({StkRecNo})) {
                t.edit();
                t.fieldByName(QStringLiteral("qtyonhand"))
                    .setAsFloat(t.fieldByName(QStringLiteral("qtyonhand")).asFloat() + delta);
                t.fieldByName(QStringLiteral("rfshcost")).setAsBoolean(true);
                t.post();
            }
        } catch (...) {
            // On failure the pending edit is dropped and the caller's index is put back before the
            // error goes on.
            if (t.state() == db::DataSetState::Edit) t.cancel();
            if (previous != QLatin1String("record")) t.setIndexName(previous);
            throw;
        }
        if (previous != QLatin1String("record")) t.setIndexName(previous);
        return;
    }
    // Without the cursor, one statement adds the change in the database, so the current quantity
    // is never read here.
    cdata::execute(QStringLiteral("update stokdat set qtyonhand=qtyonhand+:nDelta, rfshcost=True where record=:nRecord"),
            {{QStringLiteral("nDelta"), delta}, {QStringLiteral("nRecord"), StkRecNo}});
}

StockPostingRun::StockPostingRun()
{
    // Only one run per thread: a second constructor throws and leaves the first run in place.
    if (postingRun) throw db::Error(db::ErrEngine, QStringLiteral("A stock posting run is already going on this thread"));
    postingRun = new PostingRunState();
}

StockPostingRun::~StockPostingRun()
{
    // Sums not yet written back are dropped with the state.
    delete postingRun;
    postingRun = nullptr;
}

void StockPostingRun::writeBack()
{
    // Swapping empties the run's sums first, so a second writeBack does not write them again.
    // std::map makes the updates go in record order. Sums not yet written when an update throws
    // are dropped with the local map.
    std::map<int, posting::ExactSum> changes;
    changes.swap(postingRun->onHand);
    for (const auto& [item, change] : changes) {
        cdata::execute(QStringLiteral("update stokdat set qtyonhand=qtyonhand+:nDelta, rfshcost=True where record=:nRecord"),
                       {{QStringLiteral("nDelta"), change.value()}, {QStringLiteral("nRecord"), item}});
    }
}

void ReverseStockMovements(const QString& TranType, int TranRecNo, bool Delete)
{
    const QString type = TranType.trimmed();
    // The consignment-sale rows of an invoice go with it while the document
    // manager or the rebuild asks for them.
    const bool withConsignmentSales = Settings[slot::ReverseConsignmentSales].toBool();
    // With the setting on, consignment-sale rows sharing the record number are reversed along with
    // the document's own.
    const QString where = withConsignmentSales
                              ? QStringLiteral("where (trantype=:cTrantype or trantype='CSNS') and tranrecno=:nTranrecno")
                              : QStringLiteral("where trantype=:cTrantype and tranrecno=:nTranrecno");
    const QVariantMap params = {{QStringLiteral("cTrantype"), type}, {QStringLiteral("nTranrecno"), TranRecNo}};

    {
        // Each row's effect is undone by posting its stored quantity the other way: a row with
        // isin true and qty 3 gives a change of -3.
        const db::Result q = cdata::select(QStringLiteral("select stkrecno, isin, qty from stokmove ") + where, params);
        for (int row = 0; row < q.rows.size(); ++row) {
            AdjustQtyOnHand(q.value(row, QStringLiteral("stkrecno")).toInt(), !q.value(row, QStringLiteral("isin")).toBool(),
                            q.value(row, QStringLiteral("qty")).toDouble());
        }
    }
    // Deleting also removes the document's lines: salesdet for "INV", wcbill2 for "WCINV", matched
    // by salerecno.
    if (Delete) {
        cdata::execute(QStringLiteral("delete from stokmove ") + where, params);
        if (type == QLatin1String("INV") || type == QLatin1String("WCINV")) {
            const QString lines = type == QLatin1String("INV") ? QStringLiteral("salesdet") : QStringLiteral("wcbill2");
            cdata::execute(QStringLiteral("delete from ") + lines + QStringLiteral(" where salerecno=:nTranrecno"),
                    {{QStringLiteral("nTranrecno"), TranRecNo}});
        }
    } else {
        // Otherwise the rows stay, with quantity and amounts zeroed; the quantity on hand has
        // already been reversed above.
        cdata::execute(QStringLiteral("update stokmove set qty=0.00, unitamt=0.00, discamt=0.00, taxamt=0.00, "
                               "avgunitcost=0.00, netamt=0.00, sellprice=0.00 ") +
                    where,
                params);
    }
}

namespace {

// What each consignment kind books: on which delivery or receipt lines
// (sold for a sale, returned for a return), from which documents, once in
// which state.
struct ConsignmentBooking {
    const char* trantype;
    const char* target;  // the delivery or receipt lines
    const char* header;
    const char* lines;
    const char* booked;  // the header's state beyond numbered and not cancelled
};

// A consignment sale counts only once its header has an invoice record above 0; the other kinds
// need only a number and no cancellation.
const ConsignmentBooking kConsignmentBookings[] = {
    {"CSNS", "consign2", "csnsale", "csnsale2", " and coalesce(b.invrecno,0)>0"},
    {"CSNR", "consign2", "csnretn", "csnretn2", ""},
    {"CSNCS", "csncrct2", "csncsal", "csncsal2", ""},
    {"CSNCR", "csncrct2", "csncret", "csncret2", ""},
};

const ConsignmentBooking* bookingOf(const QString& TranType)
{
    for (const ConsignmentBooking& b : kConsignmentBookings) {
        // The type must match exactly, with no trimming. Any type not in the table gives null.
        if (TranType == QLatin1String(b.trantype)) return &b;
    }
    return nullptr;
}

}  // namespace

bool BooksConsignmentQuantities(const QString& TranType) { return bookingOf(TranType) != nullptr; }

namespace {

// What the stored documents of one kind book, by delivery or receipt and
// stock item.
QHash<QPair<int, int>, double> bookedQuantities(const ConsignmentBooking& b, int Consignment)
{
    // Only lines with a quantity above 0 count, under headers that are not cancelled and have a
    // non-blank number, plus the kind's own condition. Totals are keyed by delivery or receipt
    // record and stock item.
    QString sql = S("select a.csnrecno, a.stkrecno, sum(a.qty) from ") + QLatin1String(b.lines) + S(" a join ") +
                  QLatin1String(b.header) +
                  S(" b on (a.salerecno=b.record) where a.qty>0 and not coalesce(b.cancelled,False) and "
                    "trim(coalesce(b.tranno,''))<>''") +
                  QLatin1String(b.booked);
    QVariantMap p;
    // A consignment of 0 or below sums every document.
    if (Consignment > 0) {
        sql += S(" and a.csnrecno=:nConsignment");
        p.insert(S("nConsignment"), Consignment);
    }
    sql += S(" group by a.csnrecno, a.stkrecno");
    QHash<QPair<int, int>, double> out;
    for (const db::Row& r : cdata::select(sql, p).rows)
        out.insert({r.value(0).toInt(), r.value(1).toInt()}, r.value(2).toDouble());
    return out;
}

}  // namespace

void WriteConsignmentQuantities(const QString& TranType, int Consignment)
{
    const ConsignmentBooking* b = bookingOf(TranType);
    if (!b) return;
    // The sale and the return of the same side are spread together: a line
    // holds what is sold and returned of it up to its own quantity.
    const bool debtors = QLatin1String(b->target) == QLatin1String("consign2");
    const ConsignmentBooking& sales = *bookingOf(debtors ? S("CSNS") : S("CSNCS"));
    const ConsignmentBooking& returns = *bookingOf(debtors ? S("CSNR") : S("CSNCR"));
    QHash<QPair<int, int>, double> sold = bookedQuantities(sales, Consignment);
    QHash<QPair<int, int>, double> returned = bookedQuantities(returns, Consignment);

    const QString target = QLatin1String(b->target);
    QString sql = S("select record, salerecno, stkrecno, qty, qtysold, qtyretn from ") + target;
    QVariantMap p;
    if (Consignment > 0) {
        sql += S(" where salerecno=:nConsignment");
        p.insert(S("nConsignment"), Consignment);
    }
    // The ordering puts each item's lines of one delivery or receipt next to each other, so the
    // next row shows whether this one is the item's last.
    sql += S(" order by salerecno, stkrecno, record");
    const db::Result lines = cdata::select(sql, p);
    const QString update = S("update ") + target + S(" set qtysold=:nSold, qtyretn=:nRetn where record=:nRecord");
    for (int i = 0; i < lines.rows.size(); ++i) {
        const db::Row& r = lines.rows.at(i);
        const QPair<int, int> item{r.value(1).toInt(), r.value(2).toInt()};
        // The last line of the item in the document takes whatever the
        // earlier ones had no room for, so that nothing booked is lost
        // from sight.
        const bool last = i + 1 == lines.rows.size() ||
                          QPair<int, int>{lines.rows.at(i + 1).value(1).toInt(), lines.rows.at(i + 1).value(2).toInt()} != item;
        // Sold takes room first and returned gets what is left. For example, 7 sold and 4 returned
        // over lines of 5 and 3: the first line gets 5 sold and 0 returned. The last line gets the
        // remaining 2 sold and all 4 returned, beyond its own 3.
        double room = std::max(0.0, r.value(3).toDouble());
        auto take = [&](QHash<QPair<int, int>, double>& left) {
            // An item with nothing booked is inserted here with 0, so its lines get 0.
            double& rest = left[item];
            const double q = last ? rest : std::min(rest, room);
            // Rounding to four decimals after each step keeps repeated subtraction from leaving
            // tiny remainders.
            rest = RoundDecimals(4, rest - q);
            room = std::max(0.0, RoundDecimals(4, room - q));
            return RoundDecimals(4, q);
        };
        const double s = take(sold);
        const double t = take(returned);
        // The update is skipped only when both values are unchanged and neither stored value is
        // null, so a null is always written over.
        if (RoundDecimals(4, s - r.value(4).toDouble()) == 0 && RoundDecimals(4, t - r.value(5).toDouble()) == 0 &&
            !r.value(4).isNull() && !r.value(5).isNull())
            continue;
        cdata::execute(update, {{S("nSold"), s}, {S("nRetn"), t}, {S("nRecord"), r.value(0)}});
    }
}

void RecomputeConsignmentQuantities(bool Debtors, int Consignment)
{
    // Deliveries with a record of 0 or below are skipped by UpdateConsignmentQuantities. Receipts
    // are recomputed only for one given consignment.
    if (Debtors)
        UpdateConsignmentQuantities(Consignment);
    else if (Consignment > 0)
        WriteConsignmentQuantities(S("CSNCS"), Consignment);
}

void UpdateConsignmentQuantities(int ConsignRecNo)
{
    // No delivery has a record of 0 or below; the booking routine would
    // take 0 for every delivery.
    if (ConsignRecNo <= 0) return;
    WriteConsignmentQuantities(QStringLiteral("CSNS"), ConsignRecNo);
}
