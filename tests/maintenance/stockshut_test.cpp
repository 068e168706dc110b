// The stock ledger after a stock bring-forward: the company's opening stock,
// an invoice and stock adjustments are saved through their own routines, the
// bring-forward runs to 30/06/2024, and then every road that would add,
// change or take back a stock movement of the consolidated period is
// refused in the words of every closed period, with nothing written: the
// stock adjustments (save, window, manager), the opening stock (window and
// save), the consignment import and the audit drill-down's Change. The same roads dated after the
// consolidation work as ever, an adjustment that moves no stock keeps to
// the GL's own rule, and a bring-forward dated earlier opens nothing.

#include "tests/documents/docfixture.h"
#include "tests/support/rowdiff.h"

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "documents/documentoperations.h"
#include "documents/forms/frmrctdet.h"
#include "documents/forms/frmrctdet2.h"
#include "documents/stockadjustments.h"
#include "maintenance/drilldown.h"
#include "maintenance/forms/frmdrilldown.h"
#include "maintenance/importcsn.h"
#include "maintenance/yearend.h"
#include "masters/forms/frmstkob.h"
#include "masters/forms/frmstkobdet.h"
#include "masters/forms/registermasterforms.h"
#include "masters/stockopening.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "services/postingplan.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

using Operation = ui::LineListEditor::Operation;

const QDate kClose(2024, 6, 30);
const QString kOpensOn = QStringLiteral("01/07/2024");
const QString kDate = QStringLiteral("Date cannot be earlier than 01/07/2024");
const QString kChange = QStringLiteral("Changes not allowed for transactions with dates earlier than 01/07/2024");
const QString kDelete = QStringLiteral("Deletions not allowed for transactions with dates earlier than 01/07/2024");

