/*
 * Edits one opening stock balance line of the working list shared with the opening balances
 * window, in the add, change or display mode chosen by the Tag. The base line-detail form drives
 * it: startLine fills defaults for a new line, showLine copies the current row into the boxes, the
 * field checks accept or refuse each box, and writeFields copies the boxes back into the row. The
 * stock item is held as stkrecno_, set by the code check or the lookup. opened_ keeps the figures
 * as the line was shown, and netAmount works from them and the two edited boxes.
 */
#include "masters/forms/frmstkobdet.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "services/batchrules.h"
#include "services/companydata.h"
#include "services/postingplan.h"
#include "masters/glopening.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "masters/stockopening.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/edits.h"
#include "services/validation.h"

#include <iterator>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The working list of opening balance lines, the same query the opening balances window shows.
db::Query& list() { return dtaQry3->qryStokob; }

// The refusal message for an empty or all-blank box, else an empty string, which accepts it.
QString blank(const QLineEdit* e)
{
    return e->text().trimmed().isEmpty() ? QStringLiteral("Field cannot be blank") : QString();
}

ui::NumberEdit* amountEdit(QWidget* parent)
{
    // Four decimals are kept for quantity and unit amount, while two are displayed.
    auto* e = new ui::NumberEdit(parent, 4);
    e->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    // Every decimal the box holds, so that passing through it leaves the
    // amount as it was: 2.3456 shown as 2.35 would be taken in as 2.35.
    e->setEditFormat(QStringLiteral("#0.00##;-#0.00##"));
    return e;
}

}  // namespace

TfrmStkobdet::TfrmStkobdet(int Tag, QWidget* parent) : ui::LineDetailForm(parent)
{
    setObjectName(QStringLiteral("frmStkobdet"));
    setRecordTables({QStringLiteral("stokob")});
    edtCode = new ui::CodeEdit(this);
    edtCode->setUpperCase(true);
    edtName = new QLineEdit(this);
    edtUms = new QLineEdit(this);
    // Name and unit of measure come from the stock item only; the user can neither type nor tab
    // into them.
    for (QLineEdit* e : {edtName, edtUms}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    edtUms->setMaximumWidth(80);
    datTrandate = new ui::DateEdit(this);
    edtRef = new QLineEdit(this);
    edtRef->setMaxLength(20);
    edtDesc = new QLineEdit(this);
    edtDesc->setMaxLength(50);
    edtQty = amountEdit(this);
    edtUnitamt = amountEdit(this);
    // Net amount is worked out, never typed, and shown with two decimals.
    edtNetamt = new ui::NumberEdit(this, 2);
    edtNetamt->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    edtNetamt->setReadOnly(true);
    edtNetamt->setFocusPolicy(Qt::NoFocus);
    datExpdate = new ui::DateEdit(this);
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    const char* names[] = {"edtCode",   "edtName",    "edtUms",    "datTrandate", "edtRef",
                           "edtDesc",   "edtQty",     "edtUnitamt", "edtNetamt",  "datExpdate",
                           "cmdOK",     "cmdCancel"};
    QWidget* widgets[] = {edtCode,  edtName,  edtUms,  datTrandate, edtRef,   edtDesc,  edtQty,  edtUnitamt,
                          edtNetamt, datExpdate, cmdOK, cmdCancel};
    // Names and widgets are paired by position, so both arrays must keep the same order and
    // length.
    for (size_t i = 0; i < std::size(names); ++i) widgets[i]->setObjectName(QLatin1String(names[i]));

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(label(QStringLiteral("&Code (F2):"), edtCode), edtCode);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edtName);
    nameRow->addWidget(edtUms);
    form->addRow(QStringLiteral("Name:"), nameRow);
    form->addRow(label(QStringLiteral("&Date:"), datTrandate), datTrandate);
    form->addRow(label(QStringLiteral("&Ref. No.:"), edtRef), edtRef);
    form->addRow(label(QStringLiteral("D&escription:"), edtDesc), edtDesc);
    form->addRow(label(QStringLiteral("&Quantity:"), edtQty), edtQty);
    form->addRow(label(QStringLiteral("&Unit Amount:"), edtUnitamt), edtUnitamt);
    form->addRow(QStringLiteral("Net Amount:"), edtNetamt);
    form->addRow(label(QStringLiteral("Ex&piry Date:"), datExpdate), datExpdate);
    dbNav = ui::LayOutOverNavigatorRow(this, form, {cmdOK, cmdCancel});

    // Each check returns an empty string to accept its field or the message that refuses it.
    addField(edtCode, [this] { return checkCode(); });
    addField(datTrandate, [this] {
        // A blank date takes the program date before it is checked.
        if (datTrandate->isBlank()) datTrandate->setDate(ProgramDate);
        QString msg;
        // The closed-period check runs only when the general entry-date check passes; otherwise
        // msg keeps that check's message.
        if (ValidateEntryDate(msg, datTrandate->date())) {
            // No opening stock goes into a period the stock ledger is shut
            // to: the recorded closings, or a stock consolidation.
            msg = CheckStockClosedPeriod(datTrandate->date());
        }
        // What to do about it, in the words of an opening balance.
        setFieldAdvice(datTrandate, OpeningBalanceDateAdvice(msg));
        return msg;
    });
    addField(edtRef, [this] { return blank(edtRef); });
    addField(edtDesc, [this] { return blank(edtDesc); });
    addField(edtQty, [this] {
        // Net amount is refreshed before the check, so it is shown even when the quantity is
        // refused.
        computeNet();
        // Only an exact zero is refused here; a negative quantity passes.
        return edtQty->value() == 0.0 ? QStringLiteral("Value cannot be zero") : QString();
    });
    addField(edtUnitamt, [this] {
        computeNet();
        // The unit amount check also gets the figures as the line was opened (none for a new
        // line).
        return CheckStockOpeningUnitAmount(edtUnitamt->value(), opened_);
    });
    addField(datExpdate, [this] {
        // The expiry date is optional: a blank one is accepted without checks.
        if (datExpdate->isBlank()) return QString();
        QString msg;
        return ValidateEntryDate(msg, datExpdate->date()) ? QString() : msg;
    });
    setLookup(edtCode, [this] { lookup(); });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    // When one line is saved and the next begins, input starts again at the code.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { edtCode->setFocus(); });

    setTitle(QStringLiteral("Opening Stock Balances"));
    const ui::FormMode mode = modeOfTag(Tag, mod::AddOpeningStockBalances, mod::ChangeOpeningStockBalances);
    setLines(&list());
    setNavigator(dbNav);
    start(mode);
    if (mode == ui::FormMode::Displaying) {
        cmdCancel->setFocus();
    } else {
        edtCode->setFocus();
    }
    // Marked unchanged after start has filled the boxes, so that filling does not count as an
    // edit.
    setFieldsChanged(false);
    // Wide enough for the line under the form to say whole why a date is
    // refused and what to do about it.
    resize(640, 360);
}

