/*
 * The detail window for one warranty claim. It builds the form, registers a check for each field
 * with addField, loads a wclaims row into the widgets and into data_, and on save copies the
 * widgets back into data_ for SaveWarrantyClaim. The Tag picks the mode: AddClaim gives Adding,
 * ChangeClaim gives Changing, and any other value gives Displaying. Field checks trigger one
 * another: the date rechecks the warranty, the start and end times recompute the quantity and
 * recheck it, and the quantity and unit cost refresh the total. asRead_ keeps the row as read so a
 * save of an existing record has it to compare against, and timesSet_ tells whether the time
 * fields already hold real times.
 */
#include "assets/forms/frmwcdet.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// The two Tag values that open the form for adding or changing; any other Tag opens it read-only.
constexpr int AddClaim = mod::AddWarrantyClaims, ChangeClaim = mod::ChangeWarrantyClaims;

// Builds a width-capped code field whose lookup hands the fixed lookup number and the typed text
// to ui::lookupCode.
ui::CodeEdit* codeEdit(QWidget* parent, const char* name, int lookup)
{
    auto* e = new ui::CodeEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(160);
    e->setLookup([lookup](const QString& typed) { return ui::lookupCode(lookup, typed); });
    return e;
}

// Builds a combined date and time field shown to the minute.
QDateTimeEdit* timeEdit(QWidget* parent, const char* name)
{
    auto* e = new QDateTimeEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(S("dd/MM/yyyy hh:mm"));
    e->setMinimumWidth(150);
    e->setMaximumWidth(170);
    return e;
}

// Runs a one-value query with :cCode bound to Code and returns it as text; the form uses it for
// the stock item's name and unit.
QString textOf(const char* Sql, const QString& Code)
{
    return cdata::scalar(S(Sql), {{S("cCode"), Code}}).toString();
}
}  // namespace