class StockShut : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        Settings[slot::GstLockOn] = false;
        options.databaseName = QStringLiteral("MyData");
        sql("update prefer set saprefix='SA', nextsano=1, salpad=5, fiscalmonth1=1, currentyear=2024");
        ui::setAccessCheck([](int) { return true; });
        RegisterMasterForms(ui::windowRegistry());
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened << r.formClass;
            if (lineForm && r.formClass == "TfrmRctdet2" && entry) {
                TfrmRctdet2 det(r.tag.value_or(0), entry->lineRows());
                det.show();
                lineForm(det);
                return det.result();
            }
            return ui::ModalCancel;
        });
        // The opening stock, through its window.
        ProgramDate = QDate(2024, 4, 15);
        {
            TfrmStkob stock;
            stock.show();
            TfrmStkobdet det(mod::AddOpeningStockBalances);
            det.show();
            det.edtCode->setText("ITEM1");
            det.edtQty->setValue(10);
            det.edtUnitamt->setValue(20);
            ASSERT_TRUE(det.save()) << det.datTrandate->toolTip().toStdString();
            det.reject();
            ASSERT_TRUE(stock.saveClick());
        }
        // A sale of the period to come under the consolidation, and one after.
        for (const QDate& d : {QDate(2024, 5, 2), QDate(2024, 7, 10)}) {
            DocumentSaveRequest inv = request(DocKind::SalesInvoice, "D001", {line(item1, 2, 50.00, SR)});
            inv.header.date = d;
            const DocumentSaveResult r = SaveDocument(inv);
            ASSERT_EQ(r.outcome, DocumentSaveResult::Saved) << r.message.toStdString();
            (d < kClose ? saleBefore : saleAfter) = r.record;
        }
        // An adjustment of the period, and one after it.
        ASSERT_TRUE(adjust(QDate(2024, 5, 15), {adjLine(item1, 5)}).saved);
        const StockAdjustmentSaveResult after = adjust(QDate(2024, 8, 1), {adjLine(item2, -1)});
        ASSERT_TRUE(after.saved);
        adjustmentAfter = after.record;
        prompter_.clear();
    }
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        ui::windowRegistry().clear();
        DocFixture::TearDown();
    }

    static StockAdjustmentLine adjLine(int item, double qty)
    {
        StockAdjustmentLine l;
        l.stkrecno = item;
        l.qty = qty;
        l.isincqty = qty > 0;
        l.isdecqty = qty < 0;
        return l;
    }
    StockAdjustmentSaveResult adjust(const QDate& date, const QVector<StockAdjustmentLine>& lines, int record = 0,
                                     const StockAdjustmentAsRead* asRead = nullptr)
    {
        StockAdjustmentHeader h;
        h.record = record;
        h.date = date;
        h.desc = "Count";
        h.batchrecno = 1;
        if (record > 0) h.tranno = scalar("select tranno from stokadj where record=:r", {{"r", record}}).toString();
        return SaveStockAdjustment(h, lines, record == 0, "Adding Stock Adjustment Data (Count: 1)", asRead);
    }

    ui::JobResult bringForward(const QDate& date)
    {
        ui::SyncJobRunner runner;
        return runner.run(options, [date](ui::JobReport& r) { StockBringForwardJob(r, date, "Bring Forward Stock Ledger"); });
    }

    // Every row the stock roads write, record included, the counter of the
    // adjustment numbers and the user log.
    QStringList stockRows()
    {
        QStringList out;
        for (const QString t : {"stokmove", "stokdat", "stokob", "stokadj", "stokadj2", "userlog", "consign", "csnsale",
                                "sales"}) {
            const db::Result r = sql("select * from " + t + " order by record");
            for (const db::Row& row : r.rows) {
                QStringList cells;
                for (int i = 0; i < row.size(); ++i) cells << r.columns.at(i).toLower() + "=" + row[i].toString();
                out << t + ":" + cells.join('|');
            }
        }
        out << "nextsano=" + scalar("select nextsano from prefer").toString();
        return out;
    }
    static std::string differences(const QStringList& before, const QStringList& after)
    {
        return testsupport::rowDifferences(before, after);
    }

    ui::JobOptions options;
    int saleBefore = 0, saleAfter = 0, adjustmentAfter = 0;
    QStringList opened;
    std::function<void(TfrmRctdet2&)> lineForm;
    TfrmRctdet* entry = nullptr;
};

