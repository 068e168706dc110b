/*
 * Two dialogs for capital goods adjustment data per asset. TfrmCgacalc lists assets that have
 * cgacalc rows and opens TfrmCgacalcd with a tag for add, change or display, passing the asset
 * code through Settings[CodeSlot] both ways, and reloads after an accepted add or change.
 * TfrmCgacalcd edits the code, a date range and each interval's incurred tax and PE percent,
 * leaving the derived columns and totals to RecalcCga; ComputeCgaCalendar refreshes the interval
 * words whenever the asset or dates change. Invalid fields collect in invalid_ and disable Save,
 * an edited amount sets pending_ and bolds Recalc, and Save recalculates first while a recalc is
 * pending.
 */
#include "assets/forms/frmcgacalc.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Tags for the detail window, which pick add, change or display mode; DeleteCode is checked with
// CheckModuleAccess, and PrintCode is the reports window's tag.
constexpr int AddCode = 4000905;
constexpr int ChangeCode = 4000910;
constexpr int DisplayCode = 4000915;
constexpr int DeleteCode = 4000920;
constexpr int PrintCode = 4000925;
// The asset code carried between the manager and the detail window.
constexpr int CodeSlot = 6;

// Every figure box shows two decimals with thousands separators; negatives carry a minus.
QString money(double v) { return FormatFloat(S("#,0.00;-#,0.00"), v); }

// The manager's rows, in its order; the display's navigator pages over the
// same list.
const char* const kListSql = "select distinct a.assrecno, b.code, b.sname from cgacalc a left join asset b "
                             "on (a.assrecno=b.record) order by b.code, b.sname";

}  // namespace

