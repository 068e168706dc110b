/*
 * Runs the entry form for one stock adjustment line and edits a row of the line list it is given,
 * by default the module's shared qryStokadjdet. The stock code resolves through itemWhere, by code
 * first and then by bar code, to an item whose name and unit are shown. Three radio buttons choose
 * increase, decrease or write-off, and only an increase opens the unit price, total and expiry
 * date. startLine and showLine fill the fields for a new or an existing row. storeLine refuses an
 * increase without a price before writeFields copies the fields into the row, and lineStored
 * watches the line limit. Closing deletes any rows left without a stock item.
 */
#include "documents/forms/frmrctdet2.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/utils.h"
#include "documents/stockadjustments.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "services/companydata.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/companydata.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// A record of 0 with empty strings stands for no item found.
struct Item {
    int record = 0;
    QString code, name, ums;
};

Item itemWhere(const QString& Field, const QVariant& Value)
{
    // Field is one of the program's own names, never user text.
    const db::Result r = cdata::select(QStringLiteral("select record, code, name, ums from stokdat where ") + Field +
                                           QStringLiteral("=:vValue"),
                                       {{QStringLiteral("vValue"), Value}});
    // No match gives an empty Item with record 0, which checkCode and showItem treat as not found.
    if (r.rows.isEmpty()) return {};
    const db::Row& row = r.rows.first();
    // Columns are read by position, in the order of the select list.
    return {row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString()};
}

}  // namespace

// Without a list, the form edits the module's shared line query.
TfrmRctdet2::TfrmRctdet2(int Tag, QWidget* parent) : TfrmRctdet2(Tag, dtaQry->qryStokadjdet, parent) {}

