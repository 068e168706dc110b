/*
 * Holds two windows for GST submission periods. TfrmGstsub lists the gstsub rows and opens
 * TfrmGstsubdet by class name to add, change or display a period. Before that call it resets
 * Settings[slot::DataChanged]; afterwards it moves the list to Settings[slot::SavedRecNo] when the
 * detail window reports a save. TfrmGstsubdet reads a period into data_ (plus asRead_ for
 * changes), shows it, and on leaving either tax date resets both dates to the whole period of
 * months_ months that contains it. Saving copies the widgets back, checks the period length and
 * calls SaveGstSubmission, reporting database errors, refusals of the period and other failures
 * separately.
 */
#include "masters/forms/frmgstsub.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "services/formats.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TfrmGstsub::TfrmGstsub(int, QWidget* parent) : ui::BrowseForm(parent)
{
    setObjectName(S("frmGstsub"));
    setWindowTitle(S("Manage GST Submission Data"));
    // Opened for the window's whole life; the destructor closes the same queries.
    OpenQueries(S("gstsub"), true);
    setDataSet(&dtaQry3->qryGstsub, {S("taxdate1"), S("taxdate2"), S("subdate"), S("subtranno"), S("taxamt")},
               {S("Tax Date From"), S("Tax Date To"), S("Sub. Date"), S("Tran. Ref."), S("Tax Amount")});
    auto* notice = new QLabel(
        S("<span style='color:red; font-weight:bold'>IMPORTANT</span>: Transactions with dates earlier than or "
          "equal to the \"Tax Date To\" will be blocked from changes or deletions or used in additions unless "
          "you override the behaviour in Change Preferences."),
        this);
    notice->setWordWrap(true);
    // Index 0 puts the notice above the grid.
    gridColumn()->insertWidget(0, notice);
    using Op = ui::BrowseForm::Operation;
    setOperation(Op::Add, mod::AddGSTSubmissionData, [this](int c) { openDetail(c); });
    setOperation(Op::Change, mod::ChangeGSTSubmissionData, [this](int c) { openDetail(c); });
    setOperation(Op::Display, mod::DisplayGSTSubmissionData, [this](int c) { openDetail(c); });
    setOperation(Op::Delete, mod::DeleteGSTSubmissionData, [this](int) { deletePeriod(); });
    // Adding and changing a period need their rights as deleting does.
    setAccessCheck([](int code) { return code == mod::DisplayGSTSubmissionData || CheckModuleAccess(code); });
    resize(640, 420);
}

TfrmGstsub::~TfrmGstsub()
{
    // The lock date is read again on close, since periods may have been added, changed or deleted
    // while the window was open.
    Settings[slot::GstLockDate] = GetGSTLockDate();
    OpenQueries(S("gstsub"), false);
}

void TfrmGstsub::openDetail(int moduleCode)
{
    Settings[slot::DataChanged] = false;
    // DataChanged is reset first, so only a save made in this detail window causes the refresh.
    // The detail window writes the saved record into SavedRecNo, and refreshTo then moves the list
    // there.
    Settings[slot::SavedRecNo] = moduleCode == mod::AddGSTSubmissionData ? 0 : static_cast<int>(currentRecord());
    ui::OpenWindow(S("TfrmGstsubdet"), moduleCode);
    if (Settings[slot::DataChanged].toBool()) refreshTo(Settings[slot::SavedRecNo].toInt());
    grid()->setFocus();
}

void TfrmGstsub::deletePeriod()
{
    if (!ui::askYesNo(S("Are you sure you want to DELETE this record?"), false, S("Confirm"))) return;
    try {
        DeleteGstSubmission(static_cast<int>(currentRecord()));
    } catch (...) {
        ShowSaveFailure(std::current_exception(), S("DeleteGstSubmission"),
                        S("This record could not be deleted at this time. Please try again later."));
        return;
    }
    // After a delete the list is refreshed with record 0, since the deleted row cannot be located.
    refreshTo(0);
}

