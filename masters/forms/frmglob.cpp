/*
 * Runs the window that keeps the general-ledger opening balances together with the debtors' and
 * creditors' opening lists, all three held as in-memory queries on dtaQry. The constructor rereads
 * the lists, settles the OB date and snapshots the lists in asRead_. It then wires the grid's Add,
 * Change, Display and Delete to the TfrmGlobdet line window, and DLOB/CLOB to TfrmArpob. After
 * each change, balanceCheck and controlCheck recolour the status panels, and updateButtons turns
 * those colours and the date check into Save's state and the notice under the grid. Save hands the
 * lists, the snapshot and the date to SaveOpeningBalances.
 */
#include "masters/forms/frmglob.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "masters/forms/formhelp.h"
#include "masters/openinglists.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/savenotice.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Window title; saveClick also passes it, as windowTitle(), to SaveOpeningBalances.
const QString kCaption = QStringLiteral("Manage General Ledger") + QStringLiteral(", Debtors' and Creditors'") +
                         QStringLiteral(" Opening Balances");

// Closing first drops any rows left unsaved and makes open read the list afresh even when it was
// still open.
void reopen(db::Query& q)
{
    q.close();
    q.open();
}

}  // namespace

TfrmGlob::TfrmGlob(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmGlob"));
    lines_ = ui::LineListEditor::fillWindow(this, cmdCancel_);
    setWindowTitle(kCaption);

    // The prefer list must be open before qryPrefer is read below for the fiscal month and year;
    // the destructor closes it again.
    OpenQueryList({QStringLiteral("prefer")}, true);
    for (db::Query* q : {&dtaQry->qryGlob, &dtaQry->qryArob, &dtaQry->qryApob}) reopen(*q);
    for (const char* f : {"debit", "credit"}) {
        dtaQry->qryGlob.fieldByName(QLatin1String(f)).setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    }

    // The first day of the current fiscal year, the latest allowed OB date.
    QDate obDate;
    db::DataSet& prefer = dtaQry3->qryPrefer;
    // Without a preference row obDate stays an invalid QDate, so fiscalStart then rests only on
    // the FiscalYearStart setting.
    if (prefer.active() && !prefer.isEmpty()) {
        prefer.first();
        obDate = FirstFiscalDate(prefer.fieldByName(QStringLiteral("fiscalmonth1")).asInteger(),
                                       prefer.fieldByName(QStringLiteral("currentyear")).asInteger());
    }
    // A valid FiscalYearStart setting wins over the date worked out from the preferences.
    const QDate fiscalStart =
        Settings[slot::FiscalYearStart].toDate().isValid() ? Settings[slot::FiscalYearStart].toDate() : obDate;
    // Once a year-end closing is recorded the window starts on the date its
    // rows carry, so that a save with nothing changed moves none of them.
    dateRule_ = ReadOpeningDateRule(fiscalStart);
    if (dateRule_.keepsRowDates) obDate = dateRule_.proposed;
    // The snapshot is taken only after the date is settled and before any edit, since
    // SaveOpeningBalances later compares the lists against it.
    asRead_ = ReadOpeningBalances(dtaQry->qryGlob, dtaQry->qryArob, dtaQry->qryApob, obDate);

    auto* dateRow = new QHBoxLayout;
    auto* lblOb = new QLabel(QStringLiteral("&OB Date:"), this);
    datObdate = new ui::DateEdit(this);
    datObdate->setObjectName(QStringLiteral("datObdate"));
    datObdate->setDate(obDate);
    lblOb->setBuddy(datObdate);
    dateRow->addWidget(lblOb);
    dateRow->addWidget(datObdate);
    dateRow->addStretch();
    // Index 0 puts the date row above the grid.
    lines_->gridColumn()->insertLayout(0, dateRow);
    // The date is rechecked only when editing finishes, not on each keystroke; checkObDate then
    // refreshes Save.
    connect(datObdate, &ui::DateEdit::editingFinished, this, &TfrmGlob::checkObDate);

    lines_->setDataSet(&dtaQry->qryGlob, {QStringLiteral("glcode"), QStringLiteral("glname"), QStringLiteral("debit"), QStringLiteral("credit")},
               {QStringLiteral("GL Code"), QStringLiteral("GL Name"), QStringLiteral("Debit"), QStringLiteral("Credit")});
    // Columns 2 and 3 are Debit and Credit in the field list above, so each footer totals one
    // side.
    grid()->setFooter(2, ui::Grid::Summary::Sum, QStringLiteral("#,###,##0.00"));
    grid()->setFooter(3, ui::Grid::Summary::Sum, QStringLiteral("#,###,##0.00"));
    grid()->setColumnWidth(0, 90);
    grid()->setColumnWidth(1, 260);

    // The row test passes only when the GL list is open, has rows and its current row carries a
    // glrecno above 0.
    lines_->setRowTest([] { return dtaQry->qryGlob.active() && !dtaQry->qryGlob.isEmpty() &&
                           dtaQry->qryGlob.fieldByName(QStringLiteral("glrecno")).asInteger() > 0; });
    // Add, Change and Display all go through detail, which passes the module code on to
    // TfrmGlobdet as its tag.
    lines_->setOperation(Operation::Add, mod::AddGLOpeningBalances, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Change, mod::ChangeGLOpeningBalances, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Display, mod::DisplayGLOpeningBalances, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Delete, mod::DeleteGLOpeningBalances, [this](int) { deleteRow(); });
    lines_->button(Operation::Change)->setText(QStringLiteral("C&hange"));
    lines_->button(Operation::Display)->setText(QStringLiteral("Displa&y"));
    cmdCancel_->setText(QStringLiteral("Cancel"));

    cmdDlob = new QPushButton(QStringLiteral("&DLOB"), this);
    cmdClob = new QPushButton(QStringLiteral("&CLOB"), this);
    cmdSave = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdDlob->setObjectName(QStringLiteral("cmdDlob"));
    cmdClob->setObjectName(QStringLiteral("cmdClob"));
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // Each button is inserted before the column's last item, so the three end up in this order
    // just above it.
    for (QPushButton* b : {cmdDlob, cmdClob, cmdSave}) lines_->buttonColumn()->insertWidget(lines_->buttonColumn()->count() - 1, b);
    connect(cmdDlob, &QPushButton::clicked, this, [this] { partyList(mod::ManageDebtorsOpeningBalances); });
    connect(cmdClob, &QPushButton::clicked, this, [this] { partyList(mod::ManageCreditorsOpeningBalances); });
    connect(cmdSave, &QPushButton::clicked, this, &TfrmGlob::saveClick);

    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0);
    // addPanel's return values replace the header's default panel numbers; panel 0, with width 0,
    // carries the progress text of controlCheck and saving.
    staGl = StatusBar1->addPanel(ui::StatusBar::Panel::Text, 150, QStringLiteral("GL DR=GL CR"));
    staDr = StatusBar1->addPanel(ui::StatusBar::Panel::Text, 150, QStringLiteral("DL OB=GL Ctrl"));
    staCr = StatusBar1->addPanel(ui::StatusBar::Panel::Text, 150, QStringLiteral("CL OB=GL Ctrl"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    ProgressBar1->setValue(0);
    lines_->gridColumn()->addWidget(StatusBar1);
    lines_->gridColumn()->addWidget(ProgressBar1);
    notice_ = ui::SaveNoticeLine::create(this);
    lines_->gridColumn()->addWidget(notice_);
    resize(720, 460);

    // The checks set the panel colours that updateButtons reads, so they run before Save's first
    // state is shown; FieldsChanged is cleared afterwards so a freshly opened window counts as
    // unchanged in reject.
    balanceCheck();
    controlCheck(QStringLiteral("all"));
    checkObDate();
    FieldsChanged = false;
    grid()->setFocus();
}

TfrmGlob::~TfrmGlob()
{
    // Closing the lists drops whatever was not saved.
    for (db::Query* q : {&dtaQry->qryGlob, &dtaQry->qryArob, &dtaQry->qryApob}) q->close();
    // Matches the OpenQueryList call in the constructor.
    OpenQueryList({QStringLiteral("prefer")}, false);
}

QString TfrmGlob::panelText(int Panel) const { return StatusBar1->panelText(Panel); }

void TfrmGlob::setPanel(int Panel, const PanelStatus& Status)
{
    StatusBar1->setPanelText(Panel, Status.text);
    StatusBar1->setPanelColors(Panel, masterforms::panelColour(Status.colour), Qt::black);
    // colours_ keeps each panel's last colour, which updateButtons, saveNotice and panelColour
    // read instead of the status bar.
    colours_.insert(Panel, Status.colour);
}

void TfrmGlob::balanceCheck()
{
    // The difference is also stored in AmountToApply, where TfrmGlobdet reads it to propose the
    // amount of a new line.
    const double d = GLListDifference(dtaQry->qryGlob);
    Settings[slot::AmountToApply] = d;
    setPanel(staGl, GLBalanceStatus(d));
    updateButtons();
}

void TfrmGlob::controlCheck(const QString& Which)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatusBar1->setPanelText(0, QStringLiteral("Checking ") +
                                    (Which == QLatin1String("all") ? QStringLiteral("DR/CR")
                                     : Which == QLatin1String("dr") ? QStringLiteral("DR")
                                                                    : QStringLiteral("CR")) +
                                    QStringLiteral(" Opening Balances..."));
    // Which picks the sides: "all" runs both blocks, "dr" only the debtors', "cr" only the
    // creditors'. Any other text runs both like "all", though panel 0 then says CR.
    if (Which != QLatin1String("cr")) {
        db::Query& ar = dtaQry->qryArob;
        // Each side compares the control account's amount in the GL list with the total of its
        // ledger list's debit column; the last argument tells LedgerControlStatus whether that
        // list has rows.
        setPanel(staDr, LedgerControlStatus(QStringLiteral("DL"), ControlAccountAmount(dtaQry->qryGlob, QStringLiteral("DL")),
                                            openinglist::sum(ar, QStringLiteral("debit")), ar.active() && !ar.isEmpty()));
    }
    if (Which != QLatin1String("dr")) {
        db::Query& ap = dtaQry->qryApob;
        setPanel(staCr, LedgerControlStatus(QStringLiteral("CL"), ControlAccountAmount(dtaQry->qryGlob, QStringLiteral("CL")),
                                            openinglist::sum(ap, QStringLiteral("debit")), ap.active() && !ap.isEmpty()));
    }
    // Clears the progress text and bar once the chosen sides are done.
    StatusBar1->setPanelText(0, QString());
    ProgressBar1->setValue(0);
    QApplication::restoreOverrideCursor();
    updateButtons();
}