// Any tag other than AddCode and ChangeCode opens the detail in display mode.
TfrmCgacalcd::TfrmCgacalcd(int Tag, QWidget* parent)
    : ui::Dialog(parent), tag_(Tag), adding_(Tag == AddCode), displaying_(Tag != AddCode && Tag != ChangeCode)
{
    setObjectName(S("frmCgacalcd"));
    edtCode_ = new ui::CodeEdit(this);
    edtCode_->setObjectName(S("edtCode"));
    edtCode_->setMaxLength(30);
    staName_ = new QLabel(this);
    staName_->setMinimumWidth(260);
    staLandBuilding_ = new QLabel(S("* LAND AND BUILDING *"), this);
    staLandBuilding_->setStyleSheet(S("color: red; font-weight: bold;"));
    datDate1_ = new ui::DateEdit(this);
    datDate1_->setObjectName(S("datDate1"));
    datDate2_ = new ui::DateEdit(this);
    datDate2_->setObjectName(S("datDate2"));

    auto* head = new QGridLayout;
    auto* lblCode = new QLabel(S("&Asset Code (F2):"), this);
    lblCode->setBuddy(edtCode_);
    head->addWidget(lblCode, 0, 0);
    head->addWidget(edtCode_, 0, 1);
    head->addWidget(staName_, 0, 2, 1, 3);
    auto* lblDate1 = new QLabel(S("1st &Period:"), this);
    lblDate1->setBuddy(datDate1_);
    head->addWidget(lblDate1, 1, 0);
    head->addWidget(datDate1_, 1, 1);
    head->addWidget(new QLabel(S("To"), this), 1, 2);
    head->addWidget(datDate2_, 1, 3);
    head->addWidget(staLandBuilding_, 1, 4);

    auto* grid = new QGridLayout;
    // Heading c sits in grid column c+1 for c above 0, leaving column 1 for the interval words;
    // "PE %" (c=2) goes to column 3, above the PE box.
    const char* headings[] = {"Interval", "Input Tax\nIncurred", "PE %", "Input Tax\nClaimed", "CGA %\nBaseline",
                              "Input Tax\nTo Be Adj.", "CGA\n%", "CGA\nAmount"};
    for (int c = 0; c < 8; ++c) {
        auto* h = new QLabel(QString::fromLatin1(headings[c]), this);
        h->setAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignRight | Qt::AlignBottom);
        grid->addWidget(h, 0, c == 0 ? 0 : c + 1);
    }
    // Read-only boxes are also taken out of the tab order and greyed; redisplay later resets this
    // per interval for the incurred and PE boxes.
    auto numberBox = [this](bool editable) {
        auto* e = new QLineEdit(this);
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(100);
        e->setReadOnly(!editable);
        if (!editable) {
            e->setFocusPolicy(Qt::NoFocus);
            e->setStyleSheet(S("background-color: silver;"));
        }
        return e;
    };
    for (int k = 1; k <= CgaMaxIntervals; ++k) {
        // Captions 1 to 5 are plain, 6 to 9 get a star, and 10 is "1&0*" so its shortcut key is 0;
        // the star matches the land and building note.
        const QString caption = k <= 5 ? S("&") + QString::number(k)
                                       : (k < 10 ? S("&") + QString::number(k) + S("*") : S("1&0*"));
        auto* num = new QLabel(caption, this);
        auto* words = new QLabel(this);
        words->setMinimumWidth(110);
        words_ << words;
        QLineEdit* in = numberBox(true);
        in->setObjectName(S("edtIntaxin") + QString::number(k));
        QLineEdit* p = numberBox(true);
        p->setObjectName(S("edtPe") + QString::number(k));
        p->setMinimumWidth(70);
        num->setBuddy(in);
        incurred_ << in;
        pe_ << p;
        grid->addWidget(num, k, 0);
        grid->addWidget(words, k, 1);
        grid->addWidget(in, k, 2);
        grid->addWidget(p, k, 3);
        QList<QLineEdit*> row;
        // The five read-only boxes per row are claimed, baseline, to-adjust, CGA percent and
        // amount, in the order redisplay fills them.
        for (int c = 0; c < 5; ++c) {
            QLineEdit* f = numberBox(false);
            grid->addWidget(f, k, 4 + c);
            row << f;
        }
        figures_ << row;
        connect(in, &QLineEdit::editingFinished, this, [this, in] { amountExit(in); });
        connect(p, &QLineEdit::editingFinished, this, [this, p] { amountExit(p); });
        // Typing marks the form changed and a recalc pending before the value is committed on
        // leaving the box.
        connect(in, &QLineEdit::textEdited, this, [this] { pending_ = true; setChanged(); });
        connect(p, &QLineEdit::textEdited, this, [this] { pending_ = true; setChanged(); });
    }
    grid->addWidget(new QLabel(S("TOTALS:"), this), CgaMaxIntervals + 1, 1);
    // Totals under the incurred, claimed and amount columns; totals_ indexes 0, 1 and 2 follow
    // that order.
    for (int c : {2, 4, 8}) {
        QLineEdit* t = numberBox(false);
        grid->addWidget(t, CgaMaxIntervals + 1, c);
        totals_ << t;
    }
    auto* note = new QLabel(S("* Land and building assets only"), this);

    cmdRecalc_ = new QPushButton(S("&Recalc"), this);
    cmdRecalc_->setObjectName(S("cmdRecalc"));
    cmdOK_ = new QPushButton(S("Sa&ve"), this);
    cmdOK_->setObjectName(S("cmdOK"));
    cmdCancel_ = new QPushButton(displaying_ ? S("Close") : S("Cancel"), this);
    cmdCancel_->setObjectName(S("cmdCancel"));
    navigator_ = new ui::RecordNavigator(this);
    navigator_->setObjectName(S("dbNav"));
    navigator_->setVisible(displaying_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(navigator_);
    buttons->addWidget(note);
    buttons->addStretch();
    buttons->addWidget(cmdRecalc_);
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(head);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    connect(edtCode_, &QLineEdit::editingFinished, this, &TfrmCgacalcd::edtCodeExit);
    // F2: the asset lookup; the code chosen is checked as if typed.
    auto* code = static_cast<ui::CodeEdit*>(edtCode_);
    code->setLookup([](const QString& typed) { return ui::lookupCode(9000195, typed); });
    connect(code, &ui::CodeEdit::lookedUp, this, &TfrmCgacalcd::edtCodeExit);
    connect(edtCode_, &QLineEdit::textEdited, this, [this] { setChanged(); });
    connect(datDate1_, &QLineEdit::editingFinished, this, [this] { datDateExit(true); });
    connect(datDate2_, &QLineEdit::editingFinished, this, [this] { datDateExit(false); });
    connect(cmdRecalc_, &QPushButton::clicked, this, &TfrmCgacalcd::cmdRecalcClick);
    connect(cmdOK_, &QPushButton::clicked, this, &TfrmCgacalcd::cmdOKClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &TfrmCgacalcd::reject);

    // load runs before the display-mode lockdown; redisplay inside it already greys the amount
    // boxes when displaying_.
    load();
    if (displaying_) {
        edtCode_->setReadOnly(true);
        datDate1_->setReadOnly(true);
        datDate2_->setReadOnly(true);
        for (QLineEdit* e : incurred_ + pe_) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        cmdRecalc_->hide();
        cmdOK_->hide();
        // Display mode pages over the same ordered list the manager shows; line_ is -1 when the
        // code is not in it.
        for (const db::Row& r : cdata::select(S(kListSql)).rows) codes_ << r.value(1).toString();
        line_ = static_cast<int>(codes_.indexOf(Settings[CodeSlot].toString()));
        // Moving the navigator writes the new code to CodeSlot and reloads, so the slot holds the
        // last code displayed.
        navigator_->setLines([this] { return static_cast<int>(codes_.size()); }, [this] { return line_; },
                             [this](int line) {
                                 line_ = line;
                                 Settings[CodeSlot] = codes_.at(line);
                                 load();
                             });
    }
    const QString word = adding_ ? S("Adding") : (displaying_ ? S("Displaying") : S("Changing"));
    setWindowTitle(word + S(" Capital Goods Adjustment Data") +
                   (adding_ ? S(" (Count: ") + QString::number(count_) + S(")") : QString()));
    // changed_ is cleared after loading so that loading alone never brings up the discard question
    // in reject.
    changed_ = false;
    edtCode_->setFocus();
}

