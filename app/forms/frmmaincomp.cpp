/*
 * Builds and runs the company list dialog: a grid bound to the shared colist query and grouped by
 * company name, a column of action buttons, a status label and a progress bar. FormShow opens the
 * list on the first show, binds the grid and sets the hide filter; in select mode it hides every
 * keeping control and moves to the open data folder's entry. Each button reads the current entry
 * with CurrentCompanyEntry and hands the work to the company routines, which report back through
 * the folderUi callbacks or the two global hooks set in the constructor. done closes the list
 * once, guarded by closing_, and the destructor closes it only when done never ran.
 */
#include "app/forms/frmmaincomp.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "services/moduleaccess.h"
#include "services/tablerepair.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Column positions follow the order of the field names FormShow passes to setDataSet; ColConame
// becomes the group column and ColError only drives the row colour.
enum Column { ColCode, ColYearend, ColConame, ColDirname, ColHide, ColError };

// Builds a side-column button with no focus, so the grid keeps the keyboard, and with auto-default
// off, so Return is not taken as a click on it.
QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);  // the push buttons take no tab stop
    b->setAutoDefault(false);
    b->setMinimumWidth(96);
    return b;
}

// Every binding, filter and row style goes through this one query of dtaQry3, so the dialog keeps
// no list of its own.
db::Query& colist()
{
    return dtaQry3->qryColist;
}

}  // namespace

TfrmMaincomp::TfrmMaincomp(int Tag, QWidget* Parent) : ui::Dialog(Parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmMaincomp"));
    setWindowTitle(QStringLiteral("Manage Company Data Selection List"));
    resize(780, 480);

    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout();
    outer->addLayout(body, 1);

    grdGrid = new ui::Grid(this);
    grdGrid->setObjectName(QStringLiteral("grdGrid"));
    grdGrid->setIncrementalSearch(false);
    body->addWidget(grdGrid, 1);

    auto* column = new QVBoxLayout();
    body->addLayout(column);
    cmdSelect = button(this, "cmdSelect", "&Select");
    cmdAdd = button(this, "cmdAdd", "&Add");
    cmdAddfrom = button(this, "cmdAddfrom", "Add F&rom");
    cmdChange = button(this, "cmdChange", "C&hange");
    cmdHide = button(this, "cmdHide", "&Hide");
    cmdDisplay = button(this, "cmdDisplay", "&Display");
    cmdDelete = button(this, "cmdDelete", "De&lete");
    cmdVerify = button(this, "cmdVerify", "&Verify");
    chkShowall = new QCheckBox(QStringLiteral("Sho&w All"), this);
    chkShowall->setObjectName(QStringLiteral("chkShowall"));
    chkShowall->setChecked(true);
    cmdCosele = button(this, "cmdCosele", "C&ompany");
    cmdCancel = button(this, "cmdCancel", "Close");
    for (QWidget* w : std::initializer_list<QWidget*>{cmdSelect, cmdAdd, cmdAddfrom, cmdChange, cmdHide, cmdDisplay,
                                                      cmdDelete, cmdVerify, chkShowall, cmdCosele}) {
        column->addWidget(w);
    }
    column->addStretch();
    column->addWidget(cmdCancel);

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
    gauPrg->setMaximumWidth(200);
    foot->addWidget(staBar, 1);
    foot->addWidget(gauPrg);
    outer->addLayout(foot);

    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelectClick(); });
    // Add, Add From, Change and Display share one handler, which tells them apart by the button
    // pointer captured here.
    for (QPushButton* b : {cmdAdd, cmdAddfrom, cmdChange, cmdDisplay}) {
        connect(b, &QPushButton::clicked, this, [this, b] { cmdAddClick(b); });
    }
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    connect(cmdHide, &QPushButton::clicked, this, [this] { cmdHideClick(); });
    connect(cmdVerify, &QPushButton::clicked, this, [this] { cmdVerifyClick(); });
    connect(cmdCosele, &QPushButton::clicked, this, [this] { cmdCoseleClick(); });
    connect(chkShowall, &QCheckBox::clicked, this, [this] { chkShowallClick(); });
    // Close goes through the overridden done, so the may-close check and the closing of the list
    // run for it too.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { done(ui::ModalCancel); });

    // With the filter on the grid's view, Return, Escape and Delete are handled before the view
    // sees them; see eventFilter.
    grdGrid->view()->installEventFilter(this);
    grdGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdGrid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* expand = menu.addAction(QStringLiteral("Expand All"));
        expand->setObjectName(QStringLiteral("mnuExpand"));
        QAction* collapse = menu.addAction(QStringLiteral("Collapse All"));
        collapse->setObjectName(QStringLiteral("mnuCollapse"));
        QAction* chosen = menu.exec(grdGrid->view()->viewport()->mapToGlobal(at));
        if (chosen == expand) grdGrid->expandAll();
        if (chosen == collapse) grdGrid->collapseAll();
    });
    // A double click selects in select mode; in manage mode it opens Change, but only while that
    // button is shown and enabled.
    connect(grdGrid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (selectMode()) {
            cmdSelectClick();
        } else if (cmdChange->isVisible() && cmdChange->isEnabled()) {
            cmdAddClick(cmdChange);
        }
    });

    // The folder check's progress while Verify runs.
    CompanyListStatusHook = [this](const QString& text) {
        staBar->setText(text);
        staBar->repaint();
    };
    // Both hooks capture this and write to its widgets, so the destructor clears them before the
    // dialog is gone.
    CompanyListGaugeHook = [this](int percent) { gauPrg->setValue(percent); };
}

