// General-ledger posting and reversal, the cancellation of GL transactions
// and expense payments, and the default-account and retained-earnings checks.

#include "services/gl_posting.h"
#include "services/arap_posting.h"
#include "tests/support/companyfixture.h"

#include "core/gltypes.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QDate>

#include <thread>

namespace {

// Tests general-ledger posting, reversal and cancellation by checking gledger, the party ledgers
// and the detail tables through SQL. GLPostingTest builds entries whose fields are fixed apart
// from account, amounts and source, adds party-ledger rows through PostArApLedgerEntry and reads
// gledger columns in a fixed order so rows can be compared by index. CancelTest adds an invoice
// and a purchase invoice in SetUp, then builds GL transactions or expense payments with their
// lines, GL rows and applications before cancelling them through CancelGLTransaction. Later tests
// cover default-account validation, the retained-earnings lookup, the cached GL type lists and
// posting from a worker thread.
class GLPostingTest : public CompanyFixture {
protected:
    // Every field but account, amounts, source type and numbers is fixed, so equal arguments post
    // equal rows; tranrecno2 tells apart the lines of one source and defaults to 1.
    static GLEntry glEntry(int glrecno, double debit, double credit, const QString& trantype, int tranrecno,
                           int tranrecno2 = 1)
    {
        return {.glrecno = glrecno,
                .trandate = QDate(2024, 3, 5),
                .tranno = "T-1",
                .addref = "ADD",
                .sdesc = "short",
                .desc = "long\ndescription",
                .debit = debit,
                .credit = credit,
                .taxdebit = 0.60,
                .taxrecno = 7,
                .trantype = trantype,
                .tranrecno = tranrecno,
                .tranrecno2 = tranrecno2,
                .batchrecno = 12,
                .userrecno = 4};
    }

    // A row of invoice invref in the party ledger ("ar" or "ap").
    static void partyRow(const char* ledger, int arprecno, const QDate& date, const char* invref, const char* ref,
                         double debit, const char* trantype, int tranrecno, int tranrecno2)
    {
        PostArApLedgerEntry({.arprecno = arprecno,
                             .trandate = date,
                             .invref = invref,
                             .ref = ref,
                             .debit = debit,
                             .trantype = trantype,
                             .tranrecno = tranrecno,
                             .tranrecno2 = tranrecno2,
                             .ledger = ledger});
    }

    // The column order fixes the indices used below: 1 trandate, 2 tranno, 5 desc, 6 debit, 7
    // credit, 8 taxdebit, 9 taxcredit, 10 taxrecno.
    static const char* kGledgerColumns;

    // The where text is pasted into the SQL as it is, and ordering by record returns rows in
    // posting order.
    QVector<db::Row> gledger(const QString& where = QStringLiteral("1=1"))
    {
        return sql(QStringLiteral("select ") + QLatin1String(kGledgerColumns) + QStringLiteral(" from gledger where ") +
                   where + QStringLiteral(" order by record"))
            .rows;
    }