// Resets data_ and, outside add mode, loads the asset whose code is in CodeSlot; an add, or an
// unknown code, gets ProgramDate for both dates, and an add keeps whatever code is already typed.
void TfrmCgacalcd::load()
{
    data_ = CgaData{};
    if (!adding_) {
        const QString code = Settings[CodeSlot].toString();
        CgaData found;
        // LoadCga is keyed by the found asset record, not by the code.
        if (FindCgaAsset(code, found)) LoadCga(found.assetRecord, data_);
    }
    if (data_.code.isEmpty()) {
        data_.date1 = ProgramDate;
        data_.date2 = ProgramDate;
        if (adding_) {
            data_.code = edtCode_->text();
        }
    }
    edtCode_->setText(data_.code);
    staName_->setText(data_.name);
    datDate1_->setDate(data_.date1);
    datDate2_->setDate(data_.date2);
    // The calendar is computed before redisplay so the interval words match the loaded dates.
    ComputeCgaCalendar(data_);
    redisplay();
}

// Writes every interval and total from data_ into the boxes and sets which amount boxes may be
// edited.
void TfrmCgacalcd::redisplay()
{
    staLandBuilding_->setVisible(data_.landAndBuilding);
    for (int k = 0; k < CgaMaxIntervals; ++k) {
        const CgaInterval& c = data_.intervals[static_cast<size_t>(k)];
        words_[k]->setText(c.words);
        incurred_[k]->setText(money(c.incurred));
        pe_[k]->setText(money(c.pe));
        const double values[] = {c.claimed, c.baseline, c.toAdjust, c.cgaPercent, c.amount};
        for (int col = 0; col < 5; ++col) figures_[k][col]->setText(money(values[col]));
        // Intervals 6 to 10 belong to land and building only.
        const bool open = !displaying_ && (k < 5 || data_.landAndBuilding);
        for (QLineEdit* e : {incurred_[k], pe_[k]}) {
            e->setReadOnly(!open);
            e->setFocusPolicy(open ? Qt::StrongFocus : Qt::NoFocus);
            e->setStyleSheet(open ? QString() : S("background-color: silver;"));
        }
    }
    totals_[0]->setText(money(data_.totalIncurred));
    totals_[1]->setText(money(data_.totalClaimed));
    totals_[2]->setText(money(data_.totalAmount));
}

// Interval is 1-based and Column indexes the five read-only figures; figure(1, 4) is interval 1's
// CGA amount.
QString TfrmCgacalcd::figure(int Interval, int Column) const { return figures_.at(Interval - 1).at(Column)->text(); }

