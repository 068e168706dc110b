/*
 * Adds, changes or displays one GL transaction, or, for tags in the expense-payment range, one
 * expense-claim payment. The header is edited in the fields and the body lines are kept in lines_
 * and shown in a grid. The constructor builds the widgets and registers the field checks, the
 * totals routine and the save routine. It then either starts a blank transaction or loads the
 * record that the caller's list stands on. Line edits run in a separate line window that reads the
 * editing_ state published through OpenGLTranLines; afterwards the grid is refilled and the totals
 * recomputed. Save gathers the fields and lines into a GLTranSave, verifies it and stores it, and
 * after commit the window stands on the stored transaction.
 */
#include "ledger/forms/frmgltrand.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "core/gltypes.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "ledger/forms/frmgltranb.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/batchrules.h"
#include "services/companydata.h"
#include "services/formats.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/postingplan.h"
#include "services/validation.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#define S QStringLiteral

namespace {
// Module codes handed to the line editor's operations, its access check and the lookup.
// ChangeExpensePayment and DisplayExpensePayment also bound the tag range that selects the
// expense-payment window.
constexpr int AddGLTransactionLine = 2008105;
constexpr int ChangeGLTransactionLine = 2008110;
constexpr int DisplayGLTransactionLine = 2008115;
constexpr int DeleteGLTransactionLine = 2008120;
constexpr int ChangeExpensePayment = 2022010;
constexpr int DisplayExpensePayment = 2022015;
constexpr int AddExpensePaymentLine = 2022050;
constexpr int ChangeExpensePaymentLine = 2022055;
constexpr int DisplayExpensePaymentLine = 2022060;
constexpr int DeleteExpensePaymentLine = 2022065;
constexpr int LookupGLCodes = 9000155;

// Fixed two decimals in the English locale, which adds group separators: 1234.5 becomes
// "1,234.50".
QString money(double v)
{
    return QLocale(QLocale::English).toString(v, 'f', 2);
}

// An amount of the line grid: shown with separators, summed as a number.
class MoneyItem : public QStandardItem {
public:
    explicit MoneyItem(double value) : value_(value) { setEditable(false); }
    // DisplayRole gives the formatted text and EditRole the raw double, which the grid's Sum
    // footers add. Any other role falls through to the stored item data.
    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole) return money(value_);
        if (role == Qt::EditRole) return value_;
        return QStandardItem::data(role);
    }

private:
    double value_;
};
}  // namespace

