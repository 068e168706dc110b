/*
 * Shows and edits one consignment document of the kind its Tag names, keeping the header in
 * header_ and the lines in lines_ until saveDocument writes both. When changing or displaying, the
 * document loaded is the current row of the list query that listOf picks for the kind; when
 * displaying, the navigator pages through that query and reloads header and lines for each row.
 * Lines are entered through TfrmCsndet2, which edits lines_ through workingLines() and calls
 * refillLines() afterwards. Duplicates and quantities are judged again at save, and the messages
 * they leave on each line drive the grid's row colouring and the message label.
 */
#include "documents/forms/frmcsndet.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "documents/forms/frmcsndet2.h"
#include "documents/forms/openhanded.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/validation.h"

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
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <memory>

namespace {
using Operation = ui::LineListEditor::Operation;

// Maps each kind to its list query in dtaQry3; a value outside the five kinds falls through the
// switch to the debtors' sales list.
db::Query& listOf(CsnKind k)
{
    switch (k) {
    case CsnKind::DebtorSale: return dtaQry3->qryCsnsale;
    case CsnKind::DebtorReturn: return dtaQry3->qryCsnretn;
    case CsnKind::CreditorReceipt: return dtaQry3->qryCsncrct;
    case CsnKind::CreditorSale: return dtaQry3->qryCsncsal;
    case CsnKind::CreditorReturn: return dtaQry3->qryCsncret;
    }
    return dtaQry3->qryCsnsale;
}
}  // namespace

