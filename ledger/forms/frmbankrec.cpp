/*
 * Extracts one bank account's GL rows between two dates, filtered by cleared status, into a table
 * where the user ticks rows as cleared or types a clearing date, and saves those flags back. rows_
 * holds the extracted BankRecRow list and the grid mirrors it. filling_ stops itemChanged from
 * reacting while the code writes cells itself, and changed_ marks that flags need saving.
 * saveFlags runs before a re-extract, before opening a transaction, before printing and when the
 * window closes, so ticks are stored before rows_ is replaced or the window goes. Printing stores
 * report headings plus the bank code and end date for the statement window.
 */
#include "core/literal.h"
#include "ledger/forms/frmbankrec.h"
#include "ledger/forms/frmpbankrec.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/progressview.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/reportcontrol.h"
#include "platform/ui/widgets/figures.h"

#include <QEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Module code checked once per window before a row's transaction is opened; PrintCode is checked
// on every print.
constexpr int PrepareCode = 2008300;
constexpr int PrintCode = 2008305;
constexpr int GLCodeLookup = 9000155;
// Grid column indexes of the tick box and the clearing date; they must match the order of the
// header labels set on the grid.
constexpr int ClearedColumn = 5;
constexpr int DateColumn = 6;

// Uses the same pattern that fitFigureColumn is given for the Debit and Credit columns, so those
// columns are sized for exactly the text shown.
QString amount(double v) { return FormatFloat(S("#,0.00;-#,0.00; "), v); }

}  // namespace