TfrmWcdet::TfrmWcdet(int Tag, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(S("frmWcdet"));
    setTitle(S("Warranty Claims"));
    // Adding and Changing come from exact Tag matches, and every other Tag falls through to
    // Displaying.
    const ui::FormMode mode = Tag == AddClaim      ? ui::FormMode::Adding
                              : Tag == ChangeClaim ? ui::FormMode::Changing
                                                   : ui::FormMode::Displaying;
    edtTranno = new QLineEdit(this);
    edtTranno->setObjectName(S("edtTranno"));
    edtTranno->setMaxLength(20);
    edtTranno->setMaximumWidth(160);
    lblAutoassign = new QLabel(S("(Leave claim number blank for auto-assignment)"), this);
    edtWno = codeEdit(this, "edtWno", 9000200);
    datTrandate = new ui::DateEdit(this);
    datTrandate->setObjectName(S("datTrandate"));
    datTrandate->setMaximumWidth(140);
    edtStkcode = codeEdit(this, "edtStkcode", 9800100);
    edtStkcode->setUpperCase(true);
    lblStkname = new ui::NameLabel(this, 220);
    lblUom = new QLabel(this);
    memDesc = new QPlainTextEdit(this);
    memDesc->setObjectName(S("memDesc"));
    memDesc->setMaximumHeight(60);
    chkBillbytime = new QCheckBox(S("&Bill By Time"), this);
    chkBillbytime->setObjectName(S("chkBillbytime"));
    datStartdate = timeEdit(this, "datStartdate");
    datEnddate = timeEdit(this, "datEnddate");
    lblMinutes = new QLabel(S("* Quantity Computed In Minutes *"), this);
    edtQty = new ui::NumberEdit(this, 2);
    edtQty->setObjectName(S("edtQty"));
    edtQty->setMaximumWidth(140);
    edtUnitcost = new ui::MoneyEdit(this);
    edtUnitcost->setObjectName(S("edtUnitcost"));
    edtUnitcost->setMaximumWidth(140);
    lblTotalcost = new QLabel(this);
    lblTotalcost->setObjectName(S("lblTotalcost"));
    chkLocked = new QCheckBox(S("Loc&ked"), this);
    chkLocked->setObjectName(S("chkLocked"));
    chkTobill = new QCheckBox(S("Inv. This &Claim"), this);
    chkTobill->setObjectName(S("chkTobill"));
    lblInvno = new QLabel(this);
    lblInvno->setObjectName(S("lblInvno"));
    edtExtinvno = new QLineEdit(this);
    edtExtinvno->setObjectName(S("edtExtinvno"));
    edtExtinvno->setMaximumWidth(160);
    datExtinvdate = new ui::DateEdit(this);
    datExtinvdate->setObjectName(S("datExtinvdate"));
    datExtinvdate->setMaximumWidth(140);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdOK->setObjectName(S("cmdOK"));
    cmdCancel = new QPushButton(S("Cancel"), this);
    cmdCancel->setObjectName(S("cmdCancel"));

    auto* f = new QFormLayout;
    auto* trannoRow = new QHBoxLayout;
    trannoRow->addWidget(edtTranno);
    trannoRow->addWidget(lblAutoassign, 1);
    f->addRow(ui::BuddyLabel(this, "Clai&m No.:", edtTranno), trannoRow);
    f->addRow(ui::BuddyLabel(this, "&Warranty No. (F2):", edtWno), edtWno);
    f->addRow(ui::BuddyLabel(this, "&Date:", datTrandate), datTrandate);
    auto* stkRow = new QHBoxLayout;
    stkRow->addWidget(edtStkcode);
    stkRow->addWidget(lblStkname, 1);
    stkRow->addWidget(lblUom);
    f->addRow(ui::BuddyLabel(this, "&Stock Code (F2):", edtStkcode), stkRow);
    auto* descBox = new QVBoxLayout;
    descBox->setSpacing(2);
    descBox->addWidget(memDesc);
    descBox->addWidget(new QLabel(S("(Press TAB to exit field)"), this));
    f->addRow(ui::BuddyLabel(this, "D&escription:", memDesc), descBox);
    f->addRow(QString(), chkBillbytime);
    f->addRow(ui::BuddyLabel(this, "Sta&rt Time:", datStartdate), datStartdate);
    f->addRow(ui::BuddyLabel(this, "End &Time:", datEnddate), datEnddate);
    auto* qtyRow = new QHBoxLayout;
    qtyRow->addWidget(edtQty);
    qtyRow->addWidget(lblMinutes, 1);
    f->addRow(ui::BuddyLabel(this, "&Quantity:", edtQty), qtyRow);
    f->addRow(ui::BuddyLabel(this, "&Unit Cost:", edtUnitcost), edtUnitcost);
    f->addRow(S("Total Cost:"), lblTotalcost);
    f->addRow(QString(), chkLocked);
    auto* inv = new QGroupBox(S("Invoicing Information"), this);
    auto* g = new QFormLayout(inv);
    g->addRow(QString(), chkTobill);
    g->addRow(S("Internal Inv. No.:"), lblInvno);
    g->addRow(ui::BuddyLabel(inv, "Exte&rnal Inv. No.:", edtExtinvno), edtExtinvno);
    g->addRow(S("External Inv. Date:"), datExtinvdate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addWidget(inv);
    layout->addStretch();
    auto* navigator = new ui::RecordNavigator(this);
    // The record navigator appears only in display mode, and it gets rows only when tblWclaims is
    // open; each move reloads the form from that table's current record.
    navigator->setVisible(mode == ui::FormMode::Displaying);
    if (mode == ui::FormMode::Displaying && dtaMod && dtaMod->tblWclaims.active())
        navigator->setRows(&dtaMod->tblWclaims, [this] { load(ui::CurrentRecordOf(dtaMod->tblWclaims)); });
    layout->addLayout(ui::NavigatorButtonRow(navigator, {cmdOK, cmdCancel}));

    // The claim number check also gets the record being edited and whether the form is adding.
    addField(edtTranno, [this] { return CheckClaimNumber(edtTranno->text(), data_.record, this->mode() == ui::FormMode::Adding); });
    // Proposes the warranty's limit cost before checking the warranty, so a valid warranty already
    // shows its cost.
    addField(edtWno, [this] {
        proposeLimitCost();
        return CheckClaimWarranty(edtWno->text(), datTrandate->date());
    });
    addField(datTrandate, [this] {
        if (!datTrandate->date().isValid()) return S("Date cannot be blank");
        // The warranty's expiry depends on the claim date.
        if (!edtWno->text().isEmpty()) checkField(edtWno);
        return QString();
    });
    addField(edtStkcode, [this] {
        // Refreshes the stock name and unit labels from stokdat before the check, so they follow
        // whatever code was typed.
        lblStkname->setText(textOf("select name from stokdat where code=:cCode", edtStkcode->text()));
        lblUom->setText(textOf("select ums from stokdat where code=:cCode", edtStkcode->text()));
        proposeLimitCost();
        return CheckWarrantyStock(edtStkcode->text());
    });
    addField(memDesc, [this] {
        return memDesc->toPlainText().trimmed().isEmpty() ? S("Description cannot be blank") : QString();
    });
    addField(chkBillbytime);
    // Both time checks do nothing unless billing by time. Otherwise each marks the other time
    // field as checked, sets the quantity to the minutes between the times, and rechecks the
    // quantity, which also refreshes the total.
    addField(datStartdate, [this] {
        if (!chkBillbytime->isChecked()) return QString();
        const QString why = CheckClaimTimes(datStartdate->dateTime(), datEnddate->dateTime(), false);
        markField(datEnddate, true);
        edtQty->setValue(MinutesBetween(datStartdate->dateTime(), datEnddate->dateTime()));
        checkField(edtQty);
        return why;
    });
    addField(datEnddate, [this] {
        if (!chkBillbytime->isChecked()) return QString();
        const QString why = CheckClaimTimes(datStartdate->dateTime(), datEnddate->dateTime(), true);
        markField(datStartdate, true);
        edtQty->setValue(MinutesBetween(datStartdate->dateTime(), datEnddate->dateTime()));
        checkField(edtQty);
        return why;
    });
    addField(edtQty, [this] {
        showTotal();
        return CheckClaimQty(edtQty->value());
    });
    addField(edtUnitcost, [this] {
        showTotal();
        return CheckClaimUnitCost(edtUnitcost->value());
    });
    addField(chkLocked);
    addField(chkTobill);
    addField(edtExtinvno);
    addField(datExtinvdate);
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    // The form's save runs cmdOKClick, and its true or false reports whether the save succeeded.
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("wclaims")});
    connect(chkBillbytime, &QCheckBox::clicked, this, [this] { chkBillbytimeClick(); });
    connect(chkTobill, &QCheckBox::clicked, this, [this] { chkTobillClick(); });
    // Typing an item proposes its base price.
    connect(edtStkcode, &QLineEdit::textEdited, this, [this] {
        // In display mode no price is proposed; only the total refreshes.
        if (this->mode() != ui::FormMode::Displaying) edtUnitcost->setValue(StockBasePrice(edtStkcode->text()));
        showTotal();
    });
    // Starts a new blank claim: load(0) clears everything, the checks rerun on the empty fields,
    // and the changed flag is reset so the blank form does not count as edited.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        load(0);
        recheckFields();
        setFieldsChanged(false);
        edtTranno->setFocus();
    });

    lblAutoassign->setVisible(mode == ui::FormMode::Adding);
    if (mode == ui::FormMode::Displaying) memDesc->setReadOnly(true);
    // Changing and display open on tblWclaims' current row; adding, or a closed table, loads
    // record 0, which gives a blank claim.
    int record = 0;
    if (mode != ui::FormMode::Adding && dtaMod && dtaMod->tblWclaims.active())
        record = ui::CurrentRecordOf(dtaMod->tblWclaims);
    // The mode is set before load because load reads mode() to decide which fields are enabled and
    // whether to clear the external invoice fields.
    setMode(mode);
    load(record);
    // Checks run on the loaded values only when the form can be edited.
    if (mode != ui::FormMode::Displaying) recheckFields();
    setFieldsChanged(false);
    edtTranno->setFocus();
    resize(620, 580);
}

