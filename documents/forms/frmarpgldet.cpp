/*
 * Edits one invoice application row in a list owned by the caller, or in the form's own list of
 * the debtors' side when opened by name. LineDetailForm drives the cycle: startLine fills a new
 * row's proposals or showLine copies the current row, the field checks run, and storeLine writes
 * through writeFields. writeFields also keeps the scope's remaining amount in step with each saved
 * amount, and remaining() reads it.
 */
#include "documents/forms/frmarpgldet.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "documents/invoiceapplications.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kAdd = 2008075, kChange = 2008080;
}  // namespace

TfrmArpgldet::TfrmArpgldet(int Tag, QWidget* parent) : TfrmArpgldet(Tag, own_, ApplicationScope{}, parent) {}

TfrmArpgldet::TfrmArpgldet(int Tag, db::DataSet& Lines, const ApplicationScope& Scope, QWidget* parent)
    : ui::LineDetailForm(parent), scope_(Scope), debtors_(Scope.debtors)
{
    // Only the form's own list still needs opening; a list handed in is already the opener's open
    // query.
    if (&Lines == &own_) OpenApplicationList(own_, debtors_);
    setObjectName(S("frmArpgldet"));
    setRecordTables({S("arpgl")});
    edtArpcode = new ui::CodeEdit(this);
    edtArpcode->setUpperCase(true);
    edtArpcode->setMaxLength(10);
    edtArpname = new QLineEdit(this);
    edtArpname->setReadOnly(true);
    edtArpname->setFocusPolicy(Qt::NoFocus);
    edtArpname->setMinimumWidth(260);
    edtInvref = new QLineEdit(this);
    edtInvref->setMaxLength(20);
    datInvdate = new ui::DateEdit(this);
    edtInvamt = new ui::MoneyEdit(this);
    edtInvamt->setEditFormat(S("#0.00;-#0.00"));
    edtAmt = new ui::MoneyEdit(this);
    edtAmt->setEditFormat(S("#0.00;-#0.00"));
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdCancel = new QPushButton(S("Cancel"), this);
    edtArpcode->setObjectName(S("edtArpcode"));
    edtInvref->setObjectName(S("edtInvref"));
    edtAmt->setObjectName(S("edtAmt"));

    auto* form = new QFormLayout;
    lblArpcode = new QLabel(debtors_ ? S("Debtor's C&ode (F2):") : S("Creditor's C&ode (F2):"), this);
    lblArpcode->setBuddy(edtArpcode);
    form->addRow(lblArpcode, edtArpcode);
    form->addRow(S("Name:"), edtArpname);
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label(S("&Invoice No.:"), edtInvref), edtInvref);
    form->addRow(label(S("Invoice &Date:"), datInvdate), datInvdate);
    form->addRow(label(S("Invoice A&mount:"), edtInvamt), edtInvamt);
    form->addRow(label(S("&Applied Amount:"), edtAmt), edtAmt);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    // The party code is checked against the side's parties and sets arprecno_, which writeFields
    // stores.
    addField(edtArpcode, [this] { return checkCode(); });
    addField(edtInvref, [this] {
        return edtInvref->text().trimmed().isEmpty() ? S("Invoice number cannot be blank") : QString();
    });
    addField(datInvdate, [this] {
        // A blank date is filled with the program date instead of being refused.
        if (datInvdate->isBlank()) datInvdate->setDate(ProgramDate);
        return QString();
    });
    addField(edtInvamt, [this] {
        if (edtInvamt->text().trimmed().isEmpty()) edtInvamt->setValue(0.0);
        return QString();
    });
    addField(edtAmt, [this] {
        if (edtAmt->text().trimmed().isEmpty()) edtAmt->setValue(0.0);
        // A blank amount becomes 0 and then fails. The check goes by the amount rounded to cents,
        // so 0.004 rounds to 0.00 and is refused too.
        return RoundDecimals(2, ParseAmount(edtAmt->text())) == 0.0 ? S("Amount cannot be zero") : QString();
    });
    setLookup(edtArpcode, [this] { lookup(); });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setChangeLevel(ui::FormLevel::Dialog);
    // Each save raises the global FieldsChanged flag, just as a deletion in the applications
    // window does.
    connect(this, &ui::DetailForm::saved, this, [] { FieldsChanged = true; });
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { edtArpcode->setFocus(); });
    setTitle(S("Invoice Application"));
    setLines(&Lines);
    // modeOfTag picks adding for kAdd and changing for kChange.
    start(modeOfTag(Tag, kAdd, kChange));
    setFieldsChanged(false);
    edtArpcode->setFocus();
    resize(460, 260);
}

