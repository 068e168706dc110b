// The document entry windows offscreen, with the scripted prompter: a
// document typed, its lines added through the line form, saved and posted;
// the line limit; copies; the small dialogs.

#include "tests/documents/docfixture.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/utils.h"
#include "documents/documentlines.h"
#include "documents/forms/documentdialogs.h"
#include "documents/forms/frmsalesd2.h"
#include "documents/forms/frmrctbrow.h"
#include "documents/forms/frmsalesdet.h"
#include "documents/forms/registerdocumentforms.h"
#include "platform/ui/access.h"
#include "platform/ui/lookup.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/documentform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/remarksmemo.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/lookups.h"
#include "tests/support/figuresshown.h"
#include "tests/support/nolimit.h"
#include "tests/support/saveoutcomes.h"
#include "tests/support/storedsaves.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <tuple>

namespace {

using Op = ui::LineListEditor::Operation;

// The marked fields of a form with their reasons, for failure messages.
std::string marks(const ui::DetailForm& Form)
{
    // Collects "objectName: reason" for each marked field, where the reason is the field's tool
    // tip, and joins them with "; ".
    QStringList out;
    for (QWidget* f : Form.fields()) {
        if (Form.isMarked(f)) out << f->objectName() + ": " + f->toolTip();
    }
    return out.join("; ").toStdString();
}

// One line as typed into the line form: stock code, quantity and unit price.
struct Typed {
    const char* code;
    double qty;
    double price;
    const char* invno = nullptr;  // the invoice a note's line is on
};

// A document form of the kind with the debtor D001 typed, and its line form
// adding a line, both shown.
struct LineOfDebtorsDocument {
    // The document form comes first and its debtor is accepted before the line form is built,
    // since the line form is given the form's line context.
    explicit LineOfDebtorsDocument(DocKind Kind)
        : form(KindInfo(Kind).addTag), line(KindInfo(Kind).lineAddTag, debtorTyped(form))
    {
        line.show();
    }
    // Shows the form, types and accepts D001, and returns the line context. Lines can only be
    // added once a debtor is entered.
    static DocLineContext debtorTyped(TfrmSalesdet& Form)
    {
        Form.show();
        Form.edtArpcode->setText("D001");
        Form.checkField(Form.edtArpcode);
        return Form.lineContext();
    }
    // Must stay declared before line: members are built in declaration order, and line's
    // initializer reads form.
    TfrmSalesdet form;
    TfrmSalesd2 line;
};

}  // namespace

class DocWindows : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        // Every access check passes, so no window is refused for lack of rights.
        ui::setAccessCheck([](int) { return true; });
        RegisterDocumentForms(ui::windowRegistry());
        // Each window a form asks for is recorded as "class:tag" (tag 0 when none) and offered to
        // the test's answer_ first.
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            if (answer_) {
                if (const std::optional<int> a = answer_(r)) return a;
            }
            // A window nobody answers is closed at once: offscreen, a modal
            // window would wait for ever.
            return ui::ModalCancel;
        });
        // Quotations are switched on and the program date is fixed, so date defaults can be
        // compared with 2024-04-02.
        Settings[slot::QuotationsOn] = true;
        ProgramDate = QDate(2024, 4, 2);
    }
    void TearDown() override
    {
        // The hooks are cleared so that no later test sees this test's answers or lookups.
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        ui::setLookupRunner({});
        DocFixture::TearDown();
    }

    // Types the lines into a line form opened with Tag and saves each.
    static void typeLines(int Tag, const DocLineContext& Context, const QVector<Typed>& Lines, const QString& Shot = {})
    {
        // One line form takes all the lines in turn. Each field is checked after it is set, as
        // leaving the field would do.
        TfrmSalesd2 f(Tag, Context);
        f.show();
        for (const Typed& t : Lines) {
            f.edtCode->setText(QString::fromLatin1(t.code));
            f.checkField(f.edtCode);
            f.edtQty->setValue(t.qty);
            f.checkField(f.edtQty);
            f.edtUnitp->setValue(t.price);
            f.checkField(f.edtUnitp);
            // A note's line also names its invoice, dated on the program date.
            if (t.invno) {
                f.edtInvno->setText(QString::fromLatin1(t.invno));
                f.checkField(f.edtInvno);
                f.datInvdate->setDate(ProgramDate);
                f.checkField(f.datInvdate);
            }
            // With a shot name, the window is saved before each line's save, so the file ends up
            // showing the last line.
            if (!Shot.isEmpty()) testsupport::saveShot(&f, Shot);
            // Every line must be accepted; on failure the message names the code and the marked
            // fields.
            EXPECT_TRUE(f.save()) << t.code << " " << marks(f);
        }
    }

    // Each window asked for, as "class:tag", in order.
    QStringList opened_;
    // The test's own answer to window requests. std::nullopt leaves the window to the fixture,
    // which cancels it.
    std::function<std::optional<int>(const ui::WindowRequest&)> answer_;
};

TEST_F(DocWindows, AnInvoiceTypedThroughTheFormsIsSavedAndTheNextOneStarts)
{
    // ITEM1 and ITEM2 get tax code SR, so their lines are taxed at 6 %.
    sql("update stokdat set taxrecno=:t where code like 'ITEM%'", {{"t", SR}});
    // Tag 1000905 adds debtors' invoices, as the title below shows.
    TfrmSalesdet form(1000905);
    // When the form asks for its line form, the three lines are typed into a real one and the
    // modal call reports OK.
    answer_ = [&form](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmSalesd2") return std::nullopt;
        typeLines(*r.tag, form.lineContext(), {{"ITEM1", 2, 50}, {"ITEM2", 1, 50}, {"!NS", 1, 10.03}}, "frmsalesd2.png");
        return ui::ModalOk;
    };
    form.show();
    // A new invoice starts with the debtor marked, so Save is off.
    EXPECT_EQ(form.windowTitle(), "Adding Debtors' Invoices (Count: 1)");
    EXPECT_TRUE(form.isMarked(form.edtArpcode));
    EXPECT_FALSE(form.saveButton()->isEnabled());

    // Lines need the debtor and the salesman first.
    form.lines()->run(Op::Add);
    EXPECT_EQ(prompter_.messages().value(0), "Debtor and salesman fields must be entered first");

    form.edtArpcode->setText("D001");
    form.checkField(form.edtArpcode);
    EXPECT_FALSE(form.isMarked(form.edtArpcode));
    EXPECT_EQ(form.edtArpname->text(), "Kedai Runcit Ah Seng");
    EXPECT_EQ(form.edtAttn->text(), "Ah Seng (Tel: 03-1234, Fax: 03-5678)");
    // The debtor fills in its name, contact line and salesman. The salesman is then checked so its
    // mark clears.
    EXPECT_EQ(form.cboSprecno->currentText(), "Ali bin Abu");
    form.checkField(form.cboSprecno);
    EXPECT_EQ(form.lblAutoAssign->isVisible(), false);

    form.lines()->run(Op::Add);
    // The three lines typed through the hook are now in the form's line query.
    EXPECT_EQ(form.lineRows().recordCount(), 3);
    EXPECT_TRUE(form.fieldsChanged());
    // Price 0 on the kept code of each next line, then typed over.
    EXPECT_DOUBLE_EQ(form.documentTotals().gross, 160.03);
    EXPECT_DOUBLE_EQ(form.documentTotals().lineTax, 9.00);
    EXPECT_DOUBLE_EQ(form.documentTotals().rounding, -0.03 + 0.05);
    testsupport::saveShot(&form, "frmsalesdet.png");

    // The save's steps are painted in the status bar while it runs (no
    // event loop turns meanwhile); then the bar is back to its ready text.
    struct Paints : QObject {
        QStringList texts;
        // Keeps each new text the status panel paints, skipping repeats. Returning false lets the
        // label paint as usual.
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                const QString t = static_cast<QLabel*>(o)->text();
                if (texts.isEmpty() || texts.last() != t) texts << t;
            }
            return false;
        }
    } paints;
    // The window must be exposed, or the label gets no paint events.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kNoLimit));
    QLabel* panel = form.staBar->panel(0);
    const QString ready = panel->text();
    panel->installEventFilter(&paints);
    ASSERT_TRUE(form.save()) << marks(form) << prompter_.messages().join("|").toStdString();
    panel->removeEventFilter(&paints);
    // The save's steps in the order they are painted: the number, the header, the reversals of an
    // earlier save, then the postings, ending on the ready text.
    EXPECT_EQ(paints.texts,
              (QStringList{"Extracting Next Number...", "Saving Header Data...", "Reversing Stock Posting...",
                           "Reversing Subsidiary Ledger Posting...", "Posting To Subsidiary Ledger...",
                           "Reversing GL Transaction Posting...", "Posting Body Data...",
                           "Posting To General Ledger...", "Posting Tax Amounts...", "Posting To General Ledger...",
                           ready}));
    EXPECT_TRUE(prompter_.messages().contains("Invoice number successfully assigned"));
    EXPECT_EQ(scalar("select invno from sales").toString(), "IV00012");
    EXPECT_EQ(count("salesdet"), 3);
    // The stored net is the rounded 169.05.
    EXPECT_DOUBLE_EQ(scalar("select netamt from sales").toDouble(), 169.05);
    // The next document: same date, payment type and salesman, no party.
    EXPECT_EQ(form.windowTitle(), "Adding Debtors' Invoices (Count: 2)");
    EXPECT_TRUE(form.edtArpcode->text().isEmpty());
    EXPECT_TRUE(form.isMarked(form.edtArpcode));
    EXPECT_EQ(form.cboSprecno->currentText(), "Ali bin Abu");
    EXPECT_EQ(form.datDate->date(), QDate(2024, 4, 2));
    EXPECT_EQ(form.lineRows().recordCount(), 0);
    EXPECT_TRUE(form.edtInvno->text().isEmpty());
}

