#pragma once
// A company with a logged-in user allowed every master-file function, for
// the window tests.

#include "core/dtaqry3.h"
#include "masters/forms/registermasterforms.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "tests/support/companyfixture.h"

#include <QApplication>
#include <QStringList>

class MasterFormFixture : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::LogUser] = true;
        QStringList codes;
        for (int c : {1000105, 1000110, 1000115, 1000120, 1000205, 1000210, 1000215, 1000220, 1000455, 1000460,
                      1000465, 1000505, 1000510, 1000515, 1000520, 1000605, 1000610, 1000615, 1000620, 1000630,
                      1000635, 1000640, 1000645, 2000010, 2000015, 2000020, 2000025, 1000680, 1000685, 1000695, 1000705,
                      1000707, 1000710, 1000715, 1000720, 1000725, 2007305, 2007310, 2007315})
            codes << QString::number(c);
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin', :m)",
            {{"m", "_" + codes.join("_") + "_"}});
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            if (answer_) return answer_(r);
            return ui::ModalCancel;
        });
    }
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        CompanyFixture::TearDown();
    }
    QStringList opened_;
    std::function<std::optional<int>(const ui::WindowRequest&)> answer_;
};

// A company whose user 1 may open every function (the access check always
// answers yes), with the master-file windows registered.
class OpenMasterWindowFixture : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        CurrentUserRecNo = 1;
        ui::setAccessCheck([](int) { return true; });
        RegisterMasterForms(ui::windowRegistry());
    }
    void TearDown() override
    {
        ui::setAccessCheck({});
        CompanyFixture::TearDown();
    }
};
