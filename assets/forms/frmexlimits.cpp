/*
 * Keeps expense limits, where a limit is a budget for one employee and one expense code over a
 * date range. TfrmExlimitdet adds, changes or displays one limit. Each field registers a check
 * with addField; the check also refreshes the name labels and the used and remaining amounts, and
 * cmdOKClick saves what was typed through SaveExLimit. TfrmExbrow lists the limits grouped by
 * employee name. It sends add, change and display to a modal TfrmExlimitdet, and sends delete
 * through an in-use check and a confirmation. Its Date/Amt button opens TfrmExdate. The list is
 * read again after each of these.
 */
#include "assets/forms/frmexlimits.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/grid.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// Access codes of the list's operations. open compares its code with AddCode to decide whether to
// start from a blank record.
constexpr int AddCode = 2020005, ChangeCode = 2020010, DisplayCode = 2020015, DeleteCode = 2020020,
              DatesCode = 2020023;

}  // namespace

TfrmExlimitdet::TfrmExlimitdet(int Tag, int Record, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(S("frmExlimitdet"));
    setTitle(S("Expense Limits"));
    // Any Tag other than the add or change code opens the form for display.
    const ui::FormMode mode = Tag == AddCode      ? ui::FormMode::Adding
                              : Tag == ChangeCode ? ui::FormMode::Changing
                                                  : ui::FormMode::Displaying;
    edtEmpcode = ui::LookupCodeEdit(this, "edtEmpcode", 9000210);
    lblEmpname = new ui::NameLabel(this, 220);
    edtGlcode = ui::LookupCodeEdit(this, "edtGlcode", 9000155);
    lblGlname = new ui::NameLabel(this, 220);
    datStartdate = new ui::DateEdit(this);
    datStartdate->setMaximumWidth(140);
    datEnddate = new ui::DateEdit(this);
    datEnddate->setMaximumWidth(140);
    edtAmt = new ui::MoneyEdit(this);
    edtAmt->setMaximumWidth(140);
    staUsed = new QLabel(this);
    staBal = new QLabel(this);
    staBal->setAutoFillBackground(true);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdCancel = new QPushButton(S("Cancel"), this);

    auto* f = new QFormLayout;
    auto* empRow = new QHBoxLayout;
    empRow->addWidget(edtEmpcode);
    empRow->addWidget(lblEmpname, 1);
    f->addRow(ui::BuddyLabel(this, "&Employee Code (F2):", edtEmpcode), empRow);
    auto* glRow = new QHBoxLayout;
    glRow->addWidget(edtGlcode);
    glRow->addWidget(lblGlname, 1);
    f->addRow(ui::BuddyLabel(this, "Ex&pense Code (F2):", edtGlcode), glRow);
    f->addRow(ui::BuddyLabel(this, "&Start Date:", datStartdate), datStartdate);
    f->addRow(ui::BuddyLabel(this, "End &Date:", datEnddate), datEnddate);
    f->addRow(ui::BuddyLabel(this, "Budgeted &Amount:", edtAmt), edtAmt);
    f->addRow(S("Used Amount:"), staUsed);
    f->addRow(S("Remaining Amount:"), staBal);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(buttons);

    // The pair check runs only when both codes pass their own checks, so a pair message never
    // hides a bad code in the other field. The record being edited goes with the pair check.
    addField(edtEmpcode, [this] {
        lblEmpname->setText(cdata::scalar(S("select ename from employee where eno=:cCode"), {{S("cCode"), edtEmpcode->text()}})
                                .toString());
        QString why = CheckExLimitEmployee(edtEmpcode->text());
        if (why.isEmpty() && CheckExLimitExpenseCode(edtGlcode->text()).isEmpty())
            why = CheckExLimitPair(edtEmpcode->text(), edtGlcode->text(), data_.record);
        showAmounts();
        return why;
    });
    addField(edtGlcode, [this] {
        lblGlname->setText(cdata::scalar(S("select glname from glac where glcode=:cCode"), {{S("cCode"), edtGlcode->text()}})
                               .toString());
        QString why = CheckExLimitExpenseCode(edtGlcode->text());
        if (why.isEmpty() && CheckExLimitEmployee(edtEmpcode->text()).isEmpty())
            why = CheckExLimitPair(edtEmpcode->text(), edtGlcode->text(), data_.record);
        showAmounts();
        return why;
    });
    // Each date is checked alone first, then for its order against the other date. The last
    // argument is false for the start date and true for the end date.
    addField(datStartdate, [this] {
        QString why = CheckExLimitDate(datStartdate->date());
        if (why.isEmpty()) why = CheckExLimitOrder(datStartdate->date(), datEnddate->date(), false);
        showAmounts();
        return why;
    });
    addField(datEnddate, [this] {
        QString why = CheckExLimitDate(datEnddate->date());
        if (why.isEmpty()) why = CheckExLimitOrder(datStartdate->date(), datEnddate->date(), true);
        showAmounts();
        return why;
    });
    addField(edtAmt, [this] {
        showAmounts();
        return CheckExLimitAmount(edtAmt->value());
    });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("exlimit")});
    // Starts the next record after a save: data_ is reset so the record number is back to 0 and
    // the next save adds. The typed date range is kept, while the codes are cleared and the amount
    // goes back to 1.00.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        const QDate from = datStartdate->date(), to = datEnddate->date();
        data_ = ExLimitData();
        edtEmpcode->clear();
        edtGlcode->clear();
        datStartdate->setDate(from);
        datEnddate->setDate(to);
        edtAmt->setValue(1.0);
        recheckFields();
        setFieldsChanged(false);
        edtEmpcode->setFocus();
    });

    const QDate today = QDate::currentDate();
    data_.startdate = today;
    // Defaults run from today to the last day of the month. In February of a leap year the end
    // date is the 29th.
    data_.enddate = QDate(today.year(), today.month(), today.daysInMonth());
    // The joins turn the stored record numbers back into codes. A limit whose employee or account
    // row is gone yields an empty code.
    const db::Result q = cdata::select(S("select x.*, e.eno, g.glcode from exlimit x left join employee e on "
                                         "x.emprecno=e.record left join glac g on x.glrecno=g.record where x.record=:nRecord"),
                                       {{S("nRecord"), Record}});
    // The record is loaded only when it is being changed or displayed, its number is positive and
    // its row was found. Otherwise the defaults stay. asRead_ keeps the row as read so that the
    // save can tell whether another workstation changed it meanwhile.
    if (mode != ui::FormMode::Adding && Record > 0 && !q.rows.isEmpty()) {
        asRead_ = cdata::readRow(S("exlimit"), Record);
        data_.record = Record;
        data_.empcode = q.value(0, S("eno")).toString();
        data_.glcode = q.value(0, S("glcode")).toString();
        data_.startdate = q.value(0, S("startdate")).toDate();
        data_.enddate = q.value(0, S("enddate")).toDate();
        data_.amt = q.value(0, S("amt")).toDouble();
    }
    edtEmpcode->setText(data_.empcode);
    edtGlcode->setText(data_.glcode);
    datStartdate->setDate(data_.startdate);
    datEnddate->setDate(data_.enddate);
    edtAmt->setValue(data_.amt);
    setMode(mode);
    // Display mode skips the checks, so no field is marked.
    if (mode != ui::FormMode::Displaying) recheckFields();
    showAmounts();
    // Filling the fields from code counts as a change, so the flag is cleared here.
    setFieldsChanged(false);
    edtEmpcode->setFocus();
}

