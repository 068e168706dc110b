// Vouchers and receipts: the range, the rows of each kind with the amount in
// words, the empty messages and the printed marking.

#include "core/utils.h"
#include "platform/db/query.h"
#include "reports/vouchers.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture of GL transactions for voucher and receipt building. Payments carry voucher lines with
// or without the pvcprint flag, and a receipt applies an amount to a customer invoice.
class Vouchers : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::ScratchName1] = QStringLiteral("nc00a1.dat");
        // The type table is cleared and refilled so each document kind has one type number: PC is
        // 1, PV is 2, RT is 3 and JV is 4.
        sql("delete from gltype");
        sql("insert into gltype (typeno, srcdoc, shortcode) values ('1', 'PC', 'PC')");
        sql("insert into gltype (typeno, srcdoc, shortcode) values ('2', 'PV', 'PV')");
        sql("insert into gltype (typeno, srcdoc, shortcode) values ('3', 'RT', 'RT')");
        sql("insert into gltype (typeno, srcdoc, shortcode) values ('4', 'JV', 'JV')");
        // Record 7 is the customer that the receipt's arpgl row names.
        sql("insert into ardata (record, arpcode, arpname, arpadd1) values (7, 'A1', 'Ali Trading', '1 Jalan')");
        // PV001 falls in March and PV002 in April, so the dates alone choose between them.
        tran(1, "PV001", "2024-03-05", "2", 500, false);
        line(1, 500, true);
        tran(2, "PV002", "2024-04-10", "2", 300, false);
        line(2, 300, true);
        tran(3, "PV003", "2024-03-20", "2", 100, true);  // cancelled
        line(3, 100, true);
        tran(4, "PV004", "2024-03-25", "2", 80, false);
        line(4, 80, false);  // not for the voucher
        tran(5, "RT001", "2024-03-06", "3", 1234.50, false);
        // The applied amount is stored as −1234.50; the receipt test below expects amtapplied to
        // read 1234.50.
        sql("insert into arpgl (gltranrecno, arprecno, invref, invamt, amt, debtor) values (5, 7, 'INV9', 2000, -1234.50, true)");
    }
    // Every transaction goes into batch 1.
    void tran(int rec, const char* no, const char* date, const char* type, double amt, bool cancelled)
    {
        sql("insert into gltran (record, tranno, trandate, trantype, amt, cancelled, batchrecno) values (:r, :n, :d, :t, :a, :c, 1)",
            {{"r", rec}, {"n", no}, {"d", date}, {"t", type}, {"a", amt}, {"c", cancelled}});
    }
    // Adds a credit-only line; pvc sets pvcprint, the flag a payment line needs to appear on its
    // voucher.
    void line(int tran, double credit, bool pvc)
    {
        sql("insert into gltran2 (gltranrecno, credit, pvcprint) values (:t, :c, :p)", {{"t", tran}, {"c", credit}, {"p", pvc}});
    }
    // PV005 pays 1,684.56 in three lines; JV002 moves 570.75 in two
    // credits and a debit.
    void threeLineVouchers()
    {
        // The three credits add up to the total: 1200.00 + 385.06 + 99.50 = 1684.56.
        tran(7, "PV005", "2025-05-02", "2", 1684.56, false);
        for (double amount : {1200.00, 385.06, 99.50}) line(7, amount, true);
        tran(8, "JV002", "2025-05-03", "4", 570.75, false);
        // The debit line is inserted directly because line() writes credits only. It balances the
        // two credits: 420.75 + 150.00 = 570.75.
        sql("insert into gltran2 (gltranrecno, debit, credit, pvcprint) values (8, 570.75, 0, False)");
        line(8, 420.75, false);
        line(8, 150.00, false);
    }
    // Renders each row as its transaction number followed by the amount in words.
    QStringList rows()
    {
        QStringList out;
        for (query.first(); !query.eof(); query.next())
            out << query.fieldByName("tranno").asString() + " " + query.fieldByName("amtinwords").asString();
        return out;
    }
    db::Query query{QStringLiteral("MyData")};
};

}  // namespace

