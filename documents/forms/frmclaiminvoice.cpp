/*
 * Two forms work on one warranty-claim invoice. The invoice form loads a ClaimInvoice and the
 * snapshot of how it was read, shows its header fields, and shows its lines in a model it rebuilds
 * from the invoice's line vector. For a line operation it opens the line form modally and hands it
 * a pointer to that vector, the row's index and the party, salesman and date for price lookups;
 * the line form writes the edited line straight into the vector. Saving sends the header fields
 * and lines to SaveClaimInvoice along with the snapshot. AddClaimInvoiceVariant routes
 * claim-invoice tags of a registered window name to the invoice form.
 */
#include "documents/forms/frmclaiminvoice.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "documents/documentcalc.h"
#include "documents/documentchecks.h"
#include "documents/forms/notinlistcodes.h"
#include "platform/db/error.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/remarksmemo.h"
#include "services/companydata.h"
#include "services/formats.h"
#include "services/saveoutcome.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
using Op = ui::LineListEditor::Operation;

// Handed to the line editor together with the message shown when an add would go past it.
constexpr int MaxLines = 200;

// Builds a lookup code field and caps its length.
ui::CodeEdit* codeEdit(QWidget* parent, const char* name, int lookup, int maxLength)
{
    ui::CodeEdit* e = ui::LookupCodeEdit(parent, name, lookup);
    e->setMaxLength(maxLength);
    return e;
}

QString glCodeOf(int Record)
{
    // What the query gives back, as text, so a record with no GL account shows an empty code.
    return cdata::scalar(S("select glcode from glac where record=:nRecord"), {{S("nRecord"), Record}}).toString();
}
QString glNameOf(const QString& Code)
{
    return cdata::scalar(S("select glname from glac where glcode=:cCode"), {{S("cCode"), Code}}).toString();
}

QStandardItem* amountItem(double Value, const char* Picture = "###,##0.00")
{
    auto* item = new QStandardItem(FormatFloat(QString::fromUtf8(Picture), Value));
    // The raw number is kept under Qt::UserRole next to the formatted text.
    item->setData(Value, Qt::UserRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}
}  // namespace

// ---------------------------------------------------------------- line form

