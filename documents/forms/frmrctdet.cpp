/*
 * Builds and runs the stock adjustment window: a header of date, number, reference, description
 * and remarks sits above a grid of lines held in the form's own query, lines_. The constructor
 * copies the shared line statement and its field formats into lines_, then picks adding, changing
 * or displaying from the tag. It either starts a blank header or reads the stored one, and then
 * opens the lines by the header's record. Line operations reach lineForm and deleteLine through
 * the line editor, and each change of lines is recounted by UpdateDifference, which also decides
 * whether Save is allowed. saveAdjustment joins the header widgets with the collected lines, hands
 * both to SaveStockAdjustment, and keeps header_ in step with what was written.
 */
#include "documents/forms/frmrctdet.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/qrydefs.h"
#include "core/utils.h"
#include "documents/forms/frmrctdet2.h"
#include "documents/forms/openhanded.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/formats.h"
#include "services/opentables.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Tail shared by the warnings lineAccess shows when the description field is marked invalid.
const QString kHeaderInvalid = QStringLiteral("one or more fields in the header is not valid");

// Calls Visit on every line of the list; the list keeps its current row.
template <typename Visit>
void forEachLine(db::Query& q, Visit visit)
{
    // A closed or empty list is left alone, so the row and the controls are not touched; this
    // return sits before disableControls so that call is always paired with enableControls.
    if (!q.active() || q.isEmpty()) return;
    // The row is remembered before the walk moves the cursor; only a value above 0 is restored, so
    // otherwise the cursor stays where the loop left it.
    const int at = q.recNo();
    // Bound controls such as the grid are detached for the walk so they do not follow each row the
    // loop visits.
    q.disableControls();
    for (q.first(); !q.eof(); q.next()) visit(q);
    if (at > 0) q.setRecNo(at);
    q.enableControls();
}

}  // namespace

