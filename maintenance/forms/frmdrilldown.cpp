/*
 * Shows the posted rows of one code of a chosen ledger (GL, DL, CL or SL) between two dates, with
 * their sums and a balance, and opens the document behind a row. A radio button calls setLedger,
 * which rebuilds the columns and the code list; showCode picks a code from that list, and loadRows
 * fetches its rows through DrillRows and refreshes grid, sums and balance. rowChanged keeps the
 * Change and Display buttons and the opening-balance mark in step with the current row. The
 * constructor opens a fixed list of queries and sets DrillDownOpen in Settings; the destructor
 * restores the code query's SQL and undoes both.
 */
#include "maintenance/forms/frmdrilldown.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/figures.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"

#include <QEvent>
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

// The same list is opened in the constructor and closed in the destructor through OpenQueryList.
const QStringList kQueries{"prefer", "batch", "mnpsmain", "glac", "area", "arptype", "sp", "ardata", "apdata", "taxcode", "gltype",
                           "paytype", "cctype", "bankname", "stokdat", "price", "arship", "country", "currency"};

// One grid column: its header, the result field it reads, and whether the value is shown as money
// (amount) or as a tick (check).
struct Column {
    QString title, field;
    bool amount = false, check = false;
};

// DL and CL share one layout and show the amount from the debit field. Column 2 is stretched in
// every layout, so each list needs at least three entries.
QVector<Column> columnsOf(DrillLedger L)
{
    switch (L) {
    case DrillLedger::GL:
        return {{"Date", "trandate"}, {"Tran. No.", "tranno"}, {"Short Description", "sdesc"}, {"Debit", "debit", true}, {"Credit", "credit", true}};
    case DrillLedger::DL:
    case DrillLedger::CL:
        return {{"Date", "trandate"}, {"Tran. No.", "invref"}, {"Reference", "ref"}, {"Amount", "debit", true}};
    case DrillLedger::SL:
        return {{"Date", "trandate"}, {"Tran. No.", "ref"}, {"Description", "desc"}, {"Qty", "qty", true},
                {"U. Amt.", "unitamt", true}, {"Total", "netamt", true}, {"Rct", "isin", false, true}};
    }
    return {};
}

// Number handed to ui::lookupCode for the F2 list of each ledger.
int lookupOf(DrillLedger L)
{
    switch (L) {
    case DrillLedger::GL: return 9000155;
    case DrillLedger::DL: return 9800000;
    case DrillLedger::CL: return 9800050;
    case DrillLedger::SL: return 9800100;
    }
    return 0;
}

// Two decimals with thousands separators and a minus for negatives: 1234.5 shows as 1,234.50 and
// -2 as -2.00.
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");

QString money(double V)
{
    return FormatFloat(kMoney, V);
}

}  // namespace

