/*
 * Gives one confirmed bulk action on the price table per dialog: changing salesmen, changing a
 * stock item's price, fast-adding prices over a debtor range, and fast-deleting prices by debtor,
 * stock or start date. BulkPriceForm lays out a body that subclasses fill through body(), then a
 * "type YES" row, a status bar and a progress bar. Subclasses register per-field checks with
 * addCheck; focus-out, F2 lookups and combo choices run checkField, which keeps the set of invalid
 * fields in marked_. The action button is enabled only while that set is empty and the
 * confirmation reads YES. runAction then calls the subclass's run, reports through resultText,
 * clears the confirmation and hands focus back through afterRun.
 */
#include "masters/forms/frmbulkprices.h"

#include "core/globals.h"
#include "core/utils.h"
#include "services/companydata.h"
#include "masters/glopening.h"
#include "platform/ui/widgets/formhelp.h"
#include "masters/prices.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("(Press F2 For Code Help)");

// A stock item by code: its record (0 when none) and name.
std::pair<int, QString> stockItem(const QString& Code)
{
    // A blank code returns record 0 without querying; callers treat only a record above 0 as
    // found.
    if (Code.trimmed().isEmpty()) return {0, QString()};
    const db::Result r = cdata::select(QStringLiteral("select record, name from stokdat where code=:cCode"),
                                       {{QStringLiteral("cCode"), Code.trimmed()}});
    // An unknown code also gives record 0; if several rows share the code, the first returned row
    // is used.
    if (r.rows.isEmpty()) return {0, QString()};
    return {r.rows.first().value(0).toInt(), r.rows.first().value(1).toString()};
}

bool isDebtor(const QString& Code)
{
    // Any positive count counts as a debtor, so a code that appears in several ardata rows still
    // passes.
    return cdata::scalar(QStringLiteral("select count(*) from ardata where arpcode=:cCode"),
                         {{QStringLiteral("cCode"), Code.trimmed()}})
               .toInt() > 0;
}

QLabel* buddyLabel(const QString& text, QWidget* buddy)
{
    // The label is parented to the buddy's parent, so the buddy must already have one; setBuddy
    // makes the label's & letter move focus to the field.
    auto* l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}

QHBoxLayout* withHint(QWidget* field, const QString& hint)
{
    // The trailing stretch keeps the field and its hint together at the left instead of spreading
    // across the row.
    auto* row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(new QLabel(hint, field->parentWidget()));
    row->addStretch();
    return row;
}

QPlainTextEdit* note(QWidget* parent, const QStringList& lines)
{
    auto* n = new QPlainTextEdit(parent);
    n->setReadOnly(true);
    n->setFocusPolicy(Qt::NoFocus);
    // The pieces are joined with nothing between them, so each carries its own trailing space, and
    // a "\n\n" piece makes the blank line between paragraphs.
    n->setPlainText(lines.join(QString()));
    // Room for the longest note (three wrapped lines, a blank one and two
    // more) without a scroll bar.
    n->setFixedHeight(QFontMetrics(n->font()).lineSpacing() * 6 + 14);
    return n;
}

// The two dates' order, checked from whichever was left.
QString dateOrder(ui::DateEdit* Start, ui::DateEdit* End)
{
    // Blankness is reported before order; equal dates pass, and only a start later than the end
    // fails.
    if (Start->isBlank() || End->isBlank()) return QStringLiteral("Date cannot be blank");
    return Start->date() > End->date() ? QStringLiteral("Starting date must be earlier than or equal the ending date")
                                       : QString();
}

}  // namespace

// ------------------------------------------------------------------ common