TfrmRctdet2::TfrmRctdet2(int Tag, db::DataSet& Lines, QWidget* parent) : ui::LineDetailForm(parent)
{
    // The list is set before any field is added, since the form reads and writes rows of it.
    setLines(&Lines);
    setObjectName(QStringLiteral("frmRctdet2"));
    setRecordTables({QStringLiteral("stokadj2")});
    edtInvno = new ui::CodeEdit(this);
    edtInvno->setUpperCase(true);
    edtInvno->setMaxLength(20);
    edtInvdate = new QLineEdit(this);
    edtUms = new QLineEdit(this);
    edtUms->setMaximumWidth(70);
    // Name and unit are never typed; the code check fills them.
    for (QLineEdit* e : {edtInvdate, edtUms}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    grpAdjtype = new QGroupBox(QStringLiteral("Adjustment Type"), this);
    rdbIsincqty = new QRadioButton(QStringLiteral("I&ncrease In Quantity"), grpAdjtype);
    rdbIsdecqty = new QRadioButton(QStringLiteral("D&ecrease In Quantity"), grpAdjtype);
    rdbIswriteoff = new QRadioButton(QStringLiteral("&Write-Off"), grpAdjtype);
    auto* typeBox = new QVBoxLayout(grpAdjtype);
    for (QRadioButton* b : {rdbIsincqty, rdbIsdecqty, rdbIswriteoff}) typeBox->addWidget(b);
    edtInvamt = new ui::NumberEdit(this, 4);
    edtInvamt->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    edtDiscamt = new ui::NumberEdit(this, 4);
    edtDiscamt->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    edtPaid = new ui::NumberEdit(this, 2);
    edtPaid->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    // The total is only ever computed, by recomputeTotal or from the stored row.
    edtPaid->setReadOnly(true);
    edtPaid->setFocusPolicy(Qt::NoFocus);
    edtPaid->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    datExpdate = new ui::DateEdit(this);
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    const char* names[] = {"edtInvno",   "edtInvdate", "edtUms",  "grpAdjtype", "rdbIsincqty", "rdbIsdecqty",
                           "rdbIswriteoff", "edtInvamt", "edtDiscamt", "edtPaid", "datExpdate", "cmdOK",
                           "cmdCancel"};
    QWidget* widgets[] = {edtInvno,     edtInvdate, edtUms,     grpAdjtype, rdbIsincqty, rdbIsdecqty, rdbIswriteoff,
                          edtInvamt,    edtDiscamt, edtPaid,    datExpdate, cmdOK,       cmdCancel};
    // The two arrays are paired by index and must keep the same order and length.
    for (size_t i = 0; i < std::size(names); ++i) widgets[i]->setObjectName(QLatin1String(names[i]));

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        if (buddy) l->setBuddy(buddy);
        return l;
    };
    // These labels are kept so ApplyAdjustmentType can enable and disable them together with their
    // fields.
    lblDiscamt = label(QStringLiteral("&Unit Price:*"), edtDiscamt);
    lblPaid = label(QStringLiteral("Total:*"), nullptr);
    lblExpdate = label(QStringLiteral("E&xpiry Date:"), datExpdate);
    auto* form = new QFormLayout;
    form->addRow(label(QStringLiteral("&Stock Code (F2):"), edtInvno), edtInvno);
    form->addRow(label(QStringLiteral("Stock Name:"), nullptr), edtInvdate);
    form->addRow(grpAdjtype);
    auto* qtyRow = new QHBoxLayout;
    qtyRow->addWidget(edtInvamt);
    qtyRow->addWidget(edtUms);
    form->addRow(label(QStringLiteral("&Quantity:"), edtInvamt), qtyRow);
    form->addRow(lblDiscamt, edtDiscamt);
    form->addRow(lblPaid, edtPaid);
    form->addRow(lblExpdate, datExpdate);
    form->addRow(label(QStringLiteral("* Applicable to increase in quantity only"), nullptr));
    dbNav = ui::LayOutOverNavigatorRow(this, form, {cmdOK, cmdCancel});
    setTabOrder(edtInvno, rdbIsincqty);
    setTabOrder(rdbIsincqty, rdbIsdecqty);
    setTabOrder(rdbIsdecqty, rdbIswriteoff);
    setTabOrder(rdbIswriteoff, edtInvamt);
    setTabOrder(edtInvamt, edtDiscamt);
    setTabOrder(edtDiscamt, datExpdate);

    addField(edtInvno, [this] { return checkCode(); });
    addField(edtInvamt, [this] {
        // The total is recomputed before the check, so it follows even a rejected quantity; zero
        // or a negative value is refused.
        recomputeTotal();
        return edtInvamt->value() > 0.0 ? QString() : QStringLiteral("Value must be more than 0");
    });
    addField(edtDiscamt, [this] {
        // A cleared price becomes 0 before the total is recomputed.
        if (edtDiscamt->text().trimmed().isEmpty()) edtDiscamt->setValue(0.0);
        recomputeTotal();
        return QString();
    });
    addField(datExpdate);
    for (QRadioButton* b : {rdbIsincqty, rdbIsdecqty, rdbIswriteoff}) {
        connect(b, &QRadioButton::clicked, this, [this] {
            setFieldsChanged(true);
            // A click counts as a change, and picking decrease or write-off clears the price, the
            // total and the expiry date.
            ApplyAdjustmentType(true);
        });
    }
    setLookup(edtInvno, [this] { lookup(); });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { edtInvno->setFocus(); });

    setTitle(QStringLiteral("Stock ") + QStringLiteral("Adjustment") + QStringLiteral(" Details"));
    // The add and change line codes give adding and changing; any other tag gives displaying.
    const ui::FormMode mode = modeOfTag(Tag, stockadj::AddLineCode, stockadj::ChangeLineCode);
    setNavigator(dbNav);
    start(mode);
    if (mode == ui::FormMode::Displaying) {
        grpAdjtype->setEnabled(false);
        cmdCancel->setFocus();
    } else {
        // The code is checked on opening, so a blank or unknown code is marked at once.
        checkField(edtInvno);
        edtInvno->setFocus();
    }
    // Cleared last so filling the fields leaves no pending change.
    setFieldsChanged(false);
    resize(440, 380);
}

void TfrmRctdet2::showItem(int Record)
{
    const Item item = itemWhere(QStringLiteral("record"), Record);
    edtInvno->setText(item.code);
    edtInvdate->setText(item.name);
    edtUms->setText(item.ums);
}

