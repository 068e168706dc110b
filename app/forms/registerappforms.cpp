/*
 * Maps each window's class name to a function that builds the window on the stack, runs it modally
 * with exec and returns its result. It also wires the hooks through which the data services open
 * those windows. A request's tag, when present, goes to the form's constructor; otherwise each
 * entry supplies its own default, such as mod::AddUser. RegisterProgramForms runs the frame's
 * registrations first and then each subsystem's. InstallAppFormHooks sets the global callbacks for
 * access prompts, lookups, previews, the report designer, the trend report and entry-date advice.
 */
#include "app/forms/registerappforms.h"

#include "app/forms/frmabout.h"
#include "app/forms/frmaccess.h"
#include "app/forms/frmcatdet.h"
#include "app/forms/frmcategory.h"
#include "app/forms/frmcosele.h"
#include "app/forms/frmcoseled.h"
#include "app/forms/frmhelpform.h"
#include "app/forms/frmmaincomp.h"
#include "app/forms/frmmaincompdet.h"
#include "app/forms/frmmodule.h"
#include "app/forms/frmmyprevue.h"
#include "app/forms/frmprefer.h"
#include "app/forms/frmremind.h"
#include "app/forms/frmusers.h"
#include "app/repcon.h"
#include "core/modulecodes.h"
#include "assets/forms/registerassetforms.h"
#include "documents/forms/registerdocumentforms.h"
#include "ledger/forms/registerledgerforms.h"
#include "maintenance/forms/registermaintenanceforms.h"
#include "masters/forms/registermasterforms.h"
#include "platform/report/trendreport.h"
#include "platform/report/widgets/designerwindow.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "reports/forms/registerreportforms.h"
#include "services/batchrules.h"
#include "services/moduleaccess.h"

void RegisterAppForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmAbout"), [](const ui::WindowRequest& r) {
        // frmAbout points at this dialog only while it runs and is then restored. The global
        // therefore never outlives the stack object, and any splash it held before is pointed at
        // again.
        TfrmAbout* previous = frmAbout;
        TfrmAbout form(r.tag.value_or(1));
        frmAbout = &form;
        const int result = form.exec();
        frmAbout = previous;
        return result;
    });
    Registry.add(QStringLiteral("TfrmAccess"), [](const ui::WindowRequest& r) {
        TfrmAccess form(r.tag.value_or(0));
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmPrefer"), [](const ui::WindowRequest&) {
        TfrmPrefer form;
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmUsers"), [](const ui::WindowRequest&) {
        TfrmUsers form;
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmUserdet"), [](const ui::WindowRequest& r) {
        // Without a tag the detail window adds a user.
        TfrmUserdet form(r.tag.value_or(mod::AddUser));
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmModule"), [](const ui::WindowRequest&) {
        TfrmModule form;
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmCategory"), [](const ui::WindowRequest&) {
        TfrmCategory form;
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmCatdet"), [](const ui::WindowRequest& r) {
        TfrmCatdet form(r.tag.value_or(mod::AddReminderCategories));
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmRemind"), [](const ui::WindowRequest& r) {
        TfrmRemind form(r.tag.value_or(mod::AddReminders));
        return form.exec();
    });
    RegisterHelpform(Registry);
    RegisterCompanyForms(Registry);
}

void RegisterCompanyForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmMaincomp"), [](const ui::WindowRequest& r) {
        TfrmMaincomp form(r.tag.value_or(CompanyListSelectCode));
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmMaincompdet"), [](const ui::WindowRequest& r) {
        TfrmMaincompdet form(r.tag.value_or(CompanyAddCode));
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmCosele"), [](const ui::WindowRequest&) {
        TfrmCosele form;
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmCoseled"), [](const ui::WindowRequest& r) {
        TfrmCoseled form(r.tag.value_or(CompanyNameAddCode));
        return form.exec();
    });
}

void RegisterProgramForms(ui::WindowRegistry& Registry)
{
    RegisterAppForms(Registry);
    RegisterMasterForms(Registry);
    RegisterDocumentForms(Registry);
    RegisterLedgerForms(Registry);
    RegisterReportForms(Registry);
    RegisterMaintenanceForms(Registry);
    RegisterAssetForms(Registry);
}

void InstallAppFormHooks()
{
    // A refused module check opens TfrmAccess with the module code as its tag.
    AccessDialogHook = [](int ModuleCode) { ui::OpenWindow(QStringLiteral("TfrmAccess"), ModuleCode); };
    RegisterPreviewer();
    report::installDesignerWindow();
    // The trend report is ppReport2 of frmRepcon while that window exists, and null otherwise.
    report::setTrendReport([]() -> report::Report* { return frmRepcon ? &frmRepcon->ppReport2 : nullptr; });
    // Lookups open TfrmHelpform with the lookup code as its tag.
    LookupDialogHook = [](int LookupCode) { ui::OpenWindow(QStringLiteral("TfrmHelpform"), LookupCode); };
    // The browse forms' buttons pass the user's rights; a refusal is reported.
    ui::setAccessCheck([](int ModuleCode) { return CheckModuleAccess(ModuleCode); });
    // A refused entry date says under its form what to do about it.
    ui::DetailForm::setMarkAdvice(EntryDateAdvice);
}