// headerRows_ falls back to the module's qryStokadj when no header rows are passed, so loadHeader,
// showHeader and the navigator all read the header through this one pointer.
TfrmRctdet::TfrmRctdet(int Tag, db::DataSet* Header, QWidget* parent)
    : ui::DetailForm(parent), tag_(Tag), headerRows_(Header ? Header : &dtaQry3->qryStokadj)
{
    // The lines: a copy of the module's line statement, with its fields'
    // pictures (the program's quantity and amount formats).
    const db::Query& shared = dtaQry->qryStokadjdet;
    // lines_ runs the same statement against the same database as the shared line query, but as a
    // separate query with its own cursor and rows.
    lines_.setDatabaseName(shared.databaseName());
    lines_.setSqlText(shared.sqlText());
    for (int i = 0; i < shared.fieldCount(); ++i) {
        const db::Field& f = shared.field(i);
        // Fields with neither a display nor an edit format are skipped, so only formatted fields
        // are defined ahead of opening.
        if (f.displayFormat().isEmpty() && f.editFormat().isEmpty()) continue;
        db::Field& own = lines_.defineField(f.fieldName());
        own.setDisplayFormat(f.displayFormat());
        own.setEditFormat(f.editFormat());
    }
    // Each Reset of an open lines_, such as the reopen in openLines, reapplies the column formats,
    // so moving to another adjustment keeps the program's quantity and amount pictures.
    lines_.addListener([this](db::DataChange change, int) {
        if (change == db::DataChange::Reset && lines_.active()) ApplyColumnFormats(lines_);
    });
    setObjectName(QStringLiteral("frmRctdet"));
    // Restored at the end of the constructor, so the whole build runs under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setChangeLevel(ui::FormLevel::Form);
    // Any tag other than the add and change codes opens the window for display only.
    const ui::FormMode mode = Tag == stockadj::AddCode      ? ui::FormMode::Adding
                              : Tag == stockadj::ChangeCode ? ui::FormMode::Changing
                                                            : ui::FormMode::Displaying;

    // The preference query is opened only when it was not already open, and closePrefer_ records
    // this so the destructor closes only what this form opened.
    closePrefer_ = !dtaQry3->qryPrefer.active();
    if (closePrefer_) OpenQueryList({QStringLiteral("prefer")}, true);
    const db::Result pref = cdata::select(QStringLiteral("select autoassignonly from prefer"));
    // autoAssign_ is false when prefer returns no rows; otherwise it takes the first row's
    // autoassignonly.
    autoAssign_ = !pref.rows.isEmpty() && pref.rows.first().value(0).toBool();

    // ---- header
    datDate = new ui::DateEdit(this);
    edtTranno = new QLineEdit(this);
    edtTranno->setMaxLength(20);
    edtAddref = new QLineEdit(this);
    edtAddref->setMaxLength(20);
    edtAddref->setMaximumWidth(200);
    edtArpcode = new QLineEdit(this);
    edtArpcode->setMaxLength(50);
    edtArpcode->setMinimumWidth(320);
    lblAuto = new QLabel(QStringLiteral("*AA*"), this);
    lblAuto->hide();
    lblStatus = new QLabel(this);
    lblStatus->hide();
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    lblAuto->setFont(bold);
    const char* names[] = {"datDate", "edtTranno", "edtAddref", "edtArpcode", "lblAuto", "lblStatus"};
    // The two arrays are paired by index, so they must keep the same order and length.
    QWidget* widgets[] = {datDate, edtTranno, edtAddref, edtArpcode, lblAuto, lblStatus};
    for (size_t i = 0; i < std::size(names); ++i) widgets[i]->setObjectName(QLatin1String(names[i]));

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QFormLayout;
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(datDate);
    dateRow->addStretch(1);
    dateRow->addWidget(lblStatus);
    form->addRow(label(QStringLiteral("&Date:"), datDate), dateRow);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(edtTranno);
    numberRow->addWidget(lblAuto);
    numberRow->addStretch(1);
    form->addRow(label(QStringLiteral("&Tran. No.:"), edtTranno), numberRow);
    form->addRow(label(QStringLiteral("Add. &Ref.:"), edtAddref), edtAddref);
    form->addRow(label(QStringLiteral("D&escription:"), edtArpcode), edtArpcode);

    // ---- lines
    lines = new ui::LineListEditor(this);
    lines->setDataSet(&lines_,
                      {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("qty"), QStringLiteral("unitamt"),
                       QStringLiteral("netamt"), QStringLiteral("isincqty"), QStringLiteral("isdecqty"),
                       QStringLiteral("iswriteoff")},
                      {QStringLiteral("Code"), QStringLiteral("Stock Name"), QStringLiteral("Qty"),
                       QStringLiteral("Unit Amt"), QStringLiteral("Total"), QStringLiteral("Inc. Qty."),
                       QStringLiteral("Dec. Qty."), QStringLiteral("Wrtie Off")});
    // Eight widths for the eight columns given to setDataSet, in the same order; the loop bound of
    // 8 must match both.
    const int widths[] = {90, 200, 80, 80, 80, 70, 70, 70};
    for (int c = 0; c < 8; ++c) lines->grid()->setColumnWidth(c, widths[c]);
    using Op = ui::LineListEditor::Operation;
    lines->setOperation(Op::Add, stockadj::AddLineCode, [this](int c) { lineForm(c); });
    lines->setOperation(Op::Change, stockadj::ChangeLineCode, [this](int c) { lineForm(c); });
    lines->setOperation(Op::Display, stockadj::DisplayLineCode, [this](int c) { lineForm(c); });
    lines->setOperation(Op::Delete, stockadj::DeleteLineCode, [this](int) { deleteLine(); });
    // Returns false for a closed or empty list, or when the current row's stkrecno is 0 or less.
    lines->setRowTest([this] {
        db::Query& q = lines_;
        return q.active() && !q.isEmpty() && q.fieldByName(QStringLiteral("stkrecno")).asInteger() > 0;
    });
    // TfrmRctdet2::lineStored checks the same limit and closes the line form once the list holds
    // that many lines.
    lines->setMaxLines(stockadj::MaxLines, QStringLiteral("The maximum number of body lines is 200"));
    // Every line operation passes through lineAccess, which adds the header-validity warnings to
    // the plain access check.
    lines->setAccessCheck([this](int Code) { return lineAccess(Code); });
    cmdAdd = lines->button(Op::Add);
    cmdChange = lines->button(Op::Change);
    cmdDisplay = lines->button(Op::Display);
    cmdDelete = lines->button(Op::Delete);
    cmdAdd->setText(QStringLiteral("&Add"));
    cmdChange->setText(QStringLiteral("Chan&ge"));
    cmdDisplay->setText(QStringLiteral("Dis&play"));
    cmdDelete->setText(QStringLiteral("D&elete"));
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblDiff = new QLabel(QStringLiteral("There are no item details with amounts"), this);
    lblDiff->setObjectName(QStringLiteral("lblDiff"));
    lblDiff->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto* underGrid = new QHBoxLayout;
    underGrid->addWidget(lblCount);
    underGrid->addStretch(1);
    underGrid->addWidget(lblDiff);
    // The count and the notice sit under the grid; UpdateDifference keeps both current.
    lines->gridColumn()->addLayout(underGrid);

    // ---- remarks
    grpRemarks = new QGroupBox(QStringLiteral(" Re&marks"), this);
    grpRemarks->setObjectName(QStringLiteral("grpRemarks"));
    memRemarks = new QPlainTextEdit(grpRemarks);
    memRemarks->setObjectName(QStringLiteral("memRemarks"));
    memRemarks->setMaximumHeight(60);
    // The memo starts disabled; ticking Change enables and focuses it, and leaving the memo
    // unticks the box through remarksEntered, which disables it again.
    memRemarks->setEnabled(false);
    chkRemarks = new QCheckBox(QStringLiteral("Cha&nge"), grpRemarks);
    chkRemarks->setObjectName(QStringLiteral("chkRemarks"));
    auto* remarksRow = new QHBoxLayout(grpRemarks);
    remarksRow->addWidget(memRemarks, 1);
    remarksRow->addWidget(chkRemarks, 0, Qt::AlignTop);
    connect(chkRemarks, &QCheckBox::toggled, this, [this](bool on) {
        memRemarks->setEnabled(on);
        if (on) memRemarks->setFocus();
    });
    // Focus changes of the memo reach eventFilter, which drives remarksEntered.
    memRemarks->installEventFilter(this);

    // ---- buttons and status
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    staBar = new ui::StatusBar(this);
    staBar->setObjectName(QStringLiteral("staBar"));
    staBar->addPanel(ui::StatusBar::Panel::Text, 0);
    dbNav = new ui::RecordNavigator(this);
    dbNav->setObjectName(QStringLiteral("dbNav"));
    // Used only in display mode, where showRows is handed the header rows further down.
    dbNav->hide();

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(lines, 1);
    outer->addWidget(grpRemarks);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dbNav);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    outer->addWidget(staBar);
    setTabOrder(datDate, edtTranno);
    setTabOrder(edtTranno, edtAddref);
    setTabOrder(edtAddref, edtArpcode);

    // ---- fields and their checks
    addField(datDate, [this] {
        // A blank date is filled with the program date before the check, so the check always
        // receives a date.
        if (datDate->isBlank()) datDate->setDate(ProgramDate);
        // Judged with the lines as they stand: a period a stock
        // consolidation took in is shut to a line that moves stock.
        return CheckStockAdjustmentDate(datDate->date(), collectLines());
    });
    // checkNumber skips the check entirely while numbers are auto-assigned.
    addField(edtTranno, [this] { return checkNumber(); });
    addField(edtAddref);
    addField(edtArpcode, [this] {
        // Only a change refuses a blank description; while adding it may stay blank.
        if (tag_ == stockadj::ChangeCode && edtArpcode->text().trimmed().isEmpty())
            return QStringLiteral("Field cannot be blank");
        return QString();
    });
    addField(memRemarks);
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    // The handler returns saveAdjustment's result: false after a refused or failed save, true
    // after a write.
    setSaveHandler([this] { return saveAdjustment(); });
    setRecordTables({QStringLiteral("stokadj"), QStringLiteral("stokadj2")});
    setCloseQuestion(QStringLiteral("One or more records were updated. Are you sure you want to discard these changes?"));
    // When the form starts another record after a save, startNext resets the header and opens an
    // empty set of lines for it.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNext(); });
    connect(lines, &ui::LineListEditor::linesChanged, this, [this] {
        // Each change the line editor reports recounts the lines, which also decides whether Save
        // is allowed.
        UpdateDifference();
        // A line added or changed may make the date one the stock ledger is
        // shut to (or no longer).
        if (this->mode() != ui::FormMode::Displaying) checkField(datDate);
    });

    // ---- the document
    if (mode != ui::FormMode::Displaying && autoAssign_) {
        // With auto-assign the number is not typed when adding or changing; the disabled field is
        // shown bold and shaded, and the save supplies the number.
        edtTranno->setEnabled(false);
        edtTranno->setFont(bold);
        edtTranno->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    }
    if (mode == ui::FormMode::Adding) {
        // The *AA* marker is shown only when adding with auto-assign.
        lblAuto->setVisible(autoAssign_);
        AppendNewHeader();
        // A new adjustment has no record yet, so its lines open under SessionTempRecNo; the other
        // modes open them under the record loadHeader has just read.
        openLines(SessionTempRecNo);
    } else {
        loadHeader();
        openLines(header_.record);
    }
    QString title = QStringLiteral("Stock Adjustment") + QStringLiteral(" Data");
    // In drill-down mode the title names the batch; an adjustment being added never shows it.
    if (mode != ui::FormMode::Adding && Settings[slot::ModeWord].toString() == QLatin1String("DRILLDOWN"))
        title += QStringLiteral(" (Batch ID: ") + Settings[slot::BatchId].toString() + QStringLiteral(")");
    setTitle(title);
    setMode(mode);
    lines->setReadOnly(mode == ui::FormMode::Displaying);
    if (mode == ui::FormMode::Displaying) {
        chkRemarks->hide();
        memRemarks->setEnabled(true);
        memRemarks->setReadOnly(true);
        memRemarks->setFocusPolicy(Qt::NoFocus);
        // Moving through the header rows reloads the stored adjustment, shows it, reopens its
        // lines and recounts them; openLines must follow loadHeader because it uses the
        // header_.record that loadHeader sets.
        dbNav->showRows(headerRows_, [this] {
            loadHeader();
            showHeader();
            openLines(header_.record);
            UpdateDifference();
        });
    }
    showHeader();
    UpdateDifference();
    if (mode != ui::FormMode::Displaying) {
        // The checks run once on opening, so an invalid description or number is marked before any
        // typing; the number is skipped while it is disabled for auto-assign.
        checkField(edtArpcode);
        if (edtTranno->isEnabled()) checkField(edtTranno);
    }
    // Cleared after every widget has been filled, so the window opens with no pending change.
    setFieldsChanged(false);
    resize(920, 520);
    QApplication::restoreOverrideCursor();
    if (mode == ui::FormMode::Displaying) {
        cmdCancel->setFocus();
    } else {
        datDate->setFocus();
    }
}

