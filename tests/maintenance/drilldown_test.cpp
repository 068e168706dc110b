/*
 * Drives the drill-down window against a small company: one GL code (1000 Cash), an open batch DI1
 * and a locked batch DI2, with the program date at the end of 2024. The fixture's window hook
 * stands in for every document form the window opens, recording each request as
 * "form:tag:mode:batch", and while saves_ is set it also reports a change and adds a ledger row,
 * so a reload has something new to show. The tests load rows through the window's own methods
 * (show, loadRows, edtGlcodeExit, openRow, lookupCode) and then read its grid, labels and buttons,
 * plus the shared settings and queries it leaves behind.
 */
#include "maintenance/forms/frmdrilldown.h"
#include "core/dtaqry.h"
#include "platform/db/query.h"
#include "platform/ui/lookup.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/support/companyfixture.h"
#include "tests/support/shots.h"
#include "services/lookups.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

class DrilldownTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // The program date of 31/12/2024 and a fiscal year starting in month 1 of 2024 give the
        // window its default range of 01/01/2024 to 31/12/2024, which the first test checks;
        // allowprevyrupd False is why a change to a 2023 row is refused until the setting is
        // turned on.
        ProgramDate = QDate(2024, 12, 31);
        sql("insert into prefer (coname, fiscalmonth1, currentyear, allowprevyrupd) values ('Test Co', 1, 2024, False)");
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin', '_1000910_1000915_2008015_2008020_')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        sql("insert into glac (glcode, glname, gltype) values ('1000', 'Cash', 'BS')");
        gl_ = scalar("select record from glac where glcode='1000'").toLongLong();
        sql("insert into batch (batchid, module, description, locked) values ('DI1', 'DI', 'Invoices', False)");
        batch_ = scalar("select record from batch where batchid='DI1'").toLongLong();
        sql("insert into batch (batchid, module, description, locked) values ('DI2', 'DI', 'Locked', True)");
        locked_ = scalar("select record from batch where batchid='DI2'").toLongLong();
        // The document forms are answered by the hook; registered so that
        // the window offers them.
        for (const char* form : {"TfrmSalesdet", "TfrmGltrand", "TfrmRctdet"})
            ui::windowRegistry().add(form, [](const ui::WindowRequest&) { return ui::ModalCancel; });
        // Only the hook's answer counts in these tests: it returns ModalOk for every request. The
        // registered factories above are never asked to build a form.
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            // tag.value_or(0) records a request with no tag as 0. The mode and batch are read from
            // Settings at the moment the form opens, which is how the tests see DRILLDOWN and DI1.
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0)) + ":" + Settings[slot::ModeWord].toString() + ":" +
                           Settings[slot::BatchId].toString();
            if (saves_) {
                Settings[slot::DataChanged] = true;
                // The extra row is dated 2024-01-01, ahead of the rows the tests insert. A reload
                // that kept the old row index would therefore land on the wrong transaction.
                sql("insert into gledger (glrecno, trandate, tranno, debit, trantype) values (:g, '2024-01-01', 'FIRST', 1, 'OB')", {{"g", gl_}});
            }
            return ui::ModalOk;
        });
    }
    void TearDown() override
    {
        // Both the hook and the registry are process-wide, so they are reset here; otherwise the
        // next test would inherit this fixture's forms.
        ui::setWindowHook(nullptr);
        ui::windowRegistry().clear();
        CompanyFixture::TearDown();
    }
    // Every row goes to gl_. A TranRec or Batch of 0 means the row points at no document and no
    // batch.
    void glRow(const QString& No, const QDate& D, double Debit, double Credit, const QString& Type, qint64 TranRec = 0, qint64 Batch = 0)
    {
        sql("insert into gledger (glrecno, trandate, tranno, sdesc, debit, credit, trantype, tranrecno, batchrecno) "
            "values (:g, :d, :n, 'Row', :dr, :cr, :t, :r, :b)",
            {{"g", gl_}, {"d", D}, {"n", No}, {"dr", Debit}, {"cr", Credit}, {"t", Type}, {"r", TranRec}, {"b", Batch}});
    }
    // Rows are matched on column 1, the transaction number. The result is -1 when no row has it,
    // and setCurrentCell then selects nothing.
    int rowOf(TfrmDrilldown& f, const QString& No)
    {
        for (int i = 0; i < f.grdRows->rowCount(); ++i)
            if (f.grdRows->item(i, 1)->text() == No) return i;
        return -1;
    }
    qint64 invoice(const QString& No, qint64 Batch, bool Locked)
    {
        sql("insert into sales (invno, date, batchrecno, locked) values (:n, '2024-06-01', :b, :l)", {{"n", No}, {"b", Batch}, {"l", Locked}});
        // The record is found again by invno, so each invoice number a test uses must be unique.
        return scalar("select record from sales where invno=:n", {{"n", No}}).toLongLong();
    }
    qint64 gl_ = 0, batch_ = 0, locked_ = 0;
    QStringList opened_;
    bool saves_ = false;
};

