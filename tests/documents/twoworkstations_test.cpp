// Two workstations changing one debtors' invoice through its window: the
// header fields each changed are both kept, in either order; lines another
// workstation changed stay when this one left its lines alone; the same
// field, or the lines changed by both, refuse the second save with the
// engine's words, and nothing of it is written. The other workstation is
// this test program run again (DocTwoWorkstationsChild.Run).

#include "tests/documents/docfixture.h"

#include "core/dtaqry3.h"
#include "documents/documentcalc.h"
#include "documents/documentlines.h"
#include "documents/forms/frmrctbrow.h"
#include "documents/forms/frmrctdet.h"
#include "documents/stockadjustments.h"
#include "documents/forms/frmsalesdet.h"
#include "platform/db/pagedlist.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "tests/support/changedrecord.h"
#include "tests/support/twoworkstations.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kChangeInvoice = 1000910;

// The process-wide settings of the document tests' company, which a second
// workstation sets up for itself.
void documentSettings()
{
    Settings[slot::LogUser] = true;
    Settings[slot::GstOn] = true;
    Settings[slot::RoundingOn] = true;
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
    Settings[slot::AllowPrevYearUpdate] = false;
    Settings[slot::BatchesOn] = false;
    Settings[slot::StockCostMethod] = QStringLiteral("FIFO");
    Settings[slot::QuotationsOn] = true;
    ProgramDate = QDate(2024, 4, 2);
    ui::setAccessCheck([](int) { return true; });
    ui::setWindowHook([](const ui::WindowRequest&) -> std::optional<int> { return ui::ModalCancel; });
}

// The invoice's window, open for a change.
std::unique_ptr<TfrmSalesdet> openInvoice()
{
    db::Query& h = HeaderList(DocKind::SalesInvoice);
    h.refresh();
    h.first();
    auto form = std::make_unique<TfrmSalesdet>(kChangeInvoice);
    form->show();
    return form;
}

constexpr int kInvoiceManager = 1000900;

// The invoice's window opened from the debtors' invoice manager, as its
// Change opens it: on the manager's list standing on the invoice, the row as
// the list read it, perhaps before another workstation's save.
std::unique_ptr<TfrmSalesdet> openFromManager(TfrmRctbrow& Manager)
{
    Manager.list().first();
    auto form = std::make_unique<TfrmSalesdet>(kChangeInvoice, &Manager.list());
    form->show();
    return form;
}

// A third line typed into the window: the first line again, five of it.
void addLine(TfrmSalesdet& Form)
{
    db::Query& lines = Form.lineRows();
    lines.first();
    DocLine l = ReadLine(lines);
    l.record = 0;
    l.qty = 5;
    l.ordrec = 1000;
    RecalcLine(l, true, 6.0);
    lines.append();
    WriteLine(lines, l);
    lines.post();
    Form.recalcTotals();
}

// What the other workstation types, by the case its parent names:
// "attn:<text>", "pono:<text>" or "line" (a line added).
void typeCase(TfrmSalesdet& Form, const QString& Case)
{
    if (Case == QLatin1String("line")) addLine(Form);
    else if (Case.startsWith(QLatin1String("attn:"))) Form.edtAttn->setText(Case.mid(5));
    else Form.edtPono->setText(Case.startsWith(QLatin1String("pono:")) ? Case.mid(5) : Case);
}

TEST(DocTwoWorkstationsChild, Run)
{
    if (testsupport::otherDir().isEmpty()) GTEST_SKIP() << "run by the two-workstation tests only";
    ui::ScriptedPrompter prompter;
    testsupport::openChildCompany(prompter);
    ASSERT_TRUE(OpenTables(QStringLiteral("prefer"), true));
    documentSettings();
    QString kase = testsupport::otherCase();
    // "manager/...": through the invoice manager's list.
    std::unique_ptr<TfrmRctbrow> manager;
    std::unique_ptr<TfrmSalesdet> form;
    if (kase.startsWith(QLatin1String("manager/"))) {
        kase = kase.mid(8);
        manager = std::make_unique<TfrmRctbrow>(kInvoiceManager);
        form = openFromManager(*manager);
    } else {
        form = openInvoice();
    }
    typeCase(*form, kase);
    testsupport::readyThenWaitForGo();
    const bool saved = form->save();
    testsupport::reportSave(saved, prompter.messages());
    form->setFieldsChanged(false);
    ui::setWindowHook(nullptr);
    ui::setAccessCheck({});
}

