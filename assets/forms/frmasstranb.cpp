/*
 * Lists the GL transactions that ExtractAssetTransactions returns for the chosen asset transaction
 * type and asset, and lets the user change or display one in the TfrmGltrand window, delete one,
 * or open the reports window for them. The asset code is checked when its edit is left, falling
 * back to the asset lookup, and the row buttons stay off until the code is valid and an extract
 * has rows. Before the entry window opens, the transaction's batch is copied into Settings and
 * dtaQry3->qryGltran is positioned on the record. If that window reports DataChanged, the list is
 * extracted again and the same record reselected. The ModeWord setting is swapped for the dialog's
 * life and written back in done or, failing that, in the destructor.
 */
#include "assets/forms/frmasstranb.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/postingplan.h"
#include "platform/ui/widgets/figures.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Rights codes checked with CheckModuleAccess before change, display, delete and list; ListCode is
// also the tag the reports window is opened with.
constexpr int ChangeCode = 2004305;
constexpr int DisplayCode = 2004310;
constexpr int DeleteCode = 2004315;
constexpr int ListCode = 2004320;
// Tags passed to OpenWindow for TfrmGltrand, chosen by whether the entry opens to change or to
// display.
constexpr int EntryChangeTag = 2008015;
constexpr int EntryDisplayTag = 2008020;
// Lookup number given to ShowLookup when a typed asset code is not found in the asset table.
constexpr int AssetLookup = 9000195;

}  // namespace

TfrmAsstranb::TfrmAsstranb(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(S("frmAsstranb"));
    setWindowTitle(S("Manage Asset Transactions"));
    // The GL transaction form names itself for assets while this is open.
    modeWord_ = Settings[slot::ModeWord];
    // modeWord_ has kept the earlier value; done, or the destructor when done never ran, writes it
    // back.
    Settings[slot::ModeWord] = S("ASSTRAN");

    cboType_ = new QComboBox(this);
    cboType_->setObjectName(S("cboType"));
    cboType_->addItems(AssetTransactionTypeNames());
    cboType_->setMinimumWidth(180);
    edtAsset_ = new ui::CodeEdit(this);
    edtAsset_->setObjectName(S("edtAsset"));
    edtAsset_->setMaxLength(30);
    staAsset_ = new QLabel(this);
    staAsset_->setMinimumWidth(240);
    auto* criteria = new QGridLayout;
    auto* lblType = new QLabel(S("Transaction T&ype:"), this);
    lblType->setBuddy(cboType_);
    auto* lblAsset = new QLabel(S("A&sset Code (F2):"), this);
    lblAsset->setBuddy(edtAsset_);
    criteria->addWidget(lblType, 0, 0);
    criteria->addWidget(cboType_, 0, 1);
    criteria->addWidget(lblAsset, 1, 0);
    criteria->addWidget(edtAsset_, 1, 1);
    criteria->addWidget(staAsset_, 1, 2);

    grid_ = new QTableWidget(0, 10, this);
    grid_->setObjectName(S("grdGrid"));
    grid_->setHorizontalHeaderLabels({S("Date"), S("Type"), S("Tran. Ref."), S("Add. Ref."), S("Description"),
                                      S("Amount"), S("L"), S("C"), S("P"), S("Error")});
    // Additional reference and validation error are hidden, though showList still fills all ten
    // columns.
    grid_->setColumnHidden(3, true);
    grid_->setColumnHidden(9, true);
    for (int c : {6, 7, 8}) grid_->setColumnWidth(c, 28);
    grid_->setColumnWidth(4, 240);
    // The amount column is sized for figures in the same format showList writes into it.
    ui::fitFigureColumn(grid_, 5, S("#,0.00;-#,0.00"));
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setMinimumSize(640, 300);

    cmdExtract_ = new QPushButton(S("&Extract"), this);
    cmdChange_ = new QPushButton(S("&Change"), this);
    cmdDisplay_ = new QPushButton(S("&Display"), this);
    cmdDelete_ = new QPushButton(S("De&lete"), this);
    cmdList_ = new QPushButton(S("Lis&t"), this);
    auto* cmdCancel = new QPushButton(S("Close"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdExtract_, cmdChange_, cmdDisplay_, cmdDelete_, cmdList_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto* left = new QVBoxLayout;
    left->addLayout(criteria);
    left->addWidget(grid_, 1);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left, 1);
    outer->addLayout(buttons);

    connect(edtAsset_, &QLineEdit::editingFinished, this, &TfrmAsstranb::edtAssetExit);
    connect(cmdExtract_, &QPushButton::clicked, this, &TfrmAsstranb::cmdExtractClick);
    connect(cmdChange_, &QPushButton::clicked, this, &TfrmAsstranb::cmdChangeClick);
    connect(cmdDisplay_, &QPushButton::clicked, this, &TfrmAsstranb::cmdDisplayClick);
    connect(cmdDelete_, &QPushButton::clicked, this, &TfrmAsstranb::cmdDeleteClick);
    connect(cmdList_, &QPushButton::clicked, this, &TfrmAsstranb::cmdListClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click changes the row only while Change is enabled, so it does nothing before an
    // extract with rows.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (cmdChange_->isEnabled()) cmdChangeClick();
    });
    // assetValid_ starts true with assetRecord_ 0, so Extract is enabled at once even with a blank
    // asset code.
    updateButtons();
    cboType_->setFocus();
}