// The adjustment save: refused in the consolidated period before a number
// is drawn, with nothing written; after it, and for non-stock lines, saved.
// A bring-forward dated earlier than the recorded one opens nothing, and an
// adjustment read before the consolidation is judged by it when saved.
TEST_F(StockShut, StockAdjustmentSavesKeepOutOfTheConsolidatedPeriod)
{
    const StockAdjustmentAsRead readBefore = ReadStockAdjustmentAsRead(adjustmentAfter);
    ASSERT_TRUE(bringForward(kClose).committed());
    EXPECT_EQ(scalar("select count(*) from stokadj where \"date\"<=:d", {{"d", kClose}}).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from stokmove where trandate<=:d", {{"d", kClose}}).toInt(), 0);
    EXPECT_EQ(StockClosedPeriodOpensOn(QDate(2024, 6, 30)), kOpensOn);
    EXPECT_EQ(CheckClosedPeriod(QDate(2024, 6, 30)), "");  // no GL period is shut

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after the bring-forward" : "after an earlier bring-forward");
        const QStringList before = stockRows();
        struct Case {
            const char* what;
            std::function<StockAdjustmentSaveResult()> save;
        };
        const Case refused[] = {
            {"a new adjustment", [&] { return adjust(QDate(2024, 6, 15), {adjLine(item1, 3)}); }},
            {"a stock line beside a non-stock one",
             [&] { return adjust(QDate(2024, 6, 15), {adjLine(nonStock, 3), adjLine(item1, -1)}); }},
            {"one moved into the period",
             [&] { return adjust(QDate(2024, 6, 20), {adjLine(item2, -1)}, adjustmentAfter); }},
            {"one moved into the period, read before the consolidation",
             [&] { return adjust(QDate(2024, 6, 20), {adjLine(item2, -1)}, adjustmentAfter, &readBefore); }},
        };
        for (const Case& c : refused) {
            SCOPED_TRACE(c.what);
            const StockAdjustmentSaveResult r = c.save();
            EXPECT_FALSE(r.saved);
            EXPECT_EQ(r.failure.outcome, SaveOutcome::Refused);
            EXPECT_EQ(r.error, kDate);
            EXPECT_FALSE(r.numberAssigned);
            EXPECT_EQ(differences(before, stockRows()), "");
        }
        EXPECT_EQ(CheckStockAdjustmentDate(QDate(2024, 6, 15), {adjLine(item1, 3)}), kDate);
        if (pass == 0) {
            ASSERT_TRUE(bringForward(QDate(2024, 5, 31)).committed());
        }
    }

    // After the consolidation the roads are open.
    const double item1Before = onHand(item1);
    const StockAdjustmentSaveResult open = adjust(QDate(2024, 7, 1), {adjLine(item1, 3)});
    ASSERT_TRUE(open.saved) << open.error.toStdString();
    EXPECT_EQ(onHand(item1), item1Before + 3);
    const StockAdjustmentSaveResult moved = adjust(QDate(2024, 7, 2), {adjLine(item2, -2)}, adjustmentAfter);
    ASSERT_TRUE(moved.saved) << moved.error.toStdString();
    // Lines of a non-stock item move no stock: the GL's rule alone, which
    // leaves the period open.
    const QStringList moves = stockRows().filter(QRegularExpression("^stokmove:"));
    const StockAdjustmentSaveResult nonStockOnly = adjust(QDate(2024, 6, 15), {adjLine(nonStock, 4)});
    ASSERT_TRUE(nonStockOnly.saved) << nonStockOnly.error.toStdString();
    EXPECT_EQ(stockRows().filter(QRegularExpression("^stokmove:")), moves);
    EXPECT_EQ(SourceClosedPeriodOpensOn(QDate(2024, 6, 15), StoredStockAdjustmentMoves(nonStockOnly.record), ReadClosedYear()),
              "");
    // Its change to a stock line is refused; the GL's own closing still
    // shuts it.
    EXPECT_EQ(adjust(QDate(2024, 6, 15), {adjLine(item1, 1)}, nonStockOnly.record).error, kDate);
    sql("insert into glclose (closedate, keepdata) values ('2024-06-20', False)");
    EXPECT_EQ(adjust(QDate(2024, 6, 15), {adjLine(nonStock, 5)}, nonStockOnly.record).error,
              "Date cannot be earlier than 21/06/2024");
}

