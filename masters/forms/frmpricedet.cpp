/*
 * Builds the dialog that adds, changes or shows one price row, keyed by a debtor, a salesman and a
 * stock item. Each code field is turned into a record number by a lookup in its own table, and
 * each lookup also refills the read-only name beside the code. Field checks run through the
 * addField callbacks. Saving gathers the fields into a PriceRow and hands it to SavePriceRow,
 * together with the row as first read when changing. The starting row comes from the price list's
 * current row, and display mode pages through that same list.
 */
#include "masters/forms/frmpricedet.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "services/companydata.h"
#include "masters/glopening.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "services/saveoutcome.h"

#include <iterator>

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Shown in a name field when its code resolves to no record, including a blank code.
const QString kUnknown = QStringLiteral("Unknown Code");

// Names the table, code column and name column of one kind of code; the lookup statements below
// splice these into their SQL.
struct CodeTable {
    const char* table;
    const char* codeField;
    const char* nameField;
};
const CodeTable kDebtors{"ardata", "arpcode", "arpname"};
const CodeTable kSalesmen{"sp", "code", "name"};
const CodeTable kStocks{"stokdat", "code", "name"};

// Returns the record number of the row whose code column equals the trimmed Code; checkCode and
// nameOf treat 0 as no match.
int recordOf(const CodeTable& T, const QString& Code)
{
    // A blank code is never queried, so an empty field maps to 0 without touching the database.
    if (Code.trimmed().isEmpty()) return 0;
    return cdata::scalar(QStringLiteral("select record from %1 where %2=:cCode")
                             .arg(QLatin1String(T.table), QLatin1String(T.codeField)),
                         {{QStringLiteral("cCode"), Code.trimmed()}})
        .toInt();
}

// The code and name of a record; nothing when it is not there.
std::optional<std::pair<QString, QString>> codeAndName(const CodeTable& T, int Record)
{
    // Table and column names come only from the fixed CodeTable constants; the record number is
    // the one bound parameter.
    const db::Result r =
        cdata::select(QStringLiteral("select %1, %2 from %3 where record=:nRecord")
                          .arg(QLatin1String(T.codeField), QLatin1String(T.nameField), QLatin1String(T.table)),
                      {{QStringLiteral("nRecord"), Record}});
    if (r.rows.isEmpty()) return std::nullopt;
    return std::make_pair(r.rows.first().value(0).toString(), r.rows.first().value(1).toString());
}

// Returns kUnknown for record 0 or for a record that no longer exists, so the name field is never
// left empty.
QString nameOf(const CodeTable& T, int Record)
{
    const auto cn = Record > 0 ? codeAndName(T, Record) : std::nullopt;
    return cn ? cn->second : kUnknown;
}

// Every read of the list goes through here, so the starting row and the navigator follow whichever
// browse window set BrowseList. When none has, it falls back to the shared price query.
db::DataSet& list() { return TfrmPricedet::BrowseList ? *TfrmPricedet::BrowseList : dtaQry->qryPrice; }

}  // namespace