BulkPriceForm::BulkPriceForm(const QString& Caption, const QString& Action, QWidget* parent) : ui::Dialog(parent)
{
    setWindowTitle(Caption);
    body_ = new QVBoxLayout;
    edtYes = new QLineEdit(this);
    edtYes->setObjectName(QStringLiteral("edtYes"));
    edtYes->setMaximumWidth(80);
    cmdAction = new QPushButton(Action, this);
    cmdAction->setObjectName(QStringLiteral("cmdAction"));
    // The action starts disabled; only updateAction turns it on, once no field is marked and YES
    // is typed.
    cmdAction->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    ProgressBar1->setValue(0);

    auto* yesRow = new QHBoxLayout;
    auto* lblYes = new QLabel(QStringLiteral("Type &YES To Confirm:"), this);
    lblYes->setBuddy(edtYes);
    yesRow->addWidget(lblYes);
    yesRow->addWidget(edtYes);
    yesRow->addStretch();
    yesRow->addWidget(cmdAction);
    yesRow->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body_);
    outer->addLayout(yesRow);
    outer->addWidget(StatusBar1);
    outer->addWidget(ProgressBar1);

    // textEdited fires only for user edits, so the setText here (which emits textChanged, not
    // textEdited) cannot loop; the cursor is restored because setText moves it to the end.
    connect(edtYes, &QLineEdit::textEdited, this, [this](const QString& Text) {
        const int at = edtYes->cursorPosition();
        edtYes->setText(Text.toUpper());
        edtYes->setCursorPosition(at);
    });
    // Every change to the confirmation, including the clear after a run, re-decides whether the
    // action is allowed.
    connect(edtYes, &QLineEdit::textChanged, this, &BulkPriceForm::updateAction);
    connect(cmdAction, &QPushButton::clicked, this, &BulkPriceForm::runAction);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void BulkPriceForm::addCheck(QWidget* Field, std::function<QString()> Check)
{
    // One check per field: registering a field again replaces its check. The event filter makes
    // leaving the field run the check.
    checks_.insert(Field, std::move(Check));
    Field->installEventFilter(this);
}

void BulkPriceForm::addDateLookup(ui::DateEdit* Field, int LookupCode)
{
    // The lookup code is passed to ui::lookupCode when F2 is pressed in this date field.
    dateLookups_.insert(Field, LookupCode);
    Field->installEventFilter(this);
}

void BulkPriceForm::makeStockPriceFields(ui::CodeEdit*& Code, QLineEdit*& Name, ui::MoneyEdit*& Price)
{
    Code = ui::LookupCodeEdit(this, "edtCode", 9800100, 130);
    Name = new QLineEdit(this);
    Name->setObjectName(QStringLiteral("edtName"));
    // The name is display-only; the code's check fills it.
    Name->setReadOnly(true);
    Name->setFocusPolicy(Qt::NoFocus);
    Price = new ui::MoneyEdit(this);
    Price->setObjectName(QStringLiteral("edtPrice"));
    Price->setMaximumWidth(130);
}

void BulkPriceForm::checkStockPriceFields(ui::CodeEdit* Code, QLineEdit* Name, ui::MoneyEdit* Price,
                                          const QString& PriceMessage)
{
    // The name is set before any verdict, so a blank or unknown code both show "Unknown Code",
    // while the reasons differ: blank gives "Field cannot be blank", unknown gives "Code is not
    // valid".
    addCheck(Code, [Code, Name] {
        const auto [record, name] = stockItem(Code->text());
        Name->setText(record > 0 ? name : QStringLiteral("Unknown Code"));
        if (Code->text().trimmed().isEmpty()) return QStringLiteral("Field cannot be blank");
        return record > 0 ? QString() : QStringLiteral("Code is not valid");
    });
    // Only an amount above zero passes; zero or negative gives the caller's own message.
    addCheck(Price, [Price, PriceMessage] { return ParseAmount(Price->text()) > 0 ? QString() : PriceMessage; });
    // A code chosen through lookup is checked at once, without waiting for the field to lose
    // focus.
    connect(Code, &ui::CodeEdit::lookedUp, this, [this, Code] { checkField(Code); });
    // Checking at build time marks the empty code and price, so the action stays disabled until
    // both are valid.
    checkField(Code);
    checkField(Price);
}

