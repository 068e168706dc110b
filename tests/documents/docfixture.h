/*
 * Builds a test company on top of CompanyFixture and gives each test the record numbers of what it
 * made, plus helpers that build documents the way the forms do. SetUp opens the preferences and
 * writes the settings first. It then creates the GL accounts, because the prefer update and the
 * tax codes store their record numbers. Parties, the salesman and stock follow. The account, party
 * and stock helpers insert one row and return the table's max(record), so nothing else may insert
 * in between. line, request and totals produce a DocumentSaveRequest ready for SaveDocument, and
 * glRows reads back the ledger rows a posting wrote as comparable strings.
 */
#pragma once
// A company ready for sales and purchase documents: GST on (SR 6 % supply
// on account GST-OUT, TX 6 % purchase on GST-IN), sales account SALES, the
// default accounts of the preferences, debtors, creditors, stock items, a
// salesman and the "CASH" payment type; invoices numbered IV00012 on,
// entry dates 2023 and 2024, fiscal year from 01/01/2024, GST locked up to
// 31/03/2024, rounding to five sen on, user logging on.

#include "core/globals.h"
#include "documents/documentcalc.h"
#include "documents/documentsave.h"
#include "services/claiminvoiceposting.h"
#include "services/opentables.h"
#include "tests/support/companyfixture.h"

#include <QStringList>

class DocFixture : public CompanyFixture {
protected:
    // Record numbers of the GL accounts SetUp creates, each filled from the matching account()
    // call: S is SALES, G is GST-OUT, G2 is GST-IN, and so on. All are zero until SetUp has run.
    int S = 0, G = 0, G2 = 0, DCTRL = 0, CCTRL = 0, PUR = 0, SRET = 0, PRET = 0, DISCA = 0, DISCR = 0, ROUND = 0,
        CASHS = 0, CASHP = 0;
    // Record numbers of the SR and TX tax codes. They are looked up, not inserted, so the base
    // fixture's data must already hold both codes; a missing code reads as 0.
    int SR = 0, TX = 0;
    int debtor = 0, cashDebtor = 0, creditor = 0, salesman = 0, cashPay = 0;
    int item1 = 0, item2 = 0, nonStock = 0;

    void SetUp() override
    {
        // The base fixture runs first so the database is open before any table here is touched.
        CompanyFixture::SetUp();
        // ASSERT_TRUE stops SetUp at once if the preference table cannot be opened, so nothing
        // below runs against a missing table.
        ASSERT_TRUE(OpenTables(QStringLiteral("prefer"), true));
        Settings[slot::LogUser] = true;
        CurrentUserRecNo = 1;
        Settings[slot::GstOn] = true;
        Settings[slot::RoundingOn] = true;
        Settings[slot::GstLockOn] = true;
        // With the lock on, a document dated 31/03/2024 or earlier is refused; the 02/04/2024 date
        // of request() falls just after it.
        Settings[slot::GstLockDate] = QDate(2024, 3, 31);
        Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
        // Off here, so with the fiscal year starting 01/01/2024 any 2023 date is refused until a
        // test turns this on.
        Settings[slot::AllowPrevYearUpdate] = false;
        Settings[slot::BatchesOn] = false;
        Settings[slot::StockCostMethod] = QStringLiteral("FIFO");
        // Accounts come before the prefer update because it stores their records as the defaults;
        // the type is given where the account is not a BS one.
        S = account("SALES", "PL");
        G = account("GST-OUT");
        G2 = account("GST-IN");
        DCTRL = account("DEBTORS", "DL");
        CCTRL = account("CREDITORS", "CL");
        PUR = account("PURCHASES", "PL");
        SRET = account("SALESRET", "PL");
        PRET = account("PURRET", "PL");
        DISCA = account("DISCALLOW", "PL");
        DISCR = account("DISCRCV", "PL");
        ROUND = account("ROUNDING", "PL");
        CASHS = account("CASHSALE");
        CASHP = account("CASHPUR");
        // The number part is padded to five digits after the prefix: next number 12 with prefix IV
        // becomes IV00012, the number the checks test expects its first saved invoice to get.
        sql("update prefer set postnetsales=True, nextinvno=12, invprefix='IV', invlpad=5, "
            "entrydate1=:d1, entrydate2=:d2, defdrctrl=:dc, defcrctrl=:cc, defsales=:s, defpurchases=:p, "
            "defsalesretn=:sr, defpurchasesretn=:pr, defdiscallowed=:da, defdiscrcv=:dr, defroundingadj=:r, "
            "defcashsale=:cs, defcashpur=:cp, autoassignonly=False",
            {{"d1", QDate(2023, 1, 1)}, {"d2", QDate(2024, 12, 31)}, {"dc", DCTRL}, {"cc", CCTRL}, {"s", S},
             {"p", PUR}, {"sr", SRET}, {"pr", PRET}, {"da", DISCA}, {"dr", DISCR}, {"r", ROUND}, {"cs", CASHS},
             {"cp", CASHP}});
        SR = scalar("select record from taxcode where code='SR'").toInt();
        TX = scalar("select record from taxcode where code='TX'").toInt();
        // Each tax code is pointed at its own GST account, SR at GST-OUT and TX at GST-IN, so
        // postings of tax land on those accounts.
        sql("update taxcode set glrecno=:g where record=:r", {{"g", G}, {"r", SR}});
        sql("update taxcode set glrecno=:g where record=:r", {{"g", G2}, {"r", TX}});
        sql("insert into sp (code, name) values ('ALI', 'Ali bin Abu')");
        // max(record) taken right after the insert gives the new salesman's record.
        salesman = scalar("select max(record) from sp").toInt();
        sql("insert into paytype (code, name) values ('CHQ', 'Cheque'), ('cash', 'Cash')");
        // Two payment types go in; cashPay takes the one coded in lower case 'cash', which
        // request() puts on every header.
        cashPay = scalar("select record from paytype where code='cash'").toInt();
        debtor = party("ardata", "D001", "Kedai Runcit Ah Seng");
        // The debtor gets a contact, phone and fax, the salesman and area record 7, which the
        // party side-effects test expects back as attention text and defaults.
        sql("update ardata set arpcp='Ah Seng', arptel1='03-1234', arpfax='03-5678', arpsprecno=:s, "
            "arparearecno=7 where record=:r",
            {{"s", salesman}, {"r", debtor}});
        // A second debtor coded !CASH, which the party checks treat as the cash debtor.
        cashDebtor = party("ardata", "!CASH", "Cash Customer");
        creditor = party("apdata", "C001", "Syarikat Bekalan");
        // stock() gives each item a second price 5 below the first, so ITEM1 has 50.00 and 45.00
        // and ITEM2 has 12.50 and 7.50.
        item1 = stock("ITEM1", 50.00);
        item2 = stock("ITEM2", 12.50);
        nonStock = stock("!NS", 0);
        // The !NS item is flagged nonstock only after stock() has inserted it.
        sql("update stokdat set nonstock=True where record=:r", {{"r", nonStock}});
    }

