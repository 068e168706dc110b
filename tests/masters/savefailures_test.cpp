// A master window whose save or delete is stopped from outside: another
// workstation's write lock, its maintenance job, an engine failure. The
// window says its own text and, on a second line, why; only the failure is
// written to the diagnostics log, and nothing is written to the table.

#include "core/modulecodes.h"
#include "masters/codetables.h"
#include "masters/forms/frmgltypedet.h"
#include "masters/forms/frmspbrow.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/edits.h"
#include "tests/masters/formsupport.h"
#include "tests/support/saveoutcomes.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace testsupport;

class MasterSaveFailures : public MasterFormFixture {
protected:
    // The one box shown since the prompter was last cleared, besides the
    // question asked before a delete.
    ui::Message lastBox() const
    {
        const auto& records = prompter_.records();
        return records.isEmpty() ? ui::Message{} : records.last().message;
    }
};

TEST_F(MasterSaveFailures, TheDetailFormAndTheBrowsersDeleteSayTheirTextThenTheCause)
{
    DiagnosticsLog log(DataDir);
    sql("insert into area (code, name) values ('KL', 'Kuala Lumpur')");
    const int types = count("gltype");
    int logged = 0;
    for (const SaveStop& c : saveStops()) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("GL transaction type added");
            prompter_.clear();
            TfrmGltypedet form(mod::AddGLTransactionTypes);
            form.edtDesc->setText(QStringLiteral("Accruals"));
            form.edtShortcode->setText(QStringLiteral("AC"));
            bool saved = true;
            {
                StoppedSaves stop(c, DataDir, conn(), QStringLiteral("gltype"));
                saved = form.cmdOKClick();
            }
            EXPECT_FALSE(saved);
            ASSERT_EQ(prompter_.records().size(), 1);
            EXPECT_EQ(lastBox().kind, ui::MessageKind::Warning);
            EXPECT_EQ(lastBox().text,
                      QStringLiteral("This record could not be saved at this time. Please try again later.\n") + c.message);
            EXPECT_EQ(count("gltype"), types);
        }
        {
            SCOPED_TRACE("location deleted");
            prompter_.clear();
            TfrmSpbrow form(mod::ManageLocations);
            form.show();
            prompter_.answer(ui::Button::Yes);
            {
                StoppedSaves stop(c, DataDir, conn(), QStringLiteral("area"), {QStringLiteral("delete")});
                form.button(ui::BrowseForm::Operation::Delete)->click();
            }
            EXPECT_EQ(lastBox().kind, ui::MessageKind::Warning);
            EXPECT_EQ(lastBox().text, QString::fromLatin1(DeleteFailedMessage) + QLatin1Char('\n') + c.message);
            EXPECT_EQ(count("area"), 1);
            form.close();
        }
        if (c.outcome == SaveOutcome::Failed) logged += 2;
        EXPECT_EQ(log.entries(), logged);
    }
    // The engine's words and the routine are in the log.
    EXPECT_TRUE(log.text().contains(QStringLiteral("SaveGlTransType")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("DeleteCodeTableRow")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("injected engine failure")));
}

}  // namespace
