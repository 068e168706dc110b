// Two workstations changing one master record through its window: each
// types into a different field, both press OK in either order, and both
// fields are kept; the same field changed by both, or the record deleted
// meanwhile, refuses the second save with the engine's words and leaves the
// window open with what was typed. The other workstation is this test
// program run again (TwoWorkstationsChild.Run).

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "masters/banks.h"
#include "masters/chart.h"
#include "masters/forms/frmarpcode.h"
#include "masters/forms/frmcwbank.h"
#include "masters/forms/frmglcode.h"
#include "masters/forms/frmstockdet.h"
#include "masters/parties.h"
#include "masters/stockitems.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "tests/masters/formsupport.h"
#include "tests/support/changedrecord.h"
#include "tests/support/twoworkstations.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A window of one master record, opened for a change on the record the
// list stands on, with a way to type into two of its fields.
struct MasterCase {
    // The case's label: the child finds its case by it through caseNamed, and the test traces show
    // it.
    const char* name;
    // The table and the where clause below are what stored() reads the saved values from.
    const char* table;
    const char* field[2];  // the stored columns the two workstations change
    const char* changed;   // the record, as the refusal names it
    const char* where;     // the record among the table's rows
    std::function<void()> add;  // the one record, as the parent sets it up
    // Makes the window in change mode after moving the shared dtaQry3 query onto the case's
    // record.
    std::function<std::unique_ptr<ui::DetailForm>()> open;
    // Field index 0 or 1 picks the same column as field[0] or field[1].
    std::function<void(ui::DetailForm&, int field, const QString& value)> type;
    // Reads the value back from the window's widget, not from the database.
    std::function<QString(ui::DetailForm&, int field)> shown;
};

// An open query is refreshed so it sees rows added since it was opened, and a closed one is
// opened; both end on the first row, which the bank case uses since it calls no locate.
void reopen(db::Query& q)
{
    if (q.active()) q.refresh();
    else q.open();
    q.first();
}

const QVector<MasterCase>& masterCases()
{
    // Built once and kept. The order of the cases is the order SetUp adds their records and the
    // tests visit them.
    static const QVector<MasterCase> cases{
        {"debtor",
         "ardata",
         {"arptel1", "arpcp"},
         "debtor",
         "arpcode='D1'",
         [] {
             // A debtor needs its location, business type and salesman.
             if (cdata::scalar(QStringLiteral("select count(*) from area")).toInt() == 0) {
                 // The lookup rows are added only when the area table is empty, so a later add
                 // does not insert the same codes again.
                 cdata::execute(QStringLiteral("insert into area (code, name) values ('KL', 'Kuala Lumpur')"));
                 cdata::execute(QStringLiteral("insert into arptype (code, name) values ('RT', 'Retail')"));
                 cdata::execute(QStringLiteral("insert into sp (code, name) values ('S1', 'Siti')"));
             }
             // Starts from NewParty's defaults and sets only the code the where clause looks for.
             QVariantMap d = NewParty(true);
             d["arpcode"] = "D1";
             ASSERT_GT(SaveParty(true, d, {}), 0);
         },
         [] {
             OpenQueries(QStringLiteral("ardata"), true);
             reopen(dtaQry3->qryArdata);
             dtaQry3->qryArdata.locate(QStringLiteral("arpcode"), QStringLiteral("D1"));
             // The locate above must come first, since the window takes the record the query
             // stands on when it is made.
             return std::make_unique<TfrmArpcode>(mod::ChangeDebtors);
         },
         [](ui::DetailForm& f, int i, const QString& v) {
             // The form passed in is always the one this case's open made, so the cast matches its
             // type.
             static_cast<TfrmArpcode&>(f).edit(i == 0 ? "arptel1" : "arpcp")->setText(v);
         },
         [](ui::DetailForm& f, int i) { return static_cast<TfrmArpcode&>(f).edit(i == 0 ? "arptel1" : "arpcp")->text(); }},
        {"stock item",
         "stokdat",
         {"name", "binno"},
         "stock item",
         "code='BOLT'",
         [] {
             QVariantMap item = NewStockItem();
             item["code"] = "BOLT";
             ASSERT_GT(SaveStockItem(StockSaveMode::Add, item, StockItemLinks(item)), 0);
         },
         [] {
             reopen(dtaQry3->qryStokdat);
             dtaQry3->qryStokdat.locate(QStringLiteral("code"), QStringLiteral("BOLT"));
             return std::make_unique<TfrmStockdet>(mod::ChangeStockData);
         },
         [](ui::DetailForm& f, int i, const QString& v) {
             static_cast<TfrmStockdet&>(f).edit(i == 0 ? "name" : "binno")->setText(v);
         },
         [](ui::DetailForm& f, int i) { return static_cast<TfrmStockdet&>(f).edit(i == 0 ? "name" : "binno")->text(); }},
        {"GL code",
         "glac",
         {"glname", "finorder"},
         "GL code",
         "glcode='Z900'",
         [] {
             GlCodeData sales;
             sales.glcode = "Z900";
             sales.glname = "Sales";
             sales.gltype = "PL";
             ASSERT_GT(SaveGlCode(sales), 0);
         },
         [] {
             OpenQueries(QStringLiteral("glac_glacref_glacref2"), true);
             reopen(dtaQry3->qryGlac);
             dtaQry3->qryGlac.locate(QStringLiteral("glcode"), QStringLiteral("Z900"));
             return std::make_unique<TfrmGlcode>(mod::ChangeGLCodes);
         },
         [](ui::DetailForm& f, int i, const QString& v) {
             auto& g = static_cast<TfrmGlcode&>(f);
             // finorder is a spin box that holds an integer, which is why typed() gives numbers.
             if (i == 0) g.edtGlname->setText(v);
             else g.spnFinorder->setValue(v.toInt());
         },
         [](ui::DetailForm& f, int i) {
             auto& g = static_cast<TfrmGlcode&>(f);
             // The spin box value is turned into decimal text so it compares with the text
             // stored() reads.
             return i == 0 ? g.edtGlname->text() : QString::number(g.spnFinorder->value());
         }},
        {"bank account",
         "cwbank",
         {"bankname", "bankaddress"},
         "bank",
         "record=(select max(record) from cwbank)",
         [] {
             // The bank's GL account is made only when it is missing, so a second add does not
             // fail on a duplicate code.
             if (cdata::scalar(QStringLiteral("select count(*) from glac where glcode='ZB1'")).toInt() == 0) {
                 GlCodeData bankAccount;
                 bankAccount.glcode = "ZB1";
                 bankAccount.glname = "Bank";
                 ASSERT_GT(SaveGlCode(bankAccount), 0);
             }
             BankData bank;
             bank.glcode = "ZB1";
             bank.bankname = "First Bank";
             bank.bankaddress = "Jalan Satu";
             ASSERT_GT(SaveBank(bank, {}), 0);
         },
         [] {
             // No locate here: the window takes the row reopen leaves the query on.
             reopen(dtaQry3->qryCwbank);
             return std::make_unique<TfrmCwbank>(mod::ChangeBanksForChequeWriting);
         },
         [](ui::DetailForm& f, int i, const QString& v) {
             auto& b = static_cast<TfrmCwbank&>(f);
             (i == 0 ? b.edtBankname : b.edtBankaddress)->setText(v);
         },
         [](ui::DetailForm& f, int i) {
             auto& b = static_cast<TfrmCwbank&>(f);
             return (i == 0 ? b.edtBankname : b.edtBankaddress)->text();
         }},
    };
    return cases;
}

