/*
 * Drives one line of a sales or purchase document, or one item-to-invoice row when the tag
 * resolves to a line mode without a document kind. The constructor resolves kind and mode from the
 * tag, builds the widgets, hides what the kind does not use and starts the form; field checks then
 * run as fields are left. Most amount checks read the fields into line_, recalculate it with
 * RecalcLine and redisplay it, so line_ is the working copy of the line. On save, gatherLine
 * collects the widgets into line_, and then writeFields puts it into the document's line list or
 * storeItem saves the item-to-invoice row. A note's line can copy an earlier invoice's line for
 * the same item through the invoice look-ups.
 */
#include "documents/forms/frmsalesd2.h"

#include "core/globals.h"
#include "core/utils.h"
#include "documents/documentcalc.h"
#include "documents/documentchecks.h"
#include "documents/documentlines.h"
#include "documents/forms/documentdialogs.h"
#include "documents/forms/openhanded.h"
#include "documents/itemtoinvoice.h"
#include "core/dtaqry3.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace {

using K = DocKind;

// Reads one column of the prefer table as an integer. The column name is spliced into the SQL
// text, so callers pass fixed column names only.
int preferInt(const char* field)
{
    return cdata::scalar(QStringLiteral("select %1 from prefer").arg(QLatin1String(field))).toInt();
}

// Reads one column of the row with the given record. A record of zero or less returns an empty
// string without querying, so an unset reference shows as a blank field; for example,
// codeOf("glac", "glcode", 0) gives "".
QString codeOf(const char* table, const char* field, int record)
{
    if (record <= 0) return {};
    return cdata::scalar(QStringLiteral("select %1 from %2 where record=:nRecord").arg(QLatin1String(field), QLatin1String(table)),
                         {{"nRecord", record}})
        .toString();
}

// Uses an English locale so amounts always show a dot and two decimals whatever the system locale
// is; for example, 12.5 shows as "12.50".
QString money(double v)
{
    return QLocale(QLocale::English).toString(v, 'f', 2);
}

}  // namespace

// With an empty context the form has no line list or order counter from an opener, so the main
// constructor points the context at the form's own members.
TfrmSalesd2::TfrmSalesd2(int Tag, QWidget* parent) : TfrmSalesd2(Tag, DocLineContext{}, parent) {}

TfrmSalesd2::TfrmSalesd2(int Tag, const DocLineContext& Context, QWidget* parent)
    : ui::LineDetailForm(parent), ctx_(Context)
{
    setObjectName(QStringLiteral("frmSalesd2"));
    // An unrecognised tag falls back to a sales invoice shown for display (see the mode below). A
    // recognised tag whose kind is empty means an item-to-invoice row.
    const std::optional<LineKindAndMode> lk = LineKindOfTag(Tag);
    kind_ = lk ? lk->kind : std::optional<DocKind>(K::SalesInvoice);
    // A line without a kind is an item to invoice, a row of its own table.
    setRecordTables({kind_ ? QString::fromLatin1(KindInfo(*kind_).lineTable) : QStringLiteral("item2inv")});
    // Pointing the context at members when the opener supplies none lets startLine dereference
    // nextLineOrder without any null check.
    if (!ctx_.lines) ctx_.lines = &ownLines_;
    if (!ctx_.nextLineOrder) ctx_.nextLineOrder = &ownNextLineOrder_;
    const LineMode lmode = lk ? lk->mode : LineMode::Display;
    note_ = kind_ && IsNoteKind(*kind_);
    // The help filter is the kind's tax-type letter, and 'S' for an item to invoice. The
    // destructor clears it.
    HelpFilter = QString(QLatin1Char(kind_ ? KindInfo(*kind_).taxType : 'S'));
    setCloseQuestion(QStringLiteral("One or more fields have been updated. Are you sure you want to discard the changes?"));

    build();
    applyVisibility();
    if (kind_) {
        setLines(&lineList());
    } else {
        // An item to invoice is one row of its own table.
        db::Query& items = dtaQry3->qryItem2inv;
        // When changing or displaying, the row comes from the current record of the shared
        // item-to-invoice query, if that query is open and positioned.
        if (lmode != LineMode::Add && items.active() && items.recNo() > 0)
            itemRecord_ = items.fieldByName(QStringLiteral("record")).asInteger();
        // An item to invoice is a list of exactly one row; when adding, the position is -1 rather
        // than 0.
        setLineList([] { return 1; }, lmode == LineMode::Add ? -1 : 0);
    }
    const ui::FormMode mode = lmode == LineMode::Add      ? ui::FormMode::Adding
                              : lmode == LineMode::Change ? ui::FormMode::Changing
                                                          : ui::FormMode::Displaying;
    // Refreshing is offered only when an existing sales invoice line is being changed.
    chkRefresh->setVisible(kind_ == K::SalesInvoice && mode == ui::FormMode::Changing);
    lblAvail->setMinimumWidth(120);
    lblUms->setMinimumWidth(50);
    lblName->setMinimumWidth(180);
    resize(600, 560);
    updateCaption();
    // The checks run after start() so labels such as names and tax descriptions are filled for the
    // shown line. The change flags are then reset, so these automatic updates do not trigger the
    // discard question set above.
    start(mode);
    if (mode != ui::FormMode::Displaying) {
        if (note_) {
            checkField(edtInvno);
            checkField(datInvdate);
        }
        if (!kind_) {
            checkField(edtArpcode);
            checkField(datDate);
        }
        checkField(edtCode);
        checkField(edtTaxcode);
        checkField(edtGlcode);
        edtCode->setFocus();
    } else {
        // In display mode nothing can be edited, so focus goes to the cancel button.
        cancelButton()->setFocus();
    }
    setFieldsChanged(false);
    DetailFieldsChanged = false;
}

TfrmSalesd2::~TfrmSalesd2()
{
    // Clears the tax-type filter set in the constructor.
    HelpFilter.clear();
}

