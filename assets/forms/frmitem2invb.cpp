/*
 * A browse window over the items to invoice, joined with their debtor names. Add, Change and
 * Display position the data module's item table and open the shared line form window. Delete and
 * Remove act at once through the item-to-invoice helpers. Create runs CreateInvoicesFromItems on
 * the job runner while the window is disabled. done and closeEvent refuse to close while it runs,
 * and the runner's finishing and finished signals re-enable the window and refresh the list. The
 * destructor waits for a running Create and closes the items table only if this window opened it.
 */
#include "assets/forms/frmitem2invb.h"

#include "assets/itemstoinvoice.h"
#include "core/dtamod.h"
#include "core/globals.h"
#include "core/literal.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/progressview.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
using Op = ui::BrowseForm::Operation;
// These codes are what the access check sees and what each opened window receives as its Tag.
constexpr int AddCode = 1002105, ChangeCode = 1002110, DisplayCode = 1002115, DeleteCode = 1002120;
constexpr int ListCode = 1002125, PrintCode = 1002130, CreateCode = 1002135, RemoveCode = 1002140,
              InvoicesCode = 1002145;
const char* NoneCreated = "No invoices have been created from items to invoice yet";
const char* NotSaved = "This record could not be saved at this time. Please try again later.";

// Opens the report window with the code only when that window is registered; otherwise List and
// Print do nothing.
void openReport(int Code)
{
    if (ui::windowRegistry().has(S("TfrmReports"))) ui::OpenWindow(S("TfrmReports"), Code);
}
}  // namespace

