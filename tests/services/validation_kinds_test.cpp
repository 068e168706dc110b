// The checks of the other document kinds: creditors' documents, notes,
// payments, and the lines only Validate/Rebuild Ledgers reads (receipts,
// debtors' invoices without stock, stock receipts, batch dates). Each case
// is a valid document changed to fail one check.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace {

// One scenario applied to a kind's valid document; check treats an empty message as "the document
// passes" and an empty line message as "the line passes", and derives the expected error count and
// the valerror row from these two.
struct Case {
    const char* setup;    // statements run on the valid document, "" for none
    const char* message;  // the document's message
    const char* line;     // its line's message
};

// Describes one document kind: the header and line tables, the trantype that valerror must show,
// the side of the ledger the party comes from, the inserts that build the valid document, and
// which of the two validation routines checks it.
struct Kind {
    DocumentKind kind;
    const char* name;  // the kind's name in messages
    // Besides naming the table, header and lines give the table objects' names in the rebuild
    // path, where "tbl" is put before the name with its first letter in upper case.
    const char* header;
    const char* lines;
    const char* code;
    // Chooses both the row bound to :p (apdata or ardata) and the dataset of parties handed to the
    // validation routine.
    bool creditor;
    const char* headerInsert;  // :p party, :dl :cl :pl :pl2 accounts
    const char* lineInsert;    // :h header, :s item
    // True sends the document through ValidateDocumentForRebuild on dtaMod's tables; false sends
    // it through ValidateDocument on a fresh query over the header table.
    bool rebuild;
};

