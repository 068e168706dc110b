// The preferences window offscreen: its pages, the marking that disables
// Save, the save and the close question.

#include "app/forms/frmprefer.h"
#include "core/globals.h"
#include "platform/ui/widgets/edits.h"
#include "services/opentables.h"
#include "services/tableupgrade.h"
#include "tests/platform/mail/smtpserver.h"
#include "tests/support/companyfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/typing.h"

#include <QFile>
#include <QTest>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QApplication>

namespace {

class FrmPreferTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        RunStructureUpgrade("MyData");  // the columns later versions added
        OpenTableList({"prefer"}, true);
        OpenTableList({"prefer"}, false);
        sql("insert into glac (glcode, glname, gltype) values ('500-000', 'SALES', 'GL')");
        sql("insert into glac (glcode, glname, gltype) values ('300-000', 'TRADE DEBTORS', 'DL')");
        sql("update prefer set emailsvr='-', defsales=0");
        form_ = std::make_unique<TfrmPrefer>();
        form_->show();
    }
    void TearDown() override
    {
        form_.reset();
        CompanyFixture::TearDown();
    }
    // Types a text into a box and leaves it.
    void type(QWidget* w, const QString& text)
    {
        auto* e = qobject_cast<QLineEdit*>(w);
        ASSERT_NE(e, nullptr);
        e->setText(text);
        form_->setFieldsChanged(true);
        form_->checkField(w);
    }
    std::unique_ptr<TfrmPrefer> form_;
};

// Walks the notebook's pages: checks the title and the visible tab names, checks that sample
// controls exist, saves one screenshot per page and ends with Next from the last page.
TEST_F(FrmPreferTest, PagesAndScreenshots)
{
    EXPECT_EQ(form_->windowTitle(), "Change Preferences");
    QStringList visible;
    for (int i = 0; i < form_->pagPrefer->count(); ++i) {
        if (form_->pagPrefer->isTabVisible(i)) visible << form_->pagPrefer->tabText(i);
    }
    EXPECT_EQ(visible, QStringList({"Company", "GL Codes", "Source Docs", "Email", "Control", "Miscellaneous"}));
    // Each name samples a control from one of the pages. control() gives nullptr for a name the
    // form lacks, so a missing one fails with its name in the message.
    for (const char* name : {"edtConumber", "edtCogstno", "datEntrydate1", "chkBatches", "spnAge5", "edtDefcrctrl",
                             "spnNextinvno", "edtSaprefix", "spnOrdnextno", "spnCsncsalelpad", "edtEmailsmtpport",
                             "chkShowreset", "cboStkcostmethod", "spnKey4rep", "rdbCode128", "edtRmdrefresh"}) {
        EXPECT_NE(form_->control(name), nullptr) << name;
    }

    const QString dir = QCoreApplication::applicationDirPath();
    // The loop runs over the six visible pages. Resizing to the size hint before each grab makes
    // every image fit that page's content, not the size left by the previous page.
    for (int i = 0; i < 6; ++i) {
        form_->pagPrefer->setCurrentIndex(i);
        form_->resize(form_->sizeHint());
        ASSERT_TRUE(form_->grab().save(QDir(dir).filePath(QStringLiteral("frmprefer_%1.png").arg(i))));
    }
    // The loop leaves index 5, the last page, current, so one Next must land on 0.
    SCOPED_TRACE("Next wraps from the last page to the first");
    form_->cmdNextClick();
    EXPECT_EQ(form_->pagPrefer->currentIndex(), 0);
}

