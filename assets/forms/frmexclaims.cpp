/*
 * Edits an expense claim and its detail lines. TfrmExcdet loads one claim and its exclaim2 rows
 * into data_ and lists the lines in a grid. TfrmExcdet2 adds, changes or displays a single line by
 * writing straight into that in-memory vector through a pointer, so nothing reaches the database
 * until the claim itself is saved through SaveExClaim. Both forms register per-field validators
 * with the DetailForm base, which expects an empty string for a valid field. ChangeToEdit keeps
 * the description and remarks fields shut until their tick box is set.
 */
#include "assets/forms/frmexclaims.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// Module codes compared with the incoming Tag and passed to the access checks.
constexpr int AddClaim = mod::AddExpenseClaims, ChangeClaim = mod::ChangeExpenseClaims;
constexpr int AddLine = mod::AddExpenseClaimDetails, ChangeLine = mod::ChangeExpenseClaimDetails,
              DisplayLine = mod::DisplayExpenseClaimDetails, DeleteLine = mod::DeleteExpenseClaimDetails;

// Any Tag other than Add or Change counts as displaying; for example, DisplayLine or DeleteLine
// both give Displaying.
ui::FormMode modeOf(int Tag, int Add, int Change)
{
    return Tag == Add ? ui::FormMode::Adding : Tag == Change ? ui::FormMode::Changing : ui::FormMode::Displaying;
}

// An amount: shown with separators and two decimals, summed as a number.
class AmountItem : public QStandardItem {
public:
    // DisplayRole shows the value with separators and two decimals. EditRole returns the raw
    // double, so anything reading that role gets a number rather than formatted text.
    explicit AmountItem(double Value) : value_(Value) { setTextAlignment(Qt::AlignRight | Qt::AlignVCenter); }
    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole) return FormatFloat(QStringLiteral("###,##0.00"), value_);
        if (role == Qt::EditRole) return value_;
        return QStandardItem::data(role);
    }

private:
    double value_;
};

// A label that takes its field's mnemonic.
// A text field edited only after its box is ticked: ticking enables it,
// shows the hint and puts the focus in it; while the focus is there Enter
// stays in it; leaving it unticks the box and disables it again. SelectAll:
// entering it selects its text.
class ChangeToEdit : public QObject {
public:
    // The helper is parented to Field, so it is deleted along with the field. The field starts
    // disabled and the hint hidden until the box is ticked.
    ChangeToEdit(QWidget* Field, QCheckBox* Box, QLabel* Hint, bool SelectAll)
        : QObject(Field), field_(Field), box_(Box), hint_(Hint), selectAll_(SelectAll)
    {
        field_->setEnabled(false);
        hint_->hide();
        field_->installEventFilter(this);
        QObject::connect(box_, &QCheckBox::toggled, this, [this](bool on) {
            // Only ticking acts here. Unticking is done by the focus-out branch of the event
            // filter, and the resulting toggled(false) is ignored.
            if (!on) return;
            field_->setEnabled(true);
            hint_->show();
            field_->setFocus(Qt::OtherFocusReason);
        });
    }
    // Displaying: the box goes, the field stays shut.
    void setReadOnly()
    {
        box_->hide();
        field_->setEnabled(false);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field_) {
            // Text is selected on entry only when selectAll_ is set and the field is a QLineEdit.
            if (event->type() == QEvent::FocusIn && selectAll_) {
                if (auto* e = qobject_cast<QLineEdit*>(field_)) e->selectAll();
            } else if (event->type() == QEvent::FocusOut) {
                // Leaving the field unticks the box, hides the hint and shuts the field, so a
                // further edit needs a new tick.
                box_->setChecked(false);
                hint_->hide();
                field_->setEnabled(false);
            } else if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                // Returning true swallows Return or Enter in a QLineEdit, so the key never reaches
                // the dialog. A QPlainTextEdit is not filtered this way, so Enter still inserts a
                // line break there.
                if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QLineEdit*>(field_)) return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* field_;
    QCheckBox* box_;
    QLabel* hint_;
    bool selectAll_;
};

// Looks up a value by code, bound as cCode. codeOf below binds a record number as nRecord, and is
// also used to fetch names by record.
QString nameOf(const char* sql, const QString& code)
{
    return cdata::scalar(S(sql), {{S("cCode"), code}}).toString();
}
QString codeOf(const char* sql, int record)
{
    return cdata::scalar(S(sql), {{S("nRecord"), record}}).toString();
}
}  // namespace