TfrmBankrec::TfrmBankrec(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(S("frmBankrec"));
    setWindowTitle(S("Prepare Bank Reconciliation Statement"));
    edtBankcode_ = new ui::CodeEdit(this);
    edtBankcode_->setObjectName(S("edtBankcode"));
    edtBankcode_->setMaxLength(20);
    datDate1_ = new ui::DateEdit(this);
    datDate1_->setObjectName(S("datDate1"));
    datDate2_ = new ui::DateEdit(this);
    datDate2_->setObjectName(S("datDate2"));
    auto* criteria = new QGridLayout;
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(S(text), this);
        l->setBuddy(buddy);
        return l;
    };
    criteria->addWidget(label("&Bank Code", edtBankcode_), 0, 0);
    criteria->addWidget(edtBankcode_, 0, 1);
    criteria->addWidget(label("&Start Date", datDate1_), 1, 0);
    criteria->addWidget(datDate1_, 1, 1);
    criteria->addWidget(label("&End Date", datDate2_), 2, 0);
    criteria->addWidget(datDate2_, 2, 1);
    auto* statusBox = new QGroupBox(S("Status"), this);
    auto* statusLayout = new QVBoxLayout(statusBox);
    const char* options[] = {"A&ll", "Clea&red", "U&ncleared"};
    // Index 0 is All, 1 Cleared and 2 Uncleared; cmdOKClick maps the checked button to
    // BankRecStatus by these indexes.
    for (int i = 0; i < 3; ++i) {
        status_[i] = new QRadioButton(S(options[i]), statusBox);
        statusLayout->addWidget(status_[i]);
    }
    status_[0]->setChecked(true);
    criteria->addWidget(statusBox, 0, 2, 3, 1);

    cmdOK_ = new QPushButton(S("Ex&tract"), this);
    cmdTran_ = new QPushButton(S("Transacti&ons"), this);
    cmdClear_ = new QPushButton(S("Toggle &Clear"), this);
    cmdUnClearAll_ = new QPushButton(S("&Unclear All"), this);
    cmdClearall_ = new QPushButton(S("Clear &All"), this);
    cmdPrint_ = new QPushButton(S("&Print"), this);
    cmdCancel_ = new QPushButton(S("Close"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdOK_, cmdTran_, cmdClear_, cmdUnClearAll_, cmdClearall_, cmdPrint_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdCancel_);

    grid_ = new QTableWidget(0, 7, this);
    grid_->setObjectName(S("grdGrid"));
    grid_->setHorizontalHeaderLabels(
        {S("Date"), S("Tran. Ref."), S("Add. Ref."), S("Debit"), S("Credit"), S("Cleared"), S("Clr Date")});
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setMinimumSize(700, 300);
    const int widths[] = {90, 90, 90, 100, 100, 65, 90};
    for (int c = 0; c < 7; ++c) grid_->setColumnWidth(c, widths[c]);
    // Columns 3 and 4 are Debit and Credit.
    for (int c : {3, 4}) ui::fitFigureColumn(grid_, c, S("#,0.00;-#,0.00; "));
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The grid is filtered for Space in the Cleared column, and the bank code for focus-in to show
    // its lookup hint.
    grid_->installEventFilter(this);
    edtBankcode_->installEventFilter(this);

    const ui::StatusLine status = ui::makeStatusLine(this);
    statusText_ = status.text;
    gauge_ = status.gauge;
    auto* left = new QVBoxLayout;
    left->addLayout(criteria);
    left->addWidget(grid_, 1);
    left->addLayout(status.row);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left, 1);
    outer->addLayout(buttons);

    connect(edtBankcode_, &QLineEdit::editingFinished, this, &TfrmBankrec::edtBankcodeExit);
    // A start date left blank becomes the first day of the program date's month, and a blank end
    // date becomes that month's last day.
    connect(datDate1_, &QLineEdit::editingFinished, this, [this] {
        if (datDate1_->isBlank()) datDate1_->setDate(FirstDayOfMonth(ProgramDate));
    });
    connect(datDate2_, &QLineEdit::editingFinished, this, [this] {
        if (datDate2_->isBlank()) datDate2_->setDate(LastDayOfMonth(ProgramDate));
    });
    connect(cmdOK_, &QPushButton::clicked, this, &TfrmBankrec::cmdOKClick);
    connect(cmdTran_, &QPushButton::clicked, this, &TfrmBankrec::cmdTranClick);
    connect(cmdClear_, &QPushButton::clicked, this, &TfrmBankrec::cmdClearClick);
    connect(cmdUnClearAll_, &QPushButton::clicked, this, &TfrmBankrec::cmdUnClearAllClick);
    connect(cmdClearall_, &QPushButton::clicked, this, &TfrmBankrec::cmdClearallClick);
    connect(cmdPrint_, &QPushButton::clicked, this, &TfrmBankrec::cmdPrintClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // A click on the tick box reaches the row only when the box's new state differs from the row's
    // cleared flag, so TickBankRecRow runs once per click. showRow then writes the row's state
    // back with filling_ set, which does not re-enter this handler.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_) return;
        if (item->column() == ClearedColumn) {
            const bool ticked = item->checkState() == Qt::Checked;
            if (ticked != rows_.at(item->row()).cleared) tickRow(item->row());
        } else if (item->column() == DateColumn) {
            setClearDate(item->row(), item->text());
        }
    });

    // The remembered account and dates.
    const db::Result p = cdata::select(S("select defcode4recon, defdate1recon, defdate2recon from prefer"));
    // With no prefer row or no valid remembered start date, both dates default to the program
    // date's month; otherwise both come from prefer.
    const QDate d1 = p.rows.isEmpty() ? QDate() : p.value(0, S("defdate1recon")).toDate();
    if (!d1.isValid()) {
        datDate1_->setDate(FirstDayOfMonth(ProgramDate));
        datDate2_->setDate(LastDayOfMonth(ProgramDate));
    } else {
        datDate1_->setDate(d1);
        datDate2_->setDate(p.value(0, S("defdate2recon")).toDate());
    }
    edtBankcode_->setText(p.rows.isEmpty() ? QString() : p.value(0, S("defcode4recon")).toString());
    // Validates the remembered code, which sets the title and enables or disables the action
    // buttons before the user types anything.
    edtBankcodeExit();
    edtBankcode_->setFocus();
}

TfrmBankrec::~TfrmBankrec() = default;

void TfrmBankrec::setActionsEnabled(bool Enabled)
{
    for (QPushButton* b : {cmdOK_, cmdTran_, cmdClear_, cmdUnClearAll_, cmdClearall_, cmdPrint_}) b->setEnabled(Enabled);
}

