// The consignment manager, document and line windows offscreen.

#include "core/dtaqry3.h"
#include "documents/forms/frmcsn.h"
#include "documents/forms/frmcsndet.h"
#include "documents/forms/frmcsndet2.h"
#include "documents/forms/registerdocumentforms.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/statusbar.h"
#include "tests/documents/consignmentfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/paintedtexts.h"
#include "tests/support/saveoutcomes.h"
#include "tests/support/shots.h"
#include "tests/support/storedsaves.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

// Runs the consignment windows with every access check passing and a window hook in place of child
// windows. Each request is recorded in opened_ as class:tag (tag 0 when absent) and answered by
// answer_ when a test sets it, otherwise with ModalCancel.
class ConsignmentFormsTest : public ConsignmentFixture {
protected:
    void SetUp() override
    {
        ConsignmentFixture::SetUp();
        CurrentUserRecNo = 1;
        ui::setAccessCheck([](int) { return true; });
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            if (answer_) return answer_(r);
            return ui::ModalCancel;
        });
    }
    // The hook and the access check are removed before the base teardown runs.
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        ConsignmentFixture::TearDown();
    }
    // Caption of a grid's horizontal header column, read from the grid's model.
    QString header(ui::Grid* g, int column) { return g->model()->headerData(column, Qt::Horizontal).toString(); }
    QStringList opened_;
    std::function<std::optional<int>(const ui::WindowRequest&)> answer_;
};

TEST_F(ConsignmentFormsTest, ManagerByKind)
{
    // Expected look of the manager for each tag: caption, party column header, whether column 5
    // shows, whether the grid has seven columns, the Add and Validate captions, and which of
    // Change, Print and Generate Invoice are visible.
    struct Case {
        int tag;
        const char* caption;
        const char* party;
        bool printed, invoice;
        const char* add;
        const char* validate;
        bool change, print, genInv;
    };
    // Only creditor consignment sales swap Add and Validate for Extract and Assign and hide
    // Change. Only debtor sales show Generate Invoice and the seventh column.
    const Case cases[] = {
        {1002300, "Manage Debtor Consignment Sales", "Debtor", true, true, "&Add", "&Validate", true, true, true},
        {1002400, "Manage Debtor Consignment Returns", "Debtor", false, false, "&Add", "&Validate", true, false, false},
        {2000100, "Manage Creditor Consignment Receipts", "Creditor", false, false, "&Add", "&Validate", true, false, false},
        {2000200, "Manage Creditor Consignment Sales", "Creditor", true, false, "&Extract", "A&ssign", false, true, false},
        {2000300, "Manage Creditor Consignment Returns", "Creditor", true, false, "&Add", "&Validate", true, true, false},
    };
    // A query another window holds open stays open after the manager closes.
    dtaQry3->qryTaxcode.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const bool debtor = QString(c.party) == "Debtor";
        // Debtor tags read ardata, creditor tags apdata.
        db::Query& party = debtor ? dtaQry3->qryArdata : dtaQry3->qryApdata;
        TfrmCsn form(c.tag);
        form.show();
        // Showing the manager opens the party, preferences, account and stock queries.
        for (db::Query* q : std::initializer_list<db::Query*>{&party, &dtaQry3->qryPrefer, &dtaQry3->qryGlac, &dtaQry3->qryStokdat})
            EXPECT_TRUE(q->active());
        EXPECT_EQ(form.windowTitle(), c.caption);
        EXPECT_EQ(header(form.grdList, 2), c.party);
        EXPECT_EQ(!form.grdList->view()->isColumnHidden(5), c.printed);
        EXPECT_EQ(form.grdList->model()->columnCount() == 7, c.invoice);
        EXPECT_EQ(form.cmdAdd->text(), c.add);
        EXPECT_EQ(form.cmdValidate->text(), c.validate);
        EXPECT_EQ(form.cmdChange->isVisible(), c.change);
        EXPECT_EQ(form.cmdPrint->isVisible(), c.print);
        EXPECT_EQ(form.cmdGenInv->isVisible(), c.genInv);
        form.reject();
        // Rejecting the manager closes those same four queries.
        for (db::Query* q : std::initializer_list<db::Query*>{&party, &dtaQry3->qryPrefer, &dtaQry3->qryGlac, &dtaQry3->qryStokdat})
            EXPECT_FALSE(q->active());
        // qryTaxcode was opened before the manager, so the manager leaves it open.
        EXPECT_TRUE(dtaQry3->qryTaxcode.active());
    }
    dtaQry3->qryTaxcode.close();
}

