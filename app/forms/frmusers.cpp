/*
 * Lists the rows of mnpsmain in a grid and edits one user at a time in a detail window. TfrmUsers
 * shows the name, real name and override columns and keeps the modules and record columns hidden.
 * Before it opens TfrmUserdet or TfrmModule through the window registry, it sets the global
 * UserBeingEdited. TfrmUserdet fills its boxes in startRecord and validates each box through the
 * checks registered with addField. Its saveUser writes the user and leaves the saved record number
 * in Settings[slot::SavedRecNo], which TfrmUsers reads back to decide whether to reload.
 */
#include "app/forms/frmusers.h"

#include "app/users.h"
#include "core/globals.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "services/moduleaccess.h"
#include "services/modulerights.h"
#include "services/companydata.h"
#include "platform/db/query.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// ---- the list ---------------------------------------------------------------------

TfrmUsers::TfrmUsers(QWidget* Parent) : ui::Dialog(Parent)
{
    setObjectName(QStringLiteral("TfrmUsers"));
    setWindowTitle(QStringLiteral("Manage Users And Module Access"));
    grdUsers = new ui::Grid;
    grdUsers->setObjectName(QStringLiteral("grdUsers"));
    // A user without any rights can open nothing: the row stands out.
    grdUsers->setRowStyle([this](int Row) {
        const QAbstractItemModel* m = grdUsers->model();
        // An empty value in the hidden Modules column gives the row the named style; any other
        // value, or a grid with no model yet, gives an empty style string.
        return m && m->index(Row, ColModules).data(Qt::EditRole).toString().isEmpty() ? QStringLiteral("YellowOnBlack")
                                                                                     : QString();
    });
    // Enter and a double click change the user.
    connect(grdUsers, &ui::Grid::rowActivated, this, [this] { cmdAddClick(false); });

    cmdAdd = new QPushButton(QStringLiteral("&Add"));
    cmdChange = new QPushButton(QStringLiteral("&Change"));
    cmdDelete = new QPushButton(QStringLiteral("De&lete"));
    cmdModules = new QPushButton(QStringLiteral("&Modules"));
    cmdCancel = new QPushButton(QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    // names is read in step with the loop's list, so both must hold the same five buttons in the
    // same order.
    const char* names[] = {"cmdAdd", "cmdChange", "cmdDelete", "cmdModules", "cmdCancel"};
    int i = 0;
    for (QPushButton* b : {cmdAdd, cmdChange, cmdDelete, cmdModules, cmdCancel}) {
        b->setObjectName(QString::fromLatin1(names[i++]));
        // Click focus and no auto-default keep Tab and Enter on the grid. Enter then raises
        // rowActivated there instead of pressing whichever button last had focus.
        b->setFocusPolicy(Qt::ClickFocus);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The five buttons sit at indexes 0 to 4, so a stretch inserted at 4 pushes Close alone to the
    // right edge.
    buttons->insertStretch(4);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAddClick(true); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdAddClick(false); });
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmUsers::cmdDeleteClick);
    connect(cmdModules, &QPushButton::clicked, this, &TfrmUsers::cmdModulesClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* root = new QVBoxLayout(this);
    root->addWidget(grdUsers);
    root->addLayout(buttons);
    resize(560, 380);
    reload();
    grdUsers->view()->setFocus();
}

TfrmUsers::~TfrmUsers() = default;

void TfrmUsers::reload(int Locate)
{
    // The grid leaves the old query before it goes.
    auto fresh = std::make_unique<db::Query>(
        QStringLiteral("MyData"),
        QStringLiteral("select name, realname, override, modules, record from mnpsmain order by name"));
    fresh->open();
    // The field list fixes the model's column order, which must match the Column enum: name is
    // ColName, realname is ColRealname, and so on up to record at ColRecord.
    grdUsers->setDataSet(fresh.get(), {QStringLiteral("name"), QStringLiteral("realname"), QStringLiteral("override"),
                                       QStringLiteral("modules"), QStringLiteral("record")},
                         {QStringLiteral("User's Name"), QStringLiteral("Real Name"), QStringLiteral("Ovr"),
                          QStringLiteral("Modules"), QStringLiteral("record")});
    // The old query is released only here, after setDataSet has already moved the grid onto the
    // new one.
    users_ = std::move(fresh);
    grdUsers->setColumnHidden(ColModules, true);
    grdUsers->setColumnHidden(ColRecord, true);
    grdUsers->setColumnWidth(ColName, 120);
    grdUsers->setColumnWidth(ColRealname, 220);
    grdUsers->setColumnAlignment(ColOverride, Qt::AlignCenter);
    // A row whose record equals Locate becomes current, and with duplicates the last one wins.
    // With no match, including the default Locate of 0, row 0 stays current: Locate 17 with no
    // record 17 selects the first row.
    int current = 0;
    for (int row = 0; row < grdUsers->rowCount(); ++row) {
        if (grdUsers->model()->index(row, ColRecord).data(Qt::EditRole).toInt() == Locate) current = row;
    }
    // An empty list gets no current row, which currentRecord then reports as 0.
    if (grdUsers->rowCount() > 0) grdUsers->setCurrentRow(current);
}