// The tag chooses the tables, the mode and the line-operation codes, so it must be one of the
// module codes the callers use.
TfrmGltrand::TfrmGltrand(int Tag, QWidget* parent) : ui::DocumentForm(parent), tag_(Tag)
{
    setObjectName(S("frmGltrand"));
    resize(820, 560);
    // Expense-claim payments: the same window over `expay` and `expay2`.
    expense_ = Tag >= ChangeExpensePayment && Tag <= DisplayExpensePayment;
    setRecordTables(expense_ ? QStringList{S("expay"), S("expay2")} : QStringList{S("gltran"), S("gltran2")});
    // Only AddGLTransactions adds. ChangeGLTransactions or ChangeExpensePayment changes, and every
    // other tag, including any display code, opens read-only.
    mode_ = Tag == mod::AddGLTransactions                                   ? ui::FormMode::Adding
            : Tag == mod::ChangeGLTransactions || Tag == ChangeExpensePayment ? ui::FormMode::Changing
                                                                             : ui::FormMode::Displaying;
    // The mode word set by the caller picks the title. DRILLDOWN also appends the batch ID taken
    // from the settings.
    const QString word = Settings[slot::ModeWord].toString();
    setTitle(expense_                            ? S("Expense Claim Payments")
             : word == QLatin1String("ASSTRAN") ? S("Asset Transactions")
                                                : S("GL Transactions"));
    if (word == QLatin1String("DRILLDOWN"))
        setTitle(title() + S(" (Batch ID: ") + Settings[slot::BatchId].toString() + S(")"));

    datTrandate = new ui::DateEdit(this);
    datTrandate->setObjectName(S("datTrandate"));
    cboTrantype = new QComboBox(this);
    cboTrantype->setObjectName(S("cboTrantype"));
    // The box shows the description and stores the number.
    for (const db::Row& r : cdata::select(S("select typeno, desc from gltype order by typeno")).rows)
        cboTrantype->addItem(r.value(1).toString(), r.value(0).toString());
    edtTranno = new ui::CodeEdit(this);
    edtTranno->setObjectName(S("edtTranno"));
    edtTranno->setMaxLength(20);
    edtAddref = new QLineEdit(this);
    edtAddref->setObjectName(S("edtAddref"));
    edtAddref->setMaxLength(20);
    edtDesc = new QLineEdit(this);
    edtDesc->setObjectName(S("edtDesc"));
    edtDesc->setMaxLength(50);
    edtPayee = new QLineEdit(this);
    edtPayee->setObjectName(S("edtPayee"));
    edtPayee->setMaxLength(50);
    cboEntrytype = new QComboBox(this);
    cboEntrytype->setObjectName(S("cboEntrytype"));
    // Only the first letter of each entry ('N', 'C' or 'M') is kept in GLEntryMethod and in the
    // saved entrytype. loadTransaction maps those letters back to these indexes, so the order and
    // the initial letters must stay as they are.
    cboEntrytype->addItems({S("Normal"), S("Corresponding"), S("Multi-Journal")});
    edtGlcode = new ui::CodeEdit(this);
    edtGlcode->setObjectName(S("edtGlcode"));
    edtGlcode->setUpperCase(true);
    edtGlname = new QLineEdit(this);
    edtGlname->setObjectName(S("edtGlname"));
    // Filled by code from the chart when the default code is checked; it is never typed in.
    edtGlname->setReadOnly(true);
    edtGlname->setFocusPolicy(Qt::NoFocus);

    auto* left = new QFormLayout;
    left->addRow(S("Da&te:"), datTrandate);
    left->addRow(S("T&ype:"), cboTrantype);
    left->addRow(S("T&ran. Ref.:"), edtTranno);
    left->addRow(S("Add. R&ef.:"), edtAddref);
    left->addRow(S("Descripti&on:"), edtDesc);
    left->addRow(S("&Payee/Payer:"), edtPayee);
    auto* control = new QFormLayout;
    control->addRow(S("Entry &Method:"), cboEntrytype);
    control->addRow(S("De&f. GL Code:"), edtGlcode);
    control->addRow(S("Def. GL Name:"), edtGlname);
    auto* controlBox = new QGroupBox(S("Entry Control"), this);
    controlBox->setLayout(control);
    auto* right = new QVBoxLayout;
    right->addWidget(controlBox);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(S("lblStatus"));
    right->addWidget(lblStatus);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(right, 2);
    headerArea()->addLayout(top);

    staDiff = new QLabel(this);
    staDiff->setObjectName(S("staDiff"));
    staDiff->setStyleSheet(S("background-color: yellow; padding: 2px;"));
    staDuptaxrecno = new QLabel(S("Different Tax Codes Used For Same GL Code"), this);
    staDuptaxrecno->setObjectName(S("staDuptaxrecno"));
    staDuptaxrecno->setStyleSheet(S("background-color: red; padding: 2px;"));
    headerArea()->addWidget(staDiff);
    headerArea()->addWidget(staDuptaxrecno);
    staDiff->hide();
    staDuptaxrecno->hide();

    // Column 0 holds the checkable PVC tick, and columns 3 to 5 hold MoneyItem amounts.
    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels({S("PVC"), S("GL Code"), S("GL Name"), S("Debit"), S("Credit"), S("GST")});
    lines()->setModel(model_);
    // "PVC" is ticked in the grid itself.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        // Only a tick in column 0 of a row that has a line counts. A state that already matches
        // the line returns early, so refilling the grid never marks the form changed.
        if (item->column() != 0 || item->row() < 0 || item->row() >= lines_.size()) return;
        const bool ticked = item->checkState() == Qt::Checked;
        GLTranLine& l = lines_[item->row()];
        if (l.pvcprint == ticked) return;
        l.pvcprint = ticked;
        setFieldsChanged(true);
    });
    lines()->grid()->setColumnWidth(0, 40);
    lines()->grid()->setColumnWidth(1, 80);
    lines()->grid()->setColumnWidth(2, 240);
    // Debit, Credit and GST are right-aligned with sum footers fed by MoneyItem's EditRole value.
    for (int c = 3; c < 6; ++c) {
        lines()->grid()->setColumnAlignment(c, Qt::AlignRight);
        lines()->grid()->setFooter(c, ui::Grid::Summary::Sum);
    }
    // The count footer sits under GL Name, so three lines show "3 lines".
    lines()->grid()->setCountFooter(2, [](int n) { return QString::number(n) + S(" lines"); });
    lines()->setMaxLines(MaxGLTranLines, S("The maximum number of body lines is 200"));
    // Add, Change and Display all open the line window with their own module code; Delete stays in
    // this window.
    lines()->setOperation(ui::LineListEditor::Operation::Add, expense_ ? AddExpensePaymentLine : AddGLTransactionLine,
                          [this](int c) { openLineForm(c); });
    lines()->setOperation(ui::LineListEditor::Operation::Change,
                          expense_ ? ChangeExpensePaymentLine : ChangeGLTransactionLine,
                          [this](int c) { openLineForm(c); });
    lines()->setOperation(ui::LineListEditor::Operation::Display,
                          expense_ ? DisplayExpensePaymentLine : DisplayGLTransactionLine,
                          [this](int c) { openLineForm(c); });
    lines()->setOperation(ui::LineListEditor::Operation::Delete,
                          expense_ ? DeleteExpensePaymentLine : DeleteGLTransactionLine,
                          [this](int) { deleteLine(); });
    // Each operation's code passes through CheckModuleAccess before it runs.
    lines()->setAccessCheck([](int code) { return CheckModuleAccess(code); });
    cmdApply = new QPushButton(S("Apply"), this);
    cmdApply->setObjectName(S("cmdApply"));
    buttonRow()->insertWidget(0, cmdApply);
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApplyClick(); });
    connect(lines()->grid(), &ui::Grid::currentRowChanged, this, [this] { updateApply(); });

    // Each check returns an empty string when the field is acceptable, or else the message to
    // show.
    addField(datTrandate, [this] { return checkDate(); });
    addField(cboTrantype);
    addField(edtTranno, [this] { return checkNumber(); });
    // A cheque still to be written is found by its blank reference.
    addField(edtAddref, [this] {
        return header_.prnchq && !edtAddref->text().trimmed().isEmpty()
                   ? S("Field cannot be entered if cheque printing is required")
                   : QString();
    });
    addField(edtDesc, [this] { return edtDesc->text().trimmed().isEmpty() ? S("Description cannot be blank") : QString(); });
    addField(edtPayee);
    connect(edtPayee, &QLineEdit::editingFinished, this, [this] {
        // A hint only: a blank payee does not block the save.
        edtPayee->setToolTip(edtPayee->text().trimmed().isEmpty() ? S("Description cannot be blank") : QString());
    });
    addField(cboEntrytype);
    addField(edtGlcode, [this] { return edtGlcodeExit(); });
    connect(cboEntrytype, &QComboBox::currentIndexChanged, this, [this] { cboEntrytypeChange(); });
    // HelpSelection is seeded with the typed code before the lookup. A nonempty selection replaces
    // the text, and checkField then reruns edtGlcodeExit on it.
    setLookup(edtGlcode, [this] {
        HelpSelection = edtGlcode->text();
        ShowLookup(LookupGLCodes);
        if (!HelpSelection.isEmpty()) edtGlcode->setText(HelpSelection);
        checkField(edtGlcode);
    });

    // The member routine refreshes the Difference and tax-conflict labels; the free function is
    // called again for the figures returned here. Save is allowed only when the difference is zero
    // and no tax conflict exists. A difference of 10 gives the reason "the debits and credits do
    // not balance (Difference: 10.00)".
    setTotalsRoutine([this] {
        RecalcTransactionTotals();
        const GLTranTotals t = ::RecalcTransactionTotals(lines_);
        // Why Save waits, in the words of the labels that flag it.
        const QString why = t.difference != 0 ? S("the debits and credits do not balance (Difference: ") +
                                                    money(t.difference) + S(")")
                            : t.taxConflict   ? S("Different Tax Codes Used For Same GL Code")
                                              : QString();
        return Totals{{t.debit, t.credit}, t.difference == 0 && !t.taxConflict, why};
    });
    addTotal(S("Debit"), S("edtTotdebit"));
    addTotal(S("Credit"), S("edtTotcredit"));
    // The save reports its steps here.
    auto* statusRow = new QHBoxLayout;
    staBar = new ui::StatusBar(this);
    staBar->setObjectName(S("staBar"));
    staBar->addPanel(ui::StatusBar::Panel::Text, 0, QString());
    staBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    prgBar = new QProgressBar(this);
    prgBar->setObjectName(S("prgBar"));
    prgBar->setTextVisible(false);
    prgBar->setMaximumHeight(12);
    prgBar->setRange(0, 100);
    prgBar->setValue(0);
    statusRow->addWidget(staBar, 3);
    statusRow->addWidget(prgBar, 1);
    // The status row is added only when the form's outer layout is a QVBoxLayout; otherwise the
    // bar and gauge are not placed in it.
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout())) outer->addLayout(statusRow);
    setSaveFailedMessage(S("This transaction could not be saved at this time. Please try again later."));
    // The save runs cmdOKClick against dtaTemp->dbaData; saveFailed reports any exception it
    // throws.
    setSaveRoutine(dtaTemp->dbaData, [this] { return cmdOKClick(); });

    // Opening. The allowed entry dates are read from the preferences query.
    if (!dtaQry3->qryPrefer.active()) {
        OpenQueries(S("prefer"), true);
        openedPrefer_ = true;
    }
    // Each new document gets a fresh negative number; newDocument repeats this step.
    Settings[slot::TempRecNo] = -RandomNumber();
    GLEntryMethod = S("N");
    DefaultGLCode.clear();
    DefaultGLName.clear();
    // The starting default account comes from prefer.defglcode. Its code and name are filled only
    // when that record exists in glac, and otherwise both stay blank.
    DefaultGLRecNo = cdata::scalar(S("select defglcode from prefer")).toInt();
    if (DefaultGLRecNo > 0) {
        const db::Result g = cdata::select(S("select glcode, glname from glac where record=:n"), {{S("n"), DefaultGLRecNo}});
        if (!g.rows.isEmpty()) {
            DefaultGLCode = g.value(0, S("glcode")).toString();
            DefaultGLName = g.value(0, S("glname")).toString();
        }
    }
    // Seeds for the first blank transaction. After each save, the closure in cmdOKClick overwrites
    // them so the next add repeats the last entry.
    remembered_.trandate = ProgramDate;
    remembered_.trantype = S("1");
    remembered_.desc = S("No Description");
    // The line window works on lines_ through this global. The destructor clears the global only
    // while it still points at this window's state.
    editing_.lines = &lines_;
    OpenGLTranLines = &editing_;
    setCloseQuestion((expense_ ? S("Payment") : S("Transaction")) +
                     S(" appears to have been changed. Do you wish to discard changes?"));
    // Numbers only assigned by the save: the number box is not typed in.
    lblAutoassign = new QLabel(S("*AA*"), this);
    lblAutoassign->setObjectName(S("lblAutoassign"));
    lblAutoassign->hide();
    right->addWidget(lblAutoassign);
    // With auto-assign only, the number box is locked and bold, and the *AA* marker shows only
    // while adding.
    if (cdata::scalar(S("select autoassignonly from prefer")).toBool()) {
        edtTranno->setEnabled(false);
        QFont bold = edtTranno->font();
        bold.setBold(true);
        edtTranno->setFont(bold);
        lblAutoassign->setVisible(mode_ == ui::FormMode::Adding);
    }
    if (mode_ == ui::FormMode::Adding) {
        AppendNewTransaction();
    } else {
        // The caller stands the payments table, or the batch list, on it.
        loadTransaction(expense_ ? (dtaMod->tblExpay.active() && !dtaMod->tblExpay.isEmpty()
                                        ? static_cast<int>(dtaMod->tblExpay.fieldByName(S("record")).asInteger())
                                        : 0)
                                 : ui::CurrentRecordOf(headerList()));
    }
    start(mode_);
    // Brings GLEntryMethod and the default-code box into line with the entry type that was just
    // loaded or reset.
    cboEntrytypeChange();
    if (mode_ == ui::FormMode::Displaying) {
        // The applications open read-only; the lines cannot change.
        cmdApply->setText(S("&Invoices"));
        // A drill-down window shows one transaction and hides the navigator. Otherwise each move
        // of the navigator reloads the transaction and recalculates the totals.
        if (Settings[slot::DrillDownOpen].toBool()) {
            navigator()->hide();
        } else {
            navigator()->showRows(&headerList(),
                                  [this] { loadTransaction(ui::CurrentRecordOf(headerList())); recalcTotals(); });
        }
    }
    // Checks the date and the number up front so problems in the loaded or defaulted values are
    // flagged at once. setFieldsChanged(false) follows so that none of this loading counts as an
    // edit.
    if (mode_ != ui::FormMode::Displaying) {
        checkField(datTrandate);
        checkField(edtTranno);
    }
    setFieldsChanged(false);
    datTrandate->setFocus();
}