TfrmCsndet::TfrmCsndet(int Tag, QWidget* parent)
    : ui::DetailForm(parent), kind_(CsnKindOfTag(Tag).value_or(CsnKind::DebtorSale))
{
    setObjectName(S("frmCsndet"));
    // The preferences the checks read (the entry dates).
    if (!dtaQry3->qryPrefer.active()) {
        dtaQry3->qryPrefer.open();
        // Only a query opened here is closed by the destructor, so a preferences query already
        // open elsewhere stays open.
        openedPrefer_ = true;
    }
    // The Tag is compared with the kind's add and change codes; any other Tag, including one that
    // fell back to a debtors' sale in the initializer, opens the document for display.
    const CsnKindInfo& k = CsnKindInfoOf(kind_);
    const ui::FormMode mode = Tag == k.add      ? ui::FormMode::Adding
                              : Tag == k.change ? ui::FormMode::Changing
                                                : ui::FormMode::Displaying;
    edtArpcode = new ui::CodeEdit(this);
    edtArpcode->setUpperCase(true);
    edtArpcode->setMaxLength(10);
    edtArpcode->setObjectName(S("edtArpcode"));
    lblArpname = new QLabel(this);
    lblArpname->setMinimumWidth(240);
    datDate = new ui::DateEdit(this);
    edtTranno = new QLineEdit(this);
    edtTranno->setMaxLength(20);
    edtTranno->setObjectName(S("edtTranno"));
    lblNumber = new QLabel(this);
    lblInvnoCaption = new QLabel(S("Invoice No.:"), this);
    lblInvno = new QLabel(this);
    chkRemarks = new QCheckBox(S("Change Re&marks"), this);
    memRemarks = new QPlainTextEdit(this);
    memRemarks->setReadOnly(true);
    memRemarks->setMaximumHeight(60);
    cmdGetAll = new QPushButton(S("&Get All"), this);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdCancel = new QPushButton(S("Cancel"), this);
    lblValerror = new QLabel(this);
    lblValerror->setStyleSheet(S("color: red;"));
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0);

    auto* head = new QGroupBox(this);
    auto* form = new QFormLayout(head);
    auto* party = new QHBoxLayout;
    party->addWidget(edtArpcode);
    party->addWidget(lblArpname, 1);
    auto* lp = new QLabel(k.debtor ? S("De&btor (F2):") : S("&Creditor (F2):"), head);
    lp->setBuddy(edtArpcode);
    form->addRow(lp, party);
    auto* ld = new QLabel(S("Da&te:"), head);
    ld->setBuddy(datDate);
    form->addRow(ld, datDate);
    auto* number = new QHBoxLayout;
    number->addWidget(edtTranno);
    number->addWidget(lblNumber);
    number->addStretch();
    auto* lt = new QLabel(S("T&ran. No.:"), head);
    lt->setBuddy(edtTranno);
    form->addRow(lt, number);
    form->addRow(lblInvnoCaption, lblInvno);
    // The invoice number row exists for every kind but is shown only for debtors' sales, and the
    // remarks are hidden for creditors' sales.
    if (kind_ != CsnKind::DebtorSale) {
        lblInvnoCaption->hide();
        lblInvno->hide();
    }
    auto* remarks = new QHBoxLayout;
    remarks->addWidget(chkRemarks);
    remarks->addWidget(memRemarks, 1);
    if (kind_ == CsnKind::CreditorSale) {
        chkRemarks->hide();
        memRemarks->hide();
    }

    lines = new ui::LineListEditor(this);
    model_ = new QStandardItemModel(0, 4, this);
    // The quantity column is captioned by what each kind's line counts; column 3 holds the
    // consignment number and is hidden for creditors' receipts.
    const QString qtyCaption = (kind_ == CsnKind::DebtorSale || kind_ == CsnKind::CreditorSale) ? S("Qty Sold")
                               : kind_ == CsnKind::CreditorReceipt                                ? S("Qty Rct.")
                                                                                                  : S("Qty Retn.");
    model_->setHorizontalHeaderLabels({S("Stock Code"), S("Main Description"), qtyCaption, S("CSN No.")});
    lines->setModel(model_);
    lines->grid()->setColumnWidth(0, 110);
    lines->grid()->setColumnWidth(1, 240);
    lines->grid()->setColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    lines->grid()->setFigureColumn(2, S("#,0.00;-#,0.00"));
    lines->grid()->setColumnHidden(3, kind_ == CsnKind::CreditorReceipt);
    lines->grid()->setFooter(0, ui::Grid::Summary::Count, S("'Count: '#,0"));
    // A row whose last check left a message in valerror is painted in the warning style; the
    // bounds test leaves unstyled any model row that lines_ no longer holds.
    lines->grid()->setRowStyle([this](int row) {
        return row >= 0 && row < lines_.size() && !lines_[row].valerror.isEmpty() ? S("YellowOnBlack2") : QString();
    });
    // Line operations act only on a current line that has a stock record behind it.
    lines->setRowTest([this] { return currentLine() >= 0 && lines_[currentLine()].stkrecno > 0; });
    // Creditors' sales are display-only whatever the Tag, so they get no add, change or delete
    // operation and a read-only grid; display is always offered.
    const bool display = mode == ui::FormMode::Displaying || kind_ == CsnKind::CreditorSale;
    if (!display) {
        lines->setOperation(Operation::Add, k.lineAdd, [this](int c) { openLine(c); });
        lines->setOperation(Operation::Change, k.lineChange, [this](int c) { openLine(c); });
        lines->setOperation(Operation::Delete, k.lineDelete, [this](int) { deleteLine(); });
    }
    lines->setOperation(Operation::Display, k.lineDisplay, [this](int c) { openLine(c); });
    lines->setReadOnly(display);
    // Get All goes just before the last widget of the button column.
    lines->buttonColumn()->insertWidget(lines->buttonColumn()->count() - 1, cmdGetAll);
    lines->gridColumn()->addWidget(lblValerror);
    connect(lines->grid(), &ui::Grid::currentRowChanged, this, [this](int row) {
        lblValerror->setText(row >= 0 && row < lines_.size() ? lines_[row].valerror : QString());
    });
    // Get All appears only where lines can be added, and never for creditors' receipts.
    cmdGetAll->setVisible(!display && kind_ != CsnKind::CreditorReceipt);
    connect(cmdGetAll, &QPushButton::clicked, this, &TfrmCsndet::getAll);

    dbNav = new ui::RecordNavigator(this);
    dbNav->hide();
    QHBoxLayout* buttons = ui::NavigatorButtonRow(dbNav, {cmdOK, cmdCancel});
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(head);
    outer->addLayout(remarks);
    outer->addWidget(lines, 1);
    outer->addLayout(buttons);
    outer->addWidget(StatusBar1);

    // The hint sits between the checkbox and the remarks and shows only while the remarks are
    // being changed.
    auto* tabToExit = new QLabel(S("(Tab To Exit)"), this);
    tabToExit->hide();
    remarks->insertWidget(1, tabToExit);
    // Ticking the box unlocks the remarks and moves focus there; eventFilter unticks it when the
    // remarks lose focus, which locks them again.
    connect(chkRemarks, &QCheckBox::toggled, this, [this, tabToExit](bool on) {
        memRemarks->setReadOnly(!on);
        tabToExit->setVisible(on);
        if (on) memRemarks->setFocus();
    });
    memRemarks->setTabChangesFocus(true);
    memRemarks->installEventFilter(this);
    // The party code looks up debtors or creditors according to the kind.
    edtArpcode->setLookup([debtor = k.debtor](const QString& typed) {
        return ui::lookupCode(debtor ? 9800000 : 9800050, typed);
    });
    addField(edtArpcode, [this] { return checkParty(); });
    // A blank date takes the program date before the kind's date check runs, so the field never
    // reaches the check empty.
    addField(datDate, [this] {
        if (datDate->isBlank()) datDate->setDate(ProgramDate);
        return CheckCsnDate(kind_, datDate->date());
    });
    addField(edtTranno, [this] { return checkNumber(); });
    addField(memRemarks);
    // The field's lookup replaces the code only when something was chosen, then checks it at once
    // so the party's name and record fill in.
    setLookup(edtArpcode, [this] {
        const QString chosen = ui::lookupCode(CsnKindInfoOf(kind_).debtor ? 9800000 : 9800050, edtArpcode->text());
        if (!chosen.isEmpty()) edtArpcode->setText(chosen);
        checkField(edtArpcode);
    });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return saveDocument(); });
    setRecordTables({CsnKindInfoOf(kind_).header, CsnKindInfoOf(kind_).lines});
    setChangeLevel(ui::FormLevel::Form);
    // After a save while adding, the next document starts from a fresh header with an empty line
    // list.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        newHeader();
        edtArpcode->setFocus();
    });
    // Numbers drawn at save: the field is only shown when numbers are
    // assigned automatically.
    const bool autoOnly = cdata::scalar(S("select autoassignonly from prefer")).toBool();
    // Creditors' receipts keep a typed number even under automatic numbering; for every other kind
    // the field is locked, and a new document shows *AA* beside it until the save draws its
    // number.
    if (autoOnly && kind_ != CsnKind::CreditorReceipt) {
        edtTranno->setEnabled(false);
        // numberStyle_ stays empty without automatic numbering, so newHeader then clears any style
        // a save left behind.
        numberStyle_ = S("font-weight: bold; color: navy;");
        edtTranno->setStyleSheet(numberStyle_);
        if (mode == ui::FormMode::Adding) lblNumber->setText(S("*AA*"));
    }
    setTitle(CsnKindInfoOf(kind_).debtor ? S("Debtor Consignment ") + k.docWord
                                         : S("Creditor Consignment ") + k.docWord);
    // setMode receives the forced display for creditors' sales, while mode itself keeps what the
    // Tag asked for.
    setMode(display ? ui::FormMode::Displaying : mode);
    if (mode == ui::FormMode::Adding) {
        newHeader();
    } else {
        db::Query& q = listOf(kind_);
        // With an inactive or empty list the record is 0, and the header and lines are read for
        // record 0.
        const qint64 rec = q.active() && !q.isEmpty() ? q.fieldByName(S("record")).asInteger() : 0;
        header_ = ReadCsnHeader(kind_, rec);
        lines_ = ReadCsnLines(kind_, rec);
        showHeader();
    }
    if (display) {
        // While displaying, the header fields cannot be edited.
        head->setEnabled(false);
        // Pages through the manager's rows, each with its own lines.
        dbNav->showRows(&listOf(kind_), [this] {
            db::Query& q = listOf(kind_);
            const qint64 rec = q.active() && !q.isEmpty() ? q.fieldByName(S("record")).asInteger() : 0;
            header_ = ReadCsnHeader(kind_, rec);
            lines_ = ReadCsnLines(kind_, rec);
            showHeader();
            setFieldsChanged(false);
        });
    }
    // The fields filled above are not a user's change, so the changed flag is cleared last.
    setFieldsChanged(false);
    resize(720, 520);
    edtArpcode->setFocus();
}

