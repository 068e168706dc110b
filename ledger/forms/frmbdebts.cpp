/*
 * Manages bad-debt rows with two dialogs. TfrmBdebts fills a grid from kListSql and opens
 * TfrmBdebtsdet through ui::OpenWindow with a tag; the record passes both ways in the SavedRecNo
 * slot, and the grid reloads when DataChanged comes back true. TfrmBdebtsdet holds the row in row_
 * and its widgets in edits_ and dates_, keyed by field name. Each exit handler checks one field,
 * updates row_, and reports through markField, which allows Save only while no field is marked.
 * The claim box decides which amounts and dates apply. In add mode a save starts the next row; in
 * change mode it closes the window.
 */
#include "ledger/forms/frmbdebts.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/companydata.h"
#include "services/formats.h"
#include "services/moduleaccess.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These tags go to CheckModuleAccess; the first three also go to the detail window, which derives
// its mode from them.
constexpr int AddCode = 4000705;
constexpr int ChangeCode = 4000710;
constexpr int DisplayCode = 4000715;
constexpr int DeleteCode = 4000720;

// Thousands separators and two decimals, so 1234.5 shows as "1,234.50" and -1234.5 as "-1,234.50".
QString money(double v) { return FormatFloat(S("#,0.00;-#,0.00"), v); }

// The browser's rows, in its order; the display's navigator pages over the
// same list.
const char* const kListSql =
    "select a.record, a.claim, a.taxperiodclaim1, a.invref, b.arpname from bdebts "
    "a left join ardata b on (a.arprecno=b.record) order by a.invdate, a.invref";

// The five money fields whose editingFinished runs amountExit; the age field is not among them.
const char* const kAmounts[] = {"invamt", "gstpaid", "invpaid", "invbal", "gstclaimed"};

BadDebtAmount amountOf(const QString& f)
{
    if (f == QLatin1String("invamt")) return BadDebtAmount::InvAmt;
    if (f == QLatin1String("gstpaid")) return BadDebtAmount::GstPaid;
    if (f == QLatin1String("invpaid")) return BadDebtAmount::InvPaid;
    if (f == QLatin1String("invbal")) return BadDebtAmount::InvBal;
    return BadDebtAmount::GstClaimed;
}

}  // namespace