void TfrmGltrand::ShowTransactionStatus()
{
    QString text;
    if (mode_ != ui::FormMode::Adding) {
        db::DataSet& row = expense_ ? static_cast<db::DataSet&>(dtaMod->tblExpay) : headerList();
        try {
            if (row.active() && !row.isEmpty()) GetDocumentStatusText(row, text);
        } catch (const db::Error&) {
            text.clear();  // a table without the flags
        }
    }
    lblStatus->setText(S(" Status: ") + text);
    lblStatus->setVisible(!text.isEmpty());
}

db::DataSet& TfrmGltrand::headerList() const
{
    // The manager's paged list, or the batch list another caller stood on
    // the transaction.
    if (db::DataSet* list = ManagerTransactionList()) return *list;
    return dtaQry3->qryGltran;
}

TfrmGltrand::~TfrmGltrand()
{
    if (OpenGLTranLines == &editing_) OpenGLTranLines = nullptr;
    if (openedPrefer_) OpenQueries(S("prefer"), false);
}

void TfrmGltrand::done(int Result)
{
    // Shows the closing step in the status bar before the base class closes the window.
    ui::ProgressView(staBar, 0).step(S("Closing Files..."));
    ui::DocumentForm::done(Result);
}

void TfrmGltrand::AppendNewTransaction()
{
    header_ = GLTranHeader{};
    header_.batchrecno = CurrentBatchRecNo();
    header_.trantype = remembered_.trantype;
    header_.trandate = remembered_.trandate;
    header_.tranno = remembered_.tranno;
    header_.addref = remembered_.addref;
    header_.desc = remembered_.desc;
    lines_.clear();
    debtorApps_.clear();
    creditorApps_.clear();
    datTrandate->setDate(header_.trandate);
    // A type code not in the box makes findData return -1, which qMax turns into the first item.
    cboTrantype->setCurrentIndex(qMax(0, cboTrantype->findData(header_.trantype)));
    edtTranno->setText(header_.tranno);
    edtTranno->setStyleSheet(QString());
    edtAddref->setText(header_.addref);
    edtDesc->setText(header_.desc);
    edtPayee->clear();
    cboEntrytype->setCurrentIndex(0);
    ShowTransactionStatus();
    showLines();
}