class DocTwoWorkstations : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        documentSettings();
        // The invoice manager lists the module's first batch.
        sql("insert into batch (batchid, module, startdate, enddate, locked, userrecno, allowedusers, hide) values "
            "('1', 'DI', '2023-01-01', '2024-12-31', False, 1, '_', False)");
        DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 10, SR), line(item2, 2, 10, SR)});
        r.header.date = QDate(2024, 4, 2);
        r.header.batchrecno = scalar("select record from batch where batchid='1'").toInt();
        const DocumentSaveResult saved = SaveDocument(r);
        ASSERT_EQ(saved.outcome, DocumentSaveResult::Saved) << saved.message.toStdString();
        record_ = saved.record;
        HeaderList(DocKind::SalesInvoice).close();
    }
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        DocFixture::TearDown();
    }
    QString header(const char* field)
    {
        return scalar(QStringLiteral("select %1 from sales where record=:r").arg(QLatin1String(field)), {{"r", record_}})
            .toString();
    }
    QList<double> quantities()
    {
        QList<double> q;
        for (const db::Row& row : sql("select qty from salesdet where salerecno=:r order by record", {{"r", record_}}).rows)
            q << row.value(0).toDouble();
        return q;
    }
    // The stock and party rows the invoice posts, as stored.
    QString postings()
    {
        QStringList out;
        for (const char* s : {"select stkrecno, qty from stokmove where tranrecno=:r order by record",
                              "select debit from arledger where tranrecno=:r order by record"}) {
            for (const db::Row& row : sql(QString::fromLatin1(s), {{"r", record_}}).rows) {
                QStringList v;
                for (const QVariant& x : row) v << x.toString();
                out << v.join(QLatin1Char(','));
            }
        }
        return out.join(QLatin1Char('|'));
    }
    int record_ = 0;
};

TEST_F(DocTwoWorkstations, HeaderFieldsChangedByEachAreBothKeptInEitherOrder)
{
    for (const bool otherFirst : {true, false}) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(QStringLiteral("%1 first, round %2").arg(otherFirst ? "other" : "this").arg(round).toStdString());
            prompter_.clear();
            std::unique_ptr<TfrmSalesdet> form = openInvoice();
            const QString attn = QStringLiteral("Attn %1%2").arg(otherFirst).arg(round);
            const QString pono = QStringLiteral("PO-%1%2").arg(otherFirst).arg(round);
            form->edtAttn->setText(attn);
            testsupport::OtherWorkstationWindow other(QStringLiteral("DocTwoWorkstationsChild.Run"), DataDir,
                                                      temp_.sub(QStringLiteral("other")), pono);
            ASSERT_TRUE(other.ready());
            QStringList theirs;
            if (otherFirst) {
                other.go();
                theirs = other.finish();
            }
            EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
            if (!otherFirst) {
                other.go();
                theirs = other.finish();
            }
            EXPECT_EQ(theirs, QStringList{QStringLiteral("saved")});
            EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(header("attn"), attn);
            EXPECT_EQ(header("pono"), pono);
            EXPECT_EQ(quantities(), (QList<double>{1, 2}));
            form->setFieldsChanged(false);
        }
    }
}