int TfrmUsers::currentRecord() const
{
    const int row = grdUsers->currentRow();
    // No current row yields 0; callers treat any record of 0 or less as nothing selected.
    if (row < 0) return 0;
    return grdUsers->model()->index(row, ColRecord).data(Qt::EditRole).toInt();
}

void TfrmUsers::cmdAddClick(bool Adding)
{
    // Adding and changing a user are rights of their own: the list's right
    // alone does not let anyone reset another user's password.
    const int code = Adding ? UserAddCode : UserChangeCode;
    const int record = currentRecord();
    // Changing needs a selected row; adding goes ahead even on an empty list.
    if (!Adding && record <= 0) return;
    if (!CheckModuleAccess(code)) return;
    // The detail window reads UserBeingEdited in startRecord; 0 stands for a new user.
    UserBeingEdited = Adding ? 0 : record;
    // The slot is cleared first so that a detail window closed without a save leaves 0 here, and
    // no reload follows. saveUser is what puts the saved record number into this slot.
    Settings[slot::SavedRecNo] = 0;
    ui::OpenWindow(QStringLiteral("TfrmUserdet"), code);
    const int saved = Settings[slot::SavedRecNo].toInt();
    if (saved > 0) reload(saved);
}

void TfrmUsers::cmdDeleteClick()
{
    const int record = currentRecord();
    if (record <= 0) return;
    // The list is disabled while DeleteUser runs, so no second click or Delete key acts on it, and
    // it is enabled again whatever the result.
    setEnabled(false);
    const bool deleted = DeleteUser(record);
    setEnabled(true);
    // After a deletion the grid reloads without Locate and lands on its first row.
    if (deleted) reload();
    grdUsers->view()->setFocus();
}

void TfrmUsers::cmdModulesClick()
{
    const int record = currentRecord();
    if (record <= 0) return;
    if (!CheckModuleAccess(UserRightsCode)) return;
    // TfrmModule works on the user in UserBeingEdited. Reloading on the same record afterwards
    // refreshes the hidden Modules column that drives the row style.
    UserBeingEdited = record;
    ui::OpenWindow(QStringLiteral("TfrmModule"));
    reload(record);
}

void TfrmUsers::keyPressEvent(QKeyEvent* Event)
{
    // Enter reaches the list through the grid (rowActivated); the dialog
    // itself has no default button.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) return;
    // Delete on the list acts like the Delete button; every other key, Escape among them, goes on
    // to QDialog.
    if (Event->key() == Qt::Key_Delete) {
        cmdDeleteClick();
        return;
    }
    QDialog::keyPressEvent(Event);
}

// ---- the detail ---------------------------------------------------------------------

