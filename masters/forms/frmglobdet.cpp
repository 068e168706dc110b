/*
 * Edits one line of the GL opening-balance list that TfrmGlob shows, in add, change or display
 * mode chosen from the tag. The LineDetailForm base drives it. showLine fills the fields from the
 * list's current row, and startLine fills defaults for a new line. The checks given to addField
 * guard each field, writeFields copies the fields into the list row, and lineStored runs after a
 * line is stored. TfrmGlob passes its debit/credit difference in AmountToApply to seed the
 * proposed amount, and reads back DataChanged and OpeningGLCode once this window returns.
 */
#include "masters/forms/frmglobdet.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "services/companydata.h"
#include "masters/glopening.h"
#include "platform/ui/widgets/formhelp.h"
#include "masters/openinglists.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The shared in-memory GL list behind TfrmGlob's grid; every line this window stores goes there.
db::Query& list() { return dtaQry->qryGlob; }

// Error text for a field that is empty or only spaces; empty when it has content.
QString blank(const QLineEdit* e) { return e->text().trimmed().isEmpty() ? QStringLiteral("Field cannot be blank") : QString(); }

}  // namespace

TfrmGlobdet::TfrmGlobdet(int Tag, QWidget* parent) : ui::LineDetailForm(parent)
{
    setObjectName(QStringLiteral("frmGlobdet"));
    setRecordTables({QStringLiteral("gledger")});
    auto* form = new QFormLayout;
    edtGlcode = new ui::CodeEdit(this);
    edtGlcode->setUpperCase(true);
    edtGlname = new QLineEdit(this);
    // The name comes only from the chart (glac) through checkCode or lookup, never from typing.
    edtGlname->setReadOnly(true);
    edtGlname->setFocusPolicy(Qt::NoFocus);
    edtTranno = new QLineEdit(this);
    edtTranno->setMaxLength(20);
    edtAddref = new QLineEdit(this);
    edtAddref->setMaxLength(20);
    edtSdesc = new QLineEdit(this);
    edtSdesc->setMaxLength(50);
    chkChange = new QCheckBox(QStringLiteral("Chan&ge"), this);
    lblTab = new QLabel(QStringLiteral("(Tab to exit)"), this);
    lblTab->hide();
    memDesc = new QPlainTextEdit(this);
    memDesc->setEnabled(false);
    memDesc->setTabChangesFocus(true);
    memDesc->setFixedHeight(60);
    edtAmt = new ui::MoneyEdit(this);
    edtAmt->setEditFormat(QStringLiteral("#0.00;-#0.00"));
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    const char* names[] = {"edtGlcode", "edtGlname", "edtTranno", "edtAddref", "edtSdesc", "chkChange", "memDesc", "edtAmt", "cmdOK", "cmdCancel"};
    QWidget* widgets[] = {edtGlcode, edtGlname, edtTranno, edtAddref, edtSdesc, chkChange, memDesc, edtAmt, cmdOK, cmdCancel};
    // names and widgets are paired by index, so both arrays must keep the same order and the count
    // of ten.
    for (int i = 0; i < 10; ++i) widgets[i]->setObjectName(QLatin1String(names[i]));

    auto* descRow = new QHBoxLayout;
    descRow->addWidget(chkChange);
    descRow->addWidget(lblTab);
    descRow->addStretch();
    auto* amtRow = new QHBoxLayout;
    amtRow->addWidget(edtAmt);
    amtRow->addWidget(new QLabel(QStringLiteral("(Credit amounts should be negative)"), this));
    form->addRow(QStringLiteral("&Code (F2):"), edtGlcode);
    form->addRow(QStringLiteral("Name:"), edtGlname);
    form->addRow(QStringLiteral("&Tran. Ref.:"), edtTranno);
    form->addRow(QStringLiteral("&Add. Ref.:"), edtAddref);
    form->addRow(QStringLiteral("&Short Desc.:"), edtSdesc);
    auto* lblDesc = new QLabel(QStringLiteral("&Full Desc.:"), this);
    lblDesc->setBuddy(chkChange);
    form->addRow(lblDesc, descRow);
    form->addRow(QString(), memDesc);
    auto* lblAmt = new QLabel(QStringLiteral("A&mount:"), this);
    lblAmt->setBuddy(edtAmt);
    form->addRow(lblAmt, amtRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    addField(edtGlcode, [this] { return checkCode(); });
    addField(edtTranno, [this] { return blank(edtTranno); });
    addField(edtAddref);
    // When the short description has text and the memo is still empty, the short text is copied
    // into the memo before the blank check.
    addField(edtSdesc, [this] {
        if (!edtSdesc->text().trimmed().isEmpty() && memDesc->toPlainText().isEmpty()) memDesc->setPlainText(edtSdesc->text());
        return blank(edtSdesc);
    });
    addField(memDesc);
    // A zero amount is refused, which also keeps writeFields from storing a line with neither
    // debit nor credit.
    addField(edtAmt, [this] {
        return ParseAmount(edtAmt->text()) == 0.0 ? QStringLiteral("Amount cannot be zero") : QString();
    });
    setLookup(edtGlcode, [this] { lookup(); });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    // Ticking Change enables the full description and shows the Tab hint; leaveMemo unticks it
    // again.
    connect(chkChange, &QCheckBox::toggled, this, [this](bool on) {
        lblTab->setVisible(on);
        memDesc->setEnabled(on);
        if (on) memDesc->setFocus();
    });
    // Watches focus across the whole application, so leaving the memo by any route runs leaveMemo.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget*) {
        if (Old == memDesc) leaveMemo();
    });

    setTitle(QStringLiteral("GL Opening Balances"));
    const ui::FormMode mode = modeOfTag(Tag, mod::AddGLOpeningBalances, mod::ChangeGLOpeningBalances);
    // Read before start, because startLine uses difference_ to propose a new line's amount.
    difference_ = Settings[slot::AmountToApply].toDouble();
    setLines(&list());
    start(mode);
    // checkField fills the name and account fields from the chart for the code shown (blank on
    // add); setFieldsChanged(false) then keeps that from counting as an edit.
    if (mode != ui::FormMode::Displaying) checkField(edtGlcode);
    setFieldsChanged(false);
    if (mode != ui::FormMode::Displaying) edtGlcode->setFocus();
    resize(520, 340);
}

