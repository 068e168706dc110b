/*
 * Three windows for the employee/payroll mapping: the list TfrmPaymap, the detail TfrmPaymapdet
 * for one pairing of employee and income/deduction code, and TfrmPaymapdet2 for one
 * processing-date range. The detail reads the mapping and its paymap2 ranges into data_ and keeps
 * the ranges in memory in data_.dates. The range form writes into that vector through a pointer,
 * and only the detail's Save writes the mapping and its ranges together through SavePaymap,
 * passing the row as read when a mapping is changed. The list opens the detail modally, with the
 * operation code as Tag, and refreshes after it closes.
 */
#include "assets/forms/frmpaymap.h"

#include "core/literal.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/grid.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// These four codes are the Tags for both detail forms and the access codes the range buttons
// check.
constexpr int AddCode = mod::AddPayrollMapping, ChangeCode = mod::ChangePayrollMapping,
              DisplayCode = mod::DisplayPayrollMapping, DeleteCode = mod::DeletePayrollMapping;

// Only the Add and Change codes give an editable mode; every other Tag, the delete code included,
// gives Displaying.
ui::FormMode modeOf(int Tag)
{
    return Tag == AddCode ? ui::FormMode::Adding : Tag == ChangeCode ? ui::FormMode::Changing : ui::FormMode::Displaying;
}

// Used for the total label and for the amount columns of the range grid.
QString money(double v) { return FormatFloat(S("###,##0.00"), v); }
}  // namespace

// ------------------------------------------------------ processing dates

TfrmPaymapdet2::TfrmPaymapdet2(int Tag, QVector<PaymapDate>* Dates, int Index, QWidget* parent)
    : ui::DetailForm(parent), dates_(Dates), index_(Index)
{
    // The range form holds a pointer to the detail's range list and an index into it. Its Save
    // replaces that entry or appends a new one; nothing is written to the database here.
    setObjectName(S("frmPaymapdet2"));
    setTitle(S("Processing Dates"));
    const ui::FormMode mode = modeOf(Tag);
    datStartdate = new ui::DateEdit(this);
    datStartdate->setMaximumWidth(140);
    spnNomonth = new ui::SpinEdit(this);
    // A range lasts at least one month.
    spnNomonth->setRange(1, 999999);
    spnNomonth->setBlankValue(12);
    edtUnitamt = new ui::MoneyEdit(this);
    edtUnitamt->setMaximumWidth(140);
    edtLastunitamt = new ui::MoneyEdit(this);
    edtLastunitamt->setMaximumWidth(140);
    lblTotal = new QLabel(this);
    lblEnddate = new QLabel(this);
    edtBasedon = ui::LookupCodeEdit(this, "edtBasedon", 9000235);
    chkDaily = new QCheckBox(S("&Daily Rate"), this);
    chkHourly = new QCheckBox(S("&Hourly Rate"), this);
    chkForever = new QCheckBox(S("Process &Forever"), this);
    chkComputeonly = new QCheckBox(S("For &Computation Reference Only (will not appear in reports)"), this);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdCancel = new QPushButton(S("Cancel"), this);

    auto* f = new QFormLayout;
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(datStartdate);
    startRow->addWidget(new QLabel(S("(Month/Year Significant)"), this));
    f->addRow(ui::BuddyLabel(this, "&Start Date:", datStartdate), startRow);
    f->addRow(ui::BuddyLabel(this, "N&o. Of Months:", spnNomonth), spnNomonth);
    f->addRow(ui::BuddyLabel(this, "&Monthly Amt.:", edtUnitamt), edtUnitamt);
    f->addRow(ui::BuddyLabel(this, "&Last Amt.:", edtLastunitamt), edtLastunitamt);
    f->addRow(S("Total:"), lblTotal);
    auto* endRow = new QHBoxLayout;
    endRow->addWidget(lblEnddate);
    endRow->addWidget(new QLabel(S("(Month/Year Significant)"), this));
    f->addRow(S("End Date:"), endRow);
    auto* basedRow = new QHBoxLayout;
    basedRow->addWidget(ui::BuddyLabel(this, "&Inc./Dedn. Code:", edtBasedon));
    basedRow->addWidget(edtBasedon);
    basedRow->addWidget(new QLabel(S("(Press F2 To Select)"), this));
    basedRow->addWidget(new QLabel(S("or Fixed Amounts:"), this));
    basedRow->addStretch();
    f->addRow(ui::BuddyLabel(this, "&Based On:", edtBasedon), basedRow);
    auto* rates = new QHBoxLayout;
    rates->addWidget(chkDaily);
    rates->addWidget(chkHourly);
    rates->addStretch();
    f->addRow(S("Compute Using:"), rates);
    f->addRow(QString(), chkForever);
    f->addRow(QString(), chkComputeonly);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(buttons);

    // A blank start date becomes today when the field is left. Each check returns an empty string
    // to accept the value.
    addField(datStartdate, [this] {
        if (datStartdate->isBlank()) datStartdate->setDate(QDate::currentDate());
        recompute();
        return QString();
    });
    addField(spnNomonth, [this] {
        recompute();
        return QString();
    });
    // The total is recomputed before the check, so it is updated even when the amount is refused.
    addField(edtUnitamt, [this] {
        recompute();
        return CheckPaymapAmount(edtUnitamt->value());
    });
    addField(edtLastunitamt, [this] {
        recompute();
        return CheckPaymapAmount(edtLastunitamt->value());
    });
    // Clearing the based-on code also clears both rate boxes. A valid code with neither box
    // checked turns Daily on.
    addField(edtBasedon, [this] {
        if (edtBasedon->text().trimmed().isEmpty()) {
            chkDaily->setChecked(false);
            chkHourly->setChecked(false);
            return QString();
        }
        const QString why = CheckPaymapBasedOn(edtBasedon->text());
        if (why.isEmpty() && !chkDaily->isChecked() && !chkHourly->isChecked()) chkDaily->setChecked(true);
        return why;
    });
    for (QCheckBox* c : {chkDaily, chkHourly, chkForever, chkComputeonly}) addField(c);
    // Daily and Hourly exclude each other: checking one unchecks the other, but both may be left
    // unchecked.
    connect(chkDaily, &QCheckBox::toggled, this, [this](bool on) {
        if (on) chkHourly->setChecked(false);
    });
    connect(chkHourly, &QCheckBox::toggled, this, [this](bool on) {
        if (on) chkDaily->setChecked(false);
    });
    // Changing the month count updates the end date and total at once, not only when the field is
    // left.
    connect(spnNomonth, &QSpinBox::valueChanged, this, [this] { recompute(); });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("paymap2")});
    // When the form moves on to another record, the fields are reset to a blank range that starts
    // today and are marked unchanged.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        PaymapDate next;
        next.startdate = QDate::currentDate();
        showRange(next);
        setFieldsChanged(false);
        datStartdate->setFocus();
    });

    PaymapDate range;
    range.startdate = QDate::currentDate();
    // The stored entry is copied only for Change or Display with an index inside the list.
    // Otherwise the form starts blank from today.
    if (mode != ui::FormMode::Adding && dates_ && index_ >= 0 && index_ < dates_->size()) range = dates_->at(index_);
    setMode(mode);
    showRange(range);
    setFieldsChanged(false);
    datStartdate->setFocus();
}

