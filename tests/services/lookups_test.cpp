// Record-in-use checks and code lookups.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

namespace {

class LookupsTest : public CompanyFixture {};

// Record 4242 is referred to by no row, so every probe must return false. The unknown and empty
// kinds are included, and an exception from any probe fails the test instead of passing quietly.
TEST_F(LookupsTest, EveryKindProbesItsTablesWithoutError)
{
    const char* kinds[] = {"sp",      "area",     "arptype",  "indcode", "paytype", "stokdat", "ardata",
                           "apdata",  "warranty", "assetcat", "asset",   "leave",   "taxanly", "taxcode",
                           "gltype",  "batchgt",  "batchdi",  "batchdc", "batchdd", "batchci", "batchcc",
                           "batchcd", "batchsa",  "glac",     "quote",   "porder",  "cwbank",  "employee",
                           "user",    "cosele",   "stokcat",  "csncrct", "sales",   "unknown", ""};
    for (const char* kind : kinds) {
        // The kind is streamed after the assertion so that a failure names the kind that went
        // wrong.
        EXPECT_FALSE(IsRecordInUse(4242, QString::fromLatin1(kind))) << kind;
    }
}

TEST_F(LookupsTest, ARecordReferredToAnywhereIsInUse)
{
    // Each case inserts one referring row and checks whether record 5 then counts as in use for
    // the given kind.
    struct Case {
        const char* reference;  // the row that refers to record 5
        const char* kind;
        bool inUse;
    };
    // arpgl rows serve both debtors and creditors, and the debtor flag decides which kind a row
    // counts for. A row with False makes "apdata" in use but not "ardata". stokadj batch rows
    // count for "batchsa" but not "batchgt", and "unknown" matches nothing.
    const Case cases[] = {
        {"insert into price (arpsprecno) values (5)", "sp", true},
        {"insert into receipt (bankrecno) values (5)", "glac", true},
        {"insert into item2inv (glrecno) values (5)", "glac", true},
        {"insert into arpgl (arprecno, debtor) values (5, False)", "apdata", true},
        {"insert into arpgl (arprecno, debtor) values (5, False)", "ardata", false},  // a creditor's application
        {"insert into arpgl (arprecno, debtor) values (5, True)", "ardata", true},
        {"insert into gltran (userrecno) values (5)", "user", true},
        {"insert into stokadj (batchrecno) values (5)", "batchsa", true},
        {"insert into stokadj (batchrecno) values (5)", "batchgt", false},
        {"insert into consign (batchrecno) values (5)", "batchdn", true},
        {"insert into gltran2 (taxrecno) values (5)", "taxcode", true},
        {"insert into price (arpsprecno) values (5)", "unknown", false},
    };
    for (const Case& c : cases) {
        sql(QString::fromLatin1(c.reference));
        EXPECT_EQ(IsRecordInUse(5, QString::fromLatin1(c.kind)), c.inUse) << c.reference << " / " << c.kind;
        // Record 6 has no referring row, so a probe that answered true for any row in the table,
        // instead of one naming the record, would fail here.
        EXPECT_FALSE(IsRecordInUse(6, QString::fromLatin1(c.kind))) << c.kind;
        // Every referring table is emptied after each case, so one case's row cannot make a later
        // case's record 5 look in use.
        for (const char* t : {"price", "receipt", "item2inv", "arpgl", "gltran", "stokadj", "consign", "gltran2"}) {
            sql(QStringLiteral("delete from ") + QString::fromLatin1(t));
        }
    }
}

TEST_F(LookupsTest, TypesAndCompaniesAreProbedThroughTheirOwnTables)
{
    // gltype is emptied so the two inserted types are the only ones, and their record numbers can
    // be read back by typeno.
    sql("delete from gltype");
    sql("insert into gltype (typeno, srcdoc) values ('3', 'JV'), ('4', 'RT')");
    const int three = scalar("select record from gltype where typeno='3'").toInt();
    const int four = scalar("select record from gltype where typeno='4'").toInt();
    // gltran refers to a type by its typeno text, not by its record number. The probe for record
    // three must therefore find typeno '3' before searching gltran, while type '4' has no
    // transaction.
    sql("insert into gltran (trantype) values ('3')");
    EXPECT_TRUE(IsRecordInUse(three, QStringLiteral("gltype")));
    EXPECT_FALSE(IsRecordInUse(four, QStringLiteral("gltype")));

    // The company list is a file in the program folder, not in the company data, and it is probed
    // by corecno. 12 is listed and 13 is not.
    sql("insert into \"" + ProgramDir + "/colist.dat\" (coname, corecno) values ('Co', 12)");
    EXPECT_TRUE(IsRecordInUse(12, QStringLiteral("cosele")));
    EXPECT_FALSE(IsRecordInUse(13, QStringLiteral("cosele")));
}

TEST_F(LookupsTest, CodesAndRecordsTranslateInEveryPath)
{
    sql("insert into ardata (arpcode, arpname) values ('D1', 'First Debtor'), ('D2', 'Second Debtor')");
    sql("insert into glac (glcode, glname) values ('4000', 'Sales')");
    sql("insert into sp (code, name) values ('NS', 'No Salesman')");
    sql("insert into area (code, name) values ('KL', 'Kuala Lumpur')");
    const int d2 = scalar("select record from ardata where arpcode='D2'").toInt();
    const int gl = scalar("select record from glac where glcode='4000'").toInt();
    const int area = scalar("select record from area where code='KL'").toInt();

    // Every check runs once with RebuildRunning off and once with it on, and the answers must be
    // the same in both passes.
    for (bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild ? "rebuild" : "queries");
        Settings[slot::RebuildRunning] = rebuild;
        // The shared queries and table are opened first, to check that the lookups work while they
        // are already open.
        dtaQry3->qryArdata.open();
        dtaQry3->qryGlac.open();
        dtaMod->tblArdata.open();
        // The table is left on the record index at its first row, D1, so the checks below can tell
        // whether a lookup moved it.
        dtaMod->tblArdata.setIndexName(QStringLiteral("record"));
        dtaMod->tblArdata.first();

        EXPECT_EQ(GetRecordNoOfCode(QStringLiteral("D2"), QStringLiteral("ardata"), false), d2);
        // With the last argument true, the text is matched against the name instead of the code.
        EXPECT_EQ(GetRecordNoOfCode(QStringLiteral("Second Debtor"), QStringLiteral("ardata"), true), d2);
        // An unknown code gives 0 rather than an error.
        EXPECT_EQ(GetRecordNoOfCode(QStringLiteral("D9"), QStringLiteral("ardata"), false), 0);
        EXPECT_EQ(GetRecordNoOfCode(QStringLiteral("4000"), QStringLiteral("glac"), false), gl);
        // The table's order and row stay as they were.
        EXPECT_EQ(dtaMod->tblArdata.indexName(), QStringLiteral("record"));
        EXPECT_EQ(dtaMod->tblArdata.fieldByName(QStringLiteral("arpcode")).asString(), QStringLiteral("D1"));

        QString code;
        GetCodeOfRecord(d2, QStringLiteral("ardata"), code);
        EXPECT_EQ(code, QStringLiteral("D2"));
        // A missing record empties code instead of leaving the previous "D2" in it.
        GetCodeOfRecord(99999, QStringLiteral("ardata"), code);
        EXPECT_EQ(code, QString());
        GetCodeOfRecord(area, QStringLiteral("area"), code);  // read from its own table
        EXPECT_EQ(code, QStringLiteral("KL"));

        // With the queries and table closed, the glac lookup must still find its code, so the
        // lookups cannot depend on them being open.
        dtaQry3->qryArdata.close();
        dtaQry3->qryGlac.close();
        dtaMod->tblArdata.close();
        GetCodeOfRecord(gl, QStringLiteral("glac"), code);
        EXPECT_EQ(code, QStringLiteral("4000"));
        GetCodeOfRecord(99999, QStringLiteral("glac"), code);
        EXPECT_EQ(code, QString());
    }
}

}  // namespace