void TfrmRctdet2::startLine()
{
    // Each new line starts at quantity 1 with no price, total or expiry.
    edtInvamt->setValue(1.0);
    edtDiscamt->setValue(0.0);
    edtPaid->setValue(0.0);
    datExpdate->setDate(QDate());
    // stored_ stays false until a line is saved in this window, so only the first new line picks
    // its item this way.
    if (!stored_) {
        // The first line starts on the item the shared stock list stands on.
        db::Query& stock = dtaQry3->qryStokdat;
        stkrecno_ = stock.active() && !stock.isEmpty() ? stock.fieldByName(QStringLiteral("record")).asInteger() : 0;
        // A non-stock item ("!NS" heads the list) has no quantity to adjust:
        // the line starts on the first item kept in stock instead.
        if (stkrecno_ <= 0 || cdata::scalar(QStringLiteral("select nonstock from stokdat where record=:n"),
                                            {{QStringLiteral("n"), stkrecno_}})
                                  .toBool())
            stkrecno_ = cdata::scalar(QStringLiteral("select record from stokdat where not coalesce(nonstock, False) "
                                                     "order by code"))
                            .toInt();
        showItem(stkrecno_);
        // The first line defaults to write-off, which disables the price, total and expiry fields.
        rdbIswriteoff->setChecked(true);
        ApplyAdjustmentType(true);
        return;
    }
    // The next line: no item yet, the type of the line just saved.
    stkrecno_ = 0;
    edtInvno->clear();
    edtInvdate->clear();
    edtUms->clear();
    // Checking the cleared code marks the field with the blank-field message.
    checkField(edtInvno);
    // The radio buttons keep the type of the line just saved; the amounts are cleared unless that
    // type is an increase.
    ApplyAdjustmentType(true);
}

void TfrmRctdet2::showLine()
{
    db::DataSet& q = lineList();
    stkrecno_ = q.fieldByName(QStringLiteral("stkrecno")).asInteger();
    showItem(stkrecno_);
    rdbIsincqty->setChecked(q.fieldByName(QStringLiteral("isincqty")).asBoolean());
    rdbIsdecqty->setChecked(q.fieldByName(QStringLiteral("isdecqty")).asBoolean());
    rdbIswriteoff->setChecked(q.fieldByName(QStringLiteral("iswriteoff")).asBoolean());
    edtInvamt->setValue(q.fieldByName(QStringLiteral("qty")).asFloat());
    edtDiscamt->setValue(q.fieldByName(QStringLiteral("unitamt")).asFloat());
    edtPaid->setValue(q.fieldByName(QStringLiteral("netamt")).asFloat());
    const QDate expiry = q.fieldByName(QStringLiteral("expdate")).asDate();
    // An expiry date that is invalid or before 1900-01-01 is shown blank.
    datExpdate->setDate(expiry.isValid() && expiry >= QDate(1900, 1, 1) ? expiry : QDate());
    // False keeps the stored price and total in view when showing a row.
    ApplyAdjustmentType(false);
}

void TfrmRctdet2::ApplyAdjustmentType(bool ClearAmounts)
{
    const bool increase = rdbIsincqty->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(lblDiscamt), static_cast<QWidget*>(edtDiscamt),
                       static_cast<QWidget*>(lblPaid), static_cast<QWidget*>(edtPaid),
                       static_cast<QWidget*>(lblExpdate), static_cast<QWidget*>(datExpdate)})
        w->setEnabled(increase);
    // Amounts are cleared only on request, never in display mode, and an increase keeps them.
    if (!increase && ClearAmounts && mode() != ui::FormMode::Displaying) {
        edtDiscamt->setValue(0.0);
        edtPaid->setValue(0.0);
        datExpdate->setDate(QDate());
    }
}

void TfrmRctdet2::recomputeTotal()
{
    // In display mode the stored total is left as it was read.
    if (mode() == ui::FormMode::Displaying) return;
    // Always computed as an increase here; writeFields applies the chosen type to the stored
    // total.
    edtPaid->setValue(StockAdjustmentLineTotal(true, edtInvamt->value(), edtDiscamt->value()));
}

QString TfrmRctdet2::checkCode()
{
    const QString typed = edtInvno->text().trimmed();
    if (typed.isEmpty()) return QStringLiteral("Field cannot be blank");
    Item item = itemWhere(QStringLiteral("code"), typed);
    if (item.record == 0) {
        // A bar code gives way to its item's code.
        item = itemWhere(QStringLiteral("barcode"), typed);
        if (!item.code.isEmpty()) edtInvno->setText(item.code);
    }
    // Name and unit are set even when nothing matched, which clears them.
    edtInvdate->setText(item.name);
    edtUms->setText(item.ums);
    if (item.record <= 0) return QStringLiteral("Stock code is not valid");
    // Display mode never moves stkrecno_.
    if (mode() != ui::FormMode::Displaying) stkrecno_ = item.record;
    return QString();
}

