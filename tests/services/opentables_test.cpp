// Opening the shared tables and queries by name on a new company, and the
// default rows that opening writes.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include "core/dtaqry3.h"

#include <QDate>

#include <algorithm>

namespace {

// Tests OpenTables and OpenQueries on a new company from CompanyFixture. They cover which cursors
// each name list opens or closes, the default rows written on opening and that a second opening
// adds none, and the progress text shown through the status hooks. They also cover how a failing
// table is reported and the one-time corrections made to the tax code table. kFailed is the exact
// message the prompter must receive, and only once, when a table cannot be opened.
const QString kFailed = QStringLiteral("One or more tables could not opened. Please contact technical support.");

// seededCounts takes row counts before and after a repeat opening to show nothing was added.
// openCursors lists the active entries in the order dtaMod->Tables() holds them, which is not the
// order the names were given.
class OpenTablesTest : public CompanyFixture {
protected:
    // Row counts of the tables that get default rows.
    QMap<QString, int> seededCounts()
    {
        QMap<QString, int> counts;
        for (const char* t : {"prefer", "ardata", "apdata", "area", "sp", "arptype", "paytype", "cctype", "bankname",
                              "stokdat", "mnpsmain", "mnmodcod", "bspl", "batch", "gltype", "taxcode", "indcode"}) {
            counts.insert(QString::fromLatin1(t), count(QString::fromLatin1(t)));
        }
        return counts;
    }
    QStringList openCursors()
    {
        QStringList open;
        for (const TdtaMod::Entry& e : dtaMod->Tables()) {
            if (e.table->active()) open << e.name;
        }
        return open;
    }
};

TEST_F(OpenTablesTest, AllOnNewCompanyWritesDefaultRowsOnce)
{
    ASSERT_TRUE(OpenTables(QStringLiteral("all"), true));
    EXPECT_TRUE(prompter_.messages().isEmpty());
    // Expected dates follow the calendar year the test runs in; they are compared as "YYYY-MM-DD"
    // strings.
    const int year = QDate::currentDate().year();

    // One preferences row covering this calendar year.
    ASSERT_EQ(count("prefer"), 1);
    const db::Result pref =
        sql("select entrydate1, entrydate2, currentyear, defpurtaxrecno, defsaletaxrecno, "
            "gafversion, rmdtext1, rmdtext2, rmdtext3, emailbody, codesignate, lastrepdate1, lastrepdate2 "
            "from prefer");
    EXPECT_EQ(pref.value(0, "entrydate1").toString(), QStringLiteral("%1-01-01").arg(year));
    EXPECT_EQ(pref.value(0, "entrydate2").toString(), QStringLiteral("%1-12-31").arg(year));
    EXPECT_EQ(pref.value(0, "currentyear").toInt(), year);
    EXPECT_EQ(pref.value(0, "defpurtaxrecno"), scalar("select record from taxcode where code='TX'"));
    EXPECT_EQ(pref.value(0, "defsaletaxrecno"), scalar("select record from taxcode where code='SR'"));
    EXPECT_EQ(pref.value(0, "gafversion").toString(), QStringLiteral("2.0"));
    const QString rest =
        "\r\n\r\nWe would be grateful if you could prepare and remit the payment to us as soon as possible."
        "\r\n\r\nIf you have any queries, please do not hesitate to contact us."
        "\r\n\r\nKindly ignore this reminder if payment has been made.";
    EXPECT_EQ(pref.value(0, "rmdtext1").toString(),
              "Our records indicate that the invoices detailed in the statement of accounts attached for the amount "
              "of &odamt remain outstanding for payment." +
                  rest);
    // The second reminder text is the same as the first; only the third differs.
    EXPECT_EQ(pref.value(0, "rmdtext2").toString(), pref.value(0, "rmdtext1").toString());
    EXPECT_EQ(pref.value(0, "rmdtext3").toString(),
              "Our records indicate that despite our earlier reminder(s), the invoices detailed in the statement of "
              "accounts attached for the amount of &odamt remain outstanding for payment." +
                  rest);
    EXPECT_EQ(pref.value(0, "emailbody").toString(),
              QStringLiteral("Your statement is attached.\r\n\r\nThank you for your prompt payment of the account "
                             "balance.\r\n\r\nIf you have any queries, please do not hesitate to contact "
                             "us.\r\n\r\nAccounts Department"));
    EXPECT_EQ(pref.value(0, "codesignate").toString(), QStringLiteral("Manager"));
    // The report range runs from the first of ProgramDate's month to ProgramDate itself.
    EXPECT_EQ(pref.value(0, "lastrepdate1").toDate(), QDate(ProgramDate.year(), ProgramDate.month(), 1));
    EXPECT_EQ(pref.value(0, "lastrepdate2").toDate(), ProgramDate);
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("SAMPLE COMPANY"));