TfrmPricedet::TfrmPricedet(int Tag, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(QStringLiteral("frmPricedet"));
    // Name fields only mirror their codes, so they are read-only and skipped by focus.
    auto readOnly = [this] {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    auto codeEdit = [this] {
        auto* e = new ui::CodeEdit(this);
        e->setUpperCase(true);
        e->setMaximumWidth(120);
        return e;
    };
    edtArpcode = codeEdit();
    edtArpname = readOnly();
    edtArpspcode = codeEdit();
    edtArpspname = readOnly();
    edtCode = codeEdit();
    edtName = readOnly();
    edtPrice = new ui::MoneyEdit(this);
    edtDiscamt = new ui::MoneyEdit(this);
    edtDiscprct = new ui::MoneyEdit(this);
    for (ui::MoneyEdit* e : {edtPrice, edtDiscamt, edtDiscprct}) {
        e->setDisplayFormat(QStringLiteral("###,##0.00"));
        e->setEditFormat(QStringLiteral("#####0.00"));
        e->setMaximumWidth(120);
    }
    datStartdate = new ui::DateEdit(this);
    datEnddate = new ui::DateEdit(this);
    lblHint1 = new QLabel(QStringLiteral("(Press F2 For Code Help)"), this);
    lblHint2 = new QLabel(QStringLiteral("(Press F2 For Code Help)"), this);
    lblHint3 = new QLabel(QStringLiteral("(Press F2 For Code Help)"), this);
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // names and widgets are parallel arrays: the i-th name goes to the i-th widget, so a new
    // widget must be added to both at the same position.
    const char* names[] = {"edtArpcode", "edtArpname", "edtArpspcode", "edtArpspname", "edtCode",    "edtName",
                           "edtPrice",   "edtDiscamt", "edtDiscprct",  "datStartdate", "datEnddate", "cmdOK",
                           "cmdCancel"};
    QWidget* widgets[] = {edtArpcode, edtArpname,   edtArpspcode, edtArpspname, edtCode,    edtName,
                          edtPrice,   edtDiscamt,   edtDiscprct,  datStartdate, datEnddate, cmdOK,
                          cmdCancel};
    for (size_t i = 0; i < std::size(names); ++i) widgets[i]->setObjectName(QLatin1String(names[i]));

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto withHint = [](QWidget* field, QLabel* hint) {
        auto* row = new QHBoxLayout;
        row->addWidget(field);
        row->addWidget(hint);
        row->addStretch();
        return row;
    };
    auto* form = new QFormLayout;
    form->addRow(label(QStringLiteral("De&btor Code:"), edtArpcode), withHint(edtArpcode, lblHint1));
    form->addRow(QStringLiteral("Debtor's Name:"), edtArpname);
    form->addRow(label(QStringLiteral("Sales&man Code:"), edtArpspcode), withHint(edtArpspcode, lblHint2));
    form->addRow(QStringLiteral("Salesman:"), edtArpspname);
    form->addRow(label(QStringLiteral("St&ock Code:"), edtCode), withHint(edtCode, lblHint3));
    form->addRow(QStringLiteral("Stock Name:"), edtName);
    form->addRow(label(QStringLiteral("P&rice:"), edtPrice), edtPrice);
    form->addRow(label(QStringLiteral("&Discount Amt.:"), edtDiscamt), edtDiscamt);
    form->addRow(label(QStringLiteral("Discount &Prct.:"), edtDiscprct), edtDiscprct);
    form->addRow(label(QStringLiteral("&Start Date:"), datStartdate), datStartdate);
    form->addRow(label(QStringLiteral("&End Date:"), datEnddate), datEnddate);
    dbNav = ui::LayOutOverNavigatorRow(this, form, {cmdOK, cmdCancel});

    // Each code check resolves all three codes, so leaving any one of them refreshes every name
    // field.
    addField(edtArpcode, [this] { return checkCode(edtArpcode); });
    addField(edtArpspcode, [this] { return checkCode(edtArpspcode); });
    addField(edtCode, [this] { return checkCode(edtCode); });
    addField(edtPrice, [this] { return CheckPriceAmount(ParseAmount(edtPrice->text())); });
    // One kind of discount: a discount of one kind clears the other.
    addField(edtDiscamt, [this] {
        const double v = ParseAmount(edtDiscamt->text());
        // Only a positive entry clears the other kind. For example, an amount of 5.00 sets the
        // percent to 0, while an amount of 0 leaves a percent of 10 in place.
        if (v > 0) edtDiscprct->setValue(0.0);
        return CheckDiscount(v);
    });
    addField(edtDiscprct, [this] {
        const double v = ParseAmount(edtDiscprct->text());
        if (v > 0) edtDiscamt->setValue(0.0);
        return CheckDiscount(v);
    });
    addField(datStartdate, [this] {
        // The dates are checked as a pair, so editing either one also passes the other to
        // markField; the last argument of CheckPriceDates tells which end was edited.
        markField(datEnddate, true);
        return CheckPriceDates(datStartdate->date(), datEnddate->date(), true);
    });
    addField(datEnddate, [this] {
        markField(datStartdate, true);
        return CheckPriceDates(datStartdate->date(), datEnddate->date(), false);
    });
    const QList<std::pair<ui::CodeEdit*, int>> lookups = {{edtArpcode, 9800000}, {edtArpspcode, 9800105}, {edtCode, 9800100}};
    for (const auto& [field, code] : lookups) {
        // F2 replaces the field's text with the code chosen in ui::lookupCode, starting the lookup
        // from what was typed.
        setLookup(field, [field, code] { field->setText(ui::lookupCode(code, field->text())); });
    }
    // The name fields pass the focus on to their codes.
    for (auto [name, code] : {std::pair<QLineEdit*, QWidget*>{edtArpname, edtArpcode}, {edtArpspname, edtArpspcode},
                              {edtName, edtCode}}) {
        // The name field is the connection's context object, so this application-wide focus hook
        // goes away when the dialog is destroyed.
        connect(qApp, &QApplication::focusChanged, name, [name, code](QWidget*, QWidget* now) {
            if (now == name) code->setFocus();
        });
    }
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return saveRow(); });
    setRecordTables({QStringLiteral("price")});
    // When another record starts, the fresh row reuses the three record numbers in row_. After a
    // save, row_ holds the row just written.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        startRow(row_.arprecno, row_.stkrecno, row_.arpsprecno);
        checkField(edtArpcode);
        edtArpcode->setFocus();
    });

    setTitle(QStringLiteral("Debtor/Stock Price Data"));
    // Any Tag other than the add and change codes opens the form read-only.
    const ui::FormMode mode = Tag == mod::AddPriceTableData   ? ui::FormMode::Adding
                              : Tag == mod::ChangePriceTableData ? ui::FormMode::Changing
                                               : ui::FormMode::Displaying;
    // An inactive or empty list leaves all three records at 0, so adding starts with blank codes.
    const bool listed = list().active() && !list().isEmpty();
    const int arp = listed ? list().fieldByName(QStringLiteral("arprecno")).asInteger() : 0;
    const int stk = listed ? list().fieldByName(QStringLiteral("stkrecno")).asInteger() : 0;
    const int sp = listed ? list().fieldByName(QStringLiteral("arpsprecno")).asInteger() : 0;
    if (mode == ui::FormMode::Adding) {
        startRow(arp, stk, sp);
    } else {
        // The row as it stands now: another workstation may have removed it,
        // and changing a removed row must not bring it back.
        const std::optional<PriceRow> found = FindPriceRow(arp, stk, sp);
        // With found_ false, exec returns Rejected without ever showing the dialog.
        if (!found) {
            found_ = false;
            ui::showWarning(QStringLiteral("This record no longer exists. It may have been deleted by another user."));
        } else {
            row_ = *found;
            // Only change mode keeps the row as read; saveRow passes it along and passes an empty
            // map otherwise.
            if (mode == ui::FormMode::Changing) asRead_ = cdata::readRow(QStringLiteral("price"), row_.record);
            showRow(row_);
        }
    }
    setMode(mode);
    if (mode == ui::FormMode::Displaying) {
        // In display mode the navigator moves through the list itself, and each move reloads the
        // row through loadFromList.
        dbNav->showRows(&list(), [this] { loadFromList(); });
        for (QLabel* l : {lblHint1, lblHint2, lblHint3}) l->hide();
        cmdCancel->setFocus();
    } else if (found_) {
        checkField(edtArpcode);
        edtArpcode->setFocus();
    }
    // Filling the fields above counts as editing, so the changed flag is cleared only after every
    // value has been set.
    setFieldsChanged(false);
    resize(520, 400);
}