TfrmAsstranb::~TfrmAsstranb()
{
    // restored_ tells whether done already put the mode word back; this covers a dialog destroyed
    // without done.
    if (!restored_) Settings[slot::ModeWord] = modeWord_;
}

void TfrmAsstranb::done(int Result)
{
    // Later GL transaction forms are GL ones again.
    Settings[slot::ModeWord] = modeWord_;
    restored_ = true;
    QDialog::done(Result);
}

void TfrmAsstranb::updateButtons()
{
    // Extract needs only a valid asset code; Change, Display, Delete and List also need a
    // non-empty extract.
    cmdExtract_->setEnabled(assetValid_);
    const bool rows = assetValid_ && !list_.isEmpty();
    for (QPushButton* b : {cmdChange_, cmdDisplay_, cmdDelete_, cmdList_}) b->setEnabled(rows);
}

void TfrmAsstranb::edtAssetExit()
{
    const QString code = edtAsset_->text();
    // The record and name are reset first so a failed check leaves no earlier asset behind.
    assetRecord_ = 0;
    staAsset_->clear();
    QString message;
    // A blank code is taken as valid, with assetRecord_ left at 0.
    if (!code.isEmpty()) {
        const db::Result r = cdata::select(S("select record, sname from asset where code=:cCode"), {{S("cCode"), code}});
        if (r.rows.isEmpty()) {
            HelpSelection = code;
            Settings[slot::DialogResult] = 2;  // nothing chosen unless the lookup answers
            ShowLookup(AssetLookup);
            // The lookup's pick counts only when it set DialogResult to 1; HelpSelection is
            // cleared after it is read.
            const QString chosen = Settings[slot::DialogResult].toInt() == 1 ? HelpSelection : QString();
            HelpSelection.clear();
            // A pick that differs from the typed code is put in the edit and checked again by
            // recursion; no pick, or the same code, ends as an invalid code, which stops the
            // recursion.
            if (!chosen.isEmpty() && chosen != code) {
                edtAsset_->setText(chosen);
                return edtAssetExit();
            }
            message = S("Code is not valid");
        } else {
            assetRecord_ = r.rows.first().value(0).toInt();
            staAsset_->setText(r.rows.first().value(1).toString());
        }
    }
    // The message drives both the tooltip and the yellow background; an invalid code also drops
    // the extracted rows so no button acts on another asset's list.
    assetValid_ = message.isEmpty();
    edtAsset_->setToolTip(message);
    edtAsset_->setStyleSheet(message.isEmpty() ? QString() : S("background-color: yellow;"));
    if (!assetValid_) {
        list_.clear();
        grid_->setRowCount(0);
    }
    updateButtons();
}

void TfrmAsstranb::cmdExtractClick()
{
    // The combo's text, not its index, is passed as the transaction type.
    list_ = ExtractAssetTransactions(cboType_->currentText(), assetRecord_);
    showList();
    updateButtons();
    if (list_.isEmpty())
        cboType_->setFocus();
    else
        grid_->setFocus();
}

