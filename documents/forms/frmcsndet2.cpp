/*
 * Enters or shows one line of a consignment document, working on the owning TfrmCsndet's lines
 * rather than on the database: showLine copies the edited line from workingLines(), the field
 * checks fill line_ from the stock and from existing consignment lines, and storeLine appends or
 * replaces it and refreshes the document's grid. Without a document, showLine and storeLine do
 * nothing and the duplicate check runs against an empty list. The mode comes from the kind's line
 * add and change codes, with creditors' sales only displayed.
 */
#include "documents/forms/frmcsndet2.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "documents/forms/frmcsndet.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
}  // namespace

// Opens the form with no owning document.
TfrmCsndet2::TfrmCsndet2(int Tag, QWidget* parent) : TfrmCsndet2(Tag, nullptr, parent) {}

TfrmCsndet2::TfrmCsndet2(int Tag, TfrmCsndet* Document, QWidget* parent)
    : ui::LineDetailForm(parent), doc_(Document), kind_(CsnKindOfTag(Tag).value_or(CsnKind::DebtorSale))
{
    setObjectName(S("frmCsndet2"));
    const CsnKindInfo& k = CsnKindInfoOf(kind_);
    // Only the kind's line table is named as the record table.
    setRecordTables({k.lines});
    edtCode = new ui::CodeEdit(this);
    edtCode->setUpperCase(true);
    edtCode->setMaxLength(20);
    edtCode->setObjectName(S("edtCode"));
    edtCsnno = new ui::CodeEdit(this);
    edtCsnno->setUpperCase(true);
    edtCsnno->setMaxLength(20);
    edtCsnno->setObjectName(S("edtCsnno"));
    // Both code fields are watched so that eventFilter can select their text on entry.
    edtCode->installEventFilter(this);
    edtCsnno->installEventFilter(this);
    lblDesc = new QLabel(this);
    lblDesc->setMinimumWidth(240);
    edtQty = new ui::NumberEdit(this, 2);
    edtQty->setObjectName(S("edtQty"));
    lblUms = new QLabel(this);
    lblUnitp = new QLabel(this);
    lblGross = new QLabel(this);
    lblTaxcode = new QLabel(this);
    lblTax = new QLabel(this);
    lblNet = new QLabel(this);
    lblGlcode = new QLabel(this);
    lblGlname = new QLabel(this);
    lblUms->setMinimumWidth(50);
    lblGlcode->setMinimumWidth(90);
    lblInvno = new QLabel(this);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdCancel = new QPushButton(S("Cancel"), this);

    auto* form = new QFormLayout;
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label(S("S&tock (F2):"), edtCode), edtCode);
    // The consignment number field is laid out and checked only when hasCsnNo() holds for this
    // kind.
    if (hasCsnNo()) {
        form->addRow(label(S("&CSN No. (F2):"), edtCsnno), edtCsnno);
    } else {
        edtCsnno->hide();
    }
    form->addRow(S("Stock Desc.:"), lblDesc);
    auto* qty = new QHBoxLayout;
    qty->addWidget(edtQty);
    qty->addWidget(lblUms);
    qty->addStretch();
    form->addRow(label(S("&Quantity:"), edtQty), qty);
    const bool sale = kind_ == CsnKind::DebtorSale;
    // Prices, tax, net amount and GL code are shown only for debtors' sales, whose quantity check
    // computes them.
    if (sale) {
        form->addRow(S("Unit Price:"), lblUnitp);
        form->addRow(S("Gross Amt.:"), lblGross);
        form->addRow(S("Tax Code:"), lblTaxcode);
        form->addRow(S("GST Amt.:"), lblTax);
        form->addRow(S("Net Amt.:"), lblNet);
        auto* gl = new QHBoxLayout;
        gl->addWidget(lblGlcode);
        gl->addWidget(lblGlname, 1);
        form->addRow(S("GL Code:"), gl);
    } else {
        for (QLabel* l : {lblUnitp, lblGross, lblTaxcode, lblTax, lblNet, lblGlcode, lblGlname}) l->hide();
    }
    // The invoice number is shown only on creditors' sales lines.
    if (kind_ == CsnKind::CreditorSale)
        form->addRow(S("Invoice No.:"), lblInvno);
    else
        lblInvno->hide();
    dbNav = ui::LayOutOverNavigatorRow(this, form, {cmdOK, cmdCancel});

    edtCode->setLookup([](const QString& typed) { return ui::lookupCode(9800100, typed); });
    setLookup(edtCode, [this] {
        const QString chosen = ui::lookupCode(9800100, edtCode->text());
        if (!chosen.isEmpty()) edtCode->setText(chosen);
        checkField(edtCode);
    });
    // Before the consignment lookup, the document's party record (0 without a document) and the
    // line's stock record are put into Settings; a chosen number is then checked like a typed one.
    setLookup(edtCsnno, [this, debtor = k.debtor] {
        Settings[slot::PartyRecNo] = doc_ ? doc_->header().arprecno : 0;
        Settings[slot::StockRecNo] = line_.stkrecno;
        const QString chosen = ui::lookupCode(debtor ? 9000380 : 9000410, edtCsnno->text());
        if (!chosen.isEmpty()) edtCsnno->setText(chosen);
        checkField(edtCsnno);
    });
    addField(edtCode, [this] { return checkStock(); });
    if (hasCsnNo()) addField(edtCsnno, [this] { return checkCsnNo(); });
    addField(edtQty, [this] { return checkQty(); });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setChangeLevel(ui::FormLevel::Detail);
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { edtCode->setFocus(); });

    const QString word = kind_ == CsnKind::CreditorReceipt ? S("Receipt") : k.isReturn() ? S("Return") : S("Sale");
    setTitle((k.debtor ? S("Debtor") : S("Creditor")) + S(" Consignment ") + word + S(" Details"));
    if (doc_) {
        // The line list counts the document's working lines and starts at its current line.
        setLineList([this] { return static_cast<int>(doc_->workingLines().size()); }, doc_->currentLine());
    }
    setNavigator(dbNav);
    // modeOfTag reads the Tag against the kind's line codes; creditors' sales are started for
    // display whatever it returns, while the checks below still follow it.
    const ui::FormMode mode = modeOfTag(Tag, k.lineAdd, k.lineChange);
    start(kind_ == CsnKind::CreditorSale ? ui::FormMode::Displaying : mode);
    // A line being added or changed has its quantity checked at once, and its consignment number
    // too for debtors' sales and returns and creditors' returns.
    if (mode != ui::FormMode::Displaying) {
        if (kind_ == CsnKind::DebtorSale || kind_ == CsnKind::DebtorReturn || kind_ == CsnKind::CreditorReturn)
            checkField(edtCsnno);
        checkField(edtQty);
    }
    setFieldsChanged(false);
    // Debtors' sales need the taller window for their amount rows.
    resize(480, sale ? 380 : 230);
    edtCode->setFocus();
}