TEST_F(ConsignmentFormsTest, FilterDateStartsInJanuaryAndIsKept)
{
    {
        TfrmCsn form(1002300);
        form.show();
        // With no stored filter date, the filter starts on 1 January of the real clock's year, not
        // ProgramDate's.
        EXPECT_EQ(form.datFilter->date(), QDate(QDate::currentDate().year(), 1, 1));
        form.datFilter->setDate(QDate(2025, 6, 1));
        // setDate alone does not emit editingFinished, which Qt sends on Return or loss of focus.
        // The signal is emitted by hand to stand for the user ending the edit.
        emit form.datFilter->editingFinished();
        form.reject();
    }
    // The chosen date is written to prefer.csnsaledate as ISO text.
    EXPECT_EQ(scalar("select csnsaledate from prefer").toString(), "2025-06-01");
    // A new manager reads the stored date back in its constructor, before it is shown.
    TfrmCsn again(1002300);
    EXPECT_EQ(again.datFilter->date(), QDate(2025, 6, 1));
    again.reject();
}

// The list is read again on the window's thread: its text is painted at
// once, and the bar is back to its ready text afterwards.
TEST_F(ConsignmentFormsTest, RefreshingIsPaintedWhileTheListIsReadAgain)
{
    TfrmCsn form(1002300);
    form.show();
    // Waits until the window is exposed, so that painting can happen during the refresh.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kNoLimit));
    {
        // Collects every text painted on panel 0 while this block lasts.
        testsupport::PaintedTexts painted(form.StatusBar1->panel(0));
        form.refresh(0);
        // Exactly one text is painted while the refresh runs.
        EXPECT_EQ(painted.texts, QStringList{"Refreshing..."});
    }
    // Once the refresh is over, the panel text is empty.
    EXPECT_EQ(form.StatusBar1->panelText(0), "");
    form.reject();
}

TEST_F(ConsignmentFormsTest, EmptyListOnlyAdds)
{
    // The fixture stores no sales, so the list from this date is empty.
    sql("update prefer set csnsaledate='2026-01-01'");
    TfrmCsn form(1002300);
    form.show();
    // On an empty list none of these buttons opens a window or shows a message.
    for (QPushButton* b : {form.cmdChange, form.cmdDisplay, form.cmdCancelTran, form.cmdDelete, form.cmdLock,
                           form.cmdValidate, form.cmdList, form.cmdPrint, form.cmdGenInv})
        b->click();
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_TRUE(prompter_.messages().isEmpty());
    form.cmdAdd->click();
    // Add opens the document window with 1002305, the tag the sale-adding tests use.
    EXPECT_EQ(opened_, QStringList{"TfrmCsndet:1002305"});
    form.reject();
}

TEST_F(ConsignmentFormsTest, ManagerRefusesLockedDocumentsAndLocksWithAQuestion)
{
    sql("update prefer set csnretndate='2026-01-01'");
    // One return of 1 unit of A against CSN0001; it is the only row the manager lists.
    const int r = storeDoc("csnretn", "csnretn2", "RT1", {{stkA, csn1, 1}});
    TfrmCsn form(1002400);
    form.show();
    ASSERT_EQ(form.currentRecord(), r);
    // The Yes answer is queued before Lock asks its question.
    prompter_.answer(ui::Button::Yes);
    form.cmdLock->click();
    EXPECT_EQ(prompter_.messages().value(0), "Are you sure you want to LOCK this transaction?");
    // Lock writes the locked flag on the stored return.
    EXPECT_TRUE(scalar("select locked from csnretn").toBool());
    form.cmdDelete->click();
    EXPECT_EQ(prompter_.messages().value(1), "Locked transactions cannot be deleted");
    form.cmdChange->click();
    EXPECT_EQ(prompter_.messages().value(2), "Locked transactions cannot be changed");
    // Neither refusal removed the return.
    EXPECT_EQ(count("csnretn"), 1);
    form.cmdValidate->click();
    // Validation runs on the window's job runner, so the test waits for it to end before reading
    // messages.
    form.waitForValidation();
    EXPECT_EQ(prompter_.messages().value(3), "Validation completed without errors");
    // A zero quantity on the line gives exactly one body error.
    sql("update csnretn2 set qty=0");
    form.cmdValidate->click();
    form.waitForValidation();
    EXPECT_EQ(prompter_.messages().value(4), "Validation completed WITH 1 error");
    EXPECT_EQ(form.lblValerror->text(), "Error(s) found in body section");
    EXPECT_EQ(form.StatusBar1->panelText(0), "");
    // After validation, the status text and the progress gauge are reset.
    EXPECT_EQ(form.Gauge->value(), 0);

    // An engine failure is not a count of errors: its message, logged, and
    // the window usable again. (The walk writes through a connection of its
    // own: the failure is a trigger of the file.)
    testsupport::DiagnosticsLog log(DataDir);
    // The trigger aborts every update of csnretn2, so the validation walk fails when it writes its
    // finding to the line.
    native("create trigger failwalk before update on csnretn2 begin select raise(abort, 'injected engine failure'); end");
    form.cmdValidate->click();
    form.waitForValidation();
    // The trigger is dropped right away so the statements that follow in this test are not
    // affected.
    native("drop trigger failwalk");
    EXPECT_EQ(prompter_.messages().value(5), "injected engine failure");
    // The failure adds exactly one log entry.
    EXPECT_EQ(log.entries(), 1);
    EXPECT_TRUE(form.isEnabled());
    form.reject();
}