void TfrmGlob::updateButtons()
{
    cmdDlob->setEnabled(HasControlAccount(dtaQry->qryGlob, QStringLiteral("DL")));
    cmdClob->setEnabled(HasControlAccount(dtaQry->qryGlob, QStringLiteral("CL")));
    // Save needs a lime GL panel, neither control panel yellow (other colours still allow it) and
    // a valid OB date.
    cmdSave->setEnabled(colours_.value(staGl) == PanelColour::Lime && colours_.value(staDr) != PanelColour::Yellow &&
                        colours_.value(staCr) != PanelColour::Yellow && obDateValid());
    if (notice_) notice_->setNotice(saveNotice());
}

QString TfrmGlob::saveNotice() const
{
    // Reasons come in a fixed order (date, GL balance, debtors, creditors) and only the first that
    // applies is shown.
    if (!obDateValid()) return ui::saveNoticeText(datObdate, obDateError_);
    if (colours_.value(staGl) != PanelColour::Lime)
        return ui::saveNoticeText(QStringLiteral("GL debits and credits do not balance (") + panelText(staGl) +
                                  QLatin1Char(')'));
    for (const auto& [panel, ledger, account] : {std::tuple{staDr, "Debtors'", "DL"}, std::tuple{staCr, "Creditors'", "CL"}}) {
        if (colours_.value(panel) == PanelColour::Yellow)
            return ui::saveNoticeText(QLatin1String(ledger) + QStringLiteral(" opening balances do not agree with the ") +
                                      QLatin1String(account) + QStringLiteral(" control account (") + panelText(panel) +
                                      QLatin1Char(')'));
    }
    return QString();
}