// ---------------------------------------------------------------- line form

TfrmExcdet2::TfrmExcdet2(int Tag, int EmpRecNo, QVector<ExClaimLine>* Lines, int Index, QWidget* parent)
    : ui::DetailForm(parent), emp_(EmpRecNo), lines_(Lines), index_(Index)
{
    // Lines is the claim form's vector and Index the row it was opened on; Index is only read when
    // changing or displaying. EmpRecNo is the employee record, used for the line checks.
    setObjectName(S("frmExcdet2"));
    setTitle(S("Expense Claim Details"));
    const ui::FormMode mode = modeOf(Tag, AddLine, ChangeLine);
    Settings[slot::ClaimRecNo] = EmpRecNo;  // the expense-code lookup lists the employee's limits
    datTrandate = new ui::DateEdit(this);
    datTrandate->setObjectName(S("datTrandate"));
    datTrandate->setMaximumWidth(140);
    edtGlcode = ui::LookupCodeEdit(this, "edtGlcode", 9000230);
    lblGlname = new ui::NameLabel(this, 200);
    memDesc = new QLineEdit(this);
    memDesc->setObjectName(S("memDesc"));
    edtAmt = new ui::MoneyEdit(this);
    edtAmt->setObjectName(S("edtAmt"));
    edtTaxamt = new ui::MoneyEdit(this);
    edtTaxamt->setObjectName(S("edtTaxamt"));
    edtTaxcode = ui::LookupCodeEdit(this, "edtTaxcode", 9000255);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdOK->setObjectName(S("cmdOK"));
    cmdCancel = new QPushButton(S("Cancel"), this);
    cmdCancel->setObjectName(S("cmdCancel"));

    auto* f = new QFormLayout;
    auto* glRow = new QHBoxLayout;
    glRow->addWidget(edtGlcode);
    glRow->addWidget(lblGlname, 1);
    f->addRow(S("Expense &Date:"), datTrandate);
    f->addRow(ui::BuddyLabel(this, "&Expense Code (F2):", edtGlcode), glRow);
    chkDesc = new QCheckBox(S("C&hange Desc."), this);
    chkDesc->setObjectName(S("chkDesc"));
    lblDeschint = new QLabel(S("(Press TAB to exit)"), this);
    auto* descRow = new QHBoxLayout;
    descRow->addWidget(memDesc, 1);
    descRow->addWidget(chkDesc);
    descRow->addWidget(lblDeschint);
    f->addRow(ui::BuddyLabel(this, "Des&cription:", memDesc), descRow);
    // Without GST the tax amount and tax code rows are hidden and the amount label drops its GST
    // note.
    const bool gst = Settings[slot::GstOn].toBool();
    lblAmt = new QLabel(gst ? S("&Amount (inc. GST):") : S("&Amount:"), this);
    lblAmt->setBuddy(edtAmt);
    f->addRow(lblAmt, edtAmt);
    lblTaxamt = new QLabel(S("&GST Amount:"), this);
    lblTaxamt->setBuddy(edtTaxamt);
    f->addRow(lblTaxamt, edtTaxamt);
    lblTaxcode = new QLabel(S("&Tax Code (F2):"), this);
    lblTaxcode->setBuddy(edtTaxcode);
    f->addRow(lblTaxcode, edtTaxcode);
    for (QWidget* w : std::initializer_list<QWidget*>{lblTaxamt, edtTaxamt, lblTaxcode, edtTaxcode}) w->setVisible(gst);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(buttons);

    addField(edtGlcode, [this] {
        // Refreshes the account name as a side effect each time the code is validated, then checks
        // the code against the employee.
        lblGlname->setText(nameOf("select glname from glac where glcode=:cCode", edtGlcode->text()));
        return CheckExLineCode(emp_, edtGlcode->text());
    });
    // The date and amount checks both look up the account record from the current code text
    // through glRecord on every run.
    addField(datTrandate, [this] { return CheckExLineDate(emp_, glRecord(), datTrandate->date()); });
    addField(memDesc, [this] { return CheckExLineDesc(memDesc->text()); });
    // previous_ holds the line's stored amount when changing and 0 otherwise, and is passed with
    // the employee and account to the amount check.
    addField(edtAmt, [this] { return CheckExLineAmount(emp_, glRecord(), edtAmt->value(), previous_); });
    addField(edtTaxamt, [this] { return CheckExLineTaxAmount(edtTaxamt->value()); });
    addField(edtTaxcode, [this] {
        // A blank tax code zeroes the GST amount before the code is checked.
        if (edtTaxcode->text().trimmed().isEmpty()) edtTaxamt->setValue(0.0);
        return CheckExLineTaxCode(edtTaxcode->text());
    });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("exclaim2")});
    // The next blank line keeps the date just entered, so consecutive lines for one day need no
    // retyping.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        ExClaimLine next;
        next.trandate = datTrandate->date();
        showLine(next);
        recheckFields();
        setFieldsChanged(false);
        edtGlcode->setFocus();
    });

    ExClaimLine line;
    line.trandate = ProgramDate;
    // When adding, or when the index is outside the vector, the form shows a blank line dated
    // ProgramDate.
    if (mode != ui::FormMode::Adding && lines_ && index_ >= 0 && index_ < lines_->size()) {
        line = lines_->at(index_);
        previous_ = mode == ui::FormMode::Changing ? line.amt : 0.0;
    }
    // Only in adding mode does entering the description select its text.
    auto* descEdit = new ChangeToEdit(memDesc, chkDesc, lblDeschint, mode == ui::FormMode::Adding);
    setMode(mode);
    // setReadOnly runs after setMode so the description's box is hidden and the field stays
    // disabled in displaying mode.
    if (mode == ui::FormMode::Displaying) descEdit->setReadOnly();
    showLine(line);
    // Displaying skips validation, so no field is flagged on a read-only form.
    if (mode != ui::FormMode::Displaying) recheckFields();
    setFieldsChanged(false);
    edtGlcode->setFocus();
}

