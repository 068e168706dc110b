// Validation of documents and GL transactions: each check's message from a
// row built to fail it, written into the row's valerror and listed in the
// table valerror; the entry dates and the fiscal-period number.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include "core/dtaqry3.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "tests/support/recordingsink.h"
#include "tests/support/saveoutcomes.h"

namespace {

// Builds the GL accounts and a stock item, and keeps the record numbers of the accounts, the
// debtor, the item, the '!NS' item and a tax code in members that the SQL placeholders bind.
class ValidationTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ASSERT_TRUE(OpenTables(QStringLiteral("all"), true));
        sql("insert into glac (glcode, glname, gltype) values ('3000', 'Debtors', 'DL'), ('3100', 'Creditors', 'CL'), "
            "('5000', 'Sales', 'PL'), ('6000', 'Expenses', 'PL')");
        dl = rec("select record from glac where glcode='3000'");
        cl = rec("select record from glac where glcode='3100'");
        pl = rec("select record from glac where glcode='5000'");
        pl2 = rec("select record from glac where glcode='6000'");
        // No debtor is inserted here; the first ardata row is taken as it stands.
        debtor = rec("select record from ardata");
        sql("insert into stokdat (code, name) values ('ITEM1', 'Item One')");
        item = rec("select record from stokdat where code='ITEM1'");
        nonStock = rec("select record from stokdat where code='!NS'");
        tax = rec("select record from taxcode top 1");
        // validateInvoice and the stock adjustment test pass this query's dataset as the list of
        // parties.
        ASSERT_TRUE(OpenQueries(QStringLiteral("ardata"), true));
    }

    int rec(const char* text) { return scalar(QString::fromLatin1(text)).toInt(); }

    // A valid sales invoice of 100.00 with one line; then the changes.
    void makeInvoice(const QString& headerChange, const QString& lineChange)
    {
        sql("delete from sales; delete from salesdet; delete from valerror");
        sql(QStringLiteral("insert into sales (arprecno, invno, date, ctrlrecno, payrecno, sprecno, grossamt, taxamt, "
                           "netamt, batchrecno) values (:d, 'IV00001', '2024-05-15', :dl, "
                           "(select min(record) from paytype), (select min(record) from sp), 100, 0, 100, 1)"),
            {{"d", debtor}, {"dl", dl}});
        // The only sales row, since the table was emptied above.
        const int header = rec("select record from sales");
        sql(QStringLiteral("insert into salesdet (salerecno, stkrecno, qty, unitp, grossamt, total, glrecno, maindesc, "
                           "adddesc) values (:h, :s, 1, 100, 100, 100, :pl, 'Main', 'Body')"),
            {{"h", header}, {"s", item}, {"pl", pl}});
        if (!headerChange.isEmpty()) sql(QStringLiteral("update sales set ") + headerChange, {{"pl", pl}, {"ns", nonStock}});
        if (!lineChange.isEmpty()) sql(QStringLiteral("update salesdet set ") + lineChange, {{"pl", pl}, {"dl", dl}, {"ns", nonStock}});
    }

    // Validates the invoice as the document manager does; the document's
    // message.
    QString validateInvoice(int* errors)
    {
        // The shared sales query is closed before its parameters change and reopened after; the
        // batch range 0 to 99999 takes in batch 1, where makeInvoice puts the invoice.
        db::Query& q = dtaQry3->qrySales;
        q.close();
        q.paramByName(QStringLiteral("nBatchrecno1")).setAsInteger(0);
        q.paramByName(QStringLiteral("nBatchrecno2")).setAsInteger(99999);
        q.open();
        *errors = 0;
        // ValidateDocument adds to the counter it is given, so the counter starts at 0 for each
        // call.
        ValidateDocument(dtaQry3->qryArdata, q, *errors, QStringLiteral("Invoice"), DocumentKind::SalesInvoice);
        // The message is read from the query and compared with the stored row, so the test also
        // requires the two to agree.
        const QString field = q.fieldByName(QStringLiteral("valerror")).asString();
        EXPECT_EQ(scalar("select valerror from sales").toString(), field);
        return field;
    }

    int dl = 0, cl = 0, pl = 0, pl2 = 0, debtor = 0, item = 0, nonStock = 0, tax = 0;
};

}  // namespace

