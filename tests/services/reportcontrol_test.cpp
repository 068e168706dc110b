// The report-control record, report dates, export file names and the
// checks before printing.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include <QFile>

namespace {

// Exercises the report-control helpers that work over the ReportParams array and the repctrl
// table, along with published headings, per-user report dates and export names, export file name
// building, the signature file check and company name captions. The tests share globals such as
// ProgramDate, CurrentUserName, CurrentUserRecNo and Settings, so each one sets what it relies on
// before calling. ReportParams slots are addressed by index, and short string n sits at 9 + n:
// slot 19 and sstr[10] both hold the user name, and slot 33 is written to column sstr24.
class ReportControlTest : public CompanyFixture {};

// Clearing empties the report name in slot 0 but keeps coname in slot 1 and conumber in slot 36;
// it sets both dates to ProgramDate, slot 6 to 0 and slot 7 to false, and puts the user name in
// slot 19 and the module list in slot 37.
TEST_F(ReportControlTest, ClearingKeepsTheCompanyAndFillsUserAndDates)
{
    ProgramDate = QDate(2024, 5, 15);
    CurrentUserName = QStringLiteral("jo");
    Settings[slot::ModuleList] = QStringLiteral("_GL_DL_");
    // Every slot is filled first, so the checks below show which slots clearing resets and which
    // it leaves alone.
    for (auto& p : ReportParams) p = QStringLiteral("old");
    ReportParams[6] = 9;
    ReportParams[7] = true;
    ClearReportVariables();
    EXPECT_EQ(ReportParams[0].toString(), QString());
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("old"));   // coname
    EXPECT_EQ(ReportParams[36].toString(), QStringLiteral("old"));  // conumber
    EXPECT_EQ(ReportParams[2].toDate(), ProgramDate);
    EXPECT_EQ(ReportParams[3].toDate(), ProgramDate);
    EXPECT_EQ(ReportParams[6].toInt(), 0);
    EXPECT_FALSE(ReportParams[7].toBool());
    EXPECT_EQ(ReportParams[9 + 10].toString(), QStringLiteral("jo"));
    EXPECT_EQ(ReportParams[9].toString(), QString());
    EXPECT_EQ(ReportParams[33].toString(), QString());
    EXPECT_EQ(ReportParams[34].toDouble(), 0.0);
    EXPECT_EQ(ReportParams[37].toString(), QStringLiteral("_GL_DL_"));
}

TEST_F(ReportControlTest, OneRowPerReportNameHoldsEveryVariable)
{
    dtaQry3->qryRepctrl.open();
    ClearReportVariables();
    ReportParams[0] = QStringLiteral("repInv");
    ReportParams[1] = QStringLiteral("Ali & Sons Sdn Bhd");
    ReportParams[3] = QDate(2024, 6, 30);
    ReportParams[4] = QStringLiteral("Invoices IV00001 to IV00009");
    ReportParams[6] = 12;
    ReportParams[8] = true;
    // Slot 9 + 24 lands in column sstr24, and the quotes check that the value is stored exactly as
    // typed.
    ReportParams[9 + 24] = QStringLiteral("last 'short' text");
    ReportParams[35] = 2.5;
    ReportParams[36] = QStringLiteral("123456-x");
    WriteReportControl();

    const db::Result r =
        sql("select reportname, coname, repdate, str1, int1, bool1, bool2, sstr24, float2, conumber "
            "from repctrl");
    ASSERT_EQ(r.rows.size(), 1);
    const db::Row& row = r.rows[0];
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("repInv"));
    // coname and conumber are stored upper-cased, whatever case they were given in.
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("ALI & SONS SDN BHD"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("2024-06-30"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("Invoices IV00001 to IV00009"));
    EXPECT_EQ(row.value(4).toInt(), 12);
    // bool1 comes from slot 7, which clearing set to false, and bool2 comes from slot 8.
    EXPECT_FALSE(row.value(5).toBool());
    EXPECT_TRUE(row.value(6).toBool());
    EXPECT_EQ(row.value(7).toString(), QStringLiteral("last 'short' text"));
    EXPECT_DOUBLE_EQ(row.value(8).toDouble(), 2.5);
    EXPECT_EQ(row.value(9).toString(), QStringLiteral("123456-X"));
    // The open query shows the row at once.
    ASSERT_TRUE(dtaQry3->qryRepctrl.locate(QStringLiteral("reportname"), QStringLiteral("repInv")));
    EXPECT_EQ(dtaQry3->qryRepctrl.fieldByName(QStringLiteral("int1")).asInteger(), 12);

    // Writing again under the same report name updates that row in place, both in the table and in
    // the open query; a new name, below, adds a second row.
    ReportParams[6] = 13;
    WriteReportControl();
    EXPECT_EQ(count("repctrl"), 1);
    EXPECT_EQ(scalar("select int1 from repctrl").toInt(), 13);
    EXPECT_EQ(dtaQry3->qryRepctrl.recordCount(), 1);

    ReportParams[0] = QStringLiteral("repStmt");
    WriteReportControl();
    EXPECT_EQ(count("repctrl"), 2);
    EXPECT_EQ(dtaQry3->qryRepctrl.recordCount(), 2);
}