// Gives nullptr when no case has that name; the child asserts on this.
const MasterCase* caseNamed(const QString& name)
{
    for (const MasterCase& c : masterCases())
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

// What each workstation types: numbers, so the order field takes them too.
QString typed(bool other, int field) { return QString::number((other ? 90 : 10) + field); }

// The other workstation: opens the record the parent names, types into the
// second field, and presses OK on the parent's go.
TEST(TwoWorkstationsChild, Run)
{
    // Skips unless it was started as the other workstation, so a normal run of the suite passes
    // over it.
    if (testsupport::otherDir().isEmpty()) GTEST_SKIP() << "run by the two-workstation tests only";
    // The prompter collects messages instead of showing them; they are sent back to the parent
    // with the save's result.
    ui::ScriptedPrompter prompter;
    testsupport::openChildCompany(prompter);
    ui::setAccessCheck([](int) { return true; });
    const MasterCase* c = caseNamed(testsupport::otherCase());
    ASSERT_NE(c, nullptr);
    std::unique_ptr<ui::DetailForm> form = c->open();
    form->show();
    // The child types only the second field, using the other workstation's value, e.g. "91".
    c->type(*form, 1, typed(true, 1));
    // Blocks until the parent says go, so the parent decides which save comes first.
    testsupport::readyThenWaitForGo();
    const bool saved = form->save();
    // The parent reads this report from finish(); a save that worked shows up as {"saved"}.
    testsupport::reportSave(saved, prompter.messages());
    // The window is marked unchanged before it is destroyed at the end of the scope.
    form->setFieldsChanged(false);
    ui::setAccessCheck({});
}

class TwoWorkstations : public MasterFormFixture {
protected:
    void SetUp() override
    {
        MasterFormFixture::SetUp();
        ui::setAccessCheck([](int) { return true; });
        // Every case's record is added before each test, so each window has a record to open.
        for (const MasterCase& c : masterCases()) c.add();
    }
    void TearDown() override
    {
        ui::setAccessCheck({});
        MasterFormFixture::TearDown();
    }
    QString stored(const MasterCase& c, int field)
    {
        // Builds "select <column> from <table> where <where>" from the case and reads the value
        // now stored.
        return scalar(QStringLiteral("select %1 from %2 where %3")
                          .arg(QLatin1String(c.field[field]), QLatin1String(c.table), QLatin1String(c.where)))
            .toString();
    }
};

// Covers each case, each save order and two rounds; the round number is added to this
// workstation's value, so round 0 stores "100" and round 1 stores "101", which makes the second
// round a real change.
TEST_F(TwoWorkstations, DifferentFieldsBothSurviveInEitherOrder)
{
    for (const MasterCase& c : masterCases()) {
        for (const bool otherFirst : {true, false}) {
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(QStringLiteral("%1, %2 first, round %3")
                                 .arg(QLatin1String(c.name), otherFirst ? "other" : "this")
                                 .arg(round)
                                 .toStdString());
                // Messages from earlier iterations are cleared so only this save's messages are
                // checked.
                prompter_.clear();
                std::unique_ptr<ui::DetailForm> form = c.open();
                form->show();
                // This window is opened and typed into before the child starts, so both windows
                // hold the record as it was before either save.
                c.type(*form, 0, typed(false, 0) + QString::number(round));
                // Starts this test program again, running only TwoWorkstationsChild.Run, on the
                // same data folder with its own temp folder, and tells it which case to use.
                testsupport::OtherWorkstationWindow other(QStringLiteral("TwoWorkstationsChild.Run"), DataDir,
                                                          temp_.sub(QStringLiteral("other")), QLatin1String(c.name));
                // The child has typed by now and is waiting for go.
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
                // The child's save worked in either order, and this one did too, with no message.
                EXPECT_EQ(theirs, QStringList{QStringLiteral("saved")});
                EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
                // Both fields are kept: this workstation's "100" or "101" in the first field and
                // the child's "91" in the second.
                EXPECT_EQ(stored(c, 0), typed(false, 0) + QString::number(round));
                EXPECT_EQ(stored(c, 1), typed(true, 1));
                form->setFieldsChanged(false);
            }
        }
    }
}