TEST_F(Vouchers, RangesKindsAndWords)
{
    // Expected words are the currency name followed by AmountInWords in English, matching the text
    // the builder stores.
    const QString w500 = "Ringgit Malaysia " + AmountInWords("eng", 500);
    const QString w1684 = "Ringgit Malaysia " + AmountInWords("eng", 1684.56);
    const QString w570 = "Ringgit Malaysia " + AmountInWords("eng", 570.75);
    struct Case {
        VoucherKind kind;
        const char* start;
        const char* end;
        QDate d1, d2;
        QStringList rows;
        const char* message;
    };
    const Case cases[] = {
        // Blank numbers: the dates choose; cancelled ones and lines without
        // the voucher flag are left out.
        {VoucherKind::Payment, "", "", QDate(2024, 3, 1), QDate(2024, 3, 31), {"PV001 " + w500}, ""},
        // A number makes the dates irrelevant.
        {VoucherKind::Payment, "PV002", "", QDate(2024, 3, 1), QDate(2024, 3, 31), {"PV002 Ringgit Malaysia " + AmountInWords("eng", 300)}, ""},
        {VoucherKind::Payment, "PV004", "PV004", {}, {}, {}, "No data available within criteria selected or PVC not checked"},
        {VoucherKind::PettyCash, "", "", QDate(2024, 1, 1), QDate(2024, 12, 31), {}, "No data available within criteria selected or PVC not checked"},
        {VoucherKind::Receipt, "", "", QDate(2024, 3, 1), QDate(2024, 3, 31), {"RT001 Ringgit Malaysia " + AmountInWords("eng", 1234.50)}, ""},
        {VoucherKind::Journal, "", "", QDate(2024, 1, 1), QDate(2024, 12, 31), {}, "No data available within criteria selected"},
    };
    for (const Case& k : cases) {
        VoucherCriteria c{k.kind, k.start, k.end, k.d1, k.d2};
        const BranchResult r = BuildVoucherData(c, query);
        // ok is true exactly when rows are expected; the message is empty on success.
        EXPECT_EQ(r.ok, k.rows.size() > 0) << k.start;
        EXPECT_EQ(r.message, QString(k.message)) << k.start;
        EXPECT_EQ(rows(), k.rows) << k.start;
        // Closed between cases so each build starts without an open result.
        query.close();
    }
    // A figure over a thousand spells out its thousands.
    EXPECT_TRUE(AmountInWords("eng", 1234.50).contains("Thousand"));
    // Every line of a voucher carries the words of its total, not of the
    // line's own amount.
    threeLineVouchers();
    const Case lines[] = {
        {VoucherKind::Payment, "PV005", "PV005", {}, {}, {"PV005 " + w1684, "PV005 " + w1684, "PV005 " + w1684}, ""},
        {VoucherKind::Journal, "JV002", "JV002", {}, {}, {"JV002 " + w570, "JV002 " + w570, "JV002 " + w570}, ""},
    };
    for (const Case& k : lines) {
        ASSERT_TRUE(BuildVoucherData(VoucherCriteria{k.kind, k.start, k.end, k.d1, k.d2}, query).ok) << k.start;
        EXPECT_EQ(rows(), k.rows) << k.start;
        query.close();
    }
    query.close();
    // The receipt row carries the customer name reached through the arpgl row's customer record.
    BuildVoucherData(VoucherCriteria{VoucherKind::Receipt, "", "", QDate(2024, 3, 1), QDate(2024, 3, 31)}, query);
    EXPECT_EQ(query.fieldByName("arpname").asString(), "Ali Trading");
    EXPECT_DOUBLE_EQ(query.fieldByName("amtapplied").asFloat(), 1234.50);
    // Without a GL type for the kind nothing matches.
    sql("delete from gltype where srcdoc='PV'");
    // With the PV type gone, the payment kind maps to "z", which matches no type number here.
    EXPECT_EQ(VoucherTypeNumber(VoucherKind::Payment), "z");
}