void TfrmArpgldet::startLine()
{
    // The party the opener proposes, handed over in the scope.
    arprecno_ = scope_.party.record;
    edtArpcode->setText(scope_.party.code);
    edtArpname->setText(scope_.party.name);
    edtInvref->setText(S("Some Invoice"));
    datInvdate->setDate(ProgramDate);
    edtInvamt->setValue(0.0);
    // The proposal is what is left to apply, rounded to cents: with 250.00 to apply and 180.00
    // already applied, 70.00 is proposed.
    edtAmt->setValue(RoundDecimals(2, scope_.ApplyRemaining));
}

void TfrmArpgldet::showLine()
{
    db::DataSet& q = list();
    // The code is looked up again from the stored record, while the name shown is the one stored
    // in the row.
    arprecno_ = static_cast<int>(q.fieldByName(S("arprecno")).asInteger());
    edtArpcode->setText(ApplicationPartyOfRecord(debtors_, arprecno_).code);
    edtArpname->setText(q.fieldByName(S("arpname")).asString());
    edtInvref->setText(q.fieldByName(S("invref")).asString());
    datInvdate->setDate(q.fieldByName(S("invdate")).asDate());
    edtInvamt->setValue(q.fieldByName(S("invamt")).asFloat());
    edtAmt->setValue(q.fieldByName(S("amt")).asFloat());
}

QString TfrmArpgldet::checkCode()
{
    const QString invalid = debtors_ ? S("Debtor's code is not valid") : S("Creditor's code is not valid");
    QString code = edtArpcode->text().trimmed();
    if (code.isEmpty()) code = S("##");  // matches no party
    ApplicationParty party = FindApplicationParty(debtors_, code);
    // When the code is not found, the name field shows the error and a lookup opens on the typed
    // text. Only a different, non-blank pick is tried again. Picking nothing, or the same text,
    // keeps the error.
    if (party.record <= 0) {
        edtArpname->setText(invalid);
        const QString chosen = ui::lookupCode(debtors_ ? 9800000 : 9800050, edtArpcode->text());
        if (chosen != edtArpcode->text() && !chosen.trimmed().isEmpty()) {
            edtArpcode->setText(chosen);
            party = FindApplicationParty(debtors_, chosen.trimmed());
        }
        if (party.record <= 0) return invalid;
    }
    arprecno_ = party.record;
    edtArpname->setText(party.name);
    return QString();
}

void TfrmArpgldet::lookup()
{
    // An empty pick leaves the typed code. The code field is checked either way, so the name and
    // arprecno_ follow what is in it.
    const QString chosen = ui::lookupCode(debtors_ ? 9800000 : 9800050, edtArpcode->text());
    if (!chosen.isEmpty()) edtArpcode->setText(chosen);
    checkField(edtArpcode);
}

bool TfrmArpgldet::storeLine()
{
    // A failing store is reported with the database engine's own text.
    return storeInto(list(), StoreFailure::EngineText);
}

void TfrmArpgldet::writeFields(db::DataSet& q)
{
    const double amt = RoundDecimals(2, ParseAmount(edtAmt->text()));
    q.fieldByName(S("arprecno")).setAsInteger(arprecno_);
    q.fieldByName(S("arpname")).setAsString(edtArpname->text());
    // When adding, the row is tied to the scope's line and its whole amount comes off the
    // remaining amount. When changing, only the difference comes off: with 100.00 left, changing a
    // row from 30.00 to 50.00 leaves 80.00. This works because the row's old amt is read here,
    // before it is overwritten below.
    if (mode() == ui::FormMode::Adding) {
        q.fieldByName(S("gltranrecno2")).setAsInteger(scope_.line);
        scope_.ApplyRemaining = scope_.ApplyRemaining - amt;
    } else {
        scope_.ApplyRemaining = scope_.ApplyRemaining - (amt - q.fieldByName(S("amt")).asFloat());
    }
    q.fieldByName(S("invref")).setAsString(edtInvref->text().trimmed());
    q.fieldByName(S("invdate")).setAsDate(datInvdate->date());
    q.fieldByName(S("invamt")).setAsFloat(RoundDecimals(2, ParseAmount(edtInvamt->text())));
    q.fieldByName(S("amt")).setAsFloat(amt);
}

QWidget* TfrmArpgldet::firstField() const { return edtArpcode; }