TEST_F(DocWindows, ChangingAnInvoiceShowsItsLinesInOrdOrderAndSavesOnce)
{
    // Three lines saved outside the form. Closing the header list and locating the new record
    // makes it the one the change form opens.
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001",
                                    {line(item1, 1, 10, SR), line(item2, 2, 10, SR), line(nonStock, 3, 10, 0)});
    const int rec = SaveDocument(r).record;
    HeaderList(DocKind::SalesInvoice).close();
    db::Query& h = HeaderList(DocKind::SalesInvoice);
    ASSERT_TRUE(h.locate("record", rec));
    // In drill-down mode the title shows the batch ID instead of a count.
    Settings[slot::ModeWord] = QStringLiteral("DRILLDOWN");
    Settings[slot::BatchId] = QStringLiteral("B-7");
    {
        // Tag 1000910 changes debtors' invoices.
        TfrmSalesdet form(1000910);
        form.show();
        EXPECT_EQ(form.windowTitle(), "Changing Debtors' Invoices (Batch ID: B-7)");
        EXPECT_EQ(form.edtArpcode->text(), "D001");
        db::Query& q = form.lineRows();
        ASSERT_EQ(q.recordCount(), 3);
        QList<int> ords;
        // The lines are numbered 1, 6, 11; typed over as 11, 1 and 6.
        q.first();
        for (int ord : {11, 1, 6}) {
            // Each row's ordrec is read before it is typed over, walking the query in its current
            // order.
            ords << q.fieldByName("ordrec").asInteger();
            q.edit();
            q.fieldByName("ordrec").setAsInteger(ord);
            q.post();
            q.next();
        }
        // The stored lines come back in ordrec order, numbered in steps of five.
        EXPECT_EQ(ords, QList<int>({1, 6, 11}));
        // The next line's order is five past the highest, 11.
        EXPECT_EQ(form.nextLineOrder(), 16);
        form.setFieldsChanged(true);
        ASSERT_TRUE(form.save()) << marks(form) << prompter_.messages().join("|").toStdString();
    }
    // After the change, the lines are written in their new ordrec order: item2 (1), nonStock (6),
    // item1 (11).
    const db::Result rows = sql("select stkrecno from salesdet where salerecno=:r order by record", {{"r", rec}});
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(rows.rows[0].value(0).toInt(), item2);
    EXPECT_EQ(rows.rows[1].value(0).toInt(), nonStock);
    EXPECT_EQ(rows.rows[2].value(0).toInt(), item1);
    // Still one header and one ledger row, and item1 at 100 - 1, so the change replaced the first
    // save's rows instead of adding to them.
    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(count("arledger"), 1);
    EXPECT_DOUBLE_EQ(onHand(item1), 99);
}

TEST_F(DocWindows, TwoMarkedFieldsKeepSaveDisabledUntilBothAreRight)
{
    // Tag 2001005 adds creditors' invoices, where the cash-sale box reads CASH PURCHASE.
    TfrmSalesdet form(2001005);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Adding Creditors' Invoices (Count: 1)");
    EXPECT_EQ(form.chkCashsale->text(), "CASH PURCHASE");
    form.edtArpcode->setText("C001");
    form.checkField(form.edtArpcode);
    // A creditors' invoice number is typed in, so a blank one is refused; a negative discount is
    // refused as well.
    form.edtInvno->setText("");
    form.checkField(form.edtInvno);
    EXPECT_EQ(form.edtInvno->toolTip(), "Field cannot be blank");
    form.edtDiscamt->setText("-1");
    form.checkField(form.edtDiscamt);
    EXPECT_EQ(form.edtDiscamt->toolTip(), "Value cannot be negative");
    // Save stays off while any field is marked, so correcting one of the two is not enough.
    EXPECT_EQ(form.invalidFieldCount(), 2);
    EXPECT_FALSE(form.saveButton()->isEnabled());
    form.edtInvno->setText("A-77");
    form.checkField(form.edtInvno);
    EXPECT_FALSE(form.saveButton()->isEnabled());
    form.edtDiscamt->setText("20");
    form.checkField(form.edtDiscamt);
    EXPECT_TRUE(form.saveButton()->isEnabled());
    // Header tax: the clickable label opens the tax dialog while the lines carry none.
    form.cmdGamount->click();
    // The dialog is asked for with the invoice form's own tag, and the fixture's hook cancels it.
    EXPECT_TRUE(opened_.contains("TfrmGstamt:2001005"));
}

// A creditors' invoice of a million units at 1,234.56 typed through the
// forms: its quantity, amounts, footer and totals show whole in a window of
// 1366 x 768, and so do the creditors' invoice manager's after the save.
TEST_F(DocWindows, AMillionUnitsAtAThousandShowWholeAt1366x768)
{
    TfrmSalesdet form(KindInfo(DocKind::ApInvoice).addTag);
    answer_ = [&form](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmSalesd2") return std::nullopt;
        typeLines(*r.tag, form.lineContext(), {{"ITEM1", 1000000, 1234.56}, {"ITEM2", 3, 12.50}});
        return ui::ModalOk;
    };
    // The window size that the test name calls for.
    form.resize(1366, 768);
    form.show();
    form.edtArpcode->setText("C001");
    form.checkField(form.edtArpcode);
    form.edtInvno->setText("BIG-1");
    form.checkField(form.edtInvno);
    form.lines()->run(Op::Add);
    ASSERT_EQ(form.lineRows().recordCount(), 2);
    // 1,000,000 x 1,234.56 = 1,234,560,000.00, plus 3 x 12.50 = 37.50, gives the footer's
    // 1,234,560,037.50.
    ASSERT_EQ(form.lines()->grid()->footerText(7), "1,234,560,037.50");
    // Lets pending layout and paint events run before the screenshot and the check.
    QApplication::processEvents();
    testsupport::saveShot(&form, "frmsalesdet_wide.png");
    // No figure on the window is drawn cut off.
    EXPECT_EQ(testsupport::figuresNotWhole(&form), QStringList());
    ASSERT_TRUE(form.save()) << marks(form) << prompter_.messages().join("|").toStdString();
    // Closes the entry window before the manager opens.
    form.reject();

    // Tag 2001000 opens the creditors' invoice manager, which lists the saved invoice.
    TfrmRctbrow manager(2001000);
    manager.resize(1366, 768);
    manager.show();
    ASSERT_GT(manager.grdGrid->rowCount(), 0);
    QApplication::processEvents();
    testsupport::saveShot(&manager, "frmrctbrow_wide.png");
    EXPECT_EQ(testsupport::figuresNotWhole(&manager), QStringList());
}

// Every kind's entry window with a line of 1 @ 8.99 and one of 1,000,000 @
// 1,234.56 typed through the line form: at the window's own size and
// maximized at 1366 x 768, each column of figures of the lines shows whole
// in the grid, none runs past its edge (where "8.99" showed as "8").
TEST_F(DocWindows, EveryKindsLinesShowTheirFiguresWithoutScrolling)
{
    for (const DocumentKindInfo& k : DocumentKinds()) {
        SCOPED_TRACE(k.captionText);
        TfrmSalesdet form(k.addTag);
        // Kinds with an invoice-reference table are notes, and their lines must name an invoice.
        const char* invno = *k.invRefTable ? "IV-1" : nullptr;  // a note's lines name their invoice
        answer_ = [&form, invno](const ui::WindowRequest& r) -> std::optional<int> {
            if (r.formClass != "TfrmSalesd2") return std::nullopt;
            typeLines(*r.tag, form.lineContext(), {{"ITEM1", 1, 8.99, invno}, {"ITEM2", 1000000, 1234.56, invno}});
            return ui::ModalOk;
        };
        form.show();
        // Kinds kept in apdata take the creditor C001; the others take the debtor D001.
        form.edtArpcode->setText(QString::fromLatin1(k.partyTable) == "apdata" ? "C001" : "D001");
        form.checkField(form.edtArpcode);
        form.lines()->run(Op::Add);
        ASSERT_EQ(form.lineRows().recordCount(), 2);
        // Lists the figure columns that are cut at the window's own size or maximized; the list is
        // empty when none is.
        EXPECT_EQ(testsupport::figureColumnsCutAtBothSizes(&form).join("; ").toStdString(), "");
        testsupport::saveShot(&form, QStringLiteral("lines_1366_%1.png").arg(k.addTag));
        // The typed lines are dropped unsaved before the next kind is tried.
        form.setFieldsChanged(false);
        form.reject();
    }
}

TEST_F(DocWindows, ACreditorsInvoiceHasOnePoFieldAfterItsNumberAndCountsItsLines)
{
    TfrmSalesdet form(2001005);
    form.show();
    // The form must be active for key clicks to move the focus.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kNoLimit));
    QStringList poCaptions;
    // Collects the visible labels that mention a PO number, to prove there is only one.
    for (QLabel* l : form.findChildren<QLabel*>()) {
        if (l->isVisible() && (l->text().contains("O #") || l->text().contains("O No."))) poCaptions << l->text();
    }
    EXPECT_EQ(poCaptions, QStringList{"P&O # (F2):"});
    // The separate PO edit is hidden; on this kind the quotation-number field is the PO field.
    EXPECT_FALSE(form.edtPono->isVisible());

    // Tab from the date reaches the supplier's invoice number, then the PO.
    form.datDate->setFocus();
    // Tab order: date, then the supplier's invoice number, then the PO field.
    QTest::keyClick(form.datDate, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.edtInvno);
    QTest::keyClick(form.edtInvno, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.edtQuoteno);

    ui::Grid* grid = form.lines()->grid();
    // Footer column 2 counts the lines, in the singular for one.
    EXPECT_EQ(grid->footerText(2), "0 items");
    db::Query& q = form.lineRows();
    q.append();
    // Lines are written straight into the query, as the line form would write them.
    WriteLine(q, line(item1, 1, 50, 0, PUR));
    q.post();
    EXPECT_EQ(grid->footerText(2), "1 item");
    q.append();
    WriteLine(q, line(item2, 2, 10, 0, PUR));
    q.post();
    EXPECT_EQ(grid->footerText(2), "2 items");

    // What the one PO field holds is what is stored.
    form.edtArpcode->setText("C001");
    form.checkField(form.edtArpcode);
    form.edtInvno->setText("SUP-1");
    form.checkField(form.edtInvno);
    form.edtQuoteno->setText("SUP-PO-9");
    form.checkField(form.edtQuoteno);
    // The text in the PO field is what ends up in pono.
    ASSERT_TRUE(form.save()) << marks(form) << prompter_.messages().join("|").toStdString();
    EXPECT_EQ(scalar("select pono from apinv where invno='SUP-1'").toString(), "SUP-PO-9");
}

