/*
 * Builds the detail window for one company list entry and runs its add, add-from, change and
 * display modes, picked by the tag. FormShow derives entry_ from the list's current entry (a new
 * entry, a next-year copy, the stored entry or the row itself), and fillBoxes copies it into the
 * boxes. The check functions registered with addField test the code, year end, name and folder
 * through the company routines, while focus-out handlers first fill in a suggested folder.
 * cmdOKClick, the save handler, builds the entry from the boxes and passes it to SaveCompanyEntry;
 * the code and name it saves seed startNextEntry when the form starts another record.
 */
#include "app/forms/frmmaincompdet.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "services/saveoutcome.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* edit(QWidget* parent, const char* name, bool upper = false)
{
    // With upper set the box is a CodeEdit that upper-cases its text; the qobject_cast fails on a
    // plain QLineEdit, so only that kind gets the setting.
    auto* e = upper ? new ui::CodeEdit(parent) : new QLineEdit(parent);
    if (auto* code = qobject_cast<ui::CodeEdit*>(e)) code->setUpperCase(true);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* label(QWidget* parent, const char* text, QWidget* buddy)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (buddy) l->setBuddy(buddy);
    return l;
}

// The read-only look of the source group's boxes and of the fixed name.
void infoLook(QWidget* w)
{
    QPalette p = w->palette();
    // Base and Button are both set so line edits and the combo box take the same pale colour.
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::Button, QColor(0xFF, 0xFF, 0xE1));
    w->setPalette(p);
}

}  // namespace