// Creates every widget, lays them out and registers the fields with their checks and F2 look-ups.
// Labels are created with object names because applyVisibility and applyManualCalc find them with
// findChild.
void TfrmSalesd2::build()
{
    auto named = [](QWidget* w, const char* n) { w->setObjectName(QLatin1String(n)); };
    edtCode = new ui::CodeEdit(this);
    named(edtCode, "edtCode");
    edtCode->setUpperCase(true);
    edtCode->setMaxLength(20);
    lblName = new QLabel(this);
    named(lblName, "lblName");
    lblUms = new QLabel(this);
    named(lblUms, "lblUms");
    lblAvail = new QLabel(QStringLiteral("0.00"), this);
    named(lblAvail, "lblAvail");
    edtMaindesc = new QLineEdit(this);
    named(edtMaindesc, "edtMaindesc");
    edtMaindesc->setMaxLength(50);
    chkEditdesc = new QCheckBox(QStringLiteral("&Edit Desc."), this);
    named(chkEditdesc, "chkEditdesc");
    lblDesctab = new QLabel(QStringLiteral("Tab to exit"), this);
    named(lblDesctab, "lblDesctab");
    lblDesctab->setVisible(false);
    memAdddesc = new QPlainTextEdit(this);
    named(memAdddesc, "memAdddesc");
    memAdddesc->setEnabled(false);
    memAdddesc->setTabChangesFocus(true);
    memAdddesc->setFixedHeight(56);
    edtQty = new ui::NumberEdit(this, 4);
    named(edtQty, "edtQty");
    edtUnitp = new ui::NumberEdit(this, 4);
    named(edtUnitp, "edtUnitp");
    edtDiscprct = new ui::MoneyEdit(this);
    named(edtDiscprct, "edtDiscprct");
    edtDiscamt = new ui::MoneyEdit(this);
    named(edtDiscamt, "edtDiscamt");
    lblCdisc = new QLabel(QStringLiteral("0.00"), this);
    named(lblCdisc, "lblCdisc");
    edtGross = new ui::MoneyEdit(this);
    named(edtGross, "edtGross");
    edtTaxcode = new ui::CodeEdit(this);
    named(edtTaxcode, "edtTaxcode");
    edtTaxcode->setUpperCase(true);
    lblTaxdesc = new QLabel(this);
    named(lblTaxdesc, "lblTaxdesc");
    edtTaxamt = new ui::MoneyEdit(this);
    named(edtTaxamt, "edtTaxamt");
    edtNet = new ui::MoneyEdit(this);
    named(edtNet, "edtNet");
    edtNet->setReadOnly(true);
    edtNet->setFocusPolicy(Qt::NoFocus);
    edtGlcode = new ui::CodeEdit(this);
    named(edtGlcode, "edtGlcode");
    edtGlcode->setUpperCase(true);
    lblGlname = new QLabel(this);
    named(lblGlname, "lblGlname");
    chkMancalc = new QCheckBox(QStringLiteral("Man. Calc."), this);
    named(chkMancalc, "chkMancalc");
    datExpdate = new ui::DateEdit(this);
    named(datExpdate, "datExpdate");
    edtInvno = new ui::CodeEdit(this);
    named(edtInvno, "edtInvno");
    edtInvno->setMaxLength(20);
    datInvdate = new ui::DateEdit(this);
    named(datInvdate, "datInvdate");
    cmdInv = new QPushButton(QStringLiteral("L&ookup Invoice"), this);
    named(cmdInv, "cmdInv");
    edtRemarks = new QLineEdit(this);
    named(edtRemarks, "edtRemarks");
    edtRemarks->setMaxLength(50);
    cmdForex = new QPushButton(QStringLiteral("Fore&x Amts"), this);
    named(cmdForex, "cmdForex");
    spdCheck = new QPushButton(QStringLiteral("Price Chec&k"), this);
    named(spdCheck, "spdCheck");
    spdCheck->setToolTip(QStringLiteral("Perform price check for stock item"));
    chkRefresh = new QCheckBox(QStringLiteral("&Refresh even if invoice already printed and given out"), this);
    named(chkRefresh, "chkRefresh");

    edtArpcode = new ui::CodeEdit(this);
    named(edtArpcode, "edtArpcode");
    edtArpcode->setUpperCase(true);
    edtArpcode->setMaxLength(10);
    lblArpname = new QLabel(this);
    named(lblArpname, "lblArpname");
    datDate = new ui::DateEdit(this);
    named(datDate, "datDate");
    edtRef = new QLineEdit(this);
    named(edtRef, "edtRef");
    edtRef->setMaxLength(20);
    chkRecurring = new QCheckBox(QStringLiteral("&Recurring:"), this);
    named(chkRecurring, "chkRecurring");
    chkDnote = new QCheckBox(QStringLiteral("Issue Deliver&y Note"), this);
    named(chkDnote, "chkDnote");
    chkConsol = new QCheckBox(QStringLiteral("C&onsolidate For Inv."), this);
    named(chkConsol, "chkConsol");
    auto* grpHeader = new QGroupBox(QStringLiteral("Header"), this);
    grpHeader->setObjectName(QStringLiteral("grpHeader"));
    auto* hform = new QFormLayout(grpHeader);
    auto* debtorRow = new QHBoxLayout;
    debtorRow->addWidget(edtArpcode);
    debtorRow->addWidget(lblArpname, 1);
    auto* lblDebtor = new QLabel(QStringLiteral("De&btor (F2):"), this);
    lblDebtor->setBuddy(edtArpcode);
    hform->addRow(lblDebtor, debtorRow);
    auto* lblDate = new QLabel(QStringLiteral("D&ate:"), this);
    lblDate->setBuddy(datDate);
    hform->addRow(lblDate, datDate);
    auto* lblRef = new QLabel(QStringLiteral("Re&ference:"), this);
    lblRef->setBuddy(edtRef);
    hform->addRow(lblRef, edtRef);
    auto* switches = new QHBoxLayout;
    switches->addWidget(chkRecurring);
    switches->addWidget(chkDnote);
    switches->addWidget(chkConsol);
    hform->addRow(QString(), switches);
    // The debtor, date and reference header is used only for an item-to-invoice row. Document
    // lines take these values from their document.
    grpHeader->setVisible(!kind_);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // Each row's label gets its own object name, and applyVisibility hides the label and the field
    // together by that name.
    auto row = [&](const QString& caption, QWidget* field, const char* labelName) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(labelName));
        l->setBuddy(field);
        form->addRow(l, field);
    };
    auto* invRow = new QHBoxLayout;
    invRow->addWidget(edtInvno);
    invRow->addWidget(new QLabel(QStringLiteral("Date:"), this));
    invRow->addWidget(datInvdate);
    invRow->addWidget(cmdInv);
    // The invoice number, date and button share one named panel, so applyVisibility can hide the
    // whole row for kinds that are not notes.
    auto* invHolder = new QWidget(this);
    invHolder->setObjectName(QStringLiteral("pnlInvoice"));
    invHolder->setLayout(invRow);
    invRow->setContentsMargins(0, 0, 0, 0);
    row(QStringLiteral("&Invoice No. (F2):"), invHolder, "lblInvno");
    row(QStringLiteral("Remar&ks:"), edtRemarks, "lblRemarks");
    auto* codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->addWidget(edtCode);
    codeRow->addWidget(lblName, 1);
    codeRow->addWidget(lblUms);
    auto* codeHolder = new QWidget(this);
    codeHolder->setLayout(codeRow);
    row(QStringLiteral("&Stock Code (F2):"), codeHolder, "lblCode");
    row(QStringLiteral("Available:"), lblAvail, "lblAvailCaption");
    row(QStringLiteral("&Main Desc.:"), edtMaindesc, "lblMaindesc");
    auto* descRow = new QVBoxLayout;
    descRow->setContentsMargins(0, 0, 0, 0);
    descRow->setSpacing(2);
    auto* editRow = new QHBoxLayout;
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->addWidget(chkEditdesc);
    editRow->addWidget(lblDesctab);
    editRow->addStretch();
    descRow->addLayout(editRow);
    descRow->addWidget(memAdddesc);
    auto* descHolder = new QWidget(this);
    descHolder->setLayout(descRow);
    // The memo sits right under its box, however tall the row is made.
    descHolder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row(QStringLiteral("Doc. Desc.:"), descHolder, "lblAdddesc");
    row(QStringLiteral("&Quantity:"), edtQty, "lblQty");
    row(QStringLiteral("&Unit Price:"), edtUnitp, "lblUnitp");
    row(QStringLiteral("Disc. &%:"), edtDiscprct, "lblDiscprct");
    row(QStringLiteral("&Disc. Amt.:"), edtDiscamt, "lblDiscamt");
    row(QStringLiteral("Disc. In Effect:"), lblCdisc, "lblCdiscCaption");
    row(QStringLiteral("Gross Amount:"), edtGross, "lblGross");
    row(QStringLiteral("&Tax Code (F2):"), edtTaxcode, "lblTaxcode");
    row(QString(), lblTaxdesc, "lblTaxdescCaption");
    row(QStringLiteral("GST Amount:"), edtTaxamt, "lblTaxamt");
    row(QStringLiteral("Net Amount:"), edtNet, "lblNet");
    row(QStringLiteral("&GL Code (F2):"), edtGlcode, "lblGlcode");
    row(QString(), lblGlname, "lblGlnameCaption");
    row(QStringLiteral("E&xpires:"), datExpdate, "lblExpdate");
    form->addRow(QString(), chkMancalc);
    form->addRow(QString(), chkRefresh);

    // Foreign amounts and price check are added to the form's standard button row.
    const ui::DetailButtons buttons = ui::MakeDetailButtons(this, false, {cmdForex, spdCheck});
    setNavigator(buttons.navigator);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(grpHeader);
    outer->addLayout(form);
    outer->addLayout(buttons.row);

    // Each check returns an empty string when the field passes, or the message to show.
    addField(edtArpcode, [this] { return checkDebtor(); });
    addField(datDate, [this] { return checkItemDate(); });
    addField(edtRef);
    addField(chkRecurring);
    addField(chkDnote);
    addField(chkConsol);
    setLookup(edtArpcode, [this] { edtArpcode->setText(ui::lookupCode(9800000, edtArpcode->text())); });

    // The invoice a note's line corrects; other kinds have none.
    addField(edtInvno, [this] {
        // Only a note needs an invoice number, date and remarks. For other kinds these fields are
        // hidden and always pass.
        return note_ && edtInvno->text().trimmed().isEmpty() ? QStringLiteral("Field cannot be blank") : QString();
    });
    addField(datInvdate, [this] {
        return note_ && !datInvdate->date().isValid() ? QStringLiteral("Date cannot be blank") : QString();
    });
    addField(edtRemarks, [this] {
        return note_ && edtRemarks->text().trimmed().isEmpty() ? QStringLiteral("Field cannot be blank") : QString();
    });
    addField(edtCode, [this] { return checkCode(); });
    // Both descriptions are required for every kind. showStockItem fills them from the item, or
    // with "Unknown Code".
    addField(edtMaindesc, [this] { return edtMaindesc->text().trimmed().isEmpty() ? QStringLiteral("Field cannot be blank") : QString(); });
    addField(memAdddesc, [this] {
        return memAdddesc->toPlainText().trimmed().isEmpty() ? QStringLiteral("Field cannot be blank") : QString();
    });
    // The description opens for typing only with its tick box.
    setFieldAdvice(memAdddesc, QStringLiteral("Tick \"Edit Desc.\" to type it."));
    addField(edtQty, [this] { return checkAmount(edtQty); });
    addField(edtUnitp, [this] { return checkAmount(edtUnitp); });
    addField(edtDiscprct, [this] { return checkAmount(edtDiscprct); });
    addField(edtDiscamt, [this] { return checkAmount(edtDiscamt); });
    addField(edtGross, [this] { return checkAmount(edtGross); });
    addField(edtTaxcode, [this] { return checkTaxCode(); });
    addField(edtTaxamt, [this] { return checkAmount(edtTaxamt); });
    addField(edtGlcode, [this] { return checkGlCode(); });
    addField(datExpdate);
    addField(chkMancalc);

    setLookup(edtCode, [this] { edtCode->setText(ui::lookupCode(9800100, edtCode->text())); });
    setLookup(edtTaxcode, [this] { edtTaxcode->setText(ui::lookupCode(9000255, edtTaxcode->text())); });
    setLookup(edtGlcode, [this] { edtGlcode->setText(ui::lookupCode(9000155, edtGlcode->text())); });
    // Lists invoices from the debtors' side for debtor kinds, and from the creditors' side for
    // creditor kinds and item-to-invoice rows. Only a newly chosen, non-empty number taken while
    // editing goes on to takeInvoice, which fills in the date and the invoice line. Cancelling, or
    // choosing the same number again, changes nothing else.
    setLookup(edtInvno, [this] {
        const bool debtors = kind_ && !IsCreditorKind(*kind_);
        const QString before = edtInvno->text();
        offerPartyToLookups();
        edtInvno->setText(ui::lookupCode(debtors ? 9000355 : 9000360, before));
        if (editing() && !edtInvno->text().trimmed().isEmpty() && edtInvno->text() != before) takeInvoice();
    });
    // Ticking the box enables the memo, shows the "Tab to exit" hint and moves focus into the
    // memo.
    connect(chkEditdesc, &QCheckBox::toggled, this, [this](bool on) {
        memAdddesc->setEnabled(on);
        lblDesctab->setVisible(on);
        if (on) memAdddesc->setFocus();
    });
    // The description is edited only while the box is ticked: leaving the
    // memo unticks it, which disables the memo again.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == memAdddesc && now != memAdddesc && chkEditdesc->isChecked()) chkEditdesc->setChecked(false);
    });
    connect(chkMancalc, &QCheckBox::toggled, this, [this] { applyManualCalc(); });
    connect(cmdInv, &QPushButton::clicked, this, [this] { lookupInvoice(); });
    connect(spdCheck, &QPushButton::clicked, this, [this] { priceCheck(); });
    connect(cmdForex, &QPushButton::clicked, this, [this] { forex(); });
    // The invoice look-up needs an item, so its button stays disabled while the code is empty.
    connect(edtCode, &QLineEdit::textChanged, this, [this](const QString& t) { cmdInv->setEnabled(!t.isEmpty()); });
}