TEST_F(Vouchers, PrintedMarkingCoversTheWholeRange)
{
    // Marks payments dated 1 to 31 March.
    MarkVouchersPrinted(VoucherCriteria{VoucherKind::Payment, "", "", QDate(2024, 3, 1), QDate(2024, 3, 31)});
    // Unlike the data build, marking ignores both the cancelled flag and pvcprint.
    EXPECT_EQ(scalar("select count(*) from gltran where printed").toInt(), 3);  // PV001, the cancelled PV003, PV004
    EXPECT_FALSE(scalar("select printed from gltran where tranno='PV002'").toBool());
    EXPECT_FALSE(scalar("select printed from gltran where tranno='RT001'").toBool());
}

#include "core/dtaqry3.h"
#include "platform/report/devices.h"
#include "platform/report/report.h"
#include "platform/ui/widgets/edits.h"
#include "reports/forms/frmpvr.h"
#include "services/voucherchoice.h"
#include "tests/support/golden.h"
#include "tests/support/shots.h"

#include <QBuffer>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// Extends the voucher fixture with the voucher window. Templates are copied into the company
// folder, a user is logged in, and each preview is captured as text.
class VoucherWindow : public Vouchers {
protected:
    void SetUp() override
    {
        Vouchers::SetUp();
        // The three voucher templates are copied into the data folder, which is then named as the
        // company folder.
        for (const char* f : {"repPvr.rtm", "repRct.rtm", "repJv.rtm"})
            QFile::copy(QStringLiteral(LEDGRO_SOURCE_DIR "/templates/") + f, DataDir + QLatin1Char('/') + f);
        Settings[slot::CompanyFolder] = DataDir;
        Settings[slot::BatchesOn] = false;
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin User', '')");
        // The user's record number is read back after the insert, so it matches whatever the table
        // assigned.
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        CurrentUserName = QStringLiteral("ADMIN");
        // Each preview is rendered to text and kept in previewed_ in print order.
        report::setPreviewer([this](report::Report& r) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            report::TextDevice device(out);
            r.printTo(device);
            previewed_ << QString::fromUtf8(out.data());
        });
    }
    void TearDown() override
    {
        // The previewer captures this fixture, so it is removed before the fixture goes away.
        report::setPreviewer(nullptr);
        Vouchers::TearDown();
    }
    QStringList previewed_;
};

}  // namespace