// Validate walks the list on the window's job runner: until its end has
// been handled the window is disabled and neither Esc, the close box nor
// Close ends it; the count comes after the walk. A failure midway (a
// trigger refusing one document's finding) changes no finding: those
// written before it go back with it, the old ones stay.
TEST_F(ConsignmentFormsTest, ValidateRunsOnTheJobRunnerAndAFailureMidwayChangesNoFinding)
{
    // Counts the diagnostics log entries written from this point on.
    testsupport::DiagnosticsLog log(DataDir);
    sql("update prefer set csnsaledate='2026-01-01'");
    QVector<int> docs;
    // Odd numbers get quantity 0 and even numbers get 1, so S1, S3 and S5 are wrong and the first
    // run finds 3 errors.
    for (int i = 1; i <= 6; ++i)
        docs << storeDoc("csnsale", "csnsale2", QStringLiteral("S%1").arg(i), {{stkA, csn1, i % 2 ? 0.0 : 1.0}});
    TfrmCsn form(1002300);
    form.show();
    ASSERT_EQ(form.list().recordCount(), 6);
    form.cmdValidate->click();
    // Right after the click, the walk is still running.
    ASSERT_TRUE(form.validating());
    EXPECT_FALSE(form.isEnabled());
    // Esc, the close box and reject are all tried while the walk runs; none of them hides the
    // window.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &esc);
    form.close();
    form.reject();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(prompter_.messages().isEmpty()) << "the count comes after the walk";
    form.waitForValidation();
    EXPECT_FALSE(form.validating());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(prompter_.messages(), QStringList{"Validation completed WITH 3 errors"});
    // One text made of every header's tranno=valerror and every line's salerecno=valerror, used to
    // compare findings before and after a run.
    const auto findings = [&] {
        QStringList out;
        for (const auto& row : sql("select tranno, valerror from csnsale order by record").rows)
            out << row.value(0).toString() + "=" + row.value(1).toString();
        for (const auto& row : sql("select salerecno, valerror from csnsale2 order by record").rows)
            out << row.value(0).toString() + "=" + row.value(1).toString();
        return out.join(',');
    };
    const QString found = findings();
    EXPECT_EQ(scalar("select count(*) from csnsale where valerror<>''").toInt(), 3);

    // Every document is wrong now; the fifth one's finding is refused.
    sql("update csnsale2 set qty=0");
    // docs[4] is S5. The trigger aborts only when S5 is given a non-empty finding, which the
    // second run does because every quantity is now 0.
    native(QStringLiteral("create trigger failwalk before update of valerror on csnsale when new.record=%1 and "
                          "new.valerror<>'' begin select raise(abort, 'injected engine failure'); end")
               .arg(docs[4]));
    prompter_.clear();
    form.cmdValidate->click();
    form.waitForValidation();
    native("drop trigger failwalk");
    EXPECT_EQ(prompter_.messages(), QStringList{"injected engine failure"});
    EXPECT_EQ(log.entries(), 1);
    // The failed run leaves every finding as the first run left it: findings written before the
    // failure are undone, and S5 keeps its old one.
    EXPECT_EQ(findings(), found);

    // A second run completes.
    prompter_.clear();
    form.cmdValidate->click();
    form.waitForValidation();
    // With the trigger gone, all six documents are found wrong.
    EXPECT_EQ(prompter_.messages(), QStringList{"Validation completed WITH 6 errors"});
    form.close();
    // Once no walk is running, close hides the window.
    EXPECT_FALSE(form.isVisible()) << "closes once the walk has ended";
}