TEST_F(DocWindows, TheTwoHundredthLineClosesTheLineFormAndTheNextIsRefused)
{
    TfrmSalesdet form(1000905);
    form.show();
    form.edtArpcode->setText("D001");
    form.checkField(form.edtArpcode);
    db::Query& q = form.lineRows();
    // 199 lines are written straight into the query, one short of the 200 limit.
    for (int i = 0; i < 199; ++i) {
        q.append();
        WriteLine(q, line(item1, 1, 1, 0));
        q.post();
    }
    {
        // The 200th line goes through the line form, which closes itself once it has saved that
        // line.
        TfrmSalesd2 f(1000950, form.lineContext());
        f.show();
        f.edtCode->setText("ITEM2");
        f.checkField(f.edtCode);
        EXPECT_TRUE(f.save()) << marks(f);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(q.recordCount(), 200);
    EXPECT_TRUE(prompter_.messages().contains(
        "The maximum number of 200 body lines has been reached. This addition module will now close."));
    // Cleared so that only windows asked for after the limit are counted.
    opened_.clear();
    form.lines()->run(Op::Add);
    EXPECT_TRUE(prompter_.messages().contains("The maximum number of body lines is 200"));
    // At 200 lines, Add refuses without asking for the line form.
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(DocWindows, LineFormDefaultsChecksAndKeptCode)
{
    TfrmSalesdet form(1000905);
    form.show();
    form.edtArpcode->setText("D001");
    form.checkField(form.edtArpcode);
    // ITEM2 gets bar code 9555 and tax code SR.
    sql("update stokdat set barcode='9555', taxrecno=:t where record=:r", {{"t", SR}, {"r", item2}});
    TfrmSalesd2 f(1000950, form.lineContext());
    f.show();
    // A new line starts with a blank, marked code, a quantity of 1 and the sales account.
    EXPECT_EQ(f.windowTitle(), "Adding Sales Invoice Details (Count: 1)");
    EXPECT_TRUE(f.isMarked(f.edtCode));
    EXPECT_EQ(f.edtCode->toolTip(), "Field cannot be blank");
    EXPECT_DOUBLE_EQ(ParseAmount(f.edtQty->text()), 1);
    EXPECT_EQ(f.edtGlcode->text(), "SALES");
    // A bar code finds its item, price and tax code.
    f.edtCode->setText("9555");
    f.checkField(f.edtCode);
    EXPECT_EQ(f.edtCode->text(), "ITEM2");
    EXPECT_EQ(f.edtMaindesc->text(), "ITEM2 name");
    EXPECT_DOUBLE_EQ(ParseAmount(f.edtUnitp->text()), 12.50);
    EXPECT_EQ(f.edtTaxcode->text(), "SR");
    // 12.50 x 6 % = 0.75.
    EXPECT_DOUBLE_EQ(ParseAmount(f.edtTaxamt->text()), 0.75);
    // TX is refused on a sales line, which takes supply tax codes only.
    f.edtTaxcode->setText("TX");
    f.checkField(f.edtTaxcode);
    EXPECT_EQ(f.edtTaxcode->toolTip(), "You are only allowed to enter supply tax codes");
    f.edtTaxcode->setText("SR");
    f.checkField(f.edtTaxcode);
    // Control accounts are refused as a line's account.
    f.edtGlcode->setText("DEBTORS");
    f.checkField(f.edtGlcode);
    EXPECT_EQ(f.edtGlcode->toolTip(), "Debtors'/creditors' control codes cannot be used here");
    f.edtGlcode->setText("SALES");
    f.checkField(f.edtGlcode);
    // Quantity must be above 0. Text with thousands separators is parsed; text that is not a
    // number is marked.
    f.edtQty->setText("0");
    f.checkField(f.edtQty);
    EXPECT_EQ(f.edtQty->toolTip(), "Value must be more than 0");
    f.edtQty->setText("1,234.5");
    f.checkField(f.edtQty);
    EXPECT_DOUBLE_EQ(f.line().qty, 1234.5);
    f.edtQty->setText("abc");
    f.checkField(f.edtQty);
    EXPECT_TRUE(f.isMarked(f.edtQty));
    // Quantity 2, so the stored tax is 2 x 12.50 x 6 % = 1.50.
    f.edtQty->setText("2");
    f.checkField(f.edtQty);
    // Descriptions typed for this line survive the save's check of every field.
    f.edtMaindesc->setText("ITEM2 cut to size");
    f.chkEditdesc->setChecked(true);
    f.memAdddesc->setPlainText("Cut to 2 m lengths");
    ASSERT_TRUE(f.save()) << marks(f);
    EXPECT_EQ(form.lineRows().fieldByName("maindesc").asString(), "ITEM2 cut to size");
    EXPECT_EQ(form.lineRows().fieldByName("adddesc").asString(), "Cut to 2 m lengths");
    // The next line keeps the code with price 0.
    EXPECT_EQ(f.edtCode->text(), "ITEM2");
    // The kept code comes with no price, and the title now counts the next line.
    EXPECT_DOUBLE_EQ(ParseAmount(f.edtUnitp->text()), 0);
    EXPECT_EQ(f.windowTitle(), "Adding Sales Invoice Details (Count: 2)");
    EXPECT_EQ(form.lineRows().fieldByName("taxamt").asFloat(), 1.50);
}

// A delivery holds each item on one line, whichever opening of the line
// form added the lines and whether the delivery is saved yet or not: the
// code kept for the next line and an item typed in a later opening are
// refused, a line changed keeps its own item, and the save refuses a
// delivery holding an item twice, writing nothing.
TEST_F(DocWindows, AnItemStandsOnOneLineOfADelivery)
{
    const DocumentKindInfo& k = KindInfo(DocKind::Consignment);
    TfrmSalesdet form(k.addTag);
    form.show();
    form.edtArpcode->setText("D001");
    // The debtor's check must pass, because every line below needs it.
    ASSERT_TRUE(form.checkField(form.edtArpcode));
    // Types a code: the field's refusal, empty when it takes it.
    const auto type = [](TfrmSalesd2& f, const char* code, double qty = 1) {
        f.edtCode->setText(code);
        f.checkField(f.edtCode);
        f.edtQty->setValue(qty);
        f.checkField(f.edtQty);
        return f.isMarked(f.edtCode) ? f.edtCode->toolTip() : QString();
    };
    {
        TfrmSalesd2 f(k.lineAddTag, form.lineContext());
        f.show();
        // ITEM1 x 6 is taken and saved in the first opening.
        EXPECT_EQ(type(f, "ITEM1", 6), "");
        ASSERT_TRUE(f.save()) << marks(f);
        // The next line keeps the code, refused until another is typed.
        EXPECT_EQ(f.edtCode->text(), "ITEM1");
        // The code kept for the next line is already on the delivery, so it is refused at once and
        // Save fails.
        EXPECT_EQ(f.isMarked(f.edtCode) ? f.edtCode->toolTip() : QString(), "Duplicate stock code found");
        EXPECT_FALSE(f.save());
        EXPECT_EQ(type(f, "ITEM2"), "");
        ASSERT_TRUE(f.save()) << marks(f);
        f.setFieldsChanged(false);
        f.reject();
    }
    // Two lines so far: ITEM1 and ITEM2.
    db::Query& q = form.lineRows();
    ASSERT_EQ(q.recordCount(), 2);
    {
        // A new opening checks against all the delivery's lines, not only the ones it added
        // itself.
        TfrmSalesd2 f(k.lineAddTag, form.lineContext());
        f.show();
        EXPECT_EQ(type(f, "ITEM1", 4), "Duplicate stock code found") << "a second opening";
        EXPECT_FALSE(f.save());
        EXPECT_EQ(type(f, "ITEM2"), "Duplicate stock code found") << "a second opening";
        // !NS is not on the delivery, so it is taken.
        EXPECT_EQ(type(f, "!NS"), "");
        // Closed without saving the !NS line.
        f.setFieldsChanged(false);
        f.reject();
    }
    ASSERT_EQ(q.recordCount(), 2);
    // Makes the ITEM1 line current (the change form's own item, as the checks below show) and
    // opens it for change.
    q.setRecNo(1);
    {
        TfrmSalesd2 f(k.lineChangeTag, form.lineContext());
        f.show();
        // A changed line's own item does not count as a duplicate of itself.
        EXPECT_FALSE(f.isMarked(f.edtCode)) << "its own item";
        EXPECT_EQ(type(f, "ITEM2"), "Duplicate stock code found") << "the other line's item";
        // ITEM1 stays, now with quantity 5.
        EXPECT_EQ(type(f, "ITEM1", 5), "");
        ASSERT_TRUE(f.save()) << marks(f);
    }
    ASSERT_EQ(q.recordCount(), 2);

    // A line repeating the first, as an earlier edition's line form let in.
    q.append();
    // Written straight into the query, past the line form's check: ITEM1 x 4 a second time.
    WriteLine(q, line(item1, 4, 50, 0));
    q.post();
    // Header, line and stock-movement counts, item1's stock and the next delivery number.
    const auto written = [this] {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(count("consign"))
            .arg(count("consign2"))
            .arg(count("stokmove"))
            .arg(onHand(item1))
            .arg(scalar("select nextcsnno from prefer").toString());
    };
    const QString before = written();
    // Cleared so that only the save's own messages are seen.
    prompter_.clear();
    EXPECT_FALSE(form.save());
    // Exactly one message, in the same words the line form uses.
    EXPECT_EQ(prompter_.messages(), QStringList{"Duplicate stock code found"});
    EXPECT_EQ(written(), before);
    EXPECT_EQ(q.recordCount(), 3);
    // The refusal comes before any number is drawn or shown.
    EXPECT_FALSE(form.isMarked(form.edtInvno));
    EXPECT_TRUE(form.edtInvno->text().isEmpty());
    // Put right, the delivery saves.
    q.last();
    q.deleteRecord();
    ASSERT_TRUE(form.save()) << marks(form) << prompter_.messages().join('|').toStdString();
    // Only the changed line's 5 of item1 is stored, across two lines.
    EXPECT_EQ(sumOf("select sum(qty) from consign2 where stkrecno=:i", {{"i", item1}}), 5);
    EXPECT_EQ(count("consign2"), 2);
}

TEST_F(DocWindows, AnAmountTypedButNotLeftIsTakenBySave)
{
    TfrmSalesdet form(1000905);
    form.show();
    form.edtArpcode->setText("D001");
    form.checkField(form.edtArpcode);
    TfrmSalesd2 f(1000950, form.lineContext());
    f.show();
    f.edtCode->setText("ITEM2");
    f.checkField(f.edtCode);
    f.edtTaxcode->setText("SR");
    f.checkField(f.edtTaxcode);
    // Typed over without leaving the fields: 3 x 10.00 less 10 %.
    f.edtQty->setText("3");
    f.edtUnitp->setText("10");
    f.edtDiscprct->setText("10");
    // Save checks every field, so all three typed values are taken: 30.00 gross, 3.00 off, 6 % of
    // 27.00 is 1.62, total 28.62.
    ASSERT_TRUE(f.save()) << marks(f);
    db::Query& q = form.lineRows();
    ASSERT_TRUE(q.locate("stkrecno", item2));
    EXPECT_DOUBLE_EQ(q.fieldByName("qty").asFloat(), 3);
    EXPECT_DOUBLE_EQ(q.fieldByName("grossamt").asFloat(), 30.00);
    EXPECT_DOUBLE_EQ(q.fieldByName("cdiscamt").asFloat(), 3.00);
    EXPECT_DOUBLE_EQ(q.fieldByName("taxamt").asFloat(), 1.62);
    EXPECT_DOUBLE_EQ(q.fieldByName("total").asFloat(), 28.62);
}

TEST_F(DocWindows, CopiesIntoAnInvoice)
{
    // A quotation replaces the lines entered so far.
    DocumentSaveRequest qt = request(DocKind::Quotation, "D001", {line(item2, 4, 12.5, SR)}, "Q-1");
    // Q-1: 4 x 12.50 of item2, saved as a quotation.
    const int quote = SaveDocument(qt).record;
    TfrmSalesdet form(1000905);
    form.show();
    form.edtArpcode->setText("D001");
    form.checkField(form.edtArpcode);
    db::Query& q = form.lineRows();
    q.append();
    // A line entered before the copy, which the copy must replace.
    WriteLine(q, line(item1, 1, 50, SR));
    q.post();
    form.edtQuoteno->setText("Q-9");
    // An unknown quotation number is refused, and the lines are left as they were.
    form.cmdQuote->click();
    EXPECT_EQ(prompter_.messages().last(), "The quotation number cannot be found");
    form.edtQuoteno->setText("Q-1");
    // The invoice's own date, not the program date, survives the copy.
    form.datDate->setDate(QDate(2024, 4, 10));
    form.checkField(form.datDate);
    // The scripted prompter answers Yes to the replace question.
    prompter_.answer(ui::Button::Yes);
    form.cmdQuote->click();
    EXPECT_EQ(prompter_.messages().last(), "Are you sure you want to REPLACE the invoice data with the quotation data?");
    // Only the quotation's line is left.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("stkrecno").asInteger(), item2);
    EXPECT_EQ(form.datDate->date(), QDate(2024, 4, 10));
    ASSERT_TRUE(form.save()) << marks(form) << prompter_.messages().join("|").toStdString();
    EXPECT_EQ(scalar("select date from sales").toDate(), QDate(2024, 4, 10));
    // The invoice keeps a link to the quotation, and the quotation's own line stays in quote2.
    EXPECT_EQ(scalar("select qtrecno from sales").toInt(), quote);
    EXPECT_EQ(scalar("select count(*) from salesdet where stkrecno=:s", {{"s", item2}}).toInt(), 1);
    EXPECT_EQ(count("quote2"), 1);
}

TEST_F(DocWindows, AddFromACopyKeepsTheSourceLines)
{
    // The source invoice, located in the header list so the add-from form opens on it.
    DocumentSaveRequest src = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50, SR), line(item2, 1, 12.5, SR)});
    const int source = SaveDocument(src).record;
    db::Query& h = HeaderList(DocKind::SalesInvoice);
    h.close();
    h.open();
    ASSERT_TRUE(h.locate("record", source));
    {
        // Tag 1000907 adds a new invoice copied from the current one, with its party and lines.
        TfrmSalesdet form(1000907);
        form.show();
        EXPECT_EQ(form.windowTitle(), "Adding From Debtors' Invoices (Count: 1)");
        EXPECT_EQ(form.edtArpcode->text(), "D001");
        EXPECT_EQ(form.lineRows().recordCount(), 2);
        ASSERT_TRUE(form.save()) << marks(form) << prompter_.messages().join("|").toStdString();
    }
    // A second header with its own two lines, while the source keeps its two lines.
    EXPECT_EQ(count("sales"), 2);
    EXPECT_EQ(scalar("select count(*) from salesdet where salerecno=:r", {{"r", source}}).toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from salesdet where salerecno<>:r", {{"r", source}}).toInt(), 2);
}