int TfrmExcdet2::glRecord() const
{
    return cdata::scalar(S("select record from glac where glcode=:cCode"), {{S("cCode"), edtGlcode->text()}}).toInt();
}

void TfrmExcdet2::showLine(const ExClaimLine& Line)
{
    datTrandate->setDate(Line.trandate);
    // codeOf is used for both the code and the name, each looked up by the line's account record.
    edtGlcode->setText(codeOf("select glcode from glac where record=:nRecord", Line.glrecno));
    lblGlname->setText(codeOf("select glname from glac where record=:nRecord", Line.glrecno));
    memDesc->setText(Line.desc);
    edtAmt->setValue(Line.amt);
    edtTaxamt->setValue(Line.taxamt);
    // A tax record of 0 or less shows a blank tax code.
    edtTaxcode->setText(Line.taxrecno > 0 ? codeOf("select code from taxcode where record=:nRecord", Line.taxrecno)
                                          : QString());
}

// Writes only into the claim form's vector; the database is untouched until the claim is saved.
// When changing, the edit starts from the stored line, so its record, verification, approval and
// voucher fields survive. A new line starts with the defaults of a fresh line and is appended. It
// returns false only when there is no vector to write to.
bool TfrmExcdet2::cmdOKClick()
{
    if (!lines_) return false;
    ExClaimLine line = mode() == ui::FormMode::Changing ? lines_->at(index_) : ExClaimLine();
    line.glrecno = glRecord();
    line.trandate = datTrandate->date();
    line.desc = memDesc->text();
    line.amt = edtAmt->value();
    line.taxamt = edtTaxamt->value();
    const int tax = edtTaxcode->text().trimmed().isEmpty()
                        ? 0
                        : cdata::scalar(S("select record from taxcode where code=:cCode"), {{S("cCode"), edtTaxcode->text()}})
                              .toInt();
    // A blank tax code gives 0, and any lookup result not above 0 is stored as -1.
    line.taxrecno = tax > 0 ? tax : -1;
    if (mode() == ui::FormMode::Changing)
        (*lines_)[index_] = line;
    else
        lines_->append(line);
    return true;
}

// --------------------------------------------------------------- claim form

