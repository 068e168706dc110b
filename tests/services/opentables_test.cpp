// Opening the shared tables and queries by name on a new company, and the
// default rows that opening writes.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include "app/dtaqry3.h"

#include <QDate>

namespace {

const QString kFailed = QStringLiteral("One or more tables could not opened. Please contact technical support.");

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
    const int year = QDate::currentDate().year();

    // One preferences row covering this calendar year.
    ASSERT_EQ(count("prefer"), 1);
    const db::Result pref =
        sql("select entrydate1, entrydate2, currentyear, defpurtaxrecno, defsaletaxrecno, "
            "gafversion, rmdtext1, rmdtext3, emailbody from prefer");
    EXPECT_EQ(pref.value(0, "entrydate1").toString(), QStringLiteral("%1-01-01").arg(year));
    EXPECT_EQ(pref.value(0, "entrydate2").toString(), QStringLiteral("%1-12-31").arg(year));
    EXPECT_EQ(pref.value(0, "currentyear").toInt(), year);
    EXPECT_EQ(pref.value(0, "defpurtaxrecno"), scalar("select record from taxcode where code='TX'"));
    EXPECT_EQ(pref.value(0, "defsaletaxrecno"), scalar("select record from taxcode where code='SR'"));
    EXPECT_EQ(pref.value(0, "gafversion").toString(), QStringLiteral("2.0"));
    EXPECT_TRUE(pref.value(0, "rmdtext1").toString().startsWith("Our records indicate that the invoices"));
    EXPECT_TRUE(pref.value(0, "rmdtext3").toString().contains("despite our earlier reminder(s)"));
    EXPECT_TRUE(pref.value(0, "emailbody").toString().endsWith("\r\n\r\nAccounts Department"));
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("SAMPLE COMPANY"));

    // The supervisor holds every module in use, in catalogue order.
    ASSERT_EQ(count("mnpsmain"), 1);
    const db::Result user = sql("select record, name, password, realname, access, override, modules from mnpsmain");
    QString modules;
    for (const db::Row& r : sql("select module from mdaccess where proc order by record").rows) {
        modules += "_" + r.value(0).toString() + "_";
    }
    EXPECT_FALSE(modules.isEmpty());
    EXPECT_EQ(user.value(0, "modules").toString(), modules);
    EXPECT_EQ(user.value(0, "name").toString(), SupervisorDefaultName);
    EXPECT_EQ(user.value(0, "realname").toString(), QStringLiteral("Supervisor"));
    EXPECT_EQ(user.value(0, "access").toInt(), 0);
    EXPECT_TRUE(user.value(0, "override").toBool());
    EXPECT_TRUE(CheckUserPassword(SupervisorDefaultName, user.value(0, "password").toString()));
    const int supervisor = user.value(0, "record").toInt();

    // Nine batches of this year, owned by the supervisor.
    const db::Result batches =
        sql("select module, description, batchid, userrecno, startdate, enddate from batch "
            "order by record");
    ASSERT_EQ(batches.rows.size(), 9);
    QStringList batchModules;
    for (int i = 0; i < 9; ++i) {
        batchModules << batches.value(i, "module").toString();
        EXPECT_EQ(batches.value(i, "userrecno").toInt(), supervisor);
        EXPECT_EQ(batches.value(i, "batchid").toString(), QStringLiteral("1"));
        EXPECT_EQ(batches.value(i, "startdate").toString(), QStringLiteral("%1-01-01").arg(year));
        EXPECT_EQ(batches.value(i, "enddate").toString(), QStringLiteral("%1-12-31").arg(year));
    }
    EXPECT_EQ(batchModules, QStringList({"GT", "DI", "DC", "DD", "DN", "CI", "CC", "CD", "SA"}));
    EXPECT_EQ(batches.value(4, "description").toString(), QStringLiteral("Debtors' Consignments"));

    // Five GL transaction types, loaded into the program's lists too.
    const db::Result types = sql("select typeno, \"desc\", srcdoc, shortcode from gltype order by typeno");
    ASSERT_EQ(types.rows.size(), 5);
    EXPECT_EQ(types.value(0, "desc").toString(), QStringLiteral("1 - Petty Cash Payment"));
    EXPECT_EQ(types.value(3, "desc").toString(), QStringLiteral("4 - Receipt"));
    EXPECT_EQ(types.value(4, "shortcode").toString(), QStringLiteral("OT"));
    EXPECT_EQ(GLTypeNos, QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(GLTypeCodes, QStringList({"PC", "PV", "JV", "RT", "OT"}));

    // The default debtor linked to the default location, business type and salesman.
    const db::Result debtor =
        sql("select a.arpcode, a.arpname, a.arpterms, b.code as area, c.code as btype, "
            "d.code as salesman from ardata a left join area b on a.arparearecno=b.record "
            "left join arptype c on a.arpdtyperecno=c.record "
            "left join sp d on a.arpsprecno=d.record");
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
    EXPECT_EQ(scalar("select reporttitle from bspl where pl").toString(), QStringLiteral("PROFIT AND LOSS ACCOUNT"));
    EXPECT_EQ(scalar("select col2form from bspl where not pl").toString(), QStringLiteral("YTDLY"));
    EXPECT_EQ(scalar("select group_concat(code) from (select code from indcode order by code)").toString(),
              QStringLiteral("00014,00015,00016,00017,00018"));
    EXPECT_EQ(scalar("select name from indcode where code='00016'").toString(), QStringLiteral("Industry 00016"));

    // The cursors stand on the indexes their entries give.
    EXPECT_EQ(dtaMod->tblArdata.indexName(), QStringLiteral("arpname"));
    EXPECT_EQ(dtaMod->tblBatch.indexName(), QStringLiteral("modulebatchid"));
    EXPECT_EQ(dtaMod->tblGlacref.indexName(), QStringLiteral("glcode"));
    EXPECT_EQ(dtaMod->tblGlac.indexName(), QString());
    EXPECT_TRUE(dtaMod->tblGlacwork.active());
    EXPECT_FALSE(dtaMod->tblAssetcat.active());  // not one of the tables opened by name

    // Opened again, nothing is added.
    const QMap<QString, int> before = seededCounts();
    ASSERT_TRUE(OpenTables(QStringLiteral("all"), true));
    dtaMod->CloseAll();
    ASSERT_TRUE(OpenTables(QStringLiteral("all"), true));
    EXPECT_EQ(seededCounts(), before);

    ASSERT_TRUE(OpenTables(QStringLiteral("all"), false));
    EXPECT_TRUE(openCursors().isEmpty());
}