TEST_F(DocTwoWorkstations, ConflictsAreRefusedWithNothingWritten)
{
    const QString postedBefore = postings();
    struct Case {
        const char* name;
        QString message;
        // What the other workstation stores while the window stands open.
        const char* other;
        bool typeLines;  // this window changes the lines too
    };
    const QString changed = testsupport::changedRecordRefusal("debtors' invoice");
    const Case cases[] = {
        {"the same header field", changed, "update sales set attn='Theirs'", false},
        {"the lines on both", changed, "update salesdet set qty=5 where record=(select min(record) from salesdet)", true},
        {"the invoice deleted", QStringLiteral("That record has been deleted or its ID changed"), "delete from sales",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        std::unique_ptr<TfrmSalesdet> form = openInvoice();
        form->edtAttn->setText(QStringLiteral("Mine"));
        if (c.typeLines) {
            db::Query& lines = form->lineRows();
            lines.last();
            lines.edit();
            lines.fieldByName(QStringLiteral("remarks")).setAsString(QStringLiteral("typed here"));
            lines.fieldByName(QStringLiteral("maindesc")).setAsString(QStringLiteral("typed here"));
            lines.post();
        }
        sql(QString::fromLatin1(c.other));
        const QString attnStored = header("attn");
        EXPECT_FALSE(form->save());
        EXPECT_EQ(prompter_.messages(), QStringList{c.message});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
        // The window keeps what was typed; nothing of the save is written.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->edtAttn->text(), QStringLiteral("Mine"));
        EXPECT_EQ(header("attn"), attnStored);
        if (c.typeLines) {
            EXPECT_EQ(quantities().value(0), 5) << "the other's line stays";
        }
        if (QLatin1String(c.name) != QLatin1String("the invoice deleted")) {
            EXPECT_EQ(postings(), postedBefore);
        }
        EXPECT_EQ(scalar("select count(*) from salesdet where maindesc='typed here'").toInt(), 0);
        form->setFieldsChanged(false);
        form.reset();
        // Back to the invoice as saved at the start (the deletion comes last).
        sql("update salesdet set qty=1 where record=(select min(record) from salesdet)");
        sql("update sales set attn=''");
    }
}

TEST_F(DocTwoWorkstations, LinesAnotherChangedStayWhenThisWindowLeftItsLinesAlone)
{
    std::unique_ptr<TfrmSalesdet> form = openInvoice();
    form->edtAttn->setText(QStringLiteral("Mine"));
    // The other workstation's change of a line, with what it posts.
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(item1, 3, 10, SR), line(item2, 2, 10, SR)});
    r.adding = false;
    r.header.record = record_;
    r.header.invno = header("invno");
    r.header.date = QDate(2024, 4, 2);
    ASSERT_EQ(SaveDocument(r).outcome, DocumentSaveResult::Saved);
    const QString theirs = postings();
    const QString theirNet = header("netamt");
    EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(header("attn"), QStringLiteral("Mine"));
    EXPECT_EQ(quantities(), (QList<double>{3, 2}));
    EXPECT_EQ(header("netamt"), theirNet);
    EXPECT_EQ(postings(), theirs);
}

// The window opened from the invoice manager after the other workstation
// saved a change the manager's list does not show yet: the window shows
// the invoice as stored and its save is held against that, so the other
// field is kept. The same field changed on both is refused with what to do,
// and the window opened again (the list not read again) shows the other's
// value and saves.
TEST_F(DocTwoWorkstations, ThroughTheManagerOtherFieldsKeptSameFieldRefusedAndReopenedSaves)
{
    TfrmRctbrow manager(kInvoiceManager);
    ASSERT_EQ(manager.currentRecord(), record_);
    {
        testsupport::OtherWorkstationWindow other(QStringLiteral("DocTwoWorkstationsChild.Run"), DataDir,
                                                  temp_.sub(QStringLiteral("other")), QStringLiteral("manager/attn:Theirs"));
        ASSERT_TRUE(other.ready());
        other.go();
        ASSERT_EQ(other.finish(), QStringList{QStringLiteral("saved")});
    }
    ASSERT_EQ(manager.list().fieldByName(QStringLiteral("attn")).asString(), QString()) << "the list is as read";
    std::unique_ptr<TfrmSalesdet> form = openFromManager(manager);
    EXPECT_EQ(form->edtAttn->text(), QStringLiteral("Theirs"));
    form->edtPono->setText(QStringLiteral("PO-mine"));
    EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(header("attn"), QStringLiteral("Theirs"));
    EXPECT_EQ(header("pono"), QStringLiteral("PO-mine"));
    form->setFieldsChanged(false);
    form.reset();

    // Both change "Attention"; the other saves first.
    form = openFromManager(manager);
    form->edtAttn->setText(QStringLiteral("Mine"));
    {
        testsupport::OtherWorkstationWindow other(QStringLiteral("DocTwoWorkstationsChild.Run"), DataDir,
                                                  temp_.sub(QStringLiteral("other")), QStringLiteral("manager/attn:Theirs 2"));
        ASSERT_TRUE(other.ready());
        other.go();
        ASSERT_EQ(other.finish(), QStringList{QStringLiteral("saved")});
    }
    prompter_.clear();
    EXPECT_FALSE(form->save());
    EXPECT_EQ(prompter_.messages(), QStringList{testsupport::changedRecordRefusal("debtors' invoice")});
    EXPECT_EQ(form->edtAttn->text(), QStringLiteral("Mine"));
    EXPECT_EQ(header("attn"), QStringLiteral("Theirs 2"));
    form->setFieldsChanged(false);
    form.reset();

    // Opened again as the message says, on the list as it stands.
    form = openFromManager(manager);
    EXPECT_EQ(form->edtAttn->text(), QStringLiteral("Theirs 2"));
    form->edtAttn->setText(QStringLiteral("Mine"));
    prompter_.clear();
    EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(header("attn"), QStringLiteral("Mine"));
    EXPECT_EQ(header("pono"), QStringLiteral("PO-mine"));
    form->setFieldsChanged(false);
}