TfrmRctdet::~TfrmRctdet()
{
    // The line query is closed first; the prefer query is closed only when the constructor opened
    // it.
    lines_.close();
    if (closePrefer_) OpenQueryList({QStringLiteral("prefer")}, false);
}

void TfrmRctdet::AppendNewHeader()
{
    header_ = StockAdjustmentHeader{};
    header_.date = ProgramDate;
    header_.batchrecno = Settings[slot::BatchRecNo].toInt();
    // With auto-assign the number is left empty for the save to fill; otherwise the placeholder
    // goes into the field, where checkNumber judges it like typed text.
    header_.tranno = autoAssign_ ? QString() : QStringLiteral("*Change Me*");
    header_.desc = QStringLiteral("Some adjustment");
    // Cleared so the status bar shows no validation error for a new document.
    valerror_.clear();
}

void TfrmRctdet::loadHeader()
{
    db::DataSet& q = *headerRows_;
    header_ = StockAdjustmentHeader{};
    valerror_.clear();
    // On a closed or empty list the header stays reset and no stored row is read.
    if (!q.active() || q.isEmpty()) return;
    // The adjustment as stored now, never the list's older row: a change is
    // held against what the window shows.
    const int record = q.fieldByName(QStringLiteral("record")).asInteger();
    // asRead_ is handed back to SaveStockAdjustment when a change is saved.
    asRead_ = ReadStockAdjustmentAsRead(record);
    QVariantMap row = asRead_.row;
    if (row.isEmpty()) {
        // Gone meanwhile: shown as listed; a change is refused as deleted.
        for (int i = 0; i < q.fieldCount(); ++i) row.insert(q.field(i).fieldName().toLower(), q.field(i).value());
    }
    // Missing keys give an invalid QVariant, so an absent column reads as an empty date or string,
    // zero or false.
    auto f = [&row](const char* name) { return row.value(QLatin1String(name)); };
    header_.record = record;
    header_.date = f("date").toDate();
    header_.tranno = f("tranno").toString();
    header_.addref = f("addref").toString();
    header_.desc = f("desc").toString();
    header_.amt = f("amt").toDouble();
    header_.locked = f("locked").toBool();
    header_.printed = f("printed").toBool();
    header_.remarks = f("remarks").toString();
    header_.batchrecno = f("batchrecno").toInt();
    // valerror_ is shown in the status bar by UpdateDifference.
    valerror_ = f("valerror").toString();
}