class ValidationKindsTest : public CompanyFixture {
protected:
    // Builds one GL account of each type used (DL 3000, CL 3100, PL 5000 and 6000), one supplier,
    // one stock item and batch B1 covering May 2024, then keeps their record numbers under the
    // placeholder names the inserts use.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ASSERT_TRUE(OpenTables(QStringLiteral("all"), true));
        sql("insert into glac (glcode, glname, gltype) values ('3000', 'Debtors', 'DL'), ('3100', 'Creditors', 'CL'), "
            "('5000', 'Sales', 'PL'), ('6000', 'Expenses', 'PL')");
        sql("insert into apdata (arpcode, arpname) values ('C1', 'Supplier')");
        sql("insert into stokdat (code, name) values ('ITEM1', 'Item One')");
        sql("insert into batch (batchid, startdate, enddate) values ('B1', '2024-05-01', '2024-05-31')");
        ASSERT_TRUE(OpenQueries(QStringLiteral("ardata"), true));
        ASSERT_TRUE(OpenQueries(QStringLiteral("apdata"), true));
        // The '!NS' stock row is looked up here, not inserted; cases bind it as :ns to test lines
        // on a non-stock item.
        values = {{"dl", rec("select record from glac where glcode='3000'")},
                  {"cl", rec("select record from glac where glcode='3100'")},
                  {"pl", rec("select record from glac where glcode='5000'")},
                  {"pl2", rec("select record from glac where glcode='6000'")},
                  {"s", rec("select record from stokdat where code='ITEM1'")},
                  {"ns", rec("select record from stokdat where code='!NS'")},
                  {"b", rec("select record from batch")}};
    }

    int rec(const char* text) { return scalar(QString::fromLatin1(text)).toInt(); }

    // Runs one case: the valid document, the change, the validation; the
    // document's message, its line's message and the errors counted.
    void check(const Kind& k, const Case& c)
    {
        // The trace puts the header table and the setup statement on each failure, since every
        // test loops over several cases.
        SCOPED_TRACE(std::string(k.header) + ": " + c.setup);
        const QString header = QString::fromLatin1(k.header);
        const QString lines = QString::fromLatin1(k.lines);
        // Both tables and valerror are emptied first, so each case holds exactly one header, at
        // most one line, and only its own valerror rows.
        sql("delete from " + header + "; delete from " + lines + "; delete from valerror");
        // A copy, so this case's :p and :h do not stay in values for the next case.
        QVariantMap v = values;
        v.insert("p", rec(k.creditor ? "select record from apdata" : "select record from ardata"));
        sql(QString::fromLatin1(k.headerInsert), v);
        // The header table was emptied, so this unfiltered select returns the row just inserted,
        // which the line insert then points at as :h.
        v.insert("h", rec(("select record from " + std::string(k.header)).c_str()));
        sql(QString::fromLatin1(k.lineInsert), v);
        // Setup statements may use any placeholder in v, such as :ns or :dl; an empty setup is
        // skipped rather than run.
        if (*c.setup) sql(QString::fromLatin1(c.setup), v);

        int errors = 0;
        // The two operands of each conditional are different types, so both are cast to their
        // common DataSet base; refresh makes the rows inserted above visible to the check.
        db::DataSet& parties = k.rebuild ? static_cast<db::DataSet&>(k.creditor ? dtaMod->tblApdata : dtaMod->tblArdata)
                                         : static_cast<db::DataSet&>(k.creditor ? dtaQry3->qryApdata : dtaQry3->qryArdata);
        parties.refresh();
        if (k.rebuild) {
            // For example "receipt" gives "tblReceipt" and "stokrct2" gives "tblStokrct2"; a kind
            // whose tables have no such object stops the test at the assertion.
            db::Table* h = dtaMod->FindTable("tbl" + header.left(1).toUpper() + header.mid(1));
            db::Table* l = dtaMod->FindTable("tbl" + lines.left(1).toUpper() + lines.mid(1));
            ASSERT_TRUE(h && l);
            // The rebuild keeps the tables it walks open.
            for (db::Table* t : {h, l}) t->active() ? t->refresh() : t->open();
            // The rebuild routine is given the header table itself, so it is first moved to this
            // case's header row.
            ASSERT_TRUE(h->locate("record", v.value("h")));
            ValidateDocumentForRebuild(parties, *h, *l, errors, QString::fromLatin1(k.name), k.kind);
        } else {
            db::Query q(QStringLiteral("MyData"), "select * from " + header);
            q.open();
            ValidateDocument(parties, q, errors, QString::fromLatin1(k.name), k.kind);
        }
        EXPECT_EQ(scalar("select valerror from " + header).toString().toStdString(), c.message);
        // coalesce(max(...)) gives '' when the line was deleted or its valerror is null; with one
        // line the max is simply that line's message.
        EXPECT_EQ(scalar("select coalesce(max(valerror), '') from " + lines).toString().toStdString(), c.line);
        const bool failed = *c.message != 0;
        // One error for the document and one for its failing line: for example apinv2 glrecno=999
        // gives "Errors found in body section" plus "Purchase code in GL is not valid", so 2.
        EXPECT_EQ(errors, (failed ? 1 : 0) + (*c.line ? 1 : 0));
        // Only the document's message is listed in valerror; a line's message adds no row there.
        EXPECT_EQ(scalar("select count(*) from valerror").toInt(), failed ? 1 : 0);
        if (failed) {
            // For example "APINV|Creditor's code is not valid".
            EXPECT_EQ(scalar("select trantype || '|' || errmsg from valerror").toString().toStdString(),
                      std::string(k.code) + "|" + c.message);
        }
    }

    QVariantMap values;
};

// A creditor's invoice of 100 gross, 0 tax and 100 net on the CL control account, with one stock
// line of 1 × 100 posted to the expense account 6000.
const Kind kApInvoice = {DocumentKind::ApInvoice, "Invoice", "apinv", "apinv2", "APINV", true,
                         "insert into apinv (arprecno, invno, date, ctrlrecno, grossamt, taxamt, netamt) "
                         "values (:p, 'PI1', '2024-05-15', :cl, 100, 0, 100)",
                         "insert into apinv2 (salerecno, stkrecno, qty, unitp, grossamt, total, glrecno, maindesc, "
                         "adddesc) values (:h, :s, 1, 100, 100, 100, :pl2, 'Main', 'Body')",
                         false};
// A debtor's credit note of 100; its line names the invoice it refers to (IV1, 2024-05-01) and a
// remark, which the note cases blank out one at a time.
const Kind kArCreditNote = {DocumentKind::ArCreditNote, "Credit Note", "arcn", "arcn2", "ARCN", false,
                            "insert into arcn (arprecno, invno, date, ctrlrecno, grossamt, taxamt, netamt) "
                            "values (:p, 'CN1', '2024-05-15', :dl, 100, 0, 100)",
                            "insert into arcn2 (salerecno, stkrecno, invno, invdate, remarks, qty, unitp, grossamt, "
                            "total, glrecno, maindesc, adddesc) values (:h, :s, 'IV1', '2024-05-01', 'Returned', 1, "
                            "100, 100, 100, :pl, 'Main', 'Body')",
                            false};