TfrmDrilldown::TfrmDrilldown(int, QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmDrilldown"));
    setWindowTitle(QStringLiteral("Audit Posted Transactions"));
    rbGL = new QRadioButton(QStringLiteral("&GLedger"), this);
    rbDL = new QRadioButton(QStringLiteral("&DLedger"), this);
    rbCL = new QRadioButton(QStringLiteral("&CLedger"), this);
    rbSL = new QRadioButton(QStringLiteral("&SLedger"), this);
    rbGL->setChecked(true);
    datDate1 = new ui::DateEdit(this);
    datDate1->setObjectName(QStringLiteral("datDate1"));
    datDate2 = new ui::DateEdit(this);
    datDate2->setObjectName(QStringLiteral("datDate2"));
    edtGlcode = new QLineEdit(this);
    edtGlcode->setObjectName(QStringLiteral("edtGlcode"));
    edtGlcode->setMaximumWidth(160);
    staGlname = new QLabel(this);
    staGlname->setObjectName(QStringLiteral("staGlname"));
    dbNav = new ui::RecordNavigator(this);
    dbNav->cmdFirst->setToolTip(QStringLiteral("Move to first code"));
    dbNav->cmdPrior->setToolTip(QStringLiteral("Move to prior code"));
    dbNav->cmdNext->setToolTip(QStringLiteral("Move to next code"));
    dbNav->cmdLast->setToolTip(QStringLiteral("Move to last code"));
    grdRows = new QTableWidget(this);
    grdRows->setObjectName(QStringLiteral("grdRows"));
    grdRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRows->setSelectionMode(QAbstractItemView::SingleSelection);
    grdRows->verticalHeader()->hide();
    lblRecs = new QLabel(this);
    lblDebit = new QLabel(this);
    lblCredit = new QLabel(this);
    // Right-aligned with a 4-pixel right margin so the sums line up with the right-aligned amount
    // cells above them.
    for (QLabel* l : {lblDebit, lblCredit}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setContentsMargins(0, 0, 4, 0);  // a cell's
    }
    lblBalCaption = new QLabel(QStringLiteral("Balance:"), this);
    lblBal = new QLabel(this);
    lblBal->setObjectName(QStringLiteral("lblBal"));
    lblOb = new QLabel(QStringLiteral("* Opening Balance *"), this);
    lblOb->setObjectName(QStringLiteral("lblOb"));
    lblOb->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    lblOb->setVisible(false);
    cmdChange = new QPushButton(QStringLiteral("C&hange"), this);
    cmdDisplay = new QPushButton(QStringLiteral("Dis&play"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    // With auto-default off, Enter in the code or date fields presses none of these buttons.
    for (QPushButton* b : {cmdChange, cmdDisplay, cmdClose}) b->setAutoDefault(false);

    auto* ledgers = new QHBoxLayout;
    for (QRadioButton* r : {rbGL, rbDL, rbCL, rbSL}) ledgers->addWidget(r);
    ledgers->addStretch();
    auto* top = new QGridLayout;
    auto* lblRange = new QLabel(QStringLiteral("Date &Range:"), this);
    lblRange->setBuddy(datDate1);
    top->addWidget(lblRange, 0, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(datDate1);
    dates->addWidget(new QLabel(QStringLiteral("To"), this));
    dates->addWidget(datDate2);
    dates->addStretch();
    top->addLayout(dates, 0, 1);
    auto* lblCode = new QLabel(QStringLiteral("C&ode (F2):"), this);
    lblCode->setBuddy(edtGlcode);
    top->addWidget(lblCode, 1, 0);
    auto* code = new QHBoxLayout;
    code->addWidget(edtGlcode);
    code->addWidget(staGlname, 1);
    code->addWidget(dbNav);
    top->addLayout(code, 1, 1);
    // The sums stand under their columns, the grid's last ones.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(0);
    footer->addWidget(lblRecs);
    footer->addStretch();
    footer->addWidget(lblDebit);
    footer->addWidget(lblCredit);
    // Keeps the last sum inside the grid's right frame, so it ends where its column ends.
    footer->addSpacing(grdRows->frameWidth());
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblBalCaption);
    bottom->addWidget(lblBal);
    bottom->addSpacing(20);
    bottom->addWidget(lblOb);
    bottom->addStretch();
    bottom->addWidget(cmdChange);
    bottom->addWidget(cmdDisplay);
    bottom->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(ledgers);
    outer->addLayout(top);
    outer->addWidget(grdRows, 1);
    outer->addLayout(footer);
    outer->addLayout(bottom);
    resize(780, 520);

    // Each step here is undone in the destructor; the code query's SQL is saved first so the
    // destructor can put it back.
    OpenQueryList(kQueries, true);
    if (dtaQry) codeListSql_ = dtaQry->qryDrillglac.sqlText();
    Settings[slot::DrillDownOpen] = true;
    // The range defaults to the fiscal year start through the program date; the same values refill
    // an emptied date field on focus out.
    fiscalStart_ = DrillFiscalYearStart();
    datDate1->setDate(fiscalStart_);
    datDate2->setDate(ProgramDate);

    // The navigator reads the code count and current index through these callbacks and moves by
    // showing the chosen code and reloading its rows.
    dbNav->setLines([this] { return static_cast<int>(codes_.size()); }, [this] { return codeIndex_; },
                    [this](int Line) {
                        showCode(Line);
                        loadRows();
                    });
    // Filtered for focus, F2 and Escape handling in eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(edtGlcode), static_cast<QWidget*>(datDate1), static_cast<QWidget*>(datDate2),
                       static_cast<QWidget*>(grdRows)})
        w->installEventFilter(this);
    connect(edtGlcode, &QLineEdit::textEdited, this, [this](const QString& T) {
        const int at = edtGlcode->cursorPosition();
        edtGlcode->setText(T.toUpper());
        edtGlcode->setCursorPosition(at);
    });
    // A ledger switches only when its button turns on; the previous button's toggle off is
    // ignored, so setLedger runs once per change.
    auto switcher = [this](QRadioButton* R, DrillLedger L) {
        connect(R, &QRadioButton::toggled, this, [this, L](bool On) {
            if (On) setLedger(L);
        });
    };
    switcher(rbGL, DrillLedger::GL);
    switcher(rbDL, DrillLedger::DL);
    switcher(rbCL, DrillLedger::CL);
    switcher(rbSL, DrillLedger::SL);
    connect(grdRows, &QTableWidget::currentCellChanged, this, [this] { rowChanged(); });
    // Resizing a column re-aligns the sum labels under it.
    connect(grdRows->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { alignSums(); });
    connect(grdRows, &QTableWidget::cellDoubleClicked, this, [this] { openRow(false); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { openRow(true); });
    connect(cmdDisplay, &QPushButton::clicked, this, [this] { openRow(false); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Called directly because rbGL was checked before the connections existed, so no toggle
    // brought the first ledger in.
    setLedger(DrillLedger::GL);
    edtGlcode->setFocus();
}

TfrmDrilldown::~TfrmDrilldown()
{
    if (dtaQry) {
        dtaQry->qryDrillglac.close();
        dtaQry->qryDrillglac.setSqlText(codeListSql_);
    }
    OpenQueryList(kQueries, false);
    Settings[slot::DrillDownOpen] = false;
}

void TfrmDrilldown::setColumns()
{
    const QVector<Column> cols = columnsOf(ledger_);
    // Runs on every ledger switch; the header labels are set again after clear() removes them, and
    // loadRows fills the rows afterwards.
    grdRows->clear();
    grdRows->setColumnCount(static_cast<int>(cols.size()));
    QStringList titles;
    for (const Column& c : cols) titles << c.title;
    grdRows->setHorizontalHeaderLabels(titles);
    grdRows->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int c = 0; c < cols.size(); ++c) {
        // Money columns get a width fitted to the money format.
        if (cols.at(c).amount) ui::fitFigureColumn(grdRows, c, kMoney);
    }
    alignSums();
    // Only GL and SL show a balance; DL and CL hide it although loadRows still computes it.
    const bool balance = ledger_ == DrillLedger::GL || ledger_ == DrillLedger::SL;
    lblBalCaption->setVisible(balance);
    lblBal->setVisible(balance);
}

void TfrmDrilldown::setLedger(DrillLedger Ledger)
{
    ledger_ = Ledger;
    setColumns();
    // The lookup dialog offers the rows of this list while the window is open.
    codes_ = dtaQry ? OpenDrillCodeList(dtaQry->qryDrillglac, ledger_, codeListSql_) : QVector<DrillCode>();
    // An empty list leaves no code selected (-1), so loadRows clears the grid.
    showCode(codes_.isEmpty() ? -1 : 0);
    loadRows();
    edtGlcode->setFocus();
}

void TfrmDrilldown::showCode(int Index)
{
    codeIndex_ = Index;
    if (Index < 0 || Index >= codes_.size()) {
        edtGlcode->clear();
        staGlname->clear();
    } else {
        edtGlcode->setText(codes_.at(Index).code);
        staGlname->setText(codes_.at(Index).name);
    }
    // remembered_ holds the shown code so edtGlcodeExit and lookupCode skip reloading when the
    // code is unchanged.
    remembered_ = edtGlcode->text();
    dbNav->updateButtons();
}

void TfrmDrilldown::clearRows()
{
    rows_ = db::Result();
    grdRows->setRowCount(0);
    lblRecs->setText(QStringLiteral("Recs: 0"));
    showSums(0, 0);
    lblBal->setText(QStringLiteral("0.00"));
    lblBal->setStyleSheet(QStringLiteral("QLabel { color: green; }"));
    // With no rows, rowChanged disables Change and Display and hides the opening-balance mark.
    rowChanged();
}

void TfrmDrilldown::loadRows()
{
    // No selected code, e.g. an empty code list or a code not found, shows an empty grid instead
    // of querying.
    if (codeIndex_ < 0 || codeIndex_ >= codes_.size()) {
        clearRows();
        return;
    }
    // Rows of the selected code's record between the two dates as they stand in the fields.
    rows_ = DrillRows(ledger_, codes_.at(codeIndex_).record, datDate1->date(), datDate2->date());
    const QVector<Column> cols = columnsOf(ledger_);
    grdRows->setRowCount(static_cast<int>(rows_.rows.size()));
    double debit = 0, credit = 0;
    for (int r = 0; r < rows_.rows.size(); ++r) {
        for (int c = 0; c < cols.size(); ++c) {
            // Each cell is read by field name, so the column order in columnsOf alone decides the
            // layout.
            const QVariant v = rows_.value(r, cols.at(c).field);
            QString text;
            if (cols.at(c).check) {
                // Check columns show a tick for true and nothing for false.
                text = v.toBool() ? QStringLiteral("\u2714") : QString();
            } else if (cols.at(c).amount) {
                text = money(v.toDouble());
            } else if (v.typeId() == QMetaType::QDate) {
                text = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            } else {
                text = v.toString();
            }
            auto* item = new QTableWidgetItem(text);
            if (cols.at(c).amount) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (cols.at(c).check) item->setTextAlignment(Qt::AlignCenter);
            grdRows->setItem(r, c, item);
        }
        // Debit and credit are summed for every ledger; showSums prints only the ones that apply,
        // and for DL and CL the debit field holds the amount.
        debit += rows_.value(r, QStringLiteral("debit")).toDouble();
        credit += rows_.value(r, QStringLiteral("credit")).toDouble();
    }
    // A count of 1234 rows shows as Recs: 1,234.
    lblRecs->setText(QStringLiteral("Recs: ") + FormatFloat(QStringLiteral("#,0"), static_cast<double>(rows_.rows.size())));
    showSums(debit, credit);
    // DrillBalance works out the balance from the fetched rows; rounded to two decimals, zero or
    // more shows green and less than zero red.
    const double balance = RoundDecimals(2, DrillBalance(ledger_, rows_));
    lblBal->setText(money(balance));
    lblBal->setStyleSheet(balance >= 0 ? QStringLiteral("QLabel { color: green; }") : QStringLiteral("QLabel { color: red; }"));
    // Making the first row current lets rowChanged judge it right away.
    if (!rows_.rows.isEmpty()) grdRows->setCurrentCell(0, 0);
    rowChanged();
}

void TfrmDrilldown::alignSums()
{
    // As wide as its column (the debit or amount column is the fourth, the
    // credit the fifth), or wider where a sum needs it.
    lblDebit->setMinimumWidth(ledger_ == DrillLedger::SL ? 0 : grdRows->columnWidth(3));
    lblCredit->setMinimumWidth(ledger_ == DrillLedger::GL ? grdRows->columnWidth(4) : 0);
}

void TfrmDrilldown::showSums(double Debit, double Credit)
{
    // Only the sums of columns the ledger's rows have: the debits and
    // credits of the GL, the parties' amounts (their debit field); stock
    // movements have neither, and their balance is shown below.
    lblDebit->setText(ledger_ == DrillLedger::SL ? QString() : money(Debit));
    lblCredit->setText(ledger_ == DrillLedger::GL ? money(Credit) : QString());
}

int TfrmDrilldown::currentRow() const
{
    return grdRows->currentRow();
}

void TfrmDrilldown::rowChanged()
{
    const int r = grdRows->currentRow();
    // A row index outside rows_ yields an empty type.
    const QString type = r >= 0 && r < rows_.rows.size() ? rows_.value(r, QStringLiteral("trantype")).toString() : QString();
    // A row opens only in a form that is built.
    const bool openable = DrillOpenable(type) && ui::windowRegistry().has(DrillTargetFor(type).form);
    cmdChange->setEnabled(openable);
    cmdDisplay->setEnabled(openable);
    // The mark tracks the current row's type, so moving between rows turns it on and off.
    lblOb->setVisible(DrillOpeningBalance(type));
}

void TfrmDrilldown::edtGlcodeExit()
{
    // Hidden on leaving the field; loadRows shows it again only through rowChanged.
    lblOb->setVisible(false);
    const QString code = edtGlcode->text().trimmed();
    if (code.isEmpty()) {
        codeIndex_ = -1;
        clearRows();
        return;
    }
    // The code was not changed since focus came in, so the shown rows are kept.
    if (code == remembered_) return;
    for (int i = 0; i < codes_.size(); ++i) {
        if (codes_.at(i).code == code) {
            showCode(i);
            loadRows();
            return;
        }
    }
    // An unknown code keeps the typed text and is remembered, so leaving the field again without a
    // change does not repeat this.
    codeIndex_ = -1;
    staGlname->setText(QStringLiteral("Code is not valid"));
    clearRows();
    remembered_ = code;
}

void TfrmDrilldown::lookupCode()
{
    // The lookup starts from the typed text; an empty answer or the code already shown changes
    // nothing.
    const QString chosen = ui::lookupCode(lookupOf(ledger_), edtGlcode->text()).trimmed();
    if (chosen.isEmpty() || chosen == remembered_) return;
    edtGlcode->setText(chosen);
    for (int i = 0; i < codes_.size(); ++i) {
        if (codes_.at(i).code == chosen) {
            showCode(i);
            loadRows();
            return;
        }
    }
    // Unlike edtGlcodeExit this leaves remembered_ as it was, so leaving the field later runs
    // edtGlcodeExit on the chosen text, which again finds no match and shows its own message.
    codeIndex_ = -1;
    staGlname->setText(QStringLiteral("Invalid code"));
    clearRows();
}

bool TfrmDrilldown::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtGlcode) {
        // The text at focus in is the baseline edtGlcodeExit compares against.
        if (Event->type() == QEvent::FocusIn) remembered_ = edtGlcode->text().trimmed();
        if (Event->type() == QEvent::FocusOut) edtGlcodeExit();
        // F2 is consumed so the field does not also receive the key.
        if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_F2) {
            lookupCode();
            return true;
        }
    } else if ((Watched == datDate1 || Watched == datDate2) && Event->type() == QEvent::FocusOut) {
        auto* d = static_cast<ui::DateEdit*>(Watched);
        const QDate before = d->date();
        // An emptied date is refilled with its default, and every focus out reloads the rows,
        // changed or not.
        if (d->text().trimmed().isEmpty()) d->setDate(d == datDate1 ? fiscalStart_ : ProgramDate);
        (void)before;
        loadRows();
    } else if (Watched == grdRows && Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmDrilldown::openRow(bool Change)
{
    const int r = grdRows->currentRow();
    if (r < 0 || r >= rows_.rows.size()) return;
    const QString type = rows_.value(r, QStringLiteral("trantype")).toString().trimmed();
    const qint64 tranrecno = rows_.value(r, QStringLiteral("tranrecno")).toLongLong();
    // Rows that rowChanged would not enable the buttons for, or that carry no positive transaction
    // record, are ignored.
    if (!DrillOpenable(type) || tranrecno <= 0 || !ui::windowRegistry().has(DrillTargetFor(type).form)) return;
    // The DRILLDOWN mode word stays set while the document is prepared and open, and is cleared on
    // every path past the guard.
    Settings[slot::ModeWord] = QStringLiteral("DRILLDOWN");
    // Besides the row's type and record, PrepareDrillDocument gets its batch record and date,
    // whether the window may change it, the fiscal start and the previous-year update setting.
    DrillDocument d = PrepareDrillDocument(type, tranrecno, rows_.value(r, QStringLiteral("batchrecno")).toLongLong(),
                                           rows_.value(r, QStringLiteral("trandate")).toDate(), Change, fiscalStart_,
                                           Settings[slot::AllowPrevYearUpdate].toBool());
    // A message means the document does not open; d.error chooses an error box over a warning.
    if (!d.message.isEmpty()) {
        if (d.error) {
            ui::showError(d.message);
        } else {
            ui::showWarning(d.message);
        }
    } else {
        // Cleared first, so only a change made in the opened window triggers the reload.
        Settings[slot::DataChanged] = false;
        if (CheckModuleAccess(d.tag)) {
            ui::OpenWindow(d.form, d.tag);
            if (Change && Settings[slot::DataChanged].toBool()) {
                // restore runs before the reload as well as after it; the refetched rows may be in
                // a new order, so the same row is found again by type and record number.
                d.restore();
                loadRows();
                for (int i = 0; i < rows_.rows.size(); ++i) {
                    if (rows_.value(i, QStringLiteral("trantype")).toString().trimmed() == type &&
                        rows_.value(i, QStringLiteral("tranrecno")).toLongLong() == tranrecno) {
                        grdRows->setCurrentCell(i, 0);
                        break;
                    }
                }
            }
        }
        // Runs whether or not module access was granted.
        d.restore();
    }
    Settings[slot::ModeWord] = QString();
    // Focus returns to the grid after every open attempt, including refused ones.
    grdRows->setFocus();
}