TEST_F(ConsignmentFormsTest, NewSaleWithTwoLinesThroughTheLineForm)
{
    TfrmCsndet doc(1002305);
    doc.show();
    // The count in the title goes up by one for each document saved in this opening, as checked at
    // the end.
    EXPECT_EQ(doc.windowTitle(), "Adding Debtor Consignment Sales (Count: 1)");
    doc.edtArpcode->setText("D1");
    // checkField runs the field's validation and returns whether it passed; on failure the message
    // is in the field's tooltip, which the asserts below print.
    ASSERT_TRUE(doc.checkField(doc.edtArpcode));
    // The typed number is not kept: the save draws CSNS00001 in its place.
    doc.edtTranno->setText("MINE");
    {
        // With the document as parent, each saved line is added to the document's working lines.
        TfrmCsndet2 line(1002345, &doc);
        line.show();
        EXPECT_EQ(line.windowTitle(), "Adding Debtor Consignment Sale Details (Count: 1)");
        // A new line starts at quantity 1.00.
        EXPECT_EQ(line.edtQty->text(), "1.00");
        line.edtCode->setText("A");
        line.edtCsnno->setText("CSN0001");
        line.edtQty->setText("3");
        ASSERT_TRUE(line.checkField(line.edtCode)) << line.edtCode->toolTip().toStdString();
        ASSERT_TRUE(line.checkField(line.edtCsnno)) << line.edtCsnno->toolTip().toStdString();
        ASSERT_TRUE(line.checkField(line.edtQty));
        // 3 at 10.005 is 30.015, shown as 30.02; 6 % tax gives 1.80, and the net is 31.82. The tax
        // code and account come from CSN0001's line for stock A.
        EXPECT_EQ(line.lblGross->text(), "30.02");
        EXPECT_EQ(line.lblTax->text(), "1.80");
        EXPECT_EQ(line.lblNet->text(), "31.82");
        EXPECT_EQ(line.lblTaxcode->text(), "SR");
        EXPECT_EQ(line.lblGlcode->text(), "500");
        testsupport::saveShot(&line, "frmcsndet2.png");
        // After a save the line form stays open for the next line, and its title count goes up.
        ASSERT_TRUE(line.save());
        // The same stock from the other delivery is accepted, the same
        // delivery again refused.
        EXPECT_EQ(line.windowTitle(), "Adding Debtor Consignment Sale Details (Count: 2)");
        line.edtCode->setText("A");
        line.edtCsnno->setText("CSN0001");
        // A on CSN0001 is already a line of this document.
        EXPECT_FALSE(line.checkField(line.edtCsnno));
        EXPECT_EQ(line.edtCsnno->toolTip(), "Duplicate stock code and consignment number found");
        line.edtCsnno->setText("CSN0002");
        EXPECT_TRUE(line.checkField(line.edtCsnno));
        // Entering the stock or number field of a new line selects its text.
        for (QLineEdit* e : {static_cast<QLineEdit*>(line.edtCode), static_cast<QLineEdit*>(line.edtCsnno)}) {
            e->deselect();
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(e, &in);
            // Lets the events posted by focus handling run before the selection is read.
            QApplication::processEvents();
            EXPECT_EQ(e->selectedText(), e->text()) << e->objectName().toStdString();
        }
        // An empty quantity passes and falls back to 1.00. The second line is therefore 1 of A
        // from CSN0002: 10.00 plus 0.60 tax, or 10.60.
        line.edtQty->setText("");
        EXPECT_TRUE(line.checkField(line.edtQty));
        EXPECT_EQ(line.edtQty->text(), "1.00");
        ASSERT_TRUE(line.checkField(line.edtCode));
        ASSERT_TRUE(line.save());
        line.setFieldsChanged(false);
        line.reject();
    }
    ASSERT_EQ(doc.workingLines().size(), 2);
    testsupport::saveShot(&doc, "frmcsndet.png");
    // Cleared so that a positive value after the save can only have come from this save.
    Settings[slot::SavedRecNo] = 0;
    {
        // The drawn number is shown in lime while its message is up.
        struct Peek : ui::ScriptedPrompter {
            std::function<void()> seen;
            ui::Button message(const ui::Message& m) override
            {
                seen();
                return ui::ScriptedPrompter::message(m);
            }
        } peek;
        QString numberLook, number;
        peek.seen = [&] {
            numberLook = doc.edtTranno->styleSheet();
            number = doc.edtTranno->text();
        };
        // peek is the prompter for this block only.
        ui::PrompterScope scope(&peek);
        ASSERT_TRUE(doc.save());
        EXPECT_EQ(peek.messages().value(0), "Consignment sale number assigned successfully");
        EXPECT_EQ(number, "CSNS00001");
        EXPECT_TRUE(numberLook.contains("background-color: lime")) << numberLook.toStdString();
        // Once the message has gone, the field no longer has the lime background.
        EXPECT_FALSE(doc.edtTranno->styleSheet().contains("lime"));  // the next document
    }
    const qint64 rec = Settings[slot::SavedRecNo].toLongLong();
    EXPECT_GT(rec, 0);
    EXPECT_EQ(scalar("select tranno from csnsale where record=:r", {{"r", rec}}).toString(), "CSNS00001");
    EXPECT_EQ(scalar("select count(*) from csnsale2 where salerecno=:r", {{"r", rec}}).toInt(), 2);
    // The stored line totals are the two nets: 31.82 and 10.60.
    EXPECT_DOUBLE_EQ(num("select sum(total) from csnsale2 where salerecno=:r", {{"r", rec}}), 31.82 + 10.60);
    // The form is ready for the next document.
    EXPECT_EQ(doc.windowTitle(), "Adding Debtor Consignment Sales (Count: 2)");
    // The working lines are emptied for the next document.
    EXPECT_TRUE(doc.workingLines().isEmpty());
}