// A payment of 100 on the CL control account, with the bank charge on 6000 and the bank on 5000;
// its single line applies 100 paid, 0 discount and 100 net to invoice PI1.
const Kind kPayment = {DocumentKind::Payment, "Payment", "payment", "payment2", "APPAY", true,
                       "insert into payment (arprecno, tranno, date, ctrlrecno, bchargerecno, bankrecno, amt, bcharge) "
                       "values (:p, 'PV1', '2024-05-15', :cl, :pl2, :pl, 100, 0)",
                       "insert into payment2 (tranrecno, invno, paid, discamt, netamt) values (:h, 'PI1', 100, 0, 100)",
                       false};
// The debtor's counterpart of the payment, on the DL control account, checked through the rebuild
// path.
const Kind kReceipt = {DocumentKind::Receipt, "Receipt", "receipt", "receipt2", "RT", false,
                       "insert into receipt (arprecno, tranno, date, ctrlrecno, bchargerecno, bankrecno, amt, bcharge) "
                       "values (:p, 'OR1', '2024-05-15', :dl, :pl2, :pl, 100, 0)",
                       "insert into receipt2 (tranrecno, invno, paid, discamt, netamt) values (:h, 'IV1', 100, 0, 100)",
                       true};
// An invoice without stock: its line carries only a GL code, an amount equal to the header's 100,
// and a description.
const Kind kArInvoice = {DocumentKind::ArInvoice, "Invoice", "arinv", "arinv2", "ARINV", false,
                         "insert into arinv (arprecno, tranno, date, ctrlrecno, amt) "
                         "values (:p, 'IN1', '2024-05-15', :dl, 100)",
                         "insert into arinv2 (tranrecno, glrecno, amt, \"desc\") values (:h, :pl, 100, 'Service')",
                         true};
// A stock receipt has no control account: its line's 5 × 2 gives the net 10 that equals the header
// amount.
const Kind kStockReceipt = {DocumentKind::StockReceipt, "Stock Receipt", "stokrct", "stokrct2", "STRCT", false,
                            "insert into stokrct (arprecno, tranno, date, \"desc\", amt) "
                            "values (:p, 'GR1', '2024-05-15', 'Goods in', 10)",
                            "insert into stokrct2 (tranrecno, stkrecno, qty, unitamt, netamt) values (:h, :s, 5, 2, 10)",
                            true};
// A sales invoice checked through the rebuild path, tied to batch B1 (:b) so the batch dates
// apply; payment type and salesman take the lowest record in their tables.
const Kind kSalesRebuild = {DocumentKind::SalesInvoice, "Invoice", "sales", "salesdet", "INV", false,
                            "insert into sales (arprecno, invno, date, ctrlrecno, payrecno, sprecno, grossamt, taxamt, "
                            "netamt, batchrecno) values (:p, 'IV1', '2024-05-15', :dl, (select min(record) from paytype), "
                            "(select min(record) from sp), 100, 0, 100, :b)",
                            "insert into salesdet (salerecno, stkrecno, qty, unitp, grossamt, total, glrecno, maindesc, "
                            "adddesc) values (:h, :s, 1, 100, 100, 100, :pl, 'Main', 'Body')",
                            true};

}  // namespace

TEST_F(ValidationKindsTest, CreditorsInvoices)
{
    for (const Case& c : {Case{"", "", ""},
                          Case{"update apinv set arprecno=999", "Creditor's code is not valid", ""},
                          Case{"update apinv set ctrlrecno=:dl", "Creditors' control code is not the CL type", ""},
                          Case{"update apinv set porecno=999", "Purchase order number is not valid", ""},
                          Case{"update apinv set taxrecno=999", "Tax code in header is not valid", ""},
                          Case{"delete from apinv2", "No purchase details found", ""},
                          Case{"update apinv2 set glrecno=999", "Errors found in body section",
                               "Purchase code in GL is not valid"},
                          // Lines on non-stock items may carry negative amounts on invoices.
                          Case{"update apinv2 set stkrecno=:ns, total=-1; update apinv set grossamt=-1, netamt=0",
                               "Gross amount is negative", ""}})
        check(kApInvoice, c);
}

