/*
 * Shows one list (warranties, warranty claims or expense claims) picked by the Tag through
 * ClaimsModeForTag, whose info supplies the caption, operation codes, detail form, fields and
 * headers. Nothing is opened while constructing: the first show opens the tables and binds the
 * grid, and the destructor undoes that only if a show happened. Change, Delete and Lock each ask
 * their refusal function first, then the access check, then (for Delete and Lock) a confirmation,
 * then act and read the list again. Expense mode adds buttons that open the verify and posting
 * windows.
 */
#include "assets/forms/frmwbrow.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
using Op = ui::BrowseForm::Operation;
}  // namespace

TfrmWbrow::TfrmWbrow(int Tag, QWidget* parent) : ui::BrowseForm(parent), info_(ClaimsModeForTag(Tag))
{
    setObjectName(S("frmWbrow"));
    setWindowTitle(info_.caption);
    const bool expenses = info_.mode == ClaimsMode::ExpenseClaims;
    // Add and Display both open the mode's detail form with their own operation code, so the form
    // can tell which job it is doing.
    setOperation(Op::Add, info_.add, [this](int code) {
        ui::OpenWindow(info_.detailForm, code);
        refreshTo(0);
    });
    setOperation(Op::Change, info_.change, [this](int code) { changeClick(code); });
    setOperation(Op::Display, info_.display, [this](int code) {
        ui::OpenWindow(info_.detailForm, code);
        refreshTo(0);
    });
    setOperation(Op::Delete, info_.del, [this](int code) { deleteClick(code); });
    if (expenses)
        setOperation(Op::List, mod::PrintExpenseClaimsList, [](int code) {
            if (ui::windowRegistry().has(S("TfrmRepdlgr"))) ui::OpenWindow(S("TfrmRepdlgr"), code);
        });
    // Change and Delete make their own checks before the access check.
    setAccessCheck([this](int code) {
        // These two pass here so that changeClick and deleteClick can show their refusal before
        // calling checkAccess themselves.
        if (code == info_.change || code == info_.del) return true;
        return ui::checkAccess(code);
    });
    cmdLock = new QPushButton(S("Loc&k"), this);
    cmdVerify = new QPushButton(S("Ve&rify"), this);
    cmdApprove = new QPushButton(S("A&pprove"), this);
    cmdPost = new QPushButton(S("P&ost"), this);
    cmdClear = new QPushButton(S("Cl&ear"), this);
    // Above Close, which stays last.
    int at = buttonColumn()->indexOf(closeButton());
    // When Close is not in the column, the new buttons are appended at its end instead.
    if (at < 0) at = buttonColumn()->count();
    // at++ keeps the buttons in this order, all ahead of Close.
    for (QPushButton* b : {cmdLock, cmdVerify, cmdApprove, cmdPost, cmdClear}) buttonColumn()->insertWidget(at++, b);
    resize(720, 420);
    // Lock is shown in every mode; the other four buttons only for expense claims.
    for (QPushButton* b : {cmdVerify, cmdApprove, cmdPost, cmdClear}) b->setVisible(expenses);
    connect(cmdLock, &QPushButton::clicked, this, [this] { lockClick(); });
    connect(cmdVerify, &QPushButton::clicked, this, [this] { verifyClick(true); });
    connect(cmdApprove, &QPushButton::clicked, this, [this] { verifyClick(false); });
    connect(cmdPost, &QPushButton::clicked, this, [this] { postClick(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { clearClick(); });
}

TfrmWbrow::~TfrmWbrow()
{
    // A window never shown never ran setUp, so there are no tables to close.
    if (!shown_) return;
    setDataSet(nullptr);
    // Only tables this window opened itself are closed; tables already active when it opened are
    // left as they were.
    for (db::Table* t : opened_) t->close();
    OpenTableList(tables(), false);
}

QStringList TfrmWbrow::tables() const
{
    // Opening and closing both use this list, and it depends only on the mode, so both calls get
    // the same names.
    QStringList t = {S("prefer"), S("glac"), S("taxcode")};
    if (info_.mode == ClaimsMode::ExpenseClaims)
        t << S("employee") << S("exlimit") << S("exclaim") << S("exclaim2");
    else
        t << S("ardata") << S("stokdat") << S("warranty") << S("wperiod") << S("wclaims");
    return t;
}

void TfrmWbrow::showEvent(QShowEvent* event)
{
    ui::BrowseForm::showEvent(event);
    // Later shows, such as after a hide, do not open the tables again.
    if (shown_) return;
    shown_ = true;
    setUp();
}

void TfrmWbrow::setUp()
{
    if (!dtaMod) return;
    OpenTableList(tables(), true);
    // Expense claims list tblExclaim, warranty claims tblWclaims, and any other mode (warranties)
    // tblWarranty.
    table_ = info_.mode == ClaimsMode::ExpenseClaims    ? &dtaMod->tblExclaim
             : info_.mode == ClaimsMode::WarrantyClaims ? &dtaMod->tblWclaims
                                                        : &dtaMod->tblWarranty;
    // The table service opens the expense claims with their employees; the
    // warranty tables it does not know are opened here (with the warranties
    // the claims look their numbers up in) and closed again with the window.
    QList<db::Table*> own;
    if (info_.mode != ClaimsMode::ExpenseClaims) own = {table_};
    // Warranty claims get {tblWarranty, tblWclaims}, warranties {tblWarranty}, and expense claims
    // none.
    if (info_.mode == ClaimsMode::WarrantyClaims) own.prepend(&dtaMod->tblWarranty);
    try {
        for (db::Table* t : own) {
            if (t->active()) continue;
            t->open();
            opened_.append(t);
        }
    } catch (const std::exception&) {
        ui::showWarning(S("One or more tables could not opened. Please contact technical support."));
        return;
    }
    setDataSet(table_, info_.fields, info_.headers);
    ui::Grid* g = grid();
    g->setColumnWidth(0, 90);
    g->setColumnWidth(1, 150);
    g->setColumnWidth(2, 170);
    if (info_.mode == ClaimsMode::ExpenseClaims) {
        g->setColumnWidth(3, 90);
        g->setColumnWidth(4, 60);
    }
    // Expense claim rows are marked when valerror is not empty, the other lists' rows when locked
    // is true; a table without that field marks nothing.
    g->setRowStyle([this](int row) -> QString {
        const db::Row r = table_->recordAt(row);
        const char* field = info_.mode == ClaimsMode::ExpenseClaims ? "valerror" : "locked";
        db::Field* f = table_->findField(QString::fromLatin1(field));
        if (!f) return {};
        const QVariant v = r.value(f->index());
        const bool marked = info_.mode == ClaimsMode::ExpenseClaims ? !v.toString().isEmpty() : v.toBool();
        return marked ? S("YellowOnBlack") : QString();
    });
    table_->first();
    if (g->rowCount() > 0) g->setCurrentRow(0);
    grid()->view()->setFocus();
}

ClaimsRow TfrmWbrow::currentRow() const
{
    return ReadClaimsRow(info_, int(currentRecord()));
}

void TfrmWbrow::changeClick(int Code)
{
    const QString why = ClaimsChangeRefusal(info_, currentRow());
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    if (!ui::checkAccess(Code)) return;
    ui::OpenWindow(info_.detailForm, Code);
    refreshTo(0);
}

void TfrmWbrow::deleteClick(int Code)
{
    const ClaimsRow row = currentRow();
    const QString why = ClaimsDeleteRefusal(info_, row);
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    if (!ui::checkAccess(Code)) return;
    if (!ui::askYesNo(ClaimsDeleteQuestion(info_), false, S("Confirm"))) return;
    try {
        // DataChanged is raised only when DeleteClaimsRow reports that it deleted.
        if (DeleteClaimsRow(info_, row.record)) Settings[slot::DataChanged] = true;
    } catch (...) {
        // A lock is said by the delete itself; anything else ends here, not
        // in the program's crash handler.
        ShowSaveFailure(std::current_exception(), S("DeleteClaimsRow"),
                        S("This record cannot be deleted at this time. Please try again later."));
    }
    // Reached after a delete, a refusal by the delete, or a failure; the early returns skip it.
    refreshTo(0);
}

void TfrmWbrow::lockClick()
{
    const ClaimsRow row = currentRow();
    // With no current record nothing happens and no warning is shown.
    if (row.record <= 0) return;
    const QString why = ClaimsLockRefusal(info_, row);
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    if (!ui::checkAccess(info_.lock)) return;
    if (!ui::askYesNo(ClaimsLockQuestion(info_, row), false, S("Confirm"))) return;
    try {
        ToggleClaimsLock(info_, row.record);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), S("ToggleClaimsLock"),
                        S("This record could not be saved at this time. Please try again later."));
    }
    // The list is read again at the same record, so the selection stays on the row just changed.
    refreshTo(row.record);
}

void TfrmWbrow::verifyClick(bool Verify)
{
    // Verify and Approve share this path; Verify picks which module code and access check open
    // TfrmExverify.
    const QString why = ClaimsVerifyRefusal(Verify);
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    const int code = Verify ? mod::VerifyExpenseClaims : mod::ApproveExpenseClaims;
    if (!ui::checkAccess(code)) return;
    ui::OpenWindow(S("TfrmExverify"), code);
    refreshTo(0);
}

void TfrmWbrow::postClick()
{
    const QString why = ClaimsPostRefusal();
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    if (!ui::checkAccess(mod::PostExpenseClaims)) return;
    // Post opens TfrmExpost with 0, while Clear opens the same window with
    // ClearPostedExpenseClaims to ask for the clearing job.
    ui::OpenWindow(S("TfrmExpost"), 0);
    refreshTo(0);
}

void TfrmWbrow::clearClick()
{
    // Clear needs a current row to go on, although it does not pass that row to the window.
    if (currentRecord() <= 0) return;
    if (!ui::checkAccess(mod::ClearPostedExpenseClaims)) return;
    ui::OpenWindow(S("TfrmExpost"), mod::ClearPostedExpenseClaims);
    refreshTo(0);
}
