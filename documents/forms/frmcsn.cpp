/*
 * Manages one kind of consignment transaction (debtor sales or returns, creditor receipts, sales
 * or returns), picked from the window's Tag. It lists that kind's headers from a date on and opens
 * the entry, extraction, assignment, invoice and report windows with the kind's access codes,
 * reading the list again afterwards. Cancel, delete and lock run here after a refusal check and a
 * confirmation. Validation runs as a background job over the listed records, and closing is
 * refused while it runs. On close the filter date is kept in `prefer`, and the shared queries this
 * window opened are closed again.
 */
#include "documents/forms/frmcsn.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/jobprogress.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/consignmentholds.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// Grid column indexes, in the order of the field list the constructor builds; ColInvno exists only
// for debtor sales, the one kind that adds the `invno` field.
enum Column { ColDate, ColTranno, ColParty, ColLocked, ColCancelled, ColPrinted, ColInvno };
}  // namespace

// A Tag that names no kind falls back to debtor sales.
TfrmCsn::TfrmCsn(int Tag, QWidget* parent) : ui::Dialog(parent), kind_(CsnKindOfTag(Tag).value_or(CsnKind::DebtorSale))
{
    setObjectName(S("frmCsn"));
    const CsnKindInfo& k = info();
    // The shared queries the manager and its entry forms read (the entry
    // dates, the parties, GL codes, tax codes and stock); those another
    // window holds open stay as they are when this one closes.
    for (const QString& name : {S("prefer"), k.debtor ? S("ardata") : S("apdata"), S("glac"), S("taxcode"), S("stokdat")}) {
        // Builds the query's name from the table name, e.g. "glac" becomes "qryGlac".
        const QString query = S("qry") + name.left(1).toUpper() + name.mid(1);
        // Looks in the second data module first, then the first; an already active query is not
        // added to the list, so done() leaves it open.
        db::Query* q = dtaQry3 ? dtaQry3->FindQuery(query) : nullptr;
        if (!q && dtaQry) q = dtaQry->FindQuery(query);
        if (q && q->active()) continue;
        openedQueries_ << name;
    }
    // Opens only the listed queries; done() closes the same list with false.
    OpenQueryList(openedQueries_, true);
    setWindowTitle(k.caption);
    datFilter = new ui::DateEdit(this);
    grdList = new ui::Grid(this);
    lblValerror = new QLabel(this);
    lblValerror->setStyleSheet(S("color: red;"));
    // For creditor sales the first button extracts rather than adds: addChangeDisplay opens
    // TfrmGetcsncsale for it.
    cmdAdd = button(kind_ == CsnKind::CreditorSale ? "&Extract" : "&Add");
    cmdChange = button("&Change");
    cmdDisplay = button("&Display");
    cmdCancelTran = button("Ca&ncel");
    cmdDelete = button("De&lete");
    cmdLock = button("Loc&k");
    cmdValidate = button(kind_ == CsnKind::CreditorSale ? "A&ssign" : "&Validate");
    cmdList = button("Li&st");
    cmdPrint = button("&Print");
    cmdGenInv = button("&Gen. Inv.");
    cmdClose = button("Close");

    auto* filter = new QHBoxLayout;
    auto* l = new QLabel(S("&Filter From"), this);
    l->setBuddy(datFilter);
    filter->addWidget(l);
    filter->addWidget(datFilter);
    filter->addStretch();
    auto* buttons = new QVBoxLayout;
    // Hidden buttons leave no gap: those below move up, and Print takes the
    // place of Gen. Inv.
    for (QPushButton* b : {cmdAdd, cmdChange, cmdDisplay, cmdCancelTran, cmdDelete, cmdLock, cmdValidate, cmdList,
                           cmdGenInv, cmdPrint})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0);
    Gauge = new QProgressBar(this);
    Gauge->setTextVisible(false);
    Gauge->setMaximumHeight(10);
    auto* body = new QGridLayout;
    body->addLayout(filter, 0, 0);
    body->addWidget(grdList, 1, 0);
    body->addWidget(lblValerror, 2, 0);
    body->addLayout(buttons, 0, 1, 3, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addWidget(StatusBar1);
    outer->addWidget(Gauge);

    // A kind with change code 0 hides Change, which also makes activating a row do nothing.
    cmdChange->setVisible(k.change != 0);
    // Lists and prints are the report dialog's, offered once it is built.
    const bool reports = ui::windowRegistry().has(S("TfrmReports"));
    cmdList->setEnabled(reports);
    cmdPrint->setEnabled(reports);
    cmdPrint->setVisible(k.print != 0);
    // Gen. Inv. only for debtor sales with a non-zero extra code; creditor sales use that code for
    // Assign instead.
    cmdGenInv->setVisible(k.extra != 0 && kind_ == CsnKind::DebtorSale);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { addChangeDisplay(cmdAdd); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { addChangeDisplay(cmdChange); });
    connect(cmdDisplay, &QPushButton::clicked, this, [this] { addChangeDisplay(cmdDisplay); });
    connect(cmdCancelTran, &QPushButton::clicked, this, [this] { deleteOrCancel(false); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { deleteOrCancel(true); });
    connect(cmdLock, &QPushButton::clicked, this, &TfrmCsn::lockToggle);
    validator_ = new ui::JobRunner(this);
    // The job's progress is shown in status panel 0 and the thin bar under it.
    ui::showJobProgress(validator_, this, ui::ProgressView(StatusBar1, 0, Gauge));
    connect(validator_, &ui::JobRunner::finished, this, &TfrmCsn::validationEnded);
    connect(cmdValidate, &QPushButton::clicked, this, [this] {
        if (kind_ == CsnKind::CreditorSale)
            assign();
        else
            validate();
    });
    connect(cmdList, &QPushButton::clicked, this, [this] { listOrPrint(false); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { listOrPrint(true); });
    connect(cmdGenInv, &QPushButton::clicked, this, &TfrmCsn::generateInvoices);
    connect(cmdClose, &QPushButton::clicked, this, &TfrmCsn::reject);
    connect(datFilter, &ui::DateEdit::editingFinished, this, &TfrmCsn::applyFilter);
    // The Delete key in the list presses Delete.
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), grdList);
    del->setContext(Qt::WidgetWithChildrenShortcut);
    connect(del, &QShortcut::activated, this, [this] { deleteOrCancel(true); });
    connect(grdList, &ui::Grid::rowActivated, this, [this] {
        if (cmdChange->isVisible()) addChangeDisplay(cmdChange);
    });
    connect(grdList, &ui::Grid::currentRowChanged, this, [this] {
        // Row 0 from currentRecord means no row, so the label is cleared instead of reading a
        // field of an empty list.
        lblValerror->setText(currentRecord() > 0 ? list().fieldByName(S("valerror")).asString() : QString());
    });

    // The filter date kept for the kind, else 1 January of this year.
    QDate from = QDate::fromString(
        cdata::scalar(S("select ") + k.prefDateField + S(" from prefer")).toString().left(10), Qt::ISODate);
    // An empty or unreadable stored value gives 1 January of the current year; only the first ten
    // characters (the ISO date part) are parsed.
    if (!from.isValid()) from = QDate(QDate::currentDate().year(), 1, 1);
    datFilter->setDate(from);

    db::Query& q = list();
    if (db::Field* f = q.findField(S("date"))) f->setDisplayFormat(S("dd/mm/yyyy"));
    QStringList fields{S("date"), S("tranno"), S("arpcode"), S("locked"), S("cancelled"), S("printed")};
    QStringList headers{S("Date"), S("Tran. No."), k.debtor ? S("Debtor") : S("Creditor"), S("L"), S("C"), S("P")};
    if (kind_ == CsnKind::DebtorSale) {
        fields << S("invno");
        headers << S("Invoice No.");
    }
    // The list is opened with its date parameter before the grid is bound to it.
    applyFilter();
    grdList->setDataSet(&q, fields, headers);
    grdList->setColumnWidth(ColDate, 90);
    grdList->setColumnWidth(ColTranno, 120);
    grdList->setColumnWidth(ColParty, 110);
    const bool showPrinted =
        kind_ == CsnKind::DebtorSale || kind_ == CsnKind::CreditorSale || kind_ == CsnKind::CreditorReturn;
    // The P column is hidden for debtor returns and creditor receipts.
    grdList->setColumnHidden(ColPrinted, !showPrinted);
    grdList->setRowStyle([this](int row) {
        db::Query& lq = list();
        const db::Row r = lq.recordAt(row);
        // The `valerror` index is looked up on each call and checked against the row's size, so a
        // list without that field styles no rows.
        const int i = lq.findField(S("valerror")) ? lq.findField(S("valerror"))->index() : -1;
        // A row whose validation error is non-empty gets the YellowOnBlack2 style.
        return i >= 0 && i < r.size() && !r.value(i).toString().isEmpty() ? S("YellowOnBlack2") : QString();
    });
    resize(720, 460);
    grdList->setFocus();
}