TfrmClaimInvoiceLine::TfrmClaimInvoiceLine(ui::FormMode Mode, QVector<ClaimInvoiceLine>* Lines, int Index,
                                           const DocLineContext& Context, QWidget* parent)
    : ui::DetailForm(parent), lines_(Lines), index_(Index), context_(Context)
{
    setObjectName(S("frmSalesd2"));
    setTitle(S("Warranty Claim Invoice Details"));
    edtCode = codeEdit(this, "edtCode", 9800100, 20);
    lblName = new ui::NameLabel(this, 240);
    edtGlcode = codeEdit(this, "edtGlcode", 9000155, 20);
    lblGlname = new ui::NameLabel(this, 240);
    edtMaindesc = new QLineEdit(this);
    edtMaindesc->setObjectName(S("edtMaindesc"));
    edtMaindesc->setMaxLength(50);
    memAdddesc = new QPlainTextEdit(this);
    memAdddesc->setObjectName(S("memAdddesc"));
    memAdddesc->setMaximumHeight(70);
    edtQty = new ui::NumberEdit(this, 4);
    edtQty->setObjectName(S("edtQty"));
    edtQty->setMaximumWidth(140);
    edtUnitp = new ui::MoneyEdit(this);
    edtUnitp->setObjectName(S("edtUnitp"));
    edtUnitp->setMaximumWidth(140);
    edtDiscamt = new ui::MoneyEdit(this);
    edtDiscamt->setObjectName(S("edtDiscamt"));
    edtDiscamt->setMaximumWidth(140);
    edtDiscprct = new ui::MoneyEdit(this);
    edtDiscprct->setObjectName(S("edtDiscprct"));
    edtDiscprct->setMaximumWidth(140);
    edtTotal = new ui::MoneyEdit(this);
    edtTotal->setObjectName(S("edtTotal"));
    edtTotal->setReadOnly(true);
    edtTotal->setFocusPolicy(Qt::NoFocus);
    edtTotal->setMaximumWidth(140);

    auto* f = new QFormLayout;
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(edtCode);
    codeRow->addWidget(lblName, 1);
    f->addRow(ui::BuddyLabel(this, "&Stock Code (F2):", edtCode), codeRow);
    f->addRow(ui::BuddyLabel(this, "&Description:", edtMaindesc), edtMaindesc);
    f->addRow(ui::BuddyLabel(this, "Add. D&esc.:", memAdddesc), memAdddesc);
    auto* glRow = new QHBoxLayout;
    glRow->addWidget(edtGlcode);
    glRow->addWidget(lblGlname, 1);
    f->addRow(ui::BuddyLabel(this, "&GL Code (F2):", edtGlcode), glRow);
    f->addRow(ui::BuddyLabel(this, "&Quantity:", edtQty), edtQty);
    f->addRow(ui::BuddyLabel(this, "&Unit Price:", edtUnitp), edtUnitp);
    f->addRow(ui::BuddyLabel(this, "Disc. &Amt.:", edtDiscamt), edtDiscamt);
    f->addRow(ui::BuddyLabel(this, "Dis&c.%:", edtDiscprct), edtDiscprct);
    f->addRow(S("Total:"), edtTotal);
    const ui::DetailButtons buttons = ui::MakeDetailButtons(this, false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(buttons.row);

    addField(edtCode, [this] {
        const ClaimInvoiceItem item = CheckClaimInvoiceItem(edtCode->text());
        // changed compares with the code at the last check, so checking the same code again does
        // not look its price up again.
        const bool changed = edtCode->text().trimmed() != previousCode_;
        lblName->setText(item.name);
        if (item.record > 0) {
            if (item.code != edtCode->text()) edtCode->setText(item.code);
            // A new item brings its name, unless another description was typed.
            if (edtMaindesc->text().isEmpty() || edtMaindesc->text() == itemName_) edtMaindesc->setText(item.name);
            itemName_ = item.name;
        }
        // A line being added takes the debtor's price of a newly entered
        // item; an existing line keeps its price when its code changes.
        if (item.message.isEmpty() &&
            LineLooksUpPrice(DocKind::SalesInvoice, mode() == ui::FormMode::Adding, changed)) {
            const LinePrice p = LookupPrice(context_.party, item.code, context_.salesman, context_.date);
            edtUnitp->setValue(p.unitp);
            edtDiscamt->setValue(p.discamt);
            edtDiscprct->setValue(p.discprct);
        }
        previousCode_ = edtCode->text().trimmed();
        // The unit price is checked again because that check depends on the new item's nonstock
        // flag.
        checkField(edtUnitp);
        return item.message;
    });
    addField(edtMaindesc);
    addField(memAdddesc);
    addField(edtGlcode, [this] {
        lblGlname->setText(glNameOf(edtGlcode->text().trimmed()));
        return CheckClaimInvoiceGlCode(edtGlcode->text());
    });
    addField(edtQty, [this] {
        showTotal();
        return CheckQuantity(edtQty->value());
    });
    addField(edtUnitp, [this] {
        showTotal();
        return CheckUnitPrice(DocKind::SalesInvoice, CheckClaimInvoiceItem(edtCode->text()).nonstock,
                              edtUnitp->value());
    });
    addField(edtDiscamt, [this] {
        // Amount and percentage exclude each other: a positive discount amount clears the
        // percentage, and the next check does the reverse.
        if (edtDiscamt->value() > 0) edtDiscprct->setValue(0);
        showTotal();
        return CheckLineDiscount(edtDiscamt->value());
    });
    addField(edtDiscprct, [this] {
        if (edtDiscprct->value() > 0) edtDiscamt->setValue(0);
        showTotal();
        return CheckLineDiscount(edtDiscprct->value());
    });
    setSaveButton(buttons.ok);
    setCancelButton(buttons.cancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("wcbill2")});
    // When the form moves on to another record, it starts from a blank, freshly checked line that
    // counts as unchanged.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        showLine(ClaimInvoiceLine());
        recheckFields();
        setFieldsChanged(false);
        edtCode->setFocus();
    });

    ClaimInvoiceLine line;
    // A stored line is shown only when not adding and the index is inside the vector; otherwise
    // the form starts blank.
    if (Mode != ui::FormMode::Adding && lines_ && index_ >= 0 && index_ < lines_->size()) line = lines_->at(index_);
    setMode(Mode);
    showLine(line);
    // A displayed line is not checked, so its stored values stay as they are shown.
    if (Mode != ui::FormMode::Displaying) recheckFields();
    setFieldsChanged(false);
    edtCode->setFocus();
}