// The window opened on its own header list, refused because the other
// workstation changed the same field, is opened again on that list (not
// read again meanwhile): it shows the other's value and saves.
TEST_F(DocTwoWorkstations, OnItsOwnListReopenedAfterARefusalShowsTheOtherValueAndSaves)
{
    std::unique_ptr<TfrmSalesdet> form = openInvoice();
    form->edtAttn->setText(QStringLiteral("Mine"));
    {
        testsupport::OtherWorkstationWindow other(QStringLiteral("DocTwoWorkstationsChild.Run"), DataDir,
                                                  temp_.sub(QStringLiteral("other")), QStringLiteral("attn:Theirs"));
        ASSERT_TRUE(other.ready());
        other.go();
        ASSERT_EQ(other.finish(), QStringList{QStringLiteral("saved")});
    }
    EXPECT_FALSE(form->save());
    EXPECT_EQ(prompter_.messages(), QStringList{testsupport::changedRecordRefusal("debtors' invoice")});
    form->setFieldsChanged(false);
    form.reset();

    db::Query& list = HeaderList(DocKind::SalesInvoice);
    ASSERT_EQ(list.fieldByName(QStringLiteral("attn")).asString(), QString()) << "the list is as read";
    form = std::make_unique<TfrmSalesdet>(kChangeInvoice);
    form->show();
    EXPECT_EQ(form->edtAttn->text(), QStringLiteral("Theirs"));
    form->edtAttn->setText(QStringLiteral("Mine"));
    prompter_.clear();
    EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(header("attn"), QStringLiteral("Mine"));
    form->setFieldsChanged(false);
}

// A line added on one workstation and a header field changed on the other
// are both kept, whichever saves first, through the manager and through the
// window's own header list; the lines are compared by what they hold, not
// by their records, which every save renews.
TEST_F(DocTwoWorkstations, ALineAddedAndAHeaderChangeAreBothKept)
{
    for (const bool viaManager : {true, false}) {
        for (const bool lineHere : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, the line added %2")
                             .arg(viaManager ? "manager" : "own list", lineHere ? "here" : "there")
                             .toStdString());
            const int linesBefore = quantities().size();
            prompter_.clear();
            std::unique_ptr<TfrmRctbrow> manager;
            std::unique_ptr<TfrmSalesdet> form;
            if (viaManager) {
                manager = std::make_unique<TfrmRctbrow>(kInvoiceManager);
                form = openFromManager(*manager);
            } else {
                form = openInvoice();
            }
            const QString mine = QStringLiteral("Attn %1%2").arg(viaManager).arg(lineHere);
            if (lineHere) addLine(*form);
            else form->edtAttn->setText(mine);
            const QString theirs = lineHere ? QStringLiteral("attn:") + mine : QStringLiteral("line");
            testsupport::OtherWorkstationWindow other(
                QStringLiteral("DocTwoWorkstationsChild.Run"), DataDir, temp_.sub(QStringLiteral("other")),
                (viaManager ? QStringLiteral("manager/") : QString()) + theirs);
            ASSERT_TRUE(other.ready());
            other.go();
            ASSERT_EQ(other.finish(), QStringList{QStringLiteral("saved")});
            EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(header("attn"), mine);
            const QList<double> q = quantities();
            EXPECT_EQ(q.size(), linesBefore + 1);
            EXPECT_EQ(q.value(0), 1);
            EXPECT_EQ(q.value(1), 2);
            EXPECT_EQ(q.last(), 5);
            // What the invoice posts follows its lines as stored.
            EXPECT_EQ(scalar("select count(*) from stokmove where tranrecno=:r", {{"r", record_}}).toInt(), q.size());
            form->setFieldsChanged(false);
        }
    }
}