void TfrmWcdet::load(int Record)
{
    // Resets data_ and asRead_ on every load, so a blank claim is dated ProgramDate when it is
    // valid and today otherwise.
    data_ = WarrantyClaimData();
    asRead_ = {};
    data_.trandate = ProgramDate.isValid() ? ProgramDate : QDate::currentDate();
    int invrecno = -1;
    // Left joins turn the warranty and stock record numbers into their codes, and a claim that
    // lacks either still loads with an empty code.
    const db::Result r = cdata::select(S("select c.*, w.wno as cwno, s.code as cstkcode from wclaims c left join warranty w on "
                                         "c.wrecno=w.record left join stokdat s on c.stkrecno=s.record where c.record=:nRecord"),
                                       {{S("nRecord"), Record}});
    // A record of zero or less, or one that is not found, keeps the blank defaults.
    if (Record > 0 && !r.rows.isEmpty()) {
        asRead_ = cdata::readRow(S("wclaims"), Record);
        data_.record = Record;
        data_.tranno = r.value(0, S("tranno")).toString();
        data_.wno = r.value(0, S("cwno")).toString();
        data_.stkcode = r.value(0, S("cstkcode")).toString();
        data_.trandate = r.value(0, S("trandate")).toDate();
        data_.desc = r.value(0, S("desc")).toString();
        data_.billbytime = r.value(0, S("billbytime")).toBool();
        data_.startdate = r.value(0, S("startdate")).toDateTime();
        data_.enddate = r.value(0, S("enddate")).toDateTime();
        data_.qty = r.value(0, S("qty")).toDouble();
        data_.unitcost = r.value(0, S("unitcost")).toDouble();
        data_.tobill = r.value(0, S("tobill")).toBool();
        data_.extinvno = r.value(0, S("extinvno")).toString();
        data_.extinvdate = r.value(0, S("extinvdate")).toDate();
        data_.locked = r.value(0, S("locked")).toBool();
        // A null invrecno becomes -1, so it counts as having no internal invoice.
        invrecno = r.value(0, S("invrecno")).isNull() ? -1 : r.value(0, S("invrecno")).toInt();
    }
    edtTranno->setText(data_.tranno);
    edtWno->setText(data_.wno);
    datTrandate->setDate(data_.trandate);
    edtStkcode->setText(data_.stkcode);
    lblStkname->setText(textOf("select name from stokdat where code=:cCode", data_.stkcode));
    lblUom->setText(textOf("select ums from stokdat where code=:cCode", data_.stkcode));
    memDesc->setPlainText(data_.desc);
    chkBillbytime->setChecked(data_.billbytime);
    // timesSet_ is true only when a start time was stored, so turning on Bill By Time later does
    // not overwrite real times.
    timesSet_ = data_.startdate.isValid();
    // Without stored times, the start defaults to midnight of the claim date and the end equals
    // the start.
    datStartdate->setDateTime(data_.startdate.isValid() ? data_.startdate : QDateTime(data_.trandate, QTime(0, 0)));
    datEnddate->setDateTime(data_.enddate.isValid() ? data_.enddate : datStartdate->dateTime());
    edtQty->setValue(data_.qty);
    edtUnitcost->setValue(data_.unitcost);
    chkLocked->setChecked(data_.locked);
    chkTobill->setChecked(data_.tobill);
    lblInvno->setText(ClaimInternalInvoice(invrecno));
    edtExtinvno->setText(data_.extinvno);
    datExtinvdate->setDate(data_.extinvdate);
    const bool editing = mode() != ui::FormMode::Displaying;
    datStartdate->setEnabled(editing && data_.billbytime);
    datEnddate->setEnabled(editing && data_.billbytime);
    lblMinutes->setVisible(data_.billbytime);
    // The external invoice fields are editable only when the form is editing, the claim has no
    // internal invoice and it is marked to invoice.
    const bool external = editing && invrecno <= 0;
    edtExtinvno->setEnabled(external && data_.tobill);
    datExtinvdate->setEnabled(external && data_.tobill);
    // An editable claim that is not to be invoiced has its external invoice fields cleared, so old
    // values are not saved with it.
    if (editing && !data_.tobill) {
        edtExtinvno->clear();
        datExtinvdate->setDate(QDate());
    }
    showTotal();
}

