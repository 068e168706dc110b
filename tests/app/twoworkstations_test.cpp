// Two workstations changing one user's module rights through the users'
// list and its rights window: modules ticked on each are both kept, a module
// changed on both refuses the second save with what to do, the window
// opened again saves, and rights saved for a user deleted meanwhile are
// refused with no row in the user log. The other workstation is this test
// program run again (RightsTwoWorkstationsChild.Run).

#include "tests/app/appfixture.h"
#include "tests/support/changedrecord.h"
#include "tests/support/twoworkstations.h"

#include "app/forms/frmmodule.h"
#include "app/forms/frmusers.h"
#include "app/users.h"
#include "core/globals.h"
#include "platform/ui/registry.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Ticks ("+code") or clears ("-code") a module in the window.
void typeRights(TfrmModule& Form, const QString& Case)
{
    Form.setAllow(Case.mid(1), Case.startsWith(QLatin1Char('+')));
}

TEST(RightsTwoWorkstationsChild, Run)
{
    if (testsupport::otherDir().isEmpty()) GTEST_SKIP() << "run by the two-workstation tests only";
    ui::ScriptedPrompter prompter;
    testsupport::openChildCompany(prompter);
    CurrentUserRecNo = cdata::scalar(QStringLiteral("select record from mnpsmain where name='s'")).toInt();
    UserBeingEdited = cdata::scalar(QStringLiteral("select record from mnpsmain where name='ann'")).toInt();
    TfrmModule form;
    form.show();
    typeRights(form, testsupport::otherCase());
    testsupport::readyThenWaitForGo();
    const bool saved = form.cmdOKClick();
    testsupport::reportSave(saved, prompter.messages());
}

class RightsTwoWorkstations : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        Settings[slot::LogUser] = true;
        CurrentUserRecNo = scalar("select record from mnpsmain where name='s'").toInt();
        exec("update mnpsmain set modules=:m where name='s'", {{"m", QStringLiteral("_%1_").arg(UserRightsCode)}});
        exec("insert into mnpsmain (name, realname, modules) values ('ann', 'Ann', '_1000900_')");
        ann_ = scalar("select record from mnpsmain where name='ann'").toInt();
        answer_ = [](const ui::WindowRequest& r) -> std::optional<int> {
            if (r.formClass == QLatin1String("TfrmModule")) return std::nullopt;
            return ui::ModalCancel;
        };
    }
    // Opens Ann's rights from the users' list, as its Modules button does,
    // and runs Use on the window.
    void openRights(const std::function<void(TfrmModule&)>& Use)
    {
        TfrmUsers list;
        list.reload(ann_);
        ui::windowRegistry().add(QStringLiteral("TfrmModule"), [&Use](const ui::WindowRequest&) {
            TfrmModule form;
            form.show();
            Use(form);
            return ui::ModalCancel;
        });
        list.cmdModules->click();
        ui::windowRegistry().clear();
    }
    QString rights() { return scalar("select modules from mnpsmain where record=:r", {{"r", ann_}}).toString(); }
    // The other workstation changes Ann's rights as Case says and saves.
    QStringList otherSaves(const QString& Case)
    {
        testsupport::OtherWorkstationWindow other(QStringLiteral("RightsTwoWorkstationsChild.Run"), DataDir,
                                                  temp_.sub(QStringLiteral("other")), Case);
        if (!other.ready()) return {QStringLiteral("not ready")};
        other.go();
        return other.finish();
    }
    int logRows() { return scalar("select count(*) from userlog where module='Manage Module Access'").toInt(); }
    int ann_ = 0;
};

TEST_F(RightsTwoWorkstations, ModulesEachTickedAreKeptTheSameModuleIsRefusedAndReopenedSaves)
{
    openRights([&](TfrmModule& form) {
        typeRights(form, QStringLiteral("+1000710"));
        EXPECT_EQ(otherSaves(QStringLiteral("+2000015")), QStringList{QStringLiteral("saved")});
        prompter_.clear();
        EXPECT_TRUE(form.cmdOKClick()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(prompter_.messages().isEmpty());
    });
    EXPECT_TRUE(rights().contains(QLatin1String("_1000710_"))) << rights().toStdString();
    EXPECT_TRUE(rights().contains(QLatin1String("_2000015_"))) << rights().toStdString();
    EXPECT_TRUE(rights().contains(QLatin1String("_1000900_"))) << rights().toStdString();

    // A module taken out there and another ticked here.
    openRights([&](TfrmModule& form) {
        typeRights(form, QStringLiteral("+1000905"));
        EXPECT_EQ(otherSaves(QStringLiteral("-1000900")), QStringList{QStringLiteral("saved")});
        EXPECT_TRUE(form.cmdOKClick()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_TRUE(rights().contains(QLatin1String("_1000905_"))) << rights().toStdString();
    EXPECT_FALSE(rights().contains(QLatin1String("_1000900_"))) << rights().toStdString();

    // The same module changed on both: refused, nothing written.
    openRights([&](TfrmModule& form) {
        typeRights(form, QStringLiteral("-1000710"));
        EXPECT_EQ(otherSaves(QStringLiteral("-1000710")), QStringList{QStringLiteral("saved")});
        exec("update mnpsmain set modules=modules || '_1000800_' where record=:r", {{"r", ann_}});
        const QString stored = rights();
        const int logged = logRows();
        prompter_.clear();
        EXPECT_FALSE(form.cmdOKClick());
        EXPECT_EQ(prompter_.messages(), QStringList{testsupport::changedRecordRefusal("user")});
        EXPECT_EQ(rights(), stored);
        EXPECT_EQ(logRows(), logged);
    });
    // Opened again, it shows the stored rights and saves.
    openRights([&](TfrmModule& form) {
        for (const OfferedModule& m : form.rows()) {
            if (m.module == QLatin1String("1000710")) {
                EXPECT_FALSE(m.allow);
            }
            if (m.module == QLatin1String("1000800")) {
                EXPECT_TRUE(m.allow);
            }
        }
        typeRights(form, QStringLiteral("+1000710"));
        prompter_.clear();
        EXPECT_TRUE(form.cmdOKClick()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_TRUE(rights().contains(QLatin1String("_1000710_"))) << rights().toStdString();
    EXPECT_TRUE(rights().contains(QLatin1String("_1000800_"))) << rights().toStdString();
}

TEST_F(RightsTwoWorkstations, RightsOfAUserDeletedMeanwhileAreRefusedAndNotLogged)
{
    openRights([&](TfrmModule& form) {
        typeRights(form, QStringLiteral("+1000710"));
        exec("delete from mnpsmain where record=:r", {{"r", ann_}});
        const int logged = scalar("select count(*) from userlog").toInt();
        prompter_.clear();
        EXPECT_FALSE(form.cmdOKClick());
        EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("That record has been deleted or its ID changed")});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
        EXPECT_EQ(scalar("select count(*) from userlog").toInt(), logged);
        EXPECT_EQ(scalar("select count(*) from mnpsmain where record=:r", {{"r", ann_}}).toInt(), 0);
    });
}

}  // namespace
