/*
 * Builds one browse window in two modes chosen by the Tag: the chart of GL codes (qryGlac) or,
 * with the bank tag, the bank accounts for cheque writing (qryCwbank). The constructor opens the
 * mode's queries one at a time from an underscore-joined list of names kept in queries_, which the
 * destructor walks again to close them. Add, change and display open the mode's detail window by
 * class name, with the record passed in Settings, and refresh the list when a save is reported. In
 * GL mode the glacref queries are reopened first. Deletes ask for confirmation and report failures
 * through ShowSaveFailure; the Sample button creates a sample chart, replacing any codes already
 * there.
 */
#include "masters/forms/frmmaingl.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "masters/banks.h"
#include "masters/chart.h"
#include "masters/taxcodes.h"
#include "platform/db/error.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int BankTag = mod::ManageBanksForChequeWriting;
}  // namespace

// bank_ is fixed here and decides the mode for the window's whole life.
TfrmMaingl::TfrmMaingl(int Tag, QWidget* parent) : ui::BrowseForm(parent), bank_(Tag == BankTag)
{
    setObjectName(S("frmMaingl"));
    using Op = ui::BrowseForm::Operation;
    // The names are split on underscores; for example, "glac_glacref_glacref2" opens glac, glacref
    // and glacref2 in that order.
    queries_ = bank_ ? S("prefer_glac_cwbank_cwchq") : S("glac_glacref_glacref2");
    // One query at a time: one that cannot open leaves the others usable.
    for (const QString& name : queries_.split(QLatin1Char('_'))) OpenQueries(name, true);
    if (bank_) {
        // The bank list is not among the queries opened by name.
        if (!dtaQry3->qryCwbank.active()) {
            dtaQry3->qryCwbank.open();
            // The destructor closes the bank list only when this flag shows the window opened it.
            openedBanks_ = true;
        }
        setWindowTitle(S("Manage Bank Accounts"));
        setDataSet(&dtaQry3->qryCwbank, {S("bankacno"), S("bankname")}, {S("Bank A/C"), S("Bank Name")});
        setOperation(Op::Add, mod::AddBanksForChequeWriting, [this](int c) { openDetail(c); });
        setOperation(Op::Change, mod::ChangeBanksForChequeWriting, [this](int c) { openDetail(c); });
        setOperation(Op::Display, mod::DisplayBanksForChequeWriting, [this](int c) { openDetail(c); });
        setOperation(Op::Delete, mod::DeleteBanksForChequeWriting, [this](int) { deleteBank(); });
        // A bank in use is refused before the rights are asked for.
        setAccessCheck([this](int code) {
            if (code == mod::DeleteBanksForChequeWriting) {
                // The refusal check runs before CheckModuleAccess, so a bank in use is refused
                // without asking for rights.
                const QString why = BankDeleteRefusal(static_cast<int>(currentRecord()));
                if (!why.isEmpty()) {
                    ui::showWarning(why);
                    return false;
                }
            }
            return CheckModuleAccess(code);
        });
    } else {
        setWindowTitle(S("Manage General Ledger Codes"));
        setDataSet(&dtaQry3->qryGlac,
                   {S("glcode"), S("glname"), S("gltype"), S("fincategory"), S("finorder"), S("grpcode")},
                   {S("Code"), S("Name"), S("TP"), S("FC"), S("ORD"), S("Grp.Code")});
        const int widths[] = {80, 250, 40, 40, 50, 80};
        // The widths follow the order of the six columns given to setDataSet just above.
        for (int c = 0; c < 6; ++c) grid()->setColumnWidth(c, widths[c]);
        setOperation(Op::Add, mod::AddGLCodes, [this](int c) { openDetail(c); });
        setOperation(Op::Change, mod::ChangeGLCodes, [this](int c) { openDetail(c); });
        setOperation(Op::Display, mod::DisplayGLCodes, [this](int c) { openDetail(c); });
        setOperation(Op::Delete, mod::DeleteGLCodes, [this](int) { deleteGlCode(); });
        setAccessCheck([](int code) { return CheckModuleAccess(code); });
        cmdSample_ = new QPushButton(S("&Sample"), this);
        cmdSample_->setObjectName(S("cmdSample"));
        buttonColumn()->addWidget(cmdSample_);
        connect(cmdSample_, &QPushButton::clicked, this, &TfrmMaingl::cmdSampleClick);
        // Offered only while the general ledger is empty.
        bool empty = false;
        try {
            empty = !GeneralLedgerHasEntries();
        } catch (const db::Error&) {
        }
        // A database error while checking leaves empty false, so the button stays hidden.
        cmdSample_->setVisible(empty);
    }
    resize(640, 460);
}