// Rebuilds every cell from list_, then selects the row whose record equals Record, or the first
// row when none matches.
void TfrmAsstranb::showList(int Record)
{
    grid_->setRowCount(static_cast<int>(list_.size()));
    int current = list_.isEmpty() ? -1 : 0;
    for (int i = 0; i < list_.size(); ++i) {
        const AssetTransaction& t = list_.at(i);
        // Cells follow the header order; the L, C and P columns show X for locked, cancelled and
        // printed.
        const QStringList cells = {DateToStr(t.trandate), t.trantypedesc, t.tranno, t.addref, t.desc,
                                   FormatFloat(S("#,0.00;-#,0.00"), t.amt), t.locked ? S("X") : QString(),
                                   t.cancelled ? S("X") : QString(), t.printed ? S("X") : QString(), t.valerror};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c >= 6 && c <= 8) item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(i, c, item);
        }
        if (t.record == Record) current = i;
    }
    if (current >= 0) grid_->selectRow(current);
}

// Returns 0 when no row is current or the row lies past the end of list_, which callers take as
// nothing to act on.
int TfrmAsstranb::currentRecord() const
{
    const int row = grid_->currentRow();
    return row >= 0 && row < list_.size() ? list_.at(row).record : 0;
}

// Returns the first reason the transaction may not be changed (Change true) or deleted, or an
// empty string when allowed. The checks run in a fixed order, so a locked, printed transaction
// reports the lock. The deletion checks do not look at the cancelled flag.
QString TfrmAsstranb::refusal(bool Change, const AssetTransaction& t) const
{
    const db::Result p = cdata::select(S("select entrydate1, entrydate2, chgafterprint from prefer"));
    // A missing prefer row or a blank date leaves that bound open, because an invalid QDate skips
    // its comparison.
    const QDate from = p.rows.isEmpty() ? QDate() : p.value(0, S("entrydate1")).toDate();
    const QDate to = p.rows.isEmpty() ? QDate() : p.value(0, S("entrydate2")).toDate();
    const bool afterPrint = !p.rows.isEmpty() && p.value(0, S("chgafterprint")).toBool();
    const bool outside = (from.isValid() && t.trandate < from) || (to.isValid() && t.trandate > to);
    // The GST lock covers dates on or before the lock date, and only while GstLockOn is set.
    const bool gstLocked = Settings[slot::GstLockOn].toBool() && t.trandate <= Settings[slot::GstLockDate].toDate();
    // A transaction of a closed period stays as the closing left it.
    const QString closedFrom = ClosedPeriodOpensOn(t.trandate);
    if (Change) {
        if (t.locked) return S("Changes not allowed for LOCKED transactions");
        if (t.cancelled) return S("Changes not allowed for CANCELLED transactions");
        if (outside)
            return S("Changes not allowed for transactions outside the allowed date range of ") + DateToStr(from) +
                   S(" to ") + DateToStr(to);
        if (!closedFrom.isEmpty()) return ClosedPeriodRefusal(ClosedPeriodStep::Change, closedFrom);
        // Printed transactions are refused only when chgafterprint is off.
        if (t.printed && !afterPrint) return S("Changes not allowed for transactions after it has been printed");
        if (gstLocked) return S("Changes not allowed for GST locked transactions");
        return {};
    }
    if (t.locked) return S("Deletions not allowed for locked transactions");
    if (outside) return S("Deletions not allowed for transactions outside the allowed date range");
    if (!closedFrom.isEmpty()) return ClosedPeriodRefusal(ClosedPeriodStep::Delete, closedFrom);
    if (t.printed && !afterPrint) return S("Deletions not allowed for transactions after they have been printed");
    if (gstLocked) return S("Deletions not allowed for GST locked transactions");
    return {};
}

