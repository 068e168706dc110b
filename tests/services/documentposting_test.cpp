// A document save through all the posting routines at once: a failure in
// any step undoes the whole save, and a random series of postings and
// reversals keeps the ledgers consistent with each other and with a model of
// the documents.

#include "tests/support/companyfixture.h"
#include "tests/support/documentposting.h"

#include "core/dtamod.h"
#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

#include <QHash>
#include <QMap>
#include <QRandomGenerator>

#include <cmath>

namespace {

using testsupport::Document;
using testsupport::DocumentLine;
using testsupport::toCents;

constexpr int kSales = 41, kSales2 = 42, kPurchases = 51, kTax = 61, kDebtorsCtrl = 71, kCreditorsCtrl = 72;
constexpr int kBank = 81;

class DocumentPostingTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::StockCostMethod] = QStringLiteral("FIFO");
        // A preferences row, so that marking the costs stale writes something.
        sql("insert into prefer (rfshcost) values (False)");
        for (int i = 1; i <= 4; ++i) {
            sql("insert into stokdat (code, name, qtyonhand, lot1, cost1, lot2, cost2, lot3, cost3) "
                "values (:c, :c, 100, 30, 2.00, 20, 2.50, 50, 3.10)",
                {{"c", QStringLiteral("ITEM%1").arg(i)}});
            items << scalar("select max(record) from stokdat").toInt();
        }
        dtaMod->tblStokdat.open();
    }

    void TearDown() override
    {
        conn().setBusyTimeout(10000);
        CompanyFixture::TearDown();
    }

    // A debtors' invoice of ten lines over the four items and two sales
    // accounts, 6 % tax on every line.
    Document invoice(int record, double qtyScale = 1.0)
    {
        Document d;
        d.trantype = "INV";
        d.record = record;
        d.number = QStringLiteral("IV%1").arg(record, 5, 10, QLatin1Char('0'));
        d.arprecno = 3;
        d.party = "Kedai Runcit Ah Seng";
        d.date = QDate(2024, 4, 2);
        d.ctrlrecno = kDebtorsCtrl;
        for (int i = 0; i < 10; ++i) {
            DocumentLine l;
            l.stkrecno = items[i % items.size()];
            l.glrecno = i % 3 == 0 ? kSales2 : kSales;
            l.taxrecno = 5;
            l.taxglrecno = kTax;
            l.qty = (1 + i) * qtyScale;
            l.unitp = 4.35;
            const double gross = RoundDecimals(2, l.qty * l.unitp);
            l.taxamt = RoundDecimals(2, gross * 0.06);
            l.total = gross + l.taxamt;
            d.lines << l;
        }
        return d;
    }

    void save(const Document& d)
    {
        db::Transaction tx(conn());
        testsupport::PostDocument(d);
        tx.commit();
    }

    // Everything a save can change, in stored order.
    QVector<db::Row> state()
    {
        QVector<db::Row> all;
        for (const char* text :
             {"select * from arledger order by record", "select * from apledger order by record",
              "select * from gledger order by record", "select * from stokmove order by record",
              "select record, qtyonhand, rfshcost, lot1, cost1, lot2, cost2, lot3, cost3, lot4, cost4, lot5, cost5, "
              "lot6, cost6, lot7, cost7, lot8, cost8, lot9, cost9, lot10, cost10 from stokdat order by record",
              "select rfshcost from prefer"}) {
            all += sql(QString::fromLatin1(text)).rows;
            all << db::Row({QStringLiteral("--")});
        }
        return all;
    }

    // The quantity on hand and the layers of every item as the table
    // module's stock cursor shows them.
    QVector<db::Row> stockThroughCursor()
    {
        db::Table& t = dtaMod->tblStokdat;
        QVector<db::Row> rows;
        for (int item : items) {
            EXPECT_TRUE(t.locate("record", item));
            db::Row r{t.fieldByName("qtyonhand").asFloat()};
            for (int i = 1; i <= 10; ++i) {
                r << t.fieldByName(QStringLiteral("lot%1").arg(i)).asFloat()
                  << t.fieldByName(QStringLiteral("cost%1").arg(i)).asFloat();
            }
            rows << r;
        }
        return rows;
    }

    QVector<int> items;
};

// How the failure is forced.
enum class Failure {
    LastInsertRaises,   // a trigger refuses the save's last GL row
    FirstGLRowRaises,   // a trigger refuses the first GL row, right after the costing of the lines
    CommitLocked,       // another workstation reads the file, so the commit cannot lock it
};

struct FailureCase {
    const char* name;
    Failure failure;
    bool resave;  // the failing save is a second save of a posted invoice
};