TfrmMaincompdet::TfrmMaincompdet(int Tag, QWidget* Parent) : ui::DetailForm(Parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmMaincompdet"));
    setWindowTitle(QStringLiteral("Company Selection"));
    auto* outer = new QVBoxLayout(this);

    grpFrom = new QGroupBox(QStringLiteral("Source Company Data"), this);
    grpFrom->setObjectName(QStringLiteral("grpFrom"));
    auto* from = new QGridLayout(grpFrom);
    edtCocodeFrom = edit(grpFrom, "edtCocodeFrom");
    edtYearendFrom = edit(grpFrom, "edtYearendFrom");
    edtConameFrom = edit(grpFrom, "edtConameFrom");
    edtDirnameFrom = edit(grpFrom, "edtDirnameFrom");
    edtAltdirnamefrom = edit(grpFrom, "edtAltdirnamefrom");
    edtRemarksFrom = edit(grpFrom, "edtRemarksFrom");
    const char* fromLabels[] = {"Code:", "Year End:", "Name:", "Directory:", "Network Dir.:", "Remarks:"};
    QLineEdit* fromBoxes[] = {edtCocodeFrom, edtYearendFrom, edtConameFrom, edtDirnameFrom, edtAltdirnamefrom,
                              edtRemarksFrom};
    // The labels and boxes are paired by index, so both arrays must keep the same order of six.
    for (int i = 0; i < 6; ++i) {
        from->addWidget(label(grpFrom, fromLabels[i], nullptr), i, 0);
        from->addWidget(fromBoxes[i], i, 1);
        fromBoxes[i]->setReadOnly(true);
        infoLook(fromBoxes[i]);
    }
    // The source group is disabled as well as read-only; FormShow shows it only in add-from mode.
    grpFrom->setEnabled(false);
    outer->addWidget(grpFrom);

    grpTo = new QGroupBox(QStringLiteral("New Company Data"), this);
    grpTo->setObjectName(QStringLiteral("grpTo"));
    auto* to = new QGridLayout(grpTo);
    edtCocode = edit(grpTo, "edtCocode", true);
    edtCocode->setMaximumWidth(90);
    spnYearend = new ui::SpinEdit(grpTo);
    spnYearend->setObjectName(QStringLiteral("spnYearend"));
    spnYearend->setRange(1980, 2999);
    spnYearend->setSingleStep(1);
    spnYearend->setBlankValue(DefaultCompanyYearEnd());
    spnYearend->setMaximumWidth(90);
    cboConame = new ui::LookupCombo(grpTo);
    cboConame->setObjectName(QStringLiteral("cboConame"));
    cboConame->setMinimumWidth(320);
    edtDirname = edit(grpTo, "edtDirname");
    edtDirname->setMinimumWidth(420);
    cmdBrowse = new QToolButton(grpTo);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setText(QStringLiteral("..."));
    cmdBrowse->setFocusPolicy(Qt::NoFocus);
    edtAltdirname = edit(grpTo, "edtAltdirname");
    edtRemarks = edit(grpTo, "edtRemarks");
    edtRemarks->setMaxLength(50);
    // lblConame is kept in a member so add-from mode can drop its shortcut and buddy once the name
    // is fixed.
    lblConame = label(grpTo, "&Name:", cboConame);
    to->addWidget(label(grpTo, "C&ode:", edtCocode), 0, 0);
    to->addWidget(edtCocode, 0, 1, Qt::AlignLeft);
    to->addWidget(label(grpTo, "&Year End:", spnYearend), 1, 0);
    to->addWidget(spnYearend, 1, 1, Qt::AlignLeft);
    to->addWidget(lblConame, 2, 0);
    to->addWidget(cboConame, 2, 1, 1, 2);
    to->addWidget(label(grpTo, "&Directory:", edtDirname), 3, 0);
    to->addWidget(edtDirname, 3, 1);
    to->addWidget(cmdBrowse, 3, 2);
    to->addWidget(label(grpTo, "Net&work Dir.:", edtAltdirname), 4, 0);
    to->addWidget(edtAltdirname, 4, 1, 1, 2);
    to->addWidget(label(grpTo, "&Remarks:", edtRemarks), 5, 0);
    to->addWidget(edtRemarks, 5, 1, 1, 2);
    to->setColumnStretch(1, 1);
    outer->addWidget(grpTo);

    lblFileoverwrite = new QLabel(QStringLiteral("Similar files in the target directory will not be overwritten."), this);
    lblFileoverwrite->setObjectName(QStringLiteral("lblFileoverwrite"));
    outer->addWidget(lblFileoverwrite);

    auto* buttons = new QHBoxLayout();
    dbNav = new ui::RecordNavigator(this);
    // The navigator's buttons are exposed as members, but the navigator starts hidden and only
    // display mode binds it to the list with showRows.
    cmdFirst = dbNav->cmdFirst;
    cmdPrior = dbNav->cmdPrior;
    cmdNext = dbNav->cmdNext;
    cmdLast = dbNav->cmdLast;
    dbNav->setVisible(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    buttons->addWidget(dbNav);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);

    auto* foot = new QHBoxLayout();
    staBar = new QLabel(this);
    staBar->setObjectName(QStringLiteral("staBar"));
    staBar->setFrameShape(QFrame::Panel);
    staBar->setFrameShadow(QFrame::Sunken);
    gauPrg = new QProgressBar(this);
    gauPrg->setObjectName(QStringLiteral("gauPrg"));
    gauPrg->setRange(0, 100);
    gauPrg->setValue(0);
    gauPrg->setTextVisible(false);
    gauPrg->setMaximumWidth(160);
    foot->addWidget(staBar, 1);
    foot->addWidget(gauPrg);
    outer->addLayout(foot);

    setTitle(QStringLiteral("Company Selection Data"));
    // The four boxes with a reason function are checked through it; the network folder and the
    // remarks take no check.
    addField(edtCocode, [this] { return codeReason(); });
    addField(spnYearend, [this] { return yearReason(); });
    addField(cboConame, [this] { return nameReason(); });
    addField(edtDirname, [this] { return dirReason(); });
    addField(edtAltdirname);
    addField(edtRemarks);
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("colist")});
    // Installed after the form's own filters, so they run first: the
    // suggested folder is in place before the boxes are checked.
    for (QWidget* w : std::initializer_list<QWidget*>{edtCocode, spnYearend, edtDirname}) w->installEventFilter(this);

    // A folder picked here counts as a change and is checked at once; an empty result, as from a
    // cancelled chooser, leaves the box as it was.
    connect(cmdBrowse, &QToolButton::clicked, this, [this] {
        const QString folder = ui::prompter().chooseFolder(QStringLiteral("Select Directory"), edtDirname->text());
        if (folder.isEmpty()) return;
        edtDirname->setText(folder);
        setFieldsChanged(true);
        checkField(edtDirname);
    });
    // On nextRecordStarted the boxes get a fresh entry built from the code and name of the last
    // save; see startNextEntry.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNextEntry(); });
}