void TfrmRctdet::showHeader()
{
    datDate->setDate(header_.date);
    edtTranno->setText(header_.tranno);
    edtAddref->setText(header_.addref);
    edtArpcode->setText(header_.desc);
    memRemarks->setPlainText(header_.remarks);
    QString status;
    db::DataSet& q = *headerRows_;
    // Status text is asked for only on a stored document; while adding, or on a closed or empty
    // list, it stays empty and the label is hidden.
    if (mode() != ui::FormMode::Adding && q.active() && !q.isEmpty()) GetDocumentStatusText(q, status);
    lblStatus->setText(QStringLiteral(" Status: ") + status);
    lblStatus->setVisible(!status.isEmpty());
}

void TfrmRctdet::openLines(int TranRecNo)
{
    db::Query& q = lines_;
    // The query is closed before the parameter is set so that the open uses the new record; the
    // Reset listener then reapplies the formats.
    q.close();
    q.paramByName(QStringLiteral("nTranrecno")).setAsInteger(TranRecNo);
    q.open();
}

void TfrmRctdet::UpdateDifference()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    staBar->setPanelText(0, valerror_);
    // The panel shows valerror_, yellow when there is one and light gray when it is empty.
    staBar->setPanelColors(0, valerror_.isEmpty() ? QColor(Qt::lightGray) : QColor(Qt::yellow), Qt::black);
    double sum = 0.0;
    int count = 0;
    forEachLine(lines_, [&](db::Query& q) {
        // Each quantity is rounded to 2 places before it is added, and the sum again afterwards;
        // no lines give a sum of 0, and so do lines of 3 and -3, and in both cases the notice
        // shows and Save is refused.
        sum += RoundDecimals(2, q.fieldByName(QStringLiteral("qty")).asFloat());
        ++count;
    });
    // One line reads "1 item"; any other count takes the plural, including "0 items".
    lblCount->setText(QString::number(count) + QStringLiteral(" item") + (count == 1 ? QString() : QStringLiteral("s")));
    lblDiff->setVisible(RoundDecimals(2, sum) == 0.0);
    // Save is allowed exactly when the notice is hidden; otherwise the notice's text is given as
    // the reason.
    setSaveAllowed(lblDiff->isHidden(), lblDiff->text());
    QApplication::restoreOverrideCursor();
}

