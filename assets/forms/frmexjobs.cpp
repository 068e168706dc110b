/*
 * Runs two jobs on expense data. TfrmExpost either posts the verified and approved claims or
 * clears posted claims up to a cut-off date; the Tag picks which. TfrmExdate changes the dates
 * and/or amount of expense limits. Both windows work the same way at the start: every edit calls
 * updateStart, which asks a check method for a message and enables Start only when there is no
 * message and the confirm field holds exactly "YES". A posting runs on the job runner. It writes
 * its outcome into an object shared through a shared_ptr, and jobEnded reads that outcome once the
 * job is over. TfrmExdate runs its change on the spot and stays open for another run.
 */
#include "assets/forms/frmexjobs.h"

#include "assets/expenselimits.h"
#include "assets/expenseposting.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/overwritetyping.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/numbering.h"
#include "services/saveoutcome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {
// The Tag that selects clearing. Any other Tag, 0 included, makes the window post.
constexpr int ClearTag = mod::ClearPostedExpenseClaims;

}  // namespace

// --------------------------------------------------------------- posting

TfrmExpost::TfrmExpost(int Tag, QWidget* parent) : ui::JobWindow(parent), clearing_(Tag == ClearTag)
{
    setObjectName(S("frmExpost"));
    setWindowTitle(clearing_ ? S("Clear Posted Expense Claims") : S("Post Expense Claims"));
    // Read once here to pick the note's text and whether the batch row is shown. dateProblem reads
    // the setting again on every check.
    const bool batches = Settings[slot::BatchesOn].toBool();
    lblNote = new QLabel(this);
    lblNote->setWordWrap(true);
    lblNote->setMinimumWidth(460);
    if (clearing_)
        lblNote->setText(S("This module clears posted expense claims up to and including the cut-off date below. Only "
                           "expense claims that are not locked will be processed. It is recommended that a backup be "
                           "carried out to prevent data loss should the clearing process be interrupted before it is "
                           "completed fully."));
    else if (batches)
        lblNote->setText(S("This module posts unposted expense claims which have been verified and approved to the GL "
                           "batch specified below. It is recommended that a backup be carried out to prevent data loss "
                           "should the posting process be interrupted before it is completed fully."));
    else
        lblNote->setText(S("This module posts unposted expense claims which have been verified and approved to the GL "
                           "transaction table. It is recommended that a backup be carried out to prevent data loss "
                           "should the posting process be interrupted before it is completed fully."));
    cboBatch = new QComboBox(this);
    cboBatch->setObjectName(S("cboBatch"));
    lblBatchdesc = new QLabel(this);
    // Offers the GT module's batches, leaving out hidden batches and batch ids that begin with
    // "!!". Each item carries the batch's record number as its data, and cmdOKClick hands that
    // number on as batchrecno.
    const db::Result b = cdata::select(S("select record, batchid, description from batch where module=:cModule and "
                                         "substr(batchid,1,2)<>'!!' and not hide order by batchid"),
                                       {{S("cModule"), S("GT")}});
    for (int r = 0; r < b.rows.size(); ++r)
        cboBatch->addItem(b.value(r, S("batchid")).toString(), b.value(r, S("record")));
    // A new batch refreshes its description and rechecks Start. While batches are on, having no
    // selection keeps Start disabled.
    connect(cboBatch, &QComboBox::currentIndexChanged, this, [this] {
        lblBatchdesc->setText(cdata::scalar(S("select description from batch where record=:nRecord"),
                                            {{S("nRecord"), cboBatch->currentData()}})
                                  .toString());
        updateStart();
    });
    datTrandate = new ui::DateEdit(this);
    datTrandate->setObjectName(S("datTrandate"));
    datTrandate->setMaximumWidth(140);
    datTrandate->setDate(ProgramDate);
    chkPrnchq = new QCheckBox(S("(For Those Expense Claims Which Will Be Paid Via Bank)"), this);
    chkPrnchq->setObjectName(S("chkPrnchq"));
    edtYes = ui::MakeConfirmEdit(this, "edtYes");
    cmdBackup = new QPushButton(S("&Backup"), this);
    cmdOK = new QPushButton(S("&Start"), this);
    cmdOK->setObjectName(S("cmdOK"));
    cmdCancel = new QPushButton(S("Close"), this);

    auto* f = new QFormLayout;
    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(cboBatch);
    batchRow->addWidget(lblBatchdesc, 1);
    QLabel* batchLabel = ui::BuddyLabel(this, "Select GL &Batch:", cboBatch);
    f->addRow(batchLabel, batchRow);
    f->addRow(ui::BuddyLabel(this, clearing_ ? "Cu&t-Off Date:" : "&Transaction Date:", datTrandate), datTrandate);
    QLabel* chqLabel = ui::BuddyLabel(this, "Enable Ch&q. Printing:", chkPrnchq);
    f->addRow(chqLabel, chkPrnchq);
    f->addRow(ui::BuddyLabel(this, "Type &YES To Confirm:", edtYes), edtYes);
    const bool showBatch = !clearing_ && batches;
    // The batch row shows only for a posting with batches on. The cheque option is hidden while
    // clearing, because only a posting reads it.
    for (QWidget* w : std::initializer_list<QWidget*>{batchLabel, cboBatch, lblBatchdesc}) w->setVisible(showBatch);
    for (QWidget* w : std::initializer_list<QWidget*>{chqLabel, chkPrnchq}) w->setVisible(!clearing_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(staMsg, 1);
    buttons->addWidget(cmdBackup);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNote);
    layout->addLayout(f);
    layout->addWidget(gauPrg);
    layout->addLayout(buttons);

    connect(edtYes, &QLineEdit::textChanged, this, [this] { updateStart(); });
    // The date field is a QLineEdit, so every keystroke in it rechecks Start, as the confirm field
    // does.
    connect(datTrandate, &QLineEdit::textChanged, this, [this] { updateStart(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The backup window opens only if it is registered and access code 3000005 passes its check.
    connect(cmdBackup, &QPushButton::clicked, this, [] {
        if (ui::windowRegistry().has(S("TfrmBackup")) && ui::checkAccess(3000005)) ui::OpenWindow(S("TfrmBackup"), 3000005);
    });
    if (showBatch && cboBatch->count() > 0) lblBatchdesc->setText(cdata::scalar(
        S("select description from batch where record=:nRecord"), {{S("nRecord"), cboBatch->currentData()}}).toString());
    updateStart();
}

QString TfrmExpost::dateProblem() const
{
    // Only a posting with batches on needs a batch. This check runs before the date check, so its
    // message wins when both fail.
    if (!clearing_ && Settings[slot::BatchesOn].toBool() && cboBatch->currentIndex() < 0) return S("Batch must be selected");
    // Clearing has no date check, so the result is empty. A blank date is checked as ProgramDate,
    // the same fallback cmdOKClick uses.
    return clearing_ ? QString() : CheckExPostDate(datTrandate->isBlank() ? ProgramDate : datTrandate->date());
}

void TfrmExpost::updateStart()
{
    const QString why = dateProblem();
    // The date field is marked and given the reason as its tooltip. An empty reason clears both
    // the mark and the tooltip.
    ui::paintFieldMark(datTrandate, !why.isEmpty());
    datTrandate->setToolTip(why);
    // The comparison is exact, so "yes" or "YES " keeps Start disabled.
    cmdOK->setEnabled(why.isEmpty() && edtYes->text() == S("YES"));
}

void TfrmExpost::cmdOKClick()
{
    // Guards against calls made while Start is disabled and against a second start while a job is
    // still running.
    if (!cmdOK->isEnabled() || jobRunning()) return;
    const QDate date = datTrandate->isBlank() ? ProgramDate : datTrandate->date();
    const QString caption = windowTitle();
    // Cleared first so that a clearing run's jobEnded cannot see the outcome of an earlier
    // posting.
    posting_.reset();
    if (clearing_) {
        // The job copies the date and the caption instead of reading widgets, because it runs on
        // the job runner. If startJob refuses, the window's status is left unchanged.
        if (!startJob([date, caption](ui::JobReport& R) {
                R.status(S("Clearing..."));
                const int n = ClearExpenseClaims(date, caption);
                R.status(S("Completed"));
                // The finish text is built from n, the count that ClearExpenseClaims returned.
                R.finish(ExClearedText(n));
            }))
            return;
    } else {
        ExPostOptions o;
        o.trandate = date;
        o.batchrecno = cboBatch->currentData().toInt();
        o.prnchq = chkPrnchq->isChecked();
        o.caption = caption;
        // The job writes this outcome and jobEnded reads it through posting_. The lambda is
        // mutable so that o.progress can be set inside it.
        auto outcome = std::make_shared<ExPostOutcome>();
        if (!startJob([o, outcome](ui::JobReport& R) mutable {
                // Hands the job's report to the posting so that it can report its own steps.
                o.progress = R;
                *outcome = PostExpenseClaims(o);
                // A refused posting (no claims, or claims failing their
                // check) keeps the checks' messages and is told as a warning.
                if (!outcome->success) return;
                R.status(S("Completed"));
                // Reached only on success. A refused posting returns without finish, and jobEnded
                // shows its message.
                R.finish(outcome->message);
            }))
            return;
        // Set only after startJob has accepted the job, so a refused start leaves posting_ empty.
        posting_ = outcome;
    }
    // The job's own texts arrive later, by queued hand-overs.
    setStatus(S("Preparing Files..."));
}

void TfrmExpost::jobEnded(const ui::JobResult& Result)
{
    // Warns only for a posting whose job result counts as committed but whose outcome reports no
    // success. A clearing run has posting_ empty and never warns.
    if (posting_ && Result.committed() && !posting_->success) {
        setStatus(S("Error"));
        ui::showWarning(posting_->message);
        setStatus(S("Ready"));
    }
    posting_.reset();
    // After any run, a failed posting included, the data is flagged as changed, preferences are
    // reloaded and the window closes.
    Settings[slot::DataChanged] = true;
    ReloadPreferences();
    edtYes->clear();
    accept();
}

// ---------------------------------------------------------- global change

TfrmExdate::TfrmExdate(int, QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(S("frmExdate"));
    setWindowTitle(S("Change Global Starting/Ending Dates And/Or Expense Limits"));
    edtGlcode = new ui::CodeEdit(this);
    edtGlcode->setObjectName(S("edtGlcode"));
    edtGlcode->setUpperCase(true);
    ui::SetOverwriteTyping(edtGlcode);
    edtGlcode->setMaximumWidth(140);
    // F2 and typed lookups search through lookup code 9000315.
    edtGlcode->setLookup([](const QString& typed) { return ui::lookupCode(9000315, typed); });
    lblGlname = new ui::NameLabel(this, 220);
    datDate1 = new ui::DateEdit(this);
    datDate1->setMaximumWidth(140);
    datDate1->setDate(ProgramDate);
    datDate2 = new ui::DateEdit(this);
    datDate2->setMaximumWidth(140);
    datDate2->setDate(ProgramDate);
    edtAmt = new ui::MoneyEdit(this);
    edtAmt->setMaximumWidth(140);
    // The limit starts at 1.00, the same value the limit form resets to for its next record.
    edtAmt->setValue(1.0);
    optDates = new QRadioButton(S("&Dates Only"), this);
    optAmount = new QRadioButton(S("A&mount Only"), this);
    optBoth = new QRadioButton(S("&Both Dates And Amount"), this);
    // Dates Only is preselected, so a run leaves amounts alone unless the user picks another
    // option.
    optDates->setChecked(true);
    edtYes = ui::MakeConfirmEdit(this, "edtYes");
    cmdOK = new QPushButton(S("&Start"), this);
    cmdOK->setObjectName(S("cmdOK"));
    cmdCancel = new QPushButton(S("Cancel"), this);
    lblStatus = new QLabel(S("Ready"), this);

    auto* f = new QFormLayout;
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(edtGlcode);
    codeRow->addWidget(lblGlname, 1);
    f->addRow(ui::BuddyLabel(this, "E&xpense Code (F2):", edtGlcode), codeRow);
    f->addRow(ui::BuddyLabel(this, "S&tarting Date:", datDate1), datDate1);
    f->addRow(ui::BuddyLabel(this, "&Ending Date:", datDate2), datDate2);
    f->addRow(ui::BuddyLabel(this, "Expense &Limit:", edtAmt), edtAmt);
    auto* opts = new QHBoxLayout;
    opts->addWidget(optDates);
    opts->addWidget(optAmount);
    opts->addWidget(optBoth);
    f->addRow(QString(), opts);
    f->addRow(ui::BuddyLabel(this, "Type &YES To Confirm:", edtYes), edtYes);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(buttons);

    // Every field and the confirm text recheck Start, so a field turning invalid disables Start at
    // once.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edtGlcode, datDate1, datDate2, edtAmt, edtYes})
        connect(e, &QLineEdit::textChanged, this, [this] { updateStart(); });
    connect(edtGlcode, &QLineEdit::textChanged, this, [this] {
        lblGlname->setText(cdata::scalar(S("select glname from glac where glcode=:cCode"), {{S("cCode"), edtGlcode->text()}})
                               .toString());
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateStart();
    edtGlcode->setFocus();
}

QString TfrmExdate::problem() const
{
    // The checks run in order: code, blank dates, date order, amount. The first message found
    // wins, and a blank date stops the check before the order check.
    QString why = CheckExLimitChangeCode(edtGlcode->text());
    if (why.isEmpty() && (datDate1->isBlank() || datDate2->isBlank())) why = S("Date cannot be blank");
    if (why.isEmpty()) why = CheckExLimitOrder(datDate1->date(), datDate2->date(), false);
    if (why.isEmpty()) why = CheckExLimitAmount(edtAmt->value());
    return why;
}

void TfrmExdate::updateStart()
{
    cmdOK->setEnabled(problem().isEmpty() && edtYes->text() == S("YES"));
}

void TfrmExdate::cmdOKClick()
{
    if (!cmdOK->isEnabled()) return;
    ui::ProgressView(lblStatus).step(S("Updating..."));  // painted before the limits are written
    // Amount Only and Both are chosen only when their button is checked; anything else falls
    // through to Both. ChangeExLimits gets both dates and the amount whatever the mode.
    const ExLimitChange mode = optDates->isChecked()    ? ExLimitChange::DatesOnly
                               : optAmount->isChecked() ? ExLimitChange::AmountOnly
                                                        : ExLimitChange::Both;
    try {
        const ExLimitsChanged n = ChangeExLimits(edtGlcode->text(), datDate1->date(), datDate2->date(),
                                                 edtAmt->value(), mode, windowTitle());
        lblStatus->setText(S("Completed"));
        // ShowSaved gets the notDurable flag and a text built from the number of limits changed.
        ShowSaved(n.notDurable, ExLimitsUpdatedText(n.changed));
    } catch (const std::exception& e) {
        // A failure is shown as an error. The reset steps below still run, so the dialog stays
        // usable.
        ui::showError(QString::fromUtf8(e.what()));
    }
    Settings[slot::DataChanged] = true;
    lblStatus->setText(S("Ready"));
    // Clearing the confirm field disables Start, so the next run needs "YES" typed again. Unlike
    // TfrmExpost, this dialog stays open.
    edtYes->clear();
    edtGlcode->setFocus();
}