void TfrmWcdet::chkBillbytimeClick()
{
    // Enables the time fields and the minutes note whenever the box is ticked, then stops when
    // unticking or in display mode.
    const bool on = chkBillbytime->isChecked();
    datStartdate->setEnabled(on);
    datEnddate->setEnabled(on);
    lblMinutes->setVisible(on);
    if (!on || mode() == ui::FormMode::Displaying) return;
    // On first use the times start at the current minute with seconds dropped, and the end is one
    // minute later: at 14:37:52 the start is 14:37 and the end 14:38.
    if (!timesSet_) {
        const QDateTime now = QDateTime::currentDateTime();
        datStartdate->setDateTime(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())));
        datEnddate->setDateTime(datStartdate->dateTime().addSecs(60));
        timesSet_ = true;
    }
    // Checking both times recomputes the quantity from them.
    checkField(datStartdate);
    checkField(datEnddate);
}

void TfrmWcdet::chkTobillClick()
{
    // The external invoice fields open only when the claim is to be invoiced and no internal
    // invoice number is shown.
    const bool on = chkTobill->isChecked() && lblInvno->text().isEmpty();
    edtExtinvno->setEnabled(on);
    datExtinvdate->setEnabled(on);
    // Unticking while editing clears the external number and date.
    if (!chkTobill->isChecked() && mode() != ui::FormMode::Displaying) {
        edtExtinvno->clear();
        datExtinvdate->setDate(QDate());
    }
}

