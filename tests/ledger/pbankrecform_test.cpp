/*
 * Checks the bank reconciliation print dialog: the statement it lays out, file output names, the
 * missing-template case, the designer hot key, and opening from the reconciliation form. The
 * fixture seeds account 1000 with cleared and uncleared postings, copies the report template into
 * the data folder, and saves the headings that the reconciliation form's Print sets up. printed()
 * sends the report to a text device in memory, and dump() reduces each laid-out item to
 * "band|element|text" for comparison.
 */
#include "core/dtaqry.h"
#include "ledger/bankrec.h"
#include "ledger/forms/frmbankrec.h"
#include "ledger/forms/frmpbankrec.h"
#include "platform/report/devices.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "services/reportcontrol.h"
#include "tests/support/companyfixture.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

namespace {

class PBankRecForm : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ProgramDate = QDate(2017, 2, 15);
        Settings[slot::LogUser] = true;
        Settings[slot::ScratchName1 + 1] = "nc0b11.dat";
        sql("insert into mnpsmain (name, realname, override, modules) values ('ADMIN', 'Admin', False, "
            "'_2008300_2008305_')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        CurrentUserName = "ADMIN";
        sql("delete from prefer");
        // Sets the reconciliation defaults to account 1000 and January 2017.
        sql("insert into prefer (coname, defcode4recon, defdate1recon, defdate2recon) values ('CONTOH SDN BHD', "
            "'1000', '2017-01-01', '2017-01-31')");
        sql("insert into glac (glcode, glname, gltype) values ('1000', 'Maybank Current', 'BS')");
        // Book balance at 31/01/2017 = 5000 + 1200 − 300 − 450 + 800 − 75.50 = 6174.50, leaving
        // out PV0004 dated in February.
        const struct {
            const char* date;
            const char* no;
            const char* ref;
            double debit, credit;
            bool cleared;
            const char* on;
        } rows[] = {{"2016-12-31", "OB", "", 5000, 0, true, "2016-12-31"},
                    {"2017-01-03", "RT0001", "", 1200, 0, true, "2017-01-05"},
                    {"2017-01-10", "PV0001", "CHQ 101", 0, 300, true, "2017-01-31"},
                    {"2017-01-20", "PV0002", "CHQ 102", 0, 450, true, "2017-02-02"},
                    {"2017-01-25", "RT0002", "", 800, 0, false, ""},
                    {"2017-01-28", "PV0003", "CHQ 103", 0, 75.5, true, ""},
                    {"2017-01-30", "JV0001", "", 0, 0, false, ""},
                    {"2017-02-05", "PV0004", "", 0, 100, false, ""}};
        // An empty "on" stores a null clear date, so PV0003 counts as cleared without a date.
        for (const auto& r : rows)
            sql("insert into gledger (glrecno, trandate, tranno, addref, sdesc, debit, credit, cleared, cleardate, "
                "trantype, tranrecno) values ((select record from glac where glcode='1000'), :d, :n, :a, :s, :dr, "
                ":cr, :c, :cd, 'GLTRAN', 0)",
                {{"d", QString::fromLatin1(r.date)}, {"n", QString::fromLatin1(r.no)}, {"a", QString::fromLatin1(r.ref)},
                 {"s", QStringLiteral("Entry ") + QString::fromLatin1(r.no)}, {"dr", r.debit}, {"cr", r.credit},
                 {"c", r.cleared},
                 {"cd", *r.on ? QVariant(QDate::fromString(QString::fromLatin1(r.on), Qt::ISODate)) : QVariant()}});
        // The dialog looks for the template in the data folder; AMissingTemplateClosesTheDialog
        // removes this copy.
        QFile::copy(QStringLiteral(LEDGRO_SOURCE_DIR "/templates/repBankr.rtm"), DataDir + "/repBankr.rtm");
        // What the reconciliation form's Print has done before the dialog opens.
        ReportParams[1] = QStringLiteral("Contoh Sdn Bhd");  // as the login sets it
        ClearReportVariables();
        ReportHeadings h = CurrentReportHeadings();
        h.reportname = QStringLiteral("bankrec");
        h.str1 = QStringLiteral("Bank Reconciliation Statement For Maybank Current");
        h.sstr[1] = QStringLiteral("As At 31/01/2017");
        SaveReportHeadings(h);
    }