QString TfrmRctdet::checkNumber()
{
    const QString text = edtTranno->text();
    // A blank number is refused only when changing without auto-assign; while adding, a blank
    // still goes on to CheckStockAdjustmentNumber.
    if (tag_ == stockadj::ChangeCode && !autoAssign_ && text.trimmed().isEmpty())
        return QStringLiteral("Field cannot be blank");
    if (autoAssign_) return QString();
    // The check receives the typed text together with this header's record.
    return CheckStockAdjustmentNumber(text, header_.record);
}

bool TfrmRctdet::lineAccess(int Code)
{
    // Only the description field's mark is consulted; marks on the date or the number do not block
    // line operations.
    const bool headerInvalid = isMarked(edtArpcode);
    // Delete checks access first and warns about the header only to a user who may delete; add and
    // change warn first and check access afterwards.
    if (Code == stockadj::DeleteLineCode) {
        if (!ui::checkAccess(Code)) return false;
        if (headerInvalid) {
            ui::showWarning(QStringLiteral("Adjustment") + QStringLiteral(" ") + QStringLiteral("details") +
                            QStringLiteral(" cannot be deleted if the ") + kHeaderInvalid);
            return false;
        }
        return true;
    }
    if (headerInvalid && (Code == stockadj::AddLineCode || Code == stockadj::ChangeLineCode)) {
        ui::showWarning(QStringLiteral("Adjustment") + QStringLiteral(" ") + QStringLiteral("details") +
                        QStringLiteral(" cannot be ") +
                        (Code == stockadj::AddLineCode ? QStringLiteral("added") : QStringLiteral("changed")) +
                        QStringLiteral(" if the ") + kHeaderInvalid);
        return false;
    }
    // Display is never blocked by the header and needs only access.
    return ui::checkAccess(Code);
}