TEST_F(ValidationTest, SalesInvoiceChecks)
{
    struct Case {
        const char* header;  // set list of an update of the header, or ""
        const char* line;    // of the line
        const char* message;
        const char* lineMessage;
    };
    // Each row changes one field of the header or the line. The header's gross of 100.01 against
    // the line's total of 100 gives the mismatch message, and glrecno=:dl puts the control account
    // on a sales line.
    const Case cases[] = {
        {"", "", "", ""},
        {"arprecno=999", "", "Debtor's code is not valid", ""},
        {"invno=''", "", "Invoice number is blank", ""},
        {"date=null", "", "Date is blank", ""},
        {"ctrlrecno=999", "", "Debtors' control code for GL is not valid", ""},
        {"ctrlrecno=:pl", "", "Debtors' control code is not the DL type", ""},
        {"netamt=-1", "", "Invoice amount is negative", ""},
        {"payrecno=999", "", "Payment type is not valid", ""},
        {"sprecno=999", "", "Salesman is not valid", ""},
        {"shiprecno=999", "", "Ship-to code is not valid", ""},
        {"grossamt=-1", "", "Gross amount is negative", ""},
        {"discamt=-1", "", "Discount amount in header is negative", ""},
        {"discprct=-1", "", "Discount percentage in header is negative", ""},
        {"qtrecno=999", "", "Quotation number is not valid", ""},
        {"grossamt=100.01", "", "Header and detail amounts do not match", ""},
        {"", "stkrecno=999", "Errors found in body section", "Stock code in detail section is not valid"},
        {"", "qty=0", "Errors found in body section", "Quantity in detail section is zero or negative"},
        {"", "maindesc=''", "Errors found in body section", "Main description cannot be blank"},
        {"", "adddesc=''", "Errors found in body section", "Body description cannot be blank"},
        {"", "unitp=-1", "Errors found in body section", "Unit price in detail section is negative"},
        {"", "grossamt=-1", "Errors found in body section", "Gross amount in detail section is negative"},
        {"", "discamt=-1", "Errors found in body section", "Discount amount in detail section is negative"},
        {"", "discprct=-1", "Errors found in body section", "Discount percentage in detail section is negative"},
        {"", "taxamt=-1", "Errors found in body section", "GST amount in detail section is negative"},
        {"", "taxrecno=999", "Errors found in body section", "Tax code in detail section is not valid"},
        {"", "total=-1", "Errors found in body section", "Total amount in detail section is negative"},
        {"", "glrecno=999", "Errors found in body section", "Sales code in GL is not valid"},
        {"", "glrecno=:dl", "Errors found in body section", "GL code cannot be debtors'/creditors' control code"},
        // A line on a non-stock item may carry negative amounts.
        {"grossamt=-100, netamt=0", "stkrecno=:ns, unitp=-100, grossamt=-100, total=-100", "Gross amount is negative", ""},
        {"", "stkrecno=:ns, maindesc='', adddesc=''", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " / " + c.line);
        makeInvoice(QString::fromLatin1(c.header), QString::fromLatin1(c.line));
        int errors = 0;
        EXPECT_EQ(validateInvoice(&errors).toStdString(), c.message);
        EXPECT_EQ(scalar("select valerror from salesdet").toString().toStdString(), c.lineMessage);
        const bool failed = *c.message != 0;
        EXPECT_EQ(errors, (failed ? 1 : 0) + (*c.lineMessage ? 1 : 0));
        EXPECT_EQ(count("valerror"), failed ? 1 : 0);
        if (failed) {
            // The ref is the invoice number, with '' for a null one: for example invno='' gives
            // "INV||Invoice number is blank".
            EXPECT_EQ(scalar("select trantype || '|' || coalesce(ref, '') || '|' || errmsg from valerror").toString().toStdString(),
                      ("INV|" + scalar("select coalesce(invno, '') from sales").toString() + "|" + c.message).toStdString());
        }
    }
}

// A valid document clears the message an earlier validation left; a
// cancelled one keeps it and is not listed.
TEST_F(ValidationTest, ValidClearsAndCancelledKeeps)
{
    // The stored "Old message" on a valid invoice is replaced by an empty message.
    makeInvoice("valerror='Old message'", "");
    int errors = 0;
    EXPECT_EQ(validateInvoice(&errors), QString());
    // A blank invno would fail a live invoice, but the cancelled one is not checked: the old
    // message stays, no error is counted and valerror gets no row.
    makeInvoice("valerror='Old message', cancelled=True, invno=''", "");
    EXPECT_EQ(validateInvoice(&errors), QStringLiteral("Old message"));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(count("valerror"), 0);
}