// ---- stock adjustments, opened from their manager

constexpr int kAdjustmentManager = 1001800;

void adjustmentSettings()
{
    Settings[slot::LogUser] = true;
    Settings[slot::BatchesOn] = false;
    Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
    Settings[slot::BatchDateFrom] = QDate(2023, 1, 1);
    Settings[slot::BatchDateTo] = QDate(2024, 12, 31);
    ProgramDate = QDate(2024, 5, 15);
    ui::setAccessCheck([](int) { return true; });
    ui::setWindowHook([](const ui::WindowRequest&) -> std::optional<int> { return ui::ModalCancel; });
}

// The adjustment's window as the manager's Change opens it: on the
// manager's list standing on the adjustment as the list read it.
std::unique_ptr<TfrmRctdet> openAdjustment(TfrmRctbrow& Manager)
{
    Manager.list().first();
    auto form = std::make_unique<TfrmRctdet>(stockadj::ChangeCode, &Manager.list());
    form->show();
    return form;
}

// What a workstation types into the adjustment: "ref:<text>", "desc:<text>"
// or "line" (three more of the first line's item).
void typeAdjustment(TfrmRctdet& Form, const QString& Case)
{
    if (Case.startsWith(QLatin1String("ref:"))) {
        Form.edtAddref->setText(Case.mid(4));
    } else if (Case.startsWith(QLatin1String("desc:"))) {
        Form.edtArpcode->setText(Case.mid(5));
    } else {
        db::Query& lines = Form.lineRows();
        lines.first();
        const int item = lines.fieldByName(QStringLiteral("stkrecno")).asInteger();
        lines.append();
        lines.fieldByName(QStringLiteral("stkrecno")).setAsInteger(item);
        lines.fieldByName(QStringLiteral("qty")).setAsFloat(3);
        lines.fieldByName(QStringLiteral("unitamt")).setAsFloat(10);
        lines.fieldByName(QStringLiteral("netamt")).setAsFloat(30);
        lines.fieldByName(QStringLiteral("isincqty")).setAsBoolean(true);
        lines.post();
    }
    Form.setFieldsChanged(true);
}

TEST(AdjustmentTwoWorkstationsChild, Run)
{
    if (testsupport::otherDir().isEmpty()) GTEST_SKIP() << "run by the two-workstation tests only";
    ui::ScriptedPrompter prompter;
    testsupport::openChildCompany(prompter);
    ASSERT_TRUE(OpenTables(QStringLiteral("prefer"), true));
    adjustmentSettings();
    TfrmRctbrow manager(kAdjustmentManager);
    std::unique_ptr<TfrmRctdet> form = openAdjustment(manager);
    typeAdjustment(*form, testsupport::otherCase());
    testsupport::readyThenWaitForGo();
    const bool saved = form->save();
    testsupport::reportSave(saved, prompter.messages());
    form->setFieldsChanged(false);
    ui::setWindowHook(nullptr);
    ui::setAccessCheck({});
}

class AdjustmentTwoWorkstations : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        adjustmentSettings();
        sql("insert into batch (batchid, module, startdate, enddate, locked, userrecno, allowedusers, hide) values "
            "('1', 'SA', '2023-01-01', '2024-12-31', False, 1, '_', False)");
        sql("update stokdat set qtyonhand=100 where record=:r", {{"r", item1}});
        StockAdjustmentHeader h;
        h.date = QDate(2024, 5, 15);
        h.tranno = QStringLiteral("SA1");
        h.addref = QStringLiteral("Ref 0");
        h.desc = QStringLiteral("Count");
        h.batchrecno = scalar("select record from batch where batchid='1'").toInt();
        StockAdjustmentLine l;
        l.stkrecno = item1;
        l.qty = 4;
        l.isincqty = true;
        const StockAdjustmentSaveResult r = SaveStockAdjustment(h, {l}, true, QStringLiteral("Adding Stock Adjustments"));
        ASSERT_TRUE(r.saved) << r.error.toStdString();
        record_ = r.record;
    }
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        DocFixture::TearDown();
    }
    QString header(const char* field)
    {
        return scalar(QStringLiteral("select \"%1\" from stokadj where record=:r").arg(QLatin1String(field)), {{"r", record_}})
            .toString();
    }
    QList<double> quantities()
    {
        QList<double> q;
        for (const db::Row& row : sql("select qty from stokadj2 where tranrecno=:r order by record", {{"r", record_}}).rows)
            q << row.value(0).toDouble();
        return q;
    }
    // The other workstation opens the adjustment from its manager, types
    // Case and saves.
    void otherSaves(const QString& Case)
    {
        testsupport::OtherWorkstationWindow other(QStringLiteral("AdjustmentTwoWorkstationsChild.Run"), DataDir,
                                                  temp_.sub(QStringLiteral("other")), Case);
        ASSERT_TRUE(other.ready());
        other.go();
        EXPECT_EQ(other.finish(), QStringList{QStringLiteral("saved")});
    }
    int record_ = 0;
};