void TfrmStkobdet::showItem(int Record)
{
    // Looks the item up by record; a record with no item, such as 0, clears the code, name and
    // unit boxes.
    const db::Result r = cdata::select(QStringLiteral("select code, name, ums from stokdat where record=:nRecord"),
                                       {{QStringLiteral("nRecord"), Record}});
    if (r.rows.isEmpty()) {
        edtCode->clear();
        edtName->clear();
        edtUms->clear();
        return;
    }
    edtCode->setText(r.rows.first().value(0).toString());
    edtName->setText(r.rows.first().value(1).toString());
    edtUms->setText(r.rows.first().value(2).toString());
}

void TfrmStkobdet::startLine()
{
    // The first item that may have an opening balance: a non-stock code
    // ("!NS") would only be refused on leaving the field.
    const db::Result r = cdata::select(
        QStringLiteral("select record from stokdat where not nonstock and left(code,1)<>'!' order by record top 1"));
    // 0 when no item qualifies, so showItem then shows empty boxes.
    stkrecno_ = r.rows.isEmpty() ? 0 : r.rows.first().value(0).toInt();
    showItem(stkrecno_);
    // Opening balances share one date: the row before's, else the one the
    // rows already saved carry, else the program date.
    QDate date = lastDate_;
    // For example, with no line entered in this window and none saved, the program date is used.
    if (!date.isValid()) date = cdata::scalar(QStringLiteral("select max(trandate) from stokob")).toDate();
    if (!date.isValid()) date = ProgramDate;
    // Not in a period the stock ledger is shut to: the day the stock books
    // open on.
    if (const QDate open = StockClosedPeriodOpenDay(date); open.isValid()) date = open;
    datTrandate->setDate(date);
    edtRef->setText(QStringLiteral("New Tran"));
    edtDesc->setText(QStringLiteral("Opening Balance"));
    // Defaults of 1 for quantity and unit amount give a net amount of 1.
    edtQty->setValue(1.0);
    edtUnitamt->setValue(1.0);
    edtNetamt->setValue(1.0);
    datExpdate->setDate(QDate());
    // A new line has no figures as opened, so an earlier line's figures do not carry over into
    // netAmount.
    opened_.reset();
}

void TfrmStkobdet::showLine()
{
    db::Query& q = list();
    // Only the item record is taken from the row; showItem shows the item's current code, name and
    // unit from stokdat.
    stkrecno_ = q.fieldByName(QStringLiteral("stkrecno")).asInteger();
    showItem(stkrecno_);
    datTrandate->setDate(q.fieldByName(QStringLiteral("trandate")).asDate());
    edtRef->setText(q.fieldByName(QStringLiteral("ref")).asString());
    edtDesc->setText(q.fieldByName(QStringLiteral("desc")).asString());
    edtQty->setValue(q.fieldByName(QStringLiteral("qty")).asFloat());
    edtUnitamt->setValue(q.fieldByName(QStringLiteral("unitamt")).asFloat());
    edtNetamt->setValue(q.fieldByName(QStringLiteral("netamt")).asFloat());
    // As the boxes hold them, so that a box left as it was compares equal.
    opened_ = StockOpeningFigures{.qty = edtQty->value(), .unitamt = edtUnitamt->value(), .netamt = edtNetamt->value()};
    const QDate expiry = q.fieldByName(QStringLiteral("expdate")).asDate();
    // An invalid date or one before 1900 counts as no expiry and is shown blank.
    datExpdate->setDate(expiry.isValid() && expiry >= QDate(1900, 1, 1) ? expiry : QDate());
}