void TfrmCsndet2::startLine()
{
    line_ = CsnLine();
    // A new line gets a temporary negative record below the document's count: with the session
    // counter at -1 and 3 working lines it is -1 - 3 - 1 = -5, and with a non-negative counter it
    // is -1.
    line_.record = SessionTempRecNo < 0 ? SessionTempRecNo - (doc_ ? doc_->workingLines().size() : 0) - 1 : -1;
    // New lines start at a quantity of 1.
    line_.qty = 1.0;
    edtCode->clear();
    edtCsnno->clear();
    lblDesc->clear();
    lblUms->clear();
    edtQty->setValue(1.0);
    showAmounts();
}

void TfrmCsndet2::showLine()
{
    if (!doc_) return;
    // value() yields a default line when editedLine() lies outside the list.
    line_ = doc_->workingLines().value(editedLine());
    edtCode->setText(line_.code);
    edtCsnno->setText(line_.csnno);
    lblDesc->setText(line_.maindesc);
    // The unit of measure is looked up from the line's stock record.
    lblUms->setText(CsnStockOfRecord(line_.stkrecno).ums);
    edtQty->setValue(line_.qty);
    lblInvno->setText(line_.invno);
    showAmounts();
}

void TfrmCsndet2::showAmounts()
{
    lblUnitp->setText(FormatFloat(S("#,0.0000"), line_.unitp));
    lblGross->setText(FormatFloat(kMoney, line_.grossamt));
    lblTaxcode->setText(TaxCodeText(line_.taxrecno));
    lblTax->setText(FormatFloat(kMoney, line_.taxamt));
    lblNet->setText(FormatFloat(kMoney, line_.total));
    QString code, name;
    // The GL code and name for the line's GL record are read into the two locals.
    GlCodeAndName(line_.glrecno, code, name);
    lblGlcode->setText(code);
    lblGlname->setText(name);
}