// Shows or hides labels and fields by kind and by the GST setting. A comparison with an empty kind
// is false, so an item-to-invoice row shows discounts (since it is not a consignment) but shows no
// availability, expiry date, manual calculation, forex or price check.
void TfrmSalesd2::applyVisibility()
{
    const bool gst = Settings[slot::GstOn].toBool();
    const std::optional<K> k = kind_;
    auto show = [this](const char* label, QWidget* field, bool on) {
        if (QWidget* l = findChild<QWidget*>(QLatin1String(label))) l->setVisible(on);
        if (field) field->setVisible(on);
    };
    show("lblInvno", findChild<QWidget*>(QStringLiteral("pnlInvoice")), note_);
    show("lblRemarks", edtRemarks, note_);
    show("lblAvailCaption", lblAvail, k == K::SalesInvoice || k == K::Quotation || k == K::Consignment);
    show("lblExpdate", datExpdate, k == K::ApInvoice || k == K::ArCreditNote || k == K::ApCreditNote);
    const bool disc = k != K::Consignment;
    show("lblDiscprct", edtDiscprct, disc);
    show("lblDiscamt", edtDiscamt, disc);
    show("lblCdiscCaption", lblCdisc, disc);
    show("lblTaxcode", edtTaxcode, gst);
    show("lblTaxdescCaption", lblTaxdesc, gst);
    show("lblTaxamt", edtTaxamt, gst);
    // Manual calculation is offered only for creditor invoices and notes. applyManualCalc counts
    // the box as ticked only while it is visible.
    chkMancalc->setVisible(k == K::ApInvoice || k == K::ApCreditNote || k == K::ApDebitNote);
    cmdForex->setVisible(gst && (k == K::SalesInvoice || k == K::ApInvoice || k == K::Consignment));
    spdCheck->setVisible(k == K::SalesInvoice || k == K::Quotation || k == K::PurchaseOrder || k == K::Consignment);
    // Runs last, because the read-only state of gross and GST depends on the visibility just set.
    applyManualCalc();
}

