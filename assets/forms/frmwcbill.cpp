/*
 * Holds two windows for warranty claim invoices and expense claim payments, each picking its
 * variant from the Tag. TfrmGenwcbill is a job window: Start is enabled only while the GL credit
 * code checks out and YES is typed, the click checks the document date and runs the generation
 * through startJob, and jobEnded marks the data changed and clears the confirmation. TfrmWcbill
 * lists the generated documents (wcbill or expay) and maps each operation to its module code by
 * kind through code(). Change, Delete, Cancel and Lock read the current document with
 * ReadClaimDoc, ask a refusal function, confirm, act and read the list again; Assign numbers the
 * unassigned documents inside the window, painting steps and a gauge under the list.
 */
#include "assets/forms/frmwcbill.h"

#include "assets/claiminvoices.h"
#include "assets/expensepayments.h"
#include "core/dtamod.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/overwritetyping.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {
using Op = ui::BrowseForm::Operation;
// Tags that select the warranty variant of each window; any other Tag gives the expense variant.
constexpr int WarrantyGenerate = mod::GenerateWarrantyClaimInvoices, WarrantyManager = mod::ManageWarrantyClaimInvoices;

// A window not registered in the running program is skipped without a message.
void openIfRegistered(const QString& form, int tag)
{
    if (ui::windowRegistry().has(form)) ui::OpenWindow(form, tag);
}
}  // namespace

// ------------------------------------------------------------- generation