// The manager's steps on an adjustment of the consolidated period are
// refused where the user acts and again inside their transactions. A
// bring-forward removes the adjustments it takes in, so the consolidation is
// recorded here beside a stored one, as a workstation that read the list
// before finds it; an adjustment of non-stock lines keeps to the GL's rule.
TEST_F(StockShut, ManagerStepsOnAnAdjustmentOfTheConsolidatedPeriod)
{
    const StockAdjustmentSaveResult nonStockOnly = adjust(QDate(2024, 6, 10), {adjLine(nonStock, 4)});
    ASSERT_TRUE(nonStockOnly.saved);
    const int stocked = scalar("select record from stokadj where \"date\"='2024-05-15'").toInt();
    const ManagerKindInfo& kind = *ManagerKindOfTag(1001800);
    const DocumentRow doc = ReadDocumentRow(kind, stocked);
    {
        db::Transaction t(cdata::database());
        RecordStockConsolidation(kClose);
        t.commit();
    }
    const QStringList before = stockRows();
    EXPECT_EQ(ChangeRefusal(kind, doc), kChange);
    EXPECT_EQ(CancelRefusal(kind, doc), "Cancellation status changes not allowed for transactions with dates earlier than 01/07/2024");
    EXPECT_EQ(DeleteRefusal(kind, doc), kDelete);
    SaveResult r;
    EXPECT_FALSE(DeleteDocument(kind, doc, "Manage Stock Adjustments", &r));
    EXPECT_EQ(r.message, kDelete);
    EXPECT_FALSE(CancelDocumentWithLog(kind, doc, "Manage Stock Adjustments", &r));
    EXPECT_EQ(r.message, CancelRefusal(kind, doc));
    EXPECT_EQ(differences(before, stockRows()), "");
    // A lock writes no posted row: it keeps to the GL's rule alone.
    EXPECT_EQ(LockRefusal(kind, doc), "");

    // The audit drill-down opens it for a change no more than the manager
    // does, in the same words; shown, it opens.
    sql("insert into batch (record, batchid, module) values (1, 'SA1', 'SA')");
    const auto drill = [](int record, const QDate& date, bool change) {
        DrillDocument d = PrepareDrillDocument("STADJ", record, 1, date, change, QDate(2024, 1, 1), false);
        const QString said = d.ok() ? "opens " + d.form + ":" + QString::number(d.tag) : d.message;
        d.restore();
        return said;
    };
    EXPECT_EQ(drill(stocked, QDate(2024, 5, 15), true).toStdString(), kChange.toStdString());
    EXPECT_EQ(drill(stocked, QDate(2024, 5, 15), false).toStdString(), "opens TfrmRctdet:1001815");
    EXPECT_EQ(drill(nonStockOnly.record, QDate(2024, 6, 10), true).toStdString(), "opens TfrmRctdet:1001810");
    EXPECT_EQ(drill(adjustmentAfter, QDate(2024, 8, 1), true).toStdString(), "opens TfrmRctdet:1001810");
    EXPECT_EQ(differences(before, stockRows()), "");

    const DocumentRow free = ReadDocumentRow(kind, nonStockOnly.record);
    EXPECT_EQ(ChangeRefusal(kind, free), "");
    EXPECT_EQ(DeleteRefusal(kind, free), "");
    EXPECT_TRUE(DeleteDocument(kind, free, "Manage Stock Adjustments", &r)) << r.message.toStdString();
}