void TfrmSalesd2::updateCaption()
{
    if (!kind_) {
        setTitle(QStringLiteral("Items To Invoice"));
        return;
    }

    setTitle(QString::fromLatin1(KindInfo(*kind_).lineCaptionText) + QStringLiteral(" Details"));
}

bool TfrmSalesd2::editing() const
{
    return mode() != ui::FormMode::Displaying;
}

// Prepares a blank line for adding. When adding a second or later line to a document that is not a
// note, the previous line's stock code stays, so the same item can be entered repeatedly.
void TfrmSalesd2::startLine()
{
    const QString keep = edtCode->text();
    const bool keepCode = mode() == ui::FormMode::Adding && !note_ && lineNo_ > 1;
    line_ = DocLine{};
    line_.record = -999;
    line_.ordrec = *ctx_.nextLineOrder;
    line_.adddesc = QStringLiteral("Unknown Code");
    line_.qty = 1;
    const std::optional<K> k = kind_;
    // The default tax comes from the sales or purchase preference. Note kinds get no preference
    // default here.
    if (!k || k == K::SalesInvoice || k == K::Quotation || k == K::Consignment)
        line_.taxrecno = preferInt("defsaletaxrecno");
    else if (k == K::ApInvoice || k == K::PurchaseOrder)
        line_.taxrecno = preferInt("defpurtaxrecno");
    // The default GL account follows the kind. An AR credit note uses sales returns, an AP debit
    // note uses purchase returns, other creditor kinds use purchases, and everything else,
    // including item-to-invoice rows, uses sales.
    if (k == K::ArCreditNote)
        line_.glrecno = preferInt("defsalesretn");
    else if (k == K::ApDebitNote)
        line_.glrecno = preferInt("defpurchasesretn");
    else if (k && IsCreditorKind(*k))
        line_.glrecno = preferInt("defpurchases");
    else
        line_.glrecno = preferInt("defsales");
    if (k == K::ArCreditNote) line_.remarks = QStringLiteral("Sales Return");
    if (k == K::ArDebitNote) line_.remarks = QStringLiteral("Sales Adjustment");
    if (k == K::ApDebitNote) line_.remarks = QStringLiteral("Purchase Return");
    if (k == K::ApCreditNote) line_.remarks = QStringLiteral("Purchase Adjustment");
    *ctx_.nextLineOrder = line_.ordrec + 5;
    loadedFromInvoice_ = false;
    // A new item-to-invoice row starts on the program date, with delivery note and consolidation
    // ticked and recurring not ticked.
    if (!kind_) {
        itemRecord_ = 0;
        edtArpcode->clear();
        lblArpname->clear();
        datDate->setDate(ProgramDate);
        edtRef->clear();
        chkRecurring->setChecked(false);
        chkDnote->setChecked(true);
        chkConsol->setChecked(true);
    }

    edtCode->setText(keepCode ? keep : QString());
    // Recording the kept code as the previous code lets checkCode treat it as unchanged. Only the
    // descriptions that were just cleared are then filled from the item, and no price is looked up
    // again.
    previousCode_ = edtCode->text();
    lblName->clear();
    edtMaindesc->clear();
    memAdddesc->setPlainText(line_.adddesc);
    edtInvno->clear();
    datInvdate->setDate(QDate());
    edtRemarks->setText(line_.remarks);
    datExpdate->setDate(QDate());
    chkMancalc->setChecked(false);
    edtTaxcode->setText(codeOf("taxcode", "code", line_.taxrecno));
    edtGlcode->setText(codeOf("glac", "glcode", line_.glrecno));
    showAmounts();
    updateCaption();
    // For the first line, the constructor runs these checks after start(). Later lines rerun them
    // here, then reset the detail change flag so a blank new line does not count as edited.
    if (lineNo_ > 1) {
        checkField(edtCode);
        checkField(edtTaxcode);
        checkField(edtGlcode);
        // The kept item's own account, as when it was typed.
        if (keepCode) applyItemAccount(stkrecno_);
        if (note_) {
            checkField(edtInvno);
            checkField(datInvdate);
        }
        DetailFieldsChanged = false;
        edtCode->setFocus();
    }
}

// Loads the line to show, either from the current row of the line list or from the item-to-invoice
// row. For that row it also keeps the row as read, which storeItem hands to the save and from
// which it carries over the invoiced flag.
void TfrmSalesd2::showLine()
{
    if (!kind_) {
        const ItemToInvoice it = ReadItemToInvoice(itemRecord_);
        itemAsRead_ = itemRecord_ > 0 ? cdata::readRow(QStringLiteral("item2inv"), itemRecord_) : QVariantMap();
        line_ = it.line;
        edtArpcode->setText(codeOf("ardata", "arpcode", it.arprecno));
        lblArpname->setText(codeOf("ardata", "arpname", it.arprecno));
        datDate->setDate(it.date);
        edtRef->setText(it.ref);
        chkRecurring->setChecked(it.recurring);
        chkDnote->setChecked(it.dnote);
        chkConsol->setChecked(it.consol);
    } else {
        line_ = ReadLine(lineList());
    }
    edtCode->setText(codeOf("stokdat", "code", line_.stkrecno));
    previousCode_ = edtCode->text();
    edtMaindesc->setText(line_.maindesc);
    memAdddesc->setPlainText(line_.adddesc);
    edtInvno->setText(line_.invno);
    datInvdate->setDate(line_.invdate);
    edtRemarks->setText(line_.remarks);
    datExpdate->setDate(line_.expdate);
    edtTaxcode->setText(codeOf("taxcode", "code", line_.taxrecno));
    edtGlcode->setText(codeOf("glac", "glcode", line_.glrecno));
    lblGlname->setText(codeOf("glac", "glname", line_.glrecno));
    chkMancalc->setChecked(line_.mancalc);
    // Restores the tax rate and description, so later recalculations use the rate of the shown
    // line's tax code.
    const TaxCodeCheck t = CheckLineTaxCode(edtTaxcode->text(), 'S', 0, true);
    taxRate_ = t.rate;
    lblTaxdesc->setText(t.desc);
    showStockItem(false);
    RecalcLine(line_, Settings[slot::GstOn].toBool(), taxRate_, false);
    showAmounts();
}