TEST_F(ValidationTest, StockAdjustmentChecks)
{
    struct Case {
        const char* header;
        const char* line;  // "" no change; "none" no line
        const char* message;
    };
    // The last three cases each break the single line: no stock code, quantity 0, or neither
    // adjustment flag set.
    for (const Case& c : {Case{"", "", ""}, Case{"desc=''", "", "Description is blank"},
                          Case{"", "none", "No stock adjustment details found"},
                          Case{"", "stkrecno=0", "Errors found in body section"},
                          Case{"", "qty=0", "Errors found in body section"},
                          Case{"", "isincqty=False, iswriteoff=False", "Errors found in body section"}}) {
        SCOPED_TRACE(std::string(c.header) + " / " + c.line);
        sql("delete from stokadj; delete from stokadj2; delete from valerror");
        sql("insert into stokadj (date, tranno, desc, batchrecno) values ('2024-05-15', 'SA00001', 'Count', 1)");
        const int header = rec("select record from stokadj");
        // "none" leaves the header without lines, which gives the "No stock adjustment details
        // found" message.
        if (QLatin1String(c.line) != QLatin1String("none")) {
            sql("insert into stokadj2 (tranrecno, stkrecno, qty, isincqty) values (:h, :s, 2, True)",
                {{"h", header}, {"s", item}});
        }
        if (*c.header) sql(QStringLiteral("update stokadj set ") + c.header);
        // The line update is skipped both for "" and for "none".
        if (*c.line && QLatin1String(c.line) != QLatin1String("none")) sql(QStringLiteral("update stokadj2 set ") + c.line);
        db::Query q(QStringLiteral("MyData"), QStringLiteral("select * from stokadj"));
        q.open();
        int errors = 0;
        ValidateDocument(dtaQry3->qryArdata, q, errors, QStringLiteral("Stock adjustment"),
                         DocumentKind::StockAdjustment);
        EXPECT_EQ(scalar("select valerror from stokadj").toString().toStdString(), c.message);
        EXPECT_EQ(count("valerror"), *c.message ? 1 : 0);
    }
    // stokadj2 now holds the last case's line, the one with neither isincqty nor iswriteoff.
    EXPECT_EQ(scalar("select valerror from stokadj2").toString(), QStringLiteral("No adjustment type specified"));
}

namespace {

// Adds a GL journal of 100, posted as debit 100 to 5000 and credit 100 to 6000; arpgl is emptied
// along with the transaction tables.
class GLValidationTest : public ValidationTest {
protected:
    // A transaction of 100.00: a debit line and a credit line, then changes.
    void makeTransaction(const QString& headerChange, const QString& line1, const QString& line2)
    {
        sql("delete from gltran; delete from gltran2; delete from valerror; delete from arpgl");
        sql("insert into gltran (trandate, tranno, desc, amt, batchrecno) values ('2024-05-15', 'JV00001', 'Journal', "
            "100, 1)");
        const int header = rec("select record from gltran");
        sql("insert into gltran2 (gltranrecno, glrecno, debit) values (:h, :g, 100)", {{"h", header}, {"g", pl}});
        sql("insert into gltran2 (gltranrecno, glrecno, credit) values (:h, :g, 100)", {{"h", header}, {"g", pl2}});
        const QVariantMap p = {{"dl", dl}, {"tax", tax}, {"h", header}};
        if (!headerChange.isEmpty()) sql(QStringLiteral("update gltran set ") + headerChange, p);
        // AND binds tighter than OR, so this updates every row with a debit above 0, plus the
        // first row if its credit is 0; as built, both conditions select the debit line.
        if (!line1.isEmpty()) sql(QStringLiteral("update gltran2 set ") + line1 + QStringLiteral(" where debit>0 or credit=0 and record=(select min(record) from gltran2)"), p);
        // The credit line, inserted last.
        if (!line2.isEmpty()) sql(QStringLiteral("update gltran2 set ") + line2 + QStringLiteral(" where record=(select max(record) from gltran2)"), p);
    }

    // Validates batch 1 with no sink and no progress text; the count of errors comes back and the
    // message of the lowest-numbered gltran row is returned.
    QString validate(int* errors)
    {
        *errors = ValidateGLTransactions(1, {}, false, QStringLiteral("gltran"));
        return scalar("select valerror from gltran order by record").toString();
    }
};

}  // namespace

