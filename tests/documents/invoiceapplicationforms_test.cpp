// The invoice application windows offscreen: the manager's totals and its
// refusal to close unbalanced, the typed application, the open-invoice
// selection with Auto Apply and Save, and the typed-invoice dialog.

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "documents/forms/frmarpglb.h"
#include "documents/forms/frmarpgldet.h"
#include "documents/forms/frmseleinv.h"
#include "documents/forms/frmseleinvadd.h"
#include "documents/forms/registerdocumentforms.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/opentables.h"
#include "tests/documents/consignmentfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/paintedtexts.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class ApplicationFormsTest : public ConsignmentFixture {
protected:
    void SetUp() override
    {
        ConsignmentFixture::SetUp();
        // A negative amount to apply, as for a receipt; the tests expect the proposals and the
        // totals text to show -500.00 from it.
        request_.ApplyAmount = -500.0;
        // The list has to be open before any TfrmSeleinv is built on list_, because the selection
        // tests save their ticked rows into it.
        OpenApplicationList(list_, true);
        ledger(d1, "A001", "2026-01-05", 300.00);
        ledger(d1, "A002", "2026-01-06", 400.00);
        // A zero debit leaves A003 with no balance, so the selection tests expect only A001 and
        // A002 to be offered.
        ledger(d1, "A003", "2026-01-07", 0.00);  // paid
        // Each window request is recorded as "class:tag" and answered with ModalCancel, so no
        // nested dialog waits for input and opened_ shows which window would have opened for which
        // party.
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            return ui::ModalCancel;
        });
    }
    void TearDown() override
    {
        // The hook is cleared here because the lambda captures this, and a later test must not
        // reach a destroyed fixture through it.
        ui::setWindowHook(nullptr);
        ConsignmentFixture::TearDown();
    }
    // Writes one 'INV' debit row into arledger for the party, with the date given as an ISO
    // string.
    void ledger(int party, const char* invref, const char* date, double debit)
    {
        sql("insert into arledger (arprecno, invref, trantype, trandate, debit) values (:p, :i, 'INV', :d, :a)",
            {{"p", party}, {"i", QString::fromUtf8(invref)}, {"d", QDate::fromString(QString::fromUtf8(date), Qt::ISODate)},
             {"a", debit}});
    }
    // Builds an application on GL line `line` for debtor d1; invref stays empty unless one is
    // given.
    GLApplication application(int line, double amt, const char* invref = "")
    {
        GLApplication a;
        a.gltranrecno2 = line;
        a.arprecno = d1;
        a.arpname = "Debtor One";
        a.invref = QString::fromUtf8(invref);
        a.amt = amt;
        return a;
    }
    QStringList opened_;
    InvoiceApplicationRequest request_;  // what the GL transaction window hands over
    db::Query list_;                     // the applications window's list, for the selection
    // Carries the same -500.00 as request_, for the selection windows that are built without a
    // manager.
    const ApplicationScope scope_{true, 0, -500.0, {}};
};