void TfrmWcdet::proposeLimitCost()
{
    // A cost is proposed only for new claims, so changing a claim's warranty or stock keeps its
    // saved unit cost.
    if (mode() != ui::FormMode::Adding) return;
    double cost = 0;
    // WarrantyLimitCost fills cost through the reference; the unit cost is overwritten only when
    // it returns true.
    if (WarrantyLimitCost(edtWno->text(), edtStkcode->text(), cost)) {
        edtUnitcost->setValue(cost);
        showTotal();
    }
}

void TfrmWcdet::showTotal()
{
    // The format gives thousands separators and two decimals, so 1234.5 shows as 1,234.50.
    lblTotalcost->setText(FormatFloat(S("###,##0.00"), ClaimTotalCost(edtQty->value(), edtUnitcost->value())));
}

bool TfrmWcdet::cmdOKClick()
{
    // Gathers the widgets into data_, trimming the claim number; when Bill By Time is off, the
    // start and end are saved as null.
    data_.tranno = edtTranno->text().trimmed();
    data_.wno = edtWno->text();
    data_.stkcode = edtStkcode->text();
    data_.trandate = datTrandate->date();
    data_.desc = memDesc->toPlainText();
    data_.billbytime = chkBillbytime->isChecked();
    data_.startdate = data_.billbytime ? datStartdate->dateTime() : QDateTime();
    data_.enddate = data_.billbytime ? datEnddate->dateTime() : QDateTime();
    data_.qty = edtQty->value();
    data_.unitcost = edtUnitcost->value();
    data_.tobill = chkTobill->isChecked();
    data_.extinvno = edtExtinvno->text();
    data_.extinvdate = datExtinvdate->date();
    data_.locked = chkLocked->isChecked();
    bool assigned = false;
    try {
        // An existing record sends the row as read so the save can compare against it, and a new
        // one sends an empty map; the result is true when a claim number was auto-assigned.
        assigned = SaveWarrantyClaim(data_, data_.record > 0 ? asRead_ : QVariantMap());
    } catch (const db::Error&) {
        const SaveResult failed = SaveResultOf(std::current_exception(), S("SaveWarrantyClaim"));
        const QString text = S("This record could not be saved at this time. Please try again later.");
        // A change another workstation made meanwhile to the same field is
        // not written over (an error); what was typed stays.
        ShowSaveResult(failed, text);
        edtTranno->setFocus();
        return false;
    } catch (const std::runtime_error& e) {  // a refusal of the save's checks
        ui::showWarning(QString::fromUtf8(e.what()));
        edtTranno->setFocus();
        return false;
    } catch (...) {
        ShowSaveFailure(std::current_exception(), S("SaveWarrantyClaim"),
                        S("This record could not be saved at this time. Please try again later."));
        edtTranno->setFocus();
        return false;
    }
    // After a successful save the message mentions auto-assignment when it happened, and
    // DataChanged is set.
    ShowSaved(data_.notDurable, assigned ? S("Claims number successfully auto-assigned") : QString());
    Settings[slot::DataChanged] = true;
    return true;
}