void TfrmGlob::checkObDate()
{
    // A date whose text does not parse is reported as such; the rule check runs only on a parsed
    // date.
    obDateError_ = ui::dateTextError(datObdate);
    if (obDateError_.isEmpty()) obDateError_ = CheckOpeningDate(datObdate->date(), dateRule_);
    ui::paintFieldMark(datObdate, !obDateError_.isEmpty());
    datObdate->setToolTip(obDateError_);
    updateButtons();
}

QString TfrmGlob::closedPeriodRefusal(int Code) const
{
    db::Query& gl = dtaQry->qryGlob;
    // Add is judged on the OB date a new row will carry; while that date is invalid nothing is
    // refused here, as Save stays blocked until it is fixed.
    if (Code == mod::AddGLOpeningBalances) {
        // A new row is dated the OB date.
        return obDateValid() ? CheckClosedPeriod(datObdate->date()) : QString();
    }
    // Display and any other code are never refused.
    if (Code != mod::ChangeGLOpeningBalances && Code != mod::DeleteGLOpeningBalances) return QString();
    const ClosedPeriodStep step = Code == mod::ChangeGLOpeningBalances ? ClosedPeriodStep::Change : ClosedPeriodStep::Delete;
    // Change and Delete are judged on the current row's trandate.
    if (const QString why = OpeningRowRefusal(step, gl.fieldByName(QStringLiteral("trandate")).asDate()); !why.isEmpty())
        return why;
    if (Code != mod::DeleteGLOpeningBalances) return QString();
    // The control account's row takes its ledger's opening invoices with it.
    const QString type = gl.fieldByName(QStringLiteral("gltype")).asString().trimmed();
    if (type != QLatin1String("DL") && type != QLatin1String("CL")) return QString();
    // The whole debtors' or creditors' list is checked, picked by the trimmed gltype.
    return OpeningListRefusal(ClosedPeriodStep::Delete, type == QLatin1String("DL") ? dtaQry->qryArob : dtaQry->qryApob);
}