TfrmMaincompdet::~TfrmMaincompdet() = default;

void TfrmMaincompdet::showEvent(QShowEvent* Event)
{
    ui::DetailForm::showEvent(Event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TfrmMaincompdet::FormShow()
{
    // DataChanged is cleared here; the list window reloads afterwards only when it finds it set.
    Settings[slot::DataChanged] = false;
    if (dtaQry3) cboConame->setListSource(&dtaQry3->qryCosele, QStringLiteral("record"), QStringLiteral("coname"));
    const CompanyEntry current = CurrentCompanyEntry();
    grpFrom->setVisible(tag_ == CompanyAddFromCode);

    switch (tag_) {
    case CompanyAddCode: {
        // A new entry is linked to the name of the entry the list stands on.
        int name = current.corecno;
        QString text = current.coname;
        // When the current entry has no name link, the name query's current row supplies it, but
        // only while that query is open and not empty; otherwise the current entry's values stand.
        if (name <= 0 && dtaQry3 && dtaQry3->qryCosele.active() && !dtaQry3->qryCosele.isEmpty()) {
            name = dtaQry3->qryCosele.fieldByName(QStringLiteral("record")).asInteger();
            text = dtaQry3->qryCosele.fieldByName(QStringLiteral("coname")).asString();
        }
        entry_ = NewCompanyEntry(DefaultCompanyYearEnd(), name, text);
        setMode(ui::FormMode::Adding);
        break;
    }
    case CompanyAddFromCode:
        // NextYearCompanyEntry derives the copy from the current entry, while the source group
        // shows that entry unchanged; sourceDir_ keeps its folder for the folder check and the
        // save.
        entry_ = NextYearCompanyEntry(current);
        edtCocodeFrom->setText(current.cocode);
        edtYearendFrom->setText(QString::number(current.yearend));
        edtConameFrom->setText(current.coname);
        edtDirnameFrom->setText(current.dirname);
        edtAltdirnamefrom->setText(current.altdirname);
        edtRemarksFrom->setText(current.remarks);
        sourceDir_ = current.dirname;
        // After a copy is saved the window closes rather than starting another entry.
        setCloseAfterSave(true);
        setMode(ui::FormMode::Adding);
        cmdOK->setText(QStringLiteral("&Add"));
        // The name of a copy is the source's.
        cboConame->setEnabled(false);
        infoLook(cboConame);
        cboConame->setFocusPolicy(Qt::NoFocus);
        lblConame->setText(QStringLiteral("Name:"));
        lblConame->setBuddy(nullptr);
        setWindowTitle(QStringLiteral("Add Company Data From"));
        break;
    case CompanyChangeCode:
        // The entry as stored now, which the save is held against; the
        // list's row may be older. One deleted meanwhile shows as listed
        // and its save is refused.
        if (!ReadCompanyEntry(current.record, entry_, &asRead_)) entry_ = current;
        setMode(ui::FormMode::Changing);
        break;
    // Any other tag only displays: the new-data group is disabled, and the navigator steps through
    // the list, refreshing entry_ and the boxes at each row.
    default:
        entry_ = current;
        setMode(ui::FormMode::Displaying);
        grpTo->setEnabled(false);
        if (dtaQry3) {
            dbNav->showRows(&dtaQry3->qryColist, [this] {
                entry_ = CurrentCompanyEntry();
                fillBoxes(entry_);
            });
        }
        break;
    }
    fillBoxes(entry_);
    // startingDir_ holds the folder as first shown; change mode compares the saved folder with it
    // to spot a rename, and the folder check gets it too.
    startingDir_ = entry_.dirname;
    lblFileoverwrite->setVisible(tag_ != CompanyChangeCode);
    // Outside display mode name and code are checked at once, so a bad value is marked before any
    // typing; setFieldsChanged(false) then treats the filled boxes as unchanged.
    if (tag_ != CompanyDisplayCode) {
        checkField(cboConame);
        checkField(edtCocode);
    }
    setFieldsChanged(false);
    if (tag_ != CompanyDisplayCode) {
        edtCocode->setFocus();
        edtCocode->selectAll();
        // Cursor position zero shows the start of a long folder path.
        edtDirname->setCursorPosition(0);
    }
    adjustSize();
}

void TfrmMaincompdet::fillBoxes(const CompanyEntry& Entry)
{
    edtCocode->setText(Entry.cocode);
    // A year end of zero or less shows the default year instead.
    spnYearend->setValue(Entry.yearend > 0 ? Entry.yearend : DefaultCompanyYearEnd());
    cboConame->setKeyValue(Entry.corecno);
    edtDirname->setText(Entry.dirname);
    edtAltdirname->setText(Entry.altdirname);
    edtRemarks->setText(Entry.remarks);
}

void TfrmMaincompdet::startNextEntry()
{
    // The new entry reuses the last saved code and name record; after saving code ABC, say, it
    // starts as ABC with the default year end and the folder suggested for ABC and that year.
    entry_ = NewCompanyEntry(DefaultCompanyYearEnd(), lastNameRecord_, cboConame->currentText());
    entry_.cocode = lastCode_;
    entry_.dirname = SuggestedCompanyFolder(lastCode_, entry_.yearend);
    fillBoxes(entry_);
    startingDir_ = entry_.dirname;
    // The code is checked at once, so a clash with an existing entry is marked before any typing.
    checkField(edtCocode);
    setFieldsChanged(false);
    edtCocode->setFocus();
    edtCocode->selectAll();
}

QString TfrmMaincompdet::codeReason()
{
    // An empty code becomes NEW before the check. Year and folder are marked valid here because
    // the duplicate test covers code, year and folder together, and its result or the length
    // result is reported on the code box alone.
    if (edtCocode->text().isEmpty()) edtCocode->setText(QStringLiteral("NEW"));
    markField(spnYearend, true);
    markField(edtDirname, true);
    const QString length = CheckCompanyCode(edtCocode->text());
    if (!length.isEmpty()) return length;
    return CheckDuplicateCompanyEntry(tag_, entry_.record, edtCocode->text(), spnYearend->value(),
                                      edtDirname->text());
}

QString TfrmMaincompdet::yearReason()
{
    // The year box re-marks the code box from the length check, with that text as its reason, so
    // both boxes agree after either changes; the duplicate result is returned for the year.
    const QString length = CheckCompanyCode(edtCocode->text());
    markField(edtCocode, length.isEmpty(), length);
    markField(edtDirname, true);
    return CheckDuplicateCompanyEntry(tag_, entry_.record, edtCocode->text(), spnYearend->value(),
                                      edtDirname->text());
}

QString TfrmMaincompdet::dirReason()
{
    // A blank folder is replaced by the suggestion before the check, so CheckCompanyDirectory
    // never gets an empty folder; it tests the trimmed text against sourceDir_ and startingDir_.
    if (edtDirname->text().trimmed().isEmpty()) {
        edtDirname->setText(SuggestedCompanyFolder(edtCocode->text(), spnYearend->value()));
    }
    const QString length = CheckCompanyCode(edtCocode->text());
    markField(edtCocode, length.isEmpty(), length);
    markField(spnYearend, true);
    return CheckCompanyDirectory(tag_, entry_.record, edtCocode->text(), spnYearend->value(),
                                 edtDirname->text().trimmed(), sourceDir_, startingDir_);
}

QString TfrmMaincompdet::nameReason()
{
    return CheckCompanyNameChoice(cboConame->currentText());
}

void TfrmMaincompdet::edtCocodeExit()
{
    // An emptied code falls back to NEW, the same as in codeReason, so the suggestion below is
    // built from it.
    if (edtCocode->text().isEmpty()) edtCocode->setText(QStringLiteral("NEW"));
    // The suggested folder is a sub-folder of the open company folder named
    // after the code and the year.
    if (tag_ != CompanyChangeCode && tag_ != CompanyDisplayCode) {
        edtDirname->setText(SuggestedCompanyFolder(edtCocode->text(), spnYearend->value()));
    }
}

void TfrmMaincompdet::spnYearendExit()
{
    // In the adding modes each change of code or year replaces any folder typed before with the
    // suggestion; change and display keep the stored folder.
    if (tag_ != CompanyChangeCode && tag_ != CompanyDisplayCode) {
        edtDirname->setText(SuggestedCompanyFolder(edtCocode->text(), spnYearend->value()));
    }
}

void TfrmMaincompdet::edtDirnameExit()
{
    // A folder box left blank gets the suggestion in every mode but display, change included.
    if (edtDirname->text().trimmed().isEmpty()) {
        edtDirname->setText(SuggestedCompanyFolder(edtCocode->text(), spnYearend->value()));
    }
}

bool TfrmMaincompdet::eventFilter(QObject* Watched, QEvent* Event)
{
    // Nothing is rewritten on focus-out in display mode; the base call below then runs the form's
    // own handling on the updated text.
    if (Event->type() == QEvent::FocusOut && mode() != ui::FormMode::Displaying) {
        if (Watched == edtCocode) edtCocodeExit();
        if (Watched == spnYearend) spnYearendExit();
        if (Watched == edtDirname) edtDirnameExit();
    }
    // Escape in the folder box cancels the window at once instead of being passed on.
    if (Watched == edtDirname && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return ui::DetailForm::eventFilter(Watched, Event);
}

CompanyFolderUi TfrmMaincompdet::folderUi()
{
    CompanyFolderUi u;
    u.enable = [this](bool on) {
        // Save is enabled again only when no field is marked invalid, so folder work cannot unlock
        // it over a bad box; there is no repaint callback here.
        cmdOK->setEnabled(on && invalidFieldCount() == 0);
        cmdCancel->setEnabled(on);
    };
    u.status = [this](const QString& text) {
        staBar->setText(text);
        staBar->repaint();
    };
    u.gauge = [this](int percent) { gauPrg->setValue(percent); };
    return u;
}

bool TfrmMaincompdet::cmdOKClick()
{
    const QString dir = edtDirname->text().trimmed();
    // In change mode a different folder means renaming the directory, so it needs a yes; No
    // restores the starting folder and keeps the window open.
    if (tag_ == CompanyChangeCode && dir != startingDir_) {
        if (!ui::askYesNo(QStringLiteral("Are you sure you want to rename the directory?"), false,
                          QStringLiteral("Confirm"))) {
            edtDirname->setText(startingDir_);
            edtCocode->setFocus();
            return false;
        }
    }
    // The code and name record are kept before saving for startNextEntry.
    lastCode_ = edtCocode->text();
    lastNameRecord_ = cboConame->keyValue().toInt();

    // The entry starts from entry_, so fields the boxes do not show, such as the record, carry
    // over.
    CompanyEntry e = entry_;
    e.cocode = edtCocode->text();
    e.yearend = spnYearend->value();
    e.corecno = cboConame->keyValue().toInt();
    e.coname = cboConame->currentText();
    e.dirname = dir;
    e.altdirname = edtAltdirname->text().trimmed();
    e.remarks = edtRemarks->text();
    // A change is held against the entry as read, and a stored one (its
    // folder renamed or not) is what a further save is held against.
    const bool saved = SaveCompanyEntry(tag_, e, startingDir_, sourceDir_, windowTitle(), folderUi(),
                                        tag_ == CompanyChangeCode ? &asRead_ : nullptr);
    staBar->clear();
    if (!saved) {
        // A folder that could not be renamed stays the entry's folder.
        if (tag_ == CompanyChangeCode) edtDirname->setText(e.dirname);
        edtCocode->setFocus();
        return false;
    }
    // On success entry_ becomes the saved entry, and ShowSaved is told whether the save is flagged
    // as not durable.
    entry_ = e;
    ShowSaved(e.notDurable);
    return true;
}