void TfrmGltrand::newDocument()
{
    Settings[slot::TempRecNo] = -RandomNumber();
    AppendNewTransaction();
    recalcTotals();
    checkField(edtTranno);
    datTrandate->setFocus();
}

void TfrmGltrand::loadTransaction(int Record)
{
    const QString headerTable = expense_ ? S("expay") : S("gltran");
    const db::Result h = cdata::select(S("select * from ") + headerTable + S(" where record=:n"), {{S("n"), Record}});
    if (h.rows.isEmpty()) return;
    // What a change is held against: the transaction as this window shows it.
    headerAsRead_.clear();
    // The whole row is kept with lowercased column names, and the lines and body are kept as read
    // too. cmdOKClick passes these copies with a change so the save can compare them with what is
    // stored.
    for (int c = 0; c < h.columns.size(); ++c) headerAsRead_.insert(h.columns.at(c).toLower(), h.rows.first().value(c));
    linesAsRead_ = GLTranLinesAsRead(expense_, Record);
    header_.record = Record;
    header_.trantype = h.value(0, S("trantype")).toString();
    header_.trandate = h.value(0, S("trandate")).toDate();
    header_.tranno = h.value(0, S("tranno")).toString();
    header_.addref = h.value(0, S("addref")).toString();
    header_.payee = h.value(0, S("payee")).toString();
    header_.desc = h.value(0, S("desc")).toString();
    header_.entrytype = h.value(0, S("entrytype")).toString();
    header_.batchno = h.value(0, S("batchno")).toInt();
    header_.batchrecno = h.value(0, S("batchrecno")).toInt();
    header_.prnchq = h.value(0, S("prnchq")).toBool();
    header_.impgid = h.value(0, S("impgid")).toString();
    header_.compdepn = h.value(0, S("compdepn")).toBool();
    header_.defglrecno = h.value(0, S("defglrecno")).toInt();
    if (expense_) {
        // While the payment has no number assigned, its number stays blank.
        trannoAssigned_ = h.value(0, S("trannoassigned")).toBool();
        edtTranno->setEnabled(trannoAssigned_);
    }
    bodyAsRead_ = LoadGLTranBody(expense_, Record);
    lines_ = bodyAsRead_.lines;
    debtorApps_ = bodyAsRead_.debtorApps;
    creditorApps_ = bodyAsRead_.creditorApps;
    datTrandate->setDate(header_.trandate);
    cboTrantype->setCurrentIndex(qMax(0, cboTrantype->findData(header_.trantype)));
    edtTranno->setText(header_.tranno);
    edtAddref->setText(header_.addref);
    edtDesc->setText(header_.desc);
    edtPayee->setText(header_.payee);
    // 'N' maps to Normal and 'C' to Corresponding; any other letter, blank included, maps to
    // Multi-Journal.
    cboEntrytype->setCurrentIndex(header_.entrytype == QLatin1String("N")   ? 0
                                  : header_.entrytype == QLatin1String("C") ? 1
                                                                            : 2);
    // The default account is replaced only for automatic entry with a stored account that exists.
    // Otherwise the defaults already held stay in place.
    if (header_.entrytype != QLatin1String("N") && header_.defglrecno > 0) {
        const db::Result g =
            cdata::select(S("select glcode, glname from glac where record=:n"), {{S("n"), header_.defglrecno}});
        if (!g.rows.isEmpty()) {
            DefaultGLCode = g.value(0, S("glcode")).toString();
            DefaultGLName = g.value(0, S("glname")).toString();
            DefaultGLRecNo = header_.defglrecno;
            edtGlcode->setText(DefaultGLCode);
            edtGlname->setText(DefaultGLName);
        }
    }
    ShowTransactionStatus();
    showLines();
}