// Writes line_ to the amount fields. The "discount in effect" label shows the computed discount
// only when a percentage is used without an amount. For example, 10% with an amount of 0 and a
// computed discount of 5 shows "5.00"; any discount amount above 0 shows "0.00".
void TfrmSalesd2::showAmounts()
{
    edtQty->setValue(line_.qty);
    edtUnitp->setValue(line_.unitp);
    edtDiscprct->setValue(line_.discprct);
    edtDiscamt->setValue(line_.discamt);
    edtGross->setValue(line_.grossamt);
    edtTaxamt->setValue(line_.taxamt);
    edtNet->setValue(line_.total);
    lblCdisc->setText(line_.discamt <= 0 && line_.discprct > 0 ? money(line_.cdiscamt) : QStringLiteral("0.00"));
}

// Gross and GST are taken from the fields only under manual calculation. Otherwise RecalcLine
// works them out, and the displayed values are ignored.
void TfrmSalesd2::readAmounts()
{
    line_.qty = ParseAmount(edtQty->text());
    line_.unitp = ParseAmount(edtUnitp->text());
    line_.discprct = ParseAmount(edtDiscprct->text());
    line_.discamt = ParseAmount(edtDiscamt->text());
    line_.mancalc = chkMancalc->isChecked();
    if (line_.mancalc) {
        line_.grossamt = ParseAmount(edtGross->text());
        line_.taxamt = ParseAmount(edtTaxamt->text());
    }
}

// Always refreshes the name, unit and quantity-on-hand labels, with "Unknown Code" and "0.00" when
// no item has this code. The descriptions change only while editing, and then only when they are
// empty, still "Unknown Code", or Refresh is set. This keeps a description the user typed.
void TfrmSalesd2::showStockItem(bool Refresh)
{
    const db::Result r = cdata::select(
        QStringLiteral("select name, ums, qtyonhand, fulldesc from stokdat where code=:cCode"), {{"cCode", edtCode->text()}});
    const bool found = !r.rows.isEmpty();
    lblName->setText(found ? r.value(0, QStringLiteral("name")).toString() : QStringLiteral("Unknown Code"));
    lblUms->setText(found ? r.value(0, QStringLiteral("ums")).toString() : QString());
    lblAvail->setText(found ? money(r.value(0, QStringLiteral("qtyonhand")).toDouble()) : QStringLiteral("0.00"));
    if (!editing()) return;
    const QString unknown = QStringLiteral("Unknown Code");
    if (edtMaindesc->text().trimmed().isEmpty() || edtMaindesc->text() == unknown || Refresh)
        edtMaindesc->setText(found ? r.value(0, QStringLiteral("name")).toString() : unknown);
    if (memAdddesc->toPlainText().trimmed().isEmpty() || memAdddesc->toPlainText() == unknown || Refresh)
        memAdddesc->setPlainText(found ? r.value(0, QStringLiteral("fulldesc")).toString() : unknown);
}

// Under manual calculation, gross and GST become editable and focusable, and their captions gain
// access keys and lose bold. Otherwise they are read-only computed values. The line is then reread
// and recalculated so the amounts match the new mode.
void TfrmSalesd2::applyManualCalc()
{
    const bool manual = chkMancalc->isVisible() && chkMancalc->isChecked();
    for (ui::MoneyEdit* e : {edtGross, edtTaxamt}) {
        e->setReadOnly(!manual || !editing());
        e->setFocusPolicy(manual ? Qt::StrongFocus : Qt::NoFocus);
    }
    auto caption = [this](const char* name, const QString& text, bool bold) {
        if (auto* l = findChild<QLabel*>(QLatin1String(name))) {
            l->setText(text);
            QFont f = l->font();
            f.setBold(bold);
            l->setFont(f);
        }
    };
    caption("lblGross", manual ? QStringLiteral("Gross &Amount:") : QStringLiteral("Gross Amount:"), !manual);
    caption("lblTaxamt", manual ? QStringLiteral("&GST Amount:") : QStringLiteral("GST Amount:"), !manual);
    readAmounts();
    RecalcLine(line_, Settings[slot::GstOn].toBool(), taxRate_, editing());
    showAmounts();
}

// Prices the item for the context's party, salesman and date. In display mode it returns before
// the line changes. The show and read step puts the price into the fields and reads it back, so
// line_ holds what the fields show before the recalculation.
void TfrmSalesd2::lookupPrice()
{
    const LinePrice p = LookupPrice(ctx_.party, edtCode->text(), ctx_.salesman, ctx_.date);
    if (!editing()) return;
    line_.unitp = p.unitp;
    line_.discamt = p.discamt;
    line_.discprct = p.discprct;
    showAmounts();
    readAmounts();
    RecalcLine(line_, Settings[slot::GstOn].toBool(), taxRate_);
    showAmounts();
}

// Runs each time the code field is left and again on save. An empty code clears the item and
// fails. A barcode is replaced by the item's code and refreshes the descriptions. The item's
// record and non-stock flag are kept even when the check fails, because later checks and look-ups
// use them.
QString TfrmSalesd2::checkCode()
{
    const QString text = edtCode->text().trimmed();
    const bool changed = text != previousCode_;
    const bool adding = mode() == ui::FormMode::Adding;
    // The item's descriptions replace the line's only when the code changes:
    // the save checks every field again, and a description the user typed
    // for this line must reach the document (empty ones are filled anyway).
    showStockItem(changed && !loadedFromInvoice_);
    cmdInv->setEnabled(!text.isEmpty());
    if (text.isEmpty()) {
        stkrecno_ = 0;
        return QStringLiteral("Field cannot be blank");
    }
    const StockFind f = FindStockItem(text);
    if (f.byBarcode) {
        edtCode->setText(f.code);
        showStockItem(true);
    }
    stkrecno_ = f.record;
    nonstock_ = f.nonstock;
    // An item-to-invoice row, which has no kind, is checked by the quotation rules.
    QString m = CheckLineStockCode(kind_.value_or(K::Quotation), text, f, ctx_.fromCsn);
    // Whether the tax code, and separately the price, are refreshed depends on the kind, on
    // whether a line is being added and on whether the code changed. With GST on, the item's
    // purchase tax is used for creditor invoices and notes, and its sales tax otherwise. With GST
    // off, the tax code is cleared.
    if (m.isEmpty() && LineRefreshesTaxCode(kind_, adding, changed)) {
        if (LineLooksUpPrice(kind_, adding, changed)) lookupPrice();
        if (Settings[slot::GstOn].toBool()) {
            const bool purchase = kind_ == K::ApInvoice || kind_ == K::ApCreditNote || kind_ == K::ApDebitNote;
            const int tax = cdata::scalar(QStringLiteral("select %1 from stokdat where record=:nRecord")
                                              .arg(purchase ? QStringLiteral("purtaxrecno") : QStringLiteral("taxrecno")),
                                          {{"nRecord", f.record}})
                                .toInt();
            edtTaxcode->setText(codeOf("taxcode", "code", tax));
        } else {
            edtTaxcode->clear();
        }
        checkField(edtTaxcode);
        applyItemAccount(f.record);
    }
    // A note's line on an invoice already named takes that invoice's line
    // (price, quantity, tax) as Lookup Invoice would.
    if (m.isEmpty() && note_ && adding && changed && !loadedFromInvoice_ && !edtInvno->text().trimmed().isEmpty() &&
        f.record > 0)
        takeInvoiceLine();
    if (m.isEmpty() && kind_ == K::Consignment)
        m = CheckConsignmentDuplicate(deliveryItems(), f.record, adding ? -1 : editedLine());
    // Recording the trimmed code here makes the save's second run of this check see the code as
    // unchanged, so it does not overwrite descriptions or look up the price again.
    previousCode_ = edtCode->text().trimmed();
    return m;
}

