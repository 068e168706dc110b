#include "documents/itemsposting.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "services/arap_posting.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/stockposting.h"

#include <QList>
#include <QPair>

#include <exception>

namespace {

// Amounts summed per account, in the order the accounts first appear.
class AccountSums {
public:
    void add(int Account, double Amount)
    {
        for (auto& s : sums_) {
            if (s.first == Account) {
                s.second += Amount;
                return;
            }
        }
        sums_.append({Account, Amount});
    }
    const QList<QPair<int, double>>& sums() const { return sums_; }

private:
    QList<QPair<int, double>> sums_;
};

bool numberTaken(const QString& Number)
{
    const QVariantMap p{{QStringLiteral("cInvno"), Number}};
    // A cash sale posts no ledger row: the invoices themselves are asked too.
    return cdata::scalar(QStringLiteral("select record from arledger where invref=:cInvno and record>0 "), p).isValid() ||
           cdata::scalar(QStringLiteral("select record from sales where invno=:cInvno"), p).isValid();
}

int taxAccount(int TaxRecNo)
{
    return cdata::scalar(QStringLiteral("select glrecno from taxcode where record=:nRecord"),
                         {{QStringLiteral("nRecord"), TaxRecNo}})
        .toInt();
}

void postInvoice(const db::Result& Head, int Index, int Batch, int DiscountAccount)
{
    auto h = [&](const char* f) { return Head.value(Index, QLatin1String(f)); };
    const int record = h("record").toInt();
    const db::Result lines = cdata::select(QStringLiteral("select * from salesdet where salerecno=:nSalerecno "),
                                           {{QStringLiteral("nSalerecno"), record}});
    if (lines.rows.isEmpty()) return;

    QString number;
    do {
        NextDocumentNumber(QStringLiteral("INV"), number);
    } while (numberTaken(number));
    cdata::execute(QStringLiteral("update sales set invno=:cInvno where record=:nRecord"),
                   {{QStringLiteral("cInvno"), number}, {QStringLiteral("nRecord"), record}});

    const QDate date = h("date").toDate();
    const QString othrref = h("othrref").toString();
    const int debtor = h("arprecno").toInt();
    const QString name = cdata::scalar(QStringLiteral("select arpname from ardata where record=:nRecord"),
                                       {{QStringLiteral("nRecord"), debtor}})
                             .toString();
    const double cdiscamt = h("cdiscamt").toDouble();
    const double htaxamt = h("htaxamt").toDouble();

    AccountSums sales, taxes;
    double total = 0.0;
    for (int i = 0; i < lines.rows.size(); ++i) {
        auto l = [&](const char* f) { return lines.value(i, QLatin1String(f)); };
        const double lineTotal = l("total").toDouble();
        const double lineTax = l("taxamt").toDouble();
        sales.add(l("glrecno").toInt(), lineTotal - lineTax);
        if (l("taxrecno").toInt() > 0) taxes.add(taxAccount(l("taxrecno").toInt()), lineTax);
        total += lineTotal;
        PostStockMovement(StockMovement{.stkrecno = l("stkrecno").toInt(),
                                        .arprecno = debtor,
                                        .trandate = date,
                                        .expdate = l("expdate").toDate(),
                                        .ref = number,
                                        .desc = name,
                                        .qtyout = 0.0,
                                        .qtyin = l("qty").toDouble(),
                                        .unitamt = l("unitp").toDouble(),
                                        .discamt = l("discamt").toDouble() + l("cdiscamt").toDouble(),
                                        .amtout = lineTax,
                                        .amtin = lineTotal,
                                        .trantype = QStringLiteral("INV"),
                                        .tranrecno = record,
                                        .tranrecno2 = l("record").toInt(),
                                        .ob = false,
                                        .sellprice = 0.0,
                                        .batchrecno = Batch});
    }

    auto gl = [&](int Account, double Debit, double Credit) {
        PostGLEntry(GLEntry{.glrecno = Account,
                            .trandate = date,
                            .tranno = number,
                            .addref = othrref,
                            .sdesc = name,
                            .desc = QString(),
                            .debit = Debit,
                            .credit = Credit,
                            .trantype = QStringLiteral("INV"),
                            .tranrecno = record,
                            .tranrecno2 = 0,
                            .ob = false,
                            .batchrecno = Batch,
                            .userrecno = CurrentUserRecNo});
    };
    for (const auto& s : sales.sums()) {
        if (s.first > 0 && RoundDecimals(2, s.second) != 0.0) gl(s.first, 0.0, RoundDecimals(2, s.second));
    }
    for (const auto& t : taxes.sums()) {
        const double tax = RoundDecimals(2, t.second);
        // A negative tax is a debit, as a document save posts it, so that
        // the rows balance with the control debit that includes it.
        if (t.first > 0 && tax > 0.0) gl(t.first, 0.0, tax);
        if (t.first > 0 && tax < 0.0) gl(t.first, -tax, 0.0);
    }
    const double control = RoundDecimals(2, total - cdiscamt + htaxamt);
    gl(h("ctrlrecno").toInt(), control, 0.0);
    if (cdiscamt > 0.0) gl(DiscountAccount, cdiscamt, 0.0);
    if (htaxamt > 0.0) gl(taxAccount(h("taxrecno").toInt()), 0.0, htaxamt);

    // The debtor owes what the control account says.
    PostArApLedgerEntry(ArApLedgerEntry{.arprecno = debtor,
                                        .trandate = date,
                                        .invref = number,
                                        .ref = othrref,
                                        .ckoref = QString(),
                                        .discamt = 0.0,
                                        .debit = control,
                                        .taxdebit = RoundDecimals(2, h("taxamt").toDouble() + htaxamt),
                                        .trantype = QStringLiteral("INV"),
                                        .tranrecno = record,
                                        .tranrecno2 = record,
                                        .ob = false,
                                        .batchrecno = Batch,
                                        .ledger = QStringLiteral("ar")});
}

}  // namespace

ItemsPostingResult PostItemsToInvoice(int TempBatchRecNo, int TargetBatchRecNo, const QString& Caption)
{
    ItemsPostingResult result;
    try {
        db::Transaction tr(cdata::database());
        const db::Result head = cdata::select(QStringLiteral("select * from sales where batchrecno=:nBatch order by date, record"),
                                              {{QStringLiteral("nBatch"), TempBatchRecNo}});
        const int discount = cdata::scalar(QStringLiteral("select defdiscallowed from prefer")).toInt();
        for (int i = 0; i < head.rows.size(); ++i) postInvoice(head, i, TargetBatchRecNo, discount);
        cdata::execute(QStringLiteral("update sales set batchrecno=:nTarget where batchrecno=:nTemp; "
                                      "delete from item2inv where not recurring; update item2inv set invoiced=False; "),
                       {{QStringLiteral("nTarget"), TargetBatchRecNo}, {QStringLiteral("nTemp"), TempBatchRecNo}});
        WriteUserLog(Caption + QStringLiteral(": Post Items To Invoice"), QStringLiteral("POST"), QString());
        tr.commit();
        result.posted = true;
        result.invoices = static_cast<int>(head.rows.size());
    } catch (const db::Error& e) {
        result.error = e.message();
    } catch (const std::exception& e) {
        result.error = QString::fromLocal8Bit(e.what());
    }
    return result;
}

QString ItemsPostedMessage(int Invoices)
{
    return QString::number(Invoices) + QStringLiteral(" invoice") + (Invoices == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" posted successfully");
}