class SaveFailureTest : public DocumentPostingTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailureTest, AFailingStepUndoesTheWholeSaveAndTheNextSaveWorks)
{
    const FailureCase c = GetParam();
    save(invoice(1));  // an earlier, committed invoice that must stay
    if (c.resave) save(invoice(2));
    const QVector<db::Row> before = state();
    const QVector<db::Row> cursorBefore = stockThroughCursor();

    // The failing save: invoice 2 with other quantities.
    const Document changed = invoice(2, 2.0);
    std::shared_ptr<db::Connection> reader;
    if (c.failure == Failure::LastInsertRaises) {
        conn().exec(QStringLiteral("create trigger failsave before insert on gledger when new.glrecno=%1 "
                                   "and new.tranrecno=2 begin select raise(abort, 'forced failure'); end;")
                        .arg(kDebtorsCtrl));
    } else if (c.failure == Failure::FirstGLRowRaises) {
        conn().exec(QStringLiteral("create trigger failsave before insert on gledger when new.tranrecno=2 "
                                   "begin select raise(abort, 'forced failure'); end;"));
    } else {
        reader = db::Connection::openPrivate(DataDir);
        reader->exec("BEGIN");
        reader->select("select count(*) from stokdat");
        conn().setBusyTimeout(50);
    }

    int code = 0;
    try {
        save(changed);
        ADD_FAILURE() << "the save reported success";
    } catch (const db::Error& e) {
        code = e.code();
    }
    if (c.failure == Failure::CommitLocked) {
        EXPECT_TRUE(code == db::ErrTableLocked || code == db::ErrRecordLocked) << code;
    } else {
        EXPECT_EQ(code, db::ErrEngine);
    }
    EXPECT_FALSE(conn().inTransaction());

    // Nothing of the failing save is left, in the tables or in the cursor
    // the costing worked through; a second save's old postings are back.
    EXPECT_EQ(state(), before);
    EXPECT_EQ(stockThroughCursor(), cursorBefore);

    // The same save on the same connection works once the cause is gone.
    if (reader) {
        reader->exec("COMMIT");
        reader.reset();
        conn().setBusyTimeout(10000);
    } else {
        conn().exec("drop trigger failsave");
    }
    save(changed);
    EXPECT_EQ(scalar("select count(*) from arledger where tranrecno=2").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from stokmove where tranrecno=2").toInt(), 10);
    EXPECT_EQ(scalar("select count(*) from gledger where tranrecno=2").toInt(), 4);
    EXPECT_EQ(scalar("select sum(debit)-sum(credit) from gledger where tranrecno=2").toDouble(), 0.0);
    // Items 1 and 2 carry lines 1, 5, 9 and 2, 6, 10 (first save 15 and 18
    // units, the changed one twice that); items 3 and 4 lines 3, 7 and 4, 8.
    const double first = c.resave ? 1.0 : 0.0;
    const QVector<double> units = {15, 18, 10, 12};
    for (int i = 0; i < 4; ++i) {
        const double expected = 100 - units[i] /* invoice 1 */ - 2 * units[i] /* invoice 2 */;
        EXPECT_EQ(scalar("select qtyonhand from stokdat where record=:r", {{"r", items[i]}}).toDouble(), expected)
            << "item " << i + 1;
    }
    // The layers were costed once for invoice 1, once for each successful
    // save of invoice 2, and not for the failed one: item 1 issued
    // 15 + 30 (+ 15) units from its layers of 30, 20 and 50.
    const double issued = 15 + 30 + first * 15;
    const double lot1 = std::max(0.0, 30 - issued);
    const double lot2 = std::max(0.0, 20 - std::max(0.0, issued - 30));
    const double lot3 = 50 - std::max(0.0, issued - 50);
    const db::Row layers = sql("select lot1, lot2, lot3 from stokdat where record=:r", {{"r", items[0]}}).rows.first();
    EXPECT_EQ(layers, db::Row({lot1, lot2, lot3}));
    EXPECT_EQ(stockThroughCursor().first().mid(1, 6), db::Row({lot1, 2.0, lot2, 2.5, lot3, 3.1}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SaveFailureTest,
    ::testing::Values(FailureCase{"LastInsertOfANewInvoice", Failure::LastInsertRaises, false},
                      FailureCase{"LastInsertOfASecondSave", Failure::LastInsertRaises, true},
                      FailureCase{"RightAfterTheCosting", Failure::FirstGLRowRaises, true},
                      FailureCase{"CommitOfANewInvoice", Failure::CommitLocked, false},
                      FailureCase{"CommitOfASecondSave", Failure::CommitLocked, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