// A receipt holds each stock on one line, a sale or return each stock once
// per delivery or receipt, whichever opening of the line form added the
// lines and whether the document is saved yet or not: the line form refuses
// the repeat after a line saved in the same opening and in a later opening;
// a line changed keeps its own stock; the document's save refuses lines
// that repeat a stock, marking them and writing nothing.
TEST_F(ConsignmentFormsTest, AStockStandsOnceOnTheDocumentsLines)
{
    // Makes A a creditor consignment item too, so receipts have two stocks to choose from.
    sql("update stokdat set iscsnc=True where record=:a", {{"a", stkA}});  // a second creditors' item
    struct Typed {
        const char* code;
        const char* csn;
    };
    // For each case: the tags of the document form and of the line form for adding and for
    // changing, the party and number typed, and what is typed on each line.
    struct Case {
        int docTag, lineAdd, lineChange;
        const char* party;
        const char* number;  // typed: receipts
        Typed first, other;  // two lines that may stand together
        Typed repeat;        // refused while the first stands
        QString refusal;
    };
    const QString perCsn = "Duplicate stock code and consignment number found";
    // Receipts refuse a stock that is already on any line; sales and creditor returns refuse it
    // only on the same delivery or receipt.
    const Case cases[] = {
        {2000105, 2000140, 2000145, "C1", "R9", {"X", ""}, {"A", ""}, {"X", ""}, "Duplicate stock code found"},
        {1002305, 1002345, 1002350, "D1", "", {"A", "CSN0001"}, {"A", "CSN0002"}, {"A", "CSN0001"}, perCsn},
        {2000305, 2000345, 2000350, "C1", "", {"X", "R1"}, {"X", "R2"}, {"X", "R1"}, perCsn},
    };
    // Types a line: the message of the field refusing it, empty when none does.
    const auto type = [](TfrmCsndet2& f, const Typed& t) -> QString {
        f.edtCode->setText(t.code);
        f.edtCsnno->setText(t.csn);
        if (!f.checkField(f.edtCode)) return f.edtCode->toolTip();
        if (*t.csn && !f.checkField(f.edtCsnno)) return f.edtCsnno->toolTip();
        return {};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.docTag);
        TfrmCsndet doc(c.docTag);
        doc.show();
        doc.edtArpcode->setText(c.party);
        ASSERT_TRUE(doc.checkField(doc.edtArpcode));
        doc.edtTranno->setText(c.number);
        doc.checkField(doc.edtTranno);
        {
            TfrmCsndet2 line(c.lineAdd, &doc);
            line.show();
            EXPECT_EQ(type(line, c.first), "");
            ASSERT_TRUE(line.save());
            // The repeat is refused right after the first line is saved in this same opening, and
            // Save then fails as well.
            EXPECT_EQ(type(line, c.repeat), c.refusal) << "the next line of the same opening";
            EXPECT_FALSE(line.save());
            EXPECT_EQ(type(line, c.other), "");
            ASSERT_TRUE(line.save());
            line.setFieldsChanged(false);
            line.reject();
        }
        ASSERT_EQ(doc.workingLines().size(), 2);
        {
            TfrmCsndet2 line(c.lineAdd, &doc);
            line.show();
            // In a new opening, both stocks already on the document are refused.
            EXPECT_EQ(type(line, c.repeat), c.refusal) << "a second opening";
            EXPECT_EQ(type(line, c.other), c.refusal) << "a second opening";
            EXPECT_FALSE(line.save());
            line.setFieldsChanged(false);
            line.reject();
        }
        ASSERT_EQ(doc.workingLines().size(), 2);
        // The change form works on the grid's current row, which is set to the first line here.
        doc.lines->grid()->setCurrentRow(0);
        {
            TfrmCsndet2 line(c.lineChange, &doc);
            line.show();
            // While a line is changed, the other line's stock is refused but the line's own stock
            // is allowed.
            EXPECT_EQ(type(line, c.other), c.refusal) << "the other line's stock";
            EXPECT_EQ(type(line, c.first), "") << "its own stock";
            line.edtQty->setText("2");
            ASSERT_TRUE(line.save());
        }
        ASSERT_EQ(doc.workingLines().size(), 2);
        // The change was written back into the first working line.
        EXPECT_DOUBLE_EQ(doc.workingLines()[0].qty, 2);

        // A line repeating the first, as an earlier edition's line form let in.
        doc.workingLines().append(doc.workingLines().first());
        // Snapshot of every table and counter that a save writes.
        const QString before = written();
        prompter_.clear();
        // The save refuses with the case's text, shown once, and writes nothing.
        EXPECT_FALSE(doc.save());
        EXPECT_EQ(prompter_.messages(), QStringList{c.refusal});
        EXPECT_EQ(written(), before);
        ASSERT_EQ(doc.workingLines().size(), 3);
        // Both repeated lines are marked; the line in between is not.
        EXPECT_EQ(doc.workingLines()[0].valerror, c.refusal);
        EXPECT_EQ(doc.workingLines()[1].valerror, "");
        EXPECT_EQ(doc.workingLines()[2].valerror, c.refusal);
        if (c.docTag == 2000105) testsupport::saveShot(&doc, "frmcsndet-repeated.png");
        // Put right, the document saves.
        doc.workingLines().removeLast();
        EXPECT_TRUE(doc.save()) << prompter_.messages().join('|').toStdString();
        EXPECT_NE(written(), before);
        doc.setFieldsChanged(false);
        doc.reject();
    }
}

