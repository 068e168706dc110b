/*
 * Lists the reminder categories from rmdcat, ordered by name, with the record number in a hidden
 * column. Add and Change first pass CheckModuleAccess with their own code. They then set
 * CategoryBeingEdited and clear SavedRecNo before opening TfrmCatdet through the registry with
 * that code as its Tag. When OpenWindow returns, reload rebuilds the query and puts the cursor on
 * the saved record, or else on the one that was current. Delete hands the current record to
 * DeleteCategory and reloads only when that call reports success.
 */
#include "app/forms/frmcategory.h"

#include "app/remindersedit.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "services/moduleaccess.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCategory::TfrmCategory(QWidget* Parent) : ui::Dialog(Parent)
{
    setObjectName(QStringLiteral("TfrmCategory"));
    setWindowTitle(QStringLiteral("Manage Reminder Categories"));
    grdCategory = new ui::Grid;
    grdCategory->setObjectName(QStringLiteral("grdCategory"));
    // Enter and a double click change the category.
    connect(grdCategory, &ui::Grid::rowActivated, this, [this] { cmdAddClick(false); });

    cmdAdd = new QPushButton(QStringLiteral("&Add"));
    cmdChange = new QPushButton(QStringLiteral("&Change"));
    cmdDelete = new QPushButton(QStringLiteral("De&lete"));
    cmdCancel = new QPushButton(QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    // These names are in the same order as the buttons in the loop below.
    const char* names[] = {"cmdAdd", "cmdChange", "cmdDelete", "cmdCancel"};
    int i = 0;
    for (QPushButton* b : {cmdAdd, cmdChange, cmdDelete, cmdCancel}) {
        b->setObjectName(QString::fromLatin1(names[i++]));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The stretch goes in at index 3, before Close, so Add, Change and Delete sit left and Close
    // sits right.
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
    grdCategory->view()->setFocus();
}

TfrmCategory::~TfrmCategory() = default;

void TfrmCategory::reload(int Locate)
{
    // The grid leaves the old query before it goes.
    auto fresh = std::make_unique<db::Query>(QStringLiteral("MyData"),
                                             QStringLiteral("select name, record from rmdcat order by name"));
    fresh->open();
    // The grid is pointed at the new query before categories_ destroys the old one, so it never
    // holds a deleted query.
    grdCategory->setDataSet(fresh.get(), {QStringLiteral("name"), QStringLiteral("record")},
                            {QStringLiteral("Name"), QStringLiteral("record")});
    categories_ = std::move(fresh);
    grdCategory->setColumnHidden(ColRecord, true);
    // The cursor goes on the row whose record equals Locate, and on row 0 when Locate is 0 or no
    // row matches. For example, with Locate 7 on the fourth row, current becomes 3.
    int current = 0;
    for (int row = 0; row < grdCategory->rowCount(); ++row) {
        if (grdCategory->model()->index(row, ColRecord).data(Qt::EditRole).toInt() == Locate) current = row;
    }
    // An empty list gets no current row.
    if (grdCategory->rowCount() > 0) grdCategory->setCurrentRow(current);
}

int TfrmCategory::currentRecord() const
{
    const int row = grdCategory->currentRow();
    // A return of 0 means no category is selected; the callers treat a record of 0 or less as
    // nothing to act on.
    if (row < 0) return 0;
    return grdCategory->model()->index(row, ColRecord).data(Qt::EditRole).toInt();
}

void TfrmCategory::cmdAddClick(bool Adding)
{
    const int code = Adding ? CategoryAddCode : CategoryChangeCode;
    const int record = currentRecord();
    // Only Change needs a selected category; Add works even on an empty list.
    if (!Adding && record <= 0) return;
    if (!CheckModuleAccess(code)) return;
    // TfrmCatdet reads CategoryBeingEdited in startRecord to know which row to load.
    CategoryBeingEdited = Adding ? 0 : record;
    // A window that closes without saving leaves 0 here, so reload falls back to the record that
    // was current before.
    Settings[slot::SavedRecNo] = 0;
    ui::OpenWindow(QStringLiteral("TfrmCatdet"), code);
    reload(Settings[slot::SavedRecNo].toInt() > 0 ? Settings[slot::SavedRecNo].toInt() : record);
}

void TfrmCategory::cmdDeleteClick()
{
    const int record = currentRecord();
    if (record <= 0) return;
    // A bare reload goes back to the first row.
    if (DeleteCategory(record)) reload();
    grdCategory->view()->setFocus();
}

void TfrmCategory::keyPressEvent(QKeyEvent* Event)
{
    // Enter reaches the list through the grid (rowActivated).
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) return;
    // The Delete key deletes the current category from anywhere in the dialog.
    if (Event->key() == Qt::Key_Delete) {
        cmdDeleteClick();
        return;
    }
    QDialog::keyPressEvent(Event);
}