TEST_F(GLValidationTest, TransactionChecks)
{
    const QString body = QStringLiteral("Errors found in body section");
    struct Case {
        const char* header;
        const char* line1;
        const char* line2;
        QString message;
        const char* lineMessage;  // of the second line
    };
    // amt=90 puts the header against 100 of detail, and credit=90 puts debits of 100 against
    // credits of 90. The passing credit=94 with taxcredit=6 totals 100, and the last row makes the
    // debit line fail.
    const Case cases[] = {
        {"", "", "", "", ""},
        {"trandate=null", "", "", "Date is blank", ""},
        {"tranno=''", "", "", "Transaction number is blank", ""},
        {"desc=''", "", "", "Description is blank", ""},
        {"amt=-1", "", "", "Amount is negative", ""},
        {"amt=90", "", "", "Header and detail amounts do not match", ""},
        {"", "", "credit=90", "Debits and credits do not match", ""},
        {"", "", "glrecno=0", body, "GL code is not present"},
        {"", "", "glrecno=999", body, "GL code is not valid"},
        {"", "", "debit=5", body, "Both debit and credit fields contain amounts"},
        {"", "", "credit=-100", body, "Credit field is negative"},
        {"", "", "taxdebit=1, taxcredit=1, taxrecno=:tax", body, "Both tax debit and tax credit fields contain amounts"},
        {"", "", "taxdebit=-1", body, "Tax debit field is negative"},
        {"", "", "taxcredit=-1", body, "Tax credit field is negative"},
        {"", "", "credit=94, taxcredit=6", body, "Tax code is blank while GST amount is not zero"},
        {"", "", "credit=94, taxcredit=6, taxrecno=999", body, "Tax code is not valid"},
        {"", "", "glrecno=:dl", body, "No invoice applications found for DL account"},
        // The tax of a credit line is its taxcredit.
        {"", "", "credit=94, taxcredit=6, taxrecno=:tax", "", ""},
        {"", "debit=-100", "", "One or more errors in details encountered", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " / " + c.line1 + " / " + c.line2);
        makeTransaction(QString::fromLatin1(c.header), QString::fromLatin1(c.line1), QString::fromLatin1(c.line2));
        int errors = 0;
        EXPECT_EQ(validate(&errors).toStdString(), c.message.toStdString());
        // The line's valerror holds 50 characters.
        EXPECT_EQ(scalar("select valerror from gltran2 where record=(select max(record) from gltran2)").toString().toStdString(),
                  QString::fromLatin1(c.lineMessage).left(50).toStdString());
        EXPECT_EQ(count("valerror"), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            // The ref is the transaction number, for example "GLTRAN|JV00001".
            EXPECT_EQ(scalar("select trantype || '|' || coalesce(ref, '') from valerror").toString(),
                      "GLTRAN|" + scalar("select coalesce(tranno, '') from gltran").toString());
        }
        // The second line's message counts as one failing line; a negative debit on the first line
        // counts as another, though no message is expected on the second line then.
        const bool lineFailed = *c.lineMessage || QString::fromLatin1(c.line1).startsWith("debit=-");
        const bool headerAmounts = c.message.startsWith("Header and") || c.message.startsWith("Debits and");
        // For example amt=90 gives 1 + 0 + 1 = 2, glrecno=0 gives 1 + 1 = 2, and debit=-100 on the
        // first line gives 1 + 1 = 2.
        EXPECT_EQ(errors, (c.message.isEmpty() ? 0 : 1) + (lineFailed ? 1 : 0) + (headerAmounts ? 1 : 0));
    }
    // A number used twice.
    makeTransaction("", "", "");
    // The copy is cancelled and has amount 0, yet its number still counts against JV00001.
    sql("insert into gltran (trandate, tranno, desc, amt, batchrecno, cancelled) values ('2024-05-16', 'JV00001', 'Copy', "
        "0, 1, True)");
    int errors = 0;
    validate(&errors);
    EXPECT_EQ(scalar("select errmsg from valerror").toString(), QStringLiteral("Duplicate transaction number found"));
}