TfrmUserdet::TfrmUserdet(int Tag, QWidget* Parent) : ui::DetailForm(Parent), adding_(Tag == UserAddCode)
{
    // adding_ is fixed by Tag for the window's whole life: only UserAddCode adds, and any other
    // tag changes the user in UserBeingEdited.
    setObjectName(QStringLiteral("TfrmUserdet"));
    auto named = [](QLineEdit* e, const char* n, bool password = false) {
        e->setObjectName(QString::fromLatin1(n));
        if (password) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edtName = named(new QLineEdit, "edtName");
    // At most 10 characters can be typed for the user name and 20 for the real name.
    edtName->setMaxLength(10);
    edtRealname = named(new QLineEdit, "edtRealname");
    edtRealname->setMaxLength(20);
    auto* grpName = new QGroupBox(QStringLiteral("Name"));
    auto* gn = new QGridLayout(grpName);
    auto label = [](const QString& t, QWidget* w) {
        auto* l = new QLabel(t);
        l->setBuddy(w);
        return l;
    };
    gn->addWidget(label(QStringLiteral("&User:"), edtName), 0, 0);
    gn->addWidget(edtName, 0, 1);
    gn->addWidget(label(QStringLiteral("&Real:"), edtRealname), 1, 0);
    gn->addWidget(edtRealname, 1, 1);

    edtPassword = named(new QLineEdit, "edtPassword", true);
    edtNewpass = named(new QLineEdit, "edtNewpass", true);
    edtVerifypass = named(new QLineEdit, "edtVerifypass", true);
    cmdReset = new QPushButton(QStringLiteral("Reset"));
    cmdReset->setObjectName(QStringLiteral("cmdReset"));
    cmdReset->setAutoDefault(false);
    grpPassword = new QGroupBox(QStringLiteral("Password"));
    auto* gp = new QGridLayout(grpPassword);
    lblPassword = label(QStringLiteral("&Existing:"), edtPassword);
    gp->addWidget(lblPassword, 0, 0);
    gp->addWidget(edtPassword, 0, 1);
    gp->addWidget(cmdReset, 0, 2);
    gp->addWidget(label(QStringLiteral("Ne&w:"), edtNewpass), 1, 0);
    gp->addWidget(edtNewpass, 1, 1);
    gp->addWidget(label(QStringLiteral("Ve&rify:"), edtVerifypass), 2, 0);
    gp->addWidget(edtVerifypass, 2, 1);

    edtSigfile = named(new QLineEdit, "edtSigfile");
    edtSigfile->setProperty("insertTyping", true);
    auto* browse = new QToolButton;
    browse->setText(QStringLiteral("..."));
    // A chosen file counts as an edit, so setFieldsChanged is raised by hand and the box is
    // checked at once. A cancelled dialog gives an empty name and changes nothing.
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString file =
            ui::prompter().openFile(QStringLiteral("Select Signature File"), Settings[slot::CompanyFolder].toString(),
                                    QStringLiteral("JPEG files|*.JPG|PNG files|*.PNG"));
        if (file.isEmpty()) return;
        edtSigfile->setText(file);
        setFieldsChanged(true);
        checkField(edtSigfile);
    });
    chkOverride = new QCheckBox(QStringLiteral("&Override:"));
    chkOverride->setObjectName(QStringLiteral("chkOverride"));
    chkChgpass = new QCheckBox(QStringLiteral("Chan&ge Password"));
    chkChgpass->setObjectName(QStringLiteral("chkChgpass"));
    connect(chkChgpass, &QCheckBox::toggled, this, [this] { chkChgpassClick(); });
    connect(cmdReset, &QPushButton::clicked, this, &TfrmUserdet::cmdResetClick);

    cmdOK = new QPushButton(QStringLiteral("Sa&ve"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdOK, cmdCancel}) b->setAutoDefault(false);

    auto* sig = new QHBoxLayout;
    sig->addWidget(label(QStringLiteral("Si&gnature File:"), edtSigfile));
    sig->addWidget(edtSigfile, 1);
    sig->addWidget(browse);
    auto* checks = new QHBoxLayout;
    // Right-to-left puts the check box after its "Override:" caption.
    chkOverride->setLayoutDirection(Qt::RightToLeft);
    checks->addWidget(chkOverride);
    checks->addStretch();
    checks->addWidget(chkChgpass);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(grpName);
    root->addWidget(grpPassword);
    root->addLayout(sig);
    root->addLayout(checks);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    root->addWidget(line);
    root->addLayout(buttons);

    setTitle(QStringLiteral("User's Data"));
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return saveUser(); });
    setRecordTables({QStringLiteral("mnpsmain")});

    // The name is checked together with the record in hand: 0 while adding, record_ while
    // changing.
    addField(edtName, [this] { return CheckUserName(edtName->text(), adding_ ? 0 : record_); });
    addField(edtRealname, [this] {
        return edtRealname->text().trimmed().isEmpty() ? QStringLiteral("Field cannot be blank") : QString();
    });
    addField(edtPassword, [this] {
        // The existing password is asked for only when changing an existing user's password. While
        // adding, or with the box unticked, the check returns an empty message.
        if (!chkChgpass->isChecked() || adding_) return QString();
        return CheckExistingPassword(edtPassword->text(), storedHash_, reset_);
    });
    addField(edtNewpass, [this] { return chkChgpass->isChecked() ? CheckNewPassword(edtNewpass->text()) : QString(); });
    // Verify is compared with the current text of New, so it must be checked again whenever New
    // changes; the focus hook below does that.
    addField(edtVerifypass, [this] {
        return chkChgpass->isChecked() ? CheckVerifyPassword(edtNewpass->text(), edtVerifypass->text()) : QString();
    });
    addField(edtSigfile, [this] {
        QString reason;
        const QString path = NormaliseSignatureFile(edtSigfile->text(), reason);
        // The box is rewritten only when the normalised path differs; the check's message is
        // whatever NormaliseSignatureFile put in reason.
        if (path != edtSigfile->text()) edtSigfile->setText(path);
        return reason;
    });
    addField(chkOverride);
    addField(chkChgpass);

    if (adding_) {
        // No existing password while adding: the group closes up.
        lblPassword->setVisible(false);
        edtPassword->setVisible(false);
        cmdReset->setVisible(false);
        setMode(ui::FormMode::Adding);
    } else {
        setMode(ui::FormMode::Changing);
    }
    // Leaving the Password group checks Verify again: New may have been
    // changed after Verify was typed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only focus moves within this form count, and only while Change Password is ticked.
        // Verify is checked when focus leaves the Password group for another widget of the form.
        if (!old || !now || !chkChgpass->isChecked() || !isAncestorOf(now)) return;
        if (grpPassword->isAncestorOf(old) && !grpPassword->isAncestorOf(now)) checkField(edtVerifypass);
    });
    // Each further record, such as the next user after a save while adding, is set up by
    // startRecord just as the first one was.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startRecord(); });
    startRecord();
    // Filling the boxes in startRecord is not a user's edit, so the changed flag is cleared
    // afterwards.
    setFieldsChanged(false);
}