TEST_F(ValidationKindsTest, NotesCheckTheInvoiceTheyReferTo)
{
    for (const Case& c : {Case{"", "", ""},
                          Case{"delete from arcn2", "No details found", ""},
                          Case{"update arcn2 set invno=''", "Errors found in body section", "Invoice number cannot be blank"},
                          Case{"update arcn2 set invdate=null", "Errors found in body section",
                               "Invoice date cannot be blank"},
                          Case{"update arcn2 set remarks=''", "Errors found in body section", "Remarks cannot be blank"},
                          // On a note, a negative line fails even on a non-stock item.
                          Case{"update arcn2 set stkrecno=:ns, total=-1", "Errors found in body section",
                               "Total amount in detail section is negative"}})
        check(kArCreditNote, c);
}

TEST_F(ValidationKindsTest, PaymentsCheckTheirBankCodes)
{
    for (const Case& c : {Case{"", "", ""},
                          Case{"update payment set bchargerecno=999", "Bank charge code for GL is not valid", ""},
                          Case{"update payment set bankrecno=999", "Bank code for GL is not valid", ""},
                          Case{"update payment set amt=-1", "Payment amount is negative", ""},
                          Case{"update payment set bcharge=-1", "Bank charge is negative", ""}})
        check(kPayment, c);
}

TEST_F(ValidationKindsTest, TheRebuildChecksReceiptApplications)
{
    for (const Case& c : {Case{"", "", ""},
                          Case{"update receipt set bankrecno=999", "Bank code for GL is not valid", ""},
                          Case{"delete from receipt2", "No invoice applications found", ""},
                          Case{"update receipt2 set invno=''", "Errors found in body section", "Invoice number is blank"},
                          Case{"update receipt2 set paid=0", "Errors found in body section",
                               "Amount applied is zero or negative"},
                          Case{"update receipt2 set discamt=-1", "Errors found in body section",
                               "Discount amount is negative"},
                          Case{"update receipt2 set netamt=0", "Errors found in body section",
                               "Net amount is zero or negative"},
                          Case{"update receipt2 set netamt=99.99", "Errors found in body section",
                               "Net amount does not match applied amount"}})
        check(kReceipt, c);
}

TEST_F(ValidationKindsTest, TheRebuildChecksInvoicesWithoutStockAndStockReceipts)
{
    for (const Case& c : {Case{"", "", ""},
                          Case{"delete from arinv2", "No invoice details found", ""},
                          Case{"update arinv2 set \"desc\"=''", "Errors found in body section", "Description is blank"},
                          Case{"update arinv2 set glrecno=999", "Errors found in body section",
                               "GL code for sales credit is not valid"},
                          Case{"update arinv2 set amt=0", "Errors found in body section", "Amount is zero or negative"}})
        check(kArInvoice, c);
    // Uses the same fixture state as the invoices above; check empties stokrct and stokrct2 before
    // each case.
    for (const Case& c : {Case{"", "", ""},
                          Case{"delete from stokrct2", "No stock receipt details found", ""},
                          Case{"update stokrct2 set stkrecno=999", "Errors found in body section", "Stock code is not valid"},
                          Case{"update stokrct2 set qty=-1", "Errors found in body section", "Quantity is negative"},
                          Case{"update stokrct2 set unitamt=0", "Errors found in body section",
                               "Unit amount is zero or negative"},
                          Case{"update stokrct2 set netamt=-1", "Errors found in body section", "Net amount is negative"}})
        check(kStockReceipt, c);
}

TEST_F(ValidationKindsTest, TheRebuildChecksBatchDatesAndTheCashDiscount)
{
    for (const Case& c : {Case{"", "", ""},
                          Case{"update sales set date='2024-06-01'", "Date is not within the allowed batch dates", ""},
                          Case{"update sales set date='2024-05-31'", "", ""},
                          // The rebuild compares gross less cash discount plus tax with the lines.
                          Case{"update sales set cdiscamt=5", "Header and detail amounts do not match", ""}})
        check(kSalesRebuild, c);
}