// ---------------------------------------------------------------------------

TfrmGstsubdet::TfrmGstsubdet(int Tag, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(S("frmGstsubdet"));
    setTitle(S("GST Submission Data"));
    setCloseQuestion(S("One or more fields were updated. Are you sure you want to discard these changes?"));
    // Any Tag that is neither the add code nor the change code opens the period for display only.
    const ui::FormMode mode = Tag == mod::AddGSTSubmissionData   ? ui::FormMode::Adding
                              : Tag == mod::ChangeGSTSubmissionData ? ui::FormMode::Changing
                                               : ui::FormMode::Displaying;
    // Every period calculation in this window uses this number of months, read once when the
    // window opens.
    months_ = GstReturnMonths();
    datTaxdate1 = new ui::DateEdit(this);
    datTaxdate1->setObjectName(S("datTaxdate1"));
    datTaxdate2 = new ui::DateEdit(this);
    datTaxdate2->setObjectName(S("datTaxdate2"));
    datSubdate = new ui::DateEdit(this);
    datSubdate->setObjectName(S("datSubdate"));
    edtSubtranno = new QLineEdit(this);
    edtSubtranno->setObjectName(S("edtSubtranno"));
    edtSubtranno->setMaxLength(20);
    edtTaxamt = new ui::MoneyEdit(this);
    edtTaxamt->setObjectName(S("edtTaxamt"));
    chkClaimcf = new QCheckBox(this);
    chkClaimcf->setObjectName(S("chkClaimcf"));
    chkRemarks = new QCheckBox(S("Remar&ks:"), this);
    chkRemarks->setObjectName(S("chkRemarks"));
    memRemarks = new QPlainTextEdit(this);
    memRemarks->setObjectName(S("memRemarks"));
    memRemarks->setEnabled(false);
    // With tab changing the focus, Tab leaves the remarks instead of inserting a tab character,
    // and leaving is what closes them through the event filter.
    memRemarks->setTabChangesFocus(true);
    memRemarks->installEventFilter(this);
    lblTabToExit = new QLabel(S("(Tab to exit)"), this);
    lblTabToExit->setObjectName(S("lblTabToExit"));
    lblTabToExit->setVisible(false);

    grpFields = new QWidget(this);
    grpFields->setObjectName(S("grpFields"));
    auto* f = new QFormLayout(grpFields);
    f->setContentsMargins(0, 0, 0, 0);
    f->addRow(S("Tax Period &From:"), datTaxdate1);
    f->addRow(S("Tax Period &To:"), datTaxdate2);
    f->addRow(S("&Submission Date:"), datSubdate);
    f->addRow(S("&Reference:"), edtSubtranno);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(edtTaxamt);
    amountRow->addWidget(new QLabel(S("(+ Paid, - Claimed)"), this));
    auto* amountLabel = new QLabel(S("Ta&x Amount:"), this);
    amountLabel->setBuddy(edtTaxamt);
    f->addRow(amountLabel, amountRow);
    f->addRow(S("Clai&m C/F:"), chkClaimcf);
    auto* remarksLabel = new QWidget(grpFields);
    auto* rl = new QVBoxLayout(remarksLabel);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(chkRemarks);
    rl->addWidget(lblTabToExit);
    rl->addStretch();
    f->addRow(remarksLabel, memRemarks);
    const ui::DetailButtons buttons = ui::MakeDetailButtons(this, false);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    dbNav = buttons.navigator;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpFields);
    layout->addLayout(buttons.row);

    addField(datTaxdate1, [this] { return checkFrom(); });
    addField(datTaxdate2, [this] { return checkTo(); });
    // The submission date is checked against the period's end date, so checkFrom and checkTo
    // recheck it whenever they move that date.
    addField(datSubdate, [this] { return CheckGstSubmissionDate(datSubdate->date(), datTaxdate2->date()); });
    addField(edtSubtranno,
             [this] { return edtSubtranno->text().trimmed().isEmpty() ? S("Field cannot be blank") : QString(); });
    addField(edtTaxamt, [this] {
        // A blank amount is first replaced by 1.00, so the zero check below only refuses a typed
        // zero.
        if (edtTaxamt->text().trimmed().isEmpty()) edtTaxamt->setValue(1.00);
        // A paid (non-negative) amount cannot carry a claim forward, so the tick is cleared.
        if (edtTaxamt->value() >= 0) chkClaimcf->setChecked(false);
        // The check works in cents. For example, 0.004 rounds to 0 cents and is refused, while
        // 0.01 is 1 cent and passes; -0.004 is refused the same way.
        return std::llround(edtTaxamt->value() * 100) == 0 ? S("Value cannot be 0.00") : QString();
    });
    addField(chkClaimcf);
    addField(memRemarks);
    // A paid amount carries nothing forward.
    connect(chkClaimcf, &QCheckBox::toggled, this, [this](bool on) {
        // Ticking the box with a paid amount undoes the tick at once.
        if (on && edtTaxamt->value() >= 0) chkClaimcf->setChecked(false);
    });
    // The remarks open while the box is ticked; leaving them closes them again.
    connect(chkRemarks, &QCheckBox::toggled, this, [this](bool on) {
        memRemarks->setEnabled(on);
        lblTabToExit->setVisible(on);
        if (on) memRemarks->setFocus();
    });

    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("gstsub")});
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNext(); });

    if (mode == ui::FormMode::Adding) {
        // For an addition, startNext supplies the default period and submission date.
        startNext();
    } else {
        readCurrentRow();
        showRecord();
    }
    setMode(mode);
    if (mode == ui::FormMode::Displaying) {
        grpFields->setEnabled(false);
        // A display pages through the manager's list; each move reads the new current row and
        // shows it.
        dbNav->showRows(&dtaQry3->qryGstsub, [this] {
            readCurrentRow();
            showRecord();
        });
        cmdCancel->setFocus();
    } else {
        datTaxdate1->setFocus();
    }
    // Nothing shown so far counts as an edit, whichever mode was opened.
    setFieldsChanged(false);
}