void TfrmGltrand::showLines()
{
    const int current = lines()->currentLine();
    model_->setRowCount(0);
    for (const GLTranLine& l : lines_) {
        const db::Result g = cdata::select(S("select glcode, glname from glac where record=:n"), {{S("n"), l.glrecno}});
        auto* pvc = new QStandardItem;
        pvc->setCheckable(true);
        pvc->setCheckState(l.pvcprint ? Qt::Checked : Qt::Unchecked);
        pvc->setEditable(false);
        // In display mode the tick is shown but the user cannot toggle it.
        if (mode_ == ui::FormMode::Displaying) pvc->setFlags(pvc->flags() & ~Qt::ItemIsUserCheckable);
        model_->appendRow({pvc, new QStandardItem(g.rows.isEmpty() ? QString() : g.value(0, S("glcode")).toString()),
                           new QStandardItem(g.rows.isEmpty() ? QString() : g.value(0, S("glname")).toString()),
                           new MoneyItem(l.debit), new MoneyItem(l.credit), new MoneyItem(l.taxdebit)});
    }
    QString src;
    GetSourceDocOfGLType(cboTrantype->currentData().toString(), src);
    // The PVC column shows only when the transaction type's source document is PC or PV, and the
    // GST column only when GST is on.
    lines()->grid()->setColumnHidden(0, !(src == QLatin1String("PC") || src == QLatin1String("PV")));
    lines()->grid()->setColumnHidden(5, !Settings[slot::GstOn].toBool());
    // The line that was current stays so (the first one of a fresh list).
    if (!lines_.isEmpty()) lines()->setCurrentLine(qBound(0, current, static_cast<int>(lines_.size()) - 1));
    updateApply();
}