TfrmCsndet::~TfrmCsndet()
{
    // Closes the preferences query only if the constructor opened it.
    if (openedPrefer_) dtaQry3->qryPrefer.close();
}

bool TfrmCsndet::eventFilter(QObject* Watched, QEvent* Event)
{
    // Leaving the remarks ends their change.
    if (Watched == memRemarks && Event->type() == QEvent::FocusOut) chkRemarks->setChecked(false);
    // The base class still receives every event, the remarks' focus-out included.
    return ui::DetailForm::eventFilter(Watched, Event);
}

int TfrmCsndet::currentLine() const
{
    const int row = lines->grid()->currentRow();
    // Returns -1 when there is no current row or when the grid's row lies past the end of lines_.
    return row >= 0 && row < lines_.size() ? row : -1;
}

void TfrmCsndet::newHeader()
{
    // Unsaved documents carry a negative record: a non-negative session counter is reset to -1
    // first, so every new header gets a negative record.
    if (SessionTempRecNo >= 0) SessionTempRecNo = -1;
    header_ = CsnHeader();
    header_.record = SessionTempRecNo;
    header_.date = ProgramDate;
    lines_.clear();
    // Resetting the number field's style drops the lime of a number drawn by the previous save.
    edtTranno->setStyleSheet(numberStyle_);
    showHeader();
    // For creditors' receipts the number is checked at once, as the document begins.
    if (kind_ == CsnKind::CreditorReceipt) checkField(edtTranno);
}