// Column 0, 1 and 2 are the incurred, claimed and amount totals.
QString TfrmCgacalcd::total(int Column) const { return totals_.at(Column)->text(); }

// Records one field's error in its tooltip and in invalid_, at most once per field; an empty
// message clears it. Save is enabled exactly while invalid_ is empty. Read-only boxes keep their
// style, so redisplay's silver stays.
void TfrmCgacalcd::markField(QWidget* field, const QString& message)
{
    field->setToolTip(message);
    if (auto* e = qobject_cast<QLineEdit*>(field); e && !e->isReadOnly())
        e->setStyleSheet(message.isEmpty() ? QString() : S("background-color: yellow;"));
    invalid_.removeAll(field);
    if (!message.isEmpty()) invalid_ << field;
    cmdOK_->setEnabled(invalid_.isEmpty());
}

// Recalc turns bold only while pending_ is set; a code edit alone marks the form changed without
// bolding it.
void TfrmCgacalcd::setChanged()
{
    changed_ = true;
    if (pending_) {
        QFont f = cmdRecalc_->font();
        f.setBold(true);
        cmdRecalc_->setFont(f);
    }
}

// Checks the code in order: blank, unknown, and in add mode an asset that already has CGA rows.
// Each failure marks the field and returns with data_ unchanged; success copies the asset into
// data_ and recomputes the calendar.
void TfrmCgacalcd::edtCodeExit()
{
    if (displaying_) return;
    const QString code = edtCode_->text();
    if (code.trimmed().isEmpty()) return markField(edtCode_, S("Field cannot be blank"));
    CgaData found;
    if (!FindCgaAsset(code, found)) {
        staName_->clear();
        return markField(edtCode_, S("Code is not valid"));
    }
    staName_->setText(found.name);
    if (adding_ && AssetHasCgaRows(found.assetRecord)) return markField(edtCode_, S("Duplicate code found"));
    data_.assetRecord = found.assetRecord;
    data_.code = found.code;
    data_.name = found.name;
    data_.landAndBuilding = found.landAndBuilding;
    ComputeCgaCalendar(data_);
    redisplay();
    markField(edtCode_, QString());
}

void TfrmCgacalcd::datDateExit(bool First)
{
    if (displaying_) return;
    // Blank dates fall back to ProgramDate before the comparison, so neither side is empty.
    if (datDate1_->isBlank()) datDate1_->setDate(ProgramDate);
    if (datDate2_->isBlank()) datDate2_->setDate(ProgramDate);
    // Both marks are cleared first so fixing either date clears the error on the other; a new
    // error goes on the field just left.
    markField(datDate1_, QString());
    markField(datDate2_, QString());
    if (datDate2_->date() < datDate1_->date()) {
        if (First)
            markField(datDate1_, S("Starting date must be earlier than or equal to the ending date"));
        else
            markField(datDate2_, S("Ending date must be later than or equal to starting date"));
    }
    // The dates go into data_ even when out of order; only the interval words are refreshed, not
    // the figures.
    data_.date1 = datDate1_->date();
    data_.date2 = datDate2_->date();
    ComputeCgaCalendar(data_);
    for (int k = 0; k < CgaMaxIntervals; ++k) words_[k]->setText(data_.intervals[static_cast<size_t>(k)].words);
}