TfrmGenwcbill::TfrmGenwcbill(int Tag, QWidget* parent) : ui::JobWindow(parent), warranty_(Tag == WarrantyGenerate)
{
    setObjectName(S("frmGenwcbill"));
    setWindowTitle(warranty_ ? S("Generate Warranty Claim Invoices") : S("Generate Expense Claim Payments"));
    memMsg = new QLabel(this);
    memMsg->setWordWrap(true);
    memMsg->setMinimumWidth(460);
    memMsg->setText(warranty_ ? S("This module generates invoices from warranty claims which are set as \"to invoice\" "
                                  "and which have not been invoiced before. Claims which are later than the expiry "
                                  "date and which exceed the maximum cost allowed will be processed.")
                              : S("This module generates payment transactions from expense claims which have been "
                                  "approved for payment but are not paid yet. After creation, you can make any changes "
                                  "to them."));
    chkClear = new QCheckBox(this);
    chkLimit = new QCheckBox(this);
    datEnddate = new ui::DateEdit(this);
    datEnddate->setMaximumWidth(140);
    datEnddate->setDate(QDate::currentDate());
    cboTrantype = new QComboBox(this);
    cboTrantype->addItems({S("1 - Petty Cash Payment"), S("2 - Cheque Payment"), S("3 - Journal Adjustment"), S("4 - Others")});
    datInvdate = new ui::DateEdit(this);
    datInvdate->setMaximumWidth(140);
    datInvdate->setDate(QDate::currentDate());
    edtGlcode = new ui::CodeEdit(this);
    edtGlcode->setObjectName(S("edtGlcode"));
    edtGlcode->setUpperCase(true);
    ui::SetOverwriteTyping(edtGlcode);
    edtGlcode->setMaximumWidth(140);
    edtGlname = new ui::NameLabel(this, 220);
    memStatus = new QPlainTextEdit(this);
    memStatus->setReadOnly(true);
    memStatus->setMinimumHeight(110);
    // Lines a running job hands over through its report land in this box.
    memLog = memStatus;  // the run's status messages
    edtYes = ui::MakeConfirmEdit(this, "edtYes");
    cmdOK = new QPushButton(S("&Start"), this);
    cmdCancel = new QPushButton(S("Close"), this);

    auto* f = new QFormLayout;
    f->addRow(ui::BuddyLabel(this,
                             warranty_ ? S("&Clear Previously Generated Invoices First:")
                                       : S("&Clear Previously Generated Payments First:"),
                             chkClear),
              chkClear);
    QLabel* limitLabel =
        ui::BuddyLabel(this, S("S&uppress Payment If Claim Exceeds Limit/Date Even If Approved:"), chkLimit);
    f->addRow(limitLabel, chkLimit);
    // The limit option exists only for expense payments.
    limitLabel->setVisible(!warranty_);
    chkLimit->setVisible(!warranty_);
    // Warranties ask for an ending date and expenses for a transaction type; the unused widget is
    // built but hidden.
    if (warranty_) {
        f->addRow(ui::BuddyLabel(this, S("&Ending Date:"), datEnddate), datEnddate);
        cboTrantype->hide();
    } else {
        f->addRow(ui::BuddyLabel(this, S("Transaction T&ype:"), cboTrantype), cboTrantype);
        datEnddate->hide();
    }
    f->addRow(ui::BuddyLabel(this, warranty_ ? S("Invoice &Date:") : S("Payment &Date:"), datInvdate), datInvdate);
    auto* glRow = new QHBoxLayout;
    glRow->addWidget(edtGlcode);
    glRow->addWidget(new QLabel(S("(Press F2 To Select)"), this));
    f->addRow(ui::BuddyLabel(this, S("&GL Credit Code:"), edtGlcode), glRow);
    f->addRow(S("GL Credit Name:"), edtGlname);
    f->addRow(ui::BuddyLabel(this, S("Status &Messages:"), memStatus), memStatus);
    f->addRow(ui::BuddyLabel(this, S("Type &YES To Confirm Request:"), edtYes), edtYes);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(staMsg, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memMsg);
    layout->addLayout(f);
    layout->addWidget(gauPrg);
    layout->addLayout(buttons);

    edtGlcode->setLookup([](const QString& typed) { return ui::lookupCode(9000155, typed); });
    // Choosing from the lookup checks the code with AfterLookup true, so a problem replaces the
    // name shown; leaving the field checks without touching the name.
    connect(edtGlcode, &ui::CodeEdit::lookedUp, this, [this](const QString&) { checkGlcode(true); });
    connect(edtGlcode, &QLineEdit::editingFinished, this, [this] { checkGlcode(false); });
    connect(edtGlcode, &QLineEdit::textChanged, this, [this] {
        edtGlname->setText(cdata::scalar(S("select glname from glac where glcode=:cCode"), {{S("cCode"), edtGlcode->text()}})
                               .toString());
    });
    connect(edtYes, &QLineEdit::textChanged, this, [this] { updateStart(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The default credit code comes from prefer (defsales for warranties, defpaybank for expenses)
    // as a glac record, which is turned into its glcode.
    const int gl = cdata::scalar(warranty_ ? S("select defsales from prefer") : S("select defpaybank from prefer")).toInt();
    edtGlcode->setText(cdata::scalar(S("select glcode from glac where record=:nRecord"), {{S("nRecord"), gl}}).toString());
    // Checked at once, so Start reflects the default code before anything is typed.
    checkGlcode(false);
    chkClear->setFocus();
}

void TfrmGenwcbill::checkGlcode(bool AfterLookup)
{
    // An empty glProblem_ means the code is usable; in every case the field mark, tooltip and
    // Start state follow it.
    glProblem_ = CheckGenerationGlCode(edtGlcode->text(), AfterLookup);
    if (AfterLookup && !glProblem_.isEmpty()) edtGlname->setText(glProblem_);
    ui::paintFieldMark(edtGlcode, !glProblem_.isEmpty());
    edtGlcode->setToolTip(glProblem_);
    updateStart();
}

void TfrmGenwcbill::updateStart()
{
    // Both are needed, and YES must match exactly, so "yes" leaves Start disabled.
    cmdOK->setEnabled(glProblem_.isEmpty() && edtYes->text() == S("YES"));
}

void TfrmGenwcbill::cmdOKClick()
{
    // Guards against a click reaching here while Start is disabled or a run is still going.
    if (!cmdOK->isEnabled() || jobRunning()) return;
    // The documents take the run's date: one the entry windows refuse is
    // refused here before anything starts.
    if (const QString refusal =
            CheckGeneratedDocumentDate(datInvdate->isBlank() ? QDate::currentDate() : datInvdate->date());
        !refusal.isEmpty()) {
        ui::showWarning(refusal);
        return;
    }
    // The run's status messages go to the log as it hands them over; its
    // closing message is shown once its writes are committed.
    const auto report = [](ui::JobReport& R, const GenerationOutcome& Out) {
        // A refused outcome is thrown with its message instead of being finished, so the run does
        // not end as a success.
        if (Out.refused) throw std::runtime_error(Out.message.toStdString());
        for (const QString& line : Out.log) R.log(line);
        R.finish(Out.message);
    };
    if (warranty_) {
        WcInvoiceGeneration g;
        g.clear = chkClear->isChecked();
        g.enddate = datEnddate->isBlank() ? QDate::currentDate() : datEnddate->date();
        g.invdate = datInvdate->isBlank() ? QDate::currentDate() : datInvdate->date();
        g.glcode = edtGlcode->text();
        // g is copied when Start is clicked, so later edits do not reach the run; mutable lets the
        // copy take the job's report as its progress.
        startJob([g, report](ui::JobReport& R) mutable {
            g.progress = R;
            report(R, GenerateClaimInvoices(g));
        });
    } else {
        ExPayGeneration g;
        g.clear = chkClear->isChecked();
        g.limit = chkLimit->isChecked();
        // The whole item text is passed, for example "2 - Cheque Payment".
        g.trantype = cboTrantype->currentText();
        g.paydate = datInvdate->isBlank() ? QDate::currentDate() : datInvdate->date();
        g.glcode = edtGlcode->text();
        startJob([g, report](ui::JobReport& R) mutable {
            g.progress = R;
            report(R, GenerateExpensePayments(g));
        });
    }
}

void TfrmGenwcbill::jobEnded(const ui::JobResult&)
{
    // Raised however the run ended; clearing YES disables Start again through updateStart, so
    // another run needs a fresh confirmation.
    Settings[slot::DataChanged] = true;
    edtYes->clear();
    cmdCancel->setFocus();
}

// ---------------------------------------------------------------- manager

TfrmWcbill::TfrmWcbill(int Tag, QWidget* parent)
    : ui::BrowseForm(parent), kind_(Tag == WarrantyManager ? ClaimDocKind::Invoice : ClaimDocKind::Payment)
{
    setObjectName(S("frmWcbill"));
    const bool invoices = kind_ == ClaimDocKind::Invoice;
    setWindowTitle(invoices ? S("Manage Warranty Claim Invoices") : S("Manage Expense Claim Payments"));
    // Change and Display share changeClick; Display passes DisplayOnly, which skips the refusal
    // and the access check there, leaving only the base form's check.
    setOperation(Op::Change, code(mod::ChangeWarrantyClaimInvoices, mod::ChangeExpenseClaimPayments),
                 [this](int c) { changeClick(c, false); });
    setOperation(Op::Display, code(mod::DisplayWarrantyClaimInvoices, mod::DisplayExpenseClaimPayments),
                 [this](int c) { changeClick(c, true); });
    setOperation(Op::Delete, code(mod::DeleteWarrantyClaimInvoices, mod::DeleteExpenseClaimPayments),
                 [this](int c) { deleteClick(c); });
    setOperation(Op::List, code(mod::PrintWarrantyClaimInvoiceList, mod::PrintExpenseClaimPaymentList),
                 [](int c) { openIfRegistered(S("TfrmReports"), c); });
    // Invoices print through TfrmReports, payment vouchers through TfrmPvr.
    setOperation(Op::Print, code(mod::PrintWarrantyClaimInvoices, mod::PrintExpenseClaimPaymentVouchers),
                 [invoices](int c) { openIfRegistered(invoices ? S("TfrmReports") : S("TfrmPvr"), c); });
    cmdGenerate = new QPushButton(S("&Generate"), this);
    cmdCantran = new QPushButton(S("Ca&ncel"), this);
    cmdAssign = new QPushButton(S("A&ssign"), this);
    cmdLock = new QPushButton(S("Loc&k"), this);
    int at = buttonColumn()->indexOf(closeButton());
    if (at < 0) at = buttonColumn()->count();
    // Inserted in this order ahead of Close, or appended when Close is not in the column.
    for (QPushButton* b : {cmdGenerate, cmdCantran, cmdAssign, cmdLock}) buttonColumn()->insertWidget(at++, b);
    // Assign's steps and gauge, under the list.
    lblAssign = new QLabel(this);
    lblAssign->setObjectName(S("lblAssign"));
    prgAssign = new QProgressBar(this);
    prgAssign->setObjectName(S("prgAssign"));
    prgAssign->setRange(0, 100);
    prgAssign->setValue(0);
    prgAssign->setTextVisible(false);
    prgAssign->setMaximumHeight(14);
    auto* assignRow = new QHBoxLayout;
    assignRow->addWidget(lblAssign, 1);
    assignRow->addWidget(prgAssign, 1);
    gridColumn()->addLayout(assignRow);
    connect(cmdGenerate, &QPushButton::clicked, this, [this] { generateClick(); });
    connect(cmdCantran, &QPushButton::clicked, this, [this] { cancelClick(); });
    connect(cmdAssign, &QPushButton::clicked, this, [this] { assignClick(); });
    connect(cmdLock, &QPushButton::clicked, this, [this] { lockClick(); });
    // Change and Delete pass here because changeClick and deleteClick call checkAccess themselves.
    setAccessCheck([this](int c) {
        if (c == code(mod::ChangeWarrantyClaimInvoices, mod::ChangeExpenseClaimPayments) ||
            c == code(mod::DeleteWarrantyClaimInvoices, mod::DeleteExpenseClaimPayments))
            return true;  // their own refusals come first
        return ui::checkAccess(c);
    });
    resize(760, 420);
}

TfrmWcbill::~TfrmWcbill()
{
    setDataSet(nullptr);
    // The grid is detached even when the tables never opened; closing runs only if setUp opened
    // them.
    if (!tablesOpen_) return;
    // An insert or edit still pending on the table is cancelled before the tables are closed.
    if (table_ && table_->active() && table_->state() != db::DataSetState::Browse) table_->cancel();
    // The service takes one comma-joined string, such as "prefer,glac,gledger,employee,...".
    OpenTables(tables().join(QLatin1Char(',')), false);
}

QStringList TfrmWcbill::tables() const
{
    QStringList t = {S("prefer"), S("glac"), S("gledger")};
    if (kind_ == ClaimDocKind::Invoice)
        t << S("ardata") << S("stokdat") << S("warranty") << S("wperiod") << S("wclaims") << S("sp") << S("paytype")
          << S("arptype") << S("area") << S("cctype") << S("bankname") << S("stokmove") << S("price") << S("wcbill")
          << S("wcbill2") << S("arledger");
    else
        t << S("employee") << S("exlimit") << S("exclaim") << S("exclaim2") << S("expay") << S("expay2");
    return t;
}

int TfrmWcbill::code(int InvoiceCode, int PaymentCode) const
{
    // For example, code(mod::ChangeWarrantyClaimInvoices, mod::ChangeExpenseClaimPayments) gives
    // the first for invoices and the second for payments.
    return kind_ == ClaimDocKind::Invoice ? InvoiceCode : PaymentCode;
}

void TfrmWcbill::showEvent(QShowEvent* event)
{
    ui::BrowseForm::showEvent(event);
    if (shown_) return;
    shown_ = true;
    setUp();
}

void TfrmWcbill::setUp()
{
    if (!dtaMod) return;
    const bool invoices = kind_ == ClaimDocKind::Invoice;
    table_ = invoices ? &dtaMod->tblWcbill : &dtaMod->tblExpay;
    // Names the table service does not know are passed over.
    if (!OpenTables(tables().join(QLatin1Char(',')), true)) return;  // it has said so
    tablesOpen_ = true;
    // L, C and P are the locked, cancelled and printed flags.
    if (invoices)
        setDataSet(table_, {S("date"), S("invno"), S("Arpname"), S("netamt"), S("locked"), S("cancelled"), S("printed")},
                   {S("Date"), S("Invoice No."), S("Debtor's Name"), S("Amount"), S("L"), S("C"), S("P")});
    else
        setDataSet(table_, {S("trandate"), S("tranno"), S("payee"), S("amt"), S("locked"), S("cancelled"), S("printed")},
                   {S("Date"), S("Tran. No."), S("Employee's Name"), S("Amount"), S("L"), S("C"), S("P")});
    ui::Grid* g = grid();
    g->setColumnWidth(0, 90);
    g->setColumnWidth(1, 110);
    g->setColumnWidth(2, 220);
    g->setColumnWidth(3, 100);
    // A row is marked when its valerror field is not empty; the field is looked up again for each
    // row.
    g->setRowStyle([this](int row) -> QString {
        db::Field* f = table_->findField(S("valerror"));
        return f && !table_->recordAt(row).value(f->index()).toString().isEmpty() ? S("YellowOnBlack") : QString();
    });
    table_->first();
    if (g->rowCount() > 0) g->setCurrentRow(0);
}

void TfrmWcbill::generateClick()
{
    const int c = code(mod::GenerateWarrantyClaimInvoices, mod::GenerateExpenseClaimPayments);
    if (!ui::checkAccess(c)) return;
    // The generate code passed is the Tag TfrmGenwcbill compares with WarrantyGenerate, so
    // invoices open its warranty variant and payments its expense variant.
    ui::OpenWindow(S("TfrmGenwcbill"), c);
    refreshTo(0);
}

void TfrmWcbill::changeClick(int Code, bool DisplayOnly)
{
    const ClaimDocState doc = ReadClaimDoc(kind_, int(currentRecord()));
    // A record of 0 or less means there is no current document, and nothing is shown.
    if (doc.record <= 0) return;
    if (!DisplayOnly) {
        const QString why = ClaimDocChangeRefusal(kind_, doc);
        if (!why.isEmpty()) {
            ui::showWarning(why);
            return;
        }
        if (!ui::checkAccess(Code)) return;
    }
    // The window is told by Code whether it changes or only displays; the sales window opens only
    // if registered, the GL transaction window directly.
    if (kind_ == ClaimDocKind::Invoice)
        openIfRegistered(S("TfrmSalesdet"), Code);
    else
        ui::OpenWindow(S("TfrmGltrand"), Code);
    refreshTo(doc.record);
}

void TfrmWcbill::deleteClick(int Code)
{
    if (!ui::checkAccess(Code)) return;
    const ClaimDocState doc = ReadClaimDoc(kind_, int(currentRecord()));
    if (doc.record <= 0) return;
    const QString why = ClaimDocDeleteRefusal(kind_, doc);
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    if (!ui::askYesNo(ClaimDocDeleteQuestion(kind_), false, S("Confirm"))) return;
    // A lock held elsewhere, a document deleted meanwhile or a failure is
    // said here; the list is read again either way.
    try {
        // Each delete returns an empty string on success or the text of its refusal; DataChanged
        // is raised only on success.
        const QString refused =
            kind_ == ClaimDocKind::Invoice ? DeleteClaimInvoice(doc.record) : DeleteExpensePayment(doc.record);
        if (refused.isEmpty()) Settings[slot::DataChanged] = true;
        else ui::showWarning(refused);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), S("DeleteClaimDocument"),
                        S("This transaction could not be deleted at this time. Please try again later."));
    }
    refreshTo(0);
}

void TfrmWcbill::cancelClick()
{
    const ClaimDocState doc = ReadClaimDoc(kind_, int(currentRecord()));
    if (doc.record <= 0) return;
    if (!ui::checkAccess(code(mod::CancelWarrantyClaimInvoices, mod::CancelExpenseClaimPayments))) return;
    const QString why = ClaimDocCancelRefusal(kind_, doc);
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    if (!ui::askYesNo(ClaimDocCancelQuestion(kind_, doc), false, S("Confirm"))) return;
    try {
        const QString refused =
            kind_ == ClaimDocKind::Invoice ? CancelClaimInvoice(doc.record) : CancelExpensePayment(doc.record);
        // Unlike delete, a successful cancel does not raise DataChanged here.
        if (!refused.isEmpty()) ui::showWarning(refused);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), S("CancelClaimDocument"),
                        S("This transaction cannot be cancelled at this time. Please try again later."));
    }
    refreshTo(doc.record);
}