TEST_F(ReportControlTest, PublishedHeadingsAreReadInMemoryAndSavedOnlyWhenAsked)
{
    CurrentUserName = QStringLiteral("jo");
    ClearReportVariables();
    ReportParams[1] = QStringLiteral("Ali Sdn Bhd");
    ReportParams[36] = QStringLiteral("12-a");
    ReportHeadings h = CurrentReportHeadings();
    EXPECT_EQ(h.sstr[10], QStringLiteral("jo"));
    h.reportname = QStringLiteral("repsums");
    h.str1 = QString(160, QLatin1Char('x'));  // wider than its column
    h.str2 = QStringLiteral("From Beginning To End");
    h.repdate = QDate();
    h.bool2 = true;
    h.sstr[3] = QStringLiteral("Qty");
    h.float1 = 1.5;
    dtaQry3->qryRepctrl.open();
    PublishReportHeadings(h);

    // A report reads nothing back: the table is left alone, and the row the
    // template reads is the one the report-control query shows, value for
    // value.
    EXPECT_EQ(count("repctrl"), 0);
    EXPECT_EQ(CurrentReportHeadings().str2, h.str2);
    // ReportControlRow gives the values a template reads, with coname and conumber upper-cased
    // just as WriteReportControl stores them.
    const QVariantMap row = ReportControlRow(h);
    EXPECT_EQ(row.value("coname").toString(), QStringLiteral("ALI SDN BHD"));
    EXPECT_EQ(row.value("conumber").toString(), QStringLiteral("12-A"));
    EXPECT_EQ(row.value("username").toString(), QStringLiteral("jo"));
    db::Query& q = dtaQry3->qryRepctrl;
    ASSERT_TRUE(q.locate(QStringLiteral("reportname"), QStringLiteral("repsums")));
    // Every key in that map must equal the same field of the open query, which shows that
    // publishing fills the query without writing to the table.
    for (auto it = row.begin(); it != row.end(); ++it)
        EXPECT_EQ(q.fieldByName(it.key()).value(), it.value()) << it.key().toStdString();

    // Only this call writes the row, with the same upper-casing and with the user name in sstr10.
    SaveReportHeadings(h);
    const db::Result r =
        sql("select coname, conumber, str2, bool2, sstr3, sstr10, float1 from repctrl "
            "where reportname='repsums'");
    ASSERT_EQ(r.rows.size(), 1);
    const db::Row& saved = r.rows[0];
    EXPECT_EQ(saved.value(0).toString(), QStringLiteral("ALI SDN BHD"));
    EXPECT_EQ(saved.value(1).toString(), QStringLiteral("12-A"));
    EXPECT_EQ(saved.value(2).toString(), QStringLiteral("From Beginning To End"));
    EXPECT_TRUE(saved.value(3).toBool());
    EXPECT_EQ(saved.value(4).toString(), QStringLiteral("Qty"));
    EXPECT_EQ(saved.value(5).toString(), QStringLiteral("jo"));
    EXPECT_DOUBLE_EQ(saved.value(6).toDouble(), 1.5);
}