void TfrmCgacalcd::amountExit(QLineEdit* Field)
{
    // The box is looked up in incurred_ first, then in pe_; its index is the 0-based interval.
    const int k = static_cast<int>(incurred_.indexOf(Field) >= 0 ? incurred_.indexOf(Field) : pe_.indexOf(Field));
    if (k < 0 || Field->isReadOnly()) return;
    const bool isPe = pe_.contains(Field);
    const QString text = StripCommas(Field->text()).trimmed();
    // Commas are stripped; blank or non-numeric text becomes 0, otherwise the value is rounded to
    // two places, so "1,234.5" shows as 1,234.50.
    const double value = text.isEmpty() || !IsNumeric(text) ? 0.0 : RoundDecimals(2, ParseAmount(text));
    Field->setText(money(value));
    CgaInterval& c = data_.intervals[static_cast<size_t>(k)];
    double& stored = isPe ? c.pe : c.incurred;
    // Only a real change of value marks a recalc pending.
    if (stored != value) {
        stored = value;
        pending_ = true;
        setChanged();
    }
    QString message;
    // Negatives are refused in both boxes; PE above 100 is refused, while exactly 100 is allowed.
    if (value < 0.0)
        message = S("Field cannot be negative");
    else if (isPe && value > 100.0)
        message = S("Field cannot exceed 100.00%");
    markField(Field, message);
    // Only the incurred total is kept current here; the claimed and amount totals wait for Recalc.
    if (!isPe) {
        double sum = 0.0;
        for (const CgaInterval& i : data_.intervals) sum += i.incurred;
        data_.totalIncurred = RoundDecimals(2, sum);
        totals_[0]->setText(money(data_.totalIncurred));
    }
}

// With no asset chosen yet, it first tries the typed code and the date boxes, so values typed
// without leaving their edits are still used.
void TfrmCgacalcd::cmdRecalcClick()
{
    if (data_.assetRecord == 0) {
        CgaData found;
        if (FindCgaAsset(edtCode_->text(), found)) {
            data_.assetRecord = found.assetRecord;
            data_.code = found.code;
            data_.name = found.name;
            data_.landAndBuilding = found.landAndBuilding;
        }
        data_.date1 = datDate1_->date();
        data_.date2 = datDate2_->date();
        ComputeCgaCalendar(data_);
    }
    // RecalcCga works on data_, and redisplay shows the derived columns and totals it leaves
    // there.
    RecalcCga(data_);
    redisplay();
    pending_ = false;
    QFont f = cmdRecalc_->font();
    f.setBold(false);
    cmdRecalc_->setFont(f);
    edtCode_->setFocus();
}

// Runs a pending recalc, writes the code to CodeSlot for the manager to reselect, and refuses when
// no asset record is known. A change accepts and closes; an add counts the save and clears the
// form for the next asset.
void TfrmCgacalcd::cmdOKClick()
{
    if (displaying_ || !invalid_.isEmpty()) return;
    if (pending_) cmdRecalcClick();
    Settings[CodeSlot] = data_.code;
    // outcome is preset to Refused so a missing asset record gets the same warning as a failed
    // save.
    SaveResult outcome{SaveOutcome::Refused, S("This record could not be saved at this time. Please try again later.")};
    if (data_.assetRecord == 0 || !SaveCga(data_, adding_, &outcome)) {
        ui::showWarning(
            SaveMessage(outcome, S("This record could not be saved at this time. Please try again later.")));
        edtCode_->setFocus();
        return;
    }
    changed_ = false;
    if (!adding_) {
        accept();
        return;
    }
    ++count_;
    clearForNext();
}

void TfrmCgacalcd::clearForNext()
{
    edtCode_->clear();
    data_ = CgaData{};
    data_.date1 = ProgramDate;
    data_.date2 = ProgramDate;
    staName_->clear();
    datDate1_->setDate(ProgramDate);
    datDate2_->setDate(ProgramDate);
    ComputeCgaCalendar(data_);
    redisplay();
    setWindowTitle(S("Adding Capital Goods Adjustment Data (Count: ") + QString::number(count_) + S(")"));
    changed_ = false;
    // From the first saved add on, the dialog's result stays Accepted.
    setResult(QDialog::Accepted);
    edtCode_->setFocus();
}

// The discard question is asked only in add or change mode, with edits made and no field invalid.
void TfrmCgacalcd::reject()
{
    if (!displaying_ && changed_ && invalid_.isEmpty() &&
        !ui::askYesNo(S("One or more fields have been updated. Are you sure you want to discard these changes?"), false,
                      S("Confirm")))
        return;
    // An add that saved something reports it.
    if (adding_ && count_ > 1) {
        done(QDialog::Accepted);
        return;
    }
    QDialog::reject();
}