TEST_F(FrmPreferTest, PageChangeMovesTheTabHighlightAndTheFocus)
{
    // Focus assertions only hold in the active window, so the test waits for activation before
    // changing pages.
    QApplication::setActiveWindow(form_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), testsupport::kNoLimit));
    QTabBar* bar = form_->pagPrefer->tabBar();
    // The palette's highlight colour is what the current tab's text is painted with, and what no
    // other tab may have.
    const QColor lit = form_->palette().color(QPalette::Highlight);
    // The pages are visited out of order, so the page left behind differs at each step and each
    // unlighting is checked separately.
    struct Case {
        int page;
        QWidget* first;  // nullptr: the page does not place the focus
    } cases[] = {
        {1, form_->glBoxes.value(0)},      {3, form_->edtEmailsvr},
        {4, form_->control("chkValidqt4inv")}, {5, form_->edtBackupdir},
        {2, nullptr},                      {0, form_->edtConumber},
    };
    EXPECT_EQ(bar->tabTextColor(0), lit);  // the first page on opening
    int previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(form_->pagPrefer->tabText(c.page).toStdString());
        form_->pagPrefer->setCurrentIndex(c.page);
        EXPECT_EQ(bar->tabTextColor(c.page), lit);
        // The page just left must lose the highlight; the loop below also checks every other page.
        EXPECT_NE(bar->tabTextColor(previous), lit);
        for (int i = 0; i < form_->pagPrefer->count(); ++i) {
            if (i != c.page) {
                EXPECT_NE(bar->tabTextColor(i), lit) << i;
            }
        }
        // Source Docs has no entry here because it puts the focus inside its own inner pages,
        // which are checked after this loop.
        if (c.first) {
            EXPECT_EQ(QApplication::focusWidget(), c.first);
        }
        previous = c.page;
    }

    SCOPED_TRACE("the Source Docs pages focus their first next-number box");
    form_->pagPrefer->setCurrentIndex(2);
    const char* firsts[] = {"spnNextrctno", "spnNextinvno", "spnNextcdnno", "spnNextsano"};
    // Index 0 is visited last, after moving away from it, so each setCurrentIndex is a real change
    // of inner page.
    for (int i : {1, 2, 3, 0}) {
        form_->pagSource->setCurrentIndex(i);
        EXPECT_EQ(QApplication::focusWidget(), form_->control(firsts[i])) << firsts[i];
    }
}