    // The supervisor holds every module in use, in catalogue order.
    ASSERT_EQ(count("mnpsmain"), 1);
    const db::Result user = sql("select record, name, password, realname, access, override, modules from mnpsmain");
    QString modules;
    // Each module in use is wrapped as "_X_", so two modules A and B give "_A__B_"; only mdaccess
    // rows with proc set count, in record order.
    for (const db::Row& r : sql("select module from mdaccess where proc order by record").rows) {
        modules += "_" + r.value(0).toString() + "_";
    }
    EXPECT_FALSE(modules.isEmpty());
    EXPECT_EQ(user.value(0, "modules").toString(), modules);
    EXPECT_EQ(user.value(0, "name").toString(), SupervisorDefaultName);
    EXPECT_EQ(user.value(0, "realname").toString(), QStringLiteral("Supervisor"));
    EXPECT_EQ(user.value(0, "access").toInt(), 0);
    EXPECT_TRUE(user.value(0, "override").toBool());
    // The stored password is checked through CheckUserPassword rather than compared as text.
    EXPECT_TRUE(CheckUserPassword(SupervisorDefaultName, user.value(0, "password").toString()));
    const int supervisor = user.value(0, "record").toInt();

    // Nine batches of this year, owned by the supervisor.
    const db::Result batches =
        sql("select module, description, batchid, userrecno, startdate, enddate from batch "
            "order by record");
    ASSERT_EQ(batches.rows.size(), 9);
    QStringList batchModules;
    for (int i = 0; i < 9; ++i) {
        batchModules << batches.value(i, "module").toString() + "|" + batches.value(i, "description").toString();
        // Every batch is tied to the supervisor's record, so the user row must exist before the
        // batches are written.
        EXPECT_EQ(batches.value(i, "userrecno").toInt(), supervisor);
        EXPECT_EQ(batches.value(i, "batchid").toString(), QStringLiteral("1"));
        EXPECT_EQ(batches.value(i, "startdate").toString(), QStringLiteral("%1-01-01").arg(year));
        EXPECT_EQ(batches.value(i, "enddate").toString(), QStringLiteral("%1-12-31").arg(year));
    }
    EXPECT_EQ(batchModules,
              QStringList({"GT|GL Transactions", "DI|Debtors' Invoices", "DC|Debtors' Credit Notes",
                           "DD|Debtors' Debit Notes", "DN|Debtors' Consignments", "CI|Creditors' Invoices",
                           "CC|Creditors' Credit Notes", "CD|Creditors' Debit Notes", "SA|Stock Adjustments"}));