TfrmExcdet::TfrmExcdet(int Tag, QWidget* parent) : ui::DetailForm(parent)
{
    // Opening sets up in this order: build the widgets, register the validators, apply the mode
    // restrictions, then load the current claim, or a blank one when adding.
    setObjectName(S("frmExcdet"));
    setTitle(S("Expense Claims"));
    const ui::FormMode mode = modeOf(Tag, AddClaim, ChangeClaim);
    edtEmpcode = ui::LookupCodeEdit(this, "edtEmpcode", 9000210);
    lblEmpname = new ui::NameLabel(this, 220);
    edtTranno = new QLineEdit(this);
    edtTranno->setObjectName(S("edtTranno"));
    edtTranno->setMaxLength(20);
    lblAutoassign = new QLabel(S("(Leave blank for auto-assignment)"), this);
    datTrandate = new ui::DateEdit(this);
    datTrandate->setObjectName(S("datTrandate"));
    datTrandate->setMaximumWidth(140);
    edtSdesc = new QLineEdit(this);
    edtSdesc->setObjectName(S("edtSdesc"));
    edtSdesc->setMaxLength(50);
    chkLocked = new QCheckBox(S("Loc&ked"), this);
    chkLocked->setObjectName(S("chkLocked"));
    edtPayglcode = ui::LookupCodeEdit(this, "edtPayglcode", 9000155);
    lblPayname = new ui::NameLabel(this, 220);
    cboPaytype = new QComboBox(this);
    cboPaytype->setObjectName(S("cboPaytype"));
    // The item data, not the visible text, is what is stored as paytype and matched again in load.
    cboPaytype->addItem(S("Bank"), S("PV"));
    cboPaytype->addItem(S("Cash"), S("PC"));
    chkPosted = new QCheckBox(S("Posted"), this);
    chkPosted->setObjectName(S("chkPosted"));
    // Posted only mirrors the stored flag; cmdOKClick never writes it back.
    chkPosted->setEnabled(false);
    memRemarks = new QPlainTextEdit(this);
    memRemarks->setObjectName(S("memRemarks"));
    memRemarks->setMaximumHeight(60);

    model_ = new QStandardItemModel(0, 3, this);
    model_->setHorizontalHeaderLabels({S("Date Incurred"), S("Expense Description"), S("Amount")});
    grdLines = new ui::Grid(this);
    grdLines->setObjectName(S("grdLines"));
    grdLines->setModel(model_);
    grdLines->setTextGivesWay(true);
    grdLines->setColumnWidth(0, 100);
    grdLines->setColumnWidth(1, 260);
    grdLines->setColumnWidth(2, 110);
    grdLines->setColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // The footer sums the amount column, which holds AmountItem values.
    grdLines->setFooter(2, ui::Grid::Summary::Sum, S("###,##0.00"));
    grdLines->setMinimumHeight(150);
    cmdAdd = new QPushButton(S("&Add"), this);
    cmdChange = new QPushButton(S("&Change"), this);
    cmdDisplay = new QPushButton(S("&Display"), this);
    cmdDelete = new QPushButton(S("De&lete"), this);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdOK->setObjectName(S("cmdOK"));
    cmdCancel = new QPushButton(S("Cancel"), this);
    cmdCancel->setObjectName(S("cmdCancel"));

    auto* f = new QFormLayout;
    auto* empRow = new QHBoxLayout;
    empRow->addWidget(edtEmpcode);
    empRow->addWidget(lblEmpname, 1);
    f->addRow(ui::BuddyLabel(this, "&Emp. Code (F2):", edtEmpcode), empRow);
    auto* trannoRow = new QHBoxLayout;
    trannoRow->addWidget(edtTranno);
    trannoRow->addWidget(lblAutoassign, 1);
    f->addRow(ui::BuddyLabel(this, "Tran. N&o.:", edtTranno), trannoRow);
    f->addRow(S("Date En&tered:"), datTrandate);
    f->addRow(S("De&scription:"), edtSdesc);
    auto* payRow = new QHBoxLayout;
    payRow->addWidget(edtPayglcode);
    payRow->addWidget(lblPayname, 1);
    f->addRow(ui::BuddyLabel(this, "&Pay. Code (F2):", edtPayglcode), payRow);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(cboPaytype);
    typeRow->addSpacing(20);
    typeRow->addWidget(chkLocked);
    typeRow->addWidget(chkPosted);
    typeRow->addStretch();
    f->addRow(ui::BuddyLabel(this, "Pay T&ype:", cboPaytype), typeRow);
    chkRemarks = new QCheckBox(S("Change &Remarks"), this);
    chkRemarks->setObjectName(S("chkRemarks"));
    lblRemarkshint = new QLabel(S("(Press TAB To Exit)"), this);
    auto* remarksBox = new QVBoxLayout;
    remarksBox->addWidget(memRemarks);
    auto* remarksRow = new QHBoxLayout;
    remarksRow->addWidget(chkRemarks);
    remarksRow->addWidget(lblRemarkshint);
    remarksRow->addStretch();
    remarksBox->addLayout(remarksRow);
    f->addRow(S("Remarks:"), remarksBox);
    auto* lineButtons = new QVBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdChange, cmdDisplay, cmdDelete}) lineButtons->addWidget(b);
    lineButtons->addStretch();
    auto* linesRow = new QHBoxLayout;
    linesRow->addWidget(grdLines, 1);
    linesRow->addLayout(lineButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(linesRow, 1);
    auto* navigator = new ui::RecordNavigator(this);
    navigator->setVisible(mode == ui::FormMode::Displaying);
    // In displaying mode the navigator walks the exclaim table, and each move reloads the form
    // from the current record.
    if (mode == ui::FormMode::Displaying && dtaMod && dtaMod->tblExclaim.active())
        navigator->setRows(&dtaMod->tblExclaim, [this] { load(ui::CurrentRecordOf(dtaMod->tblExclaim)); });
    layout->addLayout(ui::NavigatorButtonRow(navigator, {cmdOK, cmdCancel}));

    addField(edtEmpcode, [this] {
        lblEmpname->setText(nameOf("select ename from employee where eno=:cCode", edtEmpcode->text()));
        QString why = CheckExClaimEmployee(edtEmpcode->text());
        // The employee and number pair is checked only once the employee itself passes.
        // data_.record goes with it, which is 0 for a claim not yet saved.
        if (why.isEmpty()) why = CheckExClaimPair(edtEmpcode->text(), edtTranno->text(), data_.record);
        return why;
    });
    addField(edtTranno, [this] {
        QString why = CheckExClaimNumber(edtTranno->text(), this->mode() == ui::FormMode::Adding);
        // The pair is checked here only when the employee is valid, so a bad employee code is
        // reported only in its own field.
        if (why.isEmpty() && CheckExClaimEmployee(edtEmpcode->text()).isEmpty())
            why = CheckExClaimPair(edtEmpcode->text(), edtTranno->text(), data_.record);
        return why;
    });
    addField(datTrandate, [this] { return CheckExClaimDate(datTrandate->date()); });
    addField(edtSdesc, [this] { return CheckExClaimDesc(edtSdesc->text()); });
    addField(edtPayglcode, [this] {
        lblPayname->setText(nameOf("select glname from glac where glcode=:cCode", edtPayglcode->text()));
        return CheckExClaimPayCode(edtPayglcode->text());
    });
    addField(chkLocked);
    addField(cboPaytype);
    addField(memRemarks);
    // The remarks field does not select its text on entry.
    auto* remarksEdit = new ChangeToEdit(memRemarks, chkRemarks, lblRemarkshint, false);
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("exclaim"), QStringLiteral("exclaim2")});
    connect(cmdAdd, &QPushButton::clicked, this, [this] { lineOperation(AddLine); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { lineOperation(ChangeLine); });
    connect(cmdDisplay, &QPushButton::clicked, this, [this] { lineOperation(DisplayLine); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(grdLines, &ui::Grid::rowActivated, this, [this] {
        // A double-click or Enter on a row opens the line for changing only while the Change
        // button is visible, which is never in displaying mode.
        if (cmdChange->isVisible()) lineOperation(ChangeLine);
    });
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        // Starting the next claim resets to a blank record, since load(0) finds no row.
        load(0);
        recheckFields();
        setFieldsChanged(false);
        edtEmpcode->setFocus();
    });

    const bool autoOnly = cdata::scalar(S("select autoassignonly from prefer")).toBool();
    // When only automatic numbering is allowed, a new claim's number field is shut and the hint
    // reads *AA*.
    if (mode == ui::FormMode::Adding && autoOnly) {
        edtTranno->setEnabled(false);
        lblAutoassign->setText(S("*AA*"));
    }
    lblAutoassign->setVisible(mode == ui::FormMode::Adding);
    if (mode == ui::FormMode::Displaying) {
        for (QPushButton* b : {cmdAdd, cmdChange, cmdDelete}) b->hide();
        memRemarks->setReadOnly(true);
        remarksEdit->setReadOnly();
    }
    int record = 0;
    // Changing or displaying opens on the current row of the exclaim table; otherwise record stays
    // 0 and a blank claim is shown.
    if (mode != ui::FormMode::Adding && dtaMod && dtaMod->tblExclaim.active())
        record = ui::CurrentRecordOf(dtaMod->tblExclaim);
    setMode(mode);
    load(record);
    if (mode != ui::FormMode::Displaying) recheckFields();
    setFieldsChanged(false);
    edtEmpcode->setFocus();
}