TEST_F(OpenTablesTest, NamesSelectWholeTokensInTheirOwnOrderWithProgress)
{
    QStringList shown;
    QString panel = QStringLiteral("Ready");
    MainStatusTextHook = [&] { return panel; };
    SetMainStatusTextHook = [&](const QString& t) {
        panel = t;
        shown << t;
    };

    ASSERT_TRUE(OpenTables(QStringLiteral("glac, prefer,arship"), true, true));
    EXPECT_EQ(shown, QStringList({"Opening PREFER.DAT...", "Opening tblArship...", "Opening GLAC.DAT...", "Ready"}));
    EXPECT_EQ(openCursors(), QStringList({"tblPrefer", "tblGlac", "tblGlacref", "tblArship"}));
    EXPECT_EQ(panel, QStringLiteral("Ready"));

    // Without blanks the same two tables; closing names only those.
    ASSERT_TRUE(OpenTables(QStringLiteral("prefer,glac"), false));
    EXPECT_EQ(openCursors(), QStringList({"tblArship"}));

    // An open cursor opened through OpenTable keeps the index it was given.
    dtaMod->tblArship.setIndexName(QStringLiteral("record"));
    shown.clear();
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

    MainStatusTextHook = nullptr;
    SetMainStatusTextHook = nullptr;
}

TEST_F(OpenTablesTest, UnknownNamesFailBeforeAnythingIsOpened)
{
    struct Case {
        const char* names;
        bool active;
    };
    for (const Case& c : {Case{"prefer,nosuch", true}, Case{"ALL", true}, Case{"Prefer", true},
                          Case{"all,prefer", true}, Case{"prefer,,nosuch", false}}) {
        SCOPED_TRACE(c.names);
        prompter_.clear();
        ASSERT_TRUE(OpenTables(QStringLiteral("arship"), true));
        const bool ok = OpenTables(QString::fromLatin1(c.names), c.active);
        EXPECT_FALSE(ok);
        EXPECT_EQ(prompter_.messages(), QStringList({kFailed}));
        ASSERT_EQ(prompter_.records().size(), 1);
        EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Error);
        EXPECT_EQ(openCursors(), QStringList({"tblArship"}));  // nothing opened, nothing closed
    }
    EXPECT_EQ(count("prefer"), 0);  // no default rows either
}