    // Inserts one GL account named after its code plus " account" and returns the largest record
    // in glac as the new one; the type defaults to BS.
    int account(const char* code, const char* type = "BS")
    {
        sql("insert into glac (glcode, glname, gltype) values (:c, :n, :t)",
            {{"c", code}, {"n", QString::fromLatin1(code) + " account"}, {"t", type}});
        return scalar("select max(record) from glac").toInt();
    }
    // The table name is spliced into the SQL as text, while the code and name go in as bound
    // parameters; the new record is the table's max(record).
    int party(const char* table, const QString& code, const QString& name)
    {
        sql(QStringLiteral("insert into %1 (arpcode, arpname) values (:c, :n)").arg(QLatin1String(table)),
            {{"c", code}, {"n", name}});
        return scalar(QStringLiteral("select max(record) from %1").arg(QLatin1String(table))).toInt();
    }
    // Every item starts with 100 on hand and unit PCS, the name doubles as the full description,
    // and baseprice2 is the price minus 5.
    int stock(const QString& code, double price)
    {
        sql("insert into stokdat (code, name, fulldesc, qtyonhand, baseprice, baseprice2, ums) "
            "values (:c, :n, :n, 100, :p, :p2, 'PCS')",
            {{"c", code}, {"n", code + " name"}, {"p", price}, {"p2", price - 5}});
        return scalar("select max(record) from stokdat").toInt();
    }
    // A numbered claim invoice of one ITEM1 at 45.00, dated Date and
    // posted as Assign posts it (claim invoices are made from warranty
    // claims, never typed).
    int postedClaimInvoice(const QDate& date)
    {
        // The claim header is written already numbered WC0001 and assigned, with gross and net 45
        // against the debtors' control account.
        sql("insert into wcbill (arprecno, date, invno, invnoassigned, ctrlrecno, grossamt, netamt) values "
            "(:a, :d, 'WC0001', True, :c, 45, 45)",
            {{"a", debtor}, {"d", date}, {"c", DCTRL}});
        // Read before the line insert so the line can point at its header through salerecno.
        const int record = scalar("select max(record) from wcbill").toInt();
        sql("insert into wcbill2 (salerecno, glrecno, stkrecno, maindesc, qty, unitp, grossamt, total) values "
            "(:r, :s, :i, 'ITEM1 name', 1, 45, 45, 45)",
            {{"r", record}, {"s", S}, {"i", item1}});
        // PostClaimInvoice gets the header record only after both the header and its line are in
        // place.
        PostClaimInvoice(record);
        return record;
    }
    // Ready for the stock jobs (the cost refresh, the rebuild, the
    // bring-forward): the workstation's scratch names, the year 2024 and
    // the costing method, and nothing on hand yet.
    void readyForStockJobs(const QString& method)
    {
        Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
        // Fills the seven slots after ScratchName1, relying on them being consecutive: i=1 gives
        // nc0011.dat, up to i=7 giving nc0017.dat.
        for (int i = 1; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
        // The method is written both to prefer and to Settings so that the table and the in-memory
        // setting agree.
        sql("update prefer set fiscalmonth1=1, currentyear=2024, stkcostmethod=:m", {{"m", method}});
        Settings[slot::StockCostMethod] = method;
        // Zeroes the 100 that stock() put on hand for every item.
        sql("update stokdat set qtyonhand=0");
    }
    // Reads the item's qtyonhand; a record that is not found reads as 0.
    double onHand(int item) { return scalar("select qtyonhand from stokdat where record=:r", {{"r", item}}).toDouble(); }

    // A line of Qty x Price with tax code Tax (0: none), worked out as the
    // line form does.
    DocLine line(int item, double qty, double price, int tax, int gl = 0, double discprct = 0)
    {
        DocLine l;
        l.stkrecno = item;
        l.code = scalar("select code from stokdat where record=:r", {{"r", item}}).toString();
        l.maindesc = l.code + " name";
        // A gl of 0 means the SALES account.
        l.glrecno = gl != 0 ? gl : S;
        l.qty = qty;
        l.unitp = price;
        l.discprct = discprct;
        l.taxrecno = tax;
        // The rate is 6 whenever any tax code is given and 0 otherwise, whichever code it is; true
        // works the line out with GST on.
        RecalcLine(l, true, tax != 0 ? 6.0 : 0.0);
        return l;
    }

    // A save request of the kind for the party, dated 02/04/2024, with its
    // totals worked out.
    DocumentSaveRequest request(DocKind kind, const QString& partyCode, const QVector<DocLine>& lines,
                                const QString& number = {})
    {
        DocumentSaveRequest r;
        r.kind = kind;
        r.adding = true;
        r.partyCode = partyCode;
        r.header.date = QDate(2024, 4, 2);
        // An empty number is left for the save to fill; the first sales invoice saved this way
        // gets IV00012.
        r.header.invno = number;
        r.header.batchrecno = 3;
        r.header.payrecno = cashPay;
        r.header.sprecno = salesman;
        r.lines = lines;
        r.signingUser = QStringLiteral("<Manual>");
        r.module = QStringLiteral("Adding Debtors' Invoices (Count: 1)");
        // The totals are worked out last, once the lines and the header are set.
        totals(r);
        return r;
    }
    void totals(DocumentSaveRequest& r)
    {
        // Net rounding applies only when the kind rounds net and rounding is on; the second option
        // false works the rounding out afresh rather than showing a stored one.
        r.totals = RecalcTotals(r.lines, r.header, {KindRoundsNet(r.kind) && Settings[slot::RoundingOn].toBool(), false});
        // Copies the computed rounding so that the request's shown rounding matches its totals.
        r.shownRounding = r.totals.rounding;
    }

    // The GL rows of a document in posting order: "ACCOUNT D=.. C=.. T=.. tax=.. L2=..".
    QStringList glRows(const QString& trantype, int record)
    {
        QStringList out;
        // The left join keeps a ledger row whose account is missing, with an empty code, and
        // ordering by record gives the posting order.
        const db::Result r = sql("select b.glcode, a.debit, a.credit, a.taxdebit, a.taxrecno, a.tranrecno2 "
                                 "from gledger a left join glac b on (a.glrecno=b.record) "
                                 "where a.trantype=:t and a.tranrecno=:r order by a.record",
                                 {{"t", trantype}, {"r", record}});
        for (const db::Row& row : r.rows) {
            // Amounts come out with two decimals. L2 reads "rec" when tranrecno2 is the document's
            // own record, otherwise the raw value, so rows compare the same across runs.
            out << QStringLiteral("%1 D=%2 C=%3 T=%4 tax=%5 L2=%6")
                       .arg(row.value(0).toString())
                       .arg(row.value(1).toDouble(), 0, 'f', 2)
                       .arg(row.value(2).toDouble(), 0, 'f', 2)
                       .arg(row.value(3).toDouble(), 0, 'f', 2)
                       .arg(row.value(4).toInt())
                       .arg(row.value(5).toInt() == record ? QStringLiteral("rec") : row.value(5).toString());
        }
        return out;
    }
    // Returns the single value of the query as a double; no row or a null reads as 0.
    double sumOf(const QString& sqlText, const QVariantMap& params = {}) { return scalar(sqlText, params).toDouble(); }
};