QPushButton* TfrmCsn::button(const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    // Keeps Enter in the grid or date field from pressing a button.
    b->setAutoDefault(false);
    return b;
}

db::Query& TfrmCsn::list() const
{
    switch (kind_) {
    case CsnKind::DebtorSale: return dtaQry3->qryCsnsale;
    case CsnKind::DebtorReturn: return dtaQry3->qryCsnretn;
    case CsnKind::CreditorReceipt: return dtaQry3->qryCsncrct;
    case CsnKind::CreditorSale: return dtaQry3->qryCsncsal;
    case CsnKind::CreditorReturn: return dtaQry3->qryCsncret;
    }
    // Reached only for a value outside the five kinds.
    return dtaQry3->qryCsnsale;
}

qint64 TfrmCsn::currentRecord() const
{
    db::Query& q = list();
    // Returns 0 for a closed or empty list; every caller treats 0 or below as no row chosen.
    if (!q.active() || q.isEmpty()) return 0;
    return q.fieldByName(S("record")).asInteger();
}

void TfrmCsn::applyFilter()
{
    // A blank filter becomes the first of ProgramDate's month; this differs from the constructor's
    // start-of-year default.
    if (datFilter->isBlank()) datFilter->setDate(QDate(ProgramDate.year(), ProgramDate.month(), 1));
    db::Query& q = list();
    // The query is closed before its parameter is changed and reopened so the new date takes
    // effect.
    q.close();
    q.paramByName(S("dDate")).setAsDate(datFilter->date());
    q.open();
}