void TfrmPaymapdet2::showRange(const PaymapDate& Range)
{
    datStartdate->setDate(Range.startdate);
    spnNomonth->setValue(Range.nomonth);
    edtUnitamt->setValue(Range.unitamt);
    edtLastunitamt->setValue(Range.lastunitamt);
    edtBasedon->setText(Range.basedon);
    chkDaily->setChecked(Range.daily);
    chkHourly->setChecked(Range.hourly);
    chkForever->setChecked(Range.dateforever);
    chkComputeonly->setChecked(Range.computeonly);
    // A single recompute after all fields are set fills the end date and total labels.
    recompute();
}

void TfrmPaymapdet2::recompute()
{
    // The end date and total are derived from the current widget values each time and are not kept
    // in the range.
    lblEnddate->setText(PaymapEndDate(datStartdate->date(), spnNomonth->value()).toString(S("dd/MM/yyyy")));
    lblTotal->setText(money(PaymapTotal(spnNomonth->value(), edtUnitamt->value(), edtLastunitamt->value())));
}

bool TfrmPaymapdet2::cmdOKClick()
{
    // With no list to write into, the save reports false.
    if (!dates_) return false;
    PaymapDate r;
    r.startdate = datStartdate->date();
    r.nomonth = spnNomonth->value();
    r.unitamt = edtUnitamt->value();
    r.lastunitamt = edtLastunitamt->value();
    r.basedon = edtBasedon->text();
    r.daily = chkDaily->isChecked();
    r.hourly = chkHourly->isChecked();
    r.dateforever = chkForever->isChecked();
    r.computeonly = chkComputeonly->isChecked();
    // Changing overwrites the entry at index_. Every other mode appends to the end of the list.
    if (mode() == ui::FormMode::Changing)
        (*dates_)[index_] = r;
    else
        dates_->append(r);
    return true;
}