double TfrmStkobdet::netAmount() const
{
    // Used both for the net amount box and for the value written to the row.
    return EditedStockOpeningNetAmount(edtQty->value(), edtUnitamt->value(), opened_);
}

void TfrmStkobdet::computeNet() { edtNetamt->setValue(netAmount()); }

QString TfrmStkobdet::checkCode()
{
    const QString typed = edtCode->text().trimmed();
    StockItemCheck item = CheckOpeningStockCode(typed);
    // An unknown, non-empty code opens the lookup on the typed text; if the same text comes back,
    // the code is refused, else the chosen code is checked again.
    if (!item.found && !typed.isEmpty()) {
        edtName->setText(QStringLiteral("Code is not valid"));
        edtUms->clear();
        const QString chosen = ui::lookupCode(9800100, typed);
        if (chosen == typed) return QStringLiteral("Code is not valid");
        edtCode->setText(chosen);
        item = CheckOpeningStockCode(chosen.trimmed());
    }
    // Still not found, or blank: the error is shown in the name box and returned.
    if (!item.found) {
        edtName->setText(item.error);
        edtUms->clear();
        return item.error;
    }
    // A barcode gives way to the item's code.
    edtCode->setText(item.code);
    edtName->setText(item.name);
    edtUms->setText(item.ums);
    // Found but with an error: the boxes show the item, the field is refused and stkrecno_ keeps
    // its earlier value.
    if (!item.error.isEmpty()) return item.error;
    // In display mode the line's item record is kept as shown.
    if (mode() != ui::FormMode::Displaying) stkrecno_ = item.record;
    return QString();
}

void TfrmStkobdet::lookup()
{
    // Whatever the lookup returns replaces the typed code, even an empty string.
    const QString chosen = ui::lookupCode(9800100, edtCode->text());
    edtCode->setText(chosen);
    const QString code = chosen.trimmed();
    const db::Result r =
        cdata::select(QStringLiteral("select record, name, nonstock, ums from stokdat where code=:cCode"),
                      {{QStringLiteral("cCode"), code}});
    // An empty choice, or a code with no stock item, marks the field refused.
    if (code.isEmpty() || r.rows.isEmpty()) {
        edtName->setText(QStringLiteral("Code is not valid"));
        markField(edtCode, false, QStringLiteral("Code is not valid"));
        return;
    }
    const db::Row& row = r.rows.first();
    edtName->setText(row.value(1).toString());
    edtUms->setText(row.value(3).toString());
    // A non-stock item is shown but refused, and stkrecno_ is left unchanged.
    if (row.value(2).toBool()) {
        markField(edtCode, false, QStringLiteral("Non-stock codes not allowed for opening balances"));
        return;
    }
    stkrecno_ = row.value(0).toInt();
    markField(edtCode, true);
}

void TfrmStkobdet::writeFields(db::DataSet& q)
{
    // Keeps the box in step with the net amount written below.
    computeNet();
    const QDate expiry = datExpdate->isBlank() ? QDate() : datExpdate->date();
    q.fieldByName(QStringLiteral("stkrecno")).setAsInteger(stkrecno_);
    q.fieldByName(QStringLiteral("code")).setAsString(edtCode->text().trimmed());
    q.fieldByName(QStringLiteral("name")).setAsString(edtName->text());
    q.fieldByName(QStringLiteral("trandate")).setAsDate(datTrandate->date());
    // Remembered so that the next new line defaults to this date (see startLine).
    lastDate_ = datTrandate->date();
    q.fieldByName(QStringLiteral("ref")).setAsString(edtRef->text());
    q.fieldByName(QStringLiteral("desc")).setAsString(edtDesc->text());
    q.fieldByName(QStringLiteral("qty")).setAsFloat(edtQty->value());
    q.fieldByName(QStringLiteral("unitamt")).setAsFloat(edtUnitamt->value());
    q.fieldByName(QStringLiteral("netamt")).setAsFloat(netAmount());
    // A blank expiry is stored as a null field.
    if (expiry.isValid()) {
        q.fieldByName(QStringLiteral("expdate")).setAsDate(expiry);
    } else {
        q.fieldByName(QStringLiteral("expdate")).clear();
    }
}

QWidget* TfrmStkobdet::firstField() const { return edtCode; }

void TfrmStkobdet::reject()
{
    // Cleared first, so the base reject sees no pending changes.
    setFieldsChanged(false);
    ui::DetailForm::reject();
}