TEST_F(ConsignmentFormsTest, SaveRefusalsAndGetAll)
{
    TfrmCsndet doc(1002305);
    doc.show();
    doc.edtArpcode->setText("D1");
    // The debtor code is typed, but the document has no lines yet.
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(prompter_.messages().value(0), "This transaction cannot be saved if there are no body details");
    // Get All fills the lines from the debtor's open delivery quantities.
    doc.getAll();
    EXPECT_EQ(prompter_.messages().value(1), "2 stock items added successfully");
    ASSERT_EQ(doc.workingLines().size(), 2);
    // CSN0001 holds 10 of A, so 11 is refused as over the balance.
    doc.workingLines()[0].qty = 11;  // more than CSN0001's 10
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(prompter_.messages().value(2), "1 error encountered in the body details");
    EXPECT_EQ(doc.workingLines()[0].valerror, "Quantity exceeds consignment bal. of 10.00");
    // The refused save stores no sale.
    EXPECT_EQ(count("csnsale"), 0);
    doc.edtArpcode->setText("D2");
    // D2 has no deliveries, so Get All finds nothing for it.
    doc.getAll();
    EXPECT_EQ(prompter_.messages().value(3), "Open consignment quantities were not found for this debtor");
    doc.setFieldsChanged(false);
    doc.reject();
}