bool BulkPriceForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // F2 in a registered date field opens the lookup, starting from the field's text. A result
    // that does not parse as a date (for example, an empty one) leaves the date as it was, but the
    // field is still rechecked. Returning true keeps the key from reaching the field.
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_F2) {
        auto* d = qobject_cast<ui::DateEdit*>(Watched);
        if (d && dateLookups_.contains(d)) {
            const QString chosen = ui::lookupCode(dateLookups_.value(d), d->text());
            const QDate date = ui::DateEdit::parse(chosen);
            if (date.isValid()) d->setDate(date);
            checkField(d);
            return true;
        }
    }
    // Focus-out is only observed, not consumed, so the field still handles it normally.
    if (Event->type() == QEvent::FocusOut) {
        auto* w = qobject_cast<QWidget*>(Watched);
        if (w && checks_.contains(w)) checkField(w);
    }
    return QDialog::eventFilter(Watched, Event);
}

bool BulkPriceForm::checkField(QWidget* Field)
{
    // Unregistered fields get an empty function and are judged only on their date text; a field's
    // own check runs only if its date text is valid.
    const auto check = checks_.value(Field);
    QString reason = ui::dateTextError(Field);
    if (reason.isEmpty() && check) reason = check();
    markField(Field, reason.isEmpty(), reason);
    return reason.isEmpty();
}

void BulkPriceForm::markField(QWidget* Field, bool Valid, const QString& Reason)
{
    QString reason = Reason;
    // The other date's check clearing this one does not make its text a date.
    if (Valid) {
        reason = ui::dateTextError(Field);
        Valid = reason.isEmpty();
    }
    if (Valid) {
        marked_.remove(Field);
        Field->setToolTip(QString());
    } else {
        marked_.insert(Field);
        Field->setToolTip(reason);
    }
    ui::paintFieldMark(Field, !Valid);
    // Every mark change re-decides the action button, since marked_ may have emptied or filled.
    updateAction();
}

void BulkPriceForm::updateAction()
{
    // The comparison is case-sensitive; the uppercasing above makes a typed "yes" match.
    cmdAction->setEnabled(marked_.isEmpty() && edtYes->text() == QLatin1String("YES"));
}

QString BulkPriceForm::statusText() const { return StatusBar1->panelText(0); }

