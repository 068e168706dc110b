#pragma once
// A program folder and an empty company folder under a temporary folder, the
// current folder moved into the company folder, the scripted prompter, and
// the program's start-up run on them. The login is answered by the window
// hook: the supervisor logs in, unless a test says otherwise.

#include "app/startup.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"
#include "tests/support/tempfolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <vector>

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        startDir_ = QDir::currentPath();
        ResetGlobals();
        db::Session::closeAll();
        program_ = temp_.sub(QStringLiteral("program"));
        company_ = temp_.sub(QStringLiteral("company"));
        QDir::setCurrent(company_);
        ui::setPrompter(&prompter_);
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            requests_.push_back(r);
            if (r.formClass == QLatin1String("TfrmAccess")) return answerLogin(r);
            if (answer_) return answer_(r);
            return ui::ModalCancel;
        });
        AccessDialogHook = [](int code) { ui::OpenWindow(QStringLiteral("TfrmAccess"), code); };
    }

    void TearDown() override
    {
        AccessDialogHook = nullptr;
        ui::setWindowHook(nullptr);
        ui::windowRegistry().clear();
        ui::setPrompter(nullptr);
        ProgramShutdown();
        ResetGlobals();
        db::Session::setTablePassword(QString());
        QDir::setCurrent(startDir_);
    }

    StartupResult start(const QStringList& args = {}, StartupUi ui = {})
    {
        return ProgramStartup(QStringList{QStringLiteral("ledgro")} + args, program_, ui);
    }
    // Shuts the program down as at exit, so that start() runs again.
    void restart()
    {
        ProgramShutdown();
        ResetGlobals();
    }

    // The login: the supervisor (or loginAs_) is admitted when loginOk_.
    std::optional<int> answerLogin(const ui::WindowRequest& r)
    {
        ++logins_;
        AccessGranted = loginOk_;
        if (loginOk_ && AccessLoginMode) {
            CurrentUserName = loginAs_;
            CurrentUserRecNo = cdata::scalar(QStringLiteral("select record from mnpsmain where name=:n"),
                                             {{QStringLiteral("n"), loginAs_.toLower()}})
                                   .toInt();
            CurrentUserAccess = 0;
        }
        return loginOk_ ? ui::ModalOk : ui::ModalCancel;
    }

    QVariant scalar(const QString& sql, const QVariantMap& p = {}) { return cdata::scalar(sql, p); }
    qint64 exec(const QString& sql, const QVariantMap& p = {}) { return cdata::execute(sql, p); }
    // Requests for windows other than the login.
    std::vector<ui::WindowRequest> windows() const
    {
        std::vector<ui::WindowRequest> w;
        for (const auto& r : requests_) {
            if (r.formClass != QLatin1String("TfrmAccess")) w.push_back(r);
        }
        return w;
    }

    testsupport::TempFolder temp_;
    QString startDir_, program_, company_;
    ui::ScriptedPrompter prompter_;
    std::vector<ui::WindowRequest> requests_;
    std::function<std::optional<int>(const ui::WindowRequest&)> answer_;
    bool loginOk_ = true;
    QString loginAs_ = QStringLiteral("s");
    int logins_ = 0;
};