void TfrmBankrec::edtBankcodeExit()
{
    const QString code = edtBankcode_->text();
    // A known code puts its GL name in the title. An unknown code opens the GL code lookup on the
    // typed text, and a different code chosen there is validated by calling this method again.
    if (!code.isEmpty()) {
        if (FindBankAccount(code) > 0) {
            glname_ = cdata::scalar(S("select glname from glac where record=:nRecord"),
                                    {{S("nRecord"), FindBankAccount(code)}})
                          .toString();
            setWindowTitle(S("Prepare Bank Reconciliation Statement For ") + glname_);
        } else {
            HelpSelection = code;
            // The lookup signals a choice by setting DialogResult to 1, so presetting 2 treats a
            // closed or cancelled lookup as no choice.
            Settings[slot::DialogResult] = 2;  // nothing chosen unless the lookup answers
            ShowLookup(GLCodeLookup);
            const QString chosen = Settings[slot::DialogResult].toInt() == 1 ? HelpSelection : QString();
            HelpSelection.clear();
            if (!chosen.isEmpty() && chosen != code) {
                edtBankcode_->setText(chosen);
                return edtBankcodeExit();
            }
        }
    }
    // A blank code is marked yellow and disables every action button except Close.
    const bool blank = edtBankcode_->text().isEmpty();
    edtBankcode_->setToolTip(blank ? S("Bank code cannot be blank") : QString());
    edtBankcode_->setStyleSheet(blank ? S("background-color: yellow;") : QString());
    setActionsEnabled(!blank);
    if (!blank) statusText_->clear();
}

bool TfrmBankrec::saveFlags()
{
    // Nothing to save (no edits, or no rows) counts as success, so callers go ahead.
    if (!changed_ || rows_.isEmpty()) return true;
    ui::ProgressView progress(statusText_, gauge_);
    const SaveResult saved = SaveBankRec(rows_, progress);
    progress.clear();
    ShowSaveResult(saved, S("The cleared flags could not be saved at this time. Please try again later."));
    return saved.saved();
}

void TfrmBankrec::cmdOKClick()
{
    // A failed save stops here, so unsaved ticks in rows_ are not overwritten by the new extract.
    if (!saveFlags()) return;
    const int account = FindBankAccount(edtBankcode_->text());
    if (account <= 0) {
        ui::showWarning(S("Bank code not found"));
        edtBankcode_->setFocus();
        return;
    }
    const BankRecStatus status = status_[1]->isChecked()   ? BankRecStatus::Cleared
                                 : status_[2]->isChecked() ? BankRecStatus::Uncleared
                                                           : BankRecStatus::All;
    {
        ui::ProgressView progress(statusText_, gauge_);
        rows_ = ExtractBankRec(account, datDate1_->date(), datDate2_->date(), status, progress);
        // Resets the gauge once the extract finishes.
        progress.position(0, 100);
    }
    // Redrawn before the empty check so an extract with no rows also clears the old rows from the
    // grid.
    showRows();
    if (rows_.isEmpty()) {
        ui::showWarning(S("No records found"));
        edtBankcode_->setFocus();
        return;
    }
    grid_->setFocus();
    grid_->selectRow(0);
}

