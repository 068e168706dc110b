/*
 * Edits one opening invoice row of the same in-memory list that TfrmArpob shows, for debtors or
 * creditors according to the tag. addField attaches a check to each field; each check returns an
 * empty string to pass, or a message. startLine fills a new row from the nextRecno_, nextCode_,
 * nextName_ and nextDate_ values. showLine copies the list's current row into the fields, and
 * writeFields writes the fields back into a dataset. lineStored copies the saved row's party and
 * date into the next* values, so the next new row starts from them.
 */
#include "masters/forms/frmarpobdet.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "masters/glopening.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "services/companydata.h"

#include <iterator>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Any tag from the debtors' add code to their display code, inclusive, selects debtors.
TfrmArpobdet::TfrmArpobdet(int Tag, QWidget* parent)
    : ui::LineDetailForm(parent), debtors_(Tag >= mod::AddDebtorsOpeningBalances && Tag <= mod::DisplayDebtorsOpeningBalances)
{
    setObjectName(QStringLiteral("frmArpobdet"));
    setRecordTables({debtors_ ? QStringLiteral("arledger") : QStringLiteral("apledger")});
    edtArpcode = new ui::CodeEdit(this);
    edtArpcode->setUpperCase(true);
    edtArpcode->setMaxLength(10);
    edtArpname = new QLineEdit(this);
    edtArpname->setReadOnly(true);
    edtArpname->setFocusPolicy(Qt::NoFocus);
    datTrandate = new ui::DateEdit(this);
    edtInvref = new QLineEdit(this);
    edtInvref->setMaxLength(20);
    edtCkoref = new QLineEdit(this);
    edtCkoref->setMaxLength(20);
    edtRef = new QLineEdit(this);
    edtRef->setMaxLength(20);
    edtDebit = new ui::MoneyEdit(this);
    edtDebit->setEditFormat(QStringLiteral("#0.00;-#0.00"));
    edtTaxdebit = new ui::MoneyEdit(this);
    edtTaxdebit->setEditFormat(QStringLiteral("#0.00;-#0.00"));
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // names and widgets are paired by index, so both arrays must keep the same length and order.
    const char* names[] = {"edtArpcode", "edtArpname", "datTrandate", "edtInvref", "edtCkoref", "edtRef",
                           "edtDebit",   "edtTaxdebit", "cmdOK",      "cmdCancel"};
    QWidget* widgets[] = {edtArpcode, edtArpname, datTrandate, edtInvref, edtCkoref, edtRef,  edtDebit,
                          edtTaxdebit, cmdOK,     cmdCancel};
    for (size_t i = 0; i < std::size(names); ++i) widgets[i]->setObjectName(QLatin1String(names[i]));

    auto* form = new QFormLayout;
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label(QStringLiteral("&Code (F2):"), edtArpcode), edtArpcode);
    form->addRow(QStringLiteral("Name:"), edtArpname);
    form->addRow(label(QStringLiteral("&Date:"), datTrandate), datTrandate);
    form->addRow(label(QStringLiteral("&Invoice No.:"), edtInvref), edtInvref);
    form->addRow(label(QStringLiteral("C&hq./Rct. Ref.:"), edtCkoref), edtCkoref);
    form->addRow(label(QStringLiteral("&Other Ref.:"), edtRef), edtRef);
    lblDebit = label(QStringLiteral("&Amount (inc. GST):"), edtDebit);
    lblCredit = new QLabel(QStringLiteral("(Credit amounts should be negative)"), this);
    auto* amtRow = new QHBoxLayout;
    amtRow->addWidget(edtDebit);
    amtRow->addWidget(lblCredit);
    amtRow->addStretch();
    form->addRow(lblDebit, amtRow);
    lblTaxdebit = label(QStringLiteral("&GST Amount:"), edtTaxdebit);
    form->addRow(lblTaxdebit, edtTaxdebit);

    dbNav = ui::LayOutOverNavigatorRow(this, form, {cmdOK, cmdCancel});

    const bool gst = Settings[slot::GstOn].toBool();
    if (!gst) {
        // Without GST the tax amount is neither shown nor asked.
        lblDebit->setText(QStringLiteral("&Amount:"));
        lblTaxdebit->hide();
        edtTaxdebit->hide();
    }

    // The party code is checked first; see checkCode().
    addField(edtArpcode, [this] { return checkCode(); });
    addField(datTrandate, [this] {
        // A blank date becomes ProgramDate before the closed-period check, so the check always
        // gets a date.
        if (datTrandate->isBlank()) datTrandate->setDate(ProgramDate);
        // No opening invoice goes into a period the recorded closings shut.
        return CheckClosedPeriod(datTrandate->date());
    });
    addField(edtInvref, [this] {
        return edtInvref->text().trimmed().isEmpty() ? QStringLiteral("Invoice number cannot be blank") : QString();
    });
    addField(edtCkoref);
    addField(edtRef);
    // A blank amount becomes 0.00 and is then refused, so an amount must be non-zero. Negative
    // amounts are credits and pass.
    addField(edtDebit, [this] {
        if (edtDebit->text().trimmed().isEmpty()) edtDebit->setValue(0.0);
        return ParseAmount(edtDebit->text()) == 0.0 ? QStringLiteral("Value cannot be 0.00") : QString();
    });
    // A blank GST amount becomes 0.00, and zero passes.
    addField(edtTaxdebit, [this] {
        if (edtTaxdebit->text().trimmed().isEmpty()) edtTaxdebit->setValue(0.0);
        return QString();
    });
    setLookup(edtArpcode, [this] { lookup(); });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    // The list is a level below the opening balances: its rows are this
    // form's lines.
    setChangeLevel(ui::FormLevel::Dialog);
    // Each next record repeats the opening steps: check the invoice number, then put focus on the
    // code.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        checkField(edtInvref);
        edtArpcode->setFocus();
    });

    setTitle(debtors_ ? QStringLiteral("Debtor's Opening Balances") : QStringLiteral("Creditor's Opening Balances"));
    const int base = debtors_ ? mod::AddDebtorsOpeningBalances : mod::AddCreditorsOpeningBalances;
    const ui::FormMode mode = modeOfTag(Tag, base, base + 5);
    // New rows start with the first party and the program date.
    const PartyRef first = FirstParty(ledger());
    nextRecno_ = first.record;
    nextCode_ = first.code;
    nextName_ = first.name;
    // Opening invoices are dated before the books start, not today: the
    // latest date of the rows listed, else the opening balances' date (the
    // first day of the fiscal year), else the program date.
    if (list().active()) {
        const int dateField = static_cast<int>(list().fieldNames().indexOf(QStringLiteral("trandate")));
        for (int i = 0; dateField >= 0 && i < list().recordCount(); ++i) {
            const QDate d = list().recordAt(i).value(dateField).toDate();
            if (d.isValid() && (!nextDate_.isValid() || d > nextDate_)) nextDate_ = d;
        }
    }
    if (!nextDate_.isValid()) {
        // fiscalmonth1 and currentyear from the prefer table feed FirstFiscalDate. When the table
        // has no row, the date stays invalid and the program date is used.
        const db::Result p = cdata::select(QStringLiteral("select fiscalmonth1, currentyear from prefer"));
        if (!p.rows.isEmpty())
            nextDate_ = FirstFiscalDate(p.rows.first().value(0).toInt(), p.rows.first().value(1).toInt());
    }
    if (!nextDate_.isValid()) nextDate_ = ProgramDate;
    // Not in a period the recorded closings shut: the day the books open on.
    if (const QDate open = ClosedPeriodOpenDay(nextDate_); open.isValid()) nextDate_ = open;
    // The list and the navigator are set before start(mode), which uses them to show or begin the
    // row.
    setLines(&list());
    setNavigator(dbNav);
    start(mode);
    if (mode == ui::FormMode::Displaying) {
        cmdCancel->setFocus();
    } else {
        // In add or change mode the invoice field is checked at once, so a blank number is flagged
        // before the user reaches it.
        checkField(edtInvref);
        edtArpcode->setFocus();
    }
    // Cleared after start, so the values the form filled in do not count as the user's edits.
    setFieldsChanged(false);
    // The form is shorter when the GST row is hidden.
    resize(520, gst ? 300 : 270);
}