void TfrmCsn::refresh(qint64 Record)
{
    // The text is shown before the query is read again.
    ui::ProgressView(StatusBar1, 0).step(S("Refreshing..."));  // painted before the list is read again
    db::Query& q = list();
    q.close();
    q.open();
    // With Record 0 the list stays on its first row after reopening.
    if (Record > 0) q.locate(S("record"), Record);
    StatusBar1->setPanelText(0, QString());
}

void TfrmCsn::addChangeDisplay(QPushButton* Button)
{
    const CsnKindInfo& k = info();
    // Any button that is neither Add nor Change is treated as Display.
    const int code = Button == cmdAdd ? k.add : Button == cmdChange ? k.change : k.display;
    if (Button != cmdAdd) {
        if (currentRecord() <= 0) return;
        if (Button == cmdChange) {
            // The header is read afresh for the refusal check, so a change made elsewhere since
            // the list was read counts.
            const QString refusal = CsnChangeRefusal(kind_, ReadCsnHeader(kind_, currentRecord()));
            if (!refusal.isEmpty()) {
                ui::showWarning(refusal);
                return;
            }
        }
    }
    if (!ui::checkAccess(code)) return;
    if (kind_ == CsnKind::CreditorSale && Button == cmdAdd) {
        ui::OpenWindow(S("TfrmGetcsncsale"), code);
        refresh(0);
    } else {
        // Cleared first so a value the detail window leaves above 0 shows that a record was saved;
        // if nothing was saved the list is not read again.
        Settings[slot::SavedRecNo] = 0;
        ui::OpenWindow(S("TfrmCsndet"), code);
        const qint64 saved = Settings[slot::SavedRecNo].toLongLong();
        if (saved > 0) refresh(saved);
    }
    grdList->setFocus();
}