TEST_F(DocWindows, ImportOfAnOpenSalesOrder)
{
    // An open sales order with one line, inserted directly: 2 x 50 = 100 gross, 5.00 off, 95.00
    // net.
    sql("insert into \"order\" (record, date, tranno, arprecno, gross, discamt, net, remarks, userrecno, cancelled, "
        "complete) values ('SO-1', :d, 'SO0001', :a, 100, 0, 100, 'rush', :s, False, False)",
        {{"d", QDate(2024, 4, 1)}, {"a", debtor}, {"s", salesman}});
    sql("insert into orderdet (record, tranrecno, stkrecno, maindesc, qty, unitp, discprct, discamt, cdiscamt, gross, "
        "taxrecno, taxamt, net) values ('L1', 'SO-1', :i, 'Widget', 2, 50, 0, 5.00, 4.50, 100, 0, 0, 95)",
        {{"i", item1}});
    TfrmSalesdet form(1000905);
    form.show();
    // Closing the order list without a choice leaves the form as it was.
    answer_ = [](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmSohlp") return std::nullopt;
        return ui::ModalCancel;  // closed without a choice
    };
    form.cmdSo->click();
    // The order list is asked for with no tag.
    EXPECT_TRUE(opened_.contains("TfrmSohlp:0"));
    EXPECT_EQ(form.lineRows().recordCount(), 0);
    EXPECT_TRUE(form.isMarked(form.edtArpcode));

    // This time the hook sets HelpSelection to the order's record, as Select in the list does, and
    // reports OK.
    answer_ = [](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmSohlp") return std::nullopt;
        HelpSelection = QStringLiteral("SO-1");
        return ui::ModalOk;
    };
    form.cmdSo->click();
    // The order brings its debtor and number, which clears the debtor's mark.
    EXPECT_EQ(form.edtArpcode->text(), "D001");
    EXPECT_EQ(form.edtSono->text(), "SO0001");
    EXPECT_FALSE(form.isMarked(form.edtArpcode));
    db::Query& q = form.lineRows();
    ASSERT_EQ(q.recordCount(), 1);
    // The order line's 5.00 discount arrives as xdiscamt, and its net becomes the line total.
    EXPECT_DOUBLE_EQ(q.fieldByName("xdiscamt").asFloat(), 5.00);
    EXPECT_DOUBLE_EQ(q.fieldByName("total").asFloat(), 95.00);
}

TEST_F(DocWindows, CashDebtorDetailsAndOpenOrders)
{
    TfrmSalesdet form(1000905);
    form.show();
    // The cash debtor ticks and locks the cash-sale box and sets the payment type to Cash.
    form.edtArpcode->setText("!CASH");
    form.checkField(form.edtArpcode);
    EXPECT_TRUE(form.chkCashsale->isChecked());
    EXPECT_FALSE(form.chkCashsale->isEnabled());
    EXPECT_EQ(form.cboPaytype->currentText(), "Cash");
    {
        // The cash-debtor dialog is closed with Reject, so the name typed into it never reaches
        // the header.
        TfrmCashdr d;
        d.show();
        EXPECT_EQ(d.windowTitle(), "Changing Cash Debtor Details");
        d.edtCsarpname->setText("Tan");
        emit d.edtCsarpname->textEdited("Tan");
        d.reject();
    }
    EXPECT_TRUE(HeaderList(DocKind::SalesInvoice).fieldByName("csarpname").asString().isEmpty());
    // The hook writes a contact and a phone number into the invoice header and reports OK; the
    // form then shows them in its attention line.
    answer_ = [](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmCashdr") return std::nullopt;
        db::Query& h = HeaderList(DocKind::SalesInvoice);
        h.fieldByName("csarpcp").setAsString("Tan");
        h.fieldByName("csarphp").setAsString("012-3");
        return ui::ModalOk;
    };
    form.cmdCsdata->click();
    EXPECT_EQ(form.edtAttn->text(), "Tan (012-3)");

    // Four orders for the debtor: B and A are open, C is cancelled, D is complete.
    sql("insert into \"order\" (record, date, tranno, arprecno, net, cancelled, complete) values "
        "('B', :d2, 'SO2', :a, 10, False, False), ('A', :d1, 'SO1', :a, 10, False, False), "
        "('C', :d1, 'SO3', :a, 10, True, False), ('D', :d1, 'SO4', :a, 10, False, True)",
        {{"d1", QDate(2024, 4, 1)}, {"d2", QDate(2024, 4, 5)}, {"a", debtor}});
    {
        // Tag 0 is the list for choosing an order. Only the two open orders show, with SO1 first.
        TfrmSohlp list(0);
        list.show();
        EXPECT_EQ(dtaQry3->qryOrder.recordCount(), 2);
        dtaQry3->qryOrder.first();
        EXPECT_EQ(dtaQry3->qryOrder.fieldByName("tranno").asString(), "SO1");
        HelpSelection.clear();
        // Select hands back the current order's record, A.
        list.cmdSelect->click();
        EXPECT_EQ(HelpSelection, "A");
    }
    {
        // Tag 1000995 has no Select button, and activating a row chooses nothing.
        TfrmSohlp ribbon(1000995);
        ribbon.show();
        EXPECT_FALSE(ribbon.cmdSelect->isVisible());
        HelpSelection.clear();
        emit ribbon.grid->rowActivated(0);
        EXPECT_TRUE(HelpSelection.isEmpty());
    }
}