TEST_F(VoucherWindow, OpensOnTheCallersTransactionAndPrints)
{
    tran(6, "JV001", "2024-03-07", "4", 90, false);
    line(6, 90, false);
    {
        // The manager hands the transaction selected in its own list.
        const VoucherChoice chosen{"4", "JV001"};
        // The choice carries a type number and a transaction number; "4" is the JV type seeded
        // above, so the form opens on Journal with the range set to JV001.
        TfrmPvr form(2008050, &chosen);
        form.show();
        EXPECT_TRUE(form.rdbJournal()->isChecked());
        EXPECT_EQ(form.edtStarting()->text(), "JV001");
        EXPECT_EQ(form.edtEnding()->text(), "JV001");
        // Opening on a choice also stores its type number as the voucher mode.
        EXPECT_EQ(Settings[slot::VoucherMode].toString(), "4");
        // The output group's title names the template file for the chosen kind.
        EXPECT_EQ(form.grpOutput()->title(), "Output Options (REPJV.RTM)");
        form.close();
    }
    {
        // Print prints the voucher handed, not every one of the dates.
        const VoucherChoice chosen{"2", "PV001"};
        TfrmPvr form(2008050, &chosen);
        form.show();
        EXPECT_TRUE(form.rdbPayment()->isChecked());
        form.datStarting()->setDate(QDate(2024, 3, 1));
        form.datEnding()->setDate(QDate(2024, 4, 30));
        // The dates cover PV002 as well, but the handed number fixes the range to PV001.
        form.cmdPrintClick();
        ASSERT_EQ(previewed_.size(), 1) << prompter_.messages().join(";").toStdString();
        // Printed lines are "|"-separated, so "|PV001" finds the number as a field value.
        EXPECT_TRUE(previewed_[0].contains("|PV001")) << previewed_[0].toStdString();
        EXPECT_FALSE(previewed_[0].contains("|PV002")) << previewed_[0].toStdString();
        previewed_.clear();
        form.close();
    }

    TfrmPvr form(2022045);
    form.show();
    EXPECT_FALSE(form.rdbJournal()->isVisible());
    EXPECT_TRUE(form.rdbPayment()->isChecked());
    form.datStarting()->setDate(QDate(2024, 3, 1));
    form.datEnding()->setDate(QDate(2024, 3, 31));
    // A payment without voucher lines in the range.
    form.edtStarting()->setText("PV004");
    form.edtEnding()->setText("PV004");
    // PV004 has a line in range, but its pvcprint is false, so nothing prints.
    form.cmdPrintClick();
    EXPECT_EQ(prompter_.messages(), QStringList{"No data available within criteria selected or PVC not checked"});
    EXPECT_TRUE(previewed_.isEmpty());
    prompter_.clear();
    // A receipt to the screen: the words print and nothing is marked.
    form.rdbReceipt()->setChecked(true);
    form.edtStarting()->clear();
    form.edtEnding()->clear();
    form.cmdPrintClick();
    ASSERT_EQ(previewed_.size(), 1) << prompter_.messages().join(";").toStdString();
    EXPECT_TRUE(previewed_[0].contains("Ringgit Malaysia")) << previewed_[0].toStdString();
    // To a file: neither marks printed.
    form.rdbFile()->setChecked(true);
    form.edtFile()->setText(QDir(DataDir).filePath("rct"));
    // Leaving the file box adds ".pdf" to the name typed.
    form.fileExit();
    EXPECT_TRUE(form.edtFile()->text().endsWith("/rct.pdf"));
    form.cmdPrintClick();
    EXPECT_TRUE(QFile::exists(form.edtFile()->text()));
    // Neither the receipt preview nor the file output marks any transaction printed.
    EXPECT_EQ(scalar("select count(*) from gltran where printed").toInt(), 0);
    testsupport::saveShot(&form, "frmpvr.png");
    // Dates the wrong way round stop Print.
    form.datStarting()->setDate(QDate(2024, 4, 1));
    // A start after the end puts a tooltip on the ending date and disables Print.
    form.checkDates();
    EXPECT_EQ(form.datEnding()->toolTip(), "Ending date must be later than or equal to the starting date");
    EXPECT_FALSE(form.cmdPrint()->isEnabled());
    form.close();
}

TEST_F(VoucherWindow, EachVoucherStartsItsOwnPagesUnderItsHeading)
{
    // PV001 grows to two pages of lines; PV002 has one.
    for (int i = 0; i < 59; ++i) line(1, 1, true);
    TfrmPvr form(2022045);
    form.show();
    form.rdbPayment()->setChecked(true);
    form.datStarting()->setDate(QDate(2024, 3, 1));
    form.datEnding()->setDate(QDate(2024, 4, 30));
    form.cmdPrintClick();
    ASSERT_EQ(previewed_.size(), 1) << prompter_.messages().join(";").toStdString();
    const QString text = previewed_[0];
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_vouchers.txt"), text));
    // Fields of a text line: section 0 is the page, section 2 the element name, and section 6
    // onward the printed text. This yields entries such as "1:Page 1 of 2".
    auto of = [&](const QString& element) {
        QStringList out;
        for (const QString& l : text.split('\n', Qt::SkipEmptyParts))
            if (l.section('|', 2, 2) == element) out << l.section('|', 0, 0) + ":" + l.section('|', 6);
        return out;
    };
    // Page numbering restarts for each voucher: PV001 fills output pages 1 and 2, and PV002 is
    // page 1 of 1 on output page 3.
    EXPECT_EQ(of("sysPage"), (QStringList{"1:Page 1 of 2", "2:Page 2 of 2", "3:Page 1 of 1"}));
    EXPECT_EQ(of("lblPAYMENTVOUCHER"), (QStringList{"1:PAYMENT VOUCHER", "2:PAYMENT VOUCHER", "3:PAYMENT VOUCHER"}));
    // A continued page names its voucher and heads its lines again.
    EXPECT_EQ(of("dbtTranno"), (QStringList{"1:PV001", "2:PV001", "3:PV002"}));
    EXPECT_EQ(of("lblHPayamt"), (QStringList{"1:Amount", "2:Amount", "3:Amount"}));
    EXPECT_EQ(of("sysContinued"), QStringList{"2:(continued)"});
    // Each voucher's total and words close its own last page.
    EXPECT_EQ(of("dbtAmt").size(), 2);
    EXPECT_TRUE(of("dbtAmt").value(0).startsWith("2:"));
    EXPECT_TRUE(of("dbtAmt").value(1).startsWith("3:"));
    // 60 lines from PV001 and 1 from PV002 make 61 amount cells.
    EXPECT_EQ(of("dbtPayamt").size(), 61);

    // The same to a PDF kept beside the test's pictures, to look at.
    const QString pdf = testsupport::shotPath("vouchers.pdf");
    QFile::remove(pdf);
    form.rdbFile()->setChecked(true);
    form.edtFile()->setText(pdf);
    form.fileExit();
    form.cmdPrintClick();
    QProcess info;
    // Runs the external pdfinfo tool and waits for it without a timeout.
    info.start("pdfinfo", {pdf});
    info.waitForFinished(-1);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\n")));
}