    // The statement as laid out: "band|element|text" of every item but the
    // page footer's (it carries today's date).
    static QStringList dump(const QByteArray& out)
    {
        QStringList items;
        for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('|');
            // Lines with fewer than seven fields are not report items, and the page footer is
            // dropped because its date changes from day to day.
            if (f.size() < 7 || f.at(1).startsWith("pageFooter")) continue;
            // Line elements carry no text, so only their band and name are kept.
            if (f.at(5) == "line") {
                items << f.at(1) + "|" + f.at(2);
                continue;
            }
            items << f.at(1) + "|" + f.at(2) + "|" + f.mid(6).join('|');
        }
        return items;
    }

    QStringList printed(TfrmPbankrec& f)
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        report::TextDevice device(buffer);
        // The form writes to the text device in place of the screen, so the printed items land in
        // out.
        f.setOutputDevice(&device);
        f.cmdOKClick();
        // The device is a local that dies when this method returns, so the form is handed nullptr
        // before then.
        f.setOutputDevice(nullptr);
        return dump(out);
    }
};

TEST_F(PBankRecForm, TheStatementAsPrinted)
{
    TfrmPbankrec f("1000", QDate(2017, 1, 31));
    f.show();
    EXPECT_EQ(f.staBank()->text(), "Maybank Current As At 31/01/2017");
    EXPECT_EQ(f.rdgOutput()->title(), "Output Options (REPBANKR.RTM)");
    // A new dialog defaults to screen output, which leaves the file name disabled and set to
    // BANKREC.PDF in the current folder.
    EXPECT_TRUE(f.rdbScreen()->isChecked());
    EXPECT_FALSE(f.edtFilename()->isEnabled());
    EXPECT_EQ(f.edtFilename()->text(), QDir::currentPath() + "/BANKREC.PDF");
    EXPECT_EQ(f.statusText()->text(), "Ready");
    testsupport::saveShot(&f, "pbankrec.png");
    // Kept so that, after printing, the shared query can be shown to hold its designed SQL text
    // again.
    const QString designText = dtaQry->qryPbankrec.sqlText();

    // Three items are uncleared: PV0002 (cleared 02/02, after the end date), RT0002 and the zero
    // JV0001. Their total is −450 + 800 = 350, so the bank balance is 6174.50 − 350 = 5824.50.
    const QStringList expected = {
        "title|dbtConame|CONTOH SDN BHD",
        "title|dbtStr1|Bank Reconciliation Statement For Maybank Current",
        "title|dbtSstr1|As At 31/01/2017",
        "title|lblBookBalance|Balance As Per Cash Book",
        "title|dbtFloat1|6,174.50",
        "title|lblItems|Uncleared Items:",
        "title|dbtInt1|3",
        "title|linHead1",
        "title|lblDate|Date",
        "title|lblTranno|Tran. No.",
        "title|lblAddref|Add. Ref.",
        "title|lblDesc|Description",
        "title|lblAmount|Amount",
        "title|linHead2",
        "groupHeader:grpBreak|lblGroup|Payments Not Yet Presented",
        "detail|dbtTrandate|20/01/2017",
        "detail|dbtTranno|PV0002",
        "detail|dbtAddref|CHQ 102",
        "detail|dbtSdesc|Entry PV0002",
        "detail|dbtAmt|-450.00",
        "groupFooter:grpBreak|linGroup",
        "groupFooter:grpBreak|lblGroupTotal|Sub-Total",
        "groupFooter:grpBreak|clcGroupAmt|-450.00",
        "groupHeader:grpBreak|lblGroup|Receipts Not Yet Credited",
        "detail|dbtTrandate|25/01/2017",
        "detail|dbtTranno|RT0002",
        "detail|dbtAddref|",
        "detail|dbtSdesc|Entry RT0002",
        "detail|dbtAmt|800.00",
        "detail|dbtTrandate|30/01/2017",
        "detail|dbtTranno|JV0001",
        "detail|dbtAddref|",
        "detail|dbtSdesc|Entry JV0001",
        "detail|dbtAmt|0.00",
        "groupFooter:grpBreak|linGroup",
        "groupFooter:grpBreak|lblGroupTotal|Sub-Total",
        "groupFooter:grpBreak|clcGroupAmt|800.00",
        "summary|linTotal",
        "summary|lblTotal|Total Uncleared Items",
        "summary|clcTotalAmt|350.00",
        "summary|lblBankBalance|Balance As Per Bank Statement",
        "summary|lblNote|(Balance as per cash book less total uncleared items)",
        "summary|dbtFloat2|5,824.50",
        "summary|linBank1",
        "summary|linBank2",
    };
    EXPECT_EQ(printed(f).join("\n").toStdString(), expected.join("\n").toStdString());
    // Screen output is logged as SCR after the account and the date heading.
    EXPECT_EQ(scalar("select remarks from userlog where action='PRINT'").toString(), "1000, As At 31/01/2017, SCR");
    EXPECT_EQ(scalar("select module from userlog where action='PRINT'").toString(),
              "Print Bank Reconciliation Statement");
    // The item count and the book balance are stored in the report control row for bankrec.
    EXPECT_EQ(scalar("select int1 from repctrl where reportname='bankrec'").toInt(), 3);
    EXPECT_DOUBLE_EQ(scalar("select float1 from repctrl where reportname='bankrec'").toDouble(), 6174.50);
    // The shared query is handed back as it was designed.
    EXPECT_EQ(dtaQry->qryPbankrec.sqlText(), designText);
    EXPECT_EQ(f.statusText()->text(), "Ready");
    EXPECT_TRUE(f.cmdOK()->isEnabled());

    // Nothing uncleared: one placeholder row of 0.00 in group A.
    sql("update gledger set cleared=True, cleardate=NULL");
    const QStringList none = printed(f);
    SCOPED_TRACE(none.join("\n").toStdString());
    EXPECT_TRUE(none.contains("title|dbtInt1|0"));
    EXPECT_TRUE(none.contains("detail|dbtTranno|NoTran"));
    // The placeholder row is dated on the program date, 15/02/2017.
    EXPECT_TRUE(none.contains("detail|dbtTrandate|15/02/2017"));
    EXPECT_TRUE(none.contains("groupHeader:grpBreak|lblGroup|Payments Not Yet Presented"));
    EXPECT_FALSE(none.contains("groupHeader:grpBreak|lblGroup|Receipts Not Yet Credited"));
    // With nothing uncleared, the bank balance equals the book balance.
    EXPECT_TRUE(none.contains("summary|dbtFloat2|6,174.50"));
}