TEST_F(DocWindows, PriceCheckForexAndDocumentTax)
{
    // Quotation Q-1: 3 x 47.50 of item1 at a 10 % discount.
    DocumentSaveRequest qt = request(DocKind::Quotation, "D001", {line(item1, 3, 47.5, SR, 0, 10)}, "Q-1");
    SaveDocument(qt);
    {
        // A price check of ITEM1 over quotations.
        TfrmPricechk p(QStringLiteral("ITEM1"), QStringLiteral("QT"));
        p.show();
        EXPECT_EQ(p.rows().recordCount(), 1);
        EXPECT_EQ(p.grid->model()->headerData(1, Qt::Horizontal).toString(), "Quotation No.");
        // Select All takes the quantity, price and discount together.
        p.cmdAll->click();
        EXPECT_TRUE(p.choice().all);
        EXPECT_DOUBLE_EQ(p.choice().qty, 3);
        EXPECT_DOUBLE_EQ(p.choice().unitp, 47.5);
        EXPECT_DOUBLE_EQ(p.choice().discprct, 10);
    }
    // The shared price-check query's SQL is not left replaced after the dialog closes.
    EXPECT_FALSE(dtaQry->qryPricechk.sqlReplaced());

    // Foreign amounts.
    DocLine l;
    {
        // The foreign amounts of a sale line, written into l when the dialog closes.
        TfrmForex fx(1000950, l);
        fx.show();
        EXPECT_EQ(fx.windowTitle(), "Sale Amount Details In Foreign Currency");
        // Country MY fills in its currency, MYR.
        fx.edtCntrycode->setText("MY");
        fx.checkField(fx.edtCntrycode);
        EXPECT_EQ(fx.edtCurcode->text(), "MYR");
        fx.checkField(fx.edtCurcode);
        // Close refuses a zero amount once a country or currency is set, and then a GST amount
        // above the amount without GST.
        fx.cmdClose->click();
        EXPECT_EQ(prompter_.messages().last(), "Amount cannot be 0.00 when either the country or currency code is entered");
        fx.edtFxamtexgst->setText("5");
        fx.checkField(fx.edtFxamtexgst);
        fx.edtFxamtgst->setText("7");
        fx.checkField(fx.edtFxamtgst);
        fx.cmdClose->click();
        EXPECT_EQ(prompter_.messages().last(), "The GST amount cannot be higher than the amount without GST");
        // 0.123456 is kept to five decimals as 0.12346, and the dialog closes.
        fx.edtFxamtgst->setText("0.123456");
        fx.checkField(fx.edtFxamtgst);
        fx.cmdClose->click();
        EXPECT_FALSE(fx.isVisible());
    }
    EXPECT_GT(l.cntryrecno, 0);
    EXPECT_DOUBLE_EQ(l.fxamtgst, 0.12346);

    // Document tax on a debtors' invoice of 1,000.00.
    TfrmSalesdet form(1000905);
    form.show();
    db::Query& h = HeaderList(DocKind::SalesInvoice);
    {
        // The tax dialog over a 1,000.00 invoice. SR puts 6 %, 60.00, into the header while the
        // dialog is open.
        TfrmGstamt g(1000905, h, 1000.00);
        g.show();
        EXPECT_EQ(g.windowTitle(), "Tax Code And GST Amount For Invoice");
        g.edtTaxcode->setText("SR");
        g.checkField(g.edtTaxcode);
        EXPECT_DOUBLE_EQ(h.fieldByName("htaxamt").asFloat(), 60.00);
        g.setFieldsChanged(false);
        g.reject();
    }
    // Reject puts the header's tax amount and tax code back to 0.
    EXPECT_DOUBLE_EQ(h.fieldByName("htaxamt").asFloat(), 0);
    EXPECT_EQ(h.fieldByName("taxrecno").asInteger(), 0);
    form.setFieldsChanged(false);
}

TEST_F(DocWindows, CreditorsDocumentTaxIsTyped)
{
    TfrmSalesdet form(2001005);
    form.show();
    db::Query& h = HeaderList(DocKind::ApInvoice);
    // A creditors' header tax is typed in, not worked out.
    TfrmGstamt g(2001005);
    g.show();
    // An amount with no tax code is refused.
    g.edtTaxamt->setText("12.34");
    g.checkField(g.edtTaxamt);
    EXPECT_EQ(g.edtTaxamt->toolTip(), "GST amount must be 0.00 if the tax code is blank");
    g.edtTaxcode->setText("TX");
    g.checkField(g.edtTaxcode);
    // Once TX is set, the amount is checked again and taken.
    g.checkField(g.edtTaxamt);
    EXPECT_FALSE(g.isMarked(g.edtTaxamt));
    // Save writes the typed 12.34 and TX into the header.
    ASSERT_TRUE(g.save());
    EXPECT_DOUBLE_EQ(h.fieldByName("htaxamt").asFloat(), 12.34);
    EXPECT_EQ(h.fieldByName("taxrecno").asInteger(), TX);
    form.setFieldsChanged(false);
}

TEST_F(DocWindows, EveryKindOpensAddsAndShowsItsLines)
{
    // Saves one document of each kind, then opens that kind's add window, which is empty, and its
    // display window on the saved document.
    for (const DocumentKindInfo& k : DocumentKinds()) {
        SCOPED_TRACE(k.headerTable);
        const bool creditorKind = IsCreditorKind(k.kind);
        DocLine l = line(item1, 1, 10, 0, creditorKind ? PUR : S);
        // Every line names an invoice, so the kinds whose lines must name one can be saved too.
        l.invno = QStringLiteral("IV-X");
        DocumentSaveRequest r = request(k.kind, creditorKind ? "C001" : "D001", {l}, QStringLiteral("N-1"));
        const DocumentSaveResult saved = SaveDocument(r);
        ASSERT_EQ(saved.outcome, DocumentSaveResult::Saved) << saved.message.toStdString();
        {
            TfrmSalesdet form(k.addTag);
            form.show();
            EXPECT_EQ(form.kind(), k.kind);
            EXPECT_EQ(form.lineRows().recordCount(), 0);
        }
        // Reopened so the header list sees the new row, then located so the display window opens
        // on it.
        db::Query& h = HeaderList(k.kind);
        h.close();
        h.open();
        ASSERT_TRUE(h.locate("record", saved.record));
        TfrmSalesdet form(k.displayTag);
        form.show();
        EXPECT_EQ(form.edtArpcode->text(), creditorKind ? "C001" : "D001");
        EXPECT_EQ(form.lineRows().recordCount(), 1);
        EXPECT_EQ(form.lineRows().fieldByName("code").asString(), "ITEM1");
        // A display window has no Save button.
        EXPECT_FALSE(form.saveButton()->isVisible());
        h.close();
    }
}

TEST_F(DocWindows, AnItemToInvoiceIsWrittenWithItsUserLogRow)
{
    {
        // Tag 1002105 is the line form used on its own, adding an item to invoice later; it asks
        // for the debtor itself.
        TfrmSalesd2 f(1002105);
        f.show();
        EXPECT_EQ(f.windowTitle(), "Adding Items To Invoice (Count: 1)");
        EXPECT_TRUE(f.isMarked(f.edtArpcode));
        EXPECT_TRUE(f.chkDnote->isChecked());
        f.edtArpcode->setText("D001");
        f.checkField(f.edtArpcode);
        // The debtor brings its salesman into the line's context.
        EXPECT_EQ(f.context().salesman, salesman);
        f.edtRef->setText("JOB-1");
        f.edtCode->setText("ITEM1");
        f.checkField(f.edtCode);
        EXPECT_DOUBLE_EQ(ParseAmount(f.edtUnitp->text()), 50);
        ASSERT_TRUE(f.save()) << marks(f);
    }
    // One item2inv row for the debtor at 1 x 50.00, logged as ADD with its reference.
    EXPECT_EQ(count("item2inv"), 1);
    EXPECT_EQ(scalar("select arprecno from item2inv").toInt(), debtor);
    EXPECT_DOUBLE_EQ(scalar("select total from item2inv").toDouble(), 50);
    EXPECT_EQ(scalar("select count(*) from userlog where module='Add Items To Invoice' and action='ADD' and remarks='JOB-1'")
                  .toInt(),
              1);
    // The items query is reopened and placed on the stored item, so the change window (tag
    // 1002110) opens on it.
    db::Query& items = dtaQry3->qryItem2inv;
    items.close();
    items.open();
    items.first();
    {
        TfrmSalesd2 f(1002110);
        f.show();
        EXPECT_EQ(f.edtArpcode->text(), "D001");
        EXPECT_EQ(f.edtCode->text(), "ITEM1");
        f.edtQty->setValue(3);
        f.checkField(f.edtQty);
        ASSERT_TRUE(f.save()) << marks(f);
    }
    items.close();
    // Still one row, now with quantity 3, logged once as CHANGE.
    EXPECT_EQ(count("item2inv"), 1);
    EXPECT_DOUBLE_EQ(scalar("select qty from item2inv").toDouble(), 3);
    EXPECT_EQ(scalar("select count(*) from userlog where module='Change Items To Invoice' and action='CHANGE'").toInt(), 1);
}