TEST_F(ApplicationFormsTest, ManagerRefusesToCloseUntilBalanced)
{
    TfrmArpglb form(request_);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Manage Invoice Applications");
    EXPECT_EQ(form.totalsText(), "Amount To Apply: -500.00, Amount Applied: 0.00, Remaining: -500.00");
    EXPECT_FALSE(form.balanced());
    // Closing while unbalanced only shows the message, and the window stays open.
    form.reject();
    EXPECT_EQ(prompter_.messages().value(0), "Applied amount is not equal to amount to apply");
    EXPECT_TRUE(form.isVisible());

    // A typed application proposes the remainder, "Some Invoice" and the date.
    {
        // The detail dialog works on the manager's own list and scope; with nothing applied yet,
        // it proposes the whole -500.00 remainder.
        TfrmArpgldet det(2008075, form.list(), form.scope());
        det.show();
        EXPECT_EQ(det.windowTitle(), "Adding Invoice Application (Count: 1)");
        EXPECT_EQ(det.edtAmt->value(), -500.00);
        EXPECT_EQ(det.edtInvref->text(), "Some Invoice");
        EXPECT_EQ(det.datInvdate->date(), ProgramDate);
        det.edtArpcode->setText("D1");
        // On a failed save, the code field's tooltip gives the reason and is streamed into the
        // assertion message.
        ASSERT_TRUE(det.save()) << det.edtArpcode->toolTip().toStdString();
        // After -500.00 is saved, nothing is left, so the next proposal is 0.00 and checkField
        // refuses it.
        EXPECT_EQ(det.edtAmt->value(), 0.00);  // the next proposal: nothing left
        EXPECT_FALSE(det.checkField(det.edtAmt));
        EXPECT_EQ(det.edtAmt->toolTip(), "Amount cannot be zero");
        // Text that does not parse is read as 0, so it gets the same refusal as a typed zero.
        det.edtAmt->setText("abc");  // not a number: read as 0
        EXPECT_FALSE(det.checkField(det.edtAmt));
        det.edtArpcode->setText("NOPE");
        EXPECT_FALSE(det.checkField(det.edtArpcode));
        EXPECT_EQ(det.edtArpname->text(), "Debtor's code is not valid");
        // The change flag is cleared so that reject closes without the discard question; the
        // global FieldsChanged stays set from the save and is checked below.
        det.setFieldsChanged(false);
        det.reject();
    }
    EXPECT_TRUE(FieldsChanged);
    // Recomputes the totals from the list; true means the applied amount equals the amount to
    // apply.
    EXPECT_TRUE(form.ShowApplicationTotals());
    EXPECT_EQ(form.list().fieldByName("arprecno").asInteger(), d1);
    EXPECT_EQ(form.totalsText(), "Amount To Apply: -500.00, Amount Applied: -500.00, Remaining: 0.00");
    testsupport::saveShot(&form, "frmarpglb.png");
    // Now that the window is balanced, reject closes it and copies the list back into
    // request_.applications.
    form.reject();
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(request_.applications.size(), 1);  // handed back as it closed
    EXPECT_EQ(request_.applications[0].arprecno, d1);
    EXPECT_DOUBLE_EQ(request_.applications[0].amt, -500.00);
}

TEST_F(ApplicationFormsTest, ANewApplicationStartsWithThePartyTheOpenerHandsOver)
{
    struct Case {
        ApplicationParty handed;
        const char *code, *name;
    };
    // In the first case no party is handed over, so code and name stay blank; in the second, D2's
    // code and name are filled in.
    for (const Case& c : {Case{{}, "", ""}, Case{{d2, "D2", "Debtor Two"}, "D2", "Debtor Two"}}) {
        SCOPED_TRACE(c.code);
        request_.party = c.handed;
        // Each pass builds a fresh manager from request_, so the changed party is what the new
        // detail dialog sees.
        TfrmArpglb form(request_);
        TfrmArpgldet det(2008075, form.list(), form.scope());
        EXPECT_EQ(det.edtArpcode->text(), c.code);
        EXPECT_EQ(det.edtArpname->text(), c.name);
        det.setFieldsChanged(false);
        det.reject();
    }
    // Saved as proposed; the next application proposes the same party.
    TfrmArpglb form(request_);
    {
        // request_.party is still D2 from the last pass of the loop, so the proposal starts with
        // D2.
        TfrmArpgldet det(2008075, form.list(), form.scope());
        det.edtAmt->setValue(-100.0);
        // Saving with the proposed party keeps it as the party of the next proposal.
        ASSERT_TRUE(det.save());
        EXPECT_EQ(det.edtArpcode->text(), "D2");
        det.setFieldsChanged(false);
        det.reject();
    }
    form.list().first();
    EXPECT_EQ(form.list().fieldByName("arprecno").asInteger(), d2);
    EXPECT_EQ(form.list().fieldByName("arpname").asString(), "Debtor Two");
    // The shared debtors' list is neither opened nor moved for it.
    EXPECT_FALSE(dtaQry3->qryArdata.active());
}

TEST_F(ApplicationFormsTest, PartyListsOpenedAreClosedAgainAndThoseFoundOpenStay)
{
    // Runs once with the debtors' list closed beforehand and once with it already open.
    for (const bool debtorsOpenBefore : {false, true}) {
        SCOPED_TRACE(debtorsOpenBefore);
        if (debtorsOpenBefore) OpenQueries(QStringLiteral("ardata"), true);
        TfrmArpglb form(request_);
        // Opening with true makes both the debtors' and the creditors' lists active; false closes
        // only those this call opened.
        form.OpenPartyLists(true);
        EXPECT_TRUE(dtaQry3->qryArdata.active());
        EXPECT_TRUE(dtaQry3->qryApdata.active());
        form.OpenPartyLists(false);
        EXPECT_EQ(dtaQry3->qryArdata.active(), debtorsOpenBefore);
        EXPECT_FALSE(dtaQry3->qryApdata.active());
        // Closing ardata here means the next pass, and the next test, start with it closed.
        OpenQueries(QStringLiteral("ardata"), false);
    }
}