// Three-line vouchers as printed: the words are those of the total below
// the lines, and each voucher and receipt is headed by the company's name,
// address and GST number.
TEST_F(VoucherWindow, VouchersPrintTheWordsOfTheirTotalUnderTheCompanysAddress)
{
    threeLineVouchers();
    // A prefer row is created only if the table is empty; the update then sets the address on
    // every row.
    if (scalar("select count(*) from prefer").toInt() == 0) sql("insert into prefer (gstrate) values (6)");
    sql("update prefer set coadd1='12 Jalan Niaga', coadd2='50450 Kuala Lumpur', coadd3='', cogstno='001234567890'");
    // Reopened so the data-module query reads the new address.
    dtaQry3->qryPrefer.close();
    dtaQry3->qryPrefer.open();
    TfrmPvr form(2008050);
    form.show();
    const struct {
        QRadioButton* kind;
        const char* from;
        const char* to;
    } runs[] = {{form.rdbPayment(), "PV005", "PV005"}, {form.rdbJournal(), "JV002", "JV002"}, {form.rdbReceipt(), "RT001", "RT001"}};
    // All three kinds run in one form, each with a range of a single transaction.
    for (const auto& run : runs) {
        run.kind->setChecked(true);
        form.edtStarting()->setText(run.from);
        form.edtEnding()->setText(run.to);
        form.cmdPrintClick();
    }
    // One preview per run, in run order: payment, journal, receipt.
    ASSERT_EQ(previewed_.size(), 3) << prompter_.messages().join(";").toStdString();
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_voucherwords.txt"), previewed_.join("")));
    auto of = [](const QString& text, const QString& element) {
        QStringList out;
        for (const QString& l : text.split('\n', Qt::SkipEmptyParts))
            if (l.section('|', 2, 2) == element) out << l.section('|', 6);
        return out;
    };
    // The total prints with a thousands separator.
    EXPECT_EQ(of(previewed_[0], "dbtAmt"), QStringList{"1,684.56"});
    EXPECT_EQ(of(previewed_[0], "dbtAmtinwords"), QStringList{"Ringgit Malaysia " + AmountInWords("eng", 1684.56)});
    // The journal totals both its columns.
    EXPECT_EQ(of(previewed_[1], "varGDebit"), QStringList{"570.75"});
    EXPECT_EQ(of(previewed_[1], "varGCredit"), QStringList{"570.75"});
    EXPECT_EQ(of(previewed_[1], "dbtAmtinwords"), QStringList{"Ringgit Malaysia " + AmountInWords("eng", 570.75)});
    // Each of the three printouts carries the company's first address line and GST number exactly
    // once.
    for (const QString& text : previewed_) {
        EXPECT_EQ(of(text, "dbtCoadd1"), QStringList{"12 Jalan Niaga"});
        EXPECT_EQ(of(text, "dbtCogstno"), QStringList{"001234567890"});
    }
    form.close();
}