TEST_F(OpenTablesTest, FailureMidwayReportsOnceAndKeepsEarlierTables)
{
    sql("drop table valerror");
    EXPECT_FALSE(OpenTables(QStringLiteral("all"), true));
    EXPECT_EQ(prompter_.messages(), QStringList({kFailed}));
    EXPECT_TRUE(dtaMod->tblMnmodcod.active());  // before valerror in the order
    EXPECT_FALSE(dtaMod->tblSales.active());    // after it
    EXPECT_EQ(count("prefer"), 1);
}

TEST_F(OpenTablesTest, DefaultsOnTablesThatHoldRows)
{
    sql("insert into sp (code, name) values ('AB', 'Abel')");
    sql("insert into ardata (arpcode, arpname) values ('X1', 'Existing')");
    sql("insert into prefer (gafversion, rmdtext1) values ('GAFv2.0', 'Our own text')");
    sql("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('7', '7 - Old', 'JV', 'NA')");

    ASSERT_TRUE(OpenTables(QStringLiteral("prefer,ardata,sp,gltype"), true));
    EXPECT_EQ(scalar("select group_concat(code) from (select code from sp order by code)").toString(),
              QStringLiteral("AB,NS"));
    EXPECT_EQ(count("ardata"), 1);
    EXPECT_EQ(count("prefer"), 1);
    EXPECT_EQ(scalar("select gafversion from prefer").toString(), QStringLiteral("2.0"));
    EXPECT_EQ(scalar("select rmdtext1 from prefer").toString(), QStringLiteral("Our own text"));
    EXPECT_FALSE(scalar("select rmdtext2 from prefer").toString().isEmpty());
    EXPECT_EQ(count("gltype"), 1);
    EXPECT_EQ(scalar("select shortcode from gltype").toString(), QStringLiteral("JV"));
    // The existing debtor is not linked: no location was added in this call.
    EXPECT_EQ(scalar("select arpsprecno from ardata").toInt(), scalar("select record from sp where code='NS'").toInt());
    EXPECT_EQ(scalar("select arparearecno from ardata").toInt(), -1);
}

