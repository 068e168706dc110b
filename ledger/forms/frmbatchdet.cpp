/*
 * Edits one batch row of the shared batch list. The constructor builds the fields, fills the owner
 * box and the allowed-users check list from the user table, derives the mode from Tag, and loads
 * either a fresh row from newRow or the list's selected record. It registers a check for each
 * field with DetailForm. Saving goes through cmdOKClick and SaveBatch. In add mode, DetailForm's
 * nextRecordStarted signal runs startNext to reset the window for another batch. BatchEntryOpen is
 * true for the window's lifetime.
 */
#include "ledger/forms/frmbatchdet.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "services/validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#define S QStringLiteral

TfrmBatchdet::TfrmBatchdet(int Tag, QWidget* parent) : ui::DetailForm(parent), tag_(Tag)
{
    setObjectName(S("frmBatchdet"));
    setTitle(S("Batch"));
    // Cleared again in the destructor, so it is true exactly while a batch window exists.
    BatchEntryOpen = true;
    // The module word decides whether the recurring box is shown and whether a saved batch may
    // recur ("GT" only).
    module_ = Settings[slot::ModeWord].toString();
    // The allowed entry dates are read from the preferences query.
    if (!dtaQry3->qryPrefer.active()) {
        OpenQueries(S("prefer"), true);
        // Recorded so that the destructor closes the preferences query only when this window
        // opened it, leaving one opened elsewhere alone.
        openedPrefer_ = true;
    }

    edtBatchid = new ui::CodeEdit(this);
    edtBatchid->setObjectName(S("edtBatchid"));
    edtBatchid->setUpperCase(true);
    edtBatchid->setMaxLength(6);
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName(S("edtDescription"));
    edtDescription->setMaxLength(50);
    datStartdate = new ui::DateEdit(this);
    datStartdate->setObjectName(S("datStartdate"));
    datEnddate = new ui::DateEdit(this);
    datEnddate->setObjectName(S("datEnddate"));
    chkLocked = new QCheckBox(this);
    chkLocked->setObjectName(S("chkLocked"));
    chkRecurring = new QCheckBox(this);
    chkRecurring->setObjectName(S("chkRecurring"));
    cboOwner = new QComboBox(this);
    cboOwner->setObjectName(S("cboOwner"));
    lstAllowedusers = new QListWidget(this);
    lstAllowedusers->setObjectName(S("lstAllowedusers"));
    lstAllowedusers->setMinimumHeight(110);
    radAllusers = new QRadioButton(S("&All Users"), this);
    radAllusers->setObjectName(S("radAllusers"));
    radOwneronly = new QRadioButton(S("Ow&ner Only"), this);
    radOwneronly->setObjectName(S("radOwneronly"));

    // Users: the owner box shows `name`, the check list `realname`, both
    // keeping the user's record.
    const db::Result names = cdata::select(S("select record, name from mnpsmain order by name"));
    // A blank first entry with data 0: the owner check rejects 0, and showBatch falls back to this
    // entry when a batch's owner is not in the box.
    cboOwner->addItem(QString(), 0);
    for (const db::Row& r : names.rows) cboOwner->addItem(r.value(1).toString(), r.value(0).toInt());
    const db::Result real = cdata::select(S("select record, realname from mnpsmain order by realname"));
    for (const db::Row& r : real.rows) {
        auto* item = new QListWidgetItem(r.value(1).toString(), lstAllowedusers);
        item->setData(Qt::UserRole, r.value(0).toInt());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every entry starts unticked; fillAllowedUsers sets the ticks from a batch's
        // allowed-users text.
        item->setCheckState(Qt::Unchecked);
    }

    auto* f = new QFormLayout;
    f->addRow(S("&Batch ID:"), edtBatchid);
    f->addRow(S("&Description:"), edtDescription);
    f->addRow(S("&Start Date:"), datStartdate);
    f->addRow(S("&End Date:"), datEnddate);
    f->addRow(S("&Locked:"), chkLocked);
    f->addRow(S("&Recurring:"), chkRecurring);
    f->addRow(S("&Owner:"), cboOwner);
    auto* radios = new QHBoxLayout;
    radios->addWidget(radAllusers);
    radios->addWidget(radOwneronly);
    radios->addStretch();
    auto* users = new QVBoxLayout;
    users->addWidget(lstAllowedusers);
    users->addLayout(radios);
    auto* lblAllowedusers = new QLabel(S("Allo&wed Users:"), this);
    lblAllowedusers->setBuddy(lstAllowedusers);
    f->addRow(lblAllowedusers, users);
    if (module_ != QLatin1String("GT")) {
        // Only GL batches recur; the rows below move up.
        chkRecurring->hide();
        f->labelForField(chkRecurring)->hide();
    }

    // Add and add-from both give Adding, change gives Changing, and any other tag, display
    // included, gives Displaying.
    const ui::FormMode mode = (Tag == mod::AddBatches || Tag == mod::AddFromBatch) ? ui::FormMode::Adding
                              : Tag == mod::ChangeBatches                          ? ui::FormMode::Changing
                                                                                   : ui::FormMode::Displaying;
    adding_ = mode == ui::FormMode::Adding;
    const ui::DetailButtons b = ui::MakeDetailButtons(this, mode == ui::FormMode::Displaying);
    cmdOK = b.ok;
    cmdCancel = b.cancel;
    navigator = b.navigator;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(b.row);

    addField(edtBatchid, [this] {
        // The ID is checked uppercased, the same form cmdOKClick stores, together with the row's
        // record and the add flag.
        return CheckBatchId(module_, edtBatchid->text().toUpper(), row_.record, adding_);
    });
    addField(edtDescription,
             [this] { return edtDescription->text().trimmed().isEmpty() ? S("Field cannot be blank") : QString(); });
    addField(datStartdate, [this] { return checkDate(true); });
    addField(datEnddate, [this] { return checkDate(false); });
    addField(chkLocked);
    addField(chkRecurring);
    addField(cboOwner, [this] { return cboOwner->currentData().toInt() > 0 ? QString() : S("User must be selected"); });
    addField(lstAllowedusers);
    // The check list is not a text field, so ticking an entry marks the form changed here;
    // fillAllowedUsers blocks this signal while loading.
    connect(lstAllowedusers, &QListWidget::itemChanged, this, [this] { setFieldsChanged(true); });
    connect(radAllusers, &QRadioButton::clicked, this, [this] { radAllusersClick(); });
    connect(radOwneronly, &QRadioButton::clicked, this, [this] { radOwneronlyClick(); });
    edtBatchid->installEventFilter(this);
    edtDescription->installEventFilter(this);
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("batch")});
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNext(); });
    // Add-from saves one copy and closes; a plain add stays open and goes on through
    // nextRecordStarted.
    setCloseAfterSave(Tag == mod::AddFromBatch);

    // The selected row of the manager's list.
    db::Query& list = dtaQry3->qryBatch;
    // When the list is closed the record is 0 and source_ stays an empty batch.
    const int current = list.active() ? ui::CurrentRecordOf(list) : 0;
    source_ = current > 0 ? ReadBatch(current) : BatchInfo{};
    if (adding_) {
        row_ = newRow();
    } else {
        row_ = source_;
        // Only a change keeps the row as read; cmdOKClick hands it to SaveBatch and refreshes it
        // after each successful save.
        if (mode == ui::FormMode::Changing) asRead_ = cdata::readRow(S("batch"), row_.record);
    }
    setMode(mode);
    // A copy is one batch: its caption names the source and counts nothing.
    if (Tag == mod::AddFromBatch) setWindowTitle(S("Adding Batch (From Batch ID ") + source_.batchid + S(")"));
    showBatch(row_);
    // The ticks come from source_, the selected row, in every mode, so a plain add also starts
    // with that batch's users ticked. This must follow showBatch, because the owner it ticks is
    // read from the owner box.
    fillAllowedUsers(source_.allowedusers);
    if (mode == ui::FormMode::Displaying) {
        // Each move of the navigator rereads the batch at the list's new position and redisplays
        // it and its ticks.
        navigator->showRows(&list, [this, &list] {
            row_ = ReadBatch(ui::CurrentRecordOf(list));
            showBatch(row_);
            fillAllowedUsers(row_.allowedusers);
        });
    } else {
        // Run at once so that a default owner or dates that fail their checks are flagged before
        // the user reaches them.
        checkField(cboOwner);
        checkField(datStartdate);
        checkField(datEnddate);
    }
    setFieldsChanged(false);
    if (mode != ui::FormMode::Displaying) edtBatchid->setFocus();
}

