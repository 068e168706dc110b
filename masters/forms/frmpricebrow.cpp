/*
 * Builds the price table browser over list_, a paged list that uses the shared price query's
 * statement ordered by record. While this window is open, the list is published to the detail
 * window through TfrmPricedet::BrowseList. Add, change and display open TfrmPricedet and reopen
 * the list at TfrmPricedet::LastSavedRecord when a save happened. Four more buttons open
 * bulk-change windows, whose saves are seen through Settings[slot::DataChanged]. reopenAt is how
 * the list is refreshed after every change: it closes and reopens list_, then moves to the given
 * record or, when asked and the record is gone, to the last row.
 */
#include "masters/forms/frmpricebrow.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "masters/forms/frmpricedet.h"
#include "masters/prices.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "services/opentables.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These tables stay open for the window's whole life; the destructor closes the same list.
const QStringList kTables = {QStringLiteral("prefer"), QStringLiteral("sp"),      QStringLiteral("stokdat"),
                             QStringLiteral("ardata"), QStringLiteral("userlog"), QStringLiteral("price")};

}  // namespace

TfrmPricebrow::TfrmPricebrow(QWidget* parent) : ui::BrowseForm(parent)
{
    setObjectName(QStringLiteral("frmPricebrow"));
    setWindowTitle(QStringLiteral("Manage Price Table"));
    OpenTableList(kTables, true);
    // The list's statement is the shared price query's, in record order; the
    // detail window works on this list's current row while the window is open.
    list_.setDatabaseName(dtaQry->qryPrice.databaseName());
    list_.setSqlText(dtaQry->qryPrice.sqlText());
    list_.setOrder(QStringLiteral("record"));
    list_.open();
    // The pointer is static; the destructor clears it only if it still points at this window's
    // list.
    TfrmPricedet::BrowseList = &list_;

    setDataSet(&list_,
               {QStringLiteral("arpcode"), QStringLiteral("arpname"), QStringLiteral("code"), QStringLiteral("name"),
                QStringLiteral("spname")},
               {QStringLiteral("DbtrCode"), QStringLiteral("Debtor's Name"), QStringLiteral("Stock Code"),
                QStringLiteral("Stock Name"), QStringLiteral("Salesman")});
    grid()->setIncrementalSearch(true);
    grid()->setColumnWidth(0, 80);
    grid()->setColumnWidth(1, 200);
    grid()->setColumnWidth(2, 90);
    grid()->setColumnWidth(3, 200);

    // A row counts as current only when the list is open, not empty, and on a row whose record is
    // above 0.
    setRowTest([this] {
        return list_.active() && !list_.isEmpty() && list_.fieldByName(QStringLiteral("record")).asInteger() > 0;
    });
    setOperation(Operation::Add, mod::AddPriceTableData, [this](int c) { detail(c); });
    setOperation(Operation::Change, mod::ChangePriceTableData, [this](int c) { detail(c); });
    setOperation(Operation::Display, mod::DisplayPriceTableData, [this](int c) { detail(c); });
    setOperation(Operation::Delete, mod::DeletePriceTableData, [this](int) { deleteRow(); });
    // The price list prints through the report dialog: offered once that
    // window is built, as the menus offer only the functions whose windows
    // are (opening an unbuilt one would throw out of the click).
    if (ui::windowRegistry().has(QStringLiteral("TfrmRepdlgr"))) {
        setOperation(Operation::List, mod::PrintPriceTableList, [](int c) { ui::OpenWindow(QStringLiteral("TfrmRepdlgr"), c); });
    }
    cmdList = button(Operation::List);
    cmdList->setText(QStringLiteral("Lis&t"));

    cmdChgsp = new QPushButton(QStringLiteral("Sales&men"), this);
    cmdChgprice = new QPushButton(QStringLiteral("&Prices"), this);
    cmdFastadd = new QPushButton(QStringLiteral("&Fast Add"), this);
    cmdFastdele = new QPushButton(QStringLiteral("Fa&st Delete"), this);
    const char* names[] = {"cmdChgsp", "cmdChgprice", "cmdFastadd", "cmdFastdele"};
    QPushButton* buttons[] = {cmdChgsp, cmdChgprice, cmdFastadd, cmdFastdele};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setObjectName(QLatin1String(names[i]));
        // Each button goes in before the last widget of the button column, so that widget stays at
        // the end.
        buttonColumn()->insertWidget(buttonColumn()->count() - 1, buttons[i]);
    }
    connect(cmdChgsp, &QPushButton::clicked, this, [this] { bulk(mod::ChangeSalesmen, QStringLiteral("TfrmChgsp"), true); });
    connect(cmdChgprice, &QPushButton::clicked, this, [this] { bulk(mod::ChangePrices, QStringLiteral("TfrmChgprice"), false); });
    connect(cmdFastadd, &QPushButton::clicked, this, [this] { bulk(mod::FastPriceAddition, QStringLiteral("TfrmFastadd"), true); });
    connect(cmdFastdele, &QPushButton::clicked, this, [this] { bulk(mod::FastPriceDeletion, QStringLiteral("TfrmFastdele"), true); });
    resize(760, 440);
    grid()->setFocus();
}