TEST_F(OpenTablesTest, TaxCodeCorrectionsChangeNothingTheSecondTime)
{
    sql("update taxcode set code='CG', \"desc\"='old' where code='TX-CG'");
    sql("update taxcode set type='XX', gst03mapexp='' where code='TX'");
    sql("update taxcode set claimable=True where code='BL'");
    sql("delete from taxcode where code in ('SR-MS', 'ZDA')");
    sql("insert into taxcode (code, type) values ('EP', 'PS'), ('TX-N43', 'PE')");

    const QString table =
        "select code, type, \"desc\", rate, glrecno, anlyrecno, gst03mapexp, gst03maptax, "
        "claimable, showinhelp from taxcode order by record";
    ASSERT_TRUE(OpenTables(QStringLiteral("taxcode"), true));
    EXPECT_EQ(scalar("select count(*) from taxcode where code='TX-CG'").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from taxcode where code='CG'").toInt(), 0);
    EXPECT_EQ(scalar("select \"desc\" from taxcode where code='TX-CG'").toString(),
              QStringLiteral("Purchase with GST incurred for capital goods acquisition"));
    EXPECT_EQ(scalar("select type from taxcode where code='TX'").toString(), QStringLiteral("PS"));
    EXPECT_EQ(scalar("select gst03mapexp || gst03maptax from taxcode where code='TX'").toString(),
              QStringLiteral("6a6b"));
    EXPECT_FALSE(scalar("select claimable from taxcode where code='BL'").toBool());
    EXPECT_EQ(scalar("select count(*) from taxcode where code='EP (?)'").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from taxcode where code='TX-N43'").toInt(), 1);  // TX-ES exists already
    const db::Result added =
        sql("select type, suppexporder, rate, glrecno, gst03mapexp, showinhelp from taxcode "
            "where code='SR-MS'");
    ASSERT_EQ(added.rows.size(), 1);
    EXPECT_EQ(added.value(0, "type").toString(), QStringLiteral("SS"));
    EXPECT_EQ(added.value(0, "suppexporder").toInt(), 55);
    EXPECT_DOUBLE_EQ(added.value(0, "rate").toDouble(), 6.0);
    EXPECT_EQ(added.value(0, "gst03mapexp").toString(), QStringLiteral("5a"));
    EXPECT_EQ(added.value(0, "glrecno").toInt(), scalar("select record from glac where glcode='OUTTAX'").toInt());
    EXPECT_EQ(scalar("select count(*) from taxcode where code='ZDA'").toInt(), 1);

    const db::Result once = sql(table);
    ASSERT_TRUE(OpenTables(QStringLiteral("taxcode"), true));
    EXPECT_EQ(sql(table).rows, once.rows);
}

TEST_F(OpenTablesTest, QueriesByName)
{
    // Tokens are separated by "_" only.
    EXPECT_FALSE(OpenQueries(QStringLiteral("prefer,glac"), true));
    EXPECT_FALSE(OpenQueries(QStringLiteral("prefer_nosuch"), true));
    EXPECT_FALSE(dtaQry3->qryPrefer.active());
    EXPECT_TRUE(prompter_.messages().isEmpty());

    ASSERT_TRUE(OpenQueries(QStringLiteral("ardata_apdata_indcode_stokcat_stokdat_cosele_sales"), true));
    EXPECT_TRUE(dtaQry3->qryArdata.active());
    EXPECT_EQ(scalar("select arpname from ardata").toString(), QStringLiteral("First Debtor"));
    EXPECT_EQ(scalar("select arpcode from apdata").toString(), QStringLiteral("C1"));
    EXPECT_EQ(scalar("select group_concat(code) from indcode").toString(), QStringLiteral("00001"));
    const int category = scalar("select record from stokcat where code='GEN'").toInt();
    EXPECT_GT(category, 0);
    EXPECT_EQ(scalar("select catrecno from stokdat where code='!NS'").toInt(), category);
    EXPECT_EQ(dtaQry3->qryStokdat.recordCount(), 1);
    EXPECT_EQ(dtaQry3->qryCosele.fieldByName("coname").asString(), QStringLiteral("NEW COMPANY"));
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
    EXPECT_TRUE(dtaQry3->qryApdata.active());

    // The users but the current one.
    ASSERT_TRUE(OpenTables(QStringLiteral("mnpsmain"), true));
    CurrentUserRecNo = scalar("select record from mnpsmain").toInt();
    ASSERT_TRUE(OpenQueries(QStringLiteral("userlist"), true));
    EXPECT_EQ(dtaQry->qryUserlist.recordCount(), 0);

    // A list of names.
    OpenQueryList({QStringLiteral("apdata"), QString(), QStringLiteral("userlist")}, false);
    EXPECT_FALSE(dtaQry3->qryApdata.active());
    EXPECT_FALSE(dtaQry->qryUserlist.active());
}

TEST_F(OpenTablesTest, CompanyListOfAnEmptyProgramFolderGetsTheOpenFolder)
{
    // The structure upgrade gives the program folder's list this column.
    sql("alter table \"" + ProgramDir + "/colist.dat\" add if not exists conamex varchar(200)");
    ReportParams[1] = QStringLiteral("O'Neil & Sons");
    ASSERT_TRUE(OpenQueries(QStringLiteral("colist"), true));
    db::Query& q = dtaQry3->qryColist;
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("cocode").asString(), QStringLiteral("MAIN"));
    EXPECT_EQ(q.fieldByName("coname").asString(), QStringLiteral("O'Neil & Sons"));
    EXPECT_EQ(q.fieldByName("dirname").asString(), DataDir);
    EXPECT_EQ(q.fieldByName("yearend").asInteger(), QDate::currentDate().year());
    EXPECT_TRUE(q.fieldByName("defcompany").asBoolean());
}

}  // namespace