// ---------------------------------------------------------------- mapping

TfrmPaymapdet::TfrmPaymapdet(int Tag, int Record, QWidget* parent) : ui::DetailForm(parent)
{
    // The detail holds the mapping and its ranges in data_ until Save.
    setObjectName(S("frmPaymapdet"));
    setTitle(S("Employee/Payroll Mapping Data"));
    const ui::FormMode mode = modeOf(Tag);
    edtEmpcode = ui::LookupCodeEdit(this, "edtEmpcode", 9000210);
    lblEmpname = new ui::NameLabel(this, 220);
    edtIdcode = ui::LookupCodeEdit(this, "edtIdcode", 9000235);
    lblIdname = new ui::NameLabel(this, 220);
    lblUnit = new QLabel(this);
    model_ = new QStandardItemModel(0, 5, this);
    model_->setHorizontalHeaderLabels({S("Start Date"), S("No. Of Months"), S("End Date"), S("Unit Amt."), S("Last Amt.")});
    grdDates = new ui::Grid(this);
    grdDates->setModel(model_);
    for (int c = 0; c < 5; ++c) grdDates->setColumnWidth(c, 95);
    for (int c : {3, 4}) grdDates->setFigureColumn(c, S("###,##0.00"));
    grdDates->setMinimumHeight(140);
    cmdAdd = new QPushButton(S("&Add"), this);
    cmdChange = new QPushButton(S("&Change"), this);
    cmdDisplay = new QPushButton(S("&Display"), this);
    cmdDelete = new QPushButton(S("De&lete"), this);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdCancel = new QPushButton(S("Cancel"), this);

    auto* f = new QFormLayout;
    auto* empRow = new QHBoxLayout;
    empRow->addWidget(edtEmpcode);
    empRow->addWidget(new QLabel(S("Employee Name:"), this));
    empRow->addWidget(lblEmpname, 1);
    f->addRow(ui::BuddyLabel(this, "&Employee Code (F2):", edtEmpcode), empRow);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(edtIdcode);
    idRow->addWidget(new QLabel(S("Inc,/Dedn. Name:"), this));
    idRow->addWidget(lblIdname, 1);
    idRow->addWidget(new QLabel(S("Unit:"), this));
    idRow->addWidget(lblUnit);
    f->addRow(ui::BuddyLabel(this, "&Inc./Dedn. Code (F2):", edtIdcode), idRow);
    // The label only names the grid; the grid itself is placed in listRow below, beside its
    // buttons.
    f->addRow(ui::BuddyLabel(this, "&Processing Dates:", grdDates), static_cast<QWidget*>(nullptr));
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdChange, cmdDisplay, cmdDelete}) side->addWidget(b);
    side->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(grdDates, 1);
    listRow->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(listRow, 1);
    layout->addLayout(buttons);

    // Looks up the employee name and the code's description and unit from the typed codes. Both
    // code checks run it, so both labels follow either edit.
    auto names = [this] {
        lblEmpname->setText(cdata::scalar(S("select ename from employee where eno=:cCode"), {{S("cCode"), edtEmpcode->text()}})
                                .toString());
        const db::Result id =
            cdata::select(S("select \"desc\", ums from idcode where code=:cCode"), {{S("cCode"), edtIdcode->text()}});
        lblIdname->setText(id.value(0, S("desc")).toString());
        lblUnit->setText(id.value(0, S("ums")).toString());
    };
    // The pair is checked only when both codes pass on their own; data_.record is 0 while adding.
    addField(edtEmpcode, [this, names] {
        names();
        QString why = CheckPaymapEmployee(edtEmpcode->text());
        if (why.isEmpty() && CheckPaymapIdCode(edtIdcode->text()).isEmpty())
            why = CheckPaymapPair(edtEmpcode->text(), edtIdcode->text(), data_.record);
        return why;
    });
    addField(edtIdcode, [this, names] {
        names();
        QString why = CheckPaymapIdCode(edtIdcode->text());
        if (why.isEmpty() && CheckPaymapEmployee(edtEmpcode->text()).isEmpty())
            why = CheckPaymapPair(edtEmpcode->text(), edtIdcode->text(), data_.record);
        return why;
    });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    // The mapping's record spans paymap and its paymap2 ranges.
    setRecordTables({QStringLiteral("paymap"), QStringLiteral("paymap2")});
    // The range buttons reuse the mapping's own operation codes, both as the range form's Tag and
    // for the access check.
    connect(cmdAdd, &QPushButton::clicked, this, [this] { dateOperation(AddCode); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { dateOperation(ChangeCode); });
    connect(cmdDisplay, &QPushButton::clicked, this, [this] { dateOperation(DisplayCode); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { deleteDate(); });
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        load(0);
        setFieldsChanged(false);
        edtEmpcode->setFocus();
    });
    // In Display mode only the Display button stays, so ranges can be viewed but not changed.
    if (mode == ui::FormMode::Displaying)
        for (QPushButton* b : {cmdAdd, cmdChange, cmdDelete}) b->hide();
    setMode(mode);
    // Adding always loads record 0, which gives empty data and blank fields.
    load(mode == ui::FormMode::Adding ? 0 : Record);
    // Runs the field checks on the loaded codes, which also fills the name labels.
    if (mode != ui::FormMode::Displaying) recheckFields();
    setFieldsChanged(false);
    edtEmpcode->setFocus();
}