TfrmPricebrow::~TfrmPricebrow()
{
    if (TfrmPricedet::BrowseList == &list_) TfrmPricedet::BrowseList = nullptr;
    // The grid is detached from the list before the list closes.
    setDataSet(nullptr);
    list_.close();
    OpenTableList(kTables, false);
}

void TfrmPricebrow::reopenAt(qint64 Record, bool LastWhenGone)
{
    db::PagedList& q = list_;
    q.close();
    q.open();
    // When the record is found, the list stays on it.
    if (Record > 0 && q.locate(QStringLiteral("record"), Record)) return;
    // With LastWhenGone set, a missing or non-positive record moves the list to the last row. For
    // example, after deleting the last row, next is -1 and the list ends on the new last row.
    if (LastWhenGone && !q.isEmpty()) q.last();
}

void TfrmPricebrow::detail(int Code)
{
    // The value is reset before the window opens, so a record saved earlier does not trigger a
    // reopen.
    TfrmPricedet::LastSavedRecord = 0;
    ui::OpenWindow(QStringLiteral("TfrmPricedet"), Code);
    // A display never saves, so the list is not reopened after it.
    if (Code != mod::DisplayPriceTableData && TfrmPricedet::LastSavedRecord > 0) reopenAt(TfrmPricedet::LastSavedRecord, false);
}

void TfrmPricebrow::bulk(int Code, const QString& FormClass, bool Refresh)
{
    // Every bulk change but the fast addition works from the current row.
    if (Code != mod::FastPriceAddition && !hasCurrentRow()) return;
    if (!ui::checkAccess(Code)) return;
    Settings[slot::DataChanged] = false;
    // The record is taken before the bulk window opens, which is where the reopen tries to return.
    const qint64 current = currentRecord();
    ui::OpenWindow(FormClass, Code);
    // With Refresh false, as for the price change, the list is not reopened after the window
    // closes.
    if (Refresh && Settings[slot::DataChanged].toBool()) reopenAt(current, true);
}

void TfrmPricebrow::deleteRow()
{
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to delete this debtor/stock price data?"), false,
                      QStringLiteral("Confirm")))
        return;
    db::PagedList& q = list_;
    // The record is read before the list moves on to the next row below.
    const qint64 record = q.fieldByName(QStringLiteral("record")).asInteger();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = DeletePriceRow(static_cast<int>(record), &error);
    QApplication::restoreOverrideCursor();
    if (!ok) ui::showError(error.isEmpty() ? QStringLiteral("The record could not be deleted.") : error);
    // Stay where the deleted row was: on the row after it, or on the new
    // last row when it was the last.
    q.next();
    const qint64 next = q.eof() ? -1 : q.fieldByName(QStringLiteral("record")).asInteger();
    reopenAt(next, true);
}