void BulkPriceForm::runAction()
{
    // Guards against a call while validation or the confirmation does not allow the action.
    if (!cmdAction->isEnabled()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cmdAction->setEnabled(false);
    cmdCancel->setEnabled(false);
    // run() is synchronous and blocks the event loop; the whole dialog is disabled so nothing can
    // be edited or cancelled mid-run.
    setEnabled(false);
    StatusBar1->setPanelText(0, busyText());
    const BulkRunResult result = run();
    QApplication::restoreOverrideCursor();
    if (result.ok) {
        // Raises the shared data-changed flag only when the run succeeded.
        Settings[slot::DataChanged] = true;
        StatusBar1->setPanelText(0, QStringLiteral("Completed"));
        // A maximum of 1 with value 1 shows a full bar for the finished run.
        ProgressBar1->setMaximum(1);
        ProgressBar1->setValue(1);
        // ShowSaved gets the result's notDurable flag along with the subclass's summary text.
        ShowSaved(result.notDurable, resultText(result));
    } else {
        // The run is one transaction: nothing of it was written.
        ui::showError(QStringLiteral("The changes could not be made at this time; nothing was changed. Please try again later."));
    }
    StatusBar1->setPanelText(0, QStringLiteral("Ready"));
    ProgressBar1->setValue(0);
    setEnabled(true);
    cmdCancel->setEnabled(true);
    // Every run needs its own confirmation.
    edtYes->clear();
    updateAction();
    // The subclass decides where focus goes once the dialog is usable again.
    afterRun();
}

// ------------------------------------------------------------ TfrmChgsp

TfrmChgsp::TfrmChgsp(QWidget* parent) : BulkPriceForm(QStringLiteral("Change Salesman"), QStringLiteral("&Start"), parent)
{
    setObjectName(QStringLiteral("frmChgsp"));
    cboFrom = new QComboBox(this);
    cboTo = new QComboBox(this);
    cboFrom->setObjectName(QStringLiteral("cboFrom"));
    cboTo->setObjectName(QStringLiteral("cboTo"));
    // The combos hold names only, in code order; run() maps each chosen name back to a record.
    const db::Result names = cdata::select(QStringLiteral("select name from sp order by code"));
    for (const db::Row& r : names.rows) {
        cboFrom->addItem(r.value(0).toString());
        cboTo->addItem(r.value(0).toString());
    }
    auto* group = new QGroupBox(QStringLiteral("Change Salesmen"), this);
    auto* form = new QFormLayout(group);
    form->addRow(buddyLabel(QStringLiteral("&From:"), cboFrom), cboFrom);
    form->addRow(buddyLabel(QStringLiteral("&To:"), cboTo), cboTo);
    body()->addWidget(group);
    // Both combos share one comparison, so a choice in either can clear or set the same error.
    addCheck(cboFrom, [this] { return checkNames(cboFrom); });
    addCheck(cboTo, [this] { return checkNames(cboTo); });
    for (QComboBox* c : {cboFrom, cboTo}) {
        // A combo choice may not move focus, so activated rechecks it at once instead of waiting
        // for focus-out.
        connect(c, &QComboBox::activated, this, [this, c] { checkField(c); });
    }
    // Both combos start at their first entry and so hold the same name; this marks cboFrom and
    // keeps the action disabled until a different salesman is chosen. With no salesmen, both texts
    // are empty, still equal, and the mark stays.
    checkField(cboFrom);
    resize(420, 220);
}

QString TfrmChgsp::checkNames(QComboBox* Left)
{
    // The other combo's mark is cleared first, so only the combo just changed carries the shared
    // error.
    markField(Left == cboFrom ? cboTo : cboFrom, true);
    return cboFrom->currentText() == cboTo->currentText()
               ? QStringLiteral("Existing and new salesman cannot be the same")
               : QString();
}

BulkRunResult TfrmChgsp::run()
{
    // When names repeat, the row with the lowest record is taken; a name with no row reads as 0.
    auto recordOf = [](const QString& Name) {
        return cdata::scalar(QStringLiteral("select record from sp where name=:cName order by record top 1"),
                             {{QStringLiteral("cName"), Name}})
            .toInt();
    };
    // Both the records and the names are passed on, the names for the summary the salesman change
    // produces.
    return ChangePriceSalesman(recordOf(cboFrom->currentText()), recordOf(cboTo->currentText()), cboFrom->currentText(),
                               cboTo->currentText());
}

QString TfrmChgsp::resultText(const BulkRunResult& Result) const
{
    return RecordCountText(Result.count, QStringLiteral("changed"));
}

void TfrmChgsp::afterRun() { cboFrom->setFocus(); }

// ---------------------------------------------------------- TfrmChgprice

TfrmChgprice::TfrmChgprice(QWidget* parent)
    : BulkPriceForm(QStringLiteral("Change Stock Prices"), QStringLiteral("&Start"), parent)
{
    setObjectName(QStringLiteral("frmChgprice"));
    makeStockPriceFields(edtCode, edtName, edtPrice);
    auto* form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("&Code:"), edtCode), withHint(edtCode, kHint));
    form->addRow(QStringLiteral("Name:"), edtName);
    form->addRow(buddyLabel(QStringLiteral("Ne&w Price:"), edtPrice), edtPrice);
    body()->addLayout(form);
    checkStockPriceFields(edtCode, edtName, edtPrice, QStringLiteral("New price must be more than 0.00"));
    resize(460, 200);
}

BulkRunResult TfrmChgprice::run()
{
    // The stock record is looked up again at run time rather than reused from the last check.
    return ChangeStockPrice(stockItem(edtCode->text()).first, ParseAmount(edtPrice->text()), edtCode->text().trimmed(),
                            edtPrice->text());
}

QString TfrmChgprice::resultText(const BulkRunResult& Result) const
{
    return RecordCountText(Result.count, QStringLiteral("changed"));
}

void TfrmChgprice::afterRun() { edtCode->setFocus(); }

// ----------------------------------------------------------- TfrmFastadd