// Needs a document that is not a note and a real item.
void TfrmSalesd2::applyItemAccount(int StockRecNo)
{
    // An item with a sales (or purchase) account of its own posts there
    // rather than to the preference's default account.
    if (!kind_ || note_ || StockRecNo <= 0) return;
    const int gl = cdata::scalar(QStringLiteral("select %1 from stokdat where record=:nRecord")
                                     .arg(IsCreditorKind(*kind_) ? QStringLiteral("purrecno") : QStringLiteral("salerecno")),
                                 {{"nRecord", StockRecNo}})
                       .toInt();
    // The item's account is used only when it points at an existing account with a code. Otherwise
    // the line keeps its default account.
    if (gl <= 0 || codeOf("glac", "glcode", gl).isEmpty()) return;
    line_.glrecno = gl;
    edtGlcode->setText(codeOf("glac", "glcode", gl));
    checkField(edtGlcode);
}

// Validates one amount field, then always reads all amounts, recalculates and redisplays, so every
// field leave brings the totals up to date. Gross and GST are checked only under manual
// calculation; otherwise they pass unchecked because they are computed.
QString TfrmSalesd2::checkAmount(QWidget* Field)
{
    const double v = ParseAmount(static_cast<QLineEdit*>(Field)->text());
    QString m;
    if (Field == edtQty || Field == edtGross) {
        if (Field == edtGross && !(chkMancalc->isVisible() && chkMancalc->isChecked())) return {};
        m = CheckQuantity(v);
    } else if (Field == edtUnitp) {
        m = CheckUnitPrice(kind_, nonstock_, v);
    } else if (Field == edtDiscprct || Field == edtDiscamt) {
        m = CheckLineDiscount(v);
        // A discount percentage and a discount amount are exclusive. For example, typing 10 in
        // Disc. % resets Disc. Amt. to 0, and typing an amount resets the percentage.
        if (m.isEmpty() && v > 0) (Field == edtDiscamt ? edtDiscprct : edtDiscamt)->setValue(0);
    } else if (Field == edtTaxamt) {
        if (!(chkMancalc->isVisible() && chkMancalc->isChecked())) return {};
        readAmounts();
        m = CheckLineGst(v, line_.grossamt, nonstock_, edtTaxcode->text().trimmed().isEmpty(), ctx_.headerTax);
    }
    readAmounts();
    RecalcLine(line_, Settings[slot::GstOn].toBool(), taxRate_, editing());
    showAmounts();
    return m;
}

// An empty tax code passes with a rate of 0, and while editing it also zeroes the line's GST
// before recalculating.
QString TfrmSalesd2::checkTaxCode()
{
    const QString code = edtTaxcode->text().trimmed();
    if (code.isEmpty()) {
        taxRate_ = 0;
        lblTaxdesc->clear();
        if (editing()) line_.taxamt = 0;
        readAmounts();
        RecalcLine(line_, Settings[slot::GstOn].toBool(), taxRate_, editing());
        showAmounts();
        return {};
    }
    // Checks the code against the kind's tax type, or 'S' for an item-to-invoice row. The
    // description is shown even when the check returns a message.
    const char type = kind_ ? KindInfo(*kind_).taxType : 'S';
    const TaxCodeCheck t = CheckLineTaxCode(code, type, ctx_.headerTaxRecNo, !kind_);
    taxRate_ = t.rate;
    readAmounts();
    RecalcLine(line_, Settings[slot::GstOn].toBool(), taxRate_, editing());
    showAmounts();
    lblTaxdesc->setText(t.desc);
    return t.message;
}

// Shows the account's name, and returns the check's message.
QString TfrmSalesd2::checkGlCode()
{
    const GlCodeCheck g = CheckLineGlCode(edtGlcode->text().trimmed());
    lblGlname->setText(g.name);
    return g.message;
}

// Works only once both an item and a party are known. Otherwise it just moves focus to the invoice
// number.
void TfrmSalesd2::lookupInvoice()
{
    if (stkrecno_ > 0 && ctx_.party > 0) {
        // The look-up lists the party's invoices holding the item, from the
        // debtors' or the creditors' side as the note's word says; the word
        // is the look-up's only while it is open.
        offerPartyToLookups();
        Settings[slot::StockRecNo] = stkrecno_;
        Settings[slot::PriceCheckCode] = edtCode->text();
        HelpSelection.clear();
        QString chosen;
        {
            const QVariant opener = Settings[slot::ModeWord];
            // The scope guard restores the opener's mode word when the block ends, even if the
            // look-up throws.
            const auto putBack = qScopeGuard([&opener] { Settings[slot::ModeWord] = opener; });
            Settings[slot::ModeWord] = noteWord();
            chosen = ui::lookupCode(9000375, QString());
        }
        if (!chosen.isEmpty()) {
            edtInvno->setText(chosen);
            checkField(edtInvno);
            // The look-up leaves the chosen invoice's date in a setting, and it is taken from
            // there.
            datInvdate->setDate(Settings[slot::LookupText].toDate());
            checkField(datInvdate);
            // Repaints are held off while the line is refilled field by field.
            setUpdatesEnabled(false);
            loadFromInvoiceLine();
            setUpdatesEnabled(true);
            // Marks the line as taken from an invoice, so checkCode no longer overwrites its
            // descriptions or takes the invoice line again.
            loadedFromInvoice_ = true;
        }
    }
    edtInvno->setFocus();
}