void TfrmExlimitdet::showAmounts()
{
    const int emp = cdata::scalar(S("select record from employee where eno=:cCode"), {{S("cCode"), edtEmpcode->text()}}).toInt();
    const int gl = cdata::scalar(S("select record from glac where glcode=:cCode"), {{S("cCode"), edtGlcode->text()}}).toInt();
    const double used = ExLimitUsedAmount(emp, gl, datStartdate->date(), datEnddate->date());
    // The remaining amount is the budget minus what was used in the range. With a budget of 500.00
    // and 620.50 used, it shows -120.50 on yellow; zero or more shows on lime.
    const double left = edtAmt->value() - used;
    staUsed->setText(FormatFloat(S("###,##0.00"), used) + S(" "));
    staBal->setText(FormatFloat(S("###,##0.00"), left) + S(" "));
    staBal->setStyleSheet(left < 0 ? S("background-color: yellow;") : S("background-color: lime;"));
    // Exposes the sign as a property so that style sheets can select on it.
    staBal->setProperty("negative", left < 0);
}

bool TfrmExlimitdet::cmdOKClick()
{
    data_.empcode = edtEmpcode->text();
    data_.glcode = edtGlcode->text();
    data_.startdate = datStartdate->date();
    data_.enddate = datEnddate->date();
    data_.amt = edtAmt->value();
    try {
        // The caption is the title up to " (Count": "Expense Limits (Count 3)" gives "Expense
        // Limits". Only an existing record passes asRead_; an add passes an empty map.
        SaveExLimit(data_, windowTitle().section(S(" (Count"), 0, 0), data_.record > 0 ? asRead_ : QVariantMap());
    } catch (...) {
        const SaveResult failed = SaveResultOf(std::current_exception(), S("SaveExLimit"));
        const QString text = S("This record could not be saved at this time. Please try again later.");
        // A change another workstation made meanwhile to the same field is
        // not written over (an error); what was typed stays.
        ShowSaveResult(failed, text);
        edtEmpcode->setFocus();
        // Returning false keeps the form open with what was typed.
        return false;
    }
    Settings[slot::DataChanged] = true;
    ShowSaved(data_.notDurable);
    return true;
}