int TfrmPricedet::exec()
{
    // The caller sees a gone row exactly like a cancelled dialog.
    return found_ ? ui::DetailForm::exec() : QDialog::Rejected;
}

void TfrmPricedet::reject()
{
    // Clearing the flag first means the base reject sees no pending changes.
    setFieldsChanged(false);
    ui::DetailForm::reject();
}

void TfrmPricedet::showCodes(const PriceRow& Row)
{
    // parts, codes and namesOut are parallel in debtor, salesman, stock order. A record of 0, or
    // one that is gone, leaves its code blank and its name kUnknown.
    const std::pair<const CodeTable*, int> parts[] = {{&kDebtors, Row.arprecno}, {&kSalesmen, Row.arpsprecno},
                                                      {&kStocks, Row.stkrecno}};
    ui::CodeEdit* codes[] = {edtArpcode, edtArpspcode, edtCode};
    QLineEdit* namesOut[] = {edtArpname, edtArpspname, edtName};
    for (int i = 0; i < 3; ++i) {
        const auto cn = parts[i].second > 0 ? codeAndName(*parts[i].first, parts[i].second) : std::nullopt;
        codes[i]->setText(cn ? cn->first : QString());
        namesOut[i]->setText(cn ? cn->second : kUnknown);
    }
}

void TfrmPricedet::showRow(const PriceRow& Row)
{
    showCodes(Row);
    edtPrice->setValue(Row.price);
    edtDiscamt->setValue(Row.discamt);
    edtDiscprct->setValue(Row.discprct);
    datStartdate->setDate(Row.startdate);
    datEnddate->setDate(Row.enddate);
}