TfrmMaincomp::~TfrmMaincomp()
{
    CompanyListStatusHook = nullptr;
    CompanyListGaugeHook = nullptr;
    // closing_ is set only in done, so the list is closed here only when the dialog is destroyed
    // without passing through done, and never while dtaQry3 is null.
    if (!closing_ && dtaQry3) CloseCompanyList();
}

void TfrmMaincomp::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // shown_ limits FormShow to the first show; later show events leave the list as it is.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TfrmMaincomp::FormShow()
{
    // The list is opened before the grid is bound to it; the field names' order here is what the
    // Column enum follows.
    OpenCompanyList();
    grdGrid->setDataSet(&colist(), {QStringLiteral("cocode"), QStringLiteral("yearend"), QStringLiteral("coname"),
                                    QStringLiteral("dirname"), QStringLiteral("hide"), QStringLiteral("error")},
                        {QStringLiteral("Code"), QStringLiteral("Year End"), QStringLiteral("Company Name"),
                         QStringLiteral("Directory"), QStringLiteral("Hide?"), QStringLiteral("Error")});
    // The Error column stays hidden, as its value only picks the row style; the name column is
    // hidden because it becomes the group header.
    grdGrid->setColumnHidden(ColError, true);
    grdGrid->setGroupColumn(ColConame);
    grdGrid->setColumnHidden(ColConame, true);
    grdGrid->setColumnWidth(ColCode, 70);
    grdGrid->setColumnWidth(ColYearend, 80);
    grdGrid->setColumnWidth(ColDirname, 360);
    // The style reads the raw record, so it works on a hidden column: a row whose error field is
    // true is drawn as YellowOnBlack, while a missing field or an out-of-range index gives the
    // plain style.
    grdGrid->setRowStyle([](int row) {
        const db::Row values = colist().recordAt(row);
        const int at = colist().fieldByName(QStringLiteral("error")).index();
        return at >= 0 && at < values.size() && values.at(at).toBool() ? QStringLiteral("YellowOnBlack") : QString();
    });
    colist().first();
    // The condition keeps only rows not flagged hidden, and it acts once filtering is switched on,
    // which select mode below and the Show All box do.
    colist().setFilter(QStringLiteral("hide=False"));
    expandAll();

    const bool select = selectMode();
    // Select mode lists only the visible entries, hides the Hide? column and puts the cursor on
    // the entry of the open folder, DataDir.
    if (select) {
        setWindowTitle(QStringLiteral("Select One Of The Companies Below Or Press ESCAPE/Close For The Current "
                                      "Directory"));
        colist().setFiltered(true);
        expandAll();
        grdGrid->setColumnHidden(ColHide, true);
        LocateCompanyFolder(DataDir);
    }
    // Every keeping control is hidden in select mode, leaving Select and Close; the Delete key and
    // the double click check isVisible and so follow this.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdAdd, cmdAddfrom, cmdChange, cmdDisplay, cmdDelete, cmdVerify,
                                                      cmdHide, chkShowall, cmdCosele}) {
        w->setVisible(!select);
    }
    focusGrid();
}

void TfrmMaincomp::expandAll()
{
    grdGrid->expandAll();
}

void TfrmMaincomp::focusGrid()
{
    // Focus moves only while the grid is enabled; the enable callback of folderUi disables it
    // during folder work.
    if (grdGrid->isEnabled()) grdGrid->view()->setFocus();
}

// Bundles the callbacks the company routines use while they work on folders: enable locks Close
// and the grid, status writes the label and repaints it at once so the text shows during a
// blocking loop, gauge sets the bar, repaint redraws the dialog.
CompanyFolderUi TfrmMaincomp::folderUi()
{
    CompanyFolderUi u;
    u.enable = [this](bool on) {
        cmdCancel->setEnabled(on);
        grdGrid->setEnabled(on);
    };
    u.status = [this](const QString& text) {
        staBar->setText(text);
        staBar->repaint();
    };
    u.gauge = [this](int percent) { gauPrg->setValue(percent); };
    u.repaint = [this] { repaint(); };
    return u;
}

