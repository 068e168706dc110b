/*
 * Runs the cheque-writing window. The user picks a bank, the next cheque number and an optional
 * cheque date, ticks rows of that bank's list, and prints them either to the screen as a test or
 * one by one to the printer. rows_ is the working list: after each change showRows rebuilds the
 * grid from it and RecalcChequeTotals refreshes the count, amount to pay and shortfall, while
 * filling_ stops grid signals during rebuilds. Manual entries are added and changed through
 * TfrmManchq, which reaches rows_ through its static target, set only around the call. A printer
 * run goes through WriteCheques, which asks TfrmChqform about each cheque and prints it with
 * printRows. Each field keeps its validity in a dynamic property, and the count of invalid fields
 * enables Write, Add and Change.
 */
#include "ledger/forms/frmprnchq.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "ledger/forms/frmchqform.h"
#include "ledger/forms/frmmanchq.h"
#include "platform/report/designer.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/progressview.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/reportdialogs.h"
#include "services/saveoutcome.h"
#include "platform/ui/widgets/figures.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Lookup codes that the F2 shortcuts pass to ShowLookup for the bank and the cheque number.
constexpr int BankLookup = 9000290;
constexpr int NumberLookup = 9000295;
// Access codes checked with CheckModuleAccess before deleting a manual row and before opening the
// designer.
constexpr int DeleteCode = 2003050;
constexpr int FormatCode = 5000055;
// Grid column holding the tick box; showRows, the itemChanged handler and setWrite all rely on it.
constexpr int WriteColumn = 6;
// Dynamic property set by setInvalid and counted by invalidCount.
const char* InvalidProperty = "chqInvalid";

QString amount(double v) { return FormatFloat(S("#,0.00"), v); }

// Yellow for a shortfall or negative balance, lime otherwise; used for the bank balance and the
// Ex./Short figure.
QString colour(bool Short) { return Short ? S("background-color: yellow;") : S("background-color: lime;"); }

}  // namespace

// The rows a cheque prints, with the texts the cheque shows beside the
// list's own columns.
class ChequeListPipeline : public report::Pipeline {
public:
    ChequeListPipeline() : report::Pipeline(S("pDbwchq")) {}

    // Stores its own copy of the rows, so changes to the window's list after this call do not
    // alter what is printing.
    void set(const QList<ChequeRow>& Rows, const ChequeBank& Bank, const QString& Number)
    {
        rows_ = Rows;
        bank_ = Bank;
        number_ = Number;
    }
    // Rewinds to the first row; query parameters are ignored.
    void open(const QVariantMap& = {}) override { at_ = 0; }
    bool eof() const override { return at_ >= rows_.size(); }
    void next() override { ++at_; }
    QVariant value(const QString& field) const override
    {
        // Past the last row, every field reads as a null value.
        if (eof()) return {};
        const ChequeRow& r = rows_.at(at_);
        // Field names match in any case, so "Payee" and "payee" give the same value.
        const QString f = field.toLower();
        if (f == S("batchid")) return r.batchid;
        if (f == S("record")) return r.record;
        if (f == S("trandate")) return r.trandate;
        if (f == S("tranno")) return r.tranno;
        if (f == S("desc")) return r.desc;
        if (f == S("addref")) return r.addref;
        if (f == S("glrecno")) return r.glrecno;
        if (f == S("credit")) return r.credit;
        if (f == S("payee")) return r.payee;
        if (f == S("printchq")) return r.printchq;
        if (f == S("amtinwords1")) return r.amtinwords1;
        if (f == S("amtinwords2")) return r.amtinwords2;
        if (f == S("manual")) return r.manual;
        if (f == S("payee1")) return r.payee1;
        if (f == S("payee2")) return r.payee2;
        if (f == S("chqdate")) return r.chqdate;
        if (f == S("batchrecno")) return r.batchrecno;
        if (f == S("cwbankrecno")) return r.cwbankrecno;
        if (f == S("bankname")) return bank_.bankname;
        if (f == S("bankaddress")) return bank_.bankaddress;
        // The derived fields come after the row and bank columns: the formatted credit between
        // asterisks, and digit strings from the cheque date, the cheque number given to set and
        // the bank's account number. An unknown name returns a null value.
        if (f == S("amount")) return S("** ") + amount(r.credit) + S(" **");
        if (f == S("datedigits")) return r.chqdate.isValid() ? ChequeDateDigits(r.chqdate) : QString();
        if (f == S("chqdigits")) return ChequeNumberDigits(number_);
        if (f == S("acnodigits")) return ChequeAccountDigits(bank_.bankacno);
        return {};
    }

private:
    QList<ChequeRow> rows_;
    ChequeBank bank_;
    QString number_;
    qsizetype at_ = 0;
};