    // Sums the quoted "left" column over every row of the invoice, giving what is still open on it
    // across all its ledger rows.
    double left(const QString& table, const QString& invref)
    {
        return scalar(QStringLiteral("select sum(\"left\") from ") + table + QStringLiteral(" where invref=:i"),
                      {{"i", invref}})
            .toDouble();
    }
};

const char* GLPostingTest::kGledgerColumns =
    "glrecno, trandate, tranno, addref, sdesc, \"desc\", debit, credit, taxdebit, taxcredit, taxrecno, trantype, "
    "tranrecno, tranrecno2, ob, batchrecno, userrecno";

TEST_F(GLPostingTest, PostingWritesTheSameRowByStatementAndDuringARebuild)
{
    PostGLEntry(glEntry(5, 100.0, 0.0, "INV", 1));
    // With RebuildRunning set, posting goes through the rebuild path that uses tblGledger; the
    // check after the switch is cleared shows that table is closed again.
    Settings[slot::RebuildRunning] = true;
    PostGLEntry(glEntry(5, 100.0, 0.0, "INV", 1));
    Settings[slot::RebuildRunning] = false;
    // The rebuild's cursor is left as it was found.
    EXPECT_FALSE(dtaMod->tblGledger.active());
    // The values in a list, in the order of the row's fields.
    PostGLEntry(QVariantList{5,   QDate(2024, 3, 5), "T-1", "ADD", "short", "long\ndescription", 100.0, 0.0, 0.60,
                             0.0, 7,                 "INV", 1,     1,       false,   12,                 4});

    const QVector<db::Row> rows = gledger();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(rows[0], rows[2]);
    const db::Row expected = {5,   QDate(2024, 3, 5), "T-1", "ADD", "short", "long\ndescription", 100.0, 0.0, 0.6,
                              0.0, 7,            "INV", 1,     1,     false,   12,                 4};
    // Comparing as text lets 0.60 and 0.6, and the date, match whatever variant type each side
    // holds.
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows[0].at(i).toString(), expected.at(i).toString()) << "column " << i;
    }

    // Amounts are kept to the cent; nothing else is checked or touched.
    PostGLEntry(glEntry(-99, 10.005, 0.004, "INV", 2));
    EXPECT_DOUBLE_EQ(scalar("select debit from gledger where tranrecno=2").toDouble(), 10.01);
    EXPECT_DOUBLE_EQ(scalar("select credit from gledger where tranrecno=2").toDouble(), 0.0);

    // A list of only two values throws db::Error and adds no row, so the count stays at the three
    // equal rows plus the rounding row.
    EXPECT_THROW(PostGLEntry(QVariantList{5, QDate(2024, 3, 5)}), db::Error);
    EXPECT_EQ(count("gledger"), 4);
}

TEST_F(GLPostingTest, ReversingRemovesOrZeroesOnlyTheSourcesRows)
{
    PostGLEntry(glEntry(5, 100.0, 0.0, "INV", 1, 1));
    PostGLEntry(glEntry(6, 0.0, 100.0, "INV", 1, 2));
    PostGLEntry(glEntry(5, 70.0, 0.0, "INV", 2));
    PostGLEntry(glEntry(5, 30.0, 0.0, "ARCN", 1));

    // Cancelling keeps the rows with their dates, numbers and descriptions.
    ReverseGLEntries("INV", 1, false);
    const QVector<db::Row> zeroed = gledger("trantype='INV' and tranrecno=1");
    ASSERT_EQ(zeroed.size(), 2);
    for (const db::Row& r : zeroed) {
        EXPECT_EQ(r.at(6).toDouble(), 0.0);
        EXPECT_EQ(r.at(7).toDouble(), 0.0);
        EXPECT_EQ(r.at(8).toDouble(), 0.0);
        EXPECT_EQ(r.at(9).toDouble(), 0.0);
        EXPECT_EQ(r.at(10).toInt(), 0);
        EXPECT_EQ(r.at(1).toString(), QStringLiteral("2024-03-05"));
        EXPECT_EQ(r.at(2).toString(), QStringLiteral("T-1"));
        EXPECT_EQ(r.at(5).toString(), QStringLiteral("long\ndescription"));
    }

    // Saving again deletes and re-posts.
    ReverseGLEntries("INV", 1, true);
    PostGLEntry(glEntry(5, 120.0, 0.0, "INV", 1));
    EXPECT_EQ(gledger("trantype='INV' and tranrecno=1").size(), 1);
    EXPECT_DOUBLE_EQ(scalar("select debit from gledger where trantype='INV' and tranrecno=1").toDouble(), 120.0);
    // Other sources are untouched.
    EXPECT_DOUBLE_EQ(scalar("select debit from gledger where tranrecno=2").toDouble(), 70.0);
    EXPECT_DOUBLE_EQ(scalar("select debit from gledger where trantype='ARCN'").toDouble(), 30.0);
}