TEST_F(DrilldownTest, BalancesAndOpeningRows)
{
    glRow("D1", QDate(2024, 3, 1), 100, 0, "GLTRAN", 1, batch_);
    glRow("C1", QDate(2024, 3, 2), 0, 250, "GLOB");
    glRow("O1", QDate(2024, 3, 3), 0, 0, "OB");
    glRow("E1", QDate(2024, 3, 4), 0, 0, "EXPAY");
    TfrmDrilldown f;
    f.show();
    EXPECT_EQ(f.datDate1->date(), QDate(2024, 1, 1));
    EXPECT_EQ(f.datDate2->date(), ProgramDate);
    EXPECT_EQ(f.edtGlcode->text(), "1000");
    EXPECT_EQ(f.staGlname->text(), "Cash");
    ASSERT_EQ(f.grdRows->rowCount(), 4);
    EXPECT_EQ(f.grdRows->horizontalHeaderItem(2)->text(), "Short Description");
    // 100 debit less 250 credit gives -150.00, and a negative balance is styled red.
    EXPECT_EQ(f.lblBal->text(), "-150.00");
    EXPECT_TRUE(f.lblBal->styleSheet().contains("red"));
    EXPECT_EQ(f.lblRecs->text(), "Recs: 4");
    EXPECT_TRUE(f.cmdChange->isEnabled());
    // Rows of type GLOB, OB and EXPAY each show the opening-balance label and disable both Change
    // and Display. D1, a GLTRAN row, left Change enabled above.
    for (const char* no : {"C1", "O1", "E1"}) {
        f.grdRows->setCurrentCell(rowOf(f, no), 0);
        EXPECT_TRUE(f.lblOb->isVisibleTo(&f)) << no;
        EXPECT_FALSE(f.cmdChange->isEnabled()) << no;
        EXPECT_FALSE(f.cmdDisplay->isEnabled()) << no;
    }
    testsupport::saveShot(&f, QCoreApplication::applicationDirPath() + "/frmdrilldown.png");

    // Stock: a receipt of 500.00 and an issue of 200.00.
    sql("insert into stokdat (code, name) values ('ITEM', 'Item')");
    const qint64 item = scalar("select record from stokdat where code='ITEM'").toLongLong();
    sql("insert into stokmove (stkrecno, trandate, ref, qty, netamt, isin, trantype) values (:s, '2024-02-01', 'R1', 5, 500, True, 'APINV')", {{"s", item}});
    sql("insert into stokmove (stkrecno, trandate, ref, qty, netamt, isin, trantype) values (:s, '2024-02-02', 'I1', -2, 200, False, 'INV')", {{"s", item}});
    f.rbSL->setChecked(true);
    f.edtGlcode->setText("ITEM");
    f.edtGlcodeExit();
    EXPECT_EQ(f.staGlname->text(), "Item");
    // 500 received less 200 issued gives 300.00, styled green. Column 6 becomes the receipts
    // column once the stock ledger is chosen.
    EXPECT_EQ(f.lblBal->text(), "300.00");
    EXPECT_TRUE(f.lblBal->styleSheet().contains("green"));
    EXPECT_EQ(f.grdRows->horizontalHeaderItem(6)->text(), "Rct");
    f.rbDL->setChecked(true);
    // For debtors the balance label is hidden and column 3 becomes a single Amount column.
    EXPECT_FALSE(f.lblBal->isVisibleTo(&f));
    EXPECT_EQ(f.grdRows->horizontalHeaderItem(3)->text(), "Amount");
}