void TfrmPaymapdet::load(int Record)
{
    // Both are reset first, so record 0 or a record with no row leaves an empty mapping with no
    // ranges and asRead_ empty.
    data_ = PaymapData();
    asRead_ = {};
    const db::Result m = cdata::select(S("select b.eno, c.code from paymap a left join employee b on a.emprecno=b.record "
                                         "left join idcode c on a.idrecno=c.record where a.record=:nRecord"),
                                       {{S("nRecord"), Record}});
    if (Record > 0 && !m.rows.isEmpty()) {
        // The row as read now is what SavePaymap compares against when saving a change.
        asRead_ = ReadPaymapAsRead(Record);
        data_.record = Record;
        data_.empcode = m.value(0, S("eno")).toString();
        data_.idcode = m.value(0, S("code")).toString();
        // The ranges come in start-date order. basedon is the code of the idcode row that
        // maprecno2 points to.
        const db::Result d = cdata::select(S("select a.*, b.code as basedon from paymap2 a left join idcode b on "
                                             "a.maprecno2=b.record where a.maprecno=:nRecord order by a.startdate"),
                                           {{S("nRecord"), Record}});
        for (int r = 0; r < d.rows.size(); ++r) {
            PaymapDate p;
            p.startdate = d.value(r, S("startdate")).toDate();
            p.nomonth = d.value(r, S("nomonth")).toInt();
            p.unitamt = d.value(r, S("unitamt")).toDouble();
            p.lastunitamt = d.value(r, S("lastunitamt")).toDouble();
            p.dateforever = d.value(r, S("dateforever")).toBool();
            p.computeonly = d.value(r, S("computeonly")).toBool();
            p.basedon = d.value(r, S("basedon")).toString();
            p.hourly = d.value(r, S("hourly")).toBool();
            p.daily = d.value(r, S("daily")).toBool();
            data_.dates.append(p);
        }
    }
    edtEmpcode->setText(data_.empcode);
    edtIdcode->setText(data_.idcode);
    refreshDates();
}

void TfrmPaymapdet::refreshDates()
{
    // Rebuilds the grid from data_.dates, computing each end date, and makes the first row
    // current.
    model_->removeRows(0, model_->rowCount());
    for (const PaymapDate& d : data_.dates) {
        QList<QStandardItem*> row;
        row << new QStandardItem(d.startdate.toString(S("dd/MM/yyyy"))) << new QStandardItem(QString::number(d.nomonth))
            << new QStandardItem(PaymapEndDate(d.startdate, d.nomonth).toString(S("dd/MM/yyyy")))
            << new QStandardItem(money(d.unitamt)) << new QStandardItem(money(d.lastunitamt));
        for (int c : {1, 3, 4}) row[c]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model_->appendRow(row);
    }
    if (model_->rowCount() > 0) grdDates->setCurrentRow(0);
}