// Stored, but the folder could not be synced after the commit: said as
// stored, the form goes on to the next sale, and Save again stores nothing
// twice (the sale, its number, the quantities drawn on the deliveries).
TEST_F(ConsignmentFormsTest, ASaleStoredButNotYetOnTheDiskIsSaidAsStoredAndSavedOnce)
{
    TfrmCsndet doc(1002305);
    doc.show();
    doc.edtArpcode->setText("D1");
    ASSERT_TRUE(doc.checkField(doc.edtArpcode));
    doc.getAll();
    ASSERT_EQ(doc.workingLines().size(), 2);
    // Holds a name, the save to run, a text of the stored sales as number:line count, the text
    // expected after one save, and the message expected.
    const testsupport::StoredSaveCase c{
        "consignment sale", [&] { return doc.save(); },
        [&] {
            QStringList out;
            for (const auto& row : sql("select tranno, (select count(*) from csnsale2 l where l.salerecno=h.record) "
                                       "from csnsale h order by record")
                                       .rows)
                out << row.value(0).toString() + ":" + row.value(1).toString();
            return out.join(',');
        },
        QStringLiteral("CSNS00001:2"), QStringLiteral("Consignment sale number assigned successfully")};
    EXPECT_EQ(testsupport::runStoredSave(c, prompter_).toStdString(), "");
    // The form has moved on to the next sale.
    EXPECT_EQ(doc.windowTitle(), "Adding Debtor Consignment Sales (Count: 2)");
    doc.setFieldsChanged(false);
    doc.reject();
}

TEST_F(ConsignmentFormsTest, ReceiptLinesNeedCreditorConsignmentStock)
{
    TfrmCsndet doc(2000105);
    doc.show();
    EXPECT_EQ(doc.windowTitle(), "Adding Creditor Consignment Receipts (Count: 1)");
    // Receipt numbers are typed, so a new receipt starts with the blank-field warning.
    EXPECT_EQ(doc.edtTranno->toolTip(), "Field cannot be blank");  // typed, never drawn
    EXPECT_FALSE(doc.cmdGetAll->isVisible());
    doc.edtArpcode->setText("C1");
    ASSERT_TRUE(doc.checkField(doc.edtArpcode));
    // A line form with no parent document.
    TfrmCsndet2 line(2000140);
    line.show();
    // Receipt lines name no delivery, so the number field is hidden.
    EXPECT_FALSE(line.edtCsnno->isVisible());
    line.edtCode->setText("A");
    // In this test A carries no creditor-consignment flag.
    EXPECT_FALSE(line.checkField(line.edtCode));
    EXPECT_EQ(line.edtCode->toolTip(), "Code is not a creditor consignment item");
    line.edtCode->setText("X");
    EXPECT_TRUE(line.checkField(line.edtCode));
    EXPECT_EQ(line.lblDesc->text(), "Stock X");
    line.setFieldsChanged(false);
    line.reject();
}

TEST_F(ConsignmentFormsTest, WindowsAreRegistered)
{
    ui::setWindowHook(nullptr);
    // The registry is cleared first, so only what RegisterDocumentForms adds is checked, and it is
    // cleared again at the end.
    ui::windowRegistry().clear();
    RegisterDocumentForms(ui::windowRegistry());
    for (const char* name : {"TfrmCsn", "TfrmCsndet", "TfrmCsndet2", "TfrmGencsn", "TfrmGetcsncsale", "TfrmAssigncsnc",
                             "TfrmArpglb", "TfrmArpgldet", "TfrmSeleinv", "TfrmSeleinvadd"})
        EXPECT_TRUE(ui::windowRegistry().has(name)) << name;
    ui::windowRegistry().clear();
}

TEST_F(ConsignmentFormsTest, DisplayPagesThroughTheListWithEachDocumentsLines)
{
    sql("update prefer set csnsaledate='2026-01-01'");
    // Two sales: S1 with one line and S2 with two.
    storeDoc("csnsale", "csnsale2", "S1", {{stkA, csn1, 1}}, 0, QDate(2026, 3, 1));
    storeDoc("csnsale", "csnsale2", "S2", {{stkA, csn1, 1}, {stkB, csn1, 2}}, 0, QDate(2026, 3, 2));
    // A sales manager is constructed, but not shown, while the display form runs.
    TfrmCsn manager(1002300);
    // With tag 1002315 the form only displays: OK and Get All are hidden.
    TfrmCsndet doc(1002315);
    doc.show();
    EXPECT_EQ(doc.windowTitle(), "Displaying Debtor Consignment Sales");
    EXPECT_FALSE(doc.cmdOK->isVisible());
    EXPECT_FALSE(doc.cmdGetAll->isVisible());
    EXPECT_EQ(doc.edtTranno->text(), "S1");
    EXPECT_EQ(doc.workingLines().size(), 1);
    // Next moves to S2 and loads its two lines.
    doc.dbNav->move(ui::RecordNavigator::Move::Next);
    EXPECT_EQ(doc.edtTranno->text(), "S2");
    EXPECT_EQ(doc.workingLines().size(), 2);
    doc.reject();
    manager.reject();
}

