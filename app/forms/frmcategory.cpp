#include "app/forms/frmcategory.h"

#include "app/remindersedit.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "services/moduleaccess.h"
#include "services/statements.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmCategory::TfrmCategory(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TfrmCategory"));
    setWindowTitle(QStringLiteral("Manage Reminder Categories"));
    grdCategory = new QTableWidget(0, 2);
    grdCategory->setObjectName(QStringLiteral("grdCategory"));
    grdCategory->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("record")});
    grdCategory->setColumnHidden(1, true);
    grdCategory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCategory->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCategory->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCategory->verticalHeader()->setVisible(false);
    grdCategory->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(grdCategory, &QTableWidget::cellDoubleClicked, this, [this] { cmdAddClick(false); });

    cmdAdd = new QPushButton(QStringLiteral("&Add"));
    cmdChange = new QPushButton(QStringLiteral("&Change"));
    cmdDelete = new QPushButton(QStringLiteral("De&lete"));
    cmdCancel = new QPushButton(QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    const char* names[] = {"cmdAdd", "cmdChange", "cmdDelete", "cmdCancel"};
    int i = 0;
    for (QPushButton* b : {cmdAdd, cmdChange, cmdDelete, cmdCancel}) {
        b->setObjectName(QString::fromLatin1(names[i++]));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->insertStretch(3);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAddClick(true); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdAddClick(false); });
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmCategory::cmdDeleteClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* root = new QVBoxLayout(this);
    root->addWidget(grdCategory);
    root->addLayout(buttons);
    resize(420, 360);
    reload();
    grdCategory->setFocus();
}

void TfrmCategory::reload(int Locate)
{
    grdCategory->setRowCount(0);
    auto rows = svc::select(QStringLiteral("select record, name from rmdcat order by name"));
    int row = 0, current = 0;
    for (rows->first(); !rows->eof(); rows->next(), ++row) {
        const int record = rows->fieldByName(QStringLiteral("record")).asInteger();
        grdCategory->insertRow(row);
        grdCategory->setItem(row, 0, new QTableWidgetItem(rows->fieldByName(QStringLiteral("name")).asString()));
        grdCategory->setItem(row, 1, new QTableWidgetItem(QString::number(record)));
        if (record == Locate) current = row;
    }
    if (grdCategory->rowCount() > 0) grdCategory->selectRow(current);
}

int TfrmCategory::currentRecord() const
{
    const int row = grdCategory->currentRow();
    if (row < 0 || !grdCategory->item(row, 1)) return 0;
    return grdCategory->item(row, 1)->text().toInt();
}

void TfrmCategory::cmdAddClick(bool Adding)
{
    const int code = Adding ? CategoryAddCode : CategoryChangeCode;
    const int record = currentRecord();
    if (!Adding && record <= 0) return;
    if (!CheckModuleAccess(code)) return;
    CategoryBeingEdited = Adding ? 0 : record;
    Settings[slot::SavedRecNo] = 0;
    ui::OpenWindow(QStringLiteral("TfrmCatdet"), code);
    reload(Settings[slot::SavedRecNo].toInt() > 0 ? Settings[slot::SavedRecNo].toInt() : record);
}

void TfrmCategory::cmdDeleteClick()
{
    const int record = currentRecord();
    if (record <= 0) return;
    if (DeleteCategory(record)) reload();
    grdCategory->setFocus();
}

void TfrmCategory::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        cmdAddClick(false);
        return;
    }
    if (Event->key() == Qt::Key_Delete) {
        cmdDeleteClick();
        return;
    }
    QDialog::keyPressEvent(Event);
}