void TfrmGlobdet::showLine()
{
    db::Query& q = list();
    glrecno_ = q.fieldByName(QStringLiteral("glrecno")).asInteger();
    gltype_ = q.fieldByName(QStringLiteral("gltype")).asString();
    edtGlcode->setText(q.fieldByName(QStringLiteral("glcode")).asString());
    edtGlname->setText(q.fieldByName(QStringLiteral("glname")).asString());
    edtTranno->setText(q.fieldByName(QStringLiteral("tranno")).asString());
    edtAddref->setText(q.fieldByName(QStringLiteral("addref")).asString());
    edtSdesc->setText(q.fieldByName(QStringLiteral("sdesc")).asString());
    memDesc->setPlainText(q.fieldByName(QStringLiteral("desc")).asString());
    // One signed amount is shown, debit minus credit: a row with credit 250.00 shows -250.00.
    edtAmt->setValue(q.fieldByName(QStringLiteral("debit")).asFloat() - q.fieldByName(QStringLiteral("credit")).asFloat());
}

void TfrmGlobdet::startLine()
{
    // A new line has no account yet; glrecno_ 0 and an empty gltype_ last until checkCode or
    // lookup finds one.
    glrecno_ = 0;
    gltype_.clear();
    edtGlcode->clear();
    edtGlname->clear();
    edtTranno->setText(QStringLiteral("*B/F*"));
    edtAddref->clear();
    edtSdesc->setText(QStringLiteral("Opening Balance"));
    memDesc->setPlainText(QStringLiteral("Opening Balance"));
    // ProposedOpeningAmount works from the difference TfrmGlob passed in, plus any lines this
    // window has already stored.
    edtAmt->setValue(ProposedOpeningAmount(difference_));
    edtTranno->selectAll();
    edtGlcode->setFocus();
}