    // Five GL transaction types, loaded into the program's lists too.
    const db::Result types = sql("select typeno, \"desc\", srcdoc, shortcode from gltype order by typeno");
    ASSERT_EQ(types.rows.size(), 5);
    QStringList typeRows;
    for (int i = 0; i < 5; ++i) {
        typeRows << types.value(i, "typeno").toString() + "|" + types.value(i, "desc").toString() + "|" +
                        types.value(i, "srcdoc").toString() + "|" + types.value(i, "shortcode").toString();
    }
    EXPECT_EQ(typeRows, QStringList({"1|1 - Petty Cash Payment|PC|PC", "2|2 - Cheque Payment|PV|PV",
                                     "3|3 - Journal Adjustment|JV|JV", "4|4 - Receipt|RT|RT", "5|5 - Others|OT|OT"}));
    // Opening also fills the program's GLTypeNos and GLTypeCodes lists from the rows, in type
    // number order.
    EXPECT_EQ(GLTypeNos, QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(GLTypeCodes, QStringList({"PC", "PV", "JV", "RT", "OT"}));

    // The default debtor linked to the default location, business type and salesman.
    const db::Result debtor =
        sql("select a.arpcode, a.arpname, a.arpterms, b.code as area, c.code as btype, "
            "d.code as salesman from ardata a left join area b on a.arparearecno=b.record "
            "left join arptype c on a.arpdtyperecno=c.record "
            "left join sp d on a.arpsprecno=d.record");
    // Left joins keep the debtor even if a link is missing, so a wrong link shows up as an empty
    // code rather than as no row.
    ASSERT_EQ(debtor.rows.size(), 1);
    EXPECT_EQ(debtor.value(0, "arpcode").toString(), QStringLiteral("D1"));
    EXPECT_EQ(debtor.value(0, "arpterms").toInt(), 0);
    EXPECT_EQ(debtor.value(0, "area").toString(), QStringLiteral("KL"));
    EXPECT_EQ(debtor.value(0, "btype").toString(), QStringLiteral("TRADE"));
    EXPECT_EQ(debtor.value(0, "salesman").toString(), QStringLiteral("NS"));

    EXPECT_EQ(scalar("select arpcode from apdata").toString(), QStringLiteral("C1"));
    EXPECT_EQ(scalar("select count(*) from paytype where code='CCARD' and ccard").toInt(), 1);
    EXPECT_EQ(count("paytype"), 3);
    EXPECT_EQ(count("cctype"), 2);
    EXPECT_EQ(scalar("select name from bankname").toString(), QStringLiteral("RHB Bank Berhad"));
    EXPECT_EQ(scalar("select code from stokdat where nonstock").toString(), QStringLiteral("!NS"));
    QStringList rows;
    for (const db::Row& r : sql("select name, is12months, skipallzero, \"grouping\", capsonpltext, showvar, "
                                "showvarprct, reporttitle, col1form, col2form, pl from bspl order by record")
                                .rows) {
        QStringList values;
        for (int i = 0; i < 11; ++i) values << r.value(i).toString();
        rows << values.join('|');
    }
    EXPECT_EQ(rows, QStringList({"CY Month-To-Date Vs CY Year-To-Date|false|false|false|true|false|false|PROFIT AND "
                                 "LOSS ACCOUNT|1MTDCY|YTDCY|true",
                                 "CY Year-To-Date Vs LY Year-To-Date|false|false|false|true|false|false|BALANCE "
                                 "SHEET|YTDCY|YTDLY|false"}));
    rows.clear();
    for (const char* t : {"paytype", "cctype", "bankname", "area", "sp", "arptype"}) {
        for (const db::Row& r : sql(QStringLiteral("select code, name from %1 order by record").arg(t)).rows) {
            rows << r.value(0).toString() + "|" + r.value(1).toString();
        }
    }
    EXPECT_EQ(rows, QStringList({"CASH|Cash", "CCARD|Credit Card - VISA/MASTERCARD", "ACCOUNT|Account credit",
                                 "VISA|VISA", "MC|MasterCard", "RHB|RHB Bank Berhad", "KL|Kuala Lumpur",
                                 "NS|No Salesman", "TRADE|Trading"}));
    EXPECT_EQ(scalar("select arpname from apdata").toString(), QStringLiteral("First Creditor"));
    EXPECT_EQ(scalar("select name from stokdat where code='!NS'").toString(), QStringLiteral("Non-Stock Item"));
    EXPECT_EQ(scalar("select group_concat(code) from (select code from indcode order by code)").toString(),
              QStringLiteral("00014,00015,00016,00017,00018"));
    EXPECT_EQ(scalar("select name from indcode where code='00016'").toString(), QStringLiteral("Industry 00016"));

    // The cursors stand on the indexes their entries give.
    EXPECT_EQ(dtaMod->tblArdata.indexName(), QStringLiteral("arpname"));
    EXPECT_EQ(dtaMod->tblBatch.indexName(), QStringLiteral("modulebatchid"));
    EXPECT_EQ(dtaMod->tblGlacref.indexName(), QStringLiteral("glcode"));
    // The GL account cursor is given no index name, unlike the reference cursor opened with it.
    EXPECT_EQ(dtaMod->tblGlac.indexName(), QString());
    EXPECT_TRUE(dtaMod->tblGlacwork.active());
    // The cursor list holds more cursors than "all" opens.
    EXPECT_FALSE(dtaMod->tblAssetcat.active());  // not one of the tables opened by name

    // Opened again, nothing is added.
    const QMap<QString, int> before = seededCounts();
    ASSERT_TRUE(OpenTables(QStringLiteral("all"), true));
    // CloseAll between the two openings makes the second one reopen from scratch, the path that
    // would write defaults again.
    dtaMod->CloseAll();
    ASSERT_TRUE(OpenTables(QStringLiteral("all"), true));
    EXPECT_EQ(seededCounts(), before);

    ASSERT_TRUE(OpenTables(QStringLiteral("all"), false));
    // Closing with "all" leaves no active cursor, including ones such as tblGlacwork that were
    // opened along with others.
    EXPECT_TRUE(openCursors().isEmpty());
}

// The hooks let the test see the status panel. MainStatusTextHook gives the saved text, and
// SetMainStatusTextHook records each text shown.
TEST_F(OpenTablesTest, NamesSelectWholeTokensInTheirOwnOrderWithProgress)
{
    QStringList shown;
    QString panel = QStringLiteral("Ready");
    MainStatusTextHook = [&] { return panel; };
    SetMainStatusTextHook = [&](const QString& t) {
        panel = t;
        shown << t;
    };

    // The third argument asks for progress. The messages follow the routine's own order (prefer,
    // arship, glac), not the order of the names, and end by restoring the panel's earlier text
    // "Ready".
    ASSERT_TRUE(OpenTables(QStringLiteral("glac, prefer,arship"), true, true));
    EXPECT_EQ(shown, QStringList({"Opening PREFER.DAT...", "Opening tblArship...", "Opening GLAC.DAT...", "Ready"}));
    // Opening glac also opens tblGlacref, and the cursors are listed in Tables() order, which puts
    // tblArship last.
    EXPECT_EQ(openCursors(), QStringList({"tblPrefer", "tblGlac", "tblGlacref", "tblArship"}));
    EXPECT_EQ(panel, QStringLiteral("Ready"));

    // Without blanks the same two tables; closing names only those.
    ASSERT_TRUE(OpenTables(QStringLiteral("prefer,glac"), false));
    // Closing glac also closes tblGlacref, and arship, which was not named, stays open.
    EXPECT_EQ(openCursors(), QStringList({"tblArship"}));

    // An open cursor opened through OpenTable keeps the index it was given.
    dtaMod->tblArship.setIndexName(QStringLiteral("record"));
    shown.clear();
    // An already open cursor is not reopened: no "Opening" message appears, and the index set by
    // hand survives.
    ASSERT_TRUE(OpenTables(QStringLiteral("arship"), true, true));
    EXPECT_EQ(dtaMod->tblArship.indexName(), QStringLiteral("record"));
    EXPECT_EQ(shown, QStringList({"Ready"}));

    // A table whose definition has no index of the name is ordered by that field.
    ASSERT_TRUE(OpenTables(QStringLiteral("conames"), true));
    EXPECT_EQ(dtaMod->tblConames.indexFieldNames(), QStringLiteral("coname"));

    // Names of cursors that are not opened by name are accepted and ignored.
    ASSERT_TRUE(OpenTables(QStringLiteral("assetcat,wperiod"), true));
    EXPECT_FALSE(dtaMod->tblAssetcat.active());
    EXPECT_TRUE(prompter_.messages().isEmpty());

    // The hooks capture this test's locals by reference, so they are cleared before those locals
    // go out of scope.
    MainStatusTextHook = nullptr;
    SetMainStatusTextHook = nullptr;
}

// Names of no table, and "ALL" in capitals, are passed over: the other names
// of the list still open, and nothing is reported.
TEST_F(OpenTablesTest, UnknownNamesArePassedOver)
{
    struct Case {
        const char* names;
        bool active;
        // Expected open cursors besides tblArship, which each case opens first.
        QStringList open;  // afterwards, besides tblArship
    };
    // The names are case-sensitive, so "Prefer" and "ALL" open nothing. With active false,
    // "prefer,,nosuch" closes nothing that is open and leaves tblArship alone.
    for (const Case& c : {Case{"prefer,nosuch", true, {"tblPrefer"}}, Case{"ALL", true, {}}, Case{"Prefer", true, {}},
                          Case{"nosuch, glac", true, {"tblGlac", "tblGlacref"}}, Case{"prefer,,nosuch", false, {}}}) {
        SCOPED_TRACE(c.names);
        prompter_.clear();
        // Each case starts from no open cursors, so cursors opened by an earlier case do not carry
        // over.
        dtaMod->CloseAll();
        ASSERT_TRUE(OpenTables(QStringLiteral("arship"), true));
        EXPECT_TRUE(OpenTables(QString::fromLatin1(c.names), c.active));
        EXPECT_TRUE(prompter_.messages().isEmpty());
        QStringList expected = c.open;
        expected << QStringLiteral("tblArship");
        // Both lists are sorted because openCursors follows Tables() order, not the order the
        // names were given.
        std::sort(expected.begin(), expected.end());
        QStringList open = openCursors();
        std::sort(open.begin(), open.end());
        EXPECT_EQ(open, expected);
    }
}

// The claims windows' employees, expense claims, claim invoices and expense
// payments open in the service's order with their progress; the warranty
// tables it does not know are passed over.
TEST_F(OpenTablesTest, ClaimsTablesOpenWithTheirProgress)
{
    QStringList shown;
    QString panel = QStringLiteral("Ready");
    MainStatusTextHook = [&] { return panel; };
    SetMainStatusTextHook = [&](const QString& t) {
        panel = t;
        shown << t;
    };
    dtaMod->CloseAll();
    // warranty is not a name the routine knows, so it is passed over. The other four are opened in
    // the order employee, exclaim, wcbill, expay, whatever order the names come in.
    ASSERT_TRUE(OpenTables(QStringLiteral("expay,wcbill,warranty,exclaim,employee"), true, true));
    EXPECT_EQ(shown, QStringList({"Opening EMPLOYEE.DAT...", "Opening EXCLAIM.DAT...", "Opening WCBILL.DAT...",
                                  "Opening EXPAY.DAT...", "Ready"}));
    // The cursor order differs from the progress order: tblWcbill comes before tblExclaim in
    // Tables().
    EXPECT_EQ(openCursors(),
              QStringList({"tblEmployee", "tblWcbill", "tblExclaim", "tblExpay"}));  // the module's order
    // Closing needs no progress flag and leaves nothing open.
    ASSERT_TRUE(OpenTables(QStringLiteral("expay,wcbill,exclaim,employee"), false));
    EXPECT_TRUE(openCursors().isEmpty());
    MainStatusTextHook = nullptr;
    SetMainStatusTextHook = nullptr;
}

TEST_F(OpenTablesTest, FailureMidwayReportsOnceAndKeepsEarlierTables)
{
    // Dropping the table behind valerror makes its opening fail partway through "all".
    sql("drop table valerror");
    EXPECT_FALSE(OpenTables(QStringLiteral("all"), true));
    EXPECT_EQ(prompter_.messages(), QStringList({kFailed}));
    EXPECT_TRUE(dtaMod->tblMnmodcod.active());  // before valerror in the order
    EXPECT_FALSE(dtaMod->tblSales.active());    // after it
    // The preferences row written before the failure stays, so work done before the failing table
    // is not undone.
    EXPECT_EQ(count("prefer"), 1);
}

// A start that fails while writing a table's default rows leaves that table
// empty, so the next start writes all of them.
TEST_F(OpenTablesTest, DefaultRowsOfATableAreWrittenWhollyOrNotAtAll)
{
    // The third default row repeats the first one's ccard: a unique index on
    // it makes that write fail after two rows went in.
    sql(QStringLiteral("create unique index failthird on paytype (ccard)"));
    // With the unique index, the third default row fails to insert. The count of zero shows the
    // two rows already in were removed with it.
    EXPECT_FALSE(OpenTables(QStringLiteral("paytype"), true));
    EXPECT_EQ(count("paytype"), 0);
    // Closing before dropping the index lets the next opening run again as a fresh opening of an
    // empty table.
    OpenTables(QStringLiteral("paytype"), false);
    sql(QStringLiteral("drop index paytype.failthird"));
    prompter_.clear();
    ASSERT_TRUE(OpenTables(QStringLiteral("paytype"), true));
    EXPECT_GT(count("paytype"), 1);
}

TEST_F(OpenTablesTest, DefaultsOnTablesThatHoldRows)
{
    sql("insert into sp (code, name) values ('AB', 'Abel')");
    sql("insert into ardata (arpcode, arpname) values ('X1', 'Existing')");
    sql("insert into prefer (gafversion, rmdtext1) values ('GAFv2.0', 'Our own text')");
    sql("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('7', '7 - Old', 'JV', 'NA')");

    ASSERT_TRUE(OpenTables(QStringLiteral("prefer,ardata,sp,gltype"), true));
    // A table that holds other rows still gets its missing default: sp keeps AB and gains NS.
    EXPECT_EQ(scalar("select group_concat(code) from (select code from sp order by code)").toString(),
              QStringLiteral("AB,NS"));
    // ardata already has a debtor, so no default debtor is added.
    EXPECT_EQ(count("ardata"), 1);
    EXPECT_EQ(count("prefer"), 1);
    // In an existing preferences row, gafversion is set to "2.0", rmdtext1 keeps the user's text,
    // and the empty rmdtext2 is filled in.
    EXPECT_EQ(scalar("select gafversion from prefer").toString(), QStringLiteral("2.0"));
    EXPECT_EQ(scalar("select rmdtext1 from prefer").toString(), QStringLiteral("Our own text"));
    EXPECT_FALSE(scalar("select rmdtext2 from prefer").toString().isEmpty());
    EXPECT_EQ(count("gltype"), 1);
    // An existing GL type row stops the five defaults from being added, but its shortcode is set
    // to JV.
    EXPECT_EQ(scalar("select shortcode from gltype").toString(), QStringLiteral("JV"));
    // The existing debtor is not linked: no location was added in this call.
    EXPECT_EQ(scalar("select arpsprecno from ardata").toInt(), scalar("select record from sp where code='NS'").toInt());
    // -1 is the value the area link keeps when it is not set.
    EXPECT_EQ(scalar("select arparearecno from ardata").toInt(), -1);
}

TEST_F(OpenTablesTest, TaxCodeCorrectionsChangeNothingTheSecondTime)
{
    // GL accounts with these codes are created so the added tax codes can be checked against their
    // records.
    for (const char* gl : {"INPTAX", "ZEROTAX", "OUTTAX"}) {
        sql("insert into glac (glcode, glname) values (:c, :c)", {{"c", QString::fromLatin1(gl)}});
    }
    const int inputTax = scalar("select record from glac where glcode='INPTAX'").toInt();
    const int zeroTax = scalar("select record from glac where glcode='ZEROTAX'").toInt();
    const int outputTax = scalar("select record from glac where glcode='OUTTAX'").toInt();
    const int capital = scalar("select record from taxanly where code='CAP'").toInt();
    ASSERT_GT(capital, 0);

    // An older table: CG not yet renamed, the retired and the old exempt
    // codes still plain, the GST-03 mapping and some added codes missing.
    sql("delete from taxcode where code in ('TX-CG', 'IM-CG', 'TX-FRS', 'TX-NC', 'SR-MS', 'SR-JWS', 'OS-TXM', "
        "'NTX', 'NS', 'ZDA', 'TX-IES', 'IES')");
    sql("insert into taxcode (code, \"desc\") values ('CG', 'old')");
    // The record number shows later that CG was renamed in place to TX-CG, not deleted and added
    // again.
    const int formerCG = scalar("select record from taxcode where code='CG'").toInt();
    // Inserts retired codes with type PE. Opening either renames them with " (?)" or moves them to
    // a new code.
    for (const char* code : {"EP", "GP", "IM-RE", "TX-ER", "NP", "RP", "ES-GU", "OS-OVN", "OS-OV", "OS-ER", "TX-N43",
                             "TX-E43", "ES43", "TX-43"}) {
        sql("insert into taxcode (code, type) values (:c, 'PE')", {{"c", QString::fromLatin1(code)}});
    }
    // Wrong types and blank GST-03 mappings are set up so the corrections have something to
    // change.
    sql("update taxcode set type='XX' where code in ('TX', 'ZP')");
    sql("update taxcode set gst03mapexp='', gst03maptax='' where code in ('TX', 'IM', 'TX-RE', 'AJP')");
    sql("update taxcode set claimable=True where code='BL'");

    ASSERT_TRUE(OpenTables(QStringLiteral("taxcode"), true));

    struct Added {
        const char* code;
        const char* type;
        int order;
        const char* desc;
        double rate;
        int anly;
        int gl;
        const char* mapExp;
        const char* mapTax;
        bool claimable;
    };
    // Each added code with its expected type, order, description, rate, analysis and GL links,
    // GST-03 mapping and claimable flag. Only IM-CG links to the CAP analysis.
    const Added added[] = {
        {"IM-CG", "PS", 63, "Importation of capital goods with GST incurred", 6, capital, inputTax, "6a", "6b", true},
        {"TX-FRS", "PS", 70, "Purchase under Flat Rate Scheme", 2, 0, inputTax, "6a", "6b", true},
        {"TX-NC", "PS", 75, "GST incurred and choose not to claim the input tax", 6, 0, zeroTax, "", "", false},
        {"SR-MS", "SS", 55, "Standard-rated supplies under Margin Scheme", 6, 0, outputTax, "5a", "5b", true},
        {"SR-JWS", "SZ", 60, "Supplies under Approved Jeweller Scheme (AJS)", 0, 0, zeroTax, "", "", true},
        {"OS-TXM", "SZ", 65,
         "Out-of-scope supplies made outside Malaysia which will be taxable if made in Malaysia", 0, 0, zeroTax, "",
         "", true},
        {"NTX", "SZ", 70, "Supplies with no tax chargeable", 0, 0, zeroTax, "", "", true},
        {"NS", "SZ", 75, "Matters to be treated as neither a supply of goods nor a supply of services", 0, 0, zeroTax,
         "", "", true},
        {"ZDA", "SZ", 80, "Supply of goods from Malaysia to Designated Area (Langkawi, Labuan & Tioman)", 0, 0,
         zeroTax, "", "", true},
    };
    // Checks one added code column by column; every added code must also show in help.
    const auto expectAdded = [this](const Added& a) {
        SCOPED_TRACE(a.code);
        const db::Result r = sql(
            "select type, suppexporder, \"desc\", rate, anlyrecno, glrecno, gst03mapexp, gst03maptax, claimable, "
            "showinhelp from taxcode where code=:c",
            {{"c", QString::fromLatin1(a.code)}});
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.value(0, "type").toString(), QString::fromLatin1(a.type));
        EXPECT_EQ(r.value(0, "suppexporder").toInt(), a.order);
        EXPECT_EQ(r.value(0, "desc").toString(), QString::fromLatin1(a.desc));
        EXPECT_DOUBLE_EQ(r.value(0, "rate").toDouble(), a.rate);
        EXPECT_EQ(r.value(0, "anlyrecno").toInt(), a.anly);
        EXPECT_EQ(r.value(0, "glrecno").toInt(), a.gl);
        EXPECT_EQ(r.value(0, "gst03mapexp").toString(), QString::fromLatin1(a.mapExp));
        EXPECT_EQ(r.value(0, "gst03maptax").toString(), QString::fromLatin1(a.mapTax));
        EXPECT_EQ(r.value(0, "claimable").toBool(), a.claimable);
        EXPECT_TRUE(r.value(0, "showinhelp").toBool());
    };
    for (const Added& a : added) expectAdded(a);
    // The former CG row is the one TX-CG: renamed, not appended.
    EXPECT_EQ(scalar("select count(*) from taxcode where code='CG'").toInt(), 0);
    const db::Result capitalGoods = sql("select record, \"desc\" from taxcode where code='TX-CG'");
    ASSERT_EQ(capitalGoods.rows.size(), 1);
    EXPECT_EQ(capitalGoods.value(0, "record").toInt(), formerCG);
    EXPECT_EQ(capitalGoods.value(0, "desc").toString(),
              QStringLiteral("Purchase with GST incurred for capital goods acquisition"));