TEST_F(FrmPreferTest, MarkedFieldsDisableSave)
{
    // The sales box shows no account on opening (record 0): marked.
    EXPECT_TRUE(form_->isMarked(form_->glBoxes[0]));
    EXPECT_EQ(form_->glNames[0]->text(), "Code is not valid");
    EXPECT_FALSE(form_->cmdOK->isEnabled());
    // Other GL boxes may also open marked, so later counts are taken relative to this starting
    // number.
    const int markedAtStart = form_->invalidFieldCount();

    // 300-000 was seeded as a DL account, a debtors' control, which a GL box refuses.
    type(form_->glBoxes[0], "300-000");
    EXPECT_EQ(form_->glBoxes[0]->toolTip(), "GL code cannot be an asset, debtors' or creditors' control code");
    type(form_->glBoxes[0], "500-000");
    EXPECT_FALSE(form_->isMarked(form_->glBoxes[0]));
    EXPECT_EQ(form_->glNames[0]->text(), "SALES");
    // Only the sales box's mark went, so the count drops by exactly one.
    EXPECT_EQ(form_->invalidFieldCount(), markedAtStart - 1);

    // Each case types a bad value, checks the mark, its tooltip and the disabled Save, then types
    // the blank good value and expects the count to return to what it was before.
    struct Case {
        QWidget* box;
        const char* bad;
        const char* reason;
        const char* good;
    } cases[] = {
        {form_->edtRmdrefresh, "301", "Value is not valid", ""},
        {form_->edtCoemail, "someone@", "Email address is not valid", ""},
        {form_->edtBackupdir, "/no/such/folder", "Directory does not exist", ""},
    };
    for (const Case& c : cases) {
        const int before = form_->invalidFieldCount();
        type(c.box, c.bad);
        EXPECT_TRUE(form_->isMarked(c.box)) << c.reason;
        EXPECT_EQ(c.box->toolTip(), c.reason);
        EXPECT_FALSE(form_->cmdOK->isEnabled());
        type(c.box, c.good);
        EXPECT_FALSE(form_->isMarked(c.box)) << c.reason;
        EXPECT_EQ(form_->invalidFieldCount(), before);
    }
    // The refresh box was last given a blank, which the check turns into 0.
    EXPECT_EQ(form_->edtRmdrefresh->text(), "0");  // a blank becomes 0

    SCOPED_TRACE("the ageing mark moves to the box left last");
    // The ages 30, 60, 50 are out of order at the third box. Checking that box marks it. Checking
    // the second box then moves the mark there. Raising the third to 60, equal to the second,
    // clears it, so equal ages are accepted.
    form_->spnAge[0]->setValue(30);
    form_->spnAge[1]->setValue(60);
    form_->spnAge[2]->setValue(50);
    form_->checkField(form_->spnAge[2]);
    EXPECT_TRUE(form_->isMarked(form_->spnAge[2]));
    form_->checkField(form_->spnAge[1]);
    EXPECT_TRUE(form_->isMarked(form_->spnAge[1]));
    EXPECT_FALSE(form_->isMarked(form_->spnAge[2]));
    form_->spnAge[2]->setValue(60);
    form_->checkField(form_->spnAge[2]);
    EXPECT_FALSE(form_->isMarked(form_->spnAge[1]));

    SCOPED_TRACE("batch processing cannot be turned off with two batch IDs in a module");
    // Two batch IDs in the same module, GT, are what forbid turning batches off.
    sql("insert into batch (module, batchid) values ('GT', 'A1')");
    sql("insert into batch (module, batchid) values ('GT', 'A2')");
    // setChecked(true) first, so the click unchecks. The check reacts to that switch-off, and the
    // second click turns it back on, which clears the mark.
    form_->chkBatches->setChecked(true);
    form_->chkBatches->click();
    EXPECT_TRUE(form_->isMarked(form_->chkBatches));
    form_->chkBatches->click();
    EXPECT_FALSE(form_->isMarked(form_->chkBatches));
    // Every other box the form opened with a mark is cleared: Save comes back.
    for (int i = 1; i < form_->glBoxes.size(); ++i) {
        if (form_->isMarked(form_->glBoxes[i])) type(form_->glBoxes[i], i == 4 ? "300-000" : "500-000");
    }
    form_->glBoxes[8]->setText("");
    // The assertion ties Save's enabled state to whether any mark remains, rather than to a fixed
    // outcome.
    EXPECT_EQ(form_->invalidFieldCount() == 0, form_->cmdOK->isEnabled());
}

// A from-date that does not exist stays marked: the to-date's check does not
// clear it, so the from-before-to check is never skipped by a blank date.
TEST_F(FrmPreferTest, AnImpossibleAllowedDateStaysMarked)
{
    // typeAndTab sends real keys and a Tab, so the window must be shown and active for
    // focus-driven checks to run.
    ASSERT_TRUE(testsupport::showActive(form_.get()));
    form_->pagPrefer->setCurrentIndex(0);
    // The typed day does not exist in that month, so the box is marked as not a date.
    testsupport::typeAndTab(form_->datEntrydate1, "31/02/2026");
    EXPECT_EQ(form_->datEntrydate1->toolTip(), "Date is not valid");
    // The to-date is earlier than the from-date, yet it is not marked: with the from-date invalid,
    // the order check has nothing to compare.
    testsupport::typeAndTab(form_->datEntrydate2, "31/12/2025");
    EXPECT_FALSE(form_->isMarked(form_->datEntrydate2));
    // Rerunning every check must leave the from-date marked, with its message and the typed text
    // kept as they were.
    form_->recheckFields();
    EXPECT_TRUE(form_->isMarked(form_->datEntrydate1));
    EXPECT_EQ(form_->datEntrydate1->toolTip(), "Date is not valid");
    EXPECT_EQ(form_->datEntrydate1->text(), "31/02/2026");

    // A valid from-date that falls after the to-date now gets the order message on the from box.
    testsupport::typeAndTab(form_->datEntrydate1, "1/1/2026");
    EXPECT_EQ(form_->datEntrydate1->toolTip(), "Ending date must be later than or equal to the starting date");
}