void TfrmMaincomp::cmdSelectClick()
{
    const CompanyEntry entry = CurrentCompanyEntry();
    // A record of zero or less means there is no current entry, as on an empty or fully filtered
    // list, so nothing happens.
    if (entry.record <= 0) return;
    CompanySelectUi u;
    u.folder = folderUi();
    // A modal window that hides ends its loop: the list steps aside
    // (disabled, transparent) while the login prompt is up.
    u.showList = [this](bool visible) {
        setEnabled(visible);
        setWindowOpacity(visible ? 1.0 : 0.0);
        if (visible) {
            raise();
            activateWindow();
        }
    };
    // SameFolder ends with Cancel and Selected with OK; Restored means the list was reloaded, so
    // its groups are expanded again; any other outcome keeps the dialog open with the status
    // cleared.
    switch (SelectCompany(entry, u)) {
    case CompanySelection::SameFolder:
        done(ui::ModalCancel);
        return;
    case CompanySelection::Selected:
        done(ui::ModalOk);
        return;
    case CompanySelection::Restored:
        expandAll();
        break;
    default:
        break;
    }
    staBar->clear();
    focusGrid();
}

void TfrmMaincomp::cmdAddClick(QPushButton* Button)
{
    // Add is the default code; Display, Change or Add From replace it by button, and every code
    // but Add needs a current entry.
    int code = CompanyAddCode;
    if (Button == cmdDisplay) code = CompanyDisplayCode;
    if (Button == cmdChange) code = CompanyChangeCode;
    if (Button == cmdAddfrom) code = CompanyAddFromCode;
    const CompanyEntry entry = CurrentCompanyEntry();
    if (code != CompanyAddCode && entry.record <= 0) return;
    if (!CheckModuleAccess(code)) return;
    // DataChanged and SavedRecNo pass data to and from the detail window, which is opened by name
    // with the code as its tag; once OpenWindow returns, a set DataChanged reloads the list at
    // SavedRecNo, or at the entry's own record when that is zero or less.
    Settings[slot::DataChanged] = false;
    Settings[slot::SavedRecNo] = entry.record;
    ui::OpenWindow(QStringLiteral("TfrmMaincompdet"), code);
    if (Settings[slot::DataChanged].toBool()) {
        const int saved = Settings[slot::SavedRecNo].toInt();
        ReloadCompanyList(saved > 0 ? saved : entry.record);
        expandAll();
    }
    focusGrid();
}

void TfrmMaincomp::cmdDeleteClick()
{
    const CompanyEntry entry = CurrentCompanyEntry();
    // The list is expanded again only when DeleteCompanyEntry reports success.
    if (entry.record > 0 && DeleteCompanyEntry(entry)) expandAll();
    focusGrid();
}

void TfrmMaincomp::cmdHideClick()
{
    const CompanyEntry entry = CurrentCompanyEntry();
    if (entry.record > 0 && ToggleCompanyHidden(entry)) expandAll();
    focusGrid();
}

void TfrmMaincomp::cmdVerifyClick()
{
    const CompanyEntry entry = CurrentCompanyEntry();
    if (entry.record <= 0) return;
    // The groups are expanded after every verify, whatever its result.
    VerifyCompanyEntry(entry, folderUi());
    expandAll();
    focusGrid();
}

void TfrmMaincomp::cmdCoseleClick()
{
    if (!CheckModuleAccess(CompanyNamesCode)) return;
    // The current record is taken before the names window opens; the list reloads at it only when
    // the names changed and an entry was current.
    const int record = CurrentCompanyEntry().record;
    Settings[slot::DataChanged] = false;
    ui::OpenWindow(QStringLiteral("TfrmCosele"));
    if (Settings[slot::DataChanged].toBool() && record > 0) {
        ReloadCompanyList(record);
        expandAll();
    }
    focusGrid();
}

void TfrmMaincomp::chkShowallClick()
{
    // A checked box shows all, so filtering is on only while the box is cleared.
    colist().setFiltered(!chkShowall->isChecked());
    expandAll();
    focusGrid();
}

void TfrmMaincomp::done(int Result)
{
    // closing_ makes done act once; a later call, such as Escape after Close, returns at once.
    if (closing_) return;
    // Manage mode closes only while every entry has a company name.
    if (!selectMode() && !CompanyListMayClose()) {
        expandAll();
        focusGrid();
        return;
    }
    closing_ = true;
    // Select mode drops its filter and condition, so the shared query leaves this dialog
    // unfiltered.
    if (selectMode()) {
        colist().setFiltered(false);
        colist().setFilter(QString());
    }
    // CompanyListClosing gets the result before the list is closed, and QDialog::done then ends
    // the modal loop.
    CompanyListClosing(Result);
    CloseCompanyList();
    QDialog::done(Result);
}

bool TfrmMaincomp::eventFilter(QObject* Watched, QEvent* Event)
{
    // On the grid Return always selects, in manage mode too; Escape closes through done; Delete
    // acts only while the Delete button is shown and enabled, and is consumed either way.
    if (Watched == grdGrid->view() && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            cmdSelectClick();
            return true;
        case Qt::Key_Escape:
            done(ui::ModalCancel);
            return true;
        case Qt::Key_Delete:
            if (cmdDelete->isVisible() && cmdDelete->isEnabled()) cmdDeleteClick();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmMaincomp::keyPressEvent(QKeyEvent* Event)
{
    // Away from the grid, Return moves focus to the next control instead of closing, and Escape
    // goes through done rather than reject, so the close checks still run.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    if (Event->key() == Qt::Key_Escape) {
        done(ui::ModalCancel);
        return;
    }
    QDialog::keyPressEvent(Event);
}