TEST_F(DrilldownTest, RefusalsBeforeADocumentOpens)
{
    const qint64 open = invoice("INV1", batch_, false);
    const qint64 lockedDoc = invoice("INV2", batch_, true);
    const qint64 inLockedBatch = invoice("INV3", locked_, false);
    glRow("OLD", QDate(2023, 12, 31), 10, 0, "INV", open, batch_);
    glRow("LD", QDate(2024, 5, 1), 10, 0, "INV", lockedDoc, batch_);
    glRow("LB", QDate(2024, 5, 2), 10, 0, "INV", inLockedBatch, locked_);
    glRow("NB", QDate(2024, 5, 3), 10, 0, "INV", open, 9999);
    TfrmDrilldown f;
    // The start date is moved back a year so that the 2023 row OLD loads as well.
    f.datDate1->setDate(QDate(2023, 1, 1));
    f.loadRows();
    struct Case {
        const char* row;
        bool change;
        QString message;
    };
    // OLD is refused for a change but opens for viewing. LB and LD are refused only when changing.
    // NB points at batch 9999, which does not exist, so it is refused even for viewing.
    const std::vector<Case> cases{
        {"OLD", true, "Changes not allowed for transactions with dates earlier than 01/01/2024"},
        {"OLD", false, ""},
        {"LB", true, "Changes not allowed for transactions in a LOCKED BATCH"},
        {"LD", true, "Changes not allowed for LOCKED transactions"},
        {"NB", false, "Batch for transaction not found"},
    };
    QStringList all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        prompter_.clear();
        opened_.clear();
        f.grdRows->setCurrentCell(rowOf(f, c.row), 0);
        f.openRow(c.change);
        EXPECT_EQ(prompter_.messages().value(0), c.message);
        EXPECT_EQ(opened_.isEmpty(), !c.message.isEmpty());
        // The mode word is empty again after every attempt, whether the form opened or was
        // refused.
        EXPECT_EQ(Settings[slot::ModeWord].toString(), "");
        all << opened_;
    }
    // Of the five attempts, only viewing OLD reaches a form.
    EXPECT_EQ(all, QStringList({"TfrmSalesdet:1000915:DRILLDOWN:DI1"}));
    // With changes in the previous year allowed, the change opens.
    Settings[slot::AllowPrevYearUpdate] = true;
    opened_.clear();
    f.grdRows->setCurrentCell(rowOf(f, "OLD"), 0);
    f.openRow(true);
    // A change opens with tag 1000910, where viewing used 1000915.
    EXPECT_EQ(opened_, QStringList({"TfrmSalesdet:1000910:DRILLDOWN:DI1"}));
    // A year whose balances were brought forward stays shut all the same.
    sql("insert into glclose (closedate, keepdata) values ('2024-05-02', False)");
    opened_.clear();
    prompter_.clear();
    f.openRow(true);
    EXPECT_EQ(prompter_.messages(), QStringList({"Changes not allowed for transactions with dates earlier than 03/05/2024"}));
    EXPECT_TRUE(opened_.isEmpty());
    // The header query is back to its own text afterwards.
    EXPECT_FALSE(dtaQry3->qrySales.sqlText().contains("a.record=:nRecord"));
}

TEST_F(DrilldownTest, ASavedChangeReloadsOnTheSameRow)
{
    const qint64 a = invoice("INV1", batch_, false);
    const qint64 b = invoice("INV2", batch_, false);
    glRow("A", QDate(2024, 6, 1), 10, 0, "INV", a, batch_);
    glRow("B", QDate(2024, 6, 2), 20, 0, "INV", b, batch_);
    TfrmDrilldown f;
    f.grdRows->setCurrentCell(rowOf(f, "B"), 0);
    // With saves_ false the hook reports no change, so the grid keeps its two rows.
    f.openRow(true);  // cancelled: nothing reloads
    EXPECT_EQ(f.grdRows->rowCount(), 2);
    saves_ = true;
    f.openRow(true);
    ASSERT_EQ(f.grdRows->rowCount(), 3);
    // The FIRST row now sorts first and pushes B from index 1 to index 2. The window must still
    // land on B, so it must follow the transaction, not the index.
    EXPECT_EQ(f.grdRows->item(f.currentRow(), 1)->text(), "B");
}