// The audit drill-down over the GL rows, which the bring-forward leaves:
// Change of a document of the period whose stored lines move stock is
// refused at the button, in its manager's words, before the document's
// window opens, whatever its kind; shown, the document opens. An invoice
// of the period that moves no stock, and one dated after the period, open
// for a change.
TEST_F(StockShut, TheDrillDownChangesNoDocumentThatMovedStockInTheConsolidatedPeriod)
{
    sql("insert into batch (record, batchid, module) values (3, 'DI1', 'DI')");
    const QDate inIt(2024, 6, 20);
    struct Doc {
        const char* name;
        DocKind kind;
        const char* type;
        const char* party;
        const char* number;
        int record = 0;
    };
    Doc docs[] = {
        {"debtors' invoice", DocKind::SalesInvoice, "INV", "D001", ""},
        {"debtors' credit note", DocKind::ArCreditNote, "ARCN", "D001", ""},
        {"debtors' debit note", DocKind::ArDebitNote, "ARDN", "D001", ""},
        {"creditors' invoice", DocKind::ApInvoice, "APINV", "C001", "PI-1"},
        {"creditors' credit note", DocKind::ApCreditNote, "APCN", "C001", "SCN-1"},
        {"creditors' debit note", DocKind::ApDebitNote, "APDN", "C001", ""},
    };
    for (Doc& d : docs) {
        const bool bought = IsCreditorKind(d.kind);
        DocumentSaveRequest r =
            request(d.kind, d.party, {line(item1, 1, 20.00, bought ? TX : SR, bought ? PUR : 0)}, d.number);
        r.header.date = inIt;
        const DocumentSaveResult saved = SaveDocument(r);
        ASSERT_EQ(saved.outcome, DocumentSaveResult::Saved) << d.name << ": " << saved.message.toStdString();
        d.record = saved.record;
    }
    DocumentSaveRequest service = request(DocKind::SalesInvoice, "D001", {line(nonStock, 1, 30.00, SR)});
    service.header.date = inIt;
    const int serviceInvoice = SaveDocument(service).record;
    ASSERT_GT(serviceInvoice, 0);
    ASSERT_TRUE(bringForward(kClose).committed());

    // A user allowed to change and display every kind.
    QString rights = "_";
    for (const Doc& d : docs) {
        const DrillTarget t = DrillTargetFor(d.type);
        rights += QString::number(t.changeTag) + "_" + QString::number(t.displayTag) + "_";
    }
    sql("insert into mnpsmain (name, realname, modules) values ('CLERK', 'Clerk', :m)", {{"m", rights}});
    CurrentUserRecNo = scalar("select record from mnpsmain where name='CLERK'").toInt();
    ui::windowRegistry().add("TfrmSalesdet", [](const ui::WindowRequest&) { return ui::ModalCancel; });
    ProgramDate = QDate(2024, 12, 31);
    TfrmDrilldown drill;
    // Stands on the document's first GL row and presses Change or Display:
    // what the user is told, and the window that opens.
    const auto press = [&](const char* type, int record, bool change) -> QString {
        const QVariant account = scalar("select glrecno from gledger where trantype=:t and tranrecno=:r order by record",
                                        {{"t", type}, {"r", record}});
        drill.rbGL->setChecked(true);
        drill.edtGlcode->setText(scalar("select glcode from glac where record=:r", {{"r", account}}).toString());
        drill.edtGlcodeExit();
        const db::Result rows = DrillRows(DrillLedger::GL, account.toInt(), drill.datDate1->date(), drill.datDate2->date());
        int at = -1;
        for (int i = 0; i < rows.rows.size() && at < 0; ++i) {
            if (rows.value(i, "trantype").toString().trimmed() == type && rows.value(i, "tranrecno").toInt() == record)
                at = i;
        }
        if (at < 0) return "<not listed>";
        drill.grdRows->setCurrentCell(at, 0);
        prompter_.clear();
        opened.clear();
        drill.openRow(change);
        QStringList said = prompter_.messages();
        for (const QString& f : opened) said << "opens " + f;
        return said.join(" / ");
    };
    const QStringList before = stockRows();
    for (const Doc& d : docs) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(press(d.type, d.record, true).toStdString(), kChange.toStdString());
        EXPECT_EQ(press(d.type, d.record, false).toStdString(), "opens TfrmSalesdet");
    }
    EXPECT_EQ(press("INV", serviceInvoice, true).toStdString(), "opens TfrmSalesdet");
    EXPECT_EQ(press("INV", saleAfter, true).toStdString(), "opens TfrmSalesdet");
    EXPECT_EQ(differences(before, stockRows()), "");
}