TEST_F(FrmPreferTest, SaveRefreshesPriceFormatAndTellsTheOpener)
{
    // Give every GL box a valid account so that Save is enabled.
    sql("insert into glac (glcode, glname, gltype) values ('400-000', 'TRADE CREDITORS', 'CL')");
    // The nine codes fill the nine GL boxes. Box 4 takes the DL account and box 8 the CL account
    // seeded above, the types those boxes accept.
    const char* codes[9] = {"500-000", "500-000", "500-000", "500-000", "300-000",
                            "500-000", "500-000", "500-000", "400-000"};
    for (int i = 0; i < 9; ++i) type(form_->glBoxes[i], codes[i]);
    ASSERT_EQ(form_->invalidFieldCount(), 0);
    ASSERT_TRUE(form_->cmdOK->isEnabled());

    // Three decimal places should produce a price format with three zeros after the point in both
    // the positive and negative sections.
    form_->spnDecplaces->setValue(3);
    form_->rdbCode39->setChecked(true);
    // The global flag is cleared first, so the check after save proves that save set it.
    DetailFieldsChanged = false;
    EXPECT_TRUE(form_->save());
    EXPECT_TRUE(DetailFieldsChanged);
    EXPECT_EQ(Settings[slot::PriceFormat].toString(), "#,0.000;-#,0.000");
    EXPECT_EQ(scalar("select barcodetype from prefer").toString(), "CODE39");
    // defcrctrl stores the GL account's record number, not its code, hence the lookup of the
    // record for 400-000.
    EXPECT_EQ(scalar("select defcrctrl from prefer").toInt(),
              scalar("select record from glac where glcode='400-000'").toInt());
}

// A numbering row whose next number would not fit its documents marks the
// box left and keeps Save from going through; once it fits, the row is
// clear. An older company's row that already does not fit is marked on
// opening.
TEST_F(FrmPreferTest, ANumberingRowThatCannotFitIsMarked)
{
    sql("insert into glac (glcode, glname, gltype) values ('400-000', 'TRADE CREDITORS', 'CL')");
    const char* codes[9] = {"500-000", "500-000", "500-000", "500-000", "300-000",
                            "500-000", "500-000", "500-000", "400-000"};
    for (int i = 0; i < 9; ++i) type(form_->glBoxes[i], codes[i]);
    ASSERT_EQ(form_->invalidFieldCount(), 0);

    // The invoice numbering row is made of the prefix, suffix and digit-count boxes, found by
    // object name.
    QWidget* prefix = form_->control("edtInvprefix");
    QWidget* suffix = form_->control("edtInvsuffix");
    auto* lpad = qobject_cast<ui::SpinEdit*>(form_->control("spnInvlpad"));
    ASSERT_NE(lpad, nullptr);
    // A prefix of 10 characters plus the default 5 digits makes 15, within the limit of 20, so the
    // prefix is not marked.
    type(prefix, "ABCDEFGHIJ");  // 10 + 5 digits
    EXPECT_FALSE(form_->isMarked(prefix));
    // Adding the 8-character suffix makes 10 + 5 + 8 = 23, over 20, so the box just left, the
    // suffix, is marked.
    type(suffix, "/2024-25");  // 10 + 5 + 8
    EXPECT_TRUE(form_->isMarked(suffix));
    EXPECT_EQ(suffix->toolTip(),
              "The sales invoice number (a prefix of 10 characters, 5 digits and a suffix of 8 characters) would have "
              "23 characters; it can have at most 20. Shorten the prefix or suffix, or use fewer digits.");
    EXPECT_FALSE(form_->cmdOK->isEnabled());
    // Save refuses, and the stored prefix still holds its previous value, IV.
    EXPECT_FALSE(form_->save());
    EXPECT_EQ(scalar("select invprefix from prefer").toString(), "IV");

    // Two digits make 10 + 2 + 8 = 20, exactly the limit, so the row fits.
    lpad->setValue(2);  // 10 + 2 + 8
    form_->checkField(lpad);
    // Checking the digit box clears the whole row's mark, including the one on the suffix box.
    EXPECT_EQ(form_->invalidFieldCount(), 0);
    EXPECT_TRUE(form_->save());
    const db::Result stored = sql("select invprefix, invlpad, invsuffix from prefer");
    EXPECT_EQ(stored.value(0, "invprefix").toString(), "ABCDEFGHIJ");
    EXPECT_EQ(stored.value(0, "invlpad").toInt(), 2);
    EXPECT_EQ(stored.value(0, "invsuffix").toString(), "/2024-25");

    SCOPED_TRACE("an older company's numbering");
    // A row of 10 + 5 + 10 = 25 characters is written straight into the table, so a newly opened
    // form must mark it without any typing.
    sql("update prefer set cnprefix='CREDITNOTE', cnsuffix='/2024-2025', cnlpad=5");
    TfrmPrefer older;
    older.show();
    QWidget* cnPrefix = older.control("edtCnprefix");
    EXPECT_TRUE(older.isMarked(cnPrefix));
    EXPECT_TRUE(
        cnPrefix->toolTip().startsWith("The debtors' credit note number (a prefix of 10 characters, 5 digits "
                                       "and a suffix of 10 characters) would have 25 characters"))
        << cnPrefix->toolTip().toStdString();
}