void TfrmGltrand::updateApply()
{
    // Applications belong to control-account lines only, whatever line the
    // grid stood on when the list was refilled.
    const int row = lines()->currentLine();
    // Enabled only when the current line's account has gltype DL or CL; an out-of-range row
    // disables it.
    const bool onControl =
        row >= 0 && row < lines_.size() &&
        QStringList({S("DL"), S("CL")})
            .contains(cdata::scalar(S("select gltype from glac where record=:n"), {{S("n"), lines_[row].glrecno}})
                          .toString());
    cmdApply->setEnabled(onControl);
}

void TfrmGltrand::RecalcTransactionTotals()
{
    const GLTranTotals t = ::RecalcTransactionTotals(lines_);
    difference_ = t.difference;
    GLTranDifference = t.difference;
    taxConflict_ = t.taxConflict;
    staDuptaxrecno->setVisible(t.taxConflict);
    staDiff->setVisible(t.difference != 0);
    staDiff->setText(S("Difference: ") + money(t.difference));
}

QString TfrmGltrand::checkDate()
{
    if (datTrandate->isBlank()) datTrandate->setDate(ProgramDate);
    const QDate d = datTrandate->date();
    QString msg;
    if (!ValidateEntryDate(msg, d)) return msg;
    if (!ValidateBatchDate(msg, d)) return msg;
    // The comparison is inclusive, so a date equal to the GST lock date is refused as well.
    if (Settings[slot::GstLockOn].toBool() && d <= Settings[slot::GstLockDate].toDate())
        return S("Date must be after the last GST ending tax period of ") + DateToStr(Settings[slot::GstLockDate].toDate());
    const QDate fiscal = Settings[slot::FiscalYearStart].toDate();
    if (!Settings[slot::AllowPrevYearUpdate].toBool() && fiscal.isValid() && d < fiscal)
        return S("Date cannot be earlier than ") + DateToStr(fiscal);
    // The recorded closings hold whatever the preferences now say; an
    // expense payment without a number posts nothing yet (Assign judges it).
    const bool posts = !expense_ || !header_.tranno.trimmed().isEmpty() || !edtTranno->text().trimmed().isEmpty();
    if (posts) return CheckClosedPeriod(d);
    return {};
}

QString TfrmGltrand::checkNumber()
{
    if (!edtTranno->isEnabled()) return {};
    // Expense payments only need a nonblank reference and skip the duplicate check below.
    if (expense_) return edtTranno->text().trimmed().isEmpty() ? S("Transaction reference cannot be blank") : QString();
    const QString no = edtTranno->text();
    const bool adding = mode_ == ui::FormMode::Adding;
    // Blank is allowed only while adding. Otherwise CheckGLTranNumber judges the number against
    // the transaction's own record.
    if (!adding && no.trimmed().isEmpty()) return S("Transaction reference cannot be blank");
    return CheckGLTranNumber(no, header_.record, adding);
}