TEST_F(ApplicationFormsTest, ReadOnlyHidesChangesAndClosesUnbalanced)
{
    // In read-only mode the title changes, the change buttons are hidden, and closing needs no
    // balance and asks nothing.
    request_.readOnly = true;
    TfrmArpglb form(request_);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Display Invoice Applications");
    EXPECT_FALSE(form.cmdDeleteAll->isVisible());
    EXPECT_FALSE(form.cmdInvoice->isVisible());
    EXPECT_FALSE(form.lines()->button(ui::LineListEditor::Operation::Add)->isVisible());
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(prompter_.messages().isEmpty());
}

TEST_F(ApplicationFormsTest, SelectionAutoApplyAndSave)
{
    {
        TfrmSeleinv sel(d1, list_, scope_);
        sel.show();
        EXPECT_EQ(sel.windowTitle(), "Select Unpaid Invoices For Debtor One");
        // A003 has a zero balance and is left out.
        ASSERT_EQ(sel.rows().size(), 2);  // the paid invoice is not offered
        // The unapplied label shows the scope's -500.00 before anything is ticked.
        EXPECT_EQ(sel.lblUnapplied->text(), "-500.00");
        // The view repaints only the cells it is told have changed.
        const QAbstractItemModel* shown = sel.grdInvoice->view()->model();
        // The spy catches the range that autoApply reports as changed; the check below wants rows
        // 0 to 1 and columns 3 to 4 covered.
        QSignalSpy told(shown, &QAbstractItemModel::dataChanged);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sel, testsupport::kNoLimit));
        // Records each text painted in status panel 0, so a message that is cleared before
        // autoApply returns can still be seen.
        testsupport::PaintedTexts painted(sel.StatusBar1->panel(0));
        sel.autoApply();
        // The walk runs on the window's thread: its text is painted at once.
        EXPECT_EQ(painted.texts, QStringList{"Auto applying..."});
        EXPECT_EQ(sel.StatusBar1->panelText(0), "");
        ASSERT_FALSE(told.isEmpty());
        const QModelIndex from = told.last().at(0).value<QModelIndex>(), to = told.last().at(1).value<QModelIndex>();
        EXPECT_TRUE(from.row() <= 0 && to.row() >= 1 && from.column() <= 3 && to.column() >= 4);
        // -500.00 is spread in row order: A001 takes its whole 300.00 as -300.00, and A002 takes
        // the remaining -200.00 of its 400.00.
        EXPECT_DOUBLE_EQ(sel.rows()[0].pay, -300.00);
        EXPECT_DOUBLE_EQ(sel.rows()[1].pay, -200.00);
        EXPECT_EQ(sel.lblSelected->text(), "-500.00");
        EXPECT_EQ(shown->data(shown->index(0, 3)).toString(), "-300.00");
        EXPECT_EQ(shown->data(shown->index(1, 3)).toString(), "-200.00");
        EXPECT_EQ(shown->data(shown->index(1, 4), Qt::CheckStateRole).toInt(), Qt::Checked);
        testsupport::saveShot(&sel, "frmseleinv.png");
        // Writes the ticked rows into list_; leaving the block destroys the window, and the final
        // check expects its in-memory tables to be gone.
        sel.save();
    }
    db::Query& list = list_;
    ASSERT_EQ(list.recordCount(), 2);
    list.first();
    EXPECT_EQ(list.fieldByName("invref").asString(), "A001");
    // amt is the amount applied, and invamt keeps the invoice's 300.00 balance.
    EXPECT_DOUBLE_EQ(list.fieldByName("amt").asFloat(), -300.00);
    EXPECT_DOUBLE_EQ(list.fieldByName("invamt").asFloat(), 300.00);
    EXPECT_EQ(list.fieldByName("invdate").asDate(), QDate(2026, 1, 5));
    EXPECT_TRUE(FieldsChanged);
    // The in-memory tables went with the window.
    EXPECT_THROW(scalar("select count(*) from \"\\memory\\seleinv2\""), std::exception);
}