    struct Kept {
        const char* from;
        const char* to;
    };
    // Most retired codes get " (?)" added. TX-E43 and ES43 move to TX-IES and IES, which were
    // deleted above and so are free.
    for (const Kept& k : {Kept{"EP", "EP (?)"}, Kept{"GP", "GP (?)"}, Kept{"IM-RE", "IM-RE (?)"},
                          Kept{"TX-ER", "TX-ER (?)"}, Kept{"NP", "NP (?)"}, Kept{"RP", "RP (?)"},
                          Kept{"ES-GU", "ES-GU (?)"}, Kept{"OS-OVN", "OS-OVN (?)"}, Kept{"OS-OV", "OS-OV (?)"},
                          Kept{"OS-ER", "OS-ER (?)"}, Kept{"TX-E43", "TX-IES"}, Kept{"ES43", "IES"}}) {
        SCOPED_TRACE(k.from);
        EXPECT_EQ(scalar("select count(*) from taxcode where code=:c", {{"c", QString::fromLatin1(k.from)}}).toInt(),
                  0);
        EXPECT_EQ(scalar("select count(*) from taxcode where code=:c", {{"c", QString::fromLatin1(k.to)}}).toInt(), 1);
    }
    // TX-ES is there already: TX-N43 keeps its code rather than doubling it.
    EXPECT_EQ(scalar("select count(*) from taxcode where code='TX-N43'").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from taxcode where code='TX-ES'").toInt(), 1);

    // TX and ZP get their types back from the wrong value XX.
    EXPECT_EQ(scalar("select type from taxcode where code='TX'").toString(), QStringLiteral("PS"));
    EXPECT_EQ(scalar("select type from taxcode where code='ZP'").toString(), QStringLiteral("PZ"));
    for (const char* code : {"TX", "IM", "TX-43", "TX-RE"}) {
        EXPECT_EQ(scalar("select gst03mapexp || '/' || gst03maptax from taxcode where code=:c",
                         {{"c", QString::fromLatin1(code)}})
                      .toString(),
                  QStringLiteral("6a/6b"))
            << code;
    }
    EXPECT_EQ(scalar("select gst03maptax from taxcode where code='AJP'").toString(), QStringLiteral("6b"));
    // BL is set back to not claimable.
    EXPECT_FALSE(scalar("select claimable from taxcode where code='BL'").toBool());

    const QString table =
        "select code, type, \"desc\", rate, glrecno, anlyrecno, gst03mapexp, gst03maptax, "
        "claimable, showinhelp from taxcode order by record";
    const db::Result once = sql(table);
    ASSERT_TRUE(OpenTables(QStringLiteral("taxcode"), true));
    // A second opening leaves every row and column as it was, so the corrections can run at each
    // start.
    EXPECT_EQ(sql(table).rows, once.rows);

    // Without CG to rename, TX-CG is appended.
    sql("delete from taxcode where code='TX-CG'");
    ASSERT_TRUE(OpenTables(QStringLiteral("taxcode"), true));
    expectAdded({"TX-CG", "PS", 63, "Purchase with GST incurred for capital goods acquisition", 6, capital, inputTax,
                 "6a", "6b", true});
}

// Tokens for OpenQueries are split only on "_", so "prefer,glac" is one unknown name. The call
// still returns true and opens nothing.
TEST_F(OpenTablesTest, QueriesByName)
{
    // Tokens are separated by "_" only.
    EXPECT_TRUE(OpenQueries(QStringLiteral("prefer,glac"), true));
    EXPECT_FALSE(dtaQry3->qryPrefer.active());
    EXPECT_FALSE(dtaQry3->qryGlac.active());
    // A name of no query is passed over.
    EXPECT_TRUE(OpenQueries(QStringLiteral("prefer_nosuch_ALL"), true));
    EXPECT_TRUE(dtaQry3->qryPrefer.active());
    EXPECT_TRUE(OpenQueries(QStringLiteral("prefer"), false));
    EXPECT_TRUE(prompter_.messages().isEmpty());

    // Opening these queries writes default rows too: one debtor, one creditor and industry code
    // 00001.
    ASSERT_TRUE(OpenQueries(QStringLiteral("ardata_apdata_indcode_stokcat_stokdat_cosele_sales"), true));
    EXPECT_TRUE(dtaQry3->qryArdata.active());
    EXPECT_EQ(scalar("select arpname from ardata").toString(), QStringLiteral("First Debtor"));
    EXPECT_EQ(scalar("select arpcode from apdata").toString(), QStringLiteral("C1"));
    EXPECT_EQ(scalar("select group_concat(code) from indcode").toString(), QStringLiteral("00001"));
    // The table's own defaults come too late for a table that has a row.
    ASSERT_TRUE(OpenTables(QStringLiteral("indcode"), true));
    EXPECT_EQ(count("indcode"), 1);
    const int category = scalar("select record from stokcat where code='GEN'").toInt();
    EXPECT_GT(category, 0);
    // The non-stock item is linked to the GEN category that the stokcat query created.
    EXPECT_EQ(scalar("select catrecno from stokdat where code='!NS'").toInt(), category);
    EXPECT_EQ(dtaQry3->qryStokdat.recordCount(), 1);
    EXPECT_EQ(dtaQry3->qryCosele.fieldByName("coname").asString(), QStringLiteral("NEW COMPANY"));
    // The company query reads cosele.dat from the program folder, not from the company's data.
    EXPECT_TRUE(dtaQry3->qryCosele.sqlText().contains(ProgramDir + "/cosele.dat"));
    // The batch range left unset shows every batch.
    EXPECT_EQ(dtaQry3->qrySales.paramByName("nBatchrecno2").asInteger(), 99999);

    // Opened again: no second default row.
    ASSERT_TRUE(OpenQueries(QStringLiteral("ardata_stokdat_cosele"), true));
    EXPECT_EQ(count("ardata"), 1);
    EXPECT_EQ(count("stokdat"), 1);

    ASSERT_TRUE(OpenQueries(QStringLiteral("ardata_sales"), false));
    EXPECT_FALSE(dtaQry3->qryArdata.active());
    EXPECT_FALSE(dtaQry3->qrySales.active());
    // Closing names only those queries: qryApdata, opened earlier, stays active.
    EXPECT_TRUE(dtaQry3->qryApdata.active());

    // The users but the current one.
    ASSERT_TRUE(OpenTables(QStringLiteral("mnpsmain"), true));
    // userlist leaves out the current user, so with the supervisor as the only user it is empty.
    CurrentUserRecNo = scalar("select record from mnpsmain").toInt();
    ASSERT_TRUE(OpenQueries(QStringLiteral("userlist"), true));
    EXPECT_EQ(dtaQry->qryUserlist.recordCount(), 0);

    // A list of names.
    OpenQueryList({QStringLiteral("apdata"), QString(), QStringLiteral("userlist")}, false);
    EXPECT_FALSE(dtaQry3->qryApdata.active());
    EXPECT_FALSE(dtaQry->qryUserlist.active());
}

TEST_F(OpenTablesTest, EveryNameOpensAndClosesItsQuery)
{
    // The structure upgrade gives the program folder's list this column.
    sql("alter table \"" + ProgramDir + "/colist.dat\" add if not exists conamex varchar(200)");
    // OpenQueryNames gives every name the routine accepts. The lambda finds userlist on dtaQry and
    // every other name as "qry" plus the name on dtaQry3.
    const QStringList& names = OpenQueryNames();
    ASSERT_FALSE(names.isEmpty());
    const auto query = [](const QString& name) -> db::Query* {
        return name == QLatin1String("userlist") ? &dtaQry->qryUserlist : dtaQry3->FindQuery("qry" + name);
    };
    // Every name must lead to a query object before any opening, so a later null dereference
    // cannot happen.
    for (const QString& n : names) ASSERT_NE(query(n), nullptr) << n.toStdString();

    // All names are joined with "_", the only separator OpenQueries splits on.
    ASSERT_TRUE(OpenQueries(names.join('_'), true));
    for (const QString& n : names) EXPECT_TRUE(query(n)->active()) << n.toStdString();
    EXPECT_TRUE(prompter_.messages().isEmpty());

    ASSERT_TRUE(OpenQueries(names.join('_'), false));
    for (const QString& n : names) EXPECT_FALSE(query(n)->active()) << n.toStdString();
}

TEST_F(OpenTablesTest, CompanyListOfAnEmptyProgramFolderGetsTheOpenFolder)
{
    // The structure upgrade gives the program folder's list this column.
    sql("alter table \"" + ProgramDir + "/colist.dat\" add if not exists conamex varchar(200)");
    // The name contains an apostrophe and an ampersand, so the test also shows they reach the list
    // unchanged.
    ReportParams[1] = QStringLiteral("O'Neil & Sons");
    ASSERT_TRUE(OpenQueries(QStringLiteral("colist"), true));
    db::Query& q = dtaQry3->qryColist;
    // The program folder's empty list gets one entry, MAIN, which points at DataDir with this year
    // as its year end and is marked as the default company.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("cocode").asString(), QStringLiteral("MAIN"));
    EXPECT_EQ(q.fieldByName("coname").asString(), QStringLiteral("O'Neil & Sons"));
    EXPECT_EQ(q.fieldByName("dirname").asString(), DataDir);
    EXPECT_EQ(q.fieldByName("yearend").asInteger(), QDate::currentDate().year());
    EXPECT_TRUE(q.fieldByName("defcompany").asBoolean());
}

TEST_F(OpenTablesTest, ACompanyListEntryMadeBeforeANameIsKnownIsNamedAsItsCompany)
{
    // With no name held, the company's own name; with none there either,
    // the name the list gives a new company, never a blank entry.
    for (const char* held : {"Kedai Runcit Ah Seng", ""}) {
        SCOPED_TRACE(held);
        sql("alter table \"" + ProgramDir + "/colist.dat\" add if not exists conamex varchar(200)");
        // Emptying the list and closing the query make the next opening build the entry again.
        sql("delete from \"" + ProgramDir + "/colist.dat\"");
        dtaQry3->qryColist.close();
        // With no name held in ReportParams[1], the name comes from prefer.coname, or is "NEW
        // COMPANY" when that is empty.
        ReportParams[1] = QString();
        sql("delete from prefer");
        sql("insert into prefer (coname) values (:n)", {{"n", QString::fromUtf8(held)}});
        ASSERT_TRUE(OpenQueries(QStringLiteral("colist"), true));
        EXPECT_EQ(dtaQry3->qryColist.fieldByName("coname").asString(),
                  *held ? QString::fromUtf8(held) : QStringLiteral("NEW COMPANY"));
    }
}

}  // namespace