void TfrmCsn::deleteOrCancel(bool Delete)
{
    const qint64 rec = currentRecord();
    if (rec <= 0) return;
    const CsnHeader h = ReadCsnHeader(kind_, rec);
    // The Cancel button uncancels an already cancelled transaction.
    const CsnAction action = Delete ? CsnAction::Delete : h.cancelled ? CsnAction::Uncancel : CsnAction::Cancel;
    const QString refusal = CsnActionRefusal(kind_, h, action);
    if (!refusal.isEmpty()) {
        ui::showWarning(refusal);
        return;
    }
    if (!ui::checkAccess(Delete ? info().remove : info().cancel)) return;
    if (!ui::askYesNo(CsnActionQuestion(kind_, h, action), false, S("Confirm"))) return;
    QString scratch = Settings[ScratchNameFirstSlot].toString().trimmed();
    // An empty scratch setting falls back to csnscratch.dat.
    if (scratch.isEmpty()) scratch = S("csnscratch.dat");
    try {
        ApplyCsnAction(kind_, rec, action, scratch);
    } catch (...) {
        const SaveResult failed = SaveResultOf(std::current_exception(), S("ApplyCsnAction"));
        ShowSaveResult(failed, S("This transaction could not be ") + CsnActionWord(action) +
                                   S(" at this time. Please try again later."));
        // One another workstation deleted meanwhile leaves the list.
        if (failed.outcome == SaveOutcome::Changed) refresh(0);
        return;
    }
    // A deleted record cannot be found again, so the list returns to its first row.
    refresh(Delete ? 0 : rec);
    grdList->setFocus();
}

void TfrmCsn::lockToggle()
{
    const qint64 rec = currentRecord();
    if (rec <= 0 || !ui::checkAccess(info().lock)) return;
    const CsnHeader h = ReadCsnHeader(kind_, rec);
    if (const QString refusal = CsnLockRefusal(kind_, h); !refusal.isEmpty()) {
        ui::showWarning(refusal);
        return;
    }
    // Read before the toggle, to word both the question and the failure message.
    const bool locked = h.locked;
    if (!ui::askYesNo(S("Are you sure you want to ") + (locked ? S("UN") : QString()) + S("LOCK this transaction?"),
                      false, S("Confirm")))
        return;
    try {
        ToggleCsnLock(kind_, rec);
    } catch (...) {
        const SaveResult failed = SaveResultOf(std::current_exception(), S("ToggleCsnLock"));
        // A changed record is reported and the list is read again; a refusal is only reported; any
        // other failure gives a generic try-again message.
        if (failed.outcome == SaveOutcome::Changed) {
            ShowSaveResult(failed, QString());
            refresh(0);
        } else if (failed.outcome == SaveOutcome::Refused) {
            ShowSaveResult(failed, QString());
        } else {
            ui::showWarning(S("This transaction could not be ") + (locked ? S("un") : QString()) +
                            S("locked at this time. Please try again later."));
        }
        return;
    }
    refresh(rec);
    grdList->setFocus();
}

void TfrmCsn::validate()
{
    // Only one validation runs at a time.
    if (validator_->running()) return;
    const qint64 at = currentRecord();
    if (at <= 0) return;
    WriteUserLog(info().caption + S(": Validate Transactions"), S("VALIDATE"), QString());
    QVector<qint64> records;
    db::Query& q = list();
    // Gathers the record numbers of every row the date filter lets into the list, not only the
    // current one.
    for (int i = 0; i < q.recordCount(); ++i) {
        const db::Row r = q.recordAt(i);
        records.append(r.value(q.fieldByName(S("record")).index()).toLongLong());
    }
    // The whole dialog stays disabled until validationEnded enables it again.
    setEnabled(false);
    validationKeep_ = at;
    // A fresh counter for each run, shared with the job so the count it writes can be read after
    // it ends.
    validationErrors_ = std::make_shared<int>(0);
    // The kind, date and record list are copied into the job, so it never touches the widgets.
    validator_->start(ui::JobOptions(), [kind = kind_, from = datFilter->date(), records, errors = validationErrors_](
                                   ui::JobReport& Report) {
        try {
            *errors = ValidateConsignments(kind, from, records, Report);
        } catch (...) {
            // Not one finding changes: the walk is rolled back whole, the
            // user learns what stopped it, and an engine failure's cause
            // goes to the diagnostics log.
            const SaveResult failure = SaveResultOf(std::current_exception(), S("ValidateConsignments"));
            // The failure goes back to the runner as an exception carrying the user's message, so
            // the run does not count as committed.
            throw std::runtime_error(failure.message.toStdString());
        }
    });
}