int TfrmExcdet::employeeRecord() const
{
    return cdata::scalar(S("select record from employee where eno=:cCode"), {{S("cCode"), edtEmpcode->text()}}).toInt();
}

void TfrmExcdet::load(int Record)
{
    // Every load starts from defaults: today's program date and the default payment bank from
    // prefer. A Record of 0, or one with no row, leaves just these defaults in the form.
    data_ = ExClaimData();
    asRead_ = {};
    data_.trandate = ProgramDate;
    data_.payglcode = codeOf("select glcode from glac where record=:nRecord",
                             cdata::scalar(S("select defpaybank from prefer")).toInt());
    const db::Result h = cdata::select(S("select * from exclaim where record=:nRecord"), {{S("nRecord"), Record}});
    if (Record > 0 && !h.rows.isEmpty()) {
        // asRead_ keeps the claim as it was read. cmdOKClick passes it to SaveExClaim only for an
        // existing claim.
        asRead_ = ReadExClaimAsRead(Record);
        data_.record = Record;
        data_.empcode = codeOf("select eno from employee where record=:nRecord", h.value(0, S("emprecno")).toInt());
        data_.tranno = h.value(0, S("tranno")).toString();
        data_.trandate = h.value(0, S("trandate")).toDate();
        data_.sdesc = h.value(0, S("sdesc")).toString();
        data_.remarks = h.value(0, S("remarks")).toString();
        data_.locked = h.value(0, S("locked")).toBool();
        data_.posted = h.value(0, S("posted")).toBool();
        data_.payglcode = codeOf("select glcode from glac where record=:nRecord", h.value(0, S("payglrecno")).toInt());
        data_.paytype = h.value(0, S("paytype")).toString();
        const db::Result l =
            cdata::select(S("select * from exclaim2 where exrecno=:nRecord order by record"), {{S("nRecord"), Record}});
        for (int r = 0; r < l.rows.size(); ++r) {
            ExClaimLine line;
            line.record = l.value(r, S("record")).toInt();
            line.glrecno = l.value(r, S("glrecno")).toInt();
            line.trandate = l.value(r, S("trandate")).toDate();
            line.desc = l.value(r, S("desc")).toString();
            line.amt = l.value(r, S("amt")).toDouble();
            line.taxamt = l.value(r, S("taxamt")).toDouble();
            line.taxrecno = l.value(r, S("taxrecno")).toInt();
            line.verifiedrecno = l.value(r, S("verifiedrecno")).toInt();
            line.verifieddate = l.value(r, S("verifieddate")).toDate();
            line.approvedrecno = l.value(r, S("approvedrecno")).toInt();
            line.approveddate = l.value(r, S("approveddate")).toDate();
            line.epvrecno = l.value(r, S("epvrecno")).toInt();
            data_.lines.append(line);
        }
    }
    edtEmpcode->setText(data_.empcode);
    edtTranno->setText(data_.tranno);
    datTrandate->setDate(data_.trandate);
    edtSdesc->setText(data_.sdesc);
    chkLocked->setChecked(data_.locked);
    chkPosted->setChecked(data_.posted);
    edtPayglcode->setText(data_.payglcode);
    // A paytype that matches neither item makes findData return -1, which qMax turns into index 0,
    // Bank.
    cboPaytype->setCurrentIndex(qMax(0, cboPaytype->findData(data_.paytype)));
    memRemarks->setPlainText(data_.remarks);
    showNames();
    refreshLines();
}