TEST_F(ConsignmentFormsTest, ManagerWarningsWhenNothingIsLeftToDo)
{
    sql("update prefer set csnsaledate='2026-01-01', csncsaledate='2026-01-01'");
    const int s = storeDoc("csnsale", "csnsale2", "S1", {{stkA, csn1, 1}});
    // Once the sale has an invoice, Generate Invoice has no uninvoiced sale to offer.
    sql("update csnsale set invrecno=5 where record=:s", {{"s", s}});
    {
        TfrmCsn form(1002300);
        form.show();
        form.cmdGenInv->click();
        EXPECT_EQ(prompter_.messages().value(0), "There are no uninvoiced consignment sales available");
        form.reject();
    }
    ins("csncsal", {{"arprecno", c1}, {"tranno", "CSNCS00001"}, {"date", QDate(2026, 3, 1)}});
    {
        TfrmCsn form(2000200);
        form.show();
        form.cmdValidate->click();
        EXPECT_EQ(prompter_.messages().value(1), "There are no unassigned creditors' consignment sales available");
        // On this manager Add is labelled Extract; the hook records the window it asks for.
        form.cmdAdd->click();  // Extract
        EXPECT_EQ(opened_, QStringList{"TfrmGetcsncsale:2000205"});
        form.reject();
    }
    // A receipt named by a creditors' return line is neither deleted nor cancelled.
    sql("update prefer set csncrctdate='2026-01-01'");
    // This creditors' return line names r1; its header record 77 is not stored.
    ins("csncret2", {{"salerecno", 77}, {"stkrecno", stkX}, {"csnrecno", r1}, {"qty", 1.0}});
    TfrmCsn receipts(2000100);
    receipts.show();
    // R1, dated 5 January, is the manager's current record.
    ASSERT_EQ(receipts.currentRecord(), r1);
    receipts.cmdDelete->click();
    // Deletion is refused, and both receipts remain.
    EXPECT_EQ(prompter_.messages().value(2), "This transaction cannot be deleted because it being used");
    EXPECT_EQ(count("csncrct"), 2);
    receipts.reject();
}

// An invoiced sale changed in its window after an Unlock: what it sold is
// kept, the lines stay as typed for the user to put back, nothing is written.
TEST_F(ConsignmentFormsTest, AnInvoicedSaleChangedInItsWindowKeepsWhatItSold)
{
    sql("update prefer set csnsaledate='2026-01-01'");
    // A sale of 3 of A from CSN0001 with invoice record 77; the invoice number IV0077 is set on
    // the next line.
    const int sale = storeDoc("csnsale", "csnsale2", "S1", {{stkA, csn1, 3}}, 77);
    sql("update csnsale set invno='IV0077' where record=:r", {{"r", sale}});
    TfrmCsn manager(1002300);
    // Opened with tag 1002310 while the manager exists, the form loads S1 with its one line.
    TfrmCsndet doc(1002310);
    doc.show();
    ASSERT_EQ(doc.workingLines().size(), 1);
    // Lowering the quantity and marking the fields as changed makes Save try to write.
    doc.workingLines()[0].qty = 1;
    doc.setFieldsChanged(true);
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(prompter_.messages().value(0),
              "Invoice IV0077 was made from this consignment sale: its number, debtor, items and quantities cannot be "
              "changed. Cancel the invoice first");
    // The typed quantity stays in the working line, while the stored line still says 3.
    EXPECT_DOUBLE_EQ(doc.workingLines()[0].qty, 1);
    EXPECT_DOUBLE_EQ(num("select qty from csnsale2 where salerecno=:r", {{"r", sale}}), 3);
    EXPECT_EQ(count("csnsale2"), 1);
    doc.setFieldsChanged(false);
    doc.reject();
    manager.reject();
}