// Copies the line for the same item from the invoice with this number: sales lines for debtor
// kinds and creditor invoice lines otherwise. Nothing happens unless the form shows a note with an
// invoice number. A note always has a kind, so reading the kind is safe here.
void TfrmSalesd2::loadFromInvoiceLine()
{
    if (!note_ || edtInvno->text().trimmed().isEmpty()) return;
    const bool debtors = !IsCreditorKind(*kind_);
    const QString lines = debtors ? QStringLiteral("salesdet") : QStringLiteral("apinv2");
    const QString headers = debtors ? QStringLiteral("sales") : QStringLiteral("apinv");
    const int r = cdata::scalar(QStringLiteral("select record from %1 where stkrecno=:nStkrecno and salerecno in "
                                               "(select record from %2 where invno=:cInvno)")
                                    .arg(lines, headers),
                                {{"nStkrecno", stkrecno_}, {"cInvno", edtInvno->text().trimmed()}})
                      .toInt();
    // When the invoice has such a line, its descriptions, amounts and tax are copied, and the tax
    // code is checked again to restore the rate.
    if (r > 0) {
        const db::Result row = cdata::select(QStringLiteral("select * from %1 where record=:nRecord").arg(lines), {{"nRecord", r}});
        auto v = [&](const char* f) { return row.value(0, QLatin1String(f)); };
        line_.maindesc = v("maindesc").toString();
        line_.adddesc = v("adddesc").toString();
        line_.qty = v("qty").toDouble();
        line_.unitp = v("unitp").toDouble();
        line_.grossamt = v("grossamt").toDouble();
        line_.discprct = v("discprct").toDouble();
        line_.discamt = v("discamt").toDouble();
        line_.cdiscamt = v("cdiscamt").toDouble();
        line_.taxrecno = v("taxrecno").toInt();
        line_.taxamt = v("taxamt").toDouble();
        line_.total = v("total").toDouble();
        edtMaindesc->setText(line_.maindesc);
        memAdddesc->setPlainText(line_.adddesc);
        showAmounts();
        edtTaxcode->setText(codeOf("taxcode", "code", line_.taxrecno));
        checkField(edtTaxcode);
    } else {
        // When the invoice has no such line, the account falls back to the item's own account, and
        // then to the kind's default. For example, an AR credit note whose item has no sales
        // account posts to sales returns.
        int gl = cdata::scalar(QStringLiteral("select %1 from stokdat where record=:nRecord")
                                   .arg(debtors ? QStringLiteral("salerecno") : QStringLiteral("purrecno")),
                               {{"nRecord", stkrecno_}})
                     .toInt();
        if (gl <= 0) {
            const K k = *kind_;
            gl = preferInt(k == K::ArCreditNote   ? "defsalesretn"
                           : k == K::ArDebitNote  ? "defsales"
                           : k == K::ApCreditNote ? "defpurchases"
                                                  : "defpurchasesretn");
        }
        line_.glrecno = gl;
    }
    edtGlcode->setText(codeOf("glac", "glcode", line_.glrecno));
    lblGlname->setText(codeOf("glac", "glname", line_.glrecno));
}

// Takes the invoice's date, and then its line when the item is known. Ordering by
// (arprecno=:nParty) desc puts the party's own invoices first. So if two invoices share a number,
// for parties 7 and 9, a note for party 9 gets party 9's date; otherwise the lowest record wins.
void TfrmSalesd2::takeInvoice()
{
    const bool debtors = !IsCreditorKind(*kind_);
    const db::Result r = cdata::select(
        QStringLiteral("select date from %1 where invno=:cInvno order by (arprecno=:nParty) desc, record")
            .arg(debtors ? QStringLiteral("sales") : QStringLiteral("apinv")),
        {{"cInvno", edtInvno->text().trimmed()}, {"nParty", ctx_.party}});
    if (!r.rows.isEmpty()) {
        datInvdate->setDate(r.value(0, QStringLiteral("date")).toDate());
        checkField(datInvdate);
    }
    checkField(edtInvno);
    if (stkrecno_ > 0) takeInvoiceLine();
}

void TfrmSalesd2::takeInvoiceLine()
{
    setUpdatesEnabled(false);
    loadFromInvoiceLine();
    setUpdatesEnabled(true);
    loadedFromInvoice_ = true;
}

// Offers earlier prices of the item. A chosen price sets the unit price, and "all" also sets
// quantity and discounts.
void TfrmSalesd2::priceCheck()
{
    // Earlier prices of the item: from quotations for a quotation, orders
    // for an order, else the opener's own documents.
    const QString source = kind_ == K::Quotation       ? QStringLiteral("QT")
                           : kind_ == K::PurchaseOrder ? QStringLiteral("PO")
                           : note_                     ? noteWord()
                                                       : Settings[slot::ModeWord].toString();
    TfrmPricechk::Choice c;
    OpenHanded(QStringLiteral("TfrmPricechk"), std::nullopt, [&] {
        auto check = std::make_unique<TfrmPricechk>(edtCode->text(), source, this);
        // The dialog's choice is stored when it finishes. If nothing was chosen, neither flag is
        // set and the line stays as it was.
        connect(check.get(), &QDialog::finished, this, [&c, p = check.get()] { c = p->choice(); });
        return check;
    });
    if (!c.all && !c.unitPrice) return;
    edtUnitp->setValue(c.unitp);
    if (c.all) {
        edtQty->setValue(c.qty);
        edtDiscprct->setValue(c.discprct);
        edtDiscamt->setValue(c.discamt);
    }
    // Rerunning the checks recalculates the line. Through checkAmount, the percentage is checked
    // first, so if both discounts above zero are taken, for example 5% and 2.00, the amount is
    // reset to 0 and the percentage applies. The line is then marked changed, so closing asks
    // before discarding it.
    for (QWidget* f : std::initializer_list<QWidget*>{edtQty, edtUnitp, edtDiscprct, edtDiscamt}) checkField(f);
    setFieldsChanged(true);
}

// Opens the foreign-amount window on line_ with a tag built from the kind and mode. While editing,
// focus then moves to the tax code if it can take input, otherwise to the GL code.
void TfrmSalesd2::forex()
{
    const int tag = LineTag(kind_.value_or(K::SalesInvoice), mode() == ui::FormMode::Adding     ? LineMode::Add
                                                             : mode() == ui::FormMode::Changing ? LineMode::Change
                                                                                                : LineMode::Display);
    OpenHanded(QStringLiteral("TfrmForex"), tag, [&] { return std::make_unique<TfrmForex>(tag, line_, this); });
    if (!editing()) return;
    if (edtTaxcode->isVisible() && edtTaxcode->isEnabled())
        edtTaxcode->setFocus();
    else
        edtGlcode->setFocus();
}

// An item-to-invoice row is saved to its own table at once. A document line only goes into the
// document's line list.
bool TfrmSalesd2::storeLine()
{
    if (!kind_) return storeItem();
    // The engine's word, and the line stays in the form to be saved again.
    return storeInto(lineList(), StoreFailure::EngineText);
}

// Only valid when the form has a kind.
QString TfrmSalesd2::noteWord() const
{
    return QString::fromLatin1(KindInfo(*kind_).tranType).toLower();
}

// Hands the line's party to the invoice look-ups through a shared setting.
void TfrmSalesd2::offerPartyToLookups() const
{
    Settings[slot::DocPartyRecNo] = ctx_.party;
}