TfrmFastadd::TfrmFastadd(QWidget* parent)
    : BulkPriceForm(QStringLiteral("Fast Stock Price Additions"), QStringLiteral("&Add"), parent)
{
    setObjectName(QStringLiteral("frmFastadd"));
    body()->addWidget(note(
        this, {QStringLiteral("This module allows you to quickly add pricing and start and end dates for a stock within a range of "),
               QStringLiteral("debtor codes. Records with similar debtors, stocks, salesmen and start dates will be flagged as "),
               QStringLiteral("duplicates and not added."), QStringLiteral("\n\n"),
               QStringLiteral("If a debtor does not have an associated salesman, the salesman code of NS will be used.")}));
    // The debtor codes have no checks: both blank means all debtors, as the group title says.
    edtArpcode1 = ui::LookupCodeEdit(this, "edtArpcode1", 9800000, 130);
    edtArpcode2 = ui::LookupCodeEdit(this, "edtArpcode2", 9800000, 130);
    auto* group = new QGroupBox(QStringLiteral("Debtor Codes (Leave blank for both fields to select all)"), this);
    auto* codes = new QFormLayout(group);
    codes->addRow(buddyLabel(QStringLiteral("&Starting:"), edtArpcode1), edtArpcode1);
    codes->addRow(buddyLabel(QStringLiteral("&Ending:"), edtArpcode2), edtArpcode2);
    body()->addWidget(group);
    makeStockPriceFields(edtCode, edtName, edtPrice);
    datStartdate = new ui::DateEdit(this);
    datStartdate->setObjectName(QStringLiteral("datStartdate"));
    // Start defaults to the program date and end to DefaultPriceEndDate(), so a fresh form can
    // pass the order check as soon as code and price are filled.
    datStartdate->setDate(ProgramDate);
    datEnddate = new ui::DateEdit(this);
    datEnddate->setObjectName(QStringLiteral("datEnddate"));
    datEnddate->setDate(DefaultPriceEndDate());
    auto* form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("Stoc&k Code:"), edtCode), withHint(edtCode, kHint));
    form->addRow(QStringLiteral("Name:"), edtName);
    form->addRow(buddyLabel(QStringLiteral("P&rice:"), edtPrice), edtPrice);
    form->addRow(buddyLabel(QStringLiteral("S&tart Date:"), datStartdate), datStartdate);
    form->addRow(buddyLabel(QStringLiteral("En&d Date:"), datEnddate), datEnddate);
    body()->addLayout(form);
    // Each date's check first clears its partner's mark, so correcting either date clears an order
    // error shown on the other.
    addCheck(datStartdate, [this] {
        markField(datEnddate, true);
        return dateOrder(datStartdate, datEnddate);
    });
    addCheck(datEnddate, [this] {
        markField(datStartdate, true);
        return dateOrder(datStartdate, datEnddate);
    });
    checkStockPriceFields(edtCode, edtName, edtPrice, QStringLiteral("Price must be more than 0.00"));
    edtArpcode1->setFocus();
    resize(560, 440);
}

BulkRunResult TfrmFastadd::run()
{
    // The codes are trimmed before the range is passed; the stock record is taken from a fresh
    // lookup.
    return FastAddPrices(edtArpcode1->text().trimmed(), edtArpcode2->text().trimmed(), stockItem(edtCode->text()).first,
                         edtCode->text().trimmed(), ParseAmount(edtPrice->text()), datStartdate->date(),
                         datEnddate->date());
}

QString TfrmFastadd::resultText(const BulkRunResult& Result) const
{
    // The summary reports both the added count and the selected count.
    return FastAddText(Result.count, Result.selected);
}

void TfrmFastadd::afterRun() { edtArpcode1->setFocus(); }

// ---------------------------------------------------------- TfrmFastdele