void TfrmCsndet::showHeader()
{
    edtArpcode->setText(header_.arpcode);
    lblArpname->setText(header_.arpname);
    datDate->setDate(header_.date);
    edtTranno->setText(header_.tranno);
    lblInvno->setText(header_.invno);
    memRemarks->setPlainText(header_.remarks);
    refillLines();
}

void TfrmCsndet::refillLines()
{
    // The model is resized to lines_ before the rows are rewritten, so lines deleted from lines_
    // also leave the grid.
    model_->setRowCount(static_cast<int>(lines_.size()));
    for (int r = 0; r < lines_.size(); ++r) {
        const CsnLine& l = lines_[r];
        model_->setData(model_->index(r, 0), l.code);
        model_->setData(model_->index(r, 1), l.maindesc);
        model_->setData(model_->index(r, 2), FormatFloat(S("#,0.00;-#,0.00"), l.qty));
        model_->setData(model_->index(r, 3), l.csnno);
    }
    // The current line's message, as the save's check left it.
    const int row = currentLine();
    lblValerror->setText(row >= 0 ? lines_[row].valerror : QString());
}

QString TfrmCsndet::checkParty()
{
    // An empty string means the code passed; on success the party's record, code and name go into
    // header_, where the save and the line form's consignment lookups read them.
    const QString code = edtArpcode->text().trimmed();
    if (code.isEmpty()) return S("Field cannot be blank");
    const CsnParty p = FindCsnParty(kind_, code);
    if (p.record <= 0) return S("Code is not valid");
    header_.arprecno = p.record;
    header_.arpcode = p.code;
    header_.arpname = p.name;
    lblArpname->setText(p.name);
    return QString();
}

QString TfrmCsndet::checkNumber()
{
    // The number is upper-cased in the field itself; the check also gets the header's record and
    // whether a new document is being added.
    edtTranno->setText(edtTranno->text().toUpper());
    return CheckCsnNumber(kind_, edtTranno->text().trimmed(), header_.record, adding());
}

void TfrmCsndet::openLine(int Code)
{
    // The line form edits lines_ directly; afterwards the grid is refilled to show whatever it
    // stored.
    OpenHanded(S("TfrmCsndet2"), Code, [&] { return std::make_unique<TfrmCsndet2>(Code, this, this); });
    refillLines();
}