TEST_F(ReportControlTest, ReportDatesPerUserAndReport)
{
    ProgramDate = QDate(2024, 5, 15);
    QDate from, to;
    // With no saved row, the range runs from the first day of ProgramDate's month to ProgramDate
    // itself: 2024-05-15 gives 2024-05-01 to 2024-05-15.
    LoadReportDates(QStringLiteral("jo"), QStringLiteral("repInv"), from, to);
    EXPECT_EQ(from, QDate(2024, 5, 1));
    EXPECT_EQ(to, QDate(2024, 5, 15));

    SaveReportDates(QStringLiteral("jo"), QStringLiteral("repInv"), QDate(2024, 1, 1), QDate(2024, 3, 31));
    SaveReportDates(QStringLiteral("jo"), QStringLiteral("repInv"), QDate(2024, 2, 1), QDate(2024, 2, 29));
    SaveReportDates(QStringLiteral("al"), QStringLiteral("repInv"), QDate(2023, 1, 1), QDate(2023, 1, 31));
    // A key longer than the table's field still finds its row.
    SaveReportDates(QStringLiteral("jo"), QStringLiteral("repDebtorsAgeing"), QDate(2022, 1, 1), QDate(2022, 1, 2));
    SaveReportDates(QStringLiteral("jo"), QStringLiteral("repDebtorsAgeing"), QDate(2022, 2, 1), QDate(2022, 2, 2));
    // Each user and report pair keeps one row and the later save wins: jo/repInv and
    // jo/repDebtorsAgeing were each saved twice, and al/repInv makes the third row.
    EXPECT_EQ(count("repdate"), 3);
    LoadReportDates(QStringLiteral("jo"), QStringLiteral("repInv"), from, to);
    EXPECT_EQ(from, QDate(2024, 2, 1));
    EXPECT_EQ(to, QDate(2024, 2, 29));
    LoadReportDates(QStringLiteral("jo"), QStringLiteral("repDebtorsAgeing"), from, to);
    EXPECT_EQ(from, QDate(2022, 2, 1));
}

TEST_F(ReportControlTest, ExportNamesPerLoggedInUser)
{
    QString name = QStringLiteral("x");
    SaveExportFileName(QStringLiteral("repInv"), QStringLiteral("/tmp/a.pdf"));
    LoadExportFileName(QStringLiteral("repInv"), name);
    // With no user logged in, saving writes nothing and loading clears the name to empty.
    EXPECT_EQ(name, QString());  // nobody logged in
    EXPECT_EQ(count("defefile"), 0);

    CurrentUserRecNo = 3;
    SaveExportFileName(QStringLiteral("repInv"), QStringLiteral("/tmp/a.pdf"));
    SaveExportFileName(QStringLiteral("repInv"), QStringLiteral("/tmp/b.pdf"));
    SaveExportFileName(QStringLiteral("repStmt"), QStringLiteral("/tmp/s.xlsx"));
    // The second repInv save replaces the first, and repStmt adds the second row.
    EXPECT_EQ(count("defefile"), 2);
    LoadExportFileName(QStringLiteral("repInv"), name);
    EXPECT_EQ(name, QStringLiteral("/tmp/b.pdf"));
    // The helpers leave the defefile table closed after use.
    EXPECT_FALSE(dtaMod->tblDefefile.active());

    CurrentUserRecNo = 4;
    // Another user's record number finds nothing, so export names are kept per user.
    LoadExportFileName(QStringLiteral("repInv"), name);
    EXPECT_EQ(name, QString());
}