TfrmFastdele::TfrmFastdele(QWidget* parent)
    : BulkPriceForm(QStringLiteral("Fast Price Table Deletions"), QStringLiteral("De&lete"), parent)
{
    setObjectName(QStringLiteral("frmFastdele"));
    body()->addWidget(note(
        this, {QStringLiteral("This module allows you to quickly remove price table records based on debtor codes, stock codes "),
               QStringLiteral("or start dates."), QStringLiteral("\n\n"),
               QStringLiteral("IMPORTANT: Deleted records cannot be recovered. If there is a possibility of you changing your mind, "),
               QStringLiteral("make a backup of the data files first.")}));
    auto* options = new QGroupBox(QStringLiteral("Delete"), this);
    auto* optRow = new QVBoxLayout(options);
    optDebtors = new QRadioButton(QStringLiteral("De&btors"), options);
    optStocks = new QRadioButton(QStringLiteral("Stoc&ks"), options);
    optDates = new QRadioButton(QStringLiteral("S&tart Dates"), options);
    optDebtors->setObjectName(QStringLiteral("optDebtors"));
    optStocks->setObjectName(QStringLiteral("optStocks"));
    optDates->setObjectName(QStringLiteral("optDates"));
    for (QRadioButton* o : {optDebtors, optStocks, optDates}) optRow->addWidget(o);
    optDebtors->setChecked(true);

    edtArpcode1 = ui::LookupCodeEdit(this, "edtArpcode1", 9800000, 130);
    edtArpcode2 = ui::LookupCodeEdit(this, "edtArpcode2", 9800000, 130);
    edtCode1 = ui::LookupCodeEdit(this, "edtCode1", 9800100, 130);
    edtCode2 = ui::LookupCodeEdit(this, "edtCode2", 9800100, 130);
    datDate1 = new ui::DateEdit(this);
    datDate2 = new ui::DateEdit(this);
    datDate1->setObjectName(QStringLiteral("datDate1"));
    datDate2->setObjectName(QStringLiteral("datDate2"));
    datDate1->setDate(ProgramDate);
    datDate2->setDate(ProgramDate);
    grpDebtors = new QGroupBox(QStringLiteral("Debtor Codes"), this);
    auto* f1 = new QFormLayout(grpDebtors);
    f1->addRow(buddyLabel(QStringLiteral("&Starting:"), edtArpcode1), withHint(edtArpcode1, kHint));
    f1->addRow(buddyLabel(QStringLiteral("&Ending:"), edtArpcode2), withHint(edtArpcode2, kHint));
    grpStocks = new QGroupBox(QStringLiteral("Stock Codes"), this);
    auto* f2 = new QFormLayout(grpStocks);
    f2->addRow(buddyLabel(QStringLiteral("St&arting:"), edtCode1), withHint(edtCode1, kHint));
    f2->addRow(buddyLabel(QStringLiteral("Endin&g:"), edtCode2), withHint(edtCode2, kHint));
    grpDates = new QGroupBox(QStringLiteral("Start Dates"), this);
    auto* f3 = new QFormLayout(grpDates);
    f3->addRow(buddyLabel(QStringLiteral("Starti&ng:"), datDate1),
               withHint(datDate1, QStringLiteral("(Press F2 To Select From List)")));
    f3->addRow(buddyLabel(QStringLiteral("En&ding:"), datDate2),
               withHint(datDate2, QStringLiteral("(Press F2 To Select From List)")));
    auto* groups = new QVBoxLayout;
    for (QGroupBox* g : {grpDebtors, grpStocks, grpDates}) groups->addWidget(g);
    auto* row = new QHBoxLayout;
    row->addWidget(options, 0, Qt::AlignTop);
    row->addLayout(groups, 1);
    body()->addLayout(row);

    // Builds one check per code field, each capturing its own edit, so the same rule serves both
    // ends of the range.
    auto debtor = [](ui::CodeEdit* e) {
        return [e] {
            if (e->text().trimmed().isEmpty()) return QStringLiteral("Code cannot be blank");
            return isDebtor(e->text()) ? QString() : QStringLiteral("Code is not valid");
        };
    };
    auto stock = [](ui::CodeEdit* e) {
        return [e] {
            if (e->text().trimmed().isEmpty()) return QStringLiteral("Code cannot be blank");
            return stockItem(e->text()).first > 0 ? QString() : QStringLiteral("Code is not valid");
        };
    };
    // All six fields get checks, but choose() clears the marks of the two disabled groups, so only
    // the active group can block the action.
    addCheck(edtArpcode1, debtor(edtArpcode1));
    addCheck(edtArpcode2, debtor(edtArpcode2));
    addCheck(edtCode1, stock(edtCode1));
    addCheck(edtCode2, stock(edtCode2));
    addCheck(datDate1, [this] {
        markField(datDate2, true);
        return dateOrder(datDate1, datDate2);
    });
    addCheck(datDate2, [this] {
        markField(datDate1, true);
        return dateOrder(datDate1, datDate2);
    });
    for (ui::CodeEdit* e : {edtArpcode1, edtArpcode2, edtCode1, edtCode2}) {
        connect(e, &ui::CodeEdit::lookedUp, this, [this, e] { checkField(e); });
    }
    // F2 in a date picks one of the price table's start dates.
    for (ui::DateEdit* d : {datDate1, datDate2}) {
        addDateLookup(d, 9800110);
        // A date typed or changed through editing is checked immediately.
        connect(d, &ui::DateEdit::dateEdited, this, [this, d] { checkField(d); });
    }
    connect(optDebtors, &QRadioButton::clicked, this, [this] { choose(FastDeleteBy::Debtors); });
    connect(optStocks, &QRadioButton::clicked, this, [this] { choose(FastDeleteBy::Stocks); });
    connect(optDates, &QRadioButton::clicked, this, [this] { choose(FastDeleteBy::StartDates); });
    // Runs the same set-up as a click on Debtors: it marks the blank debtor codes and focuses the
    // first one.
    choose(FastDeleteBy::Debtors);
    resize(600, 480);
}

