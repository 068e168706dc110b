/*
 * Runs the Reminders window for one reminder: the constructor builds the controls, registers each
 * field's check with DetailForm, and then, by Tag, shows a blank reminder to add, the saved record
 * to change, or the saved record read-only with a navigator over the user's reminders. data_ holds
 * the reminder on screen, userRecords_ gives the user record behind each row of the users list,
 * and asRead_ keeps the row as first read for a change. saveReminder copies the controls over
 * data_, builds the user list, saves through SaveReminder with asRead_, and on success reads the
 * record back and sets the Settings slots the opener reads.
 */
#include "app/forms/frmremind.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/statements.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The constructor compares Tag with these two values to choose adding or displaying; any other tag
// changes the saved record.
constexpr int RemindAdd = mod::AddReminders;
constexpr int RemindDisplay = mod::DisplayReminders;

// Returns a label whose mnemonic moves focus to w.
QLabel* buddy(const QString& t, QWidget* w)
{
    auto* l = new QLabel(t);
    l->setBuddy(w);
    return l;
}

// The category a new reminder takes: the one the category table stands on,
// else the first.
int currentCategory()
{
    // The table's current row counts only while the table is open and has rows; otherwise the
    // lowest category record number is read from rmdcat.
    if (dtaMod && dtaMod->tblRmdcat.active() && !dtaMod->tblRmdcat.isEmpty()) {
        return dtaMod->tblRmdcat.fieldByName(QStringLiteral("record")).asInteger();
    }
    return cdata::scalar(QStringLiteral("select min(record) from rmdcat")).toInt();
}

}  // namespace