TEST_F(PBankRecForm, FileOutputNamesAndTheOverwriteQuestion)
{
    const QString folder = DataDir + "/out";
    QDir().mkpath(folder);
    auto f = std::make_unique<TfrmPbankrec>("1000", QDate(2017, 1, 31));
    f->show();
    f->rdbFile()->setChecked(true);
    // Choosing file output enables the name field.
    EXPECT_TRUE(f->edtFilename()->isEnabled());

    // Names as they stand after leaving the field.
    const struct {
        QString typed, shown, hint;
    } names[] = {{folder + "/\"stmt\"", folder + "/stmt.pdf", ""},
                 {folder + "/jan.xls", folder + "/jan.xls", ""},
                 {folder + "/JAN", folder + "/JAN.PDF", ""},
                 {"", QDir::cleanPath(QDir(DataDir).absoluteFilePath("BANKREC.PDF")), ""}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.typed.toStdString());
        f->edtFilename()->setText(n.typed);
        f->edtFilenameExit();
        EXPECT_EQ(f->edtFilename()->text(), n.shown);
        EXPECT_EQ(f->edtFilename()->toolTip(), n.hint);
        // No case leaves a hint, so OK stays enabled for each of them.
        EXPECT_EQ(f->cmdOK()->isEnabled(), n.hint.isEmpty());
    }

    // A file picked in the file dialog for Excel.
    prompter_.answerFile(folder + "/picked.xls");
    // The prompter answers the file dialog with an .xls name, which the field then shows as .xlsx.
    QMetaObject::invokeMethod(f->findChild<QObject*>("cmdBrowse"), "click");
    EXPECT_EQ(f->edtFilename()->text(), folder + "/picked.xlsx");

    // Excel output goes to an .xlsx file.
    f->edtFilename()->setText(folder + "/jan.xls");
    f->edtFilenameExit();
    // The field holds jan.xls, but Excel output is written to jan.xlsx.
    f->cmdOKClick();
    EXPECT_TRUE(QFile::exists(folder + "/jan.xlsx"));
    // The log keeps the name as typed, not the written .xlsx name.
    EXPECT_EQ(scalar("select remarks from userlog where action='PRINT'").toString(),
              "1000, As At 31/01/2017, FILE: " + folder + "/jan.xls");
    // The status bar says which file was written.
    ASSERT_NE(f->findChild<QLabel*>("staStatus"), nullptr);
    EXPECT_EQ(f->findChild<QLabel*>("staStatus")->text(), "File written: " + folder + "/jan.xlsx");

    // Printing again asks first; No writes nothing.
    const QDateTime written = QFileInfo(folder + "/jan.xlsx").lastModified();
    prompter_.answer(ui::Button::No);
    f->cmdOKClick();
    EXPECT_EQ(prompter_.messages().last(),
              "File name " + folder + "/jan.xlsx exists. Do you wish to overwrite?");
    // Declining the overwrite adds no PRINT log entry.
    EXPECT_EQ(count("userlog where action='PRINT'"), 1);
    EXPECT_EQ(QFileInfo(folder + "/jan.xlsx").lastModified(), written);

    // A PDF page of the statement, rendered to look at.
    f->edtFilename()->setText(folder + "/stmt.pdf");
    f->edtFilenameExit();
    f->cmdOKClick();
    const QString pdf = folder + "/stmt.pdf";
    ASSERT_TRUE(QFile::exists(pdf));
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    // The PDF is rendered to a PNG only where pdftoppm is installed; nothing is checked against
    // it.
    if (!pdftoppm.isEmpty()) {
        const QString png = QCoreApplication::applicationDirPath() + "/shots/bankrec-statement";
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/shots");
        QProcess::execute(pdftoppm, {"-png", "-r", "60", "-singlefile", pdf, png});
    }

    // The name is remembered for the next statement.
    f->close();
    // The first dialog is destroyed, so the name below can only come from what was stored.
    f.reset();
    TfrmPbankrec again("1000", QDate(2017, 1, 31));
    EXPECT_EQ(again.edtFilename()->text(), folder + "/stmt.pdf");
}