db::Query& TfrmArpobdet::list() const { return debtors_ ? dtaQry->qryArob : dtaQry->qryApob; }

QString TfrmArpobdet::ledger() const { return debtors_ ? QStringLiteral("ar") : QStringLiteral("ap"); }

// The placeholder text is selected so that typing replaces it.
void TfrmArpobdet::startLine()
{
    arprecno_ = nextRecno_;
    edtArpcode->setText(nextCode_);
    edtArpname->setText(nextName_);
    datTrandate->setDate(nextDate_);
    edtInvref->setText(QStringLiteral("New Invoice"));
    edtCkoref->clear();
    edtRef->clear();
    // The default amount is 1.00 for debtors and -1.00 for creditors, so a new row passes the
    // non-zero amount check.
    edtDebit->setValue(debtors_ ? 1.00 : -1.00);
    edtTaxdebit->setValue(0.0);
    edtInvref->selectAll();
    edtCkoref->selectAll();
    edtRef->selectAll();
}

void TfrmArpobdet::showLine()
{
    db::Query& q = list();
    // The party's record number is read with the code, so a row saved unchanged keeps its party.
    arprecno_ = q.fieldByName(QStringLiteral("arprecno")).asInteger();
    edtArpcode->setText(q.fieldByName(QStringLiteral("arpcode")).asString());
    edtArpname->setText(q.fieldByName(QStringLiteral("arpname")).asString());
    datTrandate->setDate(q.fieldByName(QStringLiteral("trandate")).asDate());
    edtInvref->setText(q.fieldByName(QStringLiteral("invref")).asString());
    edtCkoref->setText(q.fieldByName(QStringLiteral("ckoref")).asString());
    edtRef->setText(q.fieldByName(QStringLiteral("ref")).asString());
    edtDebit->setValue(q.fieldByName(QStringLiteral("debit")).asFloat());
    edtTaxdebit->setValue(q.fieldByName(QStringLiteral("taxdebit")).asFloat());
}