TfrmPrnchq::TfrmPrnchq(QWidget* parent) : ui::Dialog(parent), pipeline_(std::make_unique<ChequeListPipeline>())
{
    setObjectName(S("frmPrnchq"));
    setWindowTitle(S("Write Cheques"));
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(S(text), this);
        l->setBuddy(buddy);
        return l;
    };
    edtGlcode_ = new ui::CodeEdit(this);
    edtGlcode_->setObjectName(S("edtGlcode"));
    edtGlcode_->setMaxLength(20);
    staGlname_ = new QLabel(this);
    staGlname_->setObjectName(S("staGlname"));
    staGlname_->setMinimumWidth(260);
    edtNextchqno_ = new QLineEdit(this);
    edtNextchqno_->setObjectName(S("edtNextchqno"));
    edtNextchqno_->setMaxLength(6);
    staBankbal_ = new QLabel(this);
    staBankbal_->setObjectName(S("staBankbal"));
    staBankbal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    staBankbal_->setMinimumWidth(120);
    auto* bankBox = new QGroupBox(S("Bank Details"), this);
    auto* bankGrid = new QGridLayout(bankBox);
    bankGrid->addWidget(label("&Bank Code (F2):", edtGlcode_), 0, 0);
    bankGrid->addWidget(edtGlcode_, 0, 1);
    bankGrid->addWidget(staGlname_, 0, 2, 1, 2);
    bankGrid->addWidget(label("&Next Chq. No. (F2):", edtNextchqno_), 1, 0);
    bankGrid->addWidget(edtNextchqno_, 1, 1);
    bankGrid->addWidget(new QLabel(S("Current Balance:"), this), 1, 2, Qt::AlignRight);
    bankGrid->addWidget(staBankbal_, 1, 3);

    // Eight columns; the hidden last one holds the manual flag as "True" or "False".
    grid_ = new QTableWidget(0, 8, this);
    grid_->setObjectName(S("grdTransactions"));
    grid_->setHorizontalHeaderLabels({S("Batch ID"), S("Tran. No."), S("Date"), S("Payee"), S("Amount"),
                                      S("Cheque No."), S("Write"), S("manual")});
    grid_->setColumnHidden(7, true);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setMinimumSize(720, 260);
    const int widths[] = {80, 80, 85, 220, 100, 100, 50};
    // Widths for the seven visible columns only; the hidden column keeps its default width.
    for (int c = 0; c < 7; ++c) grid_->setColumnWidth(c, widths[c]);
    ui::fitFigureColumn(grid_, 4, S("#,0.00"));
    // eventFilter turns Delete on the grid into cmdDeleteClick and Escape into closing the window.
    grid_->installEventFilter(this);
    auto* gridLabel = label("&Transactions:", grid_);

    lblTotal_ = new QLabel(this);
    lblTotal_->setObjectName(S("lblTotal"));
    lbl2pay_ = new QLabel(this);
    lbl2pay_->setObjectName(S("lbl2pay"));
    lblDiff_ = new QLabel(this);
    lblDiff_->setObjectName(S("lblDiff"));
    for (QLabel* l : {lbl2pay_, lblDiff_}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
    }
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(S("Count"), this));
    totals->addWidget(lblTotal_);
    totals->addStretch();
    totals->addWidget(new QLabel(S("To Pay"), this));
    totals->addWidget(lbl2pay_);
    totals->addWidget(new QLabel(S("Ex./Short"), this));
    totals->addWidget(lblDiff_);

    chkUsedate_ = new QCheckBox(S("&Use This Date For Cheques ==>"), this);
    chkUsedate_->setObjectName(S("chkUsedate"));
    datChqdate_ = new ui::DateEdit(this);
    datChqdate_->setObjectName(S("datChqdate"));
    // Stays disabled until chkUsedate is ticked; the toggle handler below enables it and moves
    // focus there.
    datChqdate_->setEnabled(false);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(chkUsedate_);
    dateRow->addWidget(datChqdate_);
    dateRow->addStretch();

    grpOutput_ = new QGroupBox(this);
    grpOutput_->setObjectName(S("grpOutput"));
    rbScreen_ = new QRadioButton(S("&Screen (test)"), grpOutput_);
    rbPrinter_ = new QRadioButton(S("&Printer"), grpOutput_);
    rbScreen_->setChecked(true);
    auto* outLayout = new QHBoxLayout(grpOutput_);
    outLayout->addWidget(rbScreen_);
    outLayout->addWidget(rbPrinter_);
    outLayout->addStretch();

    cmdAll_ = new QPushButton(S("A&ll"), this);
    cmdNone_ = new QPushButton(S("&None"), this);
    cmdAdd_ = new QPushButton(S("&Add"), this);
    cmdChange_ = new QPushButton(S("&Change"), this);
    cmdDelete_ = new QPushButton(S("De&lete"), this);
    cmdFormat_ = new QPushButton(S("For&mat"), this);
    cmdOK_ = new QPushButton(S("&Write"), this);
    cmdClose_ = new QPushButton(S("Close"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAll_, cmdNone_, cmdAdd_, cmdChange_, cmdDelete_, cmdFormat_, cmdOK_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdClose_);

    const ui::StatusLine status = ui::makeStatusLine(this, S("Ready"));
    statusText_ = status.text;
    gauge_ = status.gauge;
    auto* left = new QVBoxLayout;
    left->addWidget(bankBox);
    left->addWidget(gridLabel);
    left->addWidget(grid_, 1);
    left->addLayout(totals);
    left->addLayout(dateRow);
    left->addWidget(grpOutput_);
    left->addLayout(status.row);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left, 1);
    outer->addLayout(buttons);

    connect(edtGlcode_, &QLineEdit::editingFinished, this, &TfrmPrnchq::edtGlcodeExit);
    connect(edtNextchqno_, &QLineEdit::editingFinished, this, &TfrmPrnchq::edtNextchqnoExit);
    connect(datChqdate_, &QLineEdit::editingFinished, this, &TfrmPrnchq::datChqdateExit);
    connect(chkUsedate_, &QCheckBox::toggled, this, [this](bool on) {
        datChqdate_->setEnabled(on);
        if (on) datChqdate_->setFocus();
    });
    connect(cmdAll_, &QPushButton::clicked, this, &TfrmPrnchq::cmdAllClick);
    connect(cmdNone_, &QPushButton::clicked, this, &TfrmPrnchq::cmdNoneClick);
    connect(cmdAdd_, &QPushButton::clicked, this, &TfrmPrnchq::cmdAddClick);
    connect(cmdChange_, &QPushButton::clicked, this, &TfrmPrnchq::cmdChangeClick);
    connect(cmdDelete_, &QPushButton::clicked, this, &TfrmPrnchq::cmdDeleteClick);
    connect(cmdFormat_, &QPushButton::clicked, this, &TfrmPrnchq::cmdFormatClick);
    connect(cmdOK_, &QPushButton::clicked, this, &TfrmPrnchq::cmdOKClick);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Only tick changes the user makes reach setWrite; changes made by showRows or setWrite
        // run while filling_ is set, and other columns are ignored.
        if (filling_ || item->column() != WriteColumn) return;
        setWrite(item->row(), item->checkState() == Qt::Checked);
    });
    // Double-click acts like Change, which ignores anything but unnumbered manual rows.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { cmdChangeClick(); });
    const auto lookup = [this](QLineEdit* Edit, int Code, void (TfrmPrnchq::*Exit)()) {
        auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), Edit, nullptr, nullptr, Qt::WidgetShortcut);
        connect(f2, &QShortcut::activated, this, [this, Edit, Code, Exit] {
            // The field's current text goes to the lookup through HelpSelection. The result slot
            // is preset to 2, and only a result of 1 after ShowLookup takes the selection and
            // reruns the field's exit check. HelpSelection is cleared afterwards so it does not
            // carry into the next lookup.
            HelpSelection = Edit->text();
            Settings[slot::DialogResult] = 2;
            ShowLookup(Code);
            if (Settings[slot::DialogResult].toInt() == 1) {
                Edit->setText(HelpSelection);
                (this->*Exit)();
            }
            HelpSelection.clear();
        });
    };
    lookup(edtGlcode_, BankLookup, &TfrmPrnchq::edtGlcodeExit);
    lookup(edtNextchqno_, NumberLookup, &TfrmPrnchq::edtNextchqnoExit);

    // Opening: the default template, an empty list, the program date.
    Settings[slot::ChequeGLCode] = QString();
    templateName_ = S("chqBank.rtm");
    report_.setPipeline(pipeline_.get());
    datChqdate_->setDate(ProgramDate);
    edtGlcodeExit();
    grpOutput_->setTitle(ReportOutputCaption(templateName_));
    cmdFormat_->setVisible(FormatAccessGranted);
    edtGlcode_->setFocus();
}