void TfrmGlob::detail(int Code)
{
    if (const QString why = closedPeriodRefusal(Code); !why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    // Cleared first so that, once the line window returns, only a line written there (writeFields
    // sets the flag) reads as a change.
    Settings[slot::DataChanged] = false;
    ui::OpenWindow(QStringLiteral("TfrmGlobdet"), Code);
    if (Code == mod::AddGLOpeningBalances || Code == mod::ChangeGLOpeningBalances) {
        if (Settings[slot::DataChanged].toBool())
            dtaQry->qryGlob.locate(QStringLiteral("glcode"), Settings[slot::OpeningGLCode]);
        // Add and Change rerun both checks even when nothing was saved; Display only refreshes the
        // buttons.
        balanceCheck();
        controlCheck(QStringLiteral("all"));
    }
    updateButtons();
}

void TfrmGlob::deleteRow()
{
    if (const QString why = closedPeriodRefusal(mod::DeleteGLOpeningBalances); !why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    db::Query& gl = dtaQry->qryGlob;
    const QString type = gl.fieldByName(QStringLiteral("gltype")).asString().trimmed();
    const bool party = type == QLatin1String("DL") || type == QLatin1String("CL");
    const QString question =
        party ? QStringLiteral("WARNING! Opening balances for ") +
                    (type == QLatin1String("DL") ? QStringLiteral("debtors") : QStringLiteral("creditors")) +
                    QStringLiteral(" will also be deleted.") + QStringLiteral("\r\n") +
                    QStringLiteral("Are you sure you want to delete this opening balance?")
              : QStringLiteral("Are you sure you want to delete this opening balance transaction?");
    if (!ui::askYesNo(question, false, QStringLiteral("Confirm"))) return;
    gl.deleteRecord();
    if (party) {
        db::Query& list = type == QLatin1String("DL") ? dtaQry->qryArob : dtaQry->qryApob;
        // The GL row is already gone; its ledger list is emptied by deleting whatever row is first
        // until the list is empty or closed.
        while (list.active() && !list.isEmpty()) {
            list.first();
            list.deleteRecord();
        }
    }
    // Both sides are rechecked because a deleted DL or CL row changes a control total.
    balanceCheck();
    controlCheck(QStringLiteral("all"));
}

void TfrmGlob::partyList(int Code)
{
    // Without access nothing opens and the panels keep their state.
    if (!ui::checkAccess(Code)) return;
    // Reset so that afterwards it tells only whether the ledger window changed its list;
    // OpeningAmount hands that window the control account's amount.
    DetailFieldsChanged = false;
    Settings[slot::OpeningAmount] =
        ControlAccountAmount(dtaQry->qryGlob, Code == mod::ManageDebtorsOpeningBalances ? QStringLiteral("DL") : QStringLiteral("CL"));
    ui::OpenWindow(QStringLiteral("TfrmArpob"), Code);
    // Only the side whose list was opened is rechecked: "dr" for debtors, "cr" for creditors.
    if (DetailFieldsChanged) controlCheck(Code == mod::ManageDebtorsOpeningBalances ? QStringLiteral("dr") : QStringLiteral("cr"));
    updateButtons();
}

void TfrmGlob::saveClick()
{
    // Returns at once while Save is disabled, so lists that fail a check do not reach
    // SaveOpeningBalances.
    if (!cmdSave->isEnabled()) return;
    // The window is disabled under a wait cursor for the length of the save; progress goes to
    // panel 0 and the bar.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui::ProgressView progress(StatusBar1, 0, ProgressBar1);
    const SaveResult result = SaveOpeningBalances(dtaQry->qryGlob, dtaQry->qryArob, dtaQry->qryApob, asRead_,
                                                  datObdate->date(), windowTitle(), progress);
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // On failure the window stays open with every edit still in memory, so the save can be tried
    // again.
    if (!result.saved()) {
        StatusBar1->setPanelText(0, QString());
        ProgressBar1->setValue(0);
        ShowSaveResult(result, QStringLiteral("The opening balances could not be saved at this time. Please try again later."));
        grid()->setFocus();
        return;
    }
    // Cleared before accept closes the window, so the saved lists no longer count as unsaved
    // changes.
    FieldsChanged = false;
    ShowSaved(result.message, QStringLiteral("Opening balances saved successfully"));
    accept();
}

void TfrmGlob::reject()
{
    // Asks only when something changed and the OB date is valid; otherwise the window closes at
    // once and the destructor drops any unsaved rows.
    if (FieldsChanged && obDateValid() &&
        !ui::askYesNo(QStringLiteral("One or more records were updated. Are you sure you want to discard these changes?"),
                      false, QStringLiteral("Confirm")))
        return;
    QDialog::reject();
}