void TfrmRctdet::lineForm(int Code)
{
    // The line form is built over lines_, so its edits land in this window's list; the recount
    // afterwards picks up rows it added, changed or dropped on closing.
    OpenHanded(QStringLiteral("TfrmRctdet2"), Code, [&] { return std::make_unique<TfrmRctdet2>(Code, lines_, this); });
    UpdateDifference();
}

void TfrmRctdet::deleteLine()
{
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to delete this ") + QStringLiteral("item") + QStringLiteral("?"),
                      false, QStringLiteral("Confirm")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The row leaves only lines_; it reaches the stored adjustment through Save, so the form is
    // flagged as changed.
    lines_.deleteRecord();
    QApplication::restoreOverrideCursor();
    UpdateDifference();
    setFieldsChanged(true);
}

QVector<StockAdjustmentLine> TfrmRctdet::collectLines()
{
    QVector<StockAdjustmentLine> result;
    // Lines are read in list order, and the current row is kept by forEachLine.
    forEachLine(lines_, [&](db::Query& q) {
        StockAdjustmentLine l;
        auto f = [&q](const char* name) -> db::Field& { return q.fieldByName(QLatin1String(name)); };
        l.record = f("record").asInteger();
        l.stkrecno = f("stkrecno").asInteger();
        l.qty = f("qty").asFloat();
        l.unitamt = f("unitamt").asFloat();
        l.netamt = f("netamt").asFloat();
        l.isincqty = f("isincqty").asBoolean();
        l.isdecqty = f("isdecqty").asBoolean();
        l.iswriteoff = f("iswriteoff").asBoolean();
        l.expdate = f("expdate").asDate();
        result << l;
    });
    return result;
}