void TfrmBankrec::showRows()
{
    // filling_ stays set for the whole rebuild, so creating items never triggers the itemChanged
    // handler.
    filling_ = true;
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const BankRecRow& r = rows_.at(i);
        const QStringList cells = {DateToStr(r.trandate), r.tranno, r.addref, amount(r.debit), amount(r.credit)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // Columns 3 and up among these five text cells are the amounts, right-aligned.
            if (c >= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(i, c, item);
        }
        auto* tick = new QTableWidgetItem;
        // The tick cell is checkable but not editable as text, while the date cell keeps the
        // default flags so a clearing date can be typed into it.
        tick->setFlags((tick->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        grid_->setItem(i, ClearedColumn, tick);
        grid_->setItem(i, DateColumn, new QTableWidgetItem);
        showRow(i);
    }
    filling_ = false;
}

void TfrmBankrec::showRow(int Row)
{
    // Restores the previous filling_ value instead of clearing it, because showRows calls this
    // while its own fill is still running.
    const bool was = filling_;
    filling_ = true;
    const BankRecRow& r = rows_.at(Row);
    grid_->item(Row, ClearedColumn)->setCheckState(r.cleared ? Qt::Checked : Qt::Unchecked);
    grid_->item(Row, DateColumn)->setText(r.cleardate.isValid() ? DateToStr(r.cleardate) : QString());
    filling_ = was;
}

void TfrmBankrec::tickRow(int Row)
{
    // Guards against currentRow being -1 when Space is pressed with no row selected.
    if (Row < 0 || Row >= rows_.size()) return;
    TickBankRecRow(rows_[Row]);
    changed_ = true;
    showRow(Row);
}

void TfrmBankrec::setClearDate(int Row, const QString& Text)
{
    if (Row < 0 || Row >= rows_.size()) return;
    // Blank text clears the date. Text that parse cannot turn into a valid date becomes
    // ProgramDate, and showRow then rewrites the cell in DateToStr form.
    const QDate d = Text.trimmed().isEmpty() ? QDate() : ui::DateEdit::parse(Text);
    rows_[Row].cleardate = Text.trimmed().isEmpty() ? QDate() : (d.isValid() ? d : ProgramDate);
    changed_ = true;
    showRow(Row);
}

void TfrmBankrec::cmdClearClick()
{
    const int row = grid_->currentRow();
    // Rows with a record of 0 or less cannot be toggled.
    if (row < 0 || row >= rows_.size() || rows_.at(row).record <= 0) return;
    ToggleBankRecRow(rows_[row]);
    changed_ = true;
    showRow(row);
    grid_->setFocus();
}

void TfrmBankrec::cmdClearallClick()
{
    if (rows_.isEmpty()) return;
    ClearAllBankRec(rows_);
    changed_ = true;
    // The helper changes every row, so every row is redrawn.
    for (int i = 0; i < rows_.size(); ++i) showRow(i);
    grid_->setFocus();
}

void TfrmBankrec::cmdUnClearAllClick()
{
    if (rows_.isEmpty()) return;
    UnclearAllBankRec(rows_);
    changed_ = true;
    for (int i = 0; i < rows_.size(); ++i) showRow(i);
    grid_->setFocus();
}

void TfrmBankrec::cmdTranClick()
{
    // tranAccess_ caches a granted check, so the user is asked about access at most once per
    // window.
    if (!tranAccess_) {
        if (!CheckModuleAccess(PrepareCode)) {
            grid_->setFocus();
            return;
        }
        tranAccess_ = true;
    }
    // Saved first because cmdOKClick re-extracts after the transaction window and replaces rows_.
    if (!saveFlags()) return;
    const int row = grid_->currentRow();
    if (row < 0 || row >= rows_.size()) return;
    const int tran = rows_.at(row).tranrecno;
    if (tran <= 0) return;
    if (cdata::select(S("select record from gltran where record=:nRecord"), {{S("nRecord"), tran}}).rows.isEmpty()) {
        ui::showWarning(S("Transaction not found"));
        return;
    }
    // Settings[0] hands the gltran record to TfrmGltranb and is reset to 0 afterwards. After the
    // window the rows are re-extracted to show any edits, and the first row of the same
    // transaction is selected again.
    Settings[0] = tran;
    ui::OpenWindow(S("TfrmGltranb"), 0);
    cmdOKClick();
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).tranrecno == tran) {
            grid_->selectRow(i);
            break;
        }
    }
    Settings[0] = 0;
    grid_->setFocus();
}

void TfrmBankrec::cmdPrintClick()
{
    if (!CheckModuleAccess(PrintCode)) {
        grid_->setFocus();
        return;
    }
    statusText_->setText(S("Updating tables..."));
    ClearReportVariables();
    ReportHeadings h = CurrentReportHeadings();
    h.reportname = S("bankrec");
    h.str1 = S("Bank Reconciliation Statement For ") + glname_;
    h.sstr[1] = S("As At ") + DateToStr(datDate2_->date());
    // The statement window reads the row back from the table.
    SaveReportHeadings(h);
    // Stores the ticks before the statement window opens, since that window reads the data back
    // from the tables.
    saveFlags();
    statusText_->clear();
    CurrentBankRecStatement() = {edtBankcode_->text(), datDate2_->date()};
    ui::OpenWindow(S("TfrmPbankrec"), 0);
    grid_->setFocus();
}

bool TfrmBankrec::eventFilter(QObject* Watched, QEvent* Event)
{
    // The bank code's lookup key is told while the code is being typed.
    if (Watched == edtBankcode_ && Event->type() == QEvent::FocusIn) statusText_->setText(S("Press F2 To Select"));
    // Space in the Cleared column toggles the current row through tickRow. Returning true keeps
    // the key from the table's own handling.
    if (Watched == grid_ && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space && grid_->currentColumn() == ClearedColumn) {
        tickRow(grid_->currentRow());
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmBankrec::done(int Result)
{
    // Every way of closing keeps the user's ticks.
    if (!closed_) {
        // If the save fails the dialog stays open. closed_ makes the save and CloseBankRec run
        // only once, even when done is called again. Exceptions from CloseBankRec are swallowed so
        // the dialog still closes.
        if (!saveFlags()) return;
        closed_ = true;
        try {
            CloseBankRec(windowTitle(), edtBankcode_->text(), datDate1_->date(), datDate2_->date(), changed_);
        } catch (const std::exception&) {
        }
    }
    QDialog::done(Result);
}