TEST_F(GLPostingTest, DeletingASourceTakesItsDetailLines)
{
    struct Case {
        const char* trantype;
        QStringList gone;  // detail tables whose rows of source 5 are deleted
    };
    const QStringList details = {"gltran2", "expay2", "arinv2", "apinv2", "arpgl", "salesdet"};
    const QStringList links = {"gltranrecno", "gltranrecno", "tranrecno", "salerecno", "gltranrecno", "salerecno"};
    // Deleting source 5 removes its rows only from the detail tables of its type: GLTRAN clears
    // gltran2 and arpgl, EXPAY expay2, ARINV arinv2, APINV apinv2, and INV none, salesdet
    // included.
    for (const Case& c : {Case{"GLTRAN", {"gltran2", "arpgl"}}, Case{"EXPAY", {"expay2"}}, Case{"ARINV", {"arinv2"}},
                          Case{"APINV", {"apinv2"}}, Case{"INV", {}}}) {
        SCOPED_TRACE(c.trantype);
        // Each detail table is reset to one row for source 5 and one for source 6, written through
        // its own link column; links[i] belongs to details[i].
        for (int i = 0; i < details.size(); ++i) {
            sql("delete from " + details[i]);
            sql("insert into " + details[i] + " (" + links[i] + ") values (5)");
            sql("insert into " + details[i] + " (" + links[i] + ") values (6)");
        }
        PostGLEntry(glEntry(5, 10.0, 0.0, c.trantype, 5));
        // Cancelling keeps every line.
        ReverseGLEntries(c.trantype, 5, false);
        for (const QString& t : details) EXPECT_EQ(count(t), 2) << t.toStdString();
        ReverseGLEntries(c.trantype, 5, true);
        for (int i = 0; i < details.size(); ++i) {
            const int left = scalar("select count(*) from " + details[i] + " where " + links[i] + "=5").toInt();
            EXPECT_EQ(left, c.gone.contains(details[i]) ? 0 : 1) << details[i].toStdString();
            EXPECT_EQ(scalar("select count(*) from " + details[i] + " where " + links[i] + "=6").toInt(), 1);
        }
        // Cancelling then deleting the same source leaves gledger empty, since the delete also
        // takes the zeroed rows.
        EXPECT_EQ(count("gledger"), 0);
    }
}

TEST_F(GLPostingTest, ReversingAGLTransactionRemovesItsPartyRowsAndReopensTheInvoices)
{
    // Cancelling and deleting must both drop the GLTRAN rows from both party ledgers and reopen
    // the invoices: INV1 goes from 0 back to 100.00 and PI1 back to -80.00.
    for (bool deleting : {false, true}) {
        SCOPED_TRACE(deleting);
        sql("delete from arledger; delete from apledger; delete from gledger");
        partyRow("ar", 1, QDate(2024, 1, 1), "INV1", "", 100.0, "INV", 1, 1);
        partyRow("ap", 2, QDate(2024, 1, 1), "PI1", "", -80.0, "APINV", 1, 1);
        // GL transaction 9 receives 100.00 from the debtor and pays 80.00 to the creditor.
        partyRow("ar", 1, QDate(2024, 2, 1), "INV1", "R9", -100.0, "GLTRAN", 9, 1);
        partyRow("ap", 2, QDate(2024, 2, 1), "PI1", "R9", 80.0, "GLTRAN", 9, 2);
        PostGLEntry(glEntry(5, 100.0, 0.0, "GLTRAN", 9));
        EXPECT_EQ(left("arledger", "INV1"), 0.0);
        EXPECT_EQ(left("apledger", "PI1"), 0.0);

        ReverseGLEntries("GLTRAN", 9, deleting);
        EXPECT_EQ(count("arledger"), 1);
        EXPECT_EQ(count("apledger"), 1);
        EXPECT_EQ(left("arledger", "INV1"), 100.0);
        EXPECT_EQ(left("apledger", "PI1"), -80.0);
    }
}

class CancelTest : public GLPostingTest {
protected:
    void SetUp() override
    {
        GLPostingTest::SetUp();
        // Invoice INV1 of debtor 1 (100.00) and PI1 of creditor 2 (-80.00).
        partyRow("ar", 1, QDate(2024, 1, 1), "INV1", "", 100.0, "INV", 1, 1);
        partyRow("ap", 2, QDate(2024, 1, 1), "PI1", "", -80.0, "APINV", 1, 1);
    }