// Stored, but the folder could not be synced after the commit: the item is
// said as stored with the engine's note, and Save again on the window's next
// item (blank, refused) stores it neither twice nor its log row.
TEST_F(DocWindows, AnItemToInvoiceStoredButNotYetOnTheDiskIsSaidAsStoredAndSavedOnce)
{
    TfrmSalesd2 f(1002105);
    f.show();
    f.edtArpcode->setText("D001");
    f.checkField(f.edtArpcode);
    f.edtRef->setText("JOB-1");
    f.edtCode->setText("ITEM1");
    f.checkField(f.edtCode);
    // Bundles the save, a reading of the stored state, the state expected (one row, one log entry)
    // and the message expected; runStoredSave gives an empty text when all of them hold.
    const testsupport::StoredSaveCase c{
        "item to invoice", [&] { return f.save(); },
        [&] {
            return scalar("select count(*) from item2inv where ref='JOB-1'").toString() + QStringLiteral(" logged ") +
                   scalar("select count(*) from userlog where module='Add Items To Invoice'").toString();
        },
        QStringLiteral("1 logged 1"), QStringLiteral("The record has been saved.")};
    EXPECT_EQ(testsupport::runStoredSave(c, prompter_).toStdString(), "");
    f.setFieldsChanged(false);
}

TEST_F(DocWindows, APaymentTypeNotInTheListIsAddedThroughItsForm)
{
    TfrmSalesdet form(1000905);
    form.show();
    // The payment-type form is expected with tag 1000305 and opened from this form. The hook adds
    // the typed value, with its code in capitals.
    answer_ = [this](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmAreadet") return std::nullopt;
        EXPECT_EQ(r.tag.value_or(0), 1000305);
        EXPECT_EQ(CodeTableModule, 1000300);
        EXPECT_TRUE(OpenedFromForm);
        sql("insert into paytype (code, name) values (:c, :n)", {{"c", NotInListValue.toUpper()}, {"n", NotInListValue}});
        return ui::ModalOk;
    };
    // Yes to adding the payment type that is not in the list.
    prompter_.answer(ui::Button::Yes);
    emit form.cboPaytype->notInList("Card");
    EXPECT_EQ(prompter_.messages().last(), "Payment type not found. Do you wish to add?");
    // The opened-from-form flag is cleared again after the form closes, and the new type is
    // selected.
    EXPECT_FALSE(OpenedFromForm);
    EXPECT_EQ(form.cboPaytype->currentText(), "Card");
    // No to adding a salesman, so the salesman form is never asked for.
    prompter_.answer(ui::Button::No);
    emit form.cboSprecno->notInList("Nobody");
    EXPECT_EQ(prompter_.messages().last(), "Salesman not found. Do you wish to add?");
    EXPECT_FALSE(opened_.contains("TfrmSpdet:1000105"));
}

TEST_F(DocWindows, AFailedSaveKeepsTheEntriesAndGivesTheNumberBack)
{
    TfrmSalesdet form(1000905);
    form.show();
    form.edtArpcode->setText("D001");
    form.checkField(form.edtArpcode);
    db::Query& q = form.lineRows();
    q.append();
    WriteLine(q, line(item1, 1, 50, SR));
    q.post();
    form.recalcTotals();
    // Any GL insert for the control account aborts with "forced".
    native(QStringLiteral("create trigger fail_control before insert on gledger when new.glrecno=%1 "
                          "begin select raise(abort, 'forced'); end")
               .arg(DCTRL));
    // The save fails, showing the engine's text after the standard message.
    EXPECT_FALSE(form.save());
    EXPECT_EQ(prompter_.messages().last(), "This transaction could not be saved at this time. Please try again later.\nforced");
    // No number is shown, the line is kept, no header is written and the counter is still at 12.
    EXPECT_TRUE(form.edtInvno->text().isEmpty());
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), 12);
    native("drop trigger fail_control");
    // With the trigger gone, the same form saves and takes the number the failed save gave back.
    ASSERT_TRUE(form.save()) << marks(form);
    EXPECT_EQ(scalar("select invno from sales").toString(), "IV00012");
    form.setFieldsChanged(false);
}

// Each way a save can fail, then Save again with the cause gone: one box per
// attempt, of the outcome's kind; nothing of the failed attempt is stored or
// shown (no number, no success message before the commit, the header rows
// still being edited, so that Save checks the fields again); a wait for the
// other workstation says so; the second save stores the invoice once.
TEST_F(DocWindows, AfterEachKindOfFailedSaveTheFormIsAsBeforeAndTheNextSaveStoresItOnce)
{
    // saveFailures lists each way a save can fail, with the box kind, the text and the log entry
    // each should give.
    for (const testsupport::SaveFailure& c :
         testsupport::saveFailures(DocumentSaveFailedMessage(), ui::MessageKind::Warning)) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        // Counts, the next number and the log entries before the attempt.
        const int before = count("sales");
        const int ledgerBefore = count("gledger");
        const int next = scalar("select nextinvno from prefer").toInt();
        testsupport::DiagnosticsLog log(DataDir);
        const int logged = log.entries();
        TfrmSalesdet form(1000905);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kNoLimit));
        form.edtArpcode->setText("D001");
        form.checkField(form.edtArpcode);
        db::Query& q = form.lineRows();
        q.append();
        WriteLine(q, line(item1, 1, 50, SR));
        q.post();
        form.recalcTotals();
        QLabel* status = form.staBar->panel(0);
        const QString ready = status->text();
        struct Paints : QObject {
            QStringList texts;
            // Keeps every paint of the status panel, repeats included.
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint) texts << static_cast<QLabel*>(o)->text();
                return false;
            }
        } paints;
        status->installEventFilter(&paints);
        {
            // The failure is in force only for this save, with sales as its table.
            testsupport::FailedSaves failing(c, DataDir, conn(), "sales");
            EXPECT_FALSE(form.save());
        }
        status->removeEventFilter(&paints);
        // Exactly one box for the failed attempt.
        ASSERT_EQ(prompter_.records().size(), 1) << prompter_.messages().join("|").toStdString();
        const ui::Message shown = prompter_.records().first().message;
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.text, c.message) << shown.text.toStdString();
        EXPECT_EQ(log.entries() - logged, c.logged ? 1 : 0);
        // Only a held lock paints the waiting text.
        EXPECT_EQ(paints.texts.contains(ui::DocumentForm::waitingText()), QString(c.name) == "lock held");
        EXPECT_EQ(status->text(), ready);
        EXPECT_EQ(count("sales"), before);
        EXPECT_EQ(count("gledger"), ledgerBefore);
        EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), next);
        // Nothing of the attempt is shown: no number, the line still there, the count in the title
        // still 1.
        EXPECT_TRUE(form.edtInvno->text().isEmpty());
        EXPECT_EQ(q.recordCount(), 1);
        EXPECT_EQ(form.windowTitle(), "Adding Debtors' Invoices (Count: 1)");

        // The retry, with the failure gone, gives only the success message.
        prompter_.clear();
        ASSERT_TRUE(form.save()) << marks(form) << prompter_.messages().join("|").toStdString();
        EXPECT_EQ(prompter_.messages(), QStringList{"Invoice number successfully assigned"});
        EXPECT_EQ(count("sales"), before + 1);
        // One header with the number the failed attempt did not use, padded to five digits; for
        // example 12 gives IV00012.
        EXPECT_EQ(
            scalar("select count(*) from sales where invno=:n", {{"n", QString("IV%1").arg(next, 5, 10, QChar('0'))}})
                .toInt(),
            1);
        EXPECT_EQ(form.windowTitle(), "Adding Debtors' Invoices (Count: 2)");
        form.setFieldsChanged(false);
    }
}

// Stored, but the folder could not be synced after the commit: the number is
// said, then that the invoice is stored with the engine's note; the form goes
// on to the next invoice and Save again stores nothing twice (the invoice,
// its number, its ledger rows, the stock it moved).
TEST_F(DocWindows, AnInvoiceStoredButNotYetOnTheDiskIsSaidAsStoredAndSavedOnce)
{
    TfrmSalesdet form(1000905);
    form.show();
    form.edtArpcode->setText("D001");
    form.checkField(form.edtArpcode);
    db::Query& q = form.lineRows();
    q.append();
    WriteLine(q, line(item1, 2, 50, SR));
    q.post();
    form.recalcTotals();
    // item1's stock before the save, so the stock the save moves can be measured.
    const double onHandBefore = onHand(item1);
    // Expected after the save and the repeated Save: one invoice IV00012, the counter at 13, GL
    // rows for one invoice, and 2 units moved.
    const testsupport::StoredSaveCase c{
        "invoice", [&] { return form.save(); },
        [&] {
            QStringList numbers;
            for (const auto& row : sql("select invno from sales order by record").rows) numbers << row.value(0).toString();
            return numbers.join(',') + QStringLiteral(" next ") + scalar("select nextinvno from prefer").toString() +
                   QStringLiteral(" ledger ") +
                   scalar("select count(distinct tranrecno) from gledger where trantype='INV'").toString() +
                   QStringLiteral(" moved ") + QString::number(onHandBefore - onHand(item1));
        },
        QStringLiteral("IV00012 next 13 ledger 1 moved 2"), QStringLiteral("The record has been saved.")};
    EXPECT_EQ(testsupport::runStoredSave(c, prompter_).toStdString(), "");
    // The form has moved on to the next invoice.
    EXPECT_EQ(form.windowTitle(), "Adding Debtors' Invoices (Count: 2)");
    form.setFieldsChanged(false);
}