TEST_F(PBankRecForm, AMissingTemplateClosesTheDialog)
{
    QFile::remove(DataDir + "/repBankr.rtm");
    TfrmPbankrec f("1000", QDate(2017, 1, 31));
    f.show();
    // Pending events are processed, so whatever the dialog queued on showing has run before the
    // checks.
    QCoreApplication::processEvents();
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages().first().startsWith("Report file "));
    EXPECT_TRUE(prompter_.messages().first().endsWith(" not found"));
    EXPECT_FALSE(f.isVisible());
}

TEST_F(PBankRecForm, TheDesignerHotKeyAndTheFormatRight)
{
    // key4rep=9 makes Shift+F9 the designer key.
    sql("update prefer set key4rep=9");
    FormatAccessGranted = false;
    TfrmPbankrec f("1000", QDate(2017, 1, 31));
    f.show();
    EXPECT_FALSE(f.cmdFormat()->isVisible());
    // While FormatAccessGranted is false, the correct key still does not reveal the Format button.
    QTest::keyClick(&f, Qt::Key_F9, Qt::ShiftModifier);  // the access prompt grants nothing
    EXPECT_FALSE(f.cmdFormat()->isVisible());
    FormatAccessGranted = true;
    QTest::keyClick(&f, Qt::Key_F10, Qt::ShiftModifier);  // not the chosen key
    EXPECT_FALSE(f.cmdFormat()->isVisible());
    QTest::keyClick(&f, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_TRUE(f.cmdFormat()->isVisible());
    // Without the right to change formats nothing is logged or opened.
    f.cmdFormatClick();
    EXPECT_EQ(count("userlog where action='CHGBANKREC'"), 0);
    // FormatAccessGranted is a global, so it is reset so that later tests are not affected.
    FormatAccessGranted = false;
}

TEST_F(PBankRecForm, OpenedFromTheReconciliationWithItsAccountAndEndDate)
{
    ui::windowRegistry().clear();
    QString banner;
    // The hook stands in for opening windows: it cancels any request other than the print dialog.
    // For the print dialog it builds one from the current statement's account and end date and
    // records the banner.
    ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmPbankrec") return ui::ModalCancel;
        TfrmPbankrec dialog(CurrentBankRecStatement().bankCode, CurrentBankRecStatement().endDate);
        banner = dialog.staBank()->text();
        return ui::ModalOk;
    });
    TfrmBankrec f;
    // The end date chosen on the reconciliation form is what the print dialog's banner must show.
    f.datDate2()->setDate(QDate(2017, 1, 20));
    f.cmdPrintClick();
    // The hook is removed so that later windows open normally.
    ui::setWindowHook(nullptr);
    EXPECT_EQ(banner, "Maybank Current As At 20/01/2017");
}

}  // namespace