TEST_F(DrilldownTest, F2OffersTheCodesOfTheChosenLedger)
{
    sql("insert into glac (glcode, glname, gltype) values ('2000', 'Bank', 'BS')");
    sql("insert into ardata (arpcode, arpname) values ('D2', 'Second Debtor')");
    sql("insert into ardata (arpcode, arpname) values ('D1', 'First Debtor')");
    sql("insert into apdata (arpcode, arpname) values ('C1', 'Only Creditor')");
    sql("insert into stokdat (code, name) values ('S1', 'Screws')");
    sql("insert into stokdat (code, name) values ('S2', 'Nails')");
    // The lookup dialog as the program runs it: the rows of its list, the
    // last one chosen.
    QStringList offered;
    // The runner opens the lookup's shared query, collects the returned field of every row in
    // order, and chooses the last one. An empty or unknown list chooses nothing.
    ui::setLookupRunner([&](int Code, const QString&) {
        const LookupList list = DescribeLookup(Code);
        db::Query* q = dtaQry->FindQuery(list.sharedQuery);
        offered.clear();
        if (!q) return ui::LookupChoice{};
        if (!q->active()) q->open();
        for (q->first(); !q->eof(); q->next()) offered << q->fieldByName(list.returned).asString();
        return offered.isEmpty() ? ui::LookupChoice{} : ui::LookupChoice{true, offered.last()};
    });
    const QString ownText = dtaQry->qryDrillglac.sqlText();
    {
        TfrmDrilldown f;
        const struct {
            QRadioButton* ledger;
            QStringList codes;
            const char* name;
        } cases[] = {
            {f.rbGL, {"1000", "2000"}, "Bank"},
            {f.rbDL, {"D1", "D2"}, "Second Debtor"},
            {f.rbCL, {"C1"}, "Only Creditor"},
            {f.rbSL, {"!NS", "S1", "S2"}, "Nails"},
            {f.rbGL, {"1000", "2000"}, "Bank"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.ledger->text().toStdString());
            c.ledger->setChecked(true);
            f.lookupCode();
            EXPECT_EQ(offered, c.codes);
            EXPECT_EQ(f.edtGlcode->text(), c.codes.last());
            EXPECT_EQ(f.staGlname->text(), c.name);
        }
    }
    ui::setLookupRunner(nullptr);
    // Closed, the window leaves the list with its own text and the lookups
    // with their own lists.
    EXPECT_EQ(dtaQry->qryDrillglac.sqlText(), ownText);
    EXPECT_FALSE(Settings[slot::DrillDownOpen].toBool());
    // The debtors lookup's shared query is again its own qryArdatahelp, so the window has left no
    // list of its own behind in it.
    EXPECT_EQ(DescribeLookup(9800000).sharedQuery, "qryArdatahelp");
}

// The sums under the grid are of columns the ledger's rows have: the debits
// and credits of a GL code, a party's amounts; stock movements have
// neither, so nothing stands beside their balance. A million units at
// 1,234.56 show whole on one line in every ledger.
TEST_F(DrilldownTest, TheFooterSumsOnlyTheLedgersColumnsAndWideFiguresShowWhole)
{
    glRow("D1", QDate(2024, 3, 1), 1234560000.00, 0, "GLTRAN", 1, batch_);
    glRow("C1", QDate(2024, 3, 2), 0, 42.66, "GLTRAN", 2, batch_);
    sql("insert into apdata (arpcode, arpname) values ('SUPP', 'Supplier')");
    sql("insert into apledger (arprecno, trandate, invref, ref, debit, trantype) "
        "values (:p, '2024-03-01', 'PI1', 'Stock', -1234560000.00, 'APINV')",
        {{"p", scalar("select record from apdata where arpcode='SUPP'")}});
    sql("insert into stokdat (code, name) values ('ITEM', 'Item')");
    sql("insert into stokmove (stkrecno, trandate, ref, qty, unitamt, netamt, isin, trantype) "
        "values (:s, '2024-03-01', 'PI1', 1000000, 1234.56, 1234560000.00, True, 'APINV')",
        {{"s", scalar("select record from stokdat where code='ITEM'")}});
    TfrmDrilldown f;
    // A fixed width, shown on screen, so that the column widths checked below are the laid-out
    // ones.
    f.resize(1000, 520);
    f.show();
    const struct {
        QRadioButton* ledger;
        const char* code;
        const char* debit;
        const char* credit;
    } cases[] = {{f.rbGL, "1000", "1,234,560,000.00", "42.66"},
                 {f.rbCL, "SUPP", "-1,234,560,000.00", ""},
                 {f.rbSL, "ITEM", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        c.ledger->setChecked(true);
        f.edtGlcode->setText(c.code);
        f.edtGlcodeExit();
        ASSERT_GT(f.grdRows->rowCount(), 0);
        EXPECT_EQ(f.lblDebit->text(), c.debit);
        EXPECT_EQ(f.lblCredit->text(), c.credit);
        EXPECT_FALSE(f.grdRows->wordWrap()) << "a figure never wraps at its commas";
        for (int r = 0; r < f.grdRows->rowCount(); ++r) {
            for (int col = 0; col < f.grdRows->columnCount(); ++col) {
                const QTableWidgetItem* item = f.grdRows->item(r, col);
                // Only right-aligned cells, the figures, are measured. Each must fit within its
                // column less 6 pixels of margin.
                if (!item || !(item->textAlignment() & Qt::AlignRight)) continue;
                EXPECT_GE(f.grdRows->columnWidth(col) - 6, f.grdRows->fontMetrics().horizontalAdvance(item->text()))
                    << item->text().toStdString();
            }
        }
        QApplication::processEvents();  // the labels' new sizes laid out
        testsupport::saveShot(&f, QStringLiteral("frmdrilldown_wide_%1.png").arg(c.code));
    }
    // The loop ends on the stock ledger, whose single movement of 1,000,000 at 1,234.56 leaves a
    // balance of 1,234,560,000.00.
    EXPECT_EQ(f.lblBal->text(), "1,234,560,000.00");
}