// A blank code puts the message in the name field and returns it.
QString TfrmArpobdet::checkCode()
{
    const QString code = edtArpcode->text().trimmed();
    if (code.isEmpty()) {
        edtArpname->setText(QStringLiteral("Blank code not allowed"));
        return QStringLiteral("Blank code not allowed");
    }
    PartyRef party = FindParty(ledger(), code);
    // For an unknown code the lookup list opens on the typed text. A different choice is searched
    // again, and the code is refused only if that search also fails.
    if (party.record == 0) {
        edtArpname->setText(QStringLiteral("Code is not valid"));
        const QString chosen = ui::lookupCode(debtors_ ? 9800000 : 9800050, code);
        if (chosen != code) {
            edtArpcode->setText(chosen);
            party = FindParty(ledger(), chosen);
        }
        if (party.record == 0) return QStringLiteral("Code is not valid");
    }
    edtArpname->setText(party.name);
    // In display mode only the name is filled; the row's party record and code stay as read.
    if (mode() != ui::FormMode::Displaying) {
        arprecno_ = party.record;
        edtArpcode->setText(party.code);
    }
    return QString();
}

// The code field takes whatever lookupCode returns. A blank result is not searched and counts as
// an invalid code.
void TfrmArpobdet::lookup()
{
    const QString chosen = ui::lookupCode(debtors_ ? 9800000 : 9800050, edtArpcode->text());
    edtArpcode->setText(chosen);
    const PartyRef party = chosen.trimmed().isEmpty() ? PartyRef{} : FindParty(ledger(), chosen.trimmed());
    if (party.record == 0) {
        edtArpname->setText(QStringLiteral("Code is not valid"));
        markField(edtArpcode, false, QStringLiteral("Code is not valid"));
        return;
    }
    arprecno_ = party.record;
    edtArpname->setText(party.name);
    markField(edtArpcode, true);
}

void TfrmArpobdet::writeFields(db::DataSet& q)
{
    // arprecno_ comes from startLine, showLine, checkCode or lookup, whichever set it last.
    q.fieldByName(QStringLiteral("arprecno")).setAsInteger(arprecno_);
    // The code and invoice number are trimmed; the two other references are stored as typed.
    q.fieldByName(QStringLiteral("arpcode")).setAsString(edtArpcode->text().trimmed());
    q.fieldByName(QStringLiteral("arpname")).setAsString(edtArpname->text());
    q.fieldByName(QStringLiteral("trandate")).setAsDate(datTrandate->date());
    q.fieldByName(QStringLiteral("invref")).setAsString(edtInvref->text().trimmed());
    q.fieldByName(QStringLiteral("ckoref")).setAsString(edtCkoref->text());
    q.fieldByName(QStringLiteral("ref")).setAsString(edtRef->text());
    // Both amounts are parsed from the text and rounded to two decimals before storing.
    q.fieldByName(QStringLiteral("debit")).setAsFloat(RoundDecimals(2, ParseAmount(edtDebit->text())));
    q.fieldByName(QStringLiteral("taxdebit")).setAsFloat(RoundDecimals(2, ParseAmount(edtTaxdebit->text())));
    // Every row written here has lNew set to true.
    q.fieldByName(QStringLiteral("lNew")).setAsBoolean(true);
}

QWidget* TfrmArpobdet::firstField() const { return edtArpcode; }

void TfrmArpobdet::lineStored()
{
    // The next added row starts with this row's party and date.
    nextRecno_ = arprecno_;
    nextCode_ = edtArpcode->text().trimmed();
    nextName_ = edtArpname->text();
    nextDate_ = datTrandate->date();
}

void TfrmArpobdet::reject()
{
    // The changed flag is cleared before the base reject runs, so cancelling discards the edits
    // without treating them as pending changes.
    setFieldsChanged(false);
    ui::DetailForm::reject();
}