void TfrmGstsubdet::readCurrentRow()
{
    // data_ is cleared first, so a row that can no longer be found leaves blank fields and record
    // 0.
    data_ = GstSubmission();
    const int record = ui::CurrentRecordOf(dtaQry3->qryGstsub);
    const db::Result q = cdata::select(S("select * from gstsub where record=:nRecord"), {{S("nRecord"), record}});
    asRead_.clear();
    if (q.rows.isEmpty()) return;
    // Every column of the row is kept, keyed by its lower-case name, for the save to compare
    // against.
    for (int c = 0; c < q.columns.size(); ++c) asRead_.insert(q.columns.at(c).toLower(), q.rows.first().value(c));
    data_.record = record;
    data_.taxdate1 = q.value(0, S("taxdate1")).toDate();
    data_.taxdate2 = q.value(0, S("taxdate2")).toDate();
    data_.subdate = q.value(0, S("subdate")).toDate();
    data_.taxamt = q.value(0, S("taxamt")).toDouble();
    data_.subtranno = q.value(0, S("subtranno")).toString();
    data_.claimcf = q.value(0, S("claimcf")).toBool();
    data_.remarks = q.value(0, S("remarks")).toString();
}

bool TfrmGstsubdet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memRemarks && event->type() == QEvent::FocusOut && chkRemarks->isChecked()) {
        // Leaving the remarks closes them (a popup taking the focus does not).
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) chkRemarks->setChecked(false);
    }
    return ui::DetailForm::eventFilter(watched, event);
}

void TfrmGstsubdet::showRecord()
{
    datTaxdate1->setDate(data_.taxdate1);
    datTaxdate2->setDate(data_.taxdate2);
    datSubdate->setDate(data_.subdate);
    edtSubtranno->setText(data_.subtranno);
    edtTaxamt->setValue(data_.taxamt);
    chkClaimcf->setChecked(data_.claimcf);
    memRemarks->setPlainText(data_.remarks);
}