TfrmRemind::TfrmRemind(int Tag, QWidget* Parent) : ui::DetailForm(Parent), tag_(Tag)
{
    setObjectName(QStringLiteral("TfrmRemind"));
    cboGroup = new QComboBox;
    cboGroup->setObjectName(QStringLiteral("cboGroup"));
    // Editable but with NoInsert, so a typed name that is not in the list stays as plain text, and
    // checkCategory decides whether to add it.
    cboGroup->setEditable(true);
    cboGroup->setInsertPolicy(QComboBox::NoInsert);
    edtDesc = new QLineEdit;
    edtDesc->setObjectName(QStringLiteral("edtDesc"));
    edtDesc->setMaxLength(100);
    datExpdate = new ui::DateEdit;
    datExpdate->setObjectName(QStringLiteral("datExpdate"));
    spnGrace = new ui::SpinEdit;
    spnGrace->setObjectName(QStringLiteral("spnGrace"));
    spnGrace->setRange(0, 999);
    spnGrace->setBlankValue(0);
    spnDays2exp = new ui::SpinEdit;
    spnDays2exp->setObjectName(QStringLiteral("spnDays2exp"));
    spnDays2exp->setRange(0, 999);
    spnDays2exp->setBlankValue(0);
    edtAmt = new ui::MoneyEdit;
    edtAmt->setObjectName(QStringLiteral("edtAmt"));
    chkRetain = new QCheckBox(QStringLiteral("Arc&hived:"));
    chkRetain->setObjectName(QStringLiteral("chkRetain"));
    // RightToLeft puts the box after its caption, so these read like the labelled fields above
    // them.
    chkRetain->setLayoutDirection(Qt::RightToLeft);
    chk2edit = new QCheckBox(QStringLiteral("Edit &Long Desc.:"));
    chk2edit->setObjectName(QStringLiteral("chk2edit"));
    chk2edit->setLayoutDirection(Qt::RightToLeft);
    memLongdesc = new QPlainTextEdit;
    memLongdesc->setObjectName(QStringLiteral("memLongdesc"));
    // Stays disabled until chk2edit is ticked; the toggled handler below enables it and shows
    // lblTabNote.
    memLongdesc->setEnabled(false);
    memLongdesc->setMaximumHeight(90);
    lblTabNote = new QLabel(QStringLiteral("Press Tab To Exit"));
    QFont bold = lblTabNote->font();
    bold.setBold(true);
    lblTabNote->setFont(bold);
    lblTabNote->setVisible(false);
    chkIncludedusers = new QListWidget;
    chkIncludedusers->setObjectName(QStringLiteral("chkIncludedusers"));
    cmdAll = new QPushButton(QStringLiteral("&All Other Users"));
    cmdAll->setObjectName(QStringLiteral("cmdAll"));
    cmdNone = new QPushButton(QStringLiteral("No &Other Users"));
    cmdNone->setObjectName(QStringLiteral("cmdNone"));
    dbtCreatedby = new QLabel;
    dbtCreatedby->setObjectName(QStringLiteral("dbtCreatedby"));
    dbtCreatedby->setFrameShape(QFrame::StyledPanel);
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // None of these buttons becomes the default just by taking focus.
    for (QPushButton* b : {cmdAll, cmdNone, cmdOK, cmdCancel}) b->setAutoDefault(false);

    dbNav = new ui::RecordNavigator;
    // The navigator's count is the size of navRecords_, and its position is the index of
    // data_.record in that list (-1 when absent). Choosing a line calls showLine.
    dbNav->setLines([this] { return static_cast<int>(navRecords_.size()); },
                    [this] { return static_cast<int>(navRecords_.indexOf(data_.record)); },
                    [this](int line) { showLine(line); });

    auto* grid = new QGridLayout;
    int r = 0;
    grid->addWidget(buddy(QStringLiteral("Cate&gory:"), cboGroup), r, 0);
    grid->addWidget(cboGroup, r++, 1, 1, 2);
    grid->addWidget(buddy(QStringLiteral("D&escription (Short):"), edtDesc), r, 0);
    grid->addWidget(edtDesc, r++, 1, 1, 2);
    grid->addWidget(buddy(QStringLiteral("Due &Date:"), datExpdate), r, 0);
    grid->addWidget(datExpdate, r++, 1);
    grid->addWidget(buddy(QStringLiteral("G&race Days:"), spnGrace), r, 0);
    grid->addWidget(spnGrace, r++, 1);
    grid->addWidget(buddy(QStringLiteral("Da&ys To Due Date:"), spnDays2exp), r, 0);
    grid->addWidget(spnDays2exp, r, 1);
    auto* note = new QLabel(QStringLiteral("(Not stored. Used for adding to today's date to determine the due date)"));
    note->setWordWrap(true);
    grid->addWidget(note, r++, 2);
    grid->addWidget(buddy(QStringLiteral("A&mount:"), edtAmt), r, 0);
    grid->addWidget(edtAmt, r++, 1);
    grid->addWidget(chkRetain, r++, 0, Qt::AlignLeft);
    grid->addWidget(chk2edit, r, 0, Qt::AlignLeft);
    grid->addWidget(lblTabNote, r++, 1);
    grid->addWidget(memLongdesc, r++, 0, 1, 3);
    grid->addWidget(buddy(QStringLiteral("Included &Users:"), chkIncludedusers), r, 0, Qt::AlignTop);
    grid->addWidget(chkIncludedusers, r, 1, 1, 2);
    ++r;
    auto* userButtons = new QHBoxLayout;
    userButtons->addWidget(cmdAll);
    userButtons->addWidget(cmdNone);
    userButtons->addStretch();
    grid->addLayout(userButtons, r++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Created By:")), r, 0);
    grid->addWidget(dbtCreatedby, r++, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dbNav);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(buttons);
    resize(560, 560);

    setTitle(QStringLiteral("Reminders"));
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    // DetailForm calls saveReminder for Save; the bool it returns reports whether the reminder was
    // stored.
    setSaveHandler([this] { return saveReminder(); });
    setRecordTables({QStringLiteral("remind")});

    // Each check returns an empty string when the value passes, or else the message. A check may
    // also fill in other controls as a side effect.
    addField(cboGroup, [this] { return checkCategory(); });
    addField(edtDesc, [this] {
        if (edtDesc->text().trimmed().isEmpty()) return QStringLiteral("Field cannot be blank");
        const QString longText = memLongdesc->toPlainText();
        // The long description follows the short one only while it is empty or still holds the
        // placeholder text; once it has been edited, it is left alone.
        if (longText.isEmpty() || longText == QLatin1String("*Change Me*")) memLongdesc->setPlainText(edtDesc->text());
        return QString();
    });
    addField(datExpdate, [this] {
        // A blank due date becomes ProgramDate rather than failing.
        if (datExpdate->isBlank()) datExpdate->setDate(ProgramDate);
        return QString();
    });
    addField(spnGrace);
    addField(spnDays2exp, [this] {
        // DueDateFromDays works from the number of days and the current due date. spnDays2exp is
        // reset to 0 by showReminder and is never saved.
        datExpdate->setDate(DueDateFromDays(spnDays2exp->value(), datExpdate->date()));
        return QString();
    });
    addField(edtAmt, [this] {
        // Negative amounts are clamped to 0 here, and again in saveReminder.
        if (edtAmt->value() < 0) edtAmt->setValue(0);
        return QString();
    });
    addField(chkRetain);
    addField(memLongdesc);
    addField(chkIncludedusers);
    // Ticking a user is outside the addField tracking, so it marks the form changed here.
    // showReminder blocks signals while it fills the list, so loading does not count as an edit.
    connect(chkIncludedusers, &QListWidget::itemChanged, this, [this] { setFieldsChanged(true); });
    connect(chk2edit, &QCheckBox::toggled, this, [this](bool on) {
        memLongdesc->setEnabled(on);
        lblTabNote->setVisible(on);
        if (on) memLongdesc->setFocus();
    });
    for (QPushButton* b : {cmdAll, cmdNone}) {
        // b is captured so one handler serves both buttons: cmdAll ticks every row and cmdNone
        // clears them all.
        connect(b, &QPushButton::clicked, this, [this, b] {
            setAllUsers(b == cmdAll);
            setFieldsChanged(true);
            chkIncludedusers->setFocus();
        });
    }

    loadCategories();
    const bool adding = Tag == RemindAdd;
    if (adding) {
        // ReadReminder(0) gives a blank reminder, which then takes the current category.
        ReminderData fresh = ReadReminder(0);
        fresh.grprecno = currentCategory();
        showReminder(fresh);
    } else {
        showReminder(ReadReminder(Settings[slot::SavedRecNo].toInt()));
        // The row as read is kept only for a change; display mode never saves, and adding has no
        // row yet.
        if (Tag != RemindDisplay) asRead_ = cdata::readRow(QStringLiteral("remind"), data_.record);
    }
    setMode(adding ? ui::FormMode::Adding : Tag == RemindDisplay ? ui::FormMode::Displaying : ui::FormMode::Changing);
    dbNav->setVisible(Tag == RemindDisplay);
    if (Tag == RemindDisplay) {
        cmdAll->setEnabled(false);
        cmdNone->setEnabled(false);
        chk2edit->setEnabled(false);
        chkIncludedusers->setEnabled(false);
        // The user's number is padded with a space on each side, and the list gets a leading
        // space, so user 12 matches only where 12 stands between spaces and not inside 112. Rows
        // with foruserlist 'all' match every user. Rows are ordered by retain, then by due date.
        const db::Result rows = cdata::select(
            QStringLiteral("select record from remind where pos(:cUserrecno, ' ' || foruserlist)>0"
                           " or foruserlist='all' order by retain, expdate"),
            {{QStringLiteral("cUserrecno"), QLatin1Char(' ') + QString::number(CurrentUserRecNo) + QLatin1Char(' ')}});
        for (int row = 0; row < rows.rows.size(); ++row)
            navRecords_ << rows.value(row, QStringLiteral("record")).toInt();
        dbNav->updateButtons();
    }
    // After a save in add mode, the next blank reminder keeps the due date just used and resets
    // the category and the changed state.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        // The next reminder keeps the due date just used.
        const QDate due = datExpdate->date();
        ReminderData fresh = ReadReminder(0);
        fresh.grprecno = currentCategory();
        fresh.expdate = due;
        showReminder(fresh);
        setFieldsChanged(false);
        cboGroup->setFocus();
    });
    // Both the form's state and the FieldsChanged flag are cleared, so filling the controls above
    // does not count as an edit.
    setFieldsChanged(false);
    FieldsChanged = false;
    if (Tag != RemindDisplay) cboGroup->setFocus();
}