TfrmBatchdet::~TfrmBatchdet()
{
    BatchEntryOpen = false;
    if (openedPrefer_) OpenQueries(S("prefer"), false);
}

// Add-from copies the source's owner, description, dates, lock and recurring flag, but not its
// record or allowed users. A plain add gives the current user, a placeholder description and the
// program date's month: a program date mid-month yields that month's first and last day.
BatchInfo TfrmBatchdet::newRow() const
{
    BatchInfo b;
    b.module = module_;
    if (tag_ == mod::AddFromBatch) {
        b.userrecno = source_.userrecno;
        b.description = source_.description;
        b.startdate = source_.startdate;
        b.enddate = source_.enddate;
        b.locked = source_.locked;
        b.recurring = source_.recurring;
    } else {
        b.userrecno = CurrentUserRecNo;
        b.description = S("*Change Me*");
        b.startdate = FirstDayOfMonth(ProgramDate);
        b.enddate = LastDayOfMonth(ProgramDate);
    }
    // The placeholder ID is selected on focus by eventFilter, so typing replaces it.
    b.batchid = S("NEW");
    return b;
}

void TfrmBatchdet::showBatch(const BatchInfo& Batch)
{
    edtBatchid->setText(Batch.batchid);
    edtDescription->setText(Batch.description);
    datStartdate->setDate(Batch.startdate);
    datEnddate->setDate(Batch.enddate);
    chkLocked->setChecked(Batch.locked);
    chkRecurring->setChecked(Batch.recurring);
    // findData gives -1 for an owner not in the box, and qMax turns that into the blank entry.
    cboOwner->setCurrentIndex(qMax(0, cboOwner->findData(Batch.userrecno)));
}