void TfrmGltrand::cboEntrytypeChange()
{
    GLEntryMethod = cboEntrytype->currentText().left(1);
    const bool automatic = GLEntryMethod != QLatin1String("N");
    edtGlcode->setEnabled(automatic);
    if (automatic && edtGlcode->text().trimmed().isEmpty()) {
        // Without a default, the account the chart's list stands on becomes
        // the default.
        db::Query& chart = dtaQry3->qryGlac;
        // The chart's current row is used only when no default is held yet, so an earlier default
        // is not overwritten.
        if (DefaultGLCode.isEmpty() && chart.active() && !chart.isEmpty()) {
            DefaultGLCode = chart.fieldByName(S("glcode")).asString();
            DefaultGLName = chart.fieldByName(S("glname")).asString();
            DefaultGLRecNo = static_cast<int>(chart.fieldByName(S("record")).asInteger());
        }
        edtGlcode->setText(DefaultGLCode);
        edtGlname->setText(DefaultGLName);
    }
}

QString TfrmGltrand::edtGlcodeExit()
{
    if (GLEntryMethod == QLatin1String("N")) return {};
    db::Result g = cdata::select(S("select record, glname from glac where glcode=:c"), {{S("c"), edtGlcode->text()}});
    if (g.rows.isEmpty()) {
        // An unknown code opens the lookup with the typed text; a code chosen
        // there is checked again.
        edtGlname->setText(S("GL code is not valid"));
        HelpSelection = edtGlcode->text();
        ShowLookup(LookupGLCodes);
        // A cancelled lookup, or one that returns the same text, leaves the code invalid.
        if (HelpSelection.isEmpty() || HelpSelection == edtGlcode->text()) return S("GL code is not valid");
        edtGlcode->setText(HelpSelection);
        g = cdata::select(S("select record, glname from glac where glcode=:c"), {{S("c"), HelpSelection}});
        if (g.rows.isEmpty()) return S("GL code is not valid");
    }
    DefaultGLCode = edtGlcode->text();
    DefaultGLName = g.value(0, S("glname")).toString();
    DefaultGLRecNo = g.value(0, S("record")).toInt();
    edtGlname->setText(DefaultGLName);
    return {};
}

void TfrmGltrand::openLineForm(int ModuleCode)
{
    if (ModuleCode == AddGLTransactionLine && GLEntryMethod != QLatin1String("N") && isMarked(edtGlcode)) {
        ui::showWarning(S("Additions are not allowed while default GL code is not valid"));
        return;
    }
    // The line window reads the current row, the header description and the type from editing_, so
    // these are set just before it opens.
    editing_.current = lines()->currentLine();
    editing_.headerDesc = edtDesc->text();
    editing_.trantype = cboTrantype->currentData().toString();
    const int before = lines_.size();
    ui::OpenWindow(S("TfrmGltrand2"), ModuleCode);
    showLines();
    recalcTotals();
    // A change in line count marks an add or delete. A ChangeGLTransactionLine call marks the form
    // changed even when the count stays the same.
    if (lines_.size() != before || ModuleCode == ChangeGLTransactionLine) setFieldsChanged(true);
}

void TfrmGltrand::deleteLine()
{
    const int row = lines()->currentLine();
    if (row < 0 || row >= lines_.size()) return;
    if (!ui::askYesNo(S("Are you sure you want to delete this transaction detail?"), false, S("Confirm"))) return;
    const int removed = lines_.takeAt(row).gltranrecno2;
    // Its applications go with it.
    for (QList<GLApplication>* apps : {&debtorApps_, &creditorApps_}) {
        apps->removeIf([removed](const GLApplication& a) { return a.gltranrecno2 == removed; });
    }
    showLines();
    recalcTotals();
    setFieldsChanged(true);
}