QString TfrmGlobdet::checkCode()
{
    const QString code = edtGlcode->text().trimmed();
    // Errors are shown in the name box as well as returned.
    if (code.isEmpty()) {
        edtGlname->setText(QStringLiteral("Blank code not allowed"));
        return QStringLiteral("Blank code not allowed");
    }
    db::Result r =
        cdata::select(QStringLiteral("select record, glcode, glname, gltype from glac where glcode=:cGlcode"),
                      {{QStringLiteral("cGlcode"), code}});
    if (r.rows.isEmpty()) {
        edtGlname->setText(QStringLiteral("Code is not valid"));
        // An unknown code opens the code lookup; a different pick replaces the text and is looked
        // up again, and only a second miss is an error.
        const QString chosen = ui::lookupCode(9000155, code);
        if (chosen != code) {
            edtGlcode->setText(chosen);
            r = cdata::select(QStringLiteral("select record, glcode, glname, gltype from glac where glcode=:cGlcode"),
                              {{QStringLiteral("cGlcode"), chosen}});
        }
        if (r.rows.isEmpty()) return QStringLiteral("Code is not valid");
    }
    const db::Row& row = r.rows.first();
    edtGlname->setText(row.value(2).toString());
    glrecno_ = row.value(0).toInt();
    gltype_ = row.value(3).toString();
    // One row per account; the row being changed may keep its own code.
    bool duplicate = false;
    // position counts rows from 1, so in change mode the edited line is skipped at editedLine()+1:
    // with editedLine() at 2, position 3 is passed over. Every other row with this glcode makes a
    // duplicate.
    int position = 0;
    // The comparison uses the code as stored in the chart, not the typed text.
    const QString glcode = row.value(1).toString();
    openinglist::forEachRow(list(), [&](const openinglist::FieldReader& Value) {
        ++position;
        if (mode() == ui::FormMode::Changing && position == editedLine() + 1) return;
        if (Value(QStringLiteral("glcode")).toString() == glcode) duplicate = true;
    });
    return duplicate ? QStringLiteral("GL code already entered") : QString();
}

void TfrmGlobdet::lookup()
{
    // On an empty or unknown pick the code is marked invalid and glrecno_ and gltype_ keep their
    // earlier values.
    const QString chosen = ui::lookupCode(9000155, edtGlcode->text());
    edtGlcode->setText(chosen);
    const db::Result r = cdata::select(QStringLiteral("select record, glname, gltype from glac where glcode=:cGlcode"),
                                       {{QStringLiteral("cGlcode"), chosen}});
    if (chosen.trimmed().isEmpty() || r.rows.isEmpty()) {
        edtGlname->setText(QStringLiteral("Code is not valid"));
        markField(edtGlcode, false, QStringLiteral("Code is not valid"));
        return;
    }
    glrecno_ = r.rows.first().value(0).toInt();
    edtGlname->setText(r.rows.first().value(1).toString());
    gltype_ = r.rows.first().value(2).toString();
    markField(edtGlcode, true);
}

void TfrmGlobdet::writeFields(db::DataSet& q)
{
    // a is the signed amount. Above 0 it is stored as debit; otherwise its negation is stored as
    // credit. For -250.00 that gives debit 0 and credit 250.00, while amt keeps -250.00.
    const double a = ParseAmount(edtAmt->text());
    // An empty memo is filled from the short description, or with "Opening Balance" when that is
    // empty too.
    if (memDesc->toPlainText().isEmpty())
        memDesc->setPlainText(edtSdesc->text().isEmpty() ? QStringLiteral("Opening Balance") : edtSdesc->text());
    // Tells TfrmGlob::detail that a line was written.
    Settings[slot::DataChanged] = true;
    q.fieldByName(QStringLiteral("glrecno")).setAsInteger(glrecno_);
    q.fieldByName(QStringLiteral("glcode")).setAsString(edtGlcode->text().trimmed());
    q.fieldByName(QStringLiteral("glname")).setAsString(edtGlname->text());
    q.fieldByName(QStringLiteral("gltype")).setAsString(gltype_);
    q.fieldByName(QStringLiteral("tranno")).setAsString(edtTranno->text());
    q.fieldByName(QStringLiteral("addref")).setAsString(edtAddref->text());
    q.fieldByName(QStringLiteral("sdesc")).setAsString(edtSdesc->text());
    q.fieldByName(QStringLiteral("desc")).setAsString(memDesc->toPlainText());
    q.fieldByName(QStringLiteral("debit")).setAsFloat(a > 0 ? a : 0.0);
    q.fieldByName(QStringLiteral("credit")).setAsFloat(a > 0 ? 0.0 : -a);
    q.fieldByName(QStringLiteral("amt")).setAsFloat(a);
    q.fieldByName(QStringLiteral("lNew")).setAsBoolean(true);
}

QWidget* TfrmGlobdet::firstField() const { return edtGlcode; }

void TfrmGlobdet::lineStored()
{
    // TfrmGlob::detail moves its grid to this code after the window returns.
    Settings[slot::OpeningGLCode] = edtGlcode->text().trimmed();
    // Adds the stored amount to the running difference, so the next new line in this window is
    // proposed from the updated figure.
    difference_ += ParseAmount(edtAmt->text());
}

void TfrmGlobdet::leaveMemo()
{
    if (memDesc->toPlainText().isEmpty())
        memDesc->setPlainText(edtSdesc->text().isEmpty() ? QStringLiteral("Opening Balance") : edtSdesc->text());
    // Unticking Change disables the memo again through the toggled handler.
    chkChange->setChecked(false);
}