// Creditors' invoices: the only kind with header discount fields.
TEST_F(DocWindows, DisplayMovesThroughTheDocumentsAndTheDiscountFieldsHandOnToTheNavigator)
{
    // Two creditors' invoices: AP-1 is 1 x 50 = 50.00; AP-2 is 2 x 10 + 1 x 5 = 25.00.
    DocumentSaveRequest one = request(DocKind::ApInvoice, "C001", {line(item1, 1, 50, 0, PUR)}, "AP-1");
    DocumentSaveRequest two =
        request(DocKind::ApInvoice, "C001", {line(item1, 2, 10, 0, PUR), line(item2, 1, 5, 0, PUR)}, "AP-2");
    const int first = SaveDocument(one).record;
    const int second = SaveDocument(two).record;
    // Reopened and placed on AP-1, so the display window starts there.
    db::Query& h = HeaderList(DocKind::ApInvoice);
    h.close();
    h.open();
    ASSERT_TRUE(h.locate("record", first));
    TfrmSalesdet form(KindInfo(DocKind::ApInvoice).displayTag);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kNoLimit));
    EXPECT_EQ(form.edtInvno->text(), "AP-1");
    EXPECT_EQ(form.lineRows().recordCount(), 1);

    // Next moves the header list to AP-2 and reloads its lines and totals; First goes back to
    // AP-1.
    form.navigator()->move(ui::RecordNavigator::Move::Next);
    EXPECT_EQ(ui::CurrentRecordOf(h), second);
    EXPECT_EQ(form.edtInvno->text(), "AP-2");
    EXPECT_EQ(form.lineRows().recordCount(), 2);
    EXPECT_DOUBLE_EQ(form.documentTotals().gross, 25.0);
    form.navigator()->move(ui::RecordNavigator::Move::First);
    EXPECT_EQ(form.edtInvno->text(), "AP-1");
    EXPECT_DOUBLE_EQ(form.documentTotals().gross, 50.0);

    // In display mode, focusing either discount field passes the focus on to the navigator.
    // qWait(0) lets the pending focus change run.
    for (QWidget* discount : {static_cast<QWidget*>(form.edtDiscamt), static_cast<QWidget*>(form.edtDiscprct)}) {
        form.cancelButton()->setFocus();
        discount->setFocus();
        QTest::qWait(0);
        EXPECT_TRUE(form.navigator()->hasFocus()) << discount->objectName().toStdString();
    }
    h.close();
}

TEST_F(DocWindows, EscInTheRemarksOrTheLinesClosesTheForm)
{
    // Runs once with the focus in the remarks memo and once in the lines grid.
    for (const bool inMemo : {true, false}) {
        SCOPED_TRACE(inMemo ? "remarks" : "lines");
        TfrmSalesdet form(1000905);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kNoLimit));
        QWidget* target = form.lines()->grid()->view();
        if (inMemo) {
            // Ticking the remarks box puts the focus in the memo.
            form.grpRemarks->findChild<QCheckBox*>("chkRemarks")->setChecked(true);
            target = form.grpRemarks->memo();
            ASSERT_TRUE(target->hasFocus());
            QTest::keyClicks(target, "one");
            QTest::keyClick(target, Qt::Key_Return);  // a new line, not the next field
            QTest::keyClicks(target, "two");
            EXPECT_EQ(form.grpRemarks->text(), "one\ntwo");
            EXPECT_EQ(form.grpRemarks->title(), "Remarks (tab to exit)");
            form.setFieldsChanged(false);
        } else {
            target->setFocus();
        }
        // Esc closes the form from either place.
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(DocWindows, TheDescriptionMemoIsOpenOnlyWhileEditDescIsTicked)
{
    TfrmSalesdet form(1000905);
    form.show();
    form.edtArpcode->setText("D001");
    form.checkField(form.edtArpcode);
    TfrmSalesd2 f(1000950, form.lineContext());
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, testsupport::kNoLimit));
    auto* hint = f.findChild<QLabel*>("lblDesctab");
    ASSERT_NE(hint, nullptr);
    // While Edit Desc is unticked, the memo is closed and the hint hidden.
    EXPECT_FALSE(f.memAdddesc->isEnabled());
    EXPECT_FALSE(hint->isVisible());

    // Ticking opens the memo, gives it the focus and shows the hint.
    f.chkEditdesc->setChecked(true);
    EXPECT_TRUE(f.memAdddesc->isEnabled());
    EXPECT_TRUE(f.memAdddesc->hasFocus());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), "Tab to exit");
    f.memAdddesc->selectAll();
    QTest::keyClicks(f.memAdddesc, "first");
    QTest::keyClick(f.memAdddesc, Qt::Key_Return);
    QTest::keyClicks(f.memAdddesc, "second");
    EXPECT_EQ(f.memAdddesc->toPlainText(), "first\nsecond");

    // Leaving unticks the box and closes the memo again; a blank one is marked.
    f.edtQty->setFocus();
    EXPECT_FALSE(f.chkEditdesc->isChecked());
    EXPECT_FALSE(f.memAdddesc->isEnabled());
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(f.isMarked(f.memAdddesc));
    // A memo left blank while ticked is marked.
    f.chkEditdesc->setChecked(true);
    f.memAdddesc->clear();
    f.edtQty->setFocus();
    EXPECT_TRUE(f.isMarked(f.memAdddesc));
    EXPECT_EQ(f.memAdddesc->toolTip(), "Field cannot be blank");
    testsupport::saveShot(&f, "frmsalesd2_editdesc.png");
}

// F2 in the party and purchase-order fields hands the typed text to the
// lookup and takes the chosen code; the purchase order then replaces what was
// entered.
TEST_F(DocWindows, F2LookupsAndAPurchaseOrderReplacingTheInvoice)
{
    // PO-1: 4 x 12.50 of item2.
    DocumentSaveRequest order = request(DocKind::PurchaseOrder, "C001", {line(item2, 4, 12.5, 0, PUR)}, "PO-1");
    const int po = SaveDocument(order).record;
    QStringList asked;
    // Records each lookup as "code:typed text". 9800050 answers C001, 9000285 answers PO-1, and
    // any other code gets no choice.
    ui::setLookupRunner([&asked](int Code, const QString& Typed) {
        asked << QString::number(Code) + ":" + Typed;
        if (Code == 9800050) return ui::LookupChoice{true, QStringLiteral("C001")};
        if (Code == 9000285) return ui::LookupChoice{true, QStringLiteral("PO-1")};
        return ui::LookupChoice{};
    });
    TfrmSalesdet form(KindInfo(DocKind::ApInvoice).addTag);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kNoLimit));

    // F2 in the PO field before a creditor is accepted gives a message and runs no lookup.
    QTest::keyClick(form.edtQuoteno, Qt::Key_F2);
    EXPECT_EQ(prompter_.messages().value(0), "Creditor's code is not valid");
    EXPECT_TRUE(asked.isEmpty());

    form.edtArpcode->setText("C0");
    // F2 in the party field hands over the typed C0 and takes back C001.
    QTest::keyClick(form.edtArpcode, Qt::Key_F2);
    EXPECT_EQ(form.edtArpcode->text(), "C001");
    form.checkField(form.edtArpcode);
    EXPECT_FALSE(form.isMarked(form.edtArpcode)) << marks(form);
    QTest::keyClick(form.edtQuoteno, Qt::Key_F2);
    EXPECT_EQ(form.edtQuoteno->text(), "PO-1");
    // The PO lookup is run with empty text.
    EXPECT_EQ(asked, QStringList({"9800050:C0", "9000285:"}));

    db::Query& q = form.lineRows();
    q.append();
    // A line that the purchase order must replace.
    WriteLine(q, line(item1, 1, 50, 0, PUR));
    q.post();
    prompter_.answer(ui::Button::Yes);
    form.cmdQuote->click();
    EXPECT_EQ(prompter_.messages().last(),
              "Are you sure you want to REPLACE the invoice data with the purchase order data?");
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("stkrecno").asInteger(), item2);
    // Only the order's line is left: 4 x 12.50 = 50.00.
    EXPECT_DOUBLE_EQ(form.documentTotals().gross, 50.0);
    form.edtInvno->setText("SUPP-INV-1");
    form.checkField(form.edtInvno);
    ASSERT_TRUE(form.save()) << marks(form) << prompter_.messages().join("|").toStdString();
    // The invoice links to the order, and its line is stored.
    EXPECT_EQ(scalar("select porecno from apinv").toInt(), po);
    EXPECT_EQ(scalar("select count(*) from apinv2 where stkrecno=:s", {{"s", item2}}).toInt(), 1);
}

TEST_F(DocWindows, AnItemsOwnSalesAccountOpensItsInvoiceLines)
{
    // A new account INSTALL becomes item1's sales account and item2's purchase account.
    const int installation = account("INSTALL", "PL");
    sql("update stokdat set salerecno=:g where record=:r", {{"g", installation}, {"r", item1}});
    sql("update stokdat set purrecno=:g where record=:r", {{"g", installation}, {"r", item2}});
    const struct {
        DocKind kind;
        const char* party;
        const char* code;
        const char* account;
    } cases[] = {
        {DocKind::SalesInvoice, "D001", "ITEM1", "INSTALL"},  // the item's sales account
        {DocKind::SalesInvoice, "D001", "ITEM2", "SALES"},    // none of its own: the preference's
        {DocKind::ApInvoice, "C001", "ITEM2", "INSTALL"},     // the item's purchase account
        {DocKind::ApInvoice, "C001", "ITEM1", "PURCHASES"},   // its sales account is no purchase account
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TfrmSalesdet form(KindInfo(c.kind).addTag);
        form.show();
        form.edtArpcode->setText(c.party);
        form.checkField(form.edtArpcode);
        TfrmSalesd2 f(KindInfo(c.kind).lineAddTag, form.lineContext());
        f.show();
        f.edtCode->setText(c.code);
        f.checkField(f.edtCode);
        // The line's account is the item's own account for the document's side, or the
        // preference's account when the item has none for that side.
        EXPECT_EQ(f.edtGlcode->text(), c.account);
        f.edtUnitp->setValue(10);
        f.checkField(f.edtUnitp);
        ASSERT_TRUE(f.save()) << marks(f);
        // The stored line carries the record of the account shown.
        EXPECT_EQ(form.lineRows().fieldByName("glrecno").asInteger(),
                  scalar("select record from glac where glcode=:c", {{"c", c.account}}).toInt());
        // The next line keeps the item, and with it the item's account.
        EXPECT_EQ(f.edtCode->text(), c.code);
        EXPECT_EQ(f.edtGlcode->text(), c.account);
    }
}