void TfrmClaimInvoiceLine::showLine(const ClaimInvoiceLine& Line)
{
    edtCode->setText(Line.code);
    previousCode_ = Line.code;
    const ClaimInvoiceItem item = CheckClaimInvoiceItem(Line.code);
    itemName_ = item.name;
    lblName->setText(item.name);
    edtMaindesc->setText(Line.maindesc);
    // Stored with CR LF line breaks, as the generation writes them.
    memAdddesc->setPlainText(QString(Line.adddesc).replace(S("\r\n"), S("\n")));
    edtGlcode->setText(Line.glrecno > 0 ? glCodeOf(Line.glrecno) : QString());
    lblGlname->setText(glNameOf(edtGlcode->text()));
    edtQty->setValue(Line.qty);
    edtUnitp->setValue(Line.unitp);
    edtDiscamt->setValue(Line.discamt);
    edtDiscprct->setValue(Line.discprct);
    showTotal();
}

ClaimInvoiceLine TfrmClaimInvoiceLine::lineFromFields() const
{
    ClaimInvoiceLine line;
    // When changing, the stored line is the starting point, so its members the form does not show
    // are kept. Adding and displaying start from a blank line.
    if (mode() == ui::FormMode::Changing && lines_ && index_ >= 0 && index_ < lines_->size()) line = lines_->at(index_);
    const ClaimInvoiceItem item = CheckClaimInvoiceItem(edtCode->text());
    line.stkrecno = item.record;
    line.code = item.code;
    // An unknown GL code gives 0 through toInt.
    line.glrecno =
        cdata::scalar(S("select record from glac where glcode=:cCode"), {{S("cCode"), edtGlcode->text().trimmed()}})
            .toInt();
    line.maindesc = edtMaindesc->text();
    line.adddesc = memAdddesc->toPlainText().replace(QLatin1Char('\n'), S("\r\n"));
    line.qty = edtQty->value();
    line.unitp = edtUnitp->value();
    line.discamt = edtDiscamt->value();
    line.discprct = edtDiscprct->value();
    // The line total, and whatever else RecalcClaimInvoiceLine derives, is worked out from the
    // fields just set.
    RecalcClaimInvoiceLine(line);
    return line;
}

void TfrmClaimInvoiceLine::showTotal()
{
    // The total is built from a whole line, GL lookup included, each time a price field is
    // checked.
    edtTotal->setValue(lineFromFields().total);
}

bool TfrmClaimInvoiceLine::cmdOKClick()
{
    // Without a vector nothing is saved. Changing a valid index replaces that line in place; every
    // other save appends.
    if (!lines_) return false;
    const ClaimInvoiceLine line = lineFromFields();
    if (mode() == ui::FormMode::Changing && index_ >= 0 && index_ < lines_->size())
        (*lines_)[index_] = line;
    else
        lines_->append(line);
    return true;
}

// ------------------------------------------------------------- invoice form