// The reference changed elsewhere after this manager read its list; this
// window, opened from it, changes the description alone: both are kept.
// Both changing the reference is refused, and the window opened again shows
// the other's reference and saves.
TEST_F(AdjustmentTwoWorkstations, ThroughTheManagerOtherFieldsKeptSameFieldRefusedAndReopenedSaves)
{
    TfrmRctbrow manager(kAdjustmentManager);
    otherSaves(QStringLiteral("ref:Ref elsewhere"));
    ASSERT_EQ(manager.list().fieldByName(QStringLiteral("addref")).asString(), QStringLiteral("Ref 0"))
        << "the list is as read";
    std::unique_ptr<TfrmRctdet> form = openAdjustment(manager);
    EXPECT_EQ(form->edtAddref->text(), QStringLiteral("Ref elsewhere"));
    typeAdjustment(*form, QStringLiteral("desc:Recount"));
    EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(header("addref"), QStringLiteral("Ref elsewhere"));
    EXPECT_EQ(header("desc"), QStringLiteral("Recount"));
    form->setFieldsChanged(false);
    form.reset();

    form = openAdjustment(manager);
    typeAdjustment(*form, QStringLiteral("ref:Ref mine"));
    otherSaves(QStringLiteral("ref:Ref theirs"));
    prompter_.clear();
    EXPECT_FALSE(form->save());
    EXPECT_EQ(prompter_.messages(), QStringList{testsupport::changedRecordRefusal("stock adjustment")});
    EXPECT_EQ(form->edtAddref->text(), QStringLiteral("Ref mine"));
    EXPECT_EQ(header("addref"), QStringLiteral("Ref theirs"));
    form->setFieldsChanged(false);
    form.reset();

    form = openAdjustment(manager);
    EXPECT_EQ(form->edtAddref->text(), QStringLiteral("Ref theirs"));
    typeAdjustment(*form, QStringLiteral("ref:Ref mine"));
    prompter_.clear();
    EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(header("addref"), QStringLiteral("Ref mine"));
    EXPECT_EQ(header("desc"), QStringLiteral("Recount"));
    form->setFieldsChanged(false);
}

TEST_F(AdjustmentTwoWorkstations, ALineAddedAndAHeaderChangeAreBothKept)
{
    for (const bool lineHere : {true, false}) {
        SCOPED_TRACE(lineHere ? "the line added here" : "the line added there");
        const int linesBefore = quantities().size();
        prompter_.clear();
        TfrmRctbrow manager(kAdjustmentManager);
        std::unique_ptr<TfrmRctdet> form = openAdjustment(manager);
        const QString desc = QStringLiteral("Desc %1").arg(lineHere);
        typeAdjustment(*form, lineHere ? QStringLiteral("line") : QStringLiteral("desc:") + desc);
        otherSaves(lineHere ? QStringLiteral("desc:") + desc : QStringLiteral("line"));
        EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(header("desc"), desc);
        const QList<double> q = quantities();
        EXPECT_EQ(q.size(), linesBefore + 1);
        EXPECT_EQ(q.value(0), 4);
        EXPECT_EQ(q.last(), 3);
        // The stock follows the lines as stored.
        double onHand = 100;
        for (double x : q) onHand += x;
        EXPECT_EQ(scalar("select qtyonhand from stokdat where record=:r", {{"r", item1}}).toDouble(), onHand);
        form->setFieldsChanged(false);
    }
}

}  // namespace