TfrmCgacalc::TfrmCgacalc(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(S("frmCgacalc"));
    setWindowTitle(S("Manage Capital Goods Adjustment (CGA) Data"));
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(S("grdGrid"));
    grid_->setHorizontalHeaderLabels({S("Code"), S("Name")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 140);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setMinimumSize(480, 260);
    auto* cmdAdd = new QPushButton(S("&Add"), this);
    cmdChange_ = new QPushButton(S("&Change"), this);
    cmdDisplay_ = new QPushButton(S("&Display"), this);
    cmdDelete_ = new QPushButton(S("De&lete"), this);
    cmdPrint_ = new QPushButton(S("&Print"), this);
    auto* cmdCancel = new QPushButton(S("Close"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdChange_, cmdDisplay_, cmdDelete_, cmdPrint_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(grid_, 1);
    outer->addLayout(buttons);
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmCgacalc::cmdAddClick);
    connect(cmdChange_, &QPushButton::clicked, this, &TfrmCgacalc::cmdChangeClick);
    connect(cmdDisplay_, &QPushButton::clicked, this, &TfrmCgacalc::cmdDisplayClick);
    connect(cmdDelete_, &QPushButton::clicked, this, &TfrmCgacalc::cmdDeleteClick);
    connect(cmdPrint_, &QPushButton::clicked, this, &TfrmCgacalc::cmdPrintClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { cmdChangeClick(); });
    reload();
}

// Refills the grid from kListSql, keeping each asset record in its code item's UserRole; the row
// whose code equals Code is selected.
void TfrmCgacalc::reload(const QString& Code)
{
    const db::Result r = cdata::select(S(kListSql));
    grid_->setRowCount(0);
    for (const db::Row& row : r.rows) {
        const int i = grid_->rowCount();
        grid_->insertRow(i);
        auto* code = new QTableWidgetItem(row.value(1).toString());
        code->setData(Qt::UserRole, row.value(0));
        grid_->setItem(i, 0, code);
        grid_->setItem(i, 1, new QTableWidgetItem(row.value(2).toString()));
        if (!Code.isEmpty() && row.value(1).toString() == Code) grid_->selectRow(i);
    }
    // Without a match the first row is selected; with no rows the four row buttons are disabled.
    if (grid_->currentRow() < 0 && grid_->rowCount() > 0) grid_->selectRow(0);
    const bool rows = grid_->rowCount() > 0;
    for (QPushButton* b : {cmdChange_, cmdDisplay_, cmdDelete_, cmdPrint_}) b->setEnabled(rows);
}

// For change and display the selected code goes to CodeSlot; for add the slot is left as it is and
// the detail writes it on save. Only an accepted add or change reloads, reselecting the code the
// detail left in CodeSlot.
void TfrmCgacalc::openDetail(int Tag)
{
    if (Tag != AddCode) {
        if (grid_->currentRow() < 0) return;
        Settings[CodeSlot] = grid_->item(grid_->currentRow(), 0)->text();
    }
    const int result = ui::OpenWindow(S("TfrmCgacalcd"), Tag);
    if (Tag != DisplayCode && result == ui::ModalOk) reload(Settings[CodeSlot].toString());
}

void TfrmCgacalc::cmdAddClick() { openDetail(AddCode); }

void TfrmCgacalc::cmdChangeClick() { openDetail(ChangeCode); }

void TfrmCgacalc::cmdDisplayClick() { openDetail(DisplayCode); }

void TfrmCgacalc::cmdDeleteClick()
{
    const int row = grid_->currentRow();
    if (row < 0 || !CheckModuleAccess(DeleteCode)) return;
    if (!ui::askYesNo(S("Are you sure you want to delete this capital goods adjustment?"), false, S("Confirm"))) return;
    // The record comes from the UserRole data reload stored; the row's code and name are passed
    // along with it.
    const int record = grid_->item(row, 0)->data(Qt::UserRole).toInt();
    SaveResult outcome;
    if (!DeleteCga(record, grid_->item(row, 0)->text(), grid_->item(row, 1)->text(), &outcome)) {
        ui::showWarning(
            SaveMessage(outcome, S("This record could not be deleted at this time. Please try again later.")));
        return;
    }
    reload();
}

void TfrmCgacalc::cmdPrintClick()
{
    // Print needs rows and a registered reports window.
    if (grid_->rowCount() > 0 && ui::windowRegistry().has(S("TfrmReports"))) ui::OpenWindow(S("TfrmReports"), PrintCode);
}