void TfrmRemind::loadCategories()
{
    // The typed text survives the reload, so checkCategory can still find a name that TfrmCatdet
    // has just added.
    const QString text = cboGroup->currentText();
    cboGroup->clear();
    const db::Result rows = cdata::select(QStringLiteral("select record, name from rmdcat order by name"));
    for (int row = 0; row < rows.rows.size(); ++row) {
        cboGroup->addItem(rows.value(row, QStringLiteral("name")).toString(),
                          rows.value(row, QStringLiteral("record")).toInt());
    }
    cboGroup->setCurrentText(text);
}

void TfrmRemind::showReminder(const ReminderData& Data)
{
    data_ = Data;
    // The category is picked by record number. An unknown number leaves the combo blank instead of
    // keeping the previous text.
    const int index = cboGroup->findData(Data.grprecno);
    cboGroup->setCurrentIndex(index);
    if (index < 0) cboGroup->setCurrentText(QString());
    edtDesc->setText(Data.desc);
    datExpdate->setDate(Data.expdate);
    spnGrace->setValue(Data.grace);
    spnDays2exp->setValue(0);
    edtAmt->setValue(Data.amt);
    chkRetain->setChecked(Data.retain);
    memLongdesc->setPlainText(Data.longdesc);
    chk2edit->setChecked(false);
    dbtCreatedby->setText(cdata::scalar(QStringLiteral("select realname from mnpsmain where record=:nRecord"),
                                        {{QStringLiteral("nRecord"), Data.userrecno}})
                              .toString());
    // Signals are blocked so that building the rows does not fire itemChanged and mark the form
    // changed.
    chkIncludedusers->blockSignals(true);
    chkIncludedusers->clear();
    userRecords_.clear();
    for (const IncludedUser& u : IncludedUsers(CurrentUserRecNo, Data.foruserlist)) {
        auto* item = new QListWidgetItem(u.realName, chkIncludedusers);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(u.ticked ? Qt::Checked : Qt::Unchecked);
        // userRecords_ runs parallel to the list rows: row i belongs to userRecords_[i].
        userRecords_ << u.record;
    }
    chkIncludedusers->blockSignals(false);
}