void TfrmCsn::validationEnded(const ui::JobResult& Result)
{
    setEnabled(true);
    ui::ProgressView(StatusBar1, 0, Gauge).clear();
    // (A commit not yet safe on the disk is the runner's to say.)
    if (Result.committed()) {
        // More than 0 errors gives an error box, 0 an information box; nothing is shown when the
        // run was not committed.
        const int errors = *validationErrors_;
        if (errors > 0)
            ui::showError(CsnValidationMessage(errors));
        else
            ui::showInformation(CsnValidationMessage(errors));
    }
    // The list is read again and returns to the row current at the start, whether or not the run
    // committed.
    refresh(validationKeep_);
    grdList->setFocus();
}

bool TfrmCsn::validating() const
{
    return validator_->running();
}

void TfrmCsn::waitForValidation()
{
    validator_->wait();
}

void TfrmCsn::reject()
{
    // Closing with Close or Escape is ignored while validation runs.
    if (validating()) return;
    QDialog::reject();
}

void TfrmCsn::closeEvent(QCloseEvent* event)
{
    if (validating()) {
        // The window's close button is ignored while validation runs.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmCsn::assign()
{
    if (currentRecord() <= 0) return;
    // Unassigned creditor sales are those with an empty transaction number.
    if (cdata::scalar(S("select count(record) as nCount from csncsal where tranno='' ")).toInt() == 0) {
        ui::showWarning(S("There are no unassigned creditors' consignment sales available"));
        return;
    }
    if (!ui::checkAccess(info().extra)) return;
    // Said before the confirmation is asked for; the job judges it again.
    if (const QString stale = StaleCreditorConsignmentExtractionRefusal(); !stale.isEmpty()) {
        ui::showWarning(stale);
        return;
    }
    ui::OpenWindow(S("TfrmAssigncsnc"), info().extra);
    refresh(0);
    grdList->setFocus();
}

void TfrmCsn::generateInvoices()
{
    const qint64 at = currentRecord();
    if (at <= 0) return;
    // Uninvoiced means a positive record, neither locked nor cancelled, with no invoice record
    // (invrecno 0).
    if (cdata::scalar(S("select count(record) as nCount from csnsale where record>0 and not locked and not cancelled "
                        "and invrecno=0 "))
            .toInt() == 0) {
        ui::showWarning(S("There are no uninvoiced consignment sales available"));
        return;
    }
    if (!ui::checkAccess(info().extra)) return;
    ui::OpenWindow(S("TfrmGencsn"), info().extra);
    refresh(at);
    grdList->setFocus();
}

void TfrmCsn::listOrPrint(bool Print)
{
    const qint64 at = currentRecord();
    if (at <= 0) return;
    const int code = Print ? info().print : info().list;
    if (!ui::checkAccess(code)) return;
    // The mode word is set only for the report window's opening and cleared afterwards, whatever
    // the report does.
    Settings[slot::ModeWord] = info().modeWord;
    if (ui::windowRegistry().has(S("TfrmReports"))) ui::OpenWindow(S("TfrmReports"), code);
    if (Print) refresh(at);
    Settings[slot::ModeWord] = QString();
    grdList->setFocus();
}

void TfrmCsn::done(int r)
{
    // Closing by any route is refused while validation runs.
    if (validating()) return;
    try {
        // A blank filter keeps the stored date; a database error while saving it is ignored.
        if (!datFilter->isBlank())
            cdata::execute(S("update prefer set ") + info().prefDateField + S("=:dDate"), {{S("dDate"), datFilter->date()}});
    } catch (const db::Error&) {
        // The date is only a convenience for the next opening.
    }
    list().close();
    // Closes only the queries this window opened; those open elsewhere stay open.
    OpenQueryList(openedQueries_, false);
    openedQueries_.clear();
    QDialog::done(r);
}
