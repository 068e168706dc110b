/*
 * Two fixtures for the master-file window tests. MasterFormFixture stores a user ADMIN whose
 * modules list holds the listed master-file rights, makes it the current user, and routes every
 * window request through a hook that records "formClass:tag" in opened_ and lets answer_ decide
 * the result, cancelling when answer_ is empty. OpenMasterWindowFixture instead makes user 1
 * current, lets every access check pass and registers the master forms. Each removes its hook or
 * check before the base teardown.
 */
#pragma once
// A company with a logged-in user allowed every master-file function, for
// the window tests.

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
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
        for (int c : {mod::AddSalesmenData, mod::ChangeSalesmenData, mod::DisplaySalesmenData, mod::DeleteSalesmenData, mod::AddBusinessTypes, mod::ChangeBusinessTypes, mod::DisplayBusinessTypes, mod::DeleteBusinessTypes, mod::AddIndustryCodes, mod::ChangeIndustryCodes,
                      mod::DeleteIndustryCodes, mod::AddLocations, mod::ChangeLocations, mod::DisplayLocations, mod::DeleteLocations, mod::AddDebtors, mod::ChangeDebtors, mod::DisplayDebtors, mod::DeleteDebtors, mod::AddShippingAddresses,
                      mod::ChangeShippingAddresses, mod::DisplayShippingAddresses, mod::DeleteShippingAddresses, mod::AddCreditors, mod::ChangeCreditors, mod::DisplayCreditors, mod::DeleteCreditors, mod::AddStockCategories, mod::ChangeStockCategories, mod::DeleteStockCategories, mod::AddStockData,
                      mod::AddFromStockData, mod::ChangeStockData, mod::DisplayStockData, mod::DeleteStockData, mod::SearchStockCodes, mod::AddGLTransactionTypes, mod::ChangeGLTransactionTypes, mod::DeleteGLTransactionTypes})
            codes << QString::number(c);
        // Codes are joined with underscores and wrapped in one more at each end, so every code,
        // first and last included, sits between two underscores.
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin', :m)",
            {{"m", "_" + codes.join("_") + "_"}});
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        // Requests without a tag are recorded with 0.
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            if (answer_) return answer_(r);
            return ui::ModalCancel;
        });
    }
    void TearDown() override
    {
        // Cleared first because the hook captures this fixture, which is gone once the test ends.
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
        // Every code is allowed; TearDown puts an empty check back.
        ui::setAccessCheck([](int) { return true; });
        RegisterMasterForms(ui::windowRegistry());
    }
    void TearDown() override
    {
        ui::setAccessCheck({});
        CompanyFixture::TearDown();
    }
};
