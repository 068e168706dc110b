/*
 * Edits the module rights of the user whose record number is in UserBeingEdited. The constructor
 * reads that user's name, real name and stored rights string, builds the list of offered modules,
 * ticks it from that string, and shows it in a grid grouped by the hidden category column. rows_
 * keeps the offered modules in grid order, so every tick is read or written by row index. filling_
 * is raised around programmatic fills so that only user ticks set changed_, and the bulk actions
 * set it themselves. Save builds a new rights string from the ticks and the previously stored one,
 * and Cancel asks before discarding changes.
 */
#include "app/forms/frmmodule.h"

#include "app/users.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/grid.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/statements.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

TfrmModule::TfrmModule(QWidget* Parent) : ui::Dialog(Parent)
{
    setObjectName(QStringLiteral("TfrmModule"));
    // UserBeingEdited must be set before the form is built; when no row matches it, the name, real
    // name and old rights stay empty strings.
    record_ = UserBeingEdited;
    const db::Result user =
        cdata::select(QStringLiteral("select name, realname, modules from mnpsmain where record=:nRecord"),
                      {{QStringLiteral("nRecord"), record_}});
    if (!user.rows.isEmpty()) {
        name_ = user.value(0, QStringLiteral("name")).toString();
        realName_ = user.value(0, QStringLiteral("realname")).toString();
        oldRights_ = user.value(0, QStringLiteral("modules")).toString();
    }

    // The column order must match the Column enum: category, description, Allow box, module key.
    model_ = new QStandardItemModel(0, 4, this);
    model_->setHorizontalHeaderLabels(
        {QStringLiteral("Category"), QStringLiteral("Module Name"), QStringLiteral("Allow"), QStringLiteral("Module")});
    grdModule = new ui::Grid;
    grdModule->setObjectName(QStringLiteral("grdModule"));
    QTreeView* view = grdModule->view();
    // Expand and collapse are offered from the grid's right-click menu. Sorting is off, because
    // rows() and setTicks() pair model rows with rows_ by position.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->setSortingEnabled(false);
    auto* mnuExpand = new QAction(QStringLiteral("&Expand All Nodes"), view);
    mnuExpand->setObjectName(QStringLiteral("mnuExpand"));
    auto* mnuCollapse = new QAction(QStringLiteral("&Collapse All Nodes"), view);
    mnuCollapse->setObjectName(QStringLiteral("mnuCollapse"));
    connect(mnuExpand, &QAction::triggered, grdModule, &ui::Grid::expandAll);
    connect(mnuCollapse, &QAction::triggered, grdModule, &ui::Grid::collapseAll);
    view->addAction(mnuExpand);
    view->addAction(mnuCollapse);
    // Space ticks the current row's box, unless it continues a search.
    view->installEventFilter(this);
    // Every tick counts as a change for the close question.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        // filling_ keeps fill() and setTicks() from counting as edits. Only the Allow column
        // matters, since no other cell is editable or checkable.
        if (!filling_ && item->column() == ColAllow) changed_ = true;
    });

    cmdAll = new QPushButton(QStringLiteral("Allo&w All"));
    cmdNone = new QPushButton(QStringLiteral("Allow N&one"));
    cmdClone = new QPushButton(QStringLiteral("C&lone"));
    cboUsername = new QComboBox;
    cboUsername->setObjectName(QStringLiteral("cboUsername"));
    cboUsername->setMinimumContentsLength(10);
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    const char* names[] = {"cmdAll", "cmdNone", "cmdClone", "cmdOK", "cmdCancel"};
    int i = 0;
    for (QPushButton* b : {cmdAll, cmdNone, cmdClone, cmdOK, cmdCancel}) {
        b->setObjectName(QString::fromLatin1(names[i++]));
        // Auto-default is off on every button, so none becomes the dialog's default when it takes
        // focus and Enter does not press it.
        b->setAutoDefault(false);
    }
    connect(cmdAll, &QPushButton::clicked, this, [this] { cmdAllClick(true); });
    connect(cmdNone, &QPushButton::clicked, this, [this] { cmdAllClick(false); });
    connect(cmdClone, &QPushButton::clicked, this, &TfrmModule::cmdCloneClick);
    // The dialog closes only after a successful save; a failed one leaves it open with the ticks
    // as they were.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (cmdOKClick()) accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmModule::reject);
    staBar = new QStatusBar;
    staBar->setObjectName(QStringLiteral("staBar"));
    staBar->setSizeGripEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAll);
    buttons->addWidget(cmdNone);
    buttons->addSpacing(12);
    buttons->addWidget(cmdClone);
    buttons->addWidget(cboUsername);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(grdModule);
    root->addLayout(buttons);
    root->addWidget(staBar);
    resize(640, 520);

    // The other users for Clone.
    const db::Result users = cdata::select(QStringLiteral("select name from mnpsmain order by name"));
    // count counts every user, this one included. With fewer than two there is nobody to clone
    // from, so the combo and Clone are disabled; two users give one other name in the combo and
    // keep Clone enabled.
    int count = 0;
    for (int row = 0; row < users.rows.size(); ++row, ++count) {
        const QString n = users.value(row, QStringLiteral("name")).toString();
        if (n != name_) cboUsername->addItem(n);
    }
    if (count < 2) {
        cboUsername->setEnabled(false);
        cmdClone->setEnabled(false);
    }

    // The offered list is ticked from the stored rights string before the grid is filled, and
    // changed_ is cleared at the end so opening the form never counts as an edit.
    rows_ = OfferedModules();
    TickModules(rows_, oldRights_);
    fill(rows_);
    grdModule->collapseAll();
    setWindowTitle(QStringLiteral("Manage Module Access") + QStringLiteral(" For ") + realName_);
    changed_ = false;
}