    // A GL transaction (or expense payment) with one line per amount, its GL
    // rows and, for a GL transaction, its applications.
    int addTransaction(bool glTran)
    {
        // Both kinds use a header table and a lines table named header plus "2", linked by
        // gltranrecno; the lines debit account 5 and credit account 6 with 100 each.
        const QString header = glTran ? QStringLiteral("gltran") : QStringLiteral("expay");
        sql("insert into " + header + " (trandate, tranno, amt) values ('2024-02-01', 'R9', 100)");
        // The new header is found as the largest record of its table.
        const int record = scalar("select max(record) from " + header).toInt();
        const QString code = glTran ? QStringLiteral("GLTRAN") : QStringLiteral("EXPAY");
        sql("insert into " + header + "2 (gltranrecno, glrecno, debit, credit) values (:n, 5, 100, 0)", {{"n", record}});
        sql("insert into " + header + "2 (gltranrecno, glrecno, debit, credit) values (:n, 6, 0, 100)", {{"n", record}});
        PostGLEntry(glEntry(5, 100.0, 0.0, code, record, 1));
        PostGLEntry(glEntry(6, 0.0, 100.0, code, record, 2));
        // A GL transaction also applies 60 to INV1 as debtor and 80 to PI1 as creditor, mirrored
        // in the party ledgers, which leaves INV1 open at 40 and PI1 at 0.
        if (glTran) {
            sql("insert into arpgl (gltranrecno, gltranrecno2, arprecno, invref, amt, debtor) "
                "values (:n, 1, 1, 'INV1', 60, True)",
                {{"n", record}});
            sql("insert into arpgl (gltranrecno, gltranrecno2, arprecno, invref, amt, debtor) "
                "values (:n, 2, 2, 'PI1', 80, False)",
                {{"n", record}});
            partyRow("ar", 1, QDate(2024, 2, 1), "INV1", "R9", -60.0, "GLTRAN", record, 1);
            partyRow("ap", 2, QDate(2024, 2, 1), "PI1", "R9", 80.0, "GLTRAN", record, 2);
        }
        return record;
    }

    void cancel(const QString& header, int record, bool glTran)
    {
        // list is positioned on the one header; lines reads every row of the lines table with no
        // filter on the header.
        db::Query list(QStringLiteral("MyData"), "select * from " + header + " where record=:nRecord");
        list.paramByName("nRecord").setAsInteger(record);
        list.open();
        db::Query lines(QStringLiteral("MyData"), "select * from " + header + "2");
        CancelGLTransaction(list, lines, glTran);
    }
};

TEST_F(CancelTest, CancellingAGLTransactionReopensTheInvoicesItPaid)
{
    const int other = addTransaction(true);
    const int record = addTransaction(true);
    // Removing the first transaction's party rows and applications, then recalculating, leaves
    // only the second one's 60 applied.
    sql("delete from arledger where tranrecno=:n and trantype='GLTRAN'; "
        "delete from apledger where tranrecno=:n and trantype='GLTRAN'; delete from arpgl where gltranrecno=:n",
        {{"n", other}});
    RecalcInvoiceBalance(1, "INV1", "ar");
    RecalcInvoiceBalance(2, "PI1", "ap");
    EXPECT_EQ(left("arledger", "INV1"), 40.0);
    EXPECT_EQ(left("apledger", "PI1"), 0.0);

    // After cancelling, the GLTRAN party rows are gone and both invoices are fully open again,
    // while GL rows, applications, lines and the header stay with zero amounts and the header is
    // marked cancelled and locked.
    cancel("gltran", record, true);

    EXPECT_EQ(left("arledger", "INV1"), 100.0);
    EXPECT_EQ(left("apledger", "PI1"), -80.0);
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='GLTRAN'").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from apledger where trantype='GLTRAN'").toInt(), 0);
    // GL rows stay with zero amounts; the applications stay at 0.00.
    EXPECT_EQ(scalar("select count(*) from gledger where tranrecno=:n", {{"n", record}}).toInt(), 2);
    EXPECT_EQ(scalar("select sum(debit)+sum(credit) from gledger where tranrecno=:n", {{"n", record}}).toDouble(), 0.0);
    EXPECT_EQ(scalar("select count(*) from arpgl where gltranrecno=:n and amt=0", {{"n", record}}).toInt(), 2);
    EXPECT_EQ(scalar("select sum(debit)+sum(credit)+sum(taxdebit) from gltran2 where gltranrecno=:n", {{"n", record}})
                  .toDouble(),
              0.0);
    const db::Result h = sql("select amt, cancelled, locked from gltran where record=:n", {{"n", record}});
    EXPECT_EQ(h.rows.first(), db::Row({0.0, 1, 1}));
    // The other transaction is untouched.
    EXPECT_EQ(scalar("select amt from gltran where record=:n", {{"n", other}}).toDouble(), 100.0);
    // The other transaction keeps its header amount and GL debit; only its party rows and
    // applications were removed above.
    EXPECT_EQ(scalar("select sum(debit) from gledger where tranrecno=:n", {{"n", other}}).toDouble(), 100.0);
}