TfrmMaingl::~TfrmMaingl()
{
    // The same name list as in the constructor closes exactly the queries that were opened.
    for (const QString& name : queries_.split(QLatin1Char('_'))) OpenQueries(name, false);
    if (openedBanks_) dtaQry3->qryCwbank.close();
}

void TfrmMaingl::openDetail(int moduleCode)
{
    // Adding passes record 0 in SavedRecNo; the detail window writes the saved record back there.
    const bool adding = moduleCode == mod::AddGLCodes || moduleCode == mod::AddBanksForChequeWriting;
    Settings[slot::DataChanged] = false;
    Settings[slot::SavedRecNo] = adding ? 0 : static_cast<int>(currentRecord());
    ui::OpenWindow(bank_ ? S("TfrmCwbank") : S("TfrmGlcode"), moduleCode);
    if (Settings[slot::DataChanged].toBool()) {
        if (!bank_) {
            // The glacref queries are closed and opened again so that they are read afresh after a
            // GL code is saved.
            OpenQueries(S("glacref_glacref2"), false);
            OpenQueries(S("glacref_glacref2"), true);
        }
        refreshTo(Settings[slot::SavedRecNo].toInt());
    }
    grid()->setFocus();
}

void TfrmMaingl::deleteGlCode()
{
    const int record = static_cast<int>(currentRecord());
    try {
        // The in-use check runs before the question and inside the try, so a database error from
        // it is reported like a failed delete.
        const QString why = GlCodeDeleteRefusal(record);
        if (!why.isEmpty()) {
            ui::showWarning(why);
            return;
        }
        if (!ui::askYesNo(S("Are you sure you want to delete this general ledger code?"), false, S("Confirm"))) return;
        DeleteGlCode(record);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), S("DeleteGlCode"),
                        S("Unable to delete the code at this time. Please try again later."));
        return;
    }
    // After a delete the list is refreshed with record 0, since the deleted row cannot be located.
    refreshTo(0);
    grid()->setFocus();
}

void TfrmMaingl::deleteBank()
{
    const int record = static_cast<int>(currentRecord());
    if (!ui::askYesNo(S("Are you sure you want to delete this bank code for cheque writing?"), false, S("Confirm")))
        return;
    try {
        DeleteBank(record);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), S("DeleteBank"),
                        S("Unable to delete the bank account at this time. Please try again later."));
        return;
    }
    refreshTo(0);
    grid()->setFocus();
}

void TfrmMaingl::cmdSampleClick()
{
    if (!CheckModuleAccess(mod::CreateSampleGLCodes)) return;
    // The question's wording depends on whether the list already holds codes; with rows, the
    // sample replaces them.
    const bool hasRows = dataSet() && dataSet()->recordCount() > 0;
    const QString question = hasRows ? S("Are you sure you want to replace existing general ledger codes with sample codes")
                                     : S("Are you sure you want to create sample general ledger codes");
    if (!ui::askYesNo(question + S("?"), false, S("Confirm"))) return;
    QString why;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        why = CreateSampleChart();
        // The cursor is restored on both paths: here after success, and in the catch after a
        // failure.
        QApplication::restoreOverrideCursor();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        // A failure is turned into a message, so it is shown through the same warning as a refusal
        // returned by CreateSampleChart.
        why = SaveMessage(SaveResultOf(std::current_exception(), S("CreateSampleChart")),
                          S("The sample codes could not be created at this time. Please try again later."));
    }
    if (!why.isEmpty()) {
        ui::showWarning(why);
    } else {
        // The sample chart holds no GST accounts for the tax codes to use.
        const QString notice = TaxCodesWithoutGLCodeNotice();
        if (!notice.isEmpty()) ui::showInformation(notice);
    }
    // The lists are reread and refreshed whether or not the sample chart was created, since a
    // failed attempt may still have changed rows.
    OpenQueries(S("glacref_glacref2"), false);
    OpenQueries(S("glacref_glacref2"), true);
    refreshTo(0);
    grid()->setFocus();
}