void TfrmModule::fill(const QVector<OfferedModule>& Rows)
{
    // filling_ stays set until the end, so the rows appended and the check states set here do not
    // mark the form changed.
    filling_ = true;
    model_->removeRows(0, model_->rowCount());
    for (const OfferedModule& m : Rows) {
        auto* category = new QStandardItem(m.modtype);
        auto* name = new QStandardItem(m.moddesc);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* allow = new QStandardItem;
        allow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        allow->setCheckState(m.allow ? Qt::Checked : Qt::Unchecked);
        auto* module = new QStandardItem(m.module);
        // Category and module cells are enabled but not selectable; the name and Allow cells can
        // be selected, and only Allow can be ticked.
        for (QStandardItem* i : {category, module}) i->setFlags(Qt::ItemIsEnabled);
        model_->appendRow({category, name, allow, module});
    }
    grdModule->setModel(model_);
    // Rows are grouped under their category, so the category column itself is hidden, as is the
    // module key that setAllow() matches on.
    grdModule->setGroupColumn(ColCategory);
    grdModule->setColumnHidden(ColCategory, true);
    grdModule->setColumnHidden(ColModule, true);
    grdModule->setColumnAlignment(ColAllow, Qt::AlignCenter);
    grdModule->setColumnWidth(ColModdesc, 460);
    filling_ = false;
}

void TfrmModule::setTicks(const QVector<OfferedModule>& Rows)
{
    filling_ = true;
    // Ticks are copied by position, so Rows must be in grid order; the loop stops at whichever is
    // shorter. Because filling_ is set, callers mark changed_ themselves.
    for (int i = 0; i < Rows.size() && i < model_->rowCount(); ++i)
        model_->item(i, ColAllow)->setCheckState(Rows[i].allow ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
}

QVector<OfferedModule> TfrmModule::rows() const
{
    // rows_ supplies every field but the tick; each Allow box overwrites allow of the entry at the
    // same index.
    QVector<OfferedModule> out = rows_;
    for (int i = 0; i < out.size() && i < model_->rowCount(); ++i)
        out[i].allow = model_->item(i, ColAllow)->checkState() == Qt::Checked;
    return out;
}

void TfrmModule::setAllow(const QString& Module, bool Allow)
{
    for (int i = 0; i < model_->rowCount(); ++i) {
        // Matches on the hidden module column, and every row with that key is set; with filling_
        // clear, the itemChanged handler counts it as an edit.
        if (model_->item(i, ColModule)->text() == Module)
            model_->item(i, ColAllow)->setCheckState(Allow ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmModule::toggleAllow(int Row)
{
    // A currentRow() of -1 (no current row) or any index out of range is ignored.
    if (Row < 0 || Row >= model_->rowCount()) return;
    QStandardItem* allow = model_->item(Row, ColAllow);
    allow->setCheckState(allow->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool TfrmModule::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == grdModule->view() && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // A modifier or a search in progress lets Space go through to the grid so it continues the
        // search; otherwise the key is consumed after the box is flipped.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && grdModule->searchText().isEmpty()) {
            toggleAllow(grdModule->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmModule::cmdAllClick(bool Allow)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The current status text is saved and put back afterwards, so the temporary message does not
    // replace it.
    const QString status = staBar->currentMessage();
    staBar->showMessage(QStringLiteral("Setting. Please wait..."));
    // SetAllAllow starts from the current ticks, and rows_ is replaced so later reads agree with
    // the grid.
    QVector<OfferedModule> r = rows();
    SetAllAllow(r, Allow);
    rows_ = r;
    setTicks(r);
    staBar->showMessage(status);
    QApplication::restoreOverrideCursor();
    changed_ = true;
    grdModule->view()->setFocus();
}

void TfrmModule::cmdCloneClick()
{
    const QString other = cboUsername->currentText();
    if (other.isEmpty()) return;
    QVector<OfferedModule> r = rows();
    staBar->showMessage(QStringLiteral("Cloning. Please wait..."));
    // CloneRights fills r from the chosen user's rights. Only when it returns true are the ticks
    // replaced and the form marked changed; the status message is cleared either way.
    if (CloneRights(r, other, name_)) {
        rows_ = r;
        setTicks(r);
        changed_ = true;
    }
    staBar->clearMessage();
    grdModule->view()->setFocus();
}

bool TfrmModule::cmdOKClick()
{
    // The whole dialog is disabled during the save, so no tick or button can change what is being
    // written.
    setEnabled(false);
    staBar->showMessage(QStringLiteral("Updating module access. Please wait..."));
    // The new string is built from the current ticks together with the string last stored.
    const QString rights = BuildRightsString(rows(), oldRights_);
    const SavedRights saved = SaveUserRights(record_, realName_, rights, oldRights_);
    staBar->clearMessage();
    setEnabled(true);
    if (saved.saved) {
        changed_ = false;
        // oldRights_ takes the string actually stored, so a later save in the same session works
        // from it. ShowSaved is told whether the save was not durable.
        oldRights_ = saved.stored;
        ShowSaved(saved.notDurable);
    } else {
        grdModule->view()->setFocus();
    }
    return saved.saved;
}

void TfrmModule::reject()
{
    // Only a changed form asks. No is the default, so Enter keeps the dialog open. A successful
    // save clears changed_ before accept(), so closing after Save never asks.
    if (changed_) {
        ui::Message m;
        m.kind = ui::MessageKind::Confirmation;
        m.text = QStringLiteral("Record appears to have been changed. Do you wish to discard changes?");
        m.caption = QStringLiteral("Confirm");
        m.buttons = ui::Button::Yes | ui::Button::No;
        m.defaultButton = ui::Button::No;
        if (ui::prompter().message(m) != ui::Button::Yes) return;
    }
    QDialog::reject();
}