bool TfrmRctdet::saveAdjustment()
{
    // Lines are collected first, and an empty list refuses the save before the header is read from
    // the widgets.
    const QVector<StockAdjustmentLine> body = collectLines();
    if (body.isEmpty()) {
        ui::showWarning(QStringLiteral("Stock Adjustment") + QStringLiteral(" transaction cannot be saved if there are no ") +
                        QStringLiteral("body items"));
        lines->grid()->setFocus();
        return false;
    }
    // Starting from header_ carries record, amount, lock, printed and batch values into the save;
    // only the editable fields come from the widgets.
    StockAdjustmentHeader h = header_;
    h.date = datDate->date();
    h.tranno = edtTranno->text();
    h.addref = edtAddref->text();
    h.desc = edtArpcode->text();
    h.remarks = memRemarks->toPlainText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool adding = mode() == ui::FormMode::Adding;
    // A change passes asRead_, the adjustment as read, while an add passes none.
    const StockAdjustmentSaveResult r = SaveStockAdjustment(h, body, adding, windowTitle(), adding ? nullptr : &asRead_);
    QApplication::restoreOverrideCursor();
    if (!r.saved) {
        // A duplicate number marks the number field with the save's error and warns with the same
        // text.
        if (r.duplicateNumber) {
            markField(edtTranno, false, r.error);
            ui::showWarning(r.error);
        } else {
            // Another workstation's change is not written over (an error);
            // what was typed stays. A failure says its cause.
            ShowSaveResult(r.failure, QStringLiteral("This transaction could not be saved at this time. Please try again later."));
        }
        // A number drawn by the failed save went back with it.
        edtTranno->setText(r.tranno);
        // Focus goes back to the date after any failed save.
        datDate->setFocus();
        return false;
    }
    // On success header_ takes the saved values together with the record and number the save
    // returned, so the next record or a later change starts from them.
    header_ = h;
    header_.record = r.record;
    header_.tranno = r.tranno;
    // These settings tell the caller that data changed and which record was saved.
    Settings[slot::DataChanged] = true;
    Settings[slot::SavedRecNo] = r.record;
    if (r.numberAssigned) {
        edtTranno->setText(r.tranno);
        // The number field turns lime while ShowSaved runs, and its previous style sheet is
        // restored afterwards.
        const QString sheet = edtTranno->styleSheet();
        edtTranno->setStyleSheet(QStringLiteral("background-color: lime;"));
        ShowSaved(r.notDurable, QStringLiteral("Stock Adjustment") + QStringLiteral(" number successfully assigned"));
        edtTranno->setStyleSheet(sheet);
    } else {
        ShowSaved(r.notDurable);
    }
    return true;
}

void TfrmRctdet::startNext()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The date of the adjustment just saved carries into the next one; every other header value is
    // reset by AppendNewHeader.
    const QDate date = datDate->date();
    AppendNewHeader();
    header_.date = date;
    showHeader();
    checkField(edtArpcode);
    if (edtTranno->isEnabled()) checkField(edtTranno);
    // The new adjustment has no record, so its lines open under SessionTempRecNo, as on first
    // adding.
    openLines(SessionTempRecNo);
    UpdateDifference();
    setFieldsChanged(false);
    QApplication::restoreOverrideCursor();
    datDate->setFocus();
}

void TfrmRctdet::reject()
{
    // Changes without a single line are nothing worth asking about.
    if (fieldsChanged() && (!lines_.active() || lines_.isEmpty())) setFieldsChanged(false);
    ui::DetailForm::reject();
}

void TfrmRctdet::remarksEntered(bool Entered)
{
    // Inside the memo Enter breaks lines; the box says how to get out.
    grpRemarks->setTitle(Entered ? QStringLiteral("Remarks (tab to exit)") : QStringLiteral("Remarks"));
    // The Change box is hidden while the memo has focus and in display mode; unticking it on
    // leaving disables the memo again through the toggled handler.
    chkRemarks->setVisible(!Entered && mode() != ui::FormMode::Displaying);
    if (!Entered) chkRemarks->setChecked(false);
}

bool TfrmRctdet::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus events of the memo are acted on, and not in display mode; every event still goes
    // on to the base filter.
    if (watched == memRemarks && mode() != ui::FormMode::Displaying) {
        if (event->type() == QEvent::FocusIn) remarksEntered(true);
        if (event->type() == QEvent::FocusOut) remarksEntered(false);
    }
    return ui::DetailForm::eventFilter(watched, event);
}