void TfrmGltrand::cmdApplyClick()
{
    const int row = lines()->currentLine();
    if (!cmdApply->isEnabled() || row < 0 || row >= lines_.size() || lines_[row].glrecno <= 0) return;
    const GLTranLine& l = lines_[row];
    // The debtor side is chosen only when the line's account is the preferences' debtor control;
    // every other line works on creditor applications.
    const bool debtor = l.glrecno == cdata::scalar(S("select defdrctrl from prefer")).toInt();
    const bool displaying = mode_ == ui::FormMode::Displaying;
    QList<GLApplication>& apps = debtor ? debtorApps_ : creditorApps_;
    // The applications window is handed every application of the side and
    // the line it works on, and hands back the side's list as it left it.
    InvoiceApplicationRequest request;
    request.debtors = debtor;
    request.readOnly = displaying;
    request.transaction = header_.record;
    request.line = l.gltranrecno2;
    // Positive for a net debit: a line with a 150 credit and no debit applies -150.
    request.ApplyAmount = l.debit - l.credit;
    request.applications = apps;
    // A new application starts with the side's first party by code.
    if (!displaying) request.party = FirstApplicationParty(debtor);
    // The applications window opens only if it is registered, and the request carries the side's
    // list in and out.
    if (ui::windowRegistry().has(S("TfrmArpglb")))
        ui::windowRegistry().open({S("TfrmArpglb"), header_.record, QString(), &request});
    // Read-only use keeps the lists as they were. Otherwise the side's list is replaced, and the
    // payee takes the party name of the line's applications; when several differ, the last one
    // wins.
    if (!displaying) {
        apps = request.applications;
        // The payee follows the party the line's applications name.
        for (const GLApplication& a : apps) {
            if (a.gltranrecno2 == l.gltranrecno2 && !a.arpname.isEmpty() && a.arpname != edtPayee->text()) {
                edtPayee->setText(a.arpname);
                setFieldsChanged(true);
            }
        }
    }
}

bool TfrmGltrand::cmdOKClick()
{
    GLTranSave s;
    s.header = header_;
    s.header.trandate = datTrandate->date();
    s.header.trantype = cboTrantype->currentData().toString();
    s.header.tranno = edtTranno->text();
    s.header.addref = edtAddref->text();
    s.header.payee = edtPayee->text();
    s.header.desc = edtDesc->text();
    s.header.entrytype = cboEntrytype->currentText().left(1);
    s.header.defglrecno =
        cdata::scalar(S("select record from glac where glcode=:c"), {{S("c"), edtGlcode->text()}}).toInt();
    s.lines = lines_;
    s.debtorApps = debtorApps_;
    s.creditorApps = creditorApps_;
    s.adding = mode_ == ui::FormMode::Adding;
    s.expense = expense_;
    // The as-read copies go only with a change, where the save compares them with the stored rows.
    if (!s.adding) {
        s.headerAsRead = headerAsRead_;
        s.linesAsRead = linesAsRead_;
        s.bodyAsRead = bodyAsRead_;
    }
    s.logSubject = Settings[slot::ModeWord].toString() == QLatin1String("ASSTRAN") ? S("Asset Transactions")
                                                                                   : S("GL Transactions");
    // The steps show in the status bar and gauge while they run; whatever
    // the outcome, both are cleared after (a refusal's "Error" stays up
    // while its message is shown).
    ui::ProgressView progress(staBar, 0, prgBar);
    // The destructor clears the bar and the gauge on every return, including an exception thrown
    // by the save.
    struct ResetStatus {
        ui::ProgressView& view;
        ~ResetStatus() { view.clear(); }
    } reset{progress};
    const GLTranRefusal refusal = VerifyGLTransaction(s, progress);
    // A refusal shows each warning, then the error if there is one, and keeps everything typed.
    if (refusal.refused()) {
        for (const QString& w : refusal.warnings) ui::showWarning(w);
        if (!refusal.error.isEmpty()) ui::showError(refusal.error);
        datTrandate->setFocus();
        return false;
    }
    const GLTranSaveResult r = SaveGLTransaction(s, progress);
    // The lines saved: a voucher's first credit line may have been ticked,
    // and lines left as read are those stored.
    const QList<GLTranLine> ticked = s.lines;
    if (!r.ok) {
        // What was typed stays; a row another workstation changed or deleted
        // is an error, as is a failure.
        ShowSaveResult(r.outcome, saveFailedMessage(), true);
        datTrandate->setFocus();
        return false;
    }
    // The window stands on the stored transaction once it is committed.
    afterCommit([this, ticked, r, header = s.header] {
        lines_ = ticked;
        Settings[slot::SavedRecNo] = r.record;
        Settings[slot::ApplyRecNo] = r.record;
        Settings[slot::DataChanged] = true;
        remembered_.trantype = header.trantype;
        remembered_.trandate = header.trandate;
        // An assigned number is not remembered, so the next transaction does not start with it.
        remembered_.tranno = r.numberAssigned ? QString() : header.tranno;
        remembered_.addref = header.addref;
        remembered_.desc = header.desc;
        header_ = header;
        if (r.numberAssigned) {
            edtTranno->setText(r.tranno);
            // The lime background marks the assigned number until AppendNewTransaction clears it.
            edtTranno->setStyleSheet(S("background-color: lime;"));
            ui::showInformation(S("Transaction number successfully assigned"));
        }
    });
    return true;
}

void TfrmGltrand::saveFailed(std::exception_ptr failure)
{
    ShowSaveFailure(failure, S("SaveGLTransaction"), saveFailedMessage(), true);
}

QLabel* TfrmGltrand::saveStatusLabel() const
{
    return staBar->panel(0);
}