void TfrmExcdet::showNames()
{
    lblEmpname->setText(nameOf("select ename from employee where eno=:cCode", edtEmpcode->text()));
    lblPayname->setText(nameOf("select glname from glac where glcode=:cCode", edtPayglcode->text()));
}

void TfrmExcdet::refreshLines()
{
    // The previous current row is clamped to the new row count. For example, deleting row 4 of
    // five rows (0-based) leaves four rows, so row 3 becomes current.
    const int current = grdLines->currentRow();
    model_->removeRows(0, model_->rowCount());
    for (const ExClaimLine& l : data_.lines) {
        QList<QStandardItem*> row;
        row << new QStandardItem(l.trandate.toString(S("dd/MM/yyyy")));
        row << new QStandardItem(codeOf("select glname from glac where record=:nRecord", l.glrecno));
        row << new AmountItem(l.amt);
        model_->appendRow(row);
    }
    if (model_->rowCount() > 0) grdLines->setCurrentRow(qBound(0, current, model_->rowCount() - 1));
}

void TfrmExcdet::lineOperation(int Code)
{
    const int row = grdLines->currentRow();
    // Change and Display need a row whose line has an account record above 0. Add ignores the row,
    // and the line form appends instead.
    if (Code != AddLine && (row < 0 || row >= data_.lines.size() || data_.lines[row].glrecno <= 0)) return;
    if (!ui::checkAccess(Code)) return;
    const int emp = employeeRecord();
    // A modal form on the stack, writing straight into data_.lines. Its saved signal marks the
    // claim as changed, and the grid is rebuilt again after exec whatever the outcome.
    TfrmExcdet2 form(Code, emp, &data_.lines, row, this);
    connect(&form, &ui::DetailForm::saved, this, [this] {
        setFieldsChanged(true);
        refreshLines();
    });
    form.exec();
    refreshLines();
}

