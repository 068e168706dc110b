#include "assets/forms/frmcompdepn.h"
#include "platform/ui/widgets/edits.h"
#include "tests/assets/assetfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/paintedtexts.h"
#include "tests/support/saveoutcomes.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

class CompdepnForm : public AssetFixture {
protected:
    void SetUp() override
    {
        AssetFixture::SetUp();
        ProgramDate = QDate(2024, 4, 10);
        asset("A1", QDate(2024, 3, 15), 12000, 0, category, true);
    }

    void confirm(TfrmCompdepn& f)
    {
        f.edtConfirm()->setFocus();
        QTest::keyClicks(f.edtConfirm(), "yes");
    }
};

TEST_F(CompdepnForm, StartsOnlyAfterYesAndReplacesAMonthOnlyWhenAsked)
{
    TfrmCompdepn f;
    f.show();
    EXPECT_EQ(f.datStart()->date(), QDate(2024, 4, 1));
    EXPECT_EQ(f.datEnd()->date(), QDate(2024, 4, 30));
    EXPECT_EQ(f.cboBatch()->currentText(), "DEP");
    EXPECT_FALSE(f.cmdStart()->isEnabled());
    confirm(f);
    EXPECT_EQ(f.edtConfirm()->text(), "YES");
    EXPECT_TRUE(f.cmdStart()->isEnabled());
    testsupport::saveShot(&f, "compdepn.png");
    f.cmdStartClick();
    EXPECT_EQ(prompter_.messages(), QStringList({"Computation completed. 1 asset processed."}));
    EXPECT_EQ(count("gltran where compdepn and batchrecno=" + QString::number(batch)), 1);
    EXPECT_EQ(scalar("select module from userlog where action='COMPDEPN'").toString(),
              "Compute Depreciation/Amortisation Amounts");

    prompter_.clear();
    TfrmCompdepn again;
    again.show();
    confirm(again);
    prompter_.answer(ui::Button::No);
    again.cmdStartClick();
    EXPECT_EQ(prompter_.messages(),
              QStringList({"Depreciation/Amortisation has been computed using 30/04/2024! Are you sure you want to "
                           "CLEAR the previous data and recompute?"}));
    EXPECT_EQ(again.edtConfirm()->text(), "");
    EXPECT_EQ(count("gltran where compdepn"), 1);
    EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), 2);
}

TEST_F(CompdepnForm, ARunStoppedByAnotherWorkstationSaysWhyAsAWarning)
{
    const int journals = count("gltran");
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        TfrmCompdepn f;
        f.show();
        confirm(f);
        {
            testsupport::StoppedSaves stop(c, DataDir, conn(), "gltran");
            f.cmdStartClick();
        }
        ASSERT_EQ(prompter_.records().size(), 1);
        const QString said = prompter_.messages().first();
        if (c.outcome == SaveOutcome::Failed) {
            EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Error);
            EXPECT_TRUE(said.startsWith("The depreciation could not be computed at this time. Nothing was written."));
        } else {
            EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Warning);
            EXPECT_EQ(said, c.message);
        }
        EXPECT_EQ(count("gltran"), journals);
    }
}

TEST_F(CompdepnForm, TheGaugeCountsTheAssetsAndIsFullWhenTheRunCompletes)
{
    asset("A2", QDate(2024, 1, 1), 600, 0, category);
    struct Peek : ui::ScriptedPrompter {
        std::function<void()> seen;
        ui::Button message(const ui::Message& m) override
        {
            seen();
            return ui::ScriptedPrompter::message(m);
        }
    } peek;
    TfrmCompdepn f;
    f.show();
    confirm(f);
    auto* status = f.findChild<QLabel*>("status");
    auto* gauge = f.findChild<QProgressBar*>();
    ASSERT_TRUE(status && gauge);
    QString shown;
    peek.seen = [&] {
        shown = status->text() + " " + QString::number(gauge->value()) + "/" + QString::number(gauge->maximum());
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, testsupport::kNoLimit));
    testsupport::PaintedTexts painted(status);
    {
        ui::PrompterScope scope(&peek);
        f.cmdStartClick();
    }
    // The run holds the window's thread: each step is painted as it comes.
    EXPECT_EQ(painted.texts.mid(0, 3),
              QStringList({"Checking...", "Preparing...", "Removing Previous Transactions..."}))
        << painted.texts.join("|").toStdString();
    EXPECT_EQ(peek.messages(), QStringList({"Computation completed. 2 assets processed."}));
    EXPECT_EQ(shown, "Completed 2/2");
    EXPECT_EQ(status->text(), "Ready");
}

TEST_F(CompdepnForm, DateChecks)
{
    TfrmCompdepn f;
    f.show();
    f.datStart()->setDate(QDate(2024, 5, 1));
    f.datStartExit();
    EXPECT_EQ(f.datStart()->toolTip(), "Starting date must be earlier than the ending date");
    confirm(f);
    EXPECT_FALSE(f.cmdStart()->isEnabled());
    f.datStart()->setDate(QDate());
    f.datStartExit();
    EXPECT_EQ(f.datStart()->date(), QDate(2024, 3, 1));
    EXPECT_EQ(f.datStart()->toolTip(), "");
    EXPECT_TRUE(f.cmdStart()->isEnabled());
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 4, 30);
    f.datEndExit();
    EXPECT_EQ(f.datEnd()->toolTip(), "Date must be after the last GST ending tax period of 30/04/2024");
    EXPECT_FALSE(f.cmdStart()->isEnabled());
}

}  // namespace