// The adjustment window marks its date once a line moves stock; entered
// before the consolidation, its Save judges the date again. (The save's own
// judgement of an adjustment read before the consolidation is shown above.)
TEST_F(StockShut, TheAdjustmentWindowJudgesItsDateByItsLines)
{
    dtaQry3->qryStokdat.open();
    Settings[slot::BatchRecNo] = 1;
    ProgramDate = QDate(2024, 6, 15);
    TfrmRctdet form(stockadj::AddCode);
    entry = &form;
    form.show();
    const auto addLine = [&](const QString& code, double qty) {
        lineForm = [&](TfrmRctdet2& det) {
            det.edtInvno->setText(code);
            det.rdbIsincqty->click();
            det.edtInvamt->setValue(qty);
            det.edtDiscamt->setValue(1);
            ASSERT_TRUE(det.save()) << det.edtInvno->toolTip().toStdString();
            det.reject();
        };
        form.cmdAdd->click();
        lineForm = nullptr;
    };
    addLine("ITEM1", 2);
    form.edtTranno->setText("SA-W1");
    EXPECT_TRUE(form.checkField(form.datDate));
    ASSERT_TRUE(bringForward(kClose).committed());
    const QStringList before = stockRows();
    // Entered before the consolidation: Save judges the date again, marks
    // it and writes nothing.
    ASSERT_TRUE(form.cmdOK->isEnabled()) << form.saveNotice().toStdString();
    EXPECT_FALSE(form.save());
    EXPECT_TRUE(form.isMarked(form.datDate));
    EXPECT_EQ(form.datDate->toolTip(), kDate);
    EXPECT_EQ(differences(before, stockRows()), "");
    form.datDate->setDate(QDate(2024, 7, 1));
    EXPECT_TRUE(form.checkField(form.datDate));
    form.datDate->setDate(QDate(2024, 6, 15));
    addLine("ITEM2", 1);
    EXPECT_TRUE(form.isMarked(form.datDate));
    EXPECT_EQ(form.datDate->toolTip(), kDate);
    dtaQry3->qryStokdat.close();
}

// The opening stock: the consolidation's own openings (dated the day after)
// stay changeable; a row of the period is neither added, changed nor
// removed, in the window or by the save, a list read before the
// consolidation included.
TEST_F(StockShut, OpeningStockOfTheConsolidatedPeriod)
{
    ProgramDate = QDate(2024, 6, 1);
    QStringList before;
    db::Query& list = dtaQry3->qryStokob;
    {
        TfrmStkob stale;
        stale.show();
        ASSERT_TRUE(dtaQry3->qryStokob.locate("ref", "New Tran"));
        ASSERT_TRUE(bringForward(kClose).committed());
        // The consolidation's opening of ITEM1, dated the day after.
        EXPECT_EQ(sql("select ref, trandate from stokob").rows.size(), 1);
        EXPECT_EQ(scalar("select count(*) from stokob where trandate<>'2024-07-01'").toInt(), 0);
        before = stockRows();

        // The window read before the consolidation: its row of the period may
        // no more be changed or removed, and a row it adds there is refused by
        // the save.
        EXPECT_TRUE(stale.lines()->run(Operation::Change));
        EXPECT_TRUE(stale.lines()->run(Operation::Delete));
        EXPECT_EQ(prompter_.messages(), QStringList({kChange, kDelete}));
        EXPECT_TRUE(opened.isEmpty());
        list.append();
        list.fieldByName("stkrecno").setAsInteger(item2);
        list.fieldByName("ref").setAsString("LATE");
        list.fieldByName("trandate").setAsDate(QDate(2024, 6, 20));
        list.fieldByName("qty").setAsFloat(4);
        list.post();
        prompter_.clear();
        EXPECT_FALSE(stale.saveClick());
        EXPECT_EQ(prompter_.messages().value(0), kDate + " (item ITEM2, ref. LATE)");
        EXPECT_EQ(differences(before, stockRows()), "");
    }

    // A new window: a new row is not dated in the period, the consolidation's
    // rows take an expiry date, and a row moved into the period is refused.
    TfrmStkob stock;
    stock.show();
    {
        TfrmStkobdet det(mod::AddOpeningStockBalances);
        det.show();
        EXPECT_EQ(det.datTrandate->date(), QDate(2024, 7, 1));
        det.datTrandate->setDate(QDate(2024, 6, 30));
        EXPECT_FALSE(det.checkField(det.datTrandate));
        EXPECT_EQ(det.datTrandate->toolTip(), kDate);
        det.setFieldsChanged(false);
        det.reject();
    }
    ASSERT_TRUE(list.locate("stkrecno", item1));
    list.edit();
    list.fieldByName("trandate").setAsDate(QDate(2024, 6, 30));
    list.post();
    prompter_.clear();
    EXPECT_FALSE(stock.saveClick());
    EXPECT_EQ(prompter_.messages().value(0), kDate + " (item ITEM1, ref. *B/F*)");
    EXPECT_EQ(differences(before, stockRows()), "");
    list.edit();
    list.fieldByName("trandate").setAsDate(QDate(2024, 7, 1));
    list.fieldByName("expdate").setAsDate(QDate(2026, 1, 31));
    list.post();
    prompter_.clear();
    const double onHandBefore = onHand(item1);
    ASSERT_TRUE(stock.saveClick()) << prompter_.messages().join('\n').toStdString();
    EXPECT_EQ(scalar("select expdate from stokob where stkrecno=:s", {{"s", item1}}).toDate(), QDate(2026, 1, 31));
    EXPECT_EQ(scalar("select expdate from stokmove where ob and stkrecno=:s", {{"s", item1}}).toDate(), QDate(2026, 1, 31));
    EXPECT_EQ(onHand(item1), onHandBefore);
    EXPECT_EQ(scalar("select count(*) from stokmove where trandate<=:d", {{"d", kClose}}).toInt(), 0);
}