void TfrmCsndet::deleteLine()
{
    const int row = currentLine();
    if (row < 0) return;
    // Deleting only removes the line from lines_; nothing is written until the document is saved.
    if (!ui::askYesNo(S("Are you sure you want to delete this body item?"), false, S("Confirm"))) return;
    lines_.removeAt(row);
    setFieldsChanged(true);
    refillLines();
}

void TfrmCsndet::getAll()
{
    // Get All needs a valid party, since the open consignment lines are fetched for
    // header_.arprecno; the window is disabled while they are appended to lines_.
    if (!checkField(edtArpcode)) return;
    setEnabled(false);
    const int added = AddAllOpenConsignmentLines(kind_, header_.arprecno, header_.record, lines_);
    setEnabled(true);
    refillLines();
    // Finding no lines is a warning and leaves the document unchanged; otherwise the count is
    // reported and the document is marked changed.
    if (added == 0) {
        ui::showWarning(GetAllMessage(kind_, added));
        return;
    }
    ui::showInformation(GetAllMessage(kind_, added));
    setFieldsChanged(true);
}

bool TfrmCsndet::saveDocument()
{
    // The save runs on this thread: each step is painted as it begins.
    ui::ProgressView progress(StatusBar1, 0);
    progress.step(S("Validating Details..."));
    // Both checks run before anything is written: quantities yield an error count, repeated stock
    // lines yield a refusal, and refillLines shows the messages either check left on the lines.
    const int errors = CheckConsignmentQuantities(kind_, header_.record, lines_);
    // Lines repeating a stock are marked and refused by name.
    QString refusal = MarkDuplicateCsnLines(kind_, lines_);
    refillLines();
    // A duplicate refusal takes precedence; otherwise the line count and the quantity errors
    // decide, and any refusal keeps the form open with the grid focused.
    if (refusal.isEmpty()) refusal = CsnSaveRefusal(static_cast<int>(lines_.size()), errors);
    if (!refusal.isEmpty()) {
        progress.clear();
        ui::showWarning(refusal);
        lines->grid()->setFocus();
        return false;
    }
    progress.step(S("Preparing To Save..."));
    // Only the date, number and remarks are read from the fields here; the party was put into
    // header_ by checkParty.
    header_.date = datDate->date();
    header_.tranno = edtTranno->text().trimmed();
    header_.remarks = memRemarks->toPlainText();
    CsnSaveResult r;
    // Handlers are tried in order, so any of these refusal types that derives from std::exception
    // has to stay above the last handler.
    try {
        r = SaveConsignmentDocument(kind_, header_, lines_, adding(), progress);
    } catch (const db::Error&) {
        progress.step(S("Error Encountered"));
        ShowSaveFailure(std::current_exception(), S("SaveConsignmentDocument"),
                        S("This record could not be saved at this time. Please try again later."));
        edtArpcode->setFocus();
        return false;
    } catch (const CsnSoldLinesRefusal& e) {
        // What an invoice or the numbering stands on; the lines stay as typed.
        progress.step(S("Error Encountered"));
        ui::showWarning(e.why);
        lines->grid()->setFocus();
        return false;
    } catch (const SaveRefusal& e) {
        // A date in a closed period, judged again by the save.
        progress.step(S("Error Encountered"));
        markField(datDate, false, e.why);
        ui::showWarning(e.why);
        return false;
    } catch (const std::exception& e) {
        // A typed number taken meanwhile.
        progress.step(S("Error Encountered"));
        markField(edtTranno, false, QString::fromLocal8Bit(e.what()));
        return false;
    }
    progress.step(S("Save Completed"));
    // The saved record goes into its Settings slot, and the field then shows the number returned
    // by the save, which is the drawn one when numberAssigned is set.
    Settings[slot::SavedRecNo] = r.record;
    edtTranno->setText(r.number);
    if (r.numberAssigned) {
        // A drawn number shows in lime until the next document begins.
        edtTranno->setStyleSheet(numberStyle_ + S("background-color: lime;"));
        const QString word = kind_ == CsnKind::DebtorSale ? S("sale") : S("return");
        ShowSaved(r.notDurable, S("Consignment ") + word + S(" number assigned successfully"));
    } else {
        ShowSaved(r.notDurable);
    }
    // Returning true reports to the save handler that the document was written.
    return true;
}