// The batch is walked in date order on a query of its own: whoever stands
// on the shared batch query finds it as it was.
TEST_F(GLValidationTest, TheBatchIsWalkedOnAQueryOfItsOwn)
{
    // Batch 1 then holds three transactions: JV00001 passes, JV00002 has a blank description, and
    // JV00003 is cancelled.
    makeTransaction("", "", "");  // batch 1, 2024-05-15, passes
    sql("insert into gltran (trandate, tranno, desc, amt, batchrecno) values ('2024-05-16', 'JV00002', '', 5, 1)");
    sql("insert into gltran (trandate, tranno, desc, amt, batchrecno, cancelled) values ('2024-05-17', 'JV00003', '', "
        "0, 1, True)");
    // Another batch's transaction, which would fail as JV00002 does.
    sql("insert into gltran (trandate, tranno, desc, amt, batchrecno) values ('2024-05-14', 'JV00009', '', 5, 2)");
    // The shared query is left on batch 2 and its single row; the checks after validation require
    // the same text, parameters, row count and current row.
    db::Query& shared = dtaQry3->qryGltran;
    const QString text = shared.sqlText();
    shared.close();
    shared.paramByName("nBatchrecno1").setAsInteger(2);
    shared.paramByName("nBatchrecno2").setAsInteger(2);
    shared.open();
    ASSERT_EQ(shared.recordCount(), 1);

    testsupport::RecordingSink sink;
    // Only JV00002 fails, so 1 error; the gauge counts all three rows of batch 1, the cancelled
    // one included, and shows 3/3 again after "Completed".
    EXPECT_EQ(ValidateGLTransactions(1, sink, true, QStringLiteral("gltran")), 1);
    EXPECT_EQ(sink.seen, QStringList({"Validating...", "1/3", "2/3", "3/3", "Completed", "3/3"}));
    // Rows ordered by date: JV00009 of batch 2 is left as it was, and the cancelled JV00003 gets
    // no message.
    EXPECT_EQ(
        scalar("select group_concat(t, ',') from (select tranno || ':' || coalesce(valerror, '') as t from gltran "
               "order by trandate)")
            .toString(),
        "JV00009:,JV00001:,JV00002:Description is blank,JV00003:");
    EXPECT_EQ(scalar("select group_concat(ref, ',') from valerror").toString(), "JV00002");

    EXPECT_EQ(shared.sqlText(), text);
    ASSERT_TRUE(shared.active());
    EXPECT_EQ(shared.paramByName("nBatchrecno1").asInteger(), 2);
    EXPECT_EQ(shared.paramByName("nBatchrecno2").asInteger(), 2);
    EXPECT_EQ(shared.recordCount(), 1);
    EXPECT_EQ(shared.fieldByName("tranno").asString(), "JV00009");

    // Without ShowProgress the gauge alone moves.
    sink.seen.clear();
    ValidateGLTransactions(1, sink, false, QStringLiteral("gltran"));
    // Without progress text the sink sees only the counts: no "Validating..." and no "Completed".
    EXPECT_EQ(sink.seen, QStringList({"1/3", "2/3", "3/3", "3/3"}));

    // An engine failure reaches the caller, before "Completed".
    testsupport::injectWriteFailure("gltran", "update");
    sink.seen.clear();
    EXPECT_THROW(ValidateGLTransactions(1, sink, true, QStringLiteral("gltran")), db::Error);
    testsupport::clearWriteFailure("gltran", "update");
    EXPECT_EQ(sink.seen, QStringList({"Validating...", "1/3"}));
    EXPECT_EQ(shared.recordCount(), 1);
}

TEST_F(ValidationTest, EntryDatesIncludeBothEnds)
{
    sql("update prefer set entrydate1='2024-01-01', entrydate2='2024-12-31'");
    ASSERT_TRUE(OpenQueries(QStringLiteral("prefer"), true));
    // Starts non-empty to show that a date in range clears the message.
    QString msg = QStringLiteral("x");
    EXPECT_TRUE(ValidateEntryDate(msg, QDate(2024, 12, 31)));
    EXPECT_EQ(msg, QString());
    EXPECT_TRUE(ValidateEntryDate(msg, QDate(2024, 1, 1)));
    EXPECT_FALSE(ValidateEntryDate(msg, QDate(2025, 1, 1)));
    // Both range ends pass, while the day after the end fails with a message giving the ends as
    // dd/MM/yyyy.
    EXPECT_EQ(msg, QStringLiteral("Date is not within the preference's allowed date range of 01/01/2024 to 31/12/2024"));
}

TEST(GetPeriodNumber, CountsMonthsFromTheStartMonth)
{
    struct Case {
        QDate date;
        const char* period;
    };
    // With July 2024 as the start, July 2024 is 1, June 2025 is 12 and June 2024 is 0. July 2026
    // would be month 25 but expects 24, as do June 2026 and later dates shown.
    for (const Case& c : {Case{QDate(2024, 7, 15), "1"}, Case{QDate(2025, 6, 30), "12"}, Case{QDate(2024, 6, 1), "0"},
                          Case{QDate(2026, 7, 1), "24"}, Case{QDate(2026, 6, 30), "24"}, Case{QDate(2026, 5, 31), "23"},
                          Case{QDate(2024, 7, 1), "1"}, Case{QDate(2024, 6, 30), "0"}}) {
        EXPECT_EQ(GetPeriodNumber(7, 2024, c.date), QString::fromLatin1(c.period)) << c.date.toString().toStdString();
    }
    // With December 2023 as the start, January 2024 is the second month.
    EXPECT_EQ(GetPeriodNumber(12, 2023, QDate(2024, 1, 10)), QStringLiteral("2"));  // across the year end
}