// The consignment import: an invoice of the period marked as a consignment
// sale would take its goods back: refused by its line, with nothing
// written. A delivery's copy moves consignment stock alone, which the
// consolidation leaves standing, and an invoice after the period is marked
// as ever.
TEST_F(StockShut, TheConsignmentImportMarksNoSaleOfTheConsolidatedPeriod)
{
    sql("insert into batch (batchid, module) values ('DN1', 'DN')");
    ASSERT_TRUE(bringForward(kClose).committed());
    QVector<CsnMark> marks = LoadConsignmentMarks();
    ASSERT_EQ(marks.size(), 2);
    ASSERT_EQ(marks.at(0).record, saleBefore);
    const QStringList before = stockRows();
    marks[0].imptype = "S";
    CsnImportOutcome o = ImportConsignments(marks, 1, {});
    EXPECT_EQ(o.result, CsnImportOutcome::Failed);
    EXPECT_EQ(o.error, "Line 1, field date: " + kDate);
    EXPECT_EQ(differences(before, stockRows()), "");

    marks[0].imptype = "C";
    marks[1].imptype = "S";
    o = ImportConsignments(marks, 1, {});
    EXPECT_EQ(o.result, CsnImportOutcome::Done) << o.error.toStdString();
    EXPECT_EQ(o.added, 2);
    EXPECT_EQ(scalar("select fromcsn from sales where record=:r", {{"r", saleAfter}}).toBool(), true);
}

// An invoice of the period made from consignment sales before the
// consolidation: the import's removal would unmark it, and marking it again
// would change its sale's number; either refuses the import.
TEST_F(StockShut, TheConsignmentImportLeavesASaleOfTheConsolidatedPeriodMarked)
{
    sql("insert into batch (batchid, module) values ('DN1', 'DN')");
    QVector<CsnMark> marks = LoadConsignmentMarks();
    marks[0].imptype = "S";
    ASSERT_EQ(ImportConsignments(marks, 1, {}).result, CsnImportOutcome::Done);
    ASSERT_TRUE(bringForward(kClose).committed());
    const QStringList before = stockRows();
    struct Case {
        const char* what;
        const char* mark;
        QString error;
    };
    const Case cases[] = {
        {"marked again", "S", "Line 1, field date: " + kDate},
        {"unmarked by the removal", "", "Consignment data dated in a closed period cannot be removed: " + kDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        marks[0].imptype = QString::fromLatin1(c.mark);
        marks[1].imptype = "S";
        const CsnImportOutcome o = ImportConsignments(marks, 1, {});
        EXPECT_EQ(o.result, CsnImportOutcome::Failed);
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(differences(before, stockRows()), "");
    }
}

}  // namespace