TfrmClaimInvoice::TfrmClaimInvoice(int Tag, QWidget* parent) : ui::DocumentForm(parent)
{
    setRecordTables({S("wcbill"), S("wcbill2")});
    setObjectName(S("frmSalesdet"));
    setTitle(S("Warranty Claim Invoices"));
    // Only the change tag edits. Every other tag only displays, and the form never adds an
    // invoice.
    const ui::FormMode mode = Tag == ChangeClaimInvoiceTag ? ui::FormMode::Changing : ui::FormMode::Displaying;

    edtArpcode = codeEdit(this, "edtArpcode", 9800000, 10);
    edtArpname = new QLineEdit(this);
    edtArpname->setObjectName(S("edtArpname"));
    edtArpname->setReadOnly(true);
    edtArpname->setFocusPolicy(Qt::NoFocus);
    edtArpname->setMinimumWidth(220);
    datDate = new ui::DateEdit(this);
    datDate->setObjectName(S("datDate"));
    datDate->setMaximumWidth(140);
    // Only Assign numbers a claim invoice.
    edtInvno = new QLineEdit(this);
    edtInvno->setObjectName(S("edtInvno"));
    edtInvno->setReadOnly(true);
    edtInvno->setFocusPolicy(Qt::NoFocus);
    edtInvno->setMaximumWidth(160);
    // The payment-type and salesman lists are opened if closed, before the combos are bound to
    // them.
    for (db::DataSet* q : {static_cast<db::DataSet*>(&dtaQry3->qryPaytype), static_cast<db::DataSet*>(&dtaQry3->qrySp)})
        if (!q->active()) q->open();
    cboPaytype = new ui::LookupCombo(this);
    cboPaytype->setObjectName(S("cboPaytype"));
    cboPaytype->setEditable(true);
    cboPaytype->setListSource(&dtaQry3->qryPaytype, S("record"), S("name"));
    edtPayref = new QLineEdit(this);
    edtPayref->setObjectName(S("edtPayref"));
    edtPayref->setMaxLength(20);
    edtOthrref = new QLineEdit(this);
    edtOthrref->setObjectName(S("edtOthrref"));
    edtOthrref->setMaxLength(30);
    cboSprecno = new ui::LookupCombo(this);
    cboSprecno->setObjectName(S("cboSprecno"));
    cboSprecno->setEditable(true);
    cboSprecno->setListSource(&dtaQry3->qrySp, S("record"), S("name"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(S("lblStatus"));
    lblStatus->hide();

    auto* grid = new QGridLayout;
    auto addRow = [this, grid](int row, int column, const char* caption, QWidget* field) {
        grid->addWidget(ui::BuddyLabel(this, caption, field), row, column);
        grid->addWidget(field, row, column + 1);
    };
    addRow(0, 0, "D&ebtor (F2):", edtArpcode);
    grid->addWidget(edtArpname, 0, 2, 1, 2);
    addRow(1, 0, "&Date:", datDate);
    addRow(2, 0, "&Invoice No.:", edtInvno);
    addRow(3, 0, "Pa&yment Type:", cboPaytype);
    addRow(1, 2, "Payment Re&f.:", edtPayref);
    addRow(2, 2, "Other Re&f.:", edtOthrref);
    addRow(3, 2, "&Salesman:", cboSprecno);
    grid->addWidget(lblStatus, 4, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    headerArea()->addLayout(grid);
    grpRemarks = new ui::RemarksMemo(this);
    grpRemarks->setObjectName(S("grpRemarks"));
    grpRemarks->setMaximumHeight(90);
    headerArea()->addWidget(grpRemarks);
    connect(grpRemarks->memo(), &QPlainTextEdit::textChanged, this, [this] {
        // Only typing counts as a change, so the text that load() puts in does not mark the form
        // changed.
        if (grpRemarks->memo()->hasFocus()) setFieldsChanged(true);
    });

    addField(edtArpcode, [this] {
        const ClaimInvoiceParty p = CheckClaimInvoiceParty(edtArpcode->text());
        edtArpname->setText(p.name);
        partyRecNo_ = p.record;
        return p.message;
    });
    addField(datDate, [this] {
        return CheckClaimInvoiceDate(datDate->date(), invoice_.lines);
    });
    addField(cboPaytype, [this] { return CheckSelection(cboPaytype->currentText()); });
    addField(edtPayref);
    addField(edtOthrref);
    addField(cboSprecno, [this] {
        salesmanRecNo_ = cboSprecno->keyValue().toInt();
        return CheckSelection(cboSprecno->currentText());
    });
    for (QComboBox* c : {cboPaytype, cboSprecno})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { checkField(c); });
    for (ui::LookupCombo* c : {cboPaytype, cboSprecno})
        connect(c, &ui::LookupCombo::notInList, this, [this, c](const QString& Text) {
            if (AddCodeNotInList(c, Text, c == cboPaytype))
                checkField(c);
            else
                c->setFocus();
        });

    // The fifth column shows the line's xdiscamt, not the discamt typed in the line form.
    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels(
        {S("Code"), S("Description"), S("Quantity"), S("Unit Price"), S("Disc.$"), S("Total")});
    ui::LineListEditor* ed = lines();
    ed->setModel(model_);
    const int widths[] = {90, 190, 80, 90, 70, 90};
    for (int c = 0; c < 6; ++c) ed->grid()->setColumnWidth(c, widths[c]);
    for (int c = 2; c < 6; ++c) {
        ed->grid()->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        ed->grid()->setFigureColumn(c, c == 2 ? S("###,##0.####") : S("###,##0.00"));
    }
    ed->grid()->setFooter(5, ui::Grid::Summary::Sum, S("###,##0.00"));
    ed->grid()->setMinimumHeight(160);
    ed->setMaxLines(MaxLines, S("The maximum number of body lines is 200"));
    // Lines without a stock item can be neither changed nor deleted.
    ed->setRowTest([this] {
        const int row = lines()->currentLine();
        return row >= 0 && row < invoice_.lines.size() && invoice_.lines[row].stkrecno > 0;
    });
    // The manager's change code has let the user in; the lines have no codes of their own.
    ed->setAccessCheck([](int) { return true; });
    ed->setOperation(Op::Add, 0, [this](int) { lineOperation(ui::FormMode::Adding); });
    ed->setOperation(Op::Change, 0, [this](int) { lineOperation(ui::FormMode::Changing); });
    ed->setOperation(Op::Display, 0, [this](int) { lineOperation(ui::FormMode::Displaying); });
    ed->setOperation(Op::Delete, 0, [this](int) { deleteLine(); });
    // Lines that carry a validation error are painted in the YellowOnBlack style.
    ed->grid()->setRowStyle([this](int row) -> QString {
        return row >= 0 && row < invoice_.lines.size() && !invoice_.lines[row].valerror.isEmpty() ? S("YellowOnBlack")
                                                                                                  : QString();
    });

    addTotal(S("Gross Amount"), S("edtGross"));
    addTotal(S("Net Amount"), S("edtNet"));
    setTotalsRoutine([this] {
        // The totals come from invoice_, not from the grid's model.
        const DocTotals t = ClaimInvoiceTotals(invoice_);
        return Totals{{t.gross, t.net}, true};
    });
    setCloseQuestion(S("One or more fields have been updated. Are you sure you want to discard the changes?"));
    setSaveRoutine(cdata::database(), [this] { return saveInvoice(); });
    connect(this, &ui::DetailForm::saved, this, [this] {
        // After a save, the global data-changed slot is raised and the browse table is refreshed,
        // so it shows the saved invoice.
        Settings[slot::DataChanged] = true;
        if (dtaMod && dtaMod->tblWcbill.active()) dtaMod->tblWcbill.refresh();
    });

    resize(760, 540);
    int record = 0;
    // The invoice opened is the browse table's current row, or record 0 when there is no active,
    // non-empty table.
    if (dtaMod && dtaMod->tblWcbill.active() && !dtaMod->tblWcbill.isEmpty())
        record = ui::CurrentRecordOf(dtaMod->tblWcbill);
    load(record);
    start(mode);
    if (mode == ui::FormMode::Displaying) {
        grpRemarks->setReadOnly(true);
        if (dtaMod && dtaMod->tblWcbill.active() && !Settings[slot::DrillDownOpen].toBool())
            navigator()->showRows(&dtaMod->tblWcbill, [this] {
                load(ui::CurrentRecordOf(dtaMod->tblWcbill));
                recalcTotals();
            });
        else
            navigator()->hide();
    } else {
        recheckFields();
    }
    setFieldsChanged(false);
    edtArpcode->setFocus();
}

void TfrmClaimInvoice::load(int Record)
{
    invoice_ = LoadClaimInvoice(Record);
    // The as-read snapshot is later handed to SaveClaimInvoice, and a db::ErrRecordChanged from
    // there is handled in saveInvoice.
    asRead_ = invoice_.record > 0 ? ReadClaimInvoiceAsRead(invoice_.record) : ClaimInvoiceAsRead();
    const ClaimInvoice& h = invoice_;
    edtArpcode->setText(h.arprecno > 0 ? cdata::scalar(S("select arpcode from ardata where record=:nRecord"),
                                                       {{S("nRecord"), h.arprecno}})
                                             .toString()
                                       : QString());
    const ClaimInvoiceParty p = CheckClaimInvoiceParty(edtArpcode->text());
    edtArpname->setText(h.arprecno < 1 ? S("???") : p.name);
    datDate->setDate(h.date);
    edtInvno->setText(h.invno);
    cboPaytype->setKeyValue(h.payrecno);
    edtPayref->setText(h.payref);
    edtOthrref->setText(h.othrref);
    cboSprecno->setKeyValue(h.sprecno);
    grpRemarks->setText(h.remarks);
    // What a line's price lookup goes by until the fields are checked.
    partyRecNo_ = h.arprecno;
    salesmanRecNo_ = h.sprecno;
    refreshLines();
    showStatus();
}

void TfrmClaimInvoice::showStatus()
{
    QString text;
    // A status is shown only when the browse table's current row is the invoice on screen;
    // otherwise the label is hidden.
    if (dtaMod && dtaMod->tblWcbill.active() && !dtaMod->tblWcbill.isEmpty() &&
        ui::CurrentRecordOf(dtaMod->tblWcbill) == invoice_.record)
        GetDocumentStatusText(dtaMod->tblWcbill, text);
    lblStatus->setText(S(" Status: ") + text);
    lblStatus->setVisible(!text.isEmpty());
}

void TfrmClaimInvoice::refreshLines()
{
    const int current = lines()->currentLine();
    model_->removeRows(0, model_->rowCount());
    for (const ClaimInvoiceLine& l : invoice_.lines) {
        QList<QStandardItem*> row;
        row << new QStandardItem(l.code) << new QStandardItem(l.maindesc) << amountItem(l.qty, "###,##0.####")
            << amountItem(l.unitp) << amountItem(l.xdiscamt) << amountItem(l.total);
        model_->appendRow(row);
    }
    // The current row is clamped into the new range: if the last of 5 lines (row 4) was deleted,
    // row 3 becomes current.
    if (model_->rowCount() > 0) lines()->setCurrentLine(qBound(0, current, model_->rowCount() - 1));
    recalcTotals();
}

DocLineContext TfrmClaimInvoice::lineContext() const
{
    DocLineContext c;
    c.party = partyRecNo_;
    c.salesman = salesmanRecNo_;
    c.date = datDate->date();
    return c;
}

void TfrmClaimInvoice::lineOperation(ui::FormMode Mode)
{
    // The line form edits invoice_.lines in place, so the line's index must stay valid while it is
    // open. Each save marks the invoice changed and redraws, and the redraw after exec also
    // catches the form's last state.
    TfrmClaimInvoiceLine form(Mode, &invoice_.lines, lines()->currentLine(), lineContext(), this);
    connect(&form, &ui::DetailForm::saved, this, [this] {
        setFieldsChanged(true);
        refreshLines();
    });
    form.exec();
    refreshLines();
    // A line that moves stock may shut the date, one taken away open it.
    checkField(datDate);
    lines()->grid()->setFocus();
}

void TfrmClaimInvoice::deleteLine()
{
    const int row = lines()->currentLine();
    if (row < 0 || row >= invoice_.lines.size()) return;
    if (!ui::askYesNo(S("Are you sure you want to delete this detail line?"), false, S("Confirm"))) return;
    invoice_.lines.removeAt(row);
    setFieldsChanged(true);
    refreshLines();
    // The date is checked again because it is checked against the lines.
    checkField(datDate);
}

bool TfrmClaimInvoice::saveInvoice()
{
    // The save works on a copy, and invoice_ takes it only after the commit, so a rolled-back save
    // leaves the form's invoice as it was.
    ClaimInvoice inv = invoice_;
    inv.arprecno = CheckClaimInvoiceParty(edtArpcode->text()).record;
    inv.date = datDate->date();
    inv.payrecno = cboPaytype->keyValue().toInt();
    inv.payref = edtPayref->text();
    inv.othrref = edtOthrref->text();
    inv.sprecno = cboSprecno->keyValue().toInt();
    inv.remarks = grpRemarks->text();
    try {
        SaveClaimInvoice(inv, windowTitle(), &asRead_);
    } catch (const db::Error& e) {
        // Any other database error is rethrown to the save routine.
        if (e.code() != db::ErrRecordChanged) throw;
        // Another workstation's change is not written over; what was typed
        // stays.
        ShowSaveFailure(SaveResultOf(std::current_exception(), S("SaveClaimInvoice")), QString());
        return false;
    }
    afterCommit([this, inv] { invoice_ = inv; });
    return true;
}

void TfrmClaimInvoice::saveFailed(std::exception_ptr failure)
{
    // The failure is reported with the form's save-failed message.
    ShowSaveFailure(failure, S("SaveClaimInvoice"), saveFailedMessage(), true);
}

void AddClaimInvoiceVariant(ui::WindowRegistry& Registry, const char* FormClass)
{
    const QString name = QString::fromLatin1(FormClass);
    // The opener already registered under the name is captured. Calls with no tag, or with a tag
    // that is not a claim-invoice tag, go to it, or are cancelled when there was none.
    ui::WindowOpener other = Registry.opener(name);
    Registry.add(name, [other](const ui::WindowRequest& r) {
        if (!r.tag || !IsClaimInvoiceTag(*r.tag)) return other ? other(r) : ui::ModalCancel;
        TfrmClaimInvoice form(*r.tag);
        // A caption in the request replaces the form's own title.
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec() == QDialog::Accepted ? ui::ModalOk : ui::ModalCancel;
    });
}