TfrmExbrow::TfrmExbrow(int, QWidget* parent) : ui::BrowseForm(parent)
{
    setObjectName(S("frmExbrow"));
    setWindowTitle(S("Manage Expense Limits"));
    // The query is kept as a member because the list's data set points into it.
    query_ = std::make_unique<db::Query>(S("MyData"));
    query_->setSqlText(S("select x.record, e.ename, g.glname, x.startdate, x.enddate, x.amt from exlimit x left join "
                         "employee e on x.emprecno=e.record left join glac g on x.glrecno=g.record order by e.ename"));
    // The columns and grouping are set only when the query opens. Otherwise the list stays empty.
    if (OpenListQuery(*query_)) {
        setDataSet(query_.get(), {S("ename"), S("glname"), S("startdate"), S("enddate"), S("amt")},
                   {S("Employee Name"), S("Expense Description"), S("Start Date"), S("End Date"), S("Amount")});
        grid()->setColumnWidth(1, 220);
        // Rows are grouped by employee name, the first column, and all groups are shown open.
        grid()->setGroupColumn(0);
        grid()->expandAll();
    }
    // Add, change and display share open; the code passed decides the form's mode.
    setOperation(Operation::Add, AddCode, [this](int c) { open(c); });
    setOperation(Operation::Change, ChangeCode, [this](int c) { open(c); });
    setOperation(Operation::Display, DisplayCode, [this](int c) { open(c); });
    setOperation(Operation::Delete, DeleteCode, [this](int) {
        const int record = int(currentRecord());
        // A limit in use is refused before any confirmation is asked.
        if (ExLimitInUse(record)) {
            ui::showWarning(S("This expense limit cannot be deleted currently because it is being used"));
            return;
        }
        if (!ui::askYesNo(S("Are you sure you want to delete this expense limit?"), false, S("Confirm"))) return;
        // A lock held elsewhere, or a claim that came to use the limit
        // meanwhile, is said here and the list read again.
        try {
            DeleteExLimit(record);
        } catch (...) {
            ShowSaveFailure(std::current_exception(), S("DeleteExLimit"),
                            S("This record cannot be deleted at this time. Please try again later."));
        }
        // The list is read again whether or not the delete went through.
        refreshTo(0);
    });
    // Opens the report dialog with the list code, but only when that window is registered.
    setOperation(Operation::List, 2020025, [](int c) {
        if (ui::windowRegistry().has(S("TfrmRepdlgr"))) ui::OpenWindow(S("TfrmRepdlgr"), c);
    });
    cmdDates = new QPushButton(S("Da&te/Amt."), this);
    cmdDates->setObjectName(S("cmdDates"));
    // Above Close, which stays last.
    int at = buttonColumn()->indexOf(closeButton());
    // If Close is not in the column, the button goes at the end.
    if (at < 0) at = buttonColumn()->count();
    buttonColumn()->insertWidget(at, cmdDates);
    connect(cmdDates, &QPushButton::clicked, this, [this] { datesClick(); });
    resize(720, 400);
}

TfrmExbrow::~TfrmExbrow()
{
    // The data set is detached here because members are destroyed before the base's destructor
    // runs, which would otherwise leave the base pointing at a query already destroyed.
    setDataSet(nullptr);
}

void TfrmExbrow::datesClick()
{
    // Like every operation of the list but Add, it wants a current row.
    if (!hasCurrentRow()) return;
    // TfrmExdate is opened with Tag 0, and only after DatesCode passes its access check.
    if (!ui::checkAccess(DatesCode)) return;
    ui::OpenWindow(S("TfrmExdate"), 0);
    refreshTo(0);
}

void TfrmExbrow::open(int Code)
{
    // An add passes record 0, so the form starts from its defaults. Any other code edits or shows
    // the current row's limit.
    TfrmExlimitdet form(Code, Code == AddCode ? 0 : int(currentRecord()), this);
    form.exec();
    refreshTo(0);
}