TEST_F(DocWindows, ACreditNoteLineOnAnInvoiceChosenWithF2TakesItsDateAndLine)
{
    // IV-7: 4 x 12.50 of item2, dated 2024-04-01.
    DocumentSaveRequest inv = request(DocKind::SalesInvoice, "D001", {line(item2, 4, 12.5, SR)}, "IV-7");
    inv.header.date = QDate(2024, 4, 1);
    totals(inv);
    ASSERT_EQ(SaveDocument(inv).outcome, DocumentSaveResult::Saved);
    // Lookup 9000355 answers IV-7.
    ui::setLookupRunner([](int Code, const QString&) {
        return Code == 9000355 ? ui::LookupChoice{true, QStringLiteral("IV-7")} : ui::LookupChoice{};
    });
    LineOfDebtorsDocument open(DocKind::ArCreditNote);
    TfrmSalesdet& form = open.form;
    TfrmSalesd2& f = open.line;
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, testsupport::kNoLimit));
    // F2 in the invoice field takes IV-7 and its date, which clears the date's mark.
    QTest::keyClick(f.edtInvno, Qt::Key_F2);
    EXPECT_EQ(f.edtInvno->text(), "IV-7");
    EXPECT_EQ(f.datInvdate->date(), QDate(2024, 4, 1));
    EXPECT_FALSE(f.isMarked(f.datInvdate));
    // The item is typed after the invoice: its line on the invoice fills in.
    f.edtCode->setText("ITEM2");
    f.checkField(f.edtCode);
    EXPECT_DOUBLE_EQ(ParseAmount(f.edtUnitp->text()), 12.50);
    EXPECT_DOUBLE_EQ(ParseAmount(f.edtQty->text()), 4);
    EXPECT_EQ(f.edtTaxcode->text(), "SR");
    // The invoice line's values: 4 x 12.50 = 50.00, plus 6 % tax of 3.00, gives 53.00, on the
    // sales-returns account.
    EXPECT_DOUBLE_EQ(ParseAmount(f.edtNet->text()), 53.00);
    EXPECT_EQ(f.edtGlcode->text(), "SALESRET");
    ASSERT_TRUE(f.save()) << marks(f);
    EXPECT_EQ(form.lineRows().fieldByName("invdate").asDate(), QDate(2024, 4, 1));
    EXPECT_DOUBLE_EQ(form.lineRows().fieldByName("unitp").asFloat(), 12.50);
}

// The price check of a line lists the line's item from the documents of its
// own kind (quotations for a quotation, invoices for a note) and "Select All
// Amounts" fills the line.
TEST_F(DocWindows, ThePriceCheckOfALineListsItsItemAndFillsTheLine)
{
    DocumentSaveRequest qt = request(DocKind::Quotation, "D001", {line(item1, 3, 47.5, SR, 0, 10)}, "Q-1");
    DocumentSaveRequest inv =
        request(DocKind::SalesInvoice, "D001", {line(item1, 2, 49, SR), line(item2, 1, 12.5, SR)}, "IV-9");
    ASSERT_EQ(SaveDocument(qt).outcome, DocumentSaveResult::Saved);
    ASSERT_EQ(SaveDocument(inv).outcome, DocumentSaveResult::Saved);
    // The line form builds the price check itself; every other window is closed.
    ui::setWindowHook([](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass == "TfrmPricechk") return std::nullopt;
        return ui::ModalCancel;
    });
    Settings[slot::ModeWord] = QStringLiteral("DC");  // the manager's word
    const struct {
        DocKind kind;
        const char* numberCaption;
        const char* number;
        double qty, unitp, discprct;
    } cases[] = {
        {DocKind::Quotation, "Quotation No.", "Q-1", 3, 47.5, 10},
        {DocKind::ArCreditNote, "Invoice No.", "IV-9", 2, 49, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numberCaption);
        LineOfDebtorsDocument open(c.kind);
        TfrmSalesd2& f = open.line;
        f.edtCode->setText("ITEM1");
        f.checkField(f.edtCode);
        QString caption;
        QStringList numbers;
        // Runs once the price check's own event loop turns. It reads the number column's caption
        // and the numbers listed, then clicks Select All on the first row.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* check = qobject_cast<TfrmPricechk*>(w);
                if (!check || !check->isVisible()) continue;
                caption = check->grid->model()->headerData(1, Qt::Horizontal).toString();
                // Reads the number column of every row in the price check.
                for (check->rows().first(); !check->rows().eof(); check->rows().next())
                    numbers << check->rows().fieldByName("invno").asString();
                check->rows().first();
                check->cmdAll->click();
            }
        });
        // Opens the price check; the timer above handles it.
        f.spdCheck->click();
        EXPECT_EQ(caption, c.numberCaption);
        EXPECT_EQ(numbers, QStringList{c.number});
        // Select All has copied the document's quantity, price and discount into the line.
        EXPECT_DOUBLE_EQ(ParseAmount(f.edtQty->text()), c.qty);
        EXPECT_DOUBLE_EQ(ParseAmount(f.edtUnitp->text()), c.unitp);
        EXPECT_DOUBLE_EQ(ParseAmount(f.edtDiscprct->text()), c.discprct);
    }
}

// "Lookup Invoice" of a note's line lists the party's invoices that hold the
// line's item; the chosen one's line fills the note's line, and the
// manager's word is as it was.
TEST_F(DocWindows, LookupInvoiceListsThePartysInvoicesHoldingTheItem)
{
    DocumentSaveRequest inv = request(DocKind::SalesInvoice, "D001", {line(item2, 4, 12.5, SR)}, "IV-7");
    inv.header.date = QDate(2024, 4, 1);
    totals(inv);
    ASSERT_EQ(SaveDocument(inv).outcome, DocumentSaveResult::Saved);
    // IV-8 holds only item1, so it must not be listed.
    DocumentSaveRequest without = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50, SR)}, "IV-8");
    ASSERT_EQ(SaveDocument(without).outcome, DocumentSaveResult::Saved);
    Settings[slot::ModeWord] = QStringLiteral("DC");
    QString title;
    QStringList listed;
    // The runner describes lookup 9000375, runs its SQL to collect the numbers listed, hands back
    // the invoice date, and answers IV-7.
    ui::setLookupRunner([&](int Code, const QString&) {
        if (Code != 9000375) return ui::LookupChoice{};
        const LookupList l = DescribeLookup(Code);
        title = l.title;
        for (const db::Row& r : cdata::select(l.sql, l.params).rows) listed << r.value(0).toString();
        Settings[slot::LookupText] = QDate(2024, 4, 1);  // the dialog hands back the chosen invoice's date
        return ui::LookupChoice{true, QStringLiteral("IV-7")};
    });
    LineOfDebtorsDocument open(DocKind::ArCreditNote);
    TfrmSalesd2& f = open.line;
    f.edtCode->setText("ITEM2");
    f.checkField(f.edtCode);
    // Lookup Invoice with ITEM2 typed.
    f.cmdInv->click();
    EXPECT_EQ(title, "Selection Of Debtors' Invoice Numbers With Stock Code ITEM2");
    EXPECT_EQ(listed, QStringList{"IV-7"});
    EXPECT_EQ(f.edtInvno->text(), "IV-7");
    EXPECT_EQ(f.datInvdate->date(), QDate(2024, 4, 1));
    EXPECT_DOUBLE_EQ(ParseAmount(f.edtQty->text()), 4);
    EXPECT_DOUBLE_EQ(ParseAmount(f.edtUnitp->text()), 12.50);
    // The manager's word DC is back after the lookup.
    EXPECT_EQ(Settings[slot::ModeWord].toString(), "DC");
}

// F2 in the quotation or order field lists the typed party's documents only,
// whatever party an earlier window left for the look-ups.
TEST_F(DocWindows, TheQuotationAndOrderLookupsListTheTypedPartysDocuments)
{
    // A second debtor and a second creditor, each with a document of its own.
    const int otherDebtor = party("ardata", "D002", "Kedai Lain");
    const int otherCreditor = party("apdata", "C002", "Syarikat Lain");
    // One quotation or order for each of the four parties.
    for (const auto& [kind, code, number] : {std::tuple{DocKind::Quotation, "D001", "Q-1"},
                                             {DocKind::Quotation, "D002", "Q-2"},
                                             {DocKind::PurchaseOrder, "C001", "PO-1"},
                                             {DocKind::PurchaseOrder, "C002", "PO-2"}}) {
        DocumentSaveRequest r = request(kind, code, {line(item1, 1, 50, 0)}, number);
        ASSERT_EQ(SaveDocument(r).outcome, DocumentSaveResult::Saved);
    }
    const struct {
        DocKind kind;
        const char* party;
        int earlierParty;
        const char* listed;
    } cases[] = {
        {DocKind::SalesInvoice, "D001", otherDebtor, "Q-1"},
        {DocKind::ApInvoice, "C001", otherCreditor, "PO-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.party);
        QStringList listed;
        // Collects every number the lookup's SQL lists and chooses nothing.
        ui::setLookupRunner([&listed](int Code, const QString&) {
            const LookupList l = DescribeLookup(Code);
            for (const db::Row& r : cdata::select(l.sql, l.params).rows) listed << r.value(0).toString();
            return ui::LookupChoice{};
        });
        // An earlier party is left in Settings, and the lookup must not use it.
        Settings[slot::PartyRecNo] = c.earlierParty;
        TfrmSalesdet form(KindInfo(c.kind).addTag);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kNoLimit));
        form.edtArpcode->setText(c.party);
        form.checkField(form.edtArpcode);
        // F2 after the party is accepted lists only that party's document.
        QTest::keyClick(form.edtQuoteno, Qt::Key_F2);
        EXPECT_EQ(listed, QStringList{c.listed});
    }
}