void TfrmPricedet::startRow(int Arp, int Stk, int Sp)
{
    // Every field other than the three records and the two dates comes from a fresh PriceRow{}.
    row_ = PriceRow{};
    row_.arprecno = Arp;
    row_.stkrecno = Stk;
    row_.arpsprecno = Sp;
    // A new row starts on ProgramDate and ends on DefaultPriceEndDate.
    row_.startdate = ProgramDate;
    row_.enddate = DefaultPriceEndDate();
    showRow(row_);
    // Selecting the debtor code lets the first keystroke replace it.
    edtArpcode->selectAll();
}


void TfrmPricedet::loadFromList()
{
    db::DataSet& q = list();
    const std::optional<PriceRow> found = FindPriceRow(q.fieldByName(QStringLiteral("arprecno")).asInteger(),
                                                       q.fieldByName(QStringLiteral("stkrecno")).asInteger(),
                                                       q.fieldByName(QStringLiteral("arpsprecno")).asInteger());
    // If FindPriceRow no longer finds the row the navigator landed on, the form keeps showing the
    // previous row.
    if (found) {
        row_ = *found;
        showRow(row_);
    }
}

TfrmPricedet::Codes TfrmPricedet::readCodes()
{
    Codes c;
    // All three codes are resolved on each call, so the names always match the codes as typed,
    // even when only one code changed.
    c.arp = recordOf(kDebtors, edtArpcode->text());
    c.sp = recordOf(kSalesmen, edtArpspcode->text());
    c.stk = recordOf(kStocks, edtCode->text());
    edtArpname->setText(nameOf(kDebtors, c.arp));
    edtArpspname->setText(nameOf(kSalesmen, c.sp));
    edtName->setText(nameOf(kStocks, c.stk));
    return c;
}

QString TfrmPricedet::checkCode(ui::CodeEdit* Field)
{
    const Codes c = readCodes();
    // A blank field is reported before an unknown code.
    if (Field->text().trimmed().isEmpty()) return QStringLiteral("Field cannot be blank");
    // Any field other than the debtor and salesman codes is taken as the stock code.
    const int own = Field == edtArpcode ? c.arp : Field == edtArpspcode ? c.sp : c.stk;
    if (own == 0) return QStringLiteral("Code is not valid");
    for (ui::CodeEdit* other : {edtArpcode, edtArpspcode, edtCode}) {
        // Once this code resolves, the other two codes are passed to markField.
        if (other != Field) markField(other, true);
    }
    // The triple is checked with record 0 when adding and with the row's own record otherwise.
    return CheckPriceCombination(c.arp, c.stk, c.sp, mode() == ui::FormMode::Adding ? 0 : row_.record);
}

bool TfrmPricedet::saveRow()
{
    const Codes c = readCodes();
    PriceRow row = row_;
    // Adding always writes a new row, even when row_ still carries the record of an earlier save
    // in this window.
    if (mode() == ui::FormMode::Adding) row.record = 0;
    row.arprecno = c.arp;
    row.stkrecno = c.stk;
    row.arpsprecno = c.sp;
    row.price = ParseAmount(edtPrice->text());
    row.discamt = ParseAmount(edtDiscamt->text());
    row.discprct = ParseAmount(edtDiscprct->text());
    row.startdate = datStartdate->date();
    row.enddate = datEnddate->date();
    // The remarks list the three codes as typed and comma-separated, for example "A001, S01,
    // ITEM9".
    const QString remarks = edtArpcode->text().trimmed() + QStringLiteral(", ") + edtArpspcode->text().trimmed() +
                            QStringLiteral(", ") + edtCode->text().trimmed();
    QString error;
    // When changing, the row as last read goes along with the new values; when adding, an empty
    // map is passed.
    if (!SavePriceRow(row, windowTitle(), remarks, &error, mode() == ui::FormMode::Changing ? asRead_ : QVariantMap())) {
        // An empty error text falls back to a generic message.
        ui::showError(error.isEmpty() ? QStringLiteral("This data could not be saved at this time. Please try again later.")
                                      : error);
        edtArpcode->setFocus();
        // Returning false leaves the form on the unsaved row with focus on the debtor code.
        return false;
    }
    row_ = row;
    // Rereading after a changed save means a later save from this window passes the row as it now
    // stands, not as it was first opened.
    if (mode() == ui::FormMode::Changing) asRead_ = cdata::readRow(QStringLiteral("price"), row.record);
    LastSavedRecord = row.record;
    ShowSaved(row.notDurable);
    return true;
}