// Enter in a "Pay This" cell takes the amount typed and stops there: it is
// not the key of the window's default button.
TEST_F(ApplicationFormsTest, EnterInPayThisTakesTheAmountAndPressesNoButton)
{
    TfrmSeleinv sel(d1, list_, scope_);
    sel.show();
    sel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sel, testsupport::kNoLimit));
    QSignalSpy selectAll(sel.cmdSelectAll, &QPushButton::clicked);
    QTreeView* view = sel.grdInvoice->view();
    view->setFocus();
    // Column 3 holds the pay amount, as the autoApply test reads it.
    view->setCurrentIndex(view->model()->index(1, 3));
    // Typing '-' on the current cell opens an editor, which takes the focus; the assertion checks
    // that focus left the view.
    QTest::keyClick(view, '-');
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, view) << "an editor opened";
    QTest::keyClicks(editor, "150");
    // Return commits -150 and ticks row 1; the spy on Select All and the untouched row 0 show that
    // no default button fired.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(sel.rows()[1].pay, -150.00);
    EXPECT_TRUE(sel.rows()[1].selected);
    EXPECT_FALSE(sel.rows()[0].selected) << "Select All was not pressed";
    EXPECT_EQ(selectAll.count(), 0);
    EXPECT_EQ(sel.lblSelected->text(), "-150.00");
    EXPECT_TRUE(sel.isVisible());
}

TEST_F(ApplicationFormsTest, LeavingAfterChangesAsksAndARefundFindsNothing)
{
    // With +100.00 to apply against positive debtor balances, autoApply finds no suitable invoice
    // and shows a message.
    TfrmSeleinv sel(d1, list_, {true, 0, 100.0, {}});
    sel.show();
    sel.autoApply();
    EXPECT_EQ(prompter_.messages().value(0), "No invoices suitable for auto application available");
    // Ticking a row that has no amount pays its whole balance with the opposite sign: 300.00
    // becomes -300.00.
    sel.tick(0, true);
    EXPECT_DOUBLE_EQ(sel.rows()[0].pay, -300.00);
    // Answering No to the discard question keeps the window open after reject.
    prompter_.answer(ui::Button::No);
    sel.reject();
    EXPECT_EQ(prompter_.messages().value(1),
              "Changes were made to the invoice application table. Are you sure you want to exit and discard the changes?");
    EXPECT_TRUE(sel.isVisible());
    // Typing 0 unticks the row.
    sel.typeAmount(0, "0");
    EXPECT_FALSE(sel.rows()[0].selected);
}

TEST_F(ApplicationFormsTest, TypedInvoices)
{
    TfrmSeleinv sel(d1, list_, scope_);
    sel.show();
    // With sel as its parent and nothing selected yet, the dialog proposes "Newinv" and the full
    // -500.00.
    TfrmSeleinvadd add(d1, &sel);
    add.show();
    EXPECT_EQ(add.windowTitle(), "Add Invoices (Count: 1)");
    EXPECT_EQ(add.edtInvref->text(), "Newinv");
    EXPECT_EQ(add.edtPay->value(), -500.00);
    // A001 already exists in d1's ledger, so the number is refused.
    add.edtInvref->setText("A001");  // in the ledger
    EXPECT_FALSE(add.checkField(add.edtInvref));
    EXPECT_EQ(add.edtInvref->toolTip(), "Invoice number already present");
    // Quote and percent characters are accepted as an ordinary invoice number.
    add.edtInvref->setText("N1'%");
    add.edtPay->setValue(-120.0);
    ASSERT_TRUE(add.save());
    EXPECT_EQ(add.windowTitle(), "Add Invoices (Count: 2)");
    // After -120.00 is saved, the proposal is -500.00 - (-120.00) = -380.00, and the count goes up
    // to 2.
    EXPECT_EQ(add.edtPay->value(), -380.00);
    // This number is not in the ledger, but it was typed earlier in this opening of the dialog, so
    // it is refused.
    add.edtInvref->setText("N1'%");  // typed before in this opening
    EXPECT_FALSE(add.checkField(add.edtInvref));
    add.edtInvref->setText("N2");
    // An empty amount is read as zero and refused.
    add.edtPay->setText("");
    EXPECT_FALSE(add.checkField(add.edtPay));
    EXPECT_EQ(add.edtPay->toolTip(), "Invoice amount cannot be zero");
    add.setFieldsChanged(false);
    add.reject();
    // The typed invoice comes back as a third, ticked row of -120.00; SumSelected recomputes the
    // label from the rows.
    sel.SumSelected();
    ASSERT_EQ(sel.rows().size(), 3);
    EXPECT_TRUE(sel.rows()[2].selected);
    EXPECT_EQ(sel.lblSelected->text(), "-120.00");
}