QString TfrmCsndet2::checkStock()
{
    const CsnKindInfo& k = CsnKindInfoOf(kind_);
    const QString code = edtCode->text().trimmed();
    if (code.isEmpty()) return S("Code cannot be blank");
    const CsnStock s = FindCsnStock(code);
    if (s.record <= 0) return S("Code is not valid");
    line_.stkrecno = s.record;
    line_.code = s.code;
    lblUms->setText(s.ums);
    // Creditors' receipts and returns take the description from the stock and accept only creditor
    // consignment items; the description is shown even when the item is refused.
    if (kind_ == CsnKind::CreditorReceipt || kind_ == CsnKind::CreditorReturn) {
        line_.maindesc = s.name;
        lblDesc->setText(s.name);
        if (!s.iscsnc) return S("Code is not a creditor consignment item");
    }
    const QString csnno = edtCsnno->text().trimmed();
    // With a consignment number already typed, the stock is matched to a consignment line of the
    // document's party, whose values are copied into line_.
    if (hasCsnNo() && !csnno.isEmpty()) {
        const std::optional<CsnLine> found =
            FindConsignmentLine(kind_, doc_ ? doc_->header().arprecno : 0, s.record, csnno);
        if (!found) return S("Code not found in any consignment for the ") + k.partyWord();
        CopyConsignmentLine(kind_, *found, line_);
        lblDesc->setText(line_.maindesc);
        showAmounts();
    }
    // The duplicate test includes the consignment only when one was used above.
    return duplicateOf(hasCsnNo() && !csnno.isEmpty());
}

QString TfrmCsndet2::checkCsnNo()
{
    const CsnKindInfo& k = CsnKindInfoOf(kind_);
    const QString csnno = edtCsnno->text().trimmed();
    if (csnno.isEmpty()) return S("Field cannot be blank");
    const QString code = edtCode->text().trimmed();
    // With a stock code typed, the whole consignment line is copied and the code is set again from
    // the stock afterwards; with none, only the consignment's record and number are kept until the
    // stock is checked.
    if (!code.isEmpty()) {
        const CsnStock s = FindCsnStock(code);
        const std::optional<CsnLine> found =
            FindConsignmentLine(kind_, doc_ ? doc_->header().arprecno : 0, s.record, csnno);
        if (!found) return S("Consignment for stock code not found for the ") + k.partyWord();
        CopyConsignmentLine(kind_, *found, line_);
        line_.code = s.code;
        lblDesc->setText(line_.maindesc);
        showAmounts();
    } else {
        const int rec = ConsignmentRecordOfNumber(kind_, csnno);
        if (rec <= 0) return S("Consignment number is not valid");
        line_.csnrecno = rec;
        line_.csnno = csnno;
    }
    return duplicateOf(true);
}

QString TfrmCsndet2::duplicateOf(bool WithCsn) const
{
    // Against the document's lines as its window holds them: those stored,
    // less any deleted there, and those added by any opening of this form.
    // The document's save writes exactly these.
    static const QVector<CsnLine> none;
    return CsnDuplicateLine(doc_ ? doc_->workingLines() : none, line_.stkrecno, line_.csnrecno, WithCsn,
                            mode() == ui::FormMode::Adding ? -1 : editedLine());
}

QString TfrmCsndet2::checkQty()
{
    // A blank quantity becomes 1 before parsing; zero and negative quantities are refused.
    if (edtQty->text().trimmed().isEmpty()) edtQty->setValue(1.0);
    const double q = ParseAmount(edtQty->text());
    if (q <= 0) return S("Amount must be more than 0.00");
    line_.qty = q;
    // Only debtors' sales carry amounts, recomputed from the quantity and the rate of the line's
    // tax code.
    if (kind_ == CsnKind::DebtorSale) {
        ComputeCsnSaleLineAmounts(line_, TaxRateOf(line_.taxrecno));
        showAmounts();
    }
    return QString();
}

bool TfrmCsndet2::storeLine()
{
    if (!doc_) return false;
    QVector<CsnLine>& lines = doc_->workingLines();
    // Adding appends line_; changing overwrites the edited index, and an index outside the list
    // stores nothing yet still reports success.
    if (mode() == ui::FormMode::Adding)
        lines.append(line_);
    else if (editedLine() >= 0 && editedLine() < lines.size())
        lines[editedLine()] = line_;
    // The document is marked changed and its grid refilled; nothing reaches the database until the
    // document itself is saved.
    doc_->setFieldsChanged(true);
    doc_->refillLines();
    return true;
}

QWidget* TfrmCsndet2::firstField() const { return edtCode; }

bool TfrmCsndet2::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the stock or consignment number field of a new line selects
    // its text, however the focus came there, so typing replaces it.
    const bool handled = ui::LineDetailForm::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn && mode() == ui::FormMode::Adding &&
        (watched == edtCode || watched == edtCsnno)) {
        QLineEdit* edit = static_cast<QLineEdit*>(watched);
        // After the edit's own focus handling, which may place the caret.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    return handled;
}