TfrmPrnchq::~TfrmPrnchq() = default;

bool TfrmPrnchq::loadTemplate()
{
    return LoadDialogTemplate(report_, templateName_);
}

void TfrmPrnchq::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A template that cannot be loaded closes the form once it is up.
    if (!closed_ && !loadTemplate()) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TfrmPrnchq::setInvalid(QWidget* Field, const QString& Message)
{
    Field->setProperty(InvalidProperty, !Message.isEmpty());
    Field->setToolTip(Message);
    Field->setStyleSheet(Message.isEmpty() ? QString() : S("background-color: yellow;"));
    updateActions();
}

int TfrmPrnchq::invalidCount() const
{
    int n = 0;
    for (const QWidget* w : {static_cast<QWidget*>(edtGlcode_), static_cast<QWidget*>(edtNextchqno_),
                             static_cast<QWidget*>(datChqdate_)})
        if (w->property(InvalidProperty).toBool()) ++n;
    return n;
}

void TfrmPrnchq::updateActions()
{
    const bool ok = invalidCount() == 0;
    cmdOK_->setEnabled(ok);
    cmdAdd_->setEnabled(ok);
    cmdChange_->setEnabled(ok);
}

void TfrmPrnchq::edtGlcodeExit()
{
    QString error;
    const QString code = edtGlcode_->text();
    bank_ = FindChequeBank(code, &error);
    if (error.isEmpty()) {
        staGlname_->setText(bank_.bankname);
        edtNextchqno_->setText(LowestUnusedCheque(bank_.record));
        Settings[slot::ChequeGLCode] = bank_.chqprefix;
        const QString wanted = ChequeTemplateName(bank_);
        // A bank whose own template is missing gets a copy of "chqbank.rtm" in DataDir. The
        // existence check is repeated because the copy can fail, and then the window warns and
        // closes itself through a queued reject.
        if (!QFile::exists(ReportTemplatePath(wanted))) {
            const QString source = ReportTemplatePath(S("chqbank.rtm"));
            QFile::copy(source, DataDir + QLatin1Char('/') + wanted);
        }
        if (!QFile::exists(ReportTemplatePath(wanted))) {
            ui::showWarning(S("Unable to create file ") + wanted.toUpper());
            closed_ = true;
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        templateName_ = wanted;
        grpOutput_->setTitle(ReportOutputCaption(templateName_));
        // Before the window is shown, showEvent does the load; once it is visible, the new bank's
        // template is loaded here.
        if (isVisible() && !loadTemplate()) {
            closed_ = true;
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
    } else {
        // With an invalid code, the balance and list below still reload from whatever
        // FindChequeBank returned.
        staGlname_->setText(S("Code not valid"));
        edtNextchqno_->clear();
    }
    // The previous list is kept so that CarryOverCheques can merge it with the new bank's list.
    const QList<ChequeRow> old = rows_;
    balance_ = ChequeBankBalance(bank_.glrecno);
    staBankbal_->setText(amount(balance_));
    staBankbal_->setStyleSheet(colour(balance_ < 0.0));
    // Cleared back to -1 by done when the window closes.
    Settings[slot::ChosenRecNo] = bank_.record;
    QList<ChequeRow> fresh = LoadChequeList(bank_.glrecno);
    // A change of bank keeps the manual rows and the ticks of rows listed for
    // both banks.
    rows_ = listOpen_ ? CarryOverCheques(old, fresh, bank_.record) : fresh;
    listOpen_ = true;
    showRows();
    RecalcChequeTotals();
    // The code field's mark is set after the list reloads. The number is rechecked only for a
    // valid bank; otherwise the field is cleared and keeps its previous mark.
    setInvalid(edtGlcode_, error);
    if (error.isEmpty()) edtNextchqnoExit();
}

void TfrmPrnchq::edtNextchqnoExit()
{
    const QString n = edtNextchqno_->text();
    QString error;
    if (n.isEmpty()) error = S("Field cannot be blank");
    else if (n.size() != 6 || !IsDigits(n)) error = S("Cheque number must contain 6 digits");
    setInvalid(edtNextchqno_, error);
}

void TfrmPrnchq::datChqdateExit()
{
    // A blank or invalid date becomes the program date before the lock check, so the field never
    // stays empty.
    if (datChqdate_->isBlank() || !datChqdate_->date().isValid()) datChqdate_->setDate(ProgramDate);
    QString error;
    if (Settings[slot::GstLockOn].toBool()) {
        const QDate lock = Settings[slot::GstLockDate].toDate();
        // With the lock on, a date equal to the lock date fails as well, because the test is <=.
        if (datChqdate_->date() <= lock) error = S("Date must be after the last GST ending tax period of ") + DateToStr(lock);
    }
    setInvalid(datChqdate_, error);
}

void TfrmPrnchq::showRows()
{
    // Set during the rebuild so that creating items does not trigger setWrite through itemChanged.
    filling_ = true;
    const int current = grid_->currentRow();
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const ChequeRow& r = rows_.at(i);
        // Column 5 shows addref, the cheque number a row already has; column 6 has no text and
        // holds the tick.
        const QStringList texts = {r.batchid, r.tranno, DateToStr(r.trandate), r.payee, amount(r.credit), r.addref,
                                   QString(), r.manual ? S("True") : S("False")};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts.at(c));
            if (c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == WriteColumn) {
                item->setCheckState(r.printchq ? Qt::Checked : Qt::Unchecked);
                // A row that already has a cheque number gets no user-checkable flag, so its tick
                // cannot change.
                item->setFlags(r.addref.isEmpty() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                                  : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            // Manual rows stand out from the transactions.
            if (r.manual) item->setBackground(QColor(0xE0, 0xF0, 0xFF));
            grid_->setItem(i, c, item);
        }
    }
    // The previous current row is kept within the new size: row 5 in a list now 3 rows long
    // becomes row 2, and no current row (-1) becomes row 0.
    if (!rows_.isEmpty()) grid_->selectRow(std::clamp(current, 0, static_cast<int>(rows_.size()) - 1));
    filling_ = false;
}

void TfrmPrnchq::RecalcChequeTotals()
{
    // The leading :: calls the free function of the same name, not this member.
    const ChequeTotals t = ::RecalcChequeTotals(rows_, balance_);
    lblTotal_->setText(t.countText());
    lbl2pay_->setText(amount(t.toPay));
    lblDiff_->setText(amount(t.difference));
    lblDiff_->setStyleSheet(colour(t.shortfall));
}

void TfrmPrnchq::setWrite(int Row, bool Write)
{
    // Rows out of range or already numbered are ignored, matching the flags showRows sets.
    if (Row < 0 || Row >= rows_.size() || !rows_.at(Row).addref.isEmpty()) return;
    rows_[Row].printchq = Write;
    if (!filling_) {
        // filling_ is set around the grid update so the resulting itemChanged does not call
        // setWrite again.
        filling_ = true;
        grid_->item(Row, WriteColumn)->setCheckState(Write ? Qt::Checked : Qt::Unchecked);
        filling_ = false;
    }
    RecalcChequeTotals();
}

void TfrmPrnchq::cmdAllClick()
{
    // All and None, like setWrite, leave the tick on numbered rows unchanged.
    for (ChequeRow& r : rows_)
        if (r.addref.isEmpty()) r.printchq = true;
    showRows();
    RecalcChequeTotals();
}

void TfrmPrnchq::cmdNoneClick()
{
    for (ChequeRow& r : rows_)
        if (r.addref.isEmpty()) r.printchq = false;
    showRows();
    RecalcChequeTotals();
}

void TfrmPrnchq::cmdAddClick()
{
    if (!cmdOK_->isEnabled() || !CheckModuleAccess(TfrmManchq::AddCode)) return;
    // A row of -1 asks for a new entry. The target is cleared as soon as OpenWindow returns, and
    // the grid and totals are rebuilt from whatever the form put in rows_.
    TfrmManchq::target = {&rows_, -1, bank_.record};
    ui::OpenWindow(S("TfrmManchq"), TfrmManchq::AddCode);
    TfrmManchq::target = {};
    showRows();
    RecalcChequeTotals();
}

void TfrmPrnchq::cmdChangeClick()
{
    const int row = grid_->currentRow();
    // Only a manual row without a cheque number can be changed; Write being disabled also blocks
    // it, as for Add.
    if (!cmdOK_->isEnabled() || row < 0 || row >= rows_.size() || !rows_.at(row).manual ||
        !rows_.at(row).addref.isEmpty())
        return;
    if (!CheckModuleAccess(TfrmManchq::ChangeCode)) return;
    TfrmManchq::target = {&rows_, row, bank_.record};
    ui::OpenWindow(S("TfrmManchq"), TfrmManchq::ChangeCode);
    TfrmManchq::target = {};
    showRows();
    RecalcChequeTotals();
}

void TfrmPrnchq::cmdDeleteClick()
{
    const int row = grid_->currentRow();
    // Only manual rows can be deleted; other rows are never removed from the list here.
    if (row < 0 || row >= rows_.size() || !rows_.at(row).manual) return;
    if (!CheckModuleAccess(DeleteCode)) return;
    if (!ui::askYesNo(S("Are you sure you want to delete this transaction?"), false, S("Confirm"))) return;
    rows_.removeAt(row);
    showRows();
    RecalcChequeTotals();
}

void TfrmPrnchq::cmdFormatClick()
{
    if (!cmdOK_->isEnabled() || !CheckModuleAccess(FormatCode)) return;
    WriteUserLog(S("Change Cheque Format"), S("CHGCHQFORM"), QString());
    try {
        // The pipeline is filled first so the designer works on the current list, bank and number.
        pipeline_->set(rows_, bank_, edtNextchqno_->text());
        if (!LoadReportTemplate(report_, templateName_, true)) return;
        report::Designer ppDesigner;
        ppDesigner.setCaption(S("VELTA Ledgro+ Report Writer"));
        ppDesigner.setReport(&report_);
        ppDesigner.showModal();
    } catch (const std::exception& e) {
        ui::showError(QString::fromUtf8(e.what()));
    }
}

ChequePrint TfrmPrnchq::printRows(const QList<ChequeRow>& Rows, const QString& Number, bool Printer)
{
    pipeline_->set(Rows, bank_, Number);
    // Left on after printing; cmdOKClick turns it off once the whole run ends.
    Settings[slot::ReportFollowUp] = true;
    try {
        report::RunResult result;
        if (device_) {
            result = report_.printTo(*device_);
        } else {
            report_.setDeviceType(Printer ? S("Printer") : S("Screen"));
            // The system's print dialog picks the printer or a PDF file, so
            // a cheque can be written where no printer is ready; cancelling
            // it prints nothing and records nothing.
            report_.setShowPrintDialog(Printer);
            report_.setShowCancelDialog(!Printer);
            result = report_.print();
        }
        // A cancelled run maps to Cancelled and any other finish to Printed; an exception shows
        // its message and gives Failed.
        return result.cancelled ? ChequePrint::Cancelled : ChequePrint::Printed;
    } catch (const std::exception& e) {
        ui::showError(QString::fromUtf8(e.what()));
        return ChequePrint::Failed;
    }
}

void TfrmPrnchq::setBusy(bool Busy)
{
    // Disables the whole window; leaving busy removes every stacked override cursor, not just one.
    setEnabled(!Busy);
    if (Busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TfrmPrnchq::cmdOKClick()
{
    if (!cmdOK_->isEnabled()) return;
    // The free function counts the ticked rows; with none, the run stops before anything is
    // prepared.
    if (::RecalcChequeTotals(rows_, balance_).count < 1) {
        ui::showError(S("No transactions available/selected for cheque writing"));
        return;
    }
    // Only the printer run asks for confirmation; a screen test prints without asking.
    const bool printer = rbPrinter_->isChecked();
    if (printer && !ui::askYesNo(S("Have you checked that the bank code, next cheque number, bank balance and date "
                                   "choice are correct?"),
                                 false, S("Confirm")))
        return;
    setBusy(true);
    ui::ProgressView progress(statusText_, gauge_);
    const int current = grid_->currentRow();
    const QString code = edtGlcode_->text();
    const QString next = edtNextchqno_->text();
    // The bank is read again from the code field, without an error text, so the run uses the bank
    // currently named there.
    bank_ = FindChequeBank(code);
    PrepareChequeRows(rows_, bank_, chkUsedate_->isChecked(), datChqdate_->date(), progress);
    progress.step(S("Printing ..."));
    if (loadTemplate()) {
        // A screen test prints the pending rows together under the typed next number after logging
        // them; the next-number field stays as it was.
        if (!printer) {
            QList<ChequeRow> pending;
            for (const ChequeRow& r : rows_)
                if (r.pending()) pending << r;
            LogScreenCheques(code, next);
            printRows(pending, next, false);
        } else {
            // The window stays up (disabled) under the cheque window: hiding
            // a modal dialog ends it, and a run that stops on a failed print
            // must leave the list as the user made it.
            ChequeRunResult run;
            {
                TfrmChqform::Cheque cheque;
                cheque.bank = bank_;
                // The lambda fills the shared cheque record and exposes it through
                // TfrmChqform::current only while the window is open. ModalOk maps to Write,
                // Skipped to Skip, and any other answer to Cancel.
                const auto ask = [&](const ChequeRow& Row, const QString& Number, const ChequeWriter& Write) {
                    cheque.row = Row;
                    cheque.number = Number;
                    cheque.write = Write;
                    Settings[slot::ChequeText] = Number;
                    TfrmChqform::current = &cheque;
                    const int answer = ui::OpenWindow(S("TfrmChqform"));
                    TfrmChqform::current = nullptr;
                    return answer == ui::ModalOk           ? ChequeChoice::Write
                           : answer == TfrmChqform::Skipped ? ChequeChoice::Skip
                                                            : ChequeChoice::Cancel;
                };
                const auto print = [&](const ChequeRow& Row) {
                    // The cheque number is the last space-separated word of the row's addref; for
                    // "CHQ 000123" that is "000123".
                    return printRows({Row}, Row.addref.section(QLatin1Char(' '), -1), true);
                };
                run = WriteCheques(rows_, bank_, code, next, ask, print);
            }
            // The cheques written are stored, whatever stopped the run.
            ShowSaved(run.notDurable);
            // An error takes precedence over a warning, and at most one of them is shown.
            if (!run.error.isEmpty()) ui::showError(run.error);
            else if (!run.warning.isEmpty()) ui::showWarning(run.warning);
            // The next free number is recomputed from the bank's record and the number the run
            // started from, then validated.
            edtNextchqno_->setText(LowestUnusedCheque(bank_.record, next));
            edtNextchqnoExit();
        }
    }
    // Runs after every path, including a failed template load: reset progress, turn off report
    // follow-up, refill the pipeline from the full list, and re-enable the window before
    // rebuilding the grid.
    progress.clear();
    progress.step(S("Ready"));
    Settings[slot::ReportFollowUp] = false;
    pipeline_->set(rows_, bank_, edtNextchqno_->text());
    setBusy(false);
    showRows();
    // The row that was current before the run is reselected if it is still in range.
    if (current >= 0 && current < rows_.size()) grid_->selectRow(current);
    RecalcChequeTotals();
    edtGlcode_->setFocus();
}

bool TfrmPrnchq::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == grid_ && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // Delete follows cmdDeleteClick's rules; Escape closes the window. Both keys are consumed.
        if (key->key() == Qt::Key_Delete) {
            cmdDeleteClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmPrnchq::keyPressEvent(QKeyEvent* Event)
{
    // Shift with the chosen function key asks for report-format access.
    const int hotKey = DesignerHotKey(cdata::scalar(S("select key4rep from prefer")).toInt());
    // Only while Write is enabled, so the hot key does nothing while a field is invalid.
    if (cmdOK_->isEnabled() && hotKey != 0 && Event->key() == hotKey && (Event->modifiers() & Qt::ShiftModifier)) {
        if (!FormatAccessGranted) ShowFormatAccess(S("Report Format Access Control"));
        cmdFormat_->setVisible(FormatAccessGranted);
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmPrnchq::done(int Result)
{
    // Clears the chosen record set by edtGlcodeExit. closed_ stops showEvent from loading the
    // template again.
    Settings[slot::ChosenRecNo] = -1;
    closed_ = true;
    QDialog::done(Result);
}
