// The first entry of a new fiscal year after a closing, made by following
// only what the program says: the closing's advice, then the line under the
// entry form that says why Save is unavailable.

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "ledger/forms/frmbatchdet.h"
#include "ledger/forms/frmgltrand.h"
#include "maintenance/newyear.h"
#include "maintenance/programdate.h"
#include "maintenance/yearend.h"
#include "platform/db/query.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/widgets/edits.h"
#include "tests/ledger/glfixture.h"

#include <QLabel>

namespace {

class NewYearEntry : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        sql("update mnpsmain set modules='_2008105_2008110_2008115_2008120_'");
        sql("update prefer set fiscalmonth1=1, currentyear=2024");
        re = account("3900", "Retained Earnings", "RE");
        ui::DetailForm::setMarkAdvice(EntryDateAdvice);
    }
    void TearDown() override
    {
        ui::DetailForm::setMarkAdvice({});
        GLFixture::TearDown();
    }

    void closeYear()
    {
        YearEndOptions o;
        o.CloseDate = QDate(2024, 12, 31);
        o.RERecNo = re;
        ui::JobOptions options;
        options.databaseName = QStringLiteral("MyData");
        ui::SyncJobRunner runner;
        const ui::JobResult result = runner.run(options, [o](ui::JobReport& r) { YearEndClosingJob(r, o); });
        ASSERT_TRUE(result.committed()) << result.message.toStdString();
        // As the closing window does once the job has committed.
        Settings[slot::FiscalYearStart] = CurrentFiscalYear().Start;
    }

    // A new entry of a balanced journal on the date it opens with, saved:
    // the line under the form afterwards, and whether Save is still enabled.
    std::pair<QString, bool> newEntryNotice()
    {
        TfrmGltrand form(mod::AddGLTransactions);
        form.show();
        form.transactionLines() = {line(rent, 40, 0), line(bank, 0, 40)};
        form.showLines();
        form.recalcTotals();
        if (form.save()) return {"saved", true};
        auto* notice = form.findChild<QLabel*>("lblSaveNotice");
        if (!notice) return {"no notice line", form.saveButton()->isEnabled()};
        return {notice->isVisible() ? notice->text() : QString(), form.saveButton()->isEnabled()};
    }

    int re = 0;
};

TEST_F(NewYearEntry, TheClosingSaysWhatTheNewYearNeedsAndTheFormsSayWhySaveWaits)
{
    ProgramDate = QDate(2024, 12, 13);
    SetCurrentBatch(ReadBatch(batch1));
    closeYear();
    const QString advice = NewYearAdvice();
    EXPECT_TRUE(advice.startsWith("The new fiscal year starts on 01/01/2025. Before its entries can be saved:")) << advice.toStdString();
    EXPECT_TRUE(advice.contains("The program date 13/12/2024 lies outside the new year")) << advice.toStdString();
    EXPECT_TRUE(advice.contains("Housekeeping > Change Program Date")) << advice.toStdString();
    EXPECT_TRUE(advice.contains("No batch holds 01/01/2025 for GT - General Ledger Transactions, DI - Debtors' Invoices"))
        << advice.toStdString();

    // A new entry opens on the program date, in the closed year: Save says
    // why it refuses, under the form.
    auto [notice, saveEnabled] = newEntryNotice();
    EXPECT_FALSE(saveEnabled);
    EXPECT_TRUE(notice.startsWith("Save is unavailable: Date cannot be earlier than 01/01/2025. "
                                  "Earlier dates belong to a closed fiscal year")) << notice.toStdString();

    // The program date as told; the batch's range is what refuses now.
    ChangeProgramDate(ProgramDate, QDate(2025, 1, 5));
    std::tie(notice, saveEnabled) = newEntryNotice();
    EXPECT_FALSE(saveEnabled);
    EXPECT_TRUE(notice.startsWith("Save is unavailable: Date is not within the batch's date range of 01/01/2024 to 31/12/2024. "
                                  "Choose a batch whose dates hold the date")) << notice.toStdString();

    // A batch for the new year, added in the batch manager's detail form.
    Settings[slot::ModeWord] = "GT";
    dtaQry3->qryBatch.close();
    dtaQry3->qryBatch.paramByName("cModule").setAsString("GT");
    dtaQry3->qryBatch.open();
    {
        TfrmBatchdet form(mod::AddBatches);
        form.setCloseAfterSave(true);
        form.show();
        form.edtBatchid->setText("2025");
        form.datStartdate->setDate(QDate(2025, 1, 1));
        form.datEnddate->setDate(QDate(2025, 12, 31));
        ASSERT_TRUE(form.save());
    }
    EXPECT_FALSE(ModulesWithoutBatchFor(QDate(2025, 1, 1)).contains("GT - General Ledger Transactions"));
    SetCurrentBatch(FindBatch("GT", "2025"));
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    form.transactionLines() = {line(rent, 40, 0), line(bank, 0, 40)};
    form.showLines();
    form.recalcTotals();
    EXPECT_FALSE(form.findChild<QLabel*>("lblSaveNotice")->isVisible());
    ASSERT_TRUE(form.save());
    EXPECT_EQ(scalar("select trandate from gltran where amt=40").toDate(), QDate(2025, 1, 5));
}

}  // namespace