void TfrmUserdet::startRecord()
{
    // The Reset state and all three password boxes start empty for every record, so nothing typed
    // for the previous user carries over.
    reset_ = false;
    edtPassword->clear();
    edtNewpass->clear();
    edtVerifypass->clear();
    if (adding_) {
        record_ = 0;
        // A new user starts with the default supervisor name, selected below so that typing
        // replaces it, and with Change Password ticked.
        edtName->setText(SupervisorDefaultName);
        edtRealname->setText(QStringLiteral("Real Name"));
        edtSigfile->clear();
        chkOverride->setChecked(false);
        chkChgpass->setChecked(true);
        // A new user needs a password. The form opens with no box marked
        // (Save checks them); after a save New and Verify turn yellow, so
        // that the next user is not saved without one.
        if (addCount() > 1) {
            checkField(edtNewpass);
            checkField(edtVerifypass);
        }
    } else {
        record_ = UserBeingEdited;
        // When no row comes back, the boxes keep what they held and storedHash_ keeps its earlier
        // value.
        asRead_ = cdata::readRow(QStringLiteral("mnpsmain"), record_);
        if (!asRead_.isEmpty()) {
            edtName->setText(asRead_.value(QStringLiteral("name")).toString());
            edtRealname->setText(asRead_.value(QStringLiteral("realname")).toString());
            edtSigfile->setText(asRead_.value(QStringLiteral("sigfile")).toString());
            chkOverride->setChecked(asRead_.value(QStringLiteral("override")).toBool());
            storedHash_ = asRead_.value(QStringLiteral("password")).toString();
        }
        chkChgpass->setChecked(false);
    }
    // setChecked emits toggled only when the state changes, so chkChgpassClick is called here to
    // set the group even when the box already had that value.
    chkChgpassClick();
    edtName->setFocus();
    if (adding_) edtName->selectAll();
}

void TfrmUserdet::chkChgpassClick()
{
    const bool on = chkChgpass->isChecked();
    grpPassword->setEnabled(on);
    cmdReset->setEnabled(on);
    // With the change off, none of the three boxes counts, so each is passed to markField as
    // filled. With it on, focus goes to New while adding (where Existing is hidden) and to
    // Existing when changing.
    if (!on) {
        for (QLineEdit* e : {edtPassword, edtNewpass, edtVerifypass}) markField(e, true);
    } else {
        (adding_ ? edtNewpass : edtPassword)->setFocus();
    }
}

void TfrmUserdet::cmdResetClick()
{
    // reset_ is handed to CheckExistingPassword along with the now empty box, which is checked
    // again at once so any earlier mark on it is re-evaluated.
    reset_ = true;
    edtPassword->clear();
    checkField(edtPassword);
    edtNewpass->setFocus();
}

bool TfrmUserdet::saveUser()
{
    UserDetails u;
    // A new user is saved with record 0. A changed one keeps its record and also passes the row as
    // read, which SaveUser receives beside the new values.
    u.record = adding_ ? 0 : record_;
    u.name = edtName->text();
    u.realName = edtRealname->text();
    u.sigFile = edtSigfile->text();
    u.override = chkOverride->isChecked();
    u.changePassword = chkChgpass->isChecked();
    // The password taken is Verify's text, which the field checks have matched against New
    // whenever Change Password is ticked.
    u.password = edtVerifypass->text();
    const SavedRecord saved = SaveUser(u, adding_ ? QVariantMap() : asRead_);
    if (!saved.saved()) {
        // A failed save leaves SavedRecNo at the 0 that TfrmUsers put there, so the list does not
        // reload.
        edtName->setFocus();
        return false;
    }
    Settings[slot::SavedRecNo] = saved.record;
    FieldsChanged = false;
    ShowSaved(saved.notDurable);
    return true;
}