void TfrmRctdet2::lookup()
{
    const QString chosen = ui::lookupCode(9800100, edtInvno->text());
    // An empty choice keeps the typed text, and the field is checked either way.
    if (!chosen.trimmed().isEmpty()) edtInvno->setText(chosen);
    checkField(edtInvno);
}

bool TfrmRctdet2::storeLine()
{
    // Also refuses a negative price, since only a value above 0 passes.
    if (rdbIsincqty->isChecked() && !(edtDiscamt->value() > 0.0)) {
        ui::showError(QStringLiteral("The unit price cannot be zero if the quantity has been increased"));
        edtDiscamt->setFocus();
        return false;
    }
    return storeInto(lineList(), StoreFailure::EngineText);
}

void TfrmRctdet2::writeFields(db::DataSet& q)
{
    // The item is looked up again from the code field, so the row takes the item as the field
    // stands at saving.
    const Item item = itemWhere(QStringLiteral("code"), edtInvno->text().trimmed());
    const bool increase = rdbIsincqty->isChecked();
    q.fieldByName(QStringLiteral("stkrecno")).setAsInteger(item.record);
    q.fieldByName(QStringLiteral("code")).setAsString(item.code);
    q.fieldByName(QStringLiteral("name")).setAsString(item.name);
    q.fieldByName(QStringLiteral("qty")).setAsFloat(edtInvamt->value());
    q.fieldByName(QStringLiteral("isincqty")).setAsBoolean(increase);
    q.fieldByName(QStringLiteral("isdecqty")).setAsBoolean(rdbIsdecqty->isChecked());
    q.fieldByName(QStringLiteral("iswriteoff")).setAsBoolean(rdbIswriteoff->isChecked());
    // These three flags are always stored false on an adjustment line.
    for (const char* f : {"isbycust", "istosupp", "isissue"}) q.fieldByName(QLatin1String(f)).setAsBoolean(false);
    // Only an increase keeps a unit price; every other type stores 0.
    q.fieldByName(QStringLiteral("unitamt")).setAsFloat(increase ? edtDiscamt->value() : 0.0);
    q.fieldByName(QStringLiteral("netamt"))
        .setAsFloat(StockAdjustmentLineTotal(increase, edtInvamt->value(), edtDiscamt->value()));
    // An expiry date is stored only for an increase with a valid date; otherwise the field is
    // cleared.
    if (increase && !datExpdate->isBlank() && datExpdate->date().isValid()) {
        q.fieldByName(QStringLiteral("expdate")).setAsDate(datExpdate->date());
    } else {
        q.fieldByName(QStringLiteral("expdate")).clear();
    }
}

void TfrmRctdet2::lineStored()
{
    stored_ = true;
    // True once the list holds stockadj::MaxLines lines, since count > MaxLines - 1 is count >=
    // MaxLines; only adding closes the form.
    if (mode() == ui::FormMode::Adding && lineCount() > stockadj::MaxLines - 1) {
        ui::showWarning(QStringLiteral("The maximum number of 200 body lines has been reached. This addition module will now close."));
        setCloseAfterSave(true);
    }
}

void TfrmRctdet2::done(int result)
{
    // Lines without a stock item are dropped as the form closes.
    db::DataSet& q = lineList();
    if (q.active()) {
        // A pending edit is cancelled first so the walk runs over posted rows.
        if (q.state() != db::DataSetState::Browse) q.cancel();
        const int at = q.recNo();
        q.first();
        // The loop steps forward only past kept rows; after a delete it looks at whichever row is
        // now current.
        while (!q.eof()) {
            if (q.fieldByName(QStringLiteral("stkrecno")).isNull()) {
                q.deleteRecord();
            } else {
                q.next();
            }
        }
        // The earlier position is restored, clamped to the new count: row 5 of a list cut to 3
        // rows goes to row 3.
        if (at > 0 && !q.isEmpty()) q.setRecNo(qMin(at, q.recordCount()));
    }
    ui::LineDetailForm::done(result);
}

// The stock code field is the form's first field.
QWidget* TfrmRctdet2::firstField() const { return edtInvno; }