void TfrmPaymapdet::dateOperation(int Code)
{
    const int row = grdDates->currentRow();
    // Change and Display need a current row whose unit amount is above zero. A row with a unit
    // amount of 0, for example, is ignored without a message.
    if (Code != AddCode && (row < 0 || row >= data_.dates.size() || !(data_.dates[row].unitamt > 0))) return;
    if (!ui::checkAccess(Code)) return;
    // The range form edits data_.dates directly. For Add the row is passed too but is not used,
    // because the mode is Adding.
    TfrmPaymapdet2 form(Code, &data_.dates, row, this);
    connect(&form, &ui::DetailForm::saved, this, [this] {
        // A saved range marks the mapping as changed so that its own Save is needed.
        setFieldsChanged(true);
        refreshDates();
    });
    form.exec();
    // Refreshes again after the form closes, whatever the outcome.
    refreshDates();
}

void TfrmPaymapdet::deleteDate()
{
    const int row = grdDates->currentRow();
    if (row < 0 || row >= data_.dates.size()) return;
    if (!ui::checkAccess(DeleteCode)) return;
    if (!ui::askYesNo(S("Are you sure you want to delete this processing date?"), false, S("Confirm"))) return;
    // The range is removed only from memory; the removal is stored when the mapping is saved.
    data_.dates.removeAt(row);
    setFieldsChanged(true);
    refreshDates();
}

bool TfrmPaymapdet::cmdOKClick()
{
    data_.empcode = edtEmpcode->text();
    data_.idcode = edtIdcode->text();
    QString refusal;
    // A mapping needs at least one range, and PaymapOverlap returns a refusal text for the ranges
    // otherwise.
    if (data_.dates.isEmpty())
        refusal = S("Mapping data cannot be saved if there are no processing dates present");
    else
        refusal = PaymapOverlap(data_.dates);
    if (!refusal.isEmpty()) {
        ui::showWarning(refusal);
        edtEmpcode->setFocus();
        return false;
    }
    try {
        // Only an existing mapping passes the row as read; a new one passes null.
        SavePaymap(data_, data_.record > 0 ? &asRead_ : nullptr);
    } catch (...) {
        const SaveResult failed = SaveResultOf(std::current_exception(), S("SavePaymap"));
        const QString text = S("This record could not be saved at this time. Please try again later.");
        // A change another workstation made meanwhile to the same field is
        // not written over (an error); what was typed stays.
        ShowSaveResult(failed, text);
        edtEmpcode->setFocus();
        return false;
    }
    // ShowSaved is given data_.notDurable as it stands after SavePaymap returns.
    ShowSaved(data_.notDurable);
    return true;
}

// ------------------------------------------------------------------- list

TfrmPaymap::TfrmPaymap(int, QWidget* parent) : ui::BrowseForm(parent)
{
    setObjectName(S("frmPaymap"));
    setWindowTitle(S("Manage Payroll Mapping Table"));
    query_ = std::make_unique<db::Query>(S("MyData"));
    query_->setSqlText(S("select a.record, b.eno, b.ename, c.\"desc\" as idname from paymap a left join employee b on "
                         "a.emprecno=b.record left join idcode c on a.idrecno=c.record order by b.eno, c.code"));
    if (OpenListQuery(*query_)) {
        // The record field is selected but not shown; the three shown fields match the three
        // headers.
        setDataSet(query_.get(), {S("eno"), S("ename"), S("idname")}, {S("Emp. Code"), S("Employee's Name"), S("Payroll Field")});
        grid()->setColumnWidth(0, 100);
        grid()->setColumnWidth(1, 220);
        grid()->setColumnWidth(2, 200);
    }
    setOperation(Operation::Add, AddCode, [this](int c) { open(c); });
    setOperation(Operation::Change, ChangeCode, [this](int c) { open(c); });
    setOperation(Operation::Display, DisplayCode, [this](int c) { open(c); });
    setOperation(Operation::Delete, DeleteCode, [this](int) {
        // Confirms with No as the default, then deletes the paymap row of the current record.
        if (!ui::askYesNo(S("Are you sure you want to delete this payroll mapping record?"), false, S("Confirm"))) return;
        cdata::execute(S("delete from paymap where record=:nRecord"), {{S("nRecord"), currentRecord()}});
        refreshTo(0);
    });
    resize(680, 380);
}

TfrmPaymap::~TfrmPaymap()
{
    // The dataset is detached before query_ is destroyed, because members are destroyed after this
    // body runs.
    setDataSet(nullptr);
}

void TfrmPaymap::open(int Code)
{
    // Add opens the form with record 0; Change and Display pass the current record. The list is
    // refreshed to record 0 after the form closes.
    TfrmPaymapdet form(Code, Code == AddCode ? 0 : int(currentRecord()), this);
    form.exec();
    refreshTo(0);
}