TfrmItem2invb::TfrmItem2invb(int, QWidget* parent) : ui::BrowseForm(parent)
{
    setObjectName(S("frmItem2invb"));
    setWindowTitle(S("Manage Items To Invoice"));
    query_ = std::make_unique<db::Query>(S("MyData"));
    query_->setSqlText(S("select i.record, i.date, i.maindesc, a.arpname, i.total, i.recurring, i.invoiced, i.dnote "
                         "from item2inv i left join ardata a on i.arprecno=a.record order by i.date, i.record"));
    // If the list query cannot be opened, only the grid setup is skipped; the operations and
    // buttons are still set up.
    if (OpenListQuery(*query_)) {
        // Shows thousands separators with two decimals, and a leading minus for negative totals.
        if (db::Field* f = query_->findField(S("total"))) f->setDisplayFormat(S("#,0.00;-#,0.00"));
        setDataSet(query_.get(), {S("date"), S("maindesc"), S("arpname"), S("total"), S("recurring"), S("invoiced"), S("dnote")},
                   {S("Date"), S("Description"), S("Debtor's Name"), S("Amount"), S("R"), S("I"), S("D")});
        grid()->setColumnWidth(0, 90);
        grid()->setColumnWidth(1, 200);
        grid()->setColumnWidth(2, 170);
        grid()->setColumnAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        grid()->setIncrementalSearch(true);
        grid()->setColumnWidth(3, 100);
        for (int c = 4; c < 7; ++c) grid()->setColumnWidth(c, 30);
    }
    // Add opens the line form without locating a row.
    setOperation(Op::Add, AddCode, [this](int c) { openLineForm(c, false); });
    setOperation(Op::Change, ChangeCode, [this](int c) { changeClick(c); });
    setOperation(Op::Display, DisplayCode, [this](int c) {
        // Display does nothing when no row is current.
        if (currentRecord() > 0) openLineForm(c, true);
    });
    setOperation(Op::Delete, DeleteCode, [this](int c) { deleteClick(c); });
    setOperation(Op::List, ListCode, [](int c) { openReport(c); });
    setOperation(Op::Print, PrintCode, [](int c) { openReport(c); });
    // Change and Delete refuse GST-locked items before the access check;
    // no further check is made for Change.
    setAccessCheck([](int code) {
        if (code == ChangeCode || code == DeleteCode) return true;
        return ui::checkAccess(code);
    });
    cmdCreate = new QPushButton(S("C&reate"), this);
    cmdInvoices = new QPushButton(S("In&voices"), this);
    cmdRemove = new QPushButton(S("&Remove"), this);
    // The three buttons go in just before Close, so Close stays last; if Close is not found, they
    // are appended.
    int at = buttonColumn()->indexOf(closeButton());
    if (at < 0) at = buttonColumn()->count();
    for (QPushButton* b : {cmdCreate, cmdInvoices, cmdRemove}) buttonColumn()->insertWidget(at++, b);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(S("lblStatus"));
    gridColumn()->addWidget(lblStatus);
    connect(cmdCreate, &QPushButton::clicked, this, [this] { createClick(); });
    connect(cmdInvoices, &QPushButton::clicked, this, [this] { invoicesClick(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { removeClick(); });
    trdSub = new ui::JobRunner(this);
    // The closing message is shown once the invoices are committed; the
    // window is itself again, with the new state of its list, before it.
    connect(trdSub, &ui::JobRunner::finishing, this, [this](const QString&) {
        lblStatus->setText(S("Completed"));
        setEnabled(true);
        // Raises the shared DataChanged setting, as Delete and Remove do after they change data.
        Settings[slot::DataChanged] = true;
        refreshTo(currentRecord());
    });
    // finished comes after finishing, so createEnded finds a committed run already refreshed.
    connect(trdSub, &ui::JobRunner::finished, this, [this](const ui::JobResult& r) { createEnded(r); });
    resize(780, 420);
}

TfrmItem2invb::~TfrmItem2invb()
{
    // A Create still running (the program ending) is waited for with the
    // window no longer listening.
    disconnect(trdSub, nullptr, this, nullptr);
    trdSub->wait();
    setDataSet(nullptr);
    // The shared items table is closed only if openLineForm opened it here; an edit still pending
    // is cancelled first.
    if (openedItems_ && dtaMod) {
        if (dtaMod->tblItem2inv.state() != db::DataSetState::Browse) dtaMod->tblItem2inv.cancel();
        dtaMod->tblItem2inv.close();
    }
}

QDate TfrmItem2invb::currentDate() const
{
    // Reads the item's date from the database for the current record; both the change and delete
    // refusals are judged on this date.
    return cdata::scalar(S("select date from item2inv where record=:nRecord"), {{S("nRecord"), currentRecord()}}).toDate();
}

void TfrmItem2invb::openLineForm(int Code, bool Current)
{
    if (dtaMod) {
        try {
            // The table is opened only when it is not active, and openedItems_ records that so the
            // destructor closes only what this window opened.
            if (!dtaMod->tblItem2inv.active()) {
                dtaMod->tblItem2inv.open();
                openedItems_ = true;
            }
            // Positions the shared table on the current record so the line form edits that row. A
            // failure to open or locate shows the warning and skips the form.
            if (Current) dtaMod->tblItem2inv.locate(S("record"), currentRecord());
        } catch (const std::exception&) {
            ui::showWarning(S("One or more tables could not opened. Please contact technical support."));
            return;
        }
    }
    ui::OpenWindow(S("TfrmSalesd2"), Code);
    // Refreshes to the current record after Change or Display, and to record 0 after Add.
    refreshTo(Current ? currentRecord() : 0);
}

void TfrmItem2invb::changeClick(int Code)
{
    if (currentRecord() <= 0) return;
    // The refusal text is shown as it is and stops the change before the line form opens.
    const QString why = ItemChangeRefusal(currentDate());
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    openLineForm(Code, true);
}

void TfrmItem2invb::deleteClick(int Code)
{
    // The record is taken first so the prompts cannot change which record is deleted. The order
    // is: the date refusal, then the access check, then the confirmation with No as the default.
    const int record = int(currentRecord());
    if (record <= 0) return;
    const QString why = ItemDeleteRefusal(currentDate());
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    if (!ui::checkAccess(Code)) return;
    if (!ui::askYesNo(S("Are you sure you want to DELETE this item?"), false, S("Confirm"))) return;
    try {
        DeleteItemToInvoice(record);
    } catch (...) {
        // The failure is reported through ShowSaveFailure; the list is still refreshed and
        // DataChanged still raised afterwards.
        ShowSaveFailure(std::current_exception(), S("DeleteItemToInvoice"), S(NotSaved));
    }
    Settings[slot::DataChanged] = true;
    refreshTo(0);
}

void TfrmItem2invb::createClick()
{
    // Needs a current row and at least one item not yet invoiced, checked before access so that a
    // refusal does not depend on rights.
    if (currentRecord() <= 0) return;
    if (!HasItemsToInvoice()) {
        ui::showWarning(S("There are no items to-invoice which have not been invoiced"));
        return;
    }
    if (!ui::checkAccess(CreateCode)) return;
    // Said before the question; the run judges it again where nothing can
    // slip in.
    if (const QString held = CreatedInvoicesHeldRefusal(false); !held.isEmpty()) {
        ui::showWarning(held);
        return;
    }
    if (!ui::askYesNo(S("WARNING! Previously created invoices WITHOUT invoice numbers will be removed first. Are you sure "
                        "you want to CREATE invoices from items to invoice?"),
                      false, S("Confirm")))
        return;
    // Painted at once: the window is disabled before the worker starts.
    ui::ProgressView(lblStatus).step(S("Preparing..."));
    setEnabled(false);
    ui::JobOptions options;
    // The failure thrown from the worker below is reported as a warning, as the option's name
    // says.
    options.failureAsWarning = true;
    trdSub->start(options, [](ui::JobReport& R) {
        int made = 0;
        try {
            made = CreateInvoicesFromItems();
        } catch (...) {
            // Rolled back by the runner; the user is told as for any record,
            // with the cause (logged here, on the worker).
            const SaveResult failed = SaveResultOf(std::current_exception(), S("CreateInvoicesFromItems"));
            // The message reaches the runner as the exception's what() text, converted to local
            // 8-bit encoding.
            throw std::runtime_error(SaveMessage(failed, S(NotSaved)).toLocal8Bit().toStdString());
        }
        // The number of invoices made becomes the text handed to finish, which the finishing
        // handler receives.
        R.finish(InvoicesCreatedText(made));
    });
}

void TfrmItem2invb::createEnded(const ui::JobResult& Result)
{
    // Re-enables in every case. Only a run that did not commit clears the status and refreshes
    // here.
    setEnabled(true);
    if (Result.committed()) return;  // handled before its message
    lblStatus->clear();
    refreshTo(currentRecord());
}

bool TfrmItem2invb::creating() const
{
    return trdSub->running();
}

void TfrmItem2invb::waitForCreate()
{
    trdSub->wait();
}

void TfrmItem2invb::done(int Result)
{
    // Closing is refused while Create runs, so the window and its runner outlive the worker.
    if (creating()) return;
    ui::BrowseForm::done(Result);
}

void TfrmItem2invb::closeEvent(QCloseEvent* Event)
{
    if (creating()) {
        // A close request during Create is ignored, matching done.
        Event->ignore();
        return;
    }
    ui::BrowseForm::closeEvent(Event);
}

void TfrmItem2invb::invoicesClick()
{
    // Checks first that created invoices exist, then access.
    if (!HasCreatedInvoices()) {
        ui::showWarning(S(NoneCreated));
        return;
    }
    if (!ui::checkAccess(InvoicesCode)) return;
    // The mode setting is set only while the document manager is open and cleared once OpenWindow
    // returns.
    Settings[slot::ItemToInvoiceMode] = S("ITEM2INV");
    ui::OpenWindow(S("TfrmRctbrow"), InvoicesCode);
    Settings[slot::ItemToInvoiceMode] = QString();
    refreshTo(currentRecord());
}

void TfrmItem2invb::removeClick()
{
    if (!HasCreatedInvoices()) {
        ui::showWarning(S(NoneCreated));
        return;
    }
    if (!ui::checkAccess(RemoveCode)) return;
    // Called with true here; Create calls it with false.
    if (const QString held = CreatedInvoicesHeldRefusal(true); !held.isEmpty()) {
        ui::showWarning(held);
        return;
    }
    if (!ui::askYesNo(S("Are you sure you want to REMOVE all created and unposted invoices?"), false, S("Confirm"))) return;
    QString notDurable;
    try {
        // Returns text for ShowSaved about a result that was not made durable; it stays empty when
        // there is nothing to report.
        notDurable = RemoveCreatedInvoices();
    } catch (...) {
        ShowSaveFailure(std::current_exception(), S("RemoveCreatedInvoices"), S(NotSaved));
        // On failure the list is refreshed, but DataChanged is not raised.
        refreshTo(currentRecord());
        return;
    }
    Settings[slot::DataChanged] = true;
    refreshTo(currentRecord());
    ShowSaved(notDurable, S("Created and unposted invoices removed successfully"));
}