void TfrmWcbill::assignClick()
{
    if (!ui::checkAccess(code(mod::AssignWarrantyClaimInvoices, mod::AssignExpenseClaimPayments))) return;
    const bool invoices = kind_ == ClaimDocKind::Invoice;
    // With nothing to assign, the warning comes before any step or hourglass.
    if (invoices ? !HasUnassignedClaimInvoices() : !HasUnassignedPayments()) {
        ui::showWarning(invoices ? S("No unassigned warranty claim invoices available")
                                 : S("No unassigned expense claim payments available"));
        return;
    }
    // Each number is drawn and posted in a transaction of its own, between
    // the questions: Assign runs here, painting its steps as they come.
    struct AssignView : ui::ProgressView {
        // Steps are collected in the window's assignSteps_, which outlives this local view, as
        // well as being painted.
        AssignView(TfrmWcbill* w) : ui::ProgressView(w->lblAssign, w->prgAssign), steps(w->assignSteps_) {}
        void step(const QString& text) override
        {
            steps << text;
            ui::ProgressView::step(text);
        }
        QStringList& steps;
    } view(this);
    const auto step = [&view](const QString& Status, int Position, int Maximum) {
        view.step(Status);
        view.position(Position, Maximum);
    };
    // Hourglass and the window shut while a step runs; the status cleared
    // and the gauge back to 0 of 100 afterwards, however it ends.
    const auto busy = [this](bool on) {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
            lblAssign->clear();
            prgAssign->setRange(0, 100);
            prgAssign->setValue(0);
        }
        setEnabled(!on);
    };
    assignSteps_.clear();
    // For invoices this label stays up until the question; answering No clears it.
    step(S("Extracting..."), 0, 100);
    if (!invoices) {
        busy(true);
        step(S("Validating..."), 0, 100);
        // Payments are validated before the question; one error gives "Validation completed WITH 1
        // error", three give "... 3 errors", and the run stops after the list is read again.
        int errors = 0;
        try {
            errors = ValidateUnassignedPayments();
        } catch (const std::exception& e) {
            busy(false);
            ui::showError(QString::fromUtf8(e.what()));
            return;
        }
        busy(false);
        if (errors > 0) {
            ui::showError(S("Validation completed WITH ") + QString::number(errors) + S(" error") +
                          (errors == 1 ? QString() : S("s")));
            refreshTo(0);
            return;
        }
    }
    if (!ui::askYesNo(
            S("Are you sure you want to assign ") + (invoices ? S("invoice") : S("transaction")) + S(" numbers?"),
            false, S("Confirm"))) {
        lblAssign->clear();
        return;
    }
    // Kept so the list can return to the same document after numbering.
    const qint64 was = currentRecord();
    busy(true);
    try {
        const AssignOutcome out = invoices ? AssignClaimInvoices(view) : AssignExpensePayments(view);
        busy(false);
        // Documents left unassigned are a warning, not a success.
        if (out.left > 0 && out.notDurable.isEmpty()) ui::showWarning(out.message);
        else ShowSaved(out.notDurable, out.message);
    } catch (const std::exception& e) {
        busy(false);
        ui::showError(QString::fromUtf8(e.what()));
    }
    // Raised whether numbering succeeded or threw, since part of it may have been posted before a
    // failure.
    Settings[slot::DataChanged] = true;
    refreshTo(was);
}

void TfrmWcbill::lockClick()
{
    // Lock asks its refusal before the access check and confirmation, then toggles, so one button
    // both locks and unlocks.
    const ClaimDocState doc = ReadClaimDoc(kind_, int(currentRecord()));
    if (doc.record <= 0) return;
    const QString why = ClaimDocLockRefusal(kind_, doc);
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    if (!ui::checkAccess(code(mod::LockWarrantyClaimInvoices, mod::LockExpenseClaimPayments))) return;
    if (!ui::askYesNo(ClaimDocLockQuestion(kind_, doc), false, S("Confirm"))) return;
    try {
        // An empty return means the toggle was saved; anything else is its refusal text.
        if (const QString refused = ToggleClaimDocLock(kind_, doc.record); !refused.isEmpty())
            ui::showWarning(refused);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), S("ToggleClaimDocLock"),
                        S("This transaction's locked status cannot be changed at this time. Please try again later."));
    }
    // The list is read again at this document, whether the toggle succeeded, was refused or
    // failed.
    refreshTo(doc.record);
}