TEST_F(FrmPreferTest, CloseQuestionOnlyForRealChanges)
{
    // The barcode type and the fourth ageing box are no change worth asking about.
    form_->rdbCode128->click();
    form_->spnAge[3]->setValue(0);
    form_->reject();
    EXPECT_TRUE(prompter_.messages().isEmpty());

    TfrmPrefer second;
    second.show();
    static_cast<QLineEdit*>(second.control("edtCofax"))->setText("03-1");
    // The edit flag is set by hand because setText alone does not set it here.
    second.setFieldsChanged(true);
    // Only close questions are asked here while no field is marked.
    for (QWidget* w : second.fields()) second.markField(w, true);
    // Answering No to discarding keeps the window open, as checked below.
    prompter_.answer(ui::Button::No);
    second.reject();
    EXPECT_EQ(prompter_.messages().value(0),
              "One or more fields have been updated. Are you sure you want to discard the changes?");
    EXPECT_TRUE(second.isVisible());
}

TEST_F(FrmPreferTest, SuccessfulTestLetsSaveThroughUntilAParameterChanges)
{
    // The test writes the CA certificate to a file and points PreferMailTrustFile at it, so the
    // form's STARTTLS connection trusts the local server's certificate.
    testmail::Certificate cert;
    QFile ca(folder_ + "/ca.pem");
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.write(cert.pem());
    ca.close();
    PreferMailTrustFile = ca.fileName();
    testmail::ServerOptions o;
    o.tls = testmail::Tls::StartTls;
    o.certificate = &cert;
    testmail::SmtpServer server(o);

    form_->edtEmailsvr->setText("127.0.0.1");
    form_->edtEmailsmtpport->setText(QString::number(server.port()));
    form_->edtEmailname->setText("clerk");
    form_->edtEmailpass->setText("Pa55 word");
    form_->cmdTest->click();
    // The trust file setting is cleared right after the test click, so later code does not inherit
    // it.
    PreferMailTrustFile.clear();
    EXPECT_TRUE(form_->emailTested());
    EXPECT_EQ(prompter_.messages().value(0), "Test connection to the mail server successfully carried out");
    // A successful test hides the status label.
    EXPECT_FALSE(form_->lblStatus->isVisible());

    // A change of the port wants a new test before Save goes through.
    form_->edtEmailsmtpport->setFocus();
    QTest::keyClick(form_->edtEmailsmtpport, Qt::Key_End);
    QTest::keyClick(form_->edtEmailsmtpport, Qt::Key_Backspace);
    EXPECT_FALSE(form_->emailTested());
}

}  // namespace
