#include "app/forms/frmmodule.h"

#include "app/users.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "services/statements.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmModule::TfrmModule(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TfrmModule"));
    record_ = UserBeingEdited;
    auto user = svc::select(QStringLiteral("select name, realname, modules from mnpsmain where record=:nRecord"),
                            {{QStringLiteral("nRecord"), record_}});
    if (!user->isEmpty()) {
        name_ = user->fieldByName(QStringLiteral("name")).asString();
        realName_ = user->fieldByName(QStringLiteral("realname")).asString();
        oldRights_ = user->fieldByName(QStringLiteral("modules")).asString();
    }

    grdModule = new QTreeWidget;
    grdModule->setObjectName(QStringLiteral("grdModule"));
    grdModule->setHeaderLabels({QStringLiteral("Module Name"), QStringLiteral("Allow")});
    grdModule->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdModule->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* mnuExpand = new QAction(QStringLiteral("&Expand All Nodes"), grdModule);
    mnuExpand->setObjectName(QStringLiteral("mnuExpand"));
    auto* mnuCollapse = new QAction(QStringLiteral("&Collapse All Nodes"), grdModule);
    mnuCollapse->setObjectName(QStringLiteral("mnuCollapse"));
    connect(mnuExpand, &QAction::triggered, grdModule, &QTreeWidget::expandAll);
    connect(mnuCollapse, &QAction::triggered, grdModule, &QTreeWidget::collapseAll);
    grdModule->addAction(mnuExpand);
    grdModule->addAction(mnuCollapse);
    connect(grdModule, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        if (!filling_ && column == 1) changed_ = true;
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
        b->setAutoDefault(false);
    }
    connect(cmdAll, &QPushButton::clicked, this, [this] { cmdAllClick(true); });
    connect(cmdNone, &QPushButton::clicked, this, [this] { cmdAllClick(false); });
    connect(cmdClone, &QPushButton::clicked, this, &TfrmModule::cmdCloneClick);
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
    auto users = svc::select(QStringLiteral("select name from mnpsmain order by name"));
    int count = 0;
    for (users->first(); !users->eof(); users->next(), ++count) {
        const QString n = users->fieldByName(QStringLiteral("name")).asString();
        if (n != name_) cboUsername->addItem(n);
    }
    if (count < 2) {
        cboUsername->setEnabled(false);
        cmdClone->setEnabled(false);
    }

    rows_ = OfferedModules();
    TickModules(rows_, oldRights_);
    fill(rows_);
    grdModule->collapseAll();
    setWindowTitle(QStringLiteral("Manage Module Access") + QStringLiteral(" For ") + realName_);
    changed_ = false;
}

void TfrmModule::fill(const QVector<OfferedModule>& Rows)
{
    filling_ = true;
    grdModule->clear();
    items_.clear();
    QTreeWidgetItem* group = nullptr;
    for (const OfferedModule& m : Rows) {
        if (!group || group->text(0) != m.modtype) {
            group = new QTreeWidgetItem(grdModule, {m.modtype});
            group->setBackground(0, QColor(192, 192, 192));
            group->setBackground(1, QColor(192, 192, 192));
            group->setFlags(Qt::ItemIsEnabled);
        }
        auto* item = new QTreeWidgetItem(group, {m.moddesc});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setBackground(0, QColor(166, 202, 240));
        item->setCheckState(1, m.allow ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, m.module);
        items_ << item;
    }
    filling_ = false;
}

QVector<OfferedModule> TfrmModule::rows() const
{
    QVector<OfferedModule> out = rows_;
    for (int i = 0; i < out.size() && i < items_.size(); ++i) out[i].allow = items_[i]->checkState(1) == Qt::Checked;
    return out;
}

void TfrmModule::setAllow(const QString& Module, bool Allow)
{
    for (QTreeWidgetItem* item : items_) {
        if (item->data(0, Qt::UserRole).toString() == Module)
            item->setCheckState(1, Allow ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmModule::cmdAllClick(bool Allow)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString status = staBar->currentMessage();
    staBar->showMessage(QStringLiteral("Setting. Please wait..."));
    QVector<OfferedModule> r = rows();
    SetAllAllow(r, Allow);
    rows_ = r;
    filling_ = true;
    for (int i = 0; i < items_.size(); ++i) items_[i]->setCheckState(1, Allow ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
    staBar->showMessage(status);
    QApplication::restoreOverrideCursor();
    changed_ = true;
    grdModule->setFocus();
}

void TfrmModule::cmdCloneClick()
{
    const QString other = cboUsername->currentText();
    if (other.isEmpty()) return;
    QVector<OfferedModule> r = rows();
    staBar->showMessage(QStringLiteral("Cloning. Please wait..."));
    if (CloneRights(r, other, name_)) {
        rows_ = r;
        filling_ = true;
        for (int i = 0; i < items_.size(); ++i) items_[i]->setCheckState(1, r[i].allow ? Qt::Checked : Qt::Unchecked);
        filling_ = false;
        changed_ = true;
    }
    staBar->clearMessage();
    grdModule->setFocus();
}

bool TfrmModule::cmdOKClick()
{
    setEnabled(false);
    staBar->showMessage(QStringLiteral("Updating module access. Please wait..."));
    const QString rights = BuildRightsString(rows(), oldRights_);
    const bool ok = SaveUserRights(record_, realName_, rights);
    staBar->clearMessage();
    setEnabled(true);
    if (ok) {
        changed_ = false;
        oldRights_ = rights;
    } else {
        grdModule->setFocus();
    }
    return ok;
}

void TfrmModule::reject()
{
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