void TfrmBatchdet::fillAllowedUsers(const QString& AllowedUsers)
{
    const QSignalBlocker block(lstAllowedusers);
    const int owner = cboOwner->currentData().toInt();
    for (int i = 0; i < lstAllowedusers->count(); ++i) {
        QListWidgetItem* item = lstAllowedusers->item(i);
        const int user = item->data(Qt::UserRole).toInt();
        // The current owner is ticked even when the stored text leaves them out.
        const bool ticked = IsAllowedUser(AllowedUsers, user) || (owner > 0 && user == owner);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmBatchdet::radAllusersClick()
{
    // Signals are not blocked here, so each tick also raises itemChanged.
    for (int i = 0; i < lstAllowedusers->count(); ++i) lstAllowedusers->item(i)->setCheckState(Qt::Checked);
    setFieldsChanged(true);
}

void TfrmBatchdet::radOwneronlyClick()
{
    // The owner's entry is the one of the owner's user record (the owner box
    // shows `name`, the list `realname`, which seldom read alike).
    const int owner = cboOwner->currentData().toInt();
    for (int i = 0; i < lstAllowedusers->count(); ++i) {
        QListWidgetItem* item = lstAllowedusers->item(i);
        item->setCheckState(item->data(Qt::UserRole).toInt() == owner ? Qt::Checked : Qt::Unchecked);
    }
    setFieldsChanged(true);
}

QString TfrmBatchdet::allowedUsersText() const
{
    const int owner = cboOwner->currentData().toInt();
    QList<int> users;
    for (int i = 0; i < lstAllowedusers->count(); ++i) {
        const QListWidgetItem* item = lstAllowedusers->item(i);
        const int user = item->data(Qt::UserRole).toInt();
        // The owner is included even when unticked. Users are gathered in list order, which is
        // `realname` order.
        if (item->checkState() == Qt::Checked || (owner > 0 && user == owner)) users << user;
    }
    return AllowedUsersText(users);
}

QString TfrmBatchdet::checkDate(bool start)
{
    // Leaving one date clears the other's failure: a corrected range passes
    // on whichever field was left last.
    ui::DateEdit* self = start ? datStartdate : datEnddate;
    ui::DateEdit* other = start ? datEnddate : datStartdate;
    markField(other, true);
    // The range check runs only when both dates are valid. ValidateEntryDate then checks the date
    // against the entry dates read from the preferences query.
    if (self->isBlank()) return S("Date cannot be blank");
    const QDate from = datStartdate->date();
    const QDate to = datEnddate->date();
    if (from.isValid() && to.isValid() && from > to) {
        return start ? S("Starting date must be earlier than or equal to the ending date")
                     : S("Ending date must be later than or equal to the starting date");
    }
    QString msg;
    if (!ValidateEntryDate(msg, self->date())) return msg;
    return {};
}

bool TfrmBatchdet::eventFilter(QObject* watched, QEvent* event)
{
    if (adding_ && (watched == edtBatchid || watched == edtDescription) && event->type() == QEvent::FocusIn) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // Queued with a zero timer so the selection is made after the focus event has been
        // handled, which would otherwise place the cursor and drop it.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return ui::DetailForm::eventFilter(watched, event);
}

bool TfrmBatchdet::cmdOKClick()
{
    // Set before the save is tried, so it stays true even when the save fails.
    Settings[slot::DataChanged] = true;
    BatchInfo b = row_;
    b.batchid = edtBatchid->text().toUpper();
    b.description = edtDescription->text();
    b.startdate = datStartdate->date();
    b.enddate = datEnddate->date();
    b.locked = chkLocked->isChecked();
    // A row copied in another module could carry a recurring flag; only GL batches keep it.
    b.recurring = module_ == QLatin1String("GT") && chkRecurring->isChecked();
    b.userrecno = cboOwner->currentData().toInt();
    b.allowedusers = allowedUsersText();
    b.module = module_;
    SaveResult outcome;
    // A new batch has no stored row to compare with, so an empty map is passed.
    switch (SaveBatch(b, adding_, windowTitle(), &outcome, adding_ ? QVariantMap() : asRead_)) {
    case BatchSaveResult::Saved:
        row_ = b;
        if (!adding_) asRead_ = cdata::readRow(S("batch"), b.record);
        // SavedRecNo is left holding the saved batch's record.
        Settings[slot::SavedRecNo] = b.record;
        return true;
    case BatchSaveResult::Duplicate:
        // Another workstation stored the ID since the field was left.
        markField(edtBatchid, false, S("Duplicate batch ID found"));
        edtBatchid->setFocus();
        return false;
    case BatchSaveResult::Failed:
        break;
    }
    // What was typed stays; a change another workstation made meanwhile to
    // the same field is not written over.
    ShowSaveFailure(outcome, S("This data could not be saved at this time. Please try again later."));
    edtBatchid->setFocus();
    return false;
}

void TfrmBatchdet::startNext()
{
    // The ticks stay for the next batch.
    row_ = newRow();
    showBatch(row_);
    checkField(cboOwner);
    checkField(datStartdate);
    checkField(datEnddate);
    setFieldsChanged(false);
    edtBatchid->setFocus();
}