void TfrmExcdet::deleteLine()
{
    const int row = grdLines->currentRow();
    // The line is removed only from memory; the stored exclaim2 rows change only when the claim is
    // saved.
    if (row < 0 || row >= data_.lines.size() || data_.lines[row].glrecno <= 0) return;
    if (!ui::checkAccess(DeleteLine)) return;
    if (!ui::askYesNo(S("Are you sure you want to delete this expense claim detail?"), false, S("Confirm"))) return;
    data_.lines.removeAt(row);
    setFieldsChanged(true);
    refreshLines();
}

bool TfrmExcdet::cmdOKClick()
{
    data_.empcode = edtEmpcode->text();
    data_.tranno = edtTranno->text();
    data_.trandate = datTrandate->date();
    data_.sdesc = edtSdesc->text();
    data_.remarks = memRemarks->toPlainText();
    data_.locked = chkLocked->isChecked();
    data_.payglcode = edtPayglcode->text();
    data_.paytype = cboPaytype->currentData().toString();
    // A claim with no lines is refused before anything is written, and the fields read above stay
    // in data_.
    if (data_.lines.isEmpty()) {
        ui::showWarning(S("Expense claim cannot be saved without details"));
        edtEmpcode->setFocus();
        return false;
    }
    bool assigned = false;
    try {
        // The text before the first " (Count" in the window title goes to SaveExClaim; for
        // example, "Expense Claims (Count 3)" gives "Expense Claims", and a title without it is
        // passed whole.
        assigned = SaveExClaim(data_, windowTitle().section(S(" (Count"), 0, 0), data_.record > 0 ? &asRead_ : nullptr);
    } catch (...) {
        const SaveResult failed = SaveResultOf(std::current_exception(), S("SaveExClaim"));
        // A change another workstation made meanwhile to the same field is
        // not written over (an error); what was typed stays.
        ShowSaveResult(failed, ExClaimSaveFailedText());
        edtEmpcode->setFocus();
        return false;
    }
    // An auto-assigned number is written back into data_ by SaveExClaim and copied into the field
    // here.
    if (assigned) edtTranno->setText(data_.tranno);
    ShowSaved(data_.notDurable, assigned ? S("Transaction number successfully auto-assigned") : QString());
    // Flags the change and refreshes the exclaim table, when it is open, so the list shows the
    // saved claim.
    Settings[slot::DataChanged] = true;
    if (dtaMod && dtaMod->tblExclaim.active()) dtaMod->tblExclaim.refresh();
    return true;
}