FastDeleteBy TfrmFastdele::by() const
{
    // The checked radio button decides the mode; Debtors is the fallback when neither of the other
    // two is checked.
    return optStocks->isChecked() ? FastDeleteBy::Stocks
           : optDates->isChecked() ? FastDeleteBy::StartDates
                                   : FastDeleteBy::Debtors;
}

void TfrmFastdele::choose(FastDeleteBy By)
{
    (By == FastDeleteBy::Stocks ? optStocks : By == FastDeleteBy::StartDates ? optDates : optDebtors)->setChecked(true);
    // Marks left from the previous mode are cleared, since their fields are about to be disabled
    // and could not be corrected.
    for (QWidget* f : std::initializer_list<QWidget*>{edtArpcode1, edtArpcode2, edtCode1, edtCode2, datDate1, datDate2})
        markField(f, true);
    grpDebtors->setEnabled(By == FastDeleteBy::Debtors);
    grpStocks->setEnabled(By == FastDeleteBy::Stocks);
    grpDates->setEnabled(By == FastDeleteBy::StartDates);
    QWidget* first = By == FastDeleteBy::Stocks ? static_cast<QWidget*>(edtCode1)
                     : By == FastDeleteBy::StartDates ? static_cast<QWidget*>(datDate1)
                                                      : static_cast<QWidget*>(edtArpcode1);
    QWidget* second = By == FastDeleteBy::Stocks ? static_cast<QWidget*>(edtCode2)
                      : By == FastDeleteBy::StartDates ? static_cast<QWidget*>(datDate2)
                                                       : static_cast<QWidget*>(edtArpcode2);
    // Only the active pair is checked. Blank codes are marked straight away, so switching mode
    // cannot leave the action enabled on empty fields.
    checkField(first);
    checkField(second);
    first->setFocus();
}

BulkRunResult TfrmFastdele::run()
{
    switch (by()) {
        case FastDeleteBy::Stocks:
            // Code ranges send empty dates, and the date range sends empty codes; only the range
            // that matches the mode carries values.
            return FastDeletePrices(FastDeleteBy::Stocks, edtCode1->text().trimmed(), edtCode2->text().trimmed(), {}, {});
        case FastDeleteBy::StartDates:
            return FastDeletePrices(FastDeleteBy::StartDates, {}, {}, datDate1->date(), datDate2->date());
        case FastDeleteBy::Debtors:
            break;
    }
    // Debtors leaves the switch and is handled here, as is any other value.
    return FastDeletePrices(FastDeleteBy::Debtors, edtArpcode1->text().trimmed(), edtArpcode2->text().trimmed(), {}, {});
}

QString TfrmFastdele::resultText(const BulkRunResult& Result) const
{
    return RecordCountText(Result.count, QStringLiteral("deleted"));
}

void TfrmFastdele::afterRun()
{
    (by() == FastDeleteBy::Stocks ? optStocks : by() == FastDeleteBy::StartDates ? optDates : optDebtors)->setFocus();
}