TEST_F(ReportControlTest, ExportFileNames)
{
    struct Case {
        const char* name;
        int kind;
        const char* expected;
    };
    // Kinds 1 and 0 give .pdf and kind 2 gives .xlsx. Only the last extension is replaced, a name
    // without one gets the extension added, a dot in a folder name is not taken as an extension,
    // and an upper-case name gets an upper-case extension.
    const Case cases[] = {
        {"Invoice.rtm", 1, "Invoice.pdf"},
        {"Invoice.rtm", 2, "Invoice.xlsx"},
        {"STOCK.RTM", 2, "STOCK.XLSX"},
        {"Invoice", 1, "Invoice.pdf"},
        {"trial.bal.rtm", 0, "trial.bal.pdf"},
        {"/home/ann/reports/Invoice.rtm", 1, "/home/ann/reports/Invoice.pdf"},
        {"/home/ann/my.reports/Invoice", 2, "/home/ann/my.reports/Invoice.xlsx"},
        {"exports/Stock.v2.rtm", 1, "exports/Stock.v2.pdf"},
    };
    for (const Case& c : cases) {
        QString out;
        MakeExportFileName(QString::fromLatin1(c.name), c.kind, out);
        EXPECT_EQ(out, QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST_F(ReportControlTest, MissingSignatureFileOfTheFirstUserByName)
{
    const QString present = temp_.path() + "/present.jpg";
    QFile f(present);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString bare = temp_.path() + "/present";  // found with ".jpg" added
    // bo has no signature file, al's file exists and cy's exists once .jpg is added, while zed and
    // dee point to files that are missing.
    sql("insert into mnpsmain (name, sigfile) values ('bo', ''), ('al', :p), ('cy', :b), ('zed', :m), ('dee', :m2)",
        {{"p", present}, {"b", bare}, {"m", temp_.path() + "/zed.jpg"}, {"m2", temp_.path() + "/dee.png"}});
    QString msg;
    FindMissingSignatureFile(msg);
    // Only the first missing file by user name is reported: dee sorts before zed, so the message
    // is dee's path followed by dee's name.
    EXPECT_EQ(msg, temp_.path() + "/dee.png for user dee");
    // The query used to scan mnpsmain is left closed.
    EXPECT_FALSE(dtaQry3->qryMnpsmain.active());

    sql("update mnpsmain set sigfile='' where name in ('dee', 'zed')");
    // With no missing file left, the message from the previous call is cleared to empty.
    FindMissingSignatureFile(msg);
    EXPECT_EQ(msg, QString());
}

// Captions double the "&"; the reports' heading row holds the name as it
// was typed, whole (a 50-character name doubled would be cut to its field).
TEST_F(ReportControlTest, CompanyNamesWithAmpersands)
{
    struct Case {
        const char* name;
        const char* shown;
        const char* printed;
    };
    const Case cases[] = {{"Ali & Sons", "Ali && Sons", "ALI & SONS"},
                          {"A & B & C", "A && B && C", "A & B & C"},
                          {"Plain", "Plain", "PLAIN"},
                          {"SYARIKAT KEJURUTERAAN MEKANIKAL & ELEKTRIK MAJU SB", "SYARIKAT KEJURUTERAAN MEKANIKAL && ELEKTRIK MAJU SB",
                           "SYARIKAT KEJURUTERAAN MEKANIKAL & ELEKTRIK MAJU SB"}};
    dtaQry3->qryRepctrl.open();
    for (const Case& c : cases) {
        QString shown;
        SetCompanyName(QString::fromLatin1(c.name), shown);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        // ReportParams[1] takes the doubled caption, while ReportCompanyName returns the name as
        // typed; the coname that gets written is that typed name upper-cased.
        EXPECT_EQ(ReportParams[1].toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(ReportCompanyName(), QString::fromLatin1(c.name));
        // The report name is set on each pass so that every write updates the same repInv row.
        ReportParams[0] = QStringLiteral("repInv");
        WriteReportControl();
        EXPECT_EQ(sql("select coname from repctrl where reportname='repInv'").rows.at(0).value(0).toString(), QString::fromLatin1(c.printed));
    }
}

}  // namespace