void TfrmRemind::setAllUsers(bool Tick)
{
    for (int i = 0; i < chkIncludedusers->count(); ++i) {
        chkIncludedusers->item(i)->setCheckState(Tick ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmRemind::showLine(int Line)
{
    showReminder(ReadReminder(navRecords_[Line]));
    // Line is an index into navRecords_, and storing the record in SavedRecNo lets the opener see
    // which reminder is on screen.
    Settings[slot::SavedRecNo] = navRecords_[Line];
}

QString TfrmRemind::checkCategory()
{
    const QString text = cboGroup->currentText().trimmed();
    // A blank category is not an error; it falls back to the current category when that is listed.
    if (text.isEmpty()) {
        const int index = cboGroup->findData(currentCategory());
        if (index >= 0) cboGroup->setCurrentIndex(index);
        return QString();
    }
    if (CategoryRecordOf(text) > 0) return QString();
    ui::Message question;
    question.kind = ui::MessageKind::Confirmation;
    question.text = QStringLiteral("Category not found. Do you wish to add it?");
    question.caption = QStringLiteral("Confirm");
    question.buttons = ui::Button::Yes | ui::Button::No;
    question.defaultButton = ui::Button::No;
    // On Yes, TfrmCatdet opens with the typed name in NotInListValue and OpenedFromForm set; both
    // are reset afterwards. If the category window adds no exact match of the text, the check
    // still fails below.
    if (ui::prompter().message(question) == ui::Button::Yes) {
        OpenedFromForm = true;
        NotInListValue = text;
        ui::OpenWindow(QStringLiteral("TfrmCatdet"), CategoryAddCode);
        OpenedFromForm = false;
        NotInListValue.clear();
        loadCategories();
        const int index = cboGroup->findText(text, Qt::MatchExactly);
        if (index >= 0) {
            cboGroup->setCurrentIndex(index);
            return QString();
        }
    }
    return QStringLiteral("Category not found");
}

bool TfrmRemind::saveReminder()
{
    // The save starts from data_, so the record number, the creator and the user list's base
    // survive whatever the controls do not hold.
    ReminderData r = data_;
    // checkCategory has already made sure the text names an existing category, or else the field
    // would not have passed.
    r.grprecno = CategoryRecordOf(cboGroup->currentText().trimmed());
    r.desc = edtDesc->text();
    r.expdate = datExpdate->date();
    r.grace = spnGrace->value();
    r.retain = chkRetain->isChecked();
    r.longdesc = memLongdesc->toPlainText();
    r.amt = edtAmt->value() < 0 ? 0 : edtAmt->value();
    // Only a new reminder takes the current user as its creator; a changed one keeps its original
    // creator.
    if (r.record <= 0) r.userrecno = CurrentUserRecNo;
    QList<int> ticked;
    for (int i = 0; i < chkIncludedusers->count(); ++i) {
        // value(i) returns 0 if the parallel list is shorter than the rows.
        if (chkIncludedusers->item(i)->checkState() == Qt::Checked) ticked << userRecords_.value(i);
    }
    r.foruserlist = ForUserList(CurrentUserRecNo, ticked);
    // An existing record is saved against asRead_; a new one passes an empty map.
    const SavedRecord saved = SaveReminder(r, r.record > 0 ? asRead_ : QVariantMap());
    if (!saved.saved()) {
        // On failure the window stays open with focus back on the first field.
        cboGroup->setFocus();
        return false;
    }
    // The saved reminder is read back so that data_ holds the stored record number and values.
    data_ = ReadReminder(saved.record);
    Settings[slot::SavedRecNo] = saved.record;
    Settings[slot::DataChanged] = true;
    FieldsChanged = false;
    ShowSaved(saved.notDurable);
    return true;
}