// Saves the item-to-invoice row. The party is resolved from the typed debtor code, and the row as
// read is passed along for a changed row. On failure it shows the message, moves focus to the
// debtor and returns false, so what was typed stays in the form.
bool TfrmSalesd2::storeItem()
{
    gatherLine();
    ItemToInvoice it;
    it.record = itemRecord_;
    it.arprecno = CheckDocumentParty(K::SalesInvoice, edtArpcode->text().trimmed()).record;
    it.date = datDate->date();
    it.ref = edtRef->text();
    it.recurring = chkRecurring->isChecked();
    it.dnote = chkDnote->isChecked();
    it.consol = chkConsol->isChecked();
    it.line = line_;
    // The window does not edit the invoiced flag: a changed item keeps it.
    if (it.record > 0) it.invoiced = itemAsRead_.value(QStringLiteral("invoiced")).toBool();
    QString notDurable;
    try {
        notDurable = SaveItemToInvoice(it, it.record > 0 ? itemAsRead_ : QVariantMap());
    } catch (const db::Error& e) {
        // A change another workstation made meanwhile to the same field is
        // not written over; what was typed stays.
        if (e.code() == db::ErrRecordChanged)
            ShowSaveFailure(SaveResultOf(std::current_exception(), QStringLiteral("SaveItemToInvoice")), QString());
        else
            ui::showWarning(QString::fromUtf8(e.what()));
        edtArpcode->setFocus();
        return false;
    } catch (const std::exception& e) {
        ui::showWarning(QString::fromUtf8(e.what()));
        edtArpcode->setFocus();
        return false;
    }
    // Keeps the record held in the item after the save, so the form refers to the stored row from
    // then on.
    itemRecord_ = it.record;
    ShowSaved(notDurable);
    return true;
}

// Only an item-to-invoice row has its own debtor. The debtor's record and salesman go into the
// context, where price and invoice look-ups read them. An unknown debtor leaves the salesman at 0.
QString TfrmSalesd2::checkDebtor()
{
    if (kind_) return {};
    const PartyCheck c = CheckDocumentParty(K::SalesInvoice, edtArpcode->text().trimmed());
    lblArpname->setText(codeOf("ardata", "arpname", c.record));
    ctx_.party = c.record;
    // The item is priced for the debtor's own salesman.
    ctx_.salesman =
        c.record > 0 ? cdata::scalar(QStringLiteral("select arpsprecno from ardata where record=:nRecord"), {{"nRecord", c.record}}).toInt()
                     : 0;
    return c.message;
}

QString TfrmSalesd2::checkItemDate()
{
    if (kind_) return {};
    // An empty date becomes the program date. The context date is used for pricing, and the GST
    // lock is checked only when the entry date itself passes.
    if (!datDate->date().isValid()) datDate->setDate(ProgramDate);
    ctx_.date = datDate->date();
    const QString m = CheckEntryDate(datDate->date());
    return m.isEmpty() ? CheckGstLock(datDate->date()) : m;
}

void TfrmSalesd2::writeFields(db::DataSet& Line)
{
    gatherLine();
    WriteLine(Line, line_);
}

// Used by the consignment duplicate check. It returns an empty list when the line list is not open
// or has no item column.
QVector<int> TfrmSalesd2::deliveryItems() const
{
    // The delivery's lines as its window holds them: those stored, less any
    // deleted there, and those added by any opening of this form, saved or
    // not. The document's save writes exactly these.
    QVector<int> items;
    db::DataSet& list = lineList();
    const db::Field* stock = list.active() ? list.findField(QStringLiteral("stkrecno")) : nullptr;
    if (!stock) return items;
    const int rows = list.recordCount();
    for (int p = 0; p < rows; ++p) items << list.recordAt(p).value(stock->index()).toInt();
    return items;
}

// Builds the line to save from the widgets. The line is recalculated only when an amount, or the
// manual calculation setting, differs from line_, so an untouched line keeps its stored amounts.
void TfrmSalesd2::gatherLine()
{
    // The amounts were taken in as each field was left; what is typed in a
    // field not yet left is taken now, and only then is the line worked out
    // again.
    bool changed = SyncAmountFields(line_, {edtQty->text(), edtUnitp->text(), edtDiscprct->text(), edtDiscamt->text()});
    if (chkMancalc->isChecked() != line_.mancalc) {
        line_.mancalc = chkMancalc->isChecked();
        changed = true;
    }
    if (line_.mancalc) {
        const double gross = ParseAmount(edtGross->text()), tax = ParseAmount(edtTaxamt->text());
        changed = changed || gross != line_.grossamt || tax != line_.taxamt;
        line_.grossamt = gross;
        line_.taxamt = tax;
    }
    if (changed) RecalcLine(line_, Settings[slot::GstOn].toBool(), taxRate_);
    line_.code = edtCode->text().trimmed();
    // The item, tax and account records are resolved again from the codes as typed. An empty tax
    // code gives tax record 0.
    line_.stkrecno = FindStockItem(line_.code).record;
    line_.maindesc = edtMaindesc->text();
    line_.adddesc = memAdddesc->toPlainText();
    line_.taxrecno = edtTaxcode->text().trimmed().isEmpty()
                         ? 0
                         : CheckLineTaxCode(edtTaxcode->text().trimmed(), 'S', 0, true).record;
    line_.glrecno = CheckLineGlCode(edtGlcode->text().trimmed()).record;
    line_.expdate = datExpdate->date();
    // With GST off, the line is saved without tax and recalculated that way, whatever the fields
    // show.
    if (!Settings[slot::GstOn].toBool()) {
        line_.taxrecno = 0;
        line_.taxamt = 0;
        RecalcLine(line_, false, 0);
    }
    // Invoice number, date and remarks are taken from the fields only for notes. Other kinds keep
    // the values startLine or showLine put in line_.
    if (note_) {
        line_.invno = edtInvno->text().trimmed();
        line_.invdate = datInvdate->date();
        line_.remarks = edtRemarks->text();
    }
}

// Focus starts on the debtor for an item to invoice, on the invoice number for a note, and on the
// stock code otherwise.
QWidget* TfrmSalesd2::firstField() const
{
    if (!kind_) return edtArpcode;
    return note_ ? static_cast<QWidget*>(edtInvno) : edtCode;
}

void TfrmSalesd2::lineStored()
{
    // Marks the document changed, since the line list now differs from the stored lines.
    FieldsChanged = true;
    // When adding, once the document holds 200 lines the form warns and closes after this save
    // instead of starting another line.
    if (mode() == ui::FormMode::Adding && lineCount() >= 200) {
        ui::showWarning(QStringLiteral("The maximum number of 200 body lines has been reached. This addition module will "
                                       "now close."));
        setCloseAfterSave(true);
        return;
    }
    // A line number above 1 makes startLine keep the code for kinds that are not notes, rerun the
    // checks and reset the change flag.
    ++lineNo_;
    if (note_) {
        edtCode->clear();
        lblName->clear();
    }
    edtTaxcode->clear();
    lblTaxdesc->clear();
}