TEST_F(CancelTest, CancellingAnExpensePaymentZeroesItsRowsAndLines)
{
    const int record = addTransaction(false);
    // An expense payment has no applications, so only its GL rows, lines and header are zeroed and
    // marked.
    cancel("expay", record, false);
    EXPECT_EQ(scalar("select count(*) from gledger where trantype='EXPAY' and debit=0 and credit=0").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from expay2 where debit=0 and credit=0").toInt(), 2);
    const db::Result h = sql("select amt, cancelled, locked from expay where record=:n", {{"n", record}});
    EXPECT_EQ(h.rows.first(), db::Row({0.0, 1, 1}));
}

TEST_F(CancelTest, AFailedCancellationChangesNothing)
{
    const int record = addTransaction(true);
    // The last step, marking the header, fails.
    native("create trigger failcancel before update of cancelled on gltran "
                "begin select raise(abort, 'forced failure'); end;");
    EXPECT_THROW(cancel("gltran", record, true), db::Error);
    EXPECT_EQ(left("arledger", "INV1"), 40.0);
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='GLTRAN'").toInt(), 1);
    EXPECT_EQ(scalar("select sum(debit) from gledger where tranrecno=:n", {{"n", record}}).toDouble(), 100.0);
    EXPECT_EQ(scalar("select sum(amt) from arpgl").toDouble(), 140.0);
    EXPECT_EQ(scalar("select sum(debit) from gltran2").toDouble(), 100.0);
}

TEST_F(GLPostingTest, DefaultAccountsMustNameAccountsOfTheirType)
{
    // Adds a glac row whose code and type are both the given text and returns its record.
    const auto account = [&](const char* type) {
        sql("insert into glac (glcode, gltype) values (:t, :t)", {{"t", QString::fromLatin1(type)}});
        return scalar("select max(record) from glac").toInt();
    };
    const int bs = account("BS"), pl = account("PL"), dl = account("DL"), cl = account("CL"), re = account("RE");
    // prefer gets a row only when it has none, so the update below always has one to change.
    if (count("prefer") == 0) sql("insert into prefer (defsales) values (0)");
    // Sales, purchase and cash-sale defaults name the BS account and returns and cash purchases
    // the PL account; only the debtor control, creditor control and rounding accounts vary.
    const auto setDefaults = [&](int drctrl, int crctrl, int rounding) {
        sql("update prefer set defsales=:bs, defsalesretn=:pl, defdrctrl=:dr, defpurchases=:bs, "
            "defpurchasesretn=:pl, defcashsale=:bs, defcashpur=:pl, defcrctrl=:cr, defroundingadj=:ro",
            {{"bs", bs}, {"pl", pl}, {"dr", drctrl}, {"cr", crctrl}, {"ro", rounding}});
    };
    struct Case {
        int drctrl, crctrl, rounding;
        bool valid;
    };
    // Only DL as debtor control, CL as creditor control and BS as rounding pass; swapped or
    // repeated controls, an RE rounding account, a missing record (999 or 0) and a BS debtor
    // control all fail.
    for (const Case& c : {Case{dl, cl, bs, true}, Case{cl, cl, bs, false}, Case{dl, dl, bs, false},
                          Case{dl, cl, re, false}, Case{dl, cl, 999, false}, Case{dl, cl, 0, false},
                          Case{bs, cl, pl, false}}) {
        SCOPED_TRACE(testing::Message() << c.drctrl << " " << c.crctrl << " " << c.rounding);
        setDefaults(c.drctrl, c.crctrl, c.rounding);
        EXPECT_EQ(ValidateDefaultGLCodes(), c.valid);
    }
    // An account whose type merely occurs in the allowed list is no match.
    sql("update glac set gltype='S' where record=:r", {{"r", bs}});
    setDefaults(dl, cl, bs);
    EXPECT_FALSE(ValidateDefaultGLCodes());
}

TEST_F(GLPostingTest, RetainedEarningsAccountIsFoundOrReported)
{
    // With no RE account the call returns false, resets the slot from 55 to 0 and reports a single
    // message.
    Settings[slot::RetainedEarningsRecNo] = 55;
    EXPECT_FALSE(FindRetainedEarningsCode());
    EXPECT_EQ(Settings[slot::RetainedEarningsRecNo].toInt(), 0);
    EXPECT_EQ(prompter_.messages(),
              QStringList({QStringLiteral("There is no RE type code in the list of general ledger codes")}));

    sql("insert into glac (glcode, gltype) values ('PL1', 'PL')");
    sql("insert into glac (glcode, gltype) values ('RE1', 'RE')");
    sql("insert into glac (glcode, gltype) values ('RE2', 'RE')");
    // With two RE accounts, RE1, inserted first, is chosen, and no second message is shown.
    EXPECT_TRUE(FindRetainedEarningsCode());
    EXPECT_EQ(Settings[slot::RetainedEarningsRecNo].toInt(),
              scalar("select record from glac where glcode='RE1'").toInt());
    EXPECT_EQ(prompter_.messages().size(), 1);
}

TEST_F(GLPostingTest, GLTypeListsLoadOnceAndUnknownTypesHaveNoSourceDocument)
{
    sql("insert into gltype (typeno, srcdoc, shortcode) values ('2', 'PV', 'PY')");
    sql("insert into gltype (typeno, srcdoc, shortcode) values ('1', 'RC', 'RT')");
    // Both lists follow typeno order, "1" then "2", whatever the insert order, and the codes stay
    // paired with their numbers.
    EnsureGLTypeCodes();
    EXPECT_EQ(GLTypeNos, QStringList({"1", "2"}));
    EXPECT_EQ(GLTypeCodes, QStringList({"RT", "PY"}));
    sql("insert into gltype (typeno, srcdoc, shortcode) values ('3', 'JV', 'JN')");
    // The lists are not reloaded, so the type added after the first load stays out.
    EnsureGLTypeCodes();
    EXPECT_EQ(GLTypeNos.size(), 2);
    QString src;
    GetSourceDocOfGLType("9", src);
    EXPECT_EQ(src, QStringLiteral("??"));
    GetSourceDocOfGLType("2", src);
    EXPECT_EQ(src, QStringLiteral("PV"));
}

TEST_F(GLPostingTest, RebuildPostingsWorkFromAWorkerThreadsOwnConnection)
{
    std::exception_ptr failure;
    // An exception leaving a std::thread would end the process, so it is caught and stored for the
    // assertion after join.
    std::thread worker([&] {
        try {
            Settings[slot::RebuildRunning] = true;
            // Three rebuild postings of 10, 20 and 30, then deleting INV 2, leave a total debit of
            // 40.
            for (int i = 1; i <= 3; ++i) PostGLEntry(glEntry(5, 10.0 * i, 0.0, "INV", i));
            Settings[slot::RebuildRunning] = false;
            ReverseGLEntries("INV", 2, true);
        } catch (...) {
            failure = std::current_exception();
        }
        // These run after the try block on success and on failure alike, closing the worker's
        // table and its connections before the thread ends.
        dtaMod->tblGledger.close();
        db::Session::closeAll();
    });
    worker.join();
    ASSERT_FALSE(failure);
    EXPECT_EQ(scalar("select sum(debit) from gledger").toDouble(), 40.0);
}

}  // namespace