TfrmBdebtsdet::TfrmBdebtsdet(int Tag, QWidget* parent)
    : ui::Dialog(parent), tag_(Tag), adding_(Tag == AddCode), displaying_(Tag != AddCode && Tag != ChangeCode)
{
    setObjectName(S("frmBdebtsdet"));
    chkClaim_ = new QCheckBox(this);
    chkClaim_->setObjectName(S("chkClaim"));
    auto* form = new QFormLayout;
    form->addRow(S("&Bad Debt Claim:"), chkClaim_);
    // Each date is stored in dates_ under its field name. An empty label leaves placing the widget
    // to the caller, as the paid-period row below does.
    auto addDate = [&](const char* field, const char* label) {
        auto* d = new ui::DateEdit(this);
        d->setObjectName(S("dat") + QString::fromLatin1(field));
        dates_.insert(QString::fromLatin1(field), d);
        if (*label) form->addRow(QString::fromLatin1(label), d);
        connect(d, &QLineEdit::editingFinished, this, [this, f = QString::fromLatin1(field)] { dateExit(f); });
        connect(d, &QLineEdit::textEdited, this, [this] { changed_ = true; });
        return d;
    };
    auto addEdit = [&](const char* field, const char* label, bool readOnly, QWidget* beside = nullptr) {
        // The three fields with F2 lookups are made CodeEdits; the lookup loop below casts them
        // back to CodeEdit and relies on this.
        QLineEdit* e = QString::fromLatin1(field) == QLatin1String("arpcode") ||
                               QString::fromLatin1(field) == QLatin1String("taxcode") ||
                               QString::fromLatin1(field) == QLatin1String("invref")
                           ? new ui::CodeEdit(this)
                           : new QLineEdit(this);
        e->setObjectName(S("edt") + QString::fromLatin1(field));
        if (beside) e->setMinimumWidth(110);
        e->setReadOnly(readOnly);
        edits_.insert(QString::fromLatin1(field), e);
        if (beside) {
            auto* row = new QHBoxLayout;
            row->addWidget(e);
            row->addWidget(beside, 1);
            auto* caption = new QLabel(QString::fromLatin1(label), this);
            caption->setBuddy(e);
            form->addRow(caption, row);
        } else {
            form->addRow(QString::fromLatin1(label), e);
        }
        connect(e, &QLineEdit::textEdited, this, [this] { changed_ = true; });
        return e;
    };
    addDate("taxperiodclaim1", "Ta&x Date:");
    staArpname_ = new QLabel(this);
    staArpname_->setMinimumWidth(220);
    addEdit("arpcode", "&Debtor (F2):", false, staArpname_);
    addEdit("invref", "&Invoice No. (F2):", false)->setMaxLength(15);
    addDate("invdate", "Invoice D&ate:");
    for (const char* f : {"invamt", "gstpaid"})
        addEdit(f, f[0] == 'i' ? "Invoice A&mt. (inc. GST):" : "&GST Paid:", false)->setAlignment(Qt::AlignRight);
    auto* periodRow = new QHBoxLayout;
    ui::DateEdit* paid1 = addDate("taxperiodpaid1", "");
    periodRow->addWidget(paid1);
    periodRow->addWidget(new QLabel(S("To:"), this));
    periodRow->addWidget(addDate("taxperiodpaid2", ""));
    auto* periodCaption = new QLabel(S("&Tax. Period Paid::"), this);
    periodCaption->setBuddy(paid1);
    form->addRow(periodCaption, periodRow);
    addEdit("invpaid", "Pa&yment Received:", false)->setAlignment(Qt::AlignRight);
    addDate("rcvdate", "Date Received");
    addEdit("invbal", "Outstanding:", true)->setAlignment(Qt::AlignRight);
    QLineEdit* claimed = addEdit("gstclaimed", "GST &Claimed:", false);
    claimed->setAlignment(Qt::AlignRight);
    // Kept so that applyLayout can switch the caption between claimed and recovered; it may be
    // null, and applyLayout checks for that.
    lblGstclaimed_ = qobject_cast<QLabel*>(form->labelForField(claimed));
    addEdit("invage", "Age (Months):", true)->setAlignment(Qt::AlignRight);
    staTaxdesc_ = new QLabel(this);
    staTaxdesc_->setMinimumWidth(320);
    staTaxdesc_->setWordWrap(true);
    addEdit("taxcode", "Ta&x Code (F2):", false, staTaxdesc_);
    lblMax_ = new QLabel(S("Max. GST Claimable:"), this);
    staMax_ = new QLabel(this);
    staMax_->setObjectName(S("staMax"));
    form->addRow(lblMax_, staMax_);

    cmdOK_ = new QPushButton(S("Sa&ve"), this);
    cmdOK_->setObjectName(S("cmdOK"));
    cmdCancel_ = new QPushButton(displaying_ ? S("Close") : S("Cancel"), this);
    navigator_ = new ui::RecordNavigator(this);
    navigator_->setObjectName(S("dbNav"));
    navigator_->setVisible(displaying_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(navigator_);
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    connect(chkClaim_, &QCheckBox::clicked, this, &TfrmBdebtsdet::chkClaimClick);
    connect(edits_[S("arpcode")], &QLineEdit::editingFinished, this, &TfrmBdebtsdet::edtArpcodeExit);
    connect(edits_[S("taxcode")], &QLineEdit::editingFinished, this, &TfrmBdebtsdet::edtTaxcodeExit);
    connect(edits_[S("invref")], &QLineEdit::editingFinished, this, &TfrmBdebtsdet::edtInvrefExit);
    // F2: the debtors, the debtor's invoices (the lookup reads the debtor's
    // record from the party slot) and the tax codes; a code chosen is checked
    // as if typed.
    const struct {
        const char* field;
        int lookup;
        void (TfrmBdebtsdet::*exit)();
    } lookups[] = {{"arpcode", 9800000, &TfrmBdebtsdet::edtArpcodeExit},
                   {"invref", 9000275, &TfrmBdebtsdet::edtInvrefExit},
                   {"taxcode", 9000255, &TfrmBdebtsdet::edtTaxcodeExit}};
    for (const auto& l : lookups) {
        auto* code = static_cast<ui::CodeEdit*>(edits_[QString::fromLatin1(l.field)]);
        const int lookup = l.lookup;
        code->setLookup([this, lookup](const QString& typed) {
            // The debtor's record is written just before each invoice lookup, so the lookup always
            // sees the debtor currently in row_.
            if (lookup == 9000275) Settings[slot::PartyRecNo] = row_.arprecno;
            return ui::lookupCode(lookup, typed);
        });
        // A code picked from the list runs the same exit handler as leaving the field.
        connect(code, &ui::CodeEdit::lookedUp, this, l.exit);
    }
    for (const char* f : kAmounts)
        connect(edits_[QString::fromLatin1(f)], &QLineEdit::editingFinished, this,
                [this, f] { amountExit(QString::fromLatin1(f)); });
    connect(cmdOK_, &QPushButton::clicked, this, &TfrmBdebtsdet::cmdOKClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &TfrmBdebtsdet::reject);

    // The list passes the record in SavedRecNo; an add starts from NewBadDebt instead.
    row_ = adding_ ? NewBadDebt() : LoadBadDebt(Settings[slot::SavedRecNo].toInt());
    showRow();
    // The amounts come from the debtors' ledger again; a stored claim stays.
    if (!displaying_) edtInvrefExit();
    if (displaying_) {
        for (QLineEdit* e : edits_) e->setReadOnly(true);
        for (ui::DateEdit* d : dates_) d->setReadOnly(true);
        chkClaim_->setEnabled(false);
        cmdOK_->hide();
        // The records are read with the list's own query, so the navigator steps through the rows
        // in the grid's order.
        for (const db::Row& r : cdata::select(S(kListSql)).rows) records_ << r.value(0).toInt();
        line_ = static_cast<int>(records_.indexOf(row_.record));
        navigator_->setLines([this] { return static_cast<int>(records_.size()); }, [this] { return line_; },
                             [this](int line) {
                                 line_ = line;
                                 // SavedRecNo follows the row on show, so the list sees the last
                                 // row displayed.
                                 Settings[slot::SavedRecNo] = records_.at(line);
                                 row_ = LoadBadDebt(records_.at(line));
                                 showRow();
                             });
    }
    const QString word = adding_ ? S("Adding") : (displaying_ ? S("Displaying") : S("Changing"));
    // Only an add counts; startAdd raises the count after each saved row.
    setWindowTitle(word + S(" Bad Debts") + (adding_ ? S(" (Count: 1)") : QString()));
    // Loading and the invoice pickup above count as no change, so closing untouched asks nothing.
    changed_ = false;
    chkClaim_->setFocus();
}

void TfrmBdebtsdet::showRow()
{
    // While filling_ is set, amountExit and dateExit return at once, so loading a row runs no
    // checks and changes nothing in row_.
    filling_ = true;
    chkClaim_->setChecked(row_.claim);
    const db::Result d = cdata::select(S("select arpcode, arpname from ardata where record=:nRecord"),
                                       {{S("nRecord"), row_.arprecno}});
    // The debtor's code is kept apart from the edit; cmdOKClick passes it to SaveBadDebt. It is
    // empty when the debtor's record is not found.
    arpcode_ = d.rows.isEmpty() ? QString() : d.rows.first().value(0).toString();
    edits_[S("arpcode")]->setText(arpcode_);
    staArpname_->setText(d.rows.isEmpty() ? QString() : d.rows.first().value(1).toString());
    const db::Result t = cdata::select(S("select code, desc from taxcode where record=:nRecord"),
                                       {{S("nRecord"), row_.taxrecno}});
    edits_[S("taxcode")]->setText(t.rows.isEmpty() ? QString() : t.rows.first().value(0).toString());
    staTaxdesc_->setText(t.rows.isEmpty() ? QString() : t.rows.first().value(1).toString());
    edits_[S("invref")]->setText(row_.invref);
    dates_[S("invdate")]->setDate(row_.invdate);
    dates_[S("taxperiodclaim1")]->setDate(row_.taxperiodclaim1);
    dates_[S("taxperiodpaid1")]->setDate(row_.taxperiodpaid1);
    dates_[S("taxperiodpaid2")]->setDate(row_.taxperiodpaid2);
    dates_[S("rcvdate")]->setDate(row_.rcvdate);
    edits_[S("invamt")]->setText(money(row_.invamt));
    edits_[S("gstpaid")]->setText(money(row_.gstpaid));
    edits_[S("invpaid")]->setText(money(row_.invpaid));
    edits_[S("invbal")]->setText(money(row_.invbal));
    edits_[S("gstclaimed")]->setText(money(row_.gstclaimed));
    edits_[S("invage")]->setText(QString::number(row_.invage));
    // applyLayout runs before refreshMax because it may clear the balance, age or receipt date
    // that the maximum is worked from.
    applyLayout();
    refreshMax();
    filling_ = false;
}

void TfrmBdebtsdet::applyLayout()
{
    // A claim disables the receipt date and enables the balance and age. A recovery does the
    // opposite: it zeroes the balance and age, and gives a paid amount without a receipt date the
    // program date. In display mode only enablement and captions change; row_ is left as read.
    const bool claim = row_.claim;
    dates_[S("rcvdate")]->setEnabled(!claim);
    edits_[S("invbal")]->setEnabled(claim);
    edits_[S("invage")]->setEnabled(claim);
    lblMax_->setVisible(claim && !displaying_);
    staMax_->setVisible(claim && !displaying_);
    if (lblGstclaimed_) lblGstclaimed_->setText(claim ? S("GST &Claimed:") : S("GST Re&covered:"));
    if (displaying_) return;
    if (claim) {
        row_.rcvdate = QDate();
    } else {
        if (row_.invpaid > 0.0 && !row_.rcvdate.isValid()) row_.rcvdate = ProgramDate;
        row_.invbal = 0.0;
        row_.invage = 0;
    }
    dates_[S("rcvdate")]->setDate(row_.rcvdate);
    edits_[S("invbal")]->setText(money(row_.invbal));
    edits_[S("invage")]->setText(QString::number(row_.invage));
}

void TfrmBdebtsdet::refreshMax() { staMax_->setText(money(MaxGstClaimable(row_))); }

void TfrmBdebtsdet::markField(QWidget* Field, const QString& Message)
{
    // A field appears in invalid_ at most once. Save is enabled only when the list is empty, and
    // an empty message clears the field's yellow mark.
    Field->setToolTip(Message);
    Field->setStyleSheet(Message.isEmpty() ? QString() : S("background-color: yellow;"));
    invalid_.removeAll(Field);
    if (!Message.isEmpty()) invalid_ << Field;
    cmdOK_->setEnabled(invalid_.isEmpty());
}

void TfrmBdebtsdet::chkClaimClick()
{
    row_.claim = chkClaim_->isChecked();
    changed_ = true;
    applyLayout();
    refreshMax();
}

void TfrmBdebtsdet::edtArpcodeExit()
{
    QLineEdit* e = edits_[S("arpcode")];
    if (e->text().trimmed().isEmpty()) return markField(e, S("Field cannot be blank"));
    const db::Result d = cdata::select(S("select record, arpname from ardata where arpcode=:cCode"),
                                       {{S("cCode"), e->text()}});
    if (d.rows.isEmpty()) {
        staArpname_->clear();
        return markField(e, S("Code is not valid"));
    }
    // Only a found code updates the debtor's record, code and name; a failed one leaves row_ on
    // the previous debtor.
    row_.arprecno = d.rows.first().value(0).toInt();
    arpcode_ = e->text();
    staArpname_->setText(d.rows.first().value(1).toString());
    markField(e, QString());
}

void TfrmBdebtsdet::edtTaxcodeExit()
{
    QLineEdit* e = edits_[S("taxcode")];
    if (e->text().trimmed().isEmpty()) return markField(e, S("Field cannot be blank"));
    const db::Result t = cdata::select(S("select record, desc, showinhelp, glrecno from taxcode where code=:cCode"),
                                       {{S("cCode"), e->text()}});
    // Checks run in order: the code must exist with a description, then be allowed for selection,
    // then name a GL record that exists. The first failure is the message.
    if (t.rows.isEmpty() || t.rows.first().value(1).toString().isEmpty()) return markField(e, S("Code is not valid"));
    if (!t.rows.first().value(2).toBool()) return markField(e, S("Code is valid but selection is not allowed"));
    if (cdata::select(S("select record from glac where record=:nRecord"), {{S("nRecord"), t.rows.first().value(3)}})
            .rows.isEmpty())
        return markField(e, S("GL code associated with tax code is not valid"));
    row_.taxrecno = t.rows.first().value(0).toInt();
    staTaxdesc_->setText(t.rows.first().value(1).toString());
    markField(e, QString());
}

void TfrmBdebtsdet::edtInvrefExit()
{
    QLineEdit* e = edits_[S("invref")];
    // The typed number goes into row_ before the blank check, so even a blank one is kept in the
    // row.
    row_.invref = e->text();
    if (e->text().trimmed().isEmpty()) return markField(e, S("Field cannot be blank"));
    // The own record and the add flag are passed with the debtor and number, so the duplicate
    // check can tell this row from another.
    if (BadDebtDuplicate(row_.arprecno, row_.invref, row_.record, adding_))
        return markField(e, S("Duplicate invoice number for debtor code found"));
    const BadDebtInvoice inv = PickUpBadDebtInvoice(row_.arprecno, row_.invref);
    // An empty error clears the mark; a non-empty one marks the field even when an invoice was
    // found.
    markField(e, inv.error);
    if (displaying_ || !inv.found) return;
    // A stored row opened for change keeps its claim until its number changes.
    const BadDebt stored = adding_ ? BadDebt{} : LoadBadDebt(row_.record);
    const bool keep = !adding_ && stored.invref == row_.invref && stored.arprecno == row_.arprecno;
    ApplyBadDebtInvoice(row_, inv, keep);
    // Redisplays the whole row, since ApplyBadDebtInvoice may have changed several fields at once.
    showRow();
}

void TfrmBdebtsdet::amountExit(const QString& Field)
{
    if (filling_ || displaying_) return;
    QLineEdit* e = edits_[Field];
    const BadDebtAmount which = amountOf(Field);
    const bool positive = which == BadDebtAmount::InvAmt || which == BadDebtAmount::GstPaid ||
                          which == BadDebtAmount::GstClaimed;
    const QString text = StripCommas(e->text()).trimmed();
    // Blank or non-numeric text becomes 0.01 for the invoice amount, GST paid and GST claimed, and
    // 0 for the payment and balance. Otherwise "1,234.567" loses its commas, is read as 1234.567,
    // and rounds to 1234.57.
    double value = text.isEmpty() || !IsNumeric(text) ? (positive ? 0.01 : 0.0) : RoundDecimals(2, ParseAmount(text));
    switch (which) {
    case BadDebtAmount::InvAmt: row_.invamt = value; break;
    case BadDebtAmount::GstPaid: row_.gstpaid = value; break;
    case BadDebtAmount::InvPaid: row_.invpaid = value; break;
    case BadDebtAmount::InvBal: row_.invbal = value; break;
    case BadDebtAmount::GstClaimed: row_.gstclaimed = value; break;
    }
    e->setText(money(value));
    // On a claim the balance is always the invoice amount less the payment, e.g. 1000.00 - 250.00
    // = 750.00. This also replaces any balance typed directly.
    if (row_.claim) {
        row_.invbal = RoundDecimals(2, row_.invamt - row_.invpaid);
        edits_[S("invbal")]->setText(money(row_.invbal));
    }
    refreshMax();
    markField(e, BadDebtAmountError(row_, which));
}

void TfrmBdebtsdet::dateExit(const QString& Field)
{
    if (filling_ || displaying_) return;
    ui::DateEdit* d = dates_[Field];
    if (Field == QLatin1String("taxperiodclaim1")) {
        // The claim date is never marked; left blank, it takes the program date.
        if (d->isBlank()) d->setDate(ProgramDate);
        row_.taxperiodclaim1 = d->date();
        return;
    }
    QString message;
    const QDate value = d->date();
    // The receipt date may stay blank only while nothing has been paid.
    if (d->isBlank() && !(Field == QLatin1String("rcvdate") && row_.invpaid == 0.0)) message = S("Date cannot be blank");
    if (Field == QLatin1String("invdate")) {
        row_.invdate = value;
        if (message.isEmpty() && row_.claim) {
            if (adding_) {
                QDate from, to;
                // Only a new claim takes its paid period from the GST period around the invoice
                // date. The age is counted to the computer's date, not the program date.
                GetGSTPeriod(from, to, value);
                row_.taxperiodpaid1 = from;
                row_.taxperiodpaid2 = to;
                dates_[S("taxperiodpaid1")]->setDate(from);
                dates_[S("taxperiodpaid2")]->setDate(to);
            }
            row_.invage = BadDebtAgeToToday(value, QDate::currentDate());
            edits_[S("invage")]->setText(QString::number(row_.invage));
        }
    } else if (Field == QLatin1String("taxperiodpaid1") || Field == QLatin1String("taxperiodpaid2")) {
        row_.taxperiodpaid1 = dates_[S("taxperiodpaid1")]->date();
        row_.taxperiodpaid2 = dates_[S("taxperiodpaid2")]->date();
        // Both ends are cleared first, so correcting either end also clears the other's mark; any
        // new message lands on the field just left.
        markField(dates_[S("taxperiodpaid1")], QString());
        markField(dates_[S("taxperiodpaid2")], QString());
        if (message.isEmpty() && Field == QLatin1String("taxperiodpaid1") && row_.invdate.isValid() &&
            value < row_.invdate)
            message = S("Date cannot be earlier than the invoice date");
        if (message.isEmpty() && row_.taxperiodpaid1.isValid() && row_.taxperiodpaid2.isValid() &&
            row_.taxperiodpaid2 < row_.taxperiodpaid1)
            message = Field == QLatin1String("taxperiodpaid1")
                          ? S("Date must be earlier than or equal to the later date")
                          : S("Date must be later than or equal to the prior date");
    } else if (Field == QLatin1String("rcvdate")) {
        row_.rcvdate = value;
        // With a payment, the receipt must come strictly after the invoice date; the same date
        // fails.
        if (message.isEmpty() && row_.invpaid > 0.0 && value.isValid() && row_.invdate.isValid() &&
            value <= row_.invdate)
            message = S("Receipt date must be later than the invoice date");
    }
    markField(d, message);
}

void TfrmBdebtsdet::cmdOKClick()
{
    // Display mode, or any field still marked, makes Save do nothing.
    if (displaying_ || !invalid_.isEmpty()) return;
    // Set before the save, so the list reloads even after a failed attempt.
    Settings[slot::DataChanged] = true;
    const SaveResult saved = SaveBadDebt(row_, adding_, windowTitle(), arpcode_);
    if (!saved.saved()) {
        ShowSaveResult(saved, S("This record could not be saved at this time. Please try again later."));
        chkClaim_->setFocus();
        return;
    }
    changed_ = false;
    if (!adding_) {
        // A change closes at once; an add goes on to the next row.
        accept();
        return;
    }
    startAdd();
}

void TfrmBdebtsdet::startAdd()
{
    ++count_;
    row_ = NewBadDebt();
    showRow();
    // Running the invoice exit on the new row marks its fields straight away, as the constructor
    // does for a fresh add.
    edtInvrefExit();
    setWindowTitle(S("Adding Bad Debts (Count: ") + QString::number(count_) + S(")"));
    changed_ = false;
    chkClaim_->setFocus();
}

void TfrmBdebtsdet::reject()
{
    // The question is asked only when the row could be saved and something was typed. A window
    // with a marked field, or one left untouched, closes without asking.
    if (!displaying_ && cmdOK_->isEnabled() && invalid_.isEmpty() && changed_ &&
        !ui::askYesNo(S("Record appears to have been changed. Do you wish to discard changes?"), false, S("Confirm")))
        return;
    QDialog::reject();
}

TfrmBdebts::TfrmBdebts(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(S("frmBdebts"));
    setWindowTitle(S("Manage Bad Debts"));
    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(S("grdGrid"));
    grid_->setHorizontalHeaderLabels({S("Claim"), S("Tax Date"), S("Invoice No."), S("Debtor")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    // The grid is read-only with one selected row; the record of each row is kept on its first
    // cell.
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setColumnWidth(0, 60);
    grid_->setColumnWidth(1, 100);
    grid_->setColumnWidth(2, 130);
    grid_->setMinimumSize(520, 280);
    auto* buttons = new QVBoxLayout;
    const std::pair<const char*, void (TfrmBdebts::*)()> actions[] = {{"&Add", &TfrmBdebts::cmdAddClick},
                                                                      {"&Change", &TfrmBdebts::cmdChangeClick},
                                                                      {"&Display", &TfrmBdebts::cmdDisplayClick},
                                                                      {"De&lete", &TfrmBdebts::cmdDeleteClick}};
    for (const auto& [caption, action] : actions) {
        auto* b = new QPushButton(S(caption), this);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* close = new QPushButton(S("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(grid_, 1);
    outer->addLayout(buttons);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { cmdChangeClick(); });
    reload();
}

// Rebuilds the grid from kListSql and selects the row whose record equals Record. If none matches,
// the first row is selected.
void TfrmBdebts::reload(int Record)
{
    const db::Result r = cdata::select(S(kListSql));
    grid_->setRowCount(0);
    for (const db::Row& row : r.rows) {
        const int i = grid_->rowCount();
        grid_->insertRow(i);
        auto* claim = new QTableWidgetItem;
        claim->setCheckState(row.value(1).toBool() ? Qt::Checked : Qt::Unchecked);
        // The record rides on the claim cell's user data; currentRecord reads it back from there.
        claim->setData(Qt::UserRole, row.value(0));
        grid_->setItem(i, 0, claim);
        grid_->setItem(i, 1, new QTableWidgetItem(DateToStr(row.value(2).toDate())));
        grid_->setItem(i, 2, new QTableWidgetItem(row.value(3).toString()));
        grid_->setItem(i, 3, new QTableWidgetItem(row.value(4).toString()));
        if (row.value(0).toInt() == Record) grid_->selectRow(i);
    }
    if (grid_->currentRow() < 0 && grid_->rowCount() > 0) grid_->selectRow(0);
}

int TfrmBdebts::currentRecord() const
{
    const int row = grid_->currentRow();
    // Gives 0 when no row is selected; openDetail and cmdDeleteClick then stop.
    return row < 0 ? 0 : grid_->item(row, 0)->data(Qt::UserRole).toInt();
}

void TfrmBdebts::openDetail(int Tag)
{
    // Change and display need a selected row; add does not.
    if (Tag != AddCode && currentRecord() <= 0) return;
    if (!CheckModuleAccess(Tag)) return;
    // DataChanged is cleared before the window opens and read once the call returns, so only a
    // save made in this window reloads the grid. The reload reselects whatever record the window
    // left in SavedRecNo.
    Settings[slot::DataChanged] = false;
    Settings[slot::SavedRecNo] = Tag == AddCode ? 0 : currentRecord();
    ui::OpenWindow(S("TfrmBdebtsdet"), Tag);
    if (Settings[slot::DataChanged].toBool()) reload(Settings[slot::SavedRecNo].toInt());
    grid_->setFocus();
}

void TfrmBdebts::cmdAddClick() { openDetail(AddCode); }

void TfrmBdebts::cmdChangeClick() { openDetail(ChangeCode); }

void TfrmBdebts::cmdDisplayClick() { openDetail(DisplayCode); }

void TfrmBdebts::cmdDeleteClick()
{
    const int record = currentRecord();
    if (record <= 0 || !CheckModuleAccess(DeleteCode)) return;
    if (!ui::askYesNo(S("Are you sure you want to DELETE this record?"), false, S("Confirm"))) return;
    // The row is loaded for its debtor code and invoice number, which DeleteBadDebt takes along
    // with the record.
    const BadDebt b = LoadBadDebt(record);
    const QString code = cdata::scalar(S("select arpcode from ardata where record=:nRecord"), {{S("nRecord"), b.arprecno}})
                             .toString();
    const SaveResult deleted = DeleteBadDebt(record, code, b.invref);
    if (!deleted.saved()) {
        ShowSaveResult(deleted, S("This record could not be deleted at this time. Please try again later."));
        return;
    }
    // Reloaded without a record, so after a delete the first row is selected.
    reload();
}