TEST_F(ApplicationFormsTest, InvoicesOpensTheSelectionForTheRowsParty)
{
    request_.applications << application(0, -500.0);
    TfrmArpglb form(request_);
    form.show();
    form.invoices();
    EXPECT_EQ(opened_, QStringList{"TfrmSeleinv:" + QString::number(d1)});
    // The hook is removed before registering, so the registry checked below is the real one.
    ui::setWindowHook(nullptr);
    RegisterDocumentForms(ui::windowRegistry());
    EXPECT_TRUE(ui::windowRegistry().has("TfrmArpglb"));
    EXPECT_TRUE(ui::windowRegistry().has("TfrmSeleinvadd"));
}

TEST_F(ApplicationFormsTest, DeleteAllEmptiesTheListWithItsGaugeAfterTheQuestion)
{
    // The three amounts add up to -500.00, so the window opens balanced.
    for (double amt : {-200.0, -150.0, -150.0}) request_.applications << application(0, amt);
    bool eventsRan = false;
    TfrmArpglb form(request_);
    form.show();
    // Reset here so the test can tell whether deleteAll sets the flag.
    FieldsChanged = false;
    // Answering No leaves all three rows and the flag unchanged.
    prompter_.answer(ui::Button::No);
    form.deleteAll();
    EXPECT_EQ(form.list().recordCount(), 3);
    EXPECT_FALSE(FieldsChanged);

    prompter_.answer(ui::Button::Yes);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kNoLimit));
    testsupport::PaintedTexts painted(form.StatusBar1->panel(form.staTotals));
    // This timer can only fire on a pass of the event loop, so eventsRan staying false shows that
    // deleteAll did not process events while it deleted.
    QTimer::singleShot(0, &form, [&eventsRan] { eventsRan = true; });
    form.deleteAll();
    // Painted at once: the rows go without a pass of the event loop.
    EXPECT_TRUE(painted.texts.contains("Deleting...")) << painted.texts.join(" | ").toStdString();
    EXPECT_FALSE(eventsRan);
    EXPECT_EQ(prompter_.messages().last(), "Are you sure you want to delete ALL invoice applications?");
    EXPECT_TRUE(form.list().isEmpty());
    // The gauge's maximum is the row count, 3; it ends at 3 and is hidden again.
    EXPECT_EQ(form.Gauge->maximum(), 3);
    EXPECT_EQ(form.Gauge->value(), 3);
    EXPECT_FALSE(form.Gauge->isVisible());
    EXPECT_TRUE(FieldsChanged);
    EXPECT_EQ(form.totalsText(), "Amount To Apply: -500.00, Amount Applied: 0.00, Remaining: -500.00");
}

TEST_F(ApplicationFormsTest, TheLinesApplicationsAreShownAndTheSideComesBackInItsOrder)
{
    // The side's applications of three lines; the window works on line -2.
    request_.line = -2;
    // Line -2 has -300.00 and -150.00, so -450.00 is applied and -50.00 remains; the other lines'
    // rows are not shown.
    request_.applications = {application(-1, -70.0, "L1"), application(-2, -300.0, "L2a"), application(-3, -10.0, "L3"),
                             application(-2, -150.0, "L2b")};
    TfrmArpglb form(request_);
    form.show();
    EXPECT_EQ(form.list().recordCount(), 2);
    EXPECT_EQ(form.totalsText(), "Amount To Apply: -500.00, Amount Applied: -450.00, Remaining: -50.00");
    form.list().first();
    prompter_.answer(ui::Button::Yes);
    form.lines()->setCurrentLine(0);
    form.lines()->run(ui::LineListEditor::Operation::Delete);
    {
        TfrmArpgldet det(2008075, form.list(), form.scope());
        // -500.00 - (-150.00) = -350.00.
        EXPECT_EQ(det.edtAmt->value(), -350.00);  // what is left after the delete
        det.edtArpcode->setText("D1");
        det.edtInvref->setText("L2c");
        ASSERT_TRUE(det.save());
        det.setFieldsChanged(false);
        det.reject();
    }
    EXPECT_TRUE(form.ShowApplicationTotals());
    form.reject();
    // The expected order keeps the other lines' applications first, in their original order,
    // followed by this line's rows in list order.
    QStringList back;
    for (const GLApplication& a : request_.applications)
        back << QString::number(a.gltranrecno2) + ":" + a.invref + ":" + QString::number(a.amt);
    EXPECT_EQ(back, (QStringList{"-1:L1:-70", "-3:L3:-10", "-2:L2b:-150", "-2:L2c:-350"}));
}