// Opens TfrmGltrand on the current row to change or display it, after the access, gltran and
// refusal checks.
void TfrmAsstranb::openEntry(bool Change)
{
    const int record = currentRecord();
    if (record <= 0 || !CheckModuleAccess(Change ? ChangeCode : DisplayCode)) return;
    // A positive record from currentRecord means the current row is a valid index into list_.
    const AssetTransaction t = list_.at(grid_->currentRow());
    const AssetTranBatch b = AssetTransactionBatch(t.batchrecno);
    // The batch values go into Settings before the gltran check, so they stay set even when the
    // open is abandoned.
    Settings[slot::BatchRecNo] = b.record;
    Settings[slot::BatchId] = b.batchid;
    Settings[slot::BatchDescription] = b.description;
    Settings[slot::BatchLocked] = b.locked ? S("True") : S("False");
    Settings[slot::BatchDateFrom] = b.startdate;
    Settings[slot::BatchDateTo] = b.enddate;
    // Only the record's presence in gltran is checked for both modes; the refusal rules apply to
    // Change only, so Display opens locked or closed-period transactions too.
    if (cdata::select(S("select record from gltran where record=:nRecord"), {{S("nRecord"), record}}).rows.isEmpty()) {
        ui::showWarning(S("Unable to find record in the GL transaction table"));
        return;
    }
    if (Change) {
        const QString why = refusal(true, t);
        if (!why.isEmpty()) {
            ui::showWarning(why);
            return;
        }
    }
    // The entry form reads the transaction where the batch list stands.
    auto& header = dtaQry3->qryGltran;
    header.close();
    // Both batch parameters take the transaction's batch record number before the query reopens
    // and locate moves to the record.
    header.paramByName(S("nBatchrecno1")).setAsInteger(t.batchrecno);
    header.paramByName(S("nBatchrecno2")).setAsInteger(t.batchrecno);
    header.open();
    header.locate(S("record"), record);
    // DataChanged is cleared before the window opens, so only a change made there triggers the
    // re-extract below.
    Settings[slot::SavedRecNo] = record;
    Settings[slot::DataChanged] = false;
    ui::OpenWindow(S("TfrmGltrand"), Change ? EntryChangeTag : EntryDisplayTag);
    // The query is closed again once OpenWindow returns.
    header.close();
    // After a change the list is extracted again with the current combo text and asset, and the
    // edited record is reselected.
    if (Settings[slot::DataChanged].toBool()) {
        list_ = ExtractAssetTransactions(cboType_->currentText(), assetRecord_);
        showList(record);
        updateButtons();
    }
}

void TfrmAsstranb::cmdChangeClick() { openEntry(true); }

void TfrmAsstranb::cmdDisplayClick() { openEntry(false); }

void TfrmAsstranb::cmdDeleteClick()
{
    const int record = currentRecord();
    if (record <= 0 || !CheckModuleAccess(DeleteCode)) return;
    const int row = grid_->currentRow();
    // The refusal is checked before the confirmation, so a refused delete never asks.
    const QString why = refusal(false, list_.at(row));
    if (!why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    if (!ui::askYesNo(S("Are you sure you want to DELETE this transaction?"), false, S("Confirm"))) return;
    SaveResult outcome;
    // The second argument joins the type text and asset code with a comma, e.g. code PC01 gives
    // "<type>, PC01".
    if (!DeleteAssetTransaction(record, cboType_->currentText() + S(", ") + edtAsset_->text(), &outcome)) {
        ui::showWarning(
            SaveMessage(outcome, S("This transaction could not be deleted at this time. Please try again later.")));
        return;
    }
    // On success the row is dropped from list_ and grid_ alike, keeping their indexes aligned
    // without re-extracting.
    list_.removeAt(row);
    grid_->removeRow(row);
    // Selection stays at the same index or moves to the new last row; deleting index 4 of 5 rows
    // leaves 4 rows and selects index 3.
    if (!list_.isEmpty()) grid_->selectRow(std::min(row, static_cast<int>(list_.size()) - 1));
    updateButtons();
}

void TfrmAsstranb::cmdListClick()
{
    if (!CheckModuleAccess(ListCode)) return;
    // After the access check, List does nothing when TfrmReports is not registered.
    if (ui::windowRegistry().has(S("TfrmReports"))) ui::OpenWindow(S("TfrmReports"), ListCode);
}