TEST_F(TwoWorkstations, TheSameFieldChangedByBothIsRefusedAndTheWindowKeepsWhatWasTyped)
{
    for (const MasterCase& c : masterCases()) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        std::unique_ptr<ui::DetailForm> form = c.open();
        form->show();
        // The first field is typed before the child saves and the second after, so the second
        // field now clashes with the child's "91".
        c.type(*form, 0, typed(false, 0));
        testsupport::OtherWorkstationWindow other(QStringLiteral("TwoWorkstationsChild.Run"), DataDir,
                                                  temp_.sub(QStringLiteral("other")), QLatin1String(c.name));
        ASSERT_TRUE(other.ready());
        other.go();
        ASSERT_EQ(other.finish(), QStringList{QStringLiteral("saved")});
        // The other workstation changed the second field; this one changes it too.
        c.type(*form, 1, typed(false, 1));
        // The save is refused and shows exactly one Error message naming the record as c.changed
        // does.
        EXPECT_FALSE(form->save());
        EXPECT_EQ(prompter_.messages(), QStringList{testsupport::changedRecordRefusal(c.changed)});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
        // The window stays open and still shows both values typed here.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(c.shown(*form, 0), typed(false, 0));
        EXPECT_EQ(c.shown(*form, 1), typed(false, 1));
        // Nothing of this save is written; the other's value stands.
        EXPECT_NE(stored(c, 0), typed(false, 0));
        EXPECT_EQ(stored(c, 1), typed(true, 1));
        form->setFieldsChanged(false);
    }
}

TEST_F(TwoWorkstations, ARecordDeletedMeanwhileIsRefusedWithItsMessage)
{
    for (const MasterCase& c : masterCases()) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        std::unique_ptr<ui::DetailForm> form = c.open();
        form->show();
        c.type(*form, 0, typed(false, 0));
        // Deleted by the other workstation while the window stood open.
        const qint64 record = ui::CurrentRecordOf(QLatin1String(c.table) == QLatin1String("glac") ? dtaQry3->qryGlac
                                                  : QLatin1String(c.table) == QLatin1String("ardata")
                                                      ? dtaQry3->qryArdata
                                                  : QLatin1String(c.table) == QLatin1String("stokdat")
                                                      ? dtaQry3->qryStokdat
                                                      : dtaQry3->qryCwbank);
        // The row is deleted straight through SQL while the window is open, as another
        // workstation's delete would leave it.
        sql(QStringLiteral("delete from %1 where record=:r").arg(QLatin1String(c.table)), {{"r", record}});
        EXPECT_FALSE(form->save());
        // The refusal uses this message for every case, shown as an error.
        EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("That record has been deleted or its ID changed")});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
        EXPECT_TRUE(form->isVisible());
        // The failed save did not write the row back.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where record=:r").arg(QLatin1String(c.table)), {{"r", record}}).toInt(), 0);
        form->setFieldsChanged(false);
    }
}

}  // namespace