void TfrmGstsubdet::startNext()
{
    // The default period is the one derived from the program date and the period length in months.
    const GstPeriodDates p = DefaultGstPeriod(ProgramDate, months_);
    data_ = GstSubmission();
    asRead_.clear();
    data_.taxdate1 = p.from;
    data_.taxdate2 = p.to;
    // The default submission date is derived from the end of that period.
    data_.subdate = DefaultGstSubmissionDate(p.to);
    showRecord();
    setFieldsChanged(false);
    datTaxdate1->setFocus();
}

QString TfrmGstsubdet::checkFrom()
{
    // An empty date is refused before any period is calculated from it.
    if (!datTaxdate1->date().isValid()) return S("Date cannot be blank");
    const GstPeriodDates p = GstPeriodFromStart(datTaxdate1->date(), months_);
    // The typed date is replaced by the start of its period, and the end date is moved to match.
    // Both widgets change even when the start check below then fails.
    datTaxdate1->setDate(p.from);
    datTaxdate2->setDate(p.to);
    // The record being edited is passed so that its own stored period does not count against the
    // new start date.
    const QString why = CheckGstStartDate(p.from, data_.record);
    // The submission date is rechecked only when the start is accepted, because its check depends
    // on the new end date.
    if (why.isEmpty()) checkField(datSubdate);
    return why;
}

QString TfrmGstsubdet::checkTo()
{
    if (!datTaxdate2->date().isValid()) return S("Date cannot be blank");
    const GstPeriodDates p = GstPeriodFromEnd(datTaxdate2->date(), months_);
    datTaxdate1->setDate(p.from);
    datTaxdate2->setDate(p.to);
    // Apart from a blank date, the end date is never refused here; the period check on the start
    // date is done only in checkFrom.
    checkField(datSubdate);
    return QString();
}

bool TfrmGstsubdet::cmdOKClick()
{
    data_.taxdate1 = datTaxdate1->date();
    data_.taxdate2 = datTaxdate2->date();
    data_.subdate = datSubdate->date();
    data_.subtranno = edtSubtranno->text();
    data_.taxamt = edtTaxamt->value();
    data_.claimcf = chkClaimcf->isChecked();
    data_.remarks = memRemarks->toPlainText();
    // The period length is checked once more before anything is written, and a failure puts the
    // focus back on the start date.
    const QString length = CheckGstPeriodLength(data_.taxdate1, data_.taxdate2, months_);
    if (!length.isEmpty()) {
        ui::showError(length);
        datTaxdate1->setFocus();
        return false;
    }
    try {
        // A new period (record 0) is saved with an empty map; a change passes the row as read.
        SaveGstSubmission(data_, months_, data_.record > 0 ? asRead_ : QVariantMap());
    } catch (const db::Error&) {
        datTaxdate1->setFocus();
        // What was typed stays; a change another workstation made meanwhile
        // to the same field is not written over.
        ShowSaveFailure(std::current_exception(), S("SaveGstSubmission"),
                        S("This record could not be saved at this time. Please try again later."));
        return false;
    } catch (const std::runtime_error& e) {
        // A refusal of the period itself (another period starts that day or
        // shares days with it) says why.
        ui::showWarning(QString::fromStdString(e.what()));
        datTaxdate1->setFocus();
        return false;
    } catch (...) {
        datTaxdate1->setFocus();
        ShowSaveFailure(std::current_exception(), S("SaveGstSubmission"),
                        S("This record could not be saved at this time. Please try again later."));
        return false;
    }
    // These settings tell TfrmGstsub that data changed and which record to move its list to.
    Settings[slot::DataChanged] = true;
    Settings[slot::SavedRecNo] = data_.record;
    ShowSaved(data_.notDurable);
    return true;
}
