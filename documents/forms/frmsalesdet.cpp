/*
 * Runs the entry window for one sales or purchase document: its header fields, its line list and
 * its totals. The constructor takes the kind and mode from the Tag, builds the header and line
 * widgets, opens the lines of the header's record (or of the session's temporary record when
 * adding), shows the header and hands the base form its totals and save routines. Each line is
 * added, changed or shown by a TfrmSalesd2 that gets a DocLineContext pointing at lines_ and
 * nextLineOrder_, so it works on this list directly; afterwards the totals are recalculated and
 * the date is checked again. Saving reads the header from the window once, writes it to the header
 * row, recalculates, and passes a DocumentSaveRequest to SaveDocument; in Change mode the header
 * and lines as first read go with it.
 */
#include "documents/forms/frmsalesdet.h"

#include "core/dtaqry3.h"
#include "database/companytabledefs.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/qrydefs.h"
#include "core/utils.h"
#include "documents/documentcalc.h"
#include "documents/documentchecks.h"
#include "documents/documentlines.h"
#include "documents/documentsave.h"
#include "documents/forms/documentdialogs.h"
#include "documents/forms/frmsalesd2.h"
#include "documents/forms/notinlistcodes.h"
#include "documents/forms/openhanded.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/fieldlimits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/remarksmemo.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/formats.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

using K = DocKind;
using Op = ui::LineListEditor::Operation;

// The first Signed By entry, with key 0; it is also the signing user sent for any kind that has no
// signer row.
const QString kManual = QStringLiteral("<Manual>");

// Turns the Latin-1 C strings of the document kinds' table into QStrings.
QString L1(const char* s)
{
    return QString::fromLatin1(s);
}

// A label that runs an action when clicked.
class ClickLabel : public QLabel {
public:
    // The pointing-hand cursor marks the label as clickable.
    ClickLabel(const QString& text, QWidget* parent, std::function<void()> clicked)
        : QLabel(text, parent), clicked_(std::move(clicked))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Only a left click runs the action; the base handler still sees every press.
        if (e->button() == Qt::LeftButton && clicked_) clicked_();
        QLabel::mousePressEvent(e);
    }

private:
    std::function<void()> clicked_;
};

// Opens the query only when it is closed, so a list that is already open keeps its current row.
void openIfClosed(db::DataSet& q)
{
    if (!q.active()) q.open();
}

// Reads the party's code from the kind's party table (debtors or creditors). A record of 0 or less
// returns an empty string without running a query.
QString partyCodeOf(DocKind Kind, int Record)
{
    if (Record <= 0) return {};
    return cdata::scalar(QStringLiteral("select arpcode from %1 where record=:nRecord").arg(L1(KindInfo(Kind).partyTable)),
                         {{"nRecord", Record}})
        .toString();
}

// The label left of a widget in a grid layout row, for hiding both.
void setRowVisible(QWidget* label, QWidget* field, bool visible)
{
    // Either widget may be null, for instance when findChild finds no label of that name; a null
    // one is skipped.
    if (label) label->setVisible(visible);
    if (field) field->setVisible(visible);
}

}  // namespace

TfrmSalesdet::TfrmSalesdet(int Tag, db::DataSet* Header, QWidget* parent) : ui::DocumentForm(parent)
{
    setObjectName(QStringLiteral("frmSalesdet"));
    // Every reset of the open list reapplies the column formats, so each reopen in openLines gets
    // them again.
    lines_.setDatabaseName(QueryModuleDatabase);
    lines_.addListener([this](db::DataChange change, int) {
        if (change == db::DataChange::Reset && lines_.active()) ApplyColumnFormats(lines_);
    });
    // Remembers the ordrec of the row about to be edited. BeforePost puts it back when the posted
    // row has an ordrec of 0 or less. For example, if a row with ordrec 11 has its order cleared
    // to 0, it is posted with 11 again and keeps its place in the list.
    lines_.BeforeEdit = [this](db::DataSet& q) { editedLineOrder_ = q.fieldByName(QStringLiteral("ordrec")).asInteger(); };
    lines_.BeforePost = [this](db::DataSet& q) {
        db::Field& ordrec = q.fieldByName(QStringLiteral("ordrec"));
        if (ordrec.asInteger() <= 0) ordrec.setAsInteger(editedLineOrder_);
    };
    // A Tag the kinds' table does not know gives no result; the window then falls back to a sales
    // invoice in Display mode.
    const std::optional<KindAndMode> km = KindOfTag(Tag);
    kind_ = km ? km->kind : K::SalesInvoice;
    setRecordTables({QString::fromLatin1(KindInfo(kind_).headerTable), QString::fromLatin1(KindInfo(kind_).lineTable)});
    docMode_ = km ? km->mode : DocMode::Display;
    // AddFrom counts as adding too: the new document is a copy that has not been stored yet.
    adding_ = docMode_ == DocMode::Add || docMode_ == DocMode::AddFrom;
    // Items-to-invoice mode holds only when the setting is exactly "ITEM2INV".
    itemsToInvoice_ = Settings[slot::ItemToInvoiceMode].toString() == QLatin1String("ITEM2INV");
    setCloseQuestion(QStringLiteral("One or more fields have been updated. Are you sure you want to discard the changes?"));
    setSaveFailedMessage(DocumentSaveFailedMessage());

    // startNewDocument reads the current rows of the payment type, salesman and area lists, and
    // the header combos list from them, so these lists must be open before the header is built.
    for (db::DataSet* q : std::initializer_list<db::DataSet*>{&dtaQry3->qryPaytype, &dtaQry3->qrySp, &dtaQry3->qryArea,
                                                               &dtaQry3->qryPrefer, &dtaQry3->qryMnpsmain})
        openIfClosed(*q);

    // The widgets are built before header_ is set; both builders read only kind_, adding_ and the
    // settings.
    buildHeader();
    buildLines();
    // Without a header data set the window works on the kind's shared header list.
    header_ = Header ? Header : &HeaderList(kind_);
    const db::Result pref = cdata::select(QStringLiteral("select autoassignonly from prefer"));
    // Auto-assign-only numbering applies only when the preference is set and the kind honours it.
    autoAssignOnly_ = pref.value(0, QStringLiteral("autoassignonly")).toBool() && KindHonoursAutoAssignOnly(kind_);

    // The SQL has to be in place before openLines, which only sets the record parameter and opens.
    lines_.setSqlText(LineListSql(kind_));
    if (adding_) {
        // AddFrom copies from the header list's current row; sourceRecord_ is set only when that
        // list sits on a row.
        if (docMode_ == DocMode::AddFrom && header_->recNo() > 0) sourceRecord_ = ReadHeader(*header_).record;
        // AddFrom starts with the source document's lines; a plain Add starts with the lines of
        // the session's temporary record.
        openLines(docMode_ == DocMode::AddFrom ? sourceRecord_ : SessionTempRecNo);
        startNewDocument(nullptr);
    } else {
        const int record = ReadHeader(*header_).record;
        if (docMode_ == DocMode::Change) {
            // The window shows the document as stored now, never a list's
            // older row, and its save is held against what it shows.
            headerAsRead_ = EditStoredHeader(kind_, *header_);
        }
        // Lines are opened only after the stored header has been read, so the snapshot below
        // matches what the window shows.
        openLines(record);
        if (docMode_ == DocMode::Change) linesAsRead_ = ReadLines(lines_);
    }
    // layoutForKind needs adding_ and autoAssignOnly_, and showHeader fills the fields it has just
    // shown or hidden.
    layoutForKind();
    showHeader();
    fillSignby();

    // The five totals follow the order of the boxes made in buildLines. The tax box shows line tax
    // plus header tax: for example, 7.00 on the lines and 0.00 on the header shows 7.00.
    setTotalsRoutine([this] {
        const DocTotals t = recalc();
        return Totals{{t.gross, t.lineTax + t.headerTax, t.subTotal, t.rounding, t.net}, true};
    });
    setSaveRoutine(cdata::database(), [this] { return saveDocument(); });
    // A document copied from another closes its window once it has been saved.
    setCloseAfterSave(docMode_ == DocMode::AddFrom);
    // Moving along the header rows redraws the whole window through displayMoved.
    navigator()->setRows(header_, [this] { displayMoved(); });

    const ui::FormMode mode = adding_ ? ui::FormMode::Adding
                                     : (docMode_ == DocMode::Change ? ui::FormMode::Changing : ui::FormMode::Displaying);
    updateCaption();
    start(mode);
    // Display mode makes the remarks read-only, hides the navigator when the window was opened for
    // drill-down, and leaves no grid column editable.
    if (mode == ui::FormMode::Displaying) {
        grpRemarks->setReadOnly(true);
        navigator()->setVisible(!Settings[slot::DrillDownOpen].toBool());
        lines()->grid()->setEditableColumn(-1);
    }
    // The date is checked in every mode, so a period that is already shut shows at once.
    checkField(datDate);
    showDocumentStatus();
    if (mode != ui::FormMode::Displaying) {
        // The link field is checked only for the kinds whose link checkLink actually tests.
        if ((kind_ == K::SalesInvoice && !itemsToInvoice_) || kind_ == K::ApInvoice) checkField(edtQuoteno);
        checkField(edtArpcode);
        checkField(edtInvno);
        if (kind_ == K::SalesInvoice || kind_ == K::Quotation || kind_ == K::Consignment) {
            if (kind_ != K::Consignment) checkField(cboPaytype);
            checkField(cboSprecno);
            shipToExit();
        }
        edtArpcode->setFocus();
    }
    // Recalculating and then clearing the changed flag keeps the side effects of the checks above
    // from counting as user edits.
    recalcTotals();
    setFieldsChanged(false);
    resize(900, 640);
}

TfrmSalesdet::~TfrmSalesdet()
{
    // The shared header list is not left in edit or insert state after the window goes, and the
    // ship-to list's filter is cleared.
    if (header_ && (header_->state() == db::DataSetState::Edit || header_->state() == db::DataSetState::Insert))
        header_->cancel();
    dtaQry3->qryArship.setFilter(QString());
}

void TfrmSalesdet::closeEvent(QCloseEvent* event)
{
    ui::DocumentForm::closeEvent(event);
}

// ---- building

void TfrmSalesdet::buildHeader()
{
    // Each caption sits in column col*2 and its field in col*2+1, so the two header blocks use
    // grid columns 0 to 1 and 4 to 5.
    auto* grid = new QGridLayout;
    headerArea()->addLayout(grid);
    auto addRow = [&](int row, int col, const QString& caption, QWidget* field, int span = 1) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        // The label's name comes from the field's name without its three-letter prefix: edtAttn
        // gives lblAttn and cboPaytype gives lblPaytype. layoutForKind finds the labels by these
        // names.
        label->setObjectName(QStringLiteral("lbl") + field->objectName().mid(3));
        grid->addWidget(label, row, col * 2);
        grid->addWidget(field, row, col * 2 + 1, 1, span);
        return label;
    };
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    edtArpcode = new ui::CodeEdit(this);
    named(edtArpcode, "edtArpcode");
    edtArpcode->setUpperCase(true);
    edtArpcode->setMaxLength(10);
    edtArpname = new QLineEdit(this);
    named(edtArpname, "edtArpname");
    edtArpname->setReadOnly(true);
    edtArpname->setFocusPolicy(Qt::NoFocus);
    edtAttn = new QLineEdit(this);
    named(edtAttn, "edtAttn");
    edtAttn->setMaxLength(60);
    datDate = new ui::DateEdit(this);
    named(datDate, "datDate");
    edtInvno = new QLineEdit(this);
    named(edtInvno, "edtInvno");
    edtInvno->setMaxLength(20);
    lblAutoAssign = new QLabel(QStringLiteral("(Leave Blank For Auto Assignment)"), this);
    lblAutoAssign->setObjectName(QStringLiteral("lblAutoAssign"));
    cboPaytype = new ui::LookupCombo(this);
    named(cboPaytype, "cboPaytype");
    cboPaytype->setEditable(true);
    // The combo shows the name of each payment type and keys it by its record number; showHeader
    // and headerValues work with that key.
    cboPaytype->setListSource(&dtaQry3->qryPaytype, QStringLiteral("record"), QStringLiteral("name"));
    edtPayref = new QLineEdit(this);
    named(edtPayref, "edtPayref");
    edtPayref->setMaxLength(20);
    edtPono = new QLineEdit(this);
    named(edtPono, "edtPono");
    edtPono->setMaxLength(30);
    edtOthrref = new QLineEdit(this);
    named(edtOthrref, "edtOthrref");
    edtOthrref->setMaxLength(30);
    cboSprecno = new ui::LookupCombo(this);
    named(cboSprecno, "cboSprecno");
    cboSprecno->setEditable(true);
    cboSprecno->setListSource(&dtaQry3->qrySp, QStringLiteral("record"), QStringLiteral("name"));
    cboShipto = new QComboBox(this);
    named(cboShipto, "cboShipto");
    lblShipdesc = new QLabel(QStringLiteral("Invoicing address"), this);
    lblShipdesc->setObjectName(QStringLiteral("lblShipdesc"));
    edtQuoteno = new ui::CodeEdit(this);
    named(edtQuoteno, "edtQuoteno");
    edtQuoteno->setMaxLength(20);
    // The number of the document this one follows: a quotation's, kept in
    // an invoice's qtno, or a purchase order's, in a creditors' invoice's pono.
    if (const db::TableDef* def = FindCompanyTableDef(QString::fromLatin1(KindInfo(kind_).headerTable)))
        ui::limitTextBox(edtQuoteno, *def, kind_ == K::ApInvoice ? QStringLiteral("pono") : QStringLiteral("qtno"));
    cmdQuote = new QPushButton(QStringLiteral("..."), this);
    named(cmdQuote, "cmdQuote");
    cmdQuote->setFixedWidth(28);
    edtSono = new QLineEdit(this);
    named(edtSono, "edtSono");
    edtSono->setReadOnly(true);
    cmdSo = new QPushButton(QStringLiteral("Orders"), this);
    named(cmdSo, "cmdSo");
    // The same check box reads as a cash purchase on a creditors' invoice and as a cash sale on
    // every other kind.
    chkCashsale = new QCheckBox(kind_ == K::ApInvoice ? QStringLiteral("CASH PURCHASE") : QStringLiteral("CASH SALE"), this);
    named(chkCashsale, "chkCashsale");
    chkDo4supp = new QCheckBox(QStringLiteral("D/O For Future Supply"), this);
    named(chkDo4supp, "chkDo4supp");
    edtDiscamt = new ui::MoneyEdit(this);
    named(edtDiscamt, "edtDiscamt");
    edtDiscprct = new ui::MoneyEdit(this);
    named(edtDiscprct, "edtDiscprct");
    lblCdisc = new QLabel(QStringLiteral("0.00"), this);
    lblCdisc->setObjectName(QStringLiteral("lblCdisc"));
    cboSignby = new QComboBox(this);
    named(cboSignby, "cboSignby");
    cmdCsdata = new QPushButton(QStringLiteral("Cash Debto&r Details"), this);
    named(cmdCsdata, "cmdCsdata");

    const QString partyCaption = IsCreditorKind(kind_) ? QStringLiteral("C&reditor (F2):") : QStringLiteral("D&ebtor (F2):");
    addRow(0, 0, partyCaption, edtArpcode);
    // The party's name takes the two columns to the right of its code, and it can never take
    // focus.
    grid->addWidget(edtArpname, 0, 2, 1, 2);
    addRow(1, 0, QStringLiteral("A&ttention:"), edtAttn);
    grid->addWidget(cmdCsdata, 1, 2);
    addRow(2, 0, QStringLiteral("&Date:"), datDate);
    addRow(3, 0, L1(KindInfo(kind_).numberLabel), edtInvno);
    grid->addWidget(lblAutoAssign, 3, 2, 1, 2);
    addRow(4, 0, QStringLiteral("Pa&yment Type:"), cboPaytype);
    addRow(5, 0, QStringLiteral("Payment Re&f.:"), edtPayref);
    addRow(6, 0, QStringLiteral("P&O No.:"), edtPono);
    addRow(0, 2, QStringLiteral("Other Re&f.:"), edtOthrref);
    addRow(1, 2, QStringLiteral("&Salesman:"), cboSprecno);
    addRow(2, 2, QStringLiteral("S&hip To:"), cboShipto);
    grid->addWidget(lblShipdesc, 3, 5);
    auto* quoteRow = new QHBoxLayout;
    quoteRow->addWidget(edtQuoteno);
    quoteRow->addWidget(cmdQuote);
    // This label is added by hand because its field shares a layout with the button; its name is
    // set to lblQuoteno so layoutForKind can find it.
    auto* lblQuote = new QLabel(kind_ == K::ApInvoice ? QStringLiteral("P&O # (F2):") : QStringLiteral("QT # (F2):"), this);
    lblQuote->setObjectName(QStringLiteral("lblQuoteno"));
    lblQuote->setBuddy(edtQuoteno);
    grid->addWidget(lblQuote, 4, 4);
    grid->addLayout(quoteRow, 4, 5);
    // addRow names this label lblSono, which layoutForKind shows only for sales invoices that are
    // not being added.
    addRow(5, 2, QStringLiteral("SO No.:"), edtSono);
    grid->addWidget(cmdSo, 6, 5);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkCashsale);
    checks->addWidget(chkDo4supp);
    checks->addStretch();
    grid->addLayout(checks, 7, 0, 1, 4);
    auto* sig = new QLabel(QStringLiteral("Si&gned By:"), this);
    sig->setObjectName(QStringLiteral("lblSignby"));
    sig->setBuddy(cboSignby);
    grid->addWidget(sig, 7, 4);
    grid->addWidget(cboSignby, 7, 5);
    // Only the two field columns take up extra width when the window grows.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);

    // Enter moves on; the field checks run when a field is left.
    addField(edtArpcode, [this] { return checkParty(); });
    addField(edtAttn);
    addField(datDate, [this] { return checkDate(); });
    addField(edtInvno, [this] { return checkNumber(); });
    addField(cboPaytype, [this] { return checkPaytype(); });
    addField(edtPayref);
    addField(edtPono);
    addField(edtOthrref);
    addField(cboSprecno, [this] { return checkSalesman(); });
    addField(cboShipto);
    addField(edtQuoteno, [this] { return checkLink(); });
    addField(edtDiscamt, [this] { return checkDiscount(edtDiscamt); });
    addField(edtDiscprct, [this] { return checkDiscount(edtDiscprct); });
    addField(chkCashsale);
    addField(chkDo4supp);
    addField(cboSignby);

    // The party look-up differs between creditor kinds and debtor kinds, as it does in checkParty.
    const int partyLookup = IsCreditorKind(kind_) ? 9800050 : 9800000;
    setLookup(edtArpcode, [this, partyLookup] {
        const QString chosen = ui::lookupCode(partyLookup, edtArpcode->text());
        // An empty choice, such as a cancelled look-up, leaves the typed code as it is.
        if (!chosen.isEmpty()) edtArpcode->setText(chosen);
    });
    setLookup(edtQuoteno, [this] {
        const bool quote = kind_ != K::ApInvoice;
        const int party = CheckDocumentParty(kind_, edtArpcode->text().trimmed()).record;
        // Without a valid party the look-up is not opened, because it could not be limited to one
        // party's documents.
        if (party <= 0) {
            ui::showWarning(quote ? QStringLiteral("Debtor's code is not valid") : QStringLiteral("Creditor's code is not valid"));
            return;
        }
        // The look-up lists the typed party's quotations or orders only.
        Settings[slot::PartyRecNo] = party;
        const QString chosen = ui::lookupCode(quote ? 9000280 : 9000285, edtQuoteno->text());
        if (!chosen.isEmpty()) edtQuoteno->setText(chosen);
    });

    // Cash sale and D/O for future supply exclude each other: ticking one clears the other.
    connect(chkCashsale, &QCheckBox::toggled, this, [this](bool on) {
        if (on) chkDo4supp->setChecked(false);
    });
    connect(chkDo4supp, &QCheckBox::toggled, this, [this](bool on) {
        if (on) chkCashsale->setChecked(false);
    });
    // The description label follows every change of ship-to address.
    connect(cboShipto, &QComboBox::currentIndexChanged, this, [this] { shipToExit(); });
    // A payment type or salesman that is not in the list goes to notInList; only the payment combo
    // passes true.
    connect(cboPaytype, &ui::LookupCombo::notInList, this,
            [this](const QString& t) { notInList(cboPaytype, t, true); });
    connect(cboSprecno, &ui::LookupCombo::notInList, this,
            [this](const QString& t) { notInList(cboSprecno, t, false); });
    connect(cmdQuote, &QPushButton::clicked, this, [this] { copyFromLink(); });
    connect(cmdSo, &QPushButton::clicked, this, [this] { importSalesOrder(); });
    connect(cmdCsdata, &QPushButton::clicked, this, [this] { cashDebtorDetails(); });

    grpRemarks = new ui::RemarksMemo(this);
    grpRemarks->setObjectName(QStringLiteral("grpRemarks"));
    grpRemarks->setMaximumHeight(90);
    headerArea()->addWidget(grpRemarks);
    // Only typing in the memo marks the window changed; setText from showHeader does not, because
    // the memo has no focus then.
    connect(grpRemarks->memo(), &QPlainTextEdit::textChanged, this, [this] {
        if (grpRemarks->memo()->hasFocus()) setFieldsChanged(true);
    });

    // Only its shortcut reaches this button: it lies outside the window's
    // visible area.
    cmdGamount = new QPushButton(QStringLiteral("GA&mount"), this);
    cmdGamount->setObjectName(QStringLiteral("cmdGamount"));
    cmdGamount->setGeometry(-400, -400, 80, 24);
    // The hidden button and the GST label both open the header-tax dialog.
    connect(cmdGamount, &QPushButton::clicked, this, [this] { headerTax(); });
}

bool TfrmSalesdet::eventFilter(QObject* watched, QEvent* event)
{
    // In Display mode the discount boxes pass focus on to the navigator when it is visible. The
    // single-shot timer moves focus after the current focus-in event has finished.
    if (event->type() == QEvent::FocusIn && (watched == edtDiscamt || watched == edtDiscprct) &&
        mode() == ui::FormMode::Displaying && navigator() && navigator()->isVisible()) {
        QTimer::singleShot(0, navigator(), [n = navigator()] { n->setFocus(Qt::OtherFocusReason); });
    }
    // Every event, including those of the grid view, also goes to the base form's filter.
    return ui::DocumentForm::eventFilter(watched, event);
}

void TfrmSalesdet::buildLines()
{
    ui::LineListEditor* ed = lines();
    const DocumentKindInfo& k = KindInfo(kind_);
    // There are nine columns, counted from 0: later code hides column 5 (Disc.$), 6 (GST) and 8
    // (Invoice No.) by index and sums column 7 (Total).
    ed->setDataSet(&lines_,
                   {QStringLiteral("ordrec"), QStringLiteral("code"), QStringLiteral("maindesc"), QStringLiteral("qty"),
                    QStringLiteral("unitp"), QStringLiteral("xdiscamt"), QStringLiteral("taxamt"), QStringLiteral("total"),
                    QStringLiteral("invno")},
                   {QStringLiteral("Ord"), QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Quantity"),
                    QStringLiteral("Unit Price"), QStringLiteral("Disc.$"), QStringLiteral("GST"), QStringLiteral("Total"),
                    QStringLiteral("Invoice No.")});
    // Only the order column can be edited in the grid; Display mode later turns this off with -1.
    ed->grid()->setEditableColumn(0);
    const int widths[] = {40, 80, 200, 70, 80, 60, 60, 80, 90};
    for (int c = 0; c < 9; ++c) ed->grid()->setColumnWidth(c, widths[c]);
    ed->grid()->setFooter(7, ui::Grid::Summary::Sum, QStringLiteral("###,##0.00"));
    // The count footer under the description reads, for example, "1 item" for one line and "3
    // items" for three.
    ed->grid()->setCountFooter(2, [](int n) { return QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items")); });
    // The row test holds only when the list is open, has rows, and its current line refers to a
    // stock record greater than 0.
    ed->setRowTest([this] {
        return lines_.active() && !lines_.isEmpty() &&
               lines_.fieldByName(QStringLiteral("stkrecno")).asInteger() > 0;
    });
    ed->setMaxLines(200, QStringLiteral("The maximum number of body lines is 200"));
    // Each operation takes its access tag from the kind's table. Add and change require the party
    // first; display does not.
    ed->setOperation(Op::Add, k.lineAddTag, [this](int c) { lineOperation(c, true); });
    ed->setOperation(Op::Change, k.lineChangeTag, [this](int c) { lineOperation(c, true); });
    ed->setOperation(Op::Display, k.lineDisplayTag, [this](int c) { lineOperation(c, false); });
    ed->setOperation(Op::Delete, k.lineDeleteTag, [this](int) { deleteLine(); });
    // A line with a non-empty validation error is drawn yellow on black. When the list has no
    // valerror field, every row keeps the plain style.
    ed->grid()->setRowStyle([this](int row) -> QString {
        const db::Row r = lines_.recordAt(row);
        const db::Field* ve = lines_.findField(QStringLiteral("valerror"));
        return ve && !r.value(ve->index()).toString().isEmpty() ? QStringLiteral("YellowOnBlack") : QString();
    });
    // Moving to another line shows that line's validation error in the status bar.
    connect(ed->grid(), &ui::Grid::currentRowChanged, this, [this] { showLineError(); });
    ed->grid()->view()->installEventFilter(this);

    // The status label stays hidden until showDocumentStatus has some text for it.
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->hide();
    ed->gridColumn()->addWidget(lblStatus);

    // Totals.
    edtGross = addTotal(QStringLiteral("Gross w/o GST"), QStringLiteral("edtGross"));
    edtTax = addTotal(QStringLiteral("GST Amount"), QStringLiteral("edtTax"));
    edtSubtotal = addTotal(QStringLiteral("Sub-Total"), QStringLiteral("edtSubtotal"));
    edtRounding = addTotal(QStringLiteral("Rounding Adj."), QStringLiteral("edtRounding"));
    edtNet = addTotal(QStringLiteral("Net With GST"), QStringLiteral("edtNet"));

    auto* discRow = new QHBoxLayout;
    auto* lblDiscamt = new QLabel(QStringLiteral("Disco&unt Amt."), this);
    lblDiscamt->setObjectName(QStringLiteral("lblDiscamt"));
    lblDiscamt->setBuddy(edtDiscamt);
    auto* lblDiscprct = new QLabel(QStringLiteral("Dis&c.%:"), this);
    lblDiscprct->setObjectName(QStringLiteral("lblDiscprct"));
    lblDiscprct->setBuddy(edtDiscprct);
    // Alt+M belongs to cmdGamount; the label only shows the hot key.
    lblGstamt = new ClickLabel(QStringLiteral("GST A<u>m</u>ount"), this, [this] { headerTax(); });
    lblGstamt->setTextFormat(Qt::RichText);
    lblGstamt->setObjectName(QStringLiteral("lblGstamt"));
    // While displaying, the discount fields hand the focus on to the navigator.
    edtDiscamt->installEventFilter(this);
    edtDiscprct->installEventFilter(this);
    discRow->addWidget(lblDiscamt);
    discRow->addWidget(edtDiscamt);
    discRow->addWidget(lblDiscprct);
    discRow->addWidget(edtDiscprct);
    discRow->addWidget(lblCdisc);
    discRow->addStretch();
    discRow->addWidget(lblGstamt);
    ed->gridColumn()->addLayout(discRow);

    // Panel 0 of the status bar shows line errors, is the progress view during a save, and is the
    // label saveStatusLabel returns.
    staBar = new ui::StatusBar(this);
    staBar->setObjectName(QStringLiteral("staBar"));
    staBar->addPanel(ui::StatusBar::Panel::Text, 0);
    ed->gridColumn()->addWidget(staBar);
}

void TfrmSalesdet::layoutForKind()
{
    const bool si = kind_ == K::SalesInvoice;
    const bool ap = kind_ == K::ApInvoice;
    const bool gst = Settings[slot::GstOn].toBool();
    // Rounding rows appear only for kinds that round the net amount, and only while rounding is
    // switched on.
    const bool rounding = KindRoundsNet(kind_) && Settings[slot::RoundingOn].toBool();
    auto label = [this](const char* name) { return findChild<QLabel*>(QLatin1String(name)); };
    // Finds the label whose buddy is the given total box. It returns null when there is none,
    // which setRowVisible accepts.
    auto totalLabel = [this](QWidget* box) -> QLabel* {
        for (QLabel* l : findChildren<QLabel*>()) {
            if (l->buddy() == box) return l;
        }
        return nullptr;
    };

    // The Orders button is for sales invoices being added; the SO number row is for sales invoices
    // that are not being added.
    cmdSo->setVisible(si && adding_);
    setRowVisible(label("lblSono"), edtSono, si && !adding_);
    setRowVisible(totalLabel(edtRounding), edtRounding, rounding);
    // Sub-total shows only with rounding, and on a sales invoice only when GST is on as well.
    setRowVisible(totalLabel(edtSubtotal), edtSubtotal, rounding && (gst || !si));
    // Notes have no remarks box, and only notes show the Invoice No. column.
    grpRemarks->setVisible(!IsNoteKind(kind_));
    lines()->grid()->setColumnHidden(8, !IsNoteKind(kind_));
    cmdCsdata->setVisible(si && !itemsToInvoice_);
    chkCashsale->setVisible((si || ap) && !itemsToInvoice_);
    chkDo4supp->setVisible(si);
    // Without GST the tax box and the GST column are hidden, and the gross and net captions leave
    // out the GST wording.
    if (!gst) {
        setRowVisible(totalLabel(edtTax), edtTax, false);
        lines()->grid()->setColumnHidden(6, true);
        if (QLabel* l = totalLabel(edtGross)) l->setText(QStringLiteral("Gross Amount"));
        if (QLabel* l = totalLabel(edtNet)) l->setText(QStringLiteral("Net Amount"));
    }
    const bool attn = si || kind_ == K::Consignment || kind_ == K::ArCreditNote || kind_ == K::ArDebitNote ||
                      kind_ == K::Quotation || kind_ == K::PurchaseOrder;
    setRowVisible(label("lblAttn"), edtAttn, attn);
    // The discount fields and the computed discount label show only on a creditors' invoice,
    // matching checkDiscount, which checks only there.
    for (QWidget* w : std::initializer_list<QWidget*>{label("lblDiscamt"), edtDiscamt, label("lblDiscprct"),
                                                      edtDiscprct, lblCdisc})
        w->setVisible(ap);
    lblGstamt->setVisible(ap && gst);
    if (!ap && gst) {
        if (QLabel* l = totalLabel(edtTax)) l->setText(QStringLiteral("GST Amount"));
    }
    const bool noPay = kind_ == K::Consignment;
    // Notes, creditors' invoices and purchase orders have no payment, salesman or ship-to rows;
    // consignments have no payment rows.
    const bool noPartyInfo = IsNoteKind(kind_) || ap || kind_ == K::PurchaseOrder;
    setRowVisible(label("lblPaytype"), cboPaytype, !noPay && !noPartyInfo);
    setRowVisible(label("lblPayref"), edtPayref, !noPay && !noPartyInfo);
    // A creditors' invoice has one PO field: the linked order's, in the
    // quotation's place.
    setRowVisible(label("lblPono"), edtPono, !noPay && !ap);
    // Consignment deliveries hide the Disc.$ column.
    lines()->grid()->setColumnHidden(5, kind_ == K::Consignment);
    setRowVisible(label("lblSprecno"), cboSprecno, !noPartyInfo);
    setRowVisible(label("lblShipto"), cboShipto, !noPartyInfo);
    lblShipdesc->setVisible(!noPartyInfo);
    // The link field shows for sales invoices with quotations on (outside items-to-invoice mode)
    // and for every creditors' invoice. The copy button appears on creditors' invoices only when
    // purchase orders are on.
    const bool link = (si && Settings[slot::QuotationsOn].toBool() && !itemsToInvoice_) || ap;
    setRowVisible(label("lblQuoteno"), edtQuoteno, link);
    cmdQuote->setVisible((si && Settings[slot::QuotationsOn].toBool() && !itemsToInvoice_) ||
                         (ap && Settings[slot::PurchaseOrdersOn].toBool()));
    cmdQuote->setToolTip(ap ? QStringLiteral("Replace invoice's contents with purchase order's data")
                            : QStringLiteral("Replace invoice's contents with quotation's data"));
    if (ap) {
        if (QLabel* l = label("lblQuoteno")) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        // The supplier's invoice number comes before the PO number.
        setTabOrder(datDate, edtInvno);
        setTabOrder(edtInvno, edtQuoteno);
        setTabOrder(edtQuoteno, cmdQuote);
    }
    // The signer row follows the same kind test as auto-assign-only numbering; it can be changed
    // in any mode except Display.
    const bool signs = KindHonoursAutoAssignOnly(kind_);
    setRowVisible(label("lblSignby"), cboSignby, signs);
    cboSignby->setEnabled(docMode_ != DocMode::Display);

    // With auto-assign-only numbering the number cannot be typed; the bold text marks it as
    // assigned by the system.
    if (autoAssignOnly_) {
        edtInvno->setEnabled(false);
        QFont f = edtInvno->font();
        f.setBold(true);
        edtInvno->setFont(f);
    }
    lblAutoAssign->setText(QStringLiteral("*AA*"));
    // The marker shows only while adding a document whose number will be assigned.
    lblAutoAssign->setVisible(adding_ && autoAssignOnly_);
}

void TfrmSalesdet::openLines(int SaleRecNo)
{
    db::Query& q = lines_;
    // The list is closed before its parameter changes, so the new record's lines are read on open.
    q.close();
    q.paramByName(QStringLiteral("nSalerecno")).setValue(SaleRecNo);
    q.open();
    for (const char* f : {"qty", "unitp", "xdiscamt", "taxamt", "total"})
        q.fieldByName(QLatin1String(f)).setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    // NumberLines gives the order number the next new line will use, which lineContext passes on
    // to the line window.
    nextLineOrder_ = NumberLines(q);
    q.first();
}

// ---- header

void TfrmSalesdet::startNewDocument(const DocHeader* Keep)
{
    // Keep comes from newDocument and carries the date, payment type, salesman, area and batch of
    // the document just saved. Without Keep, AddFrom copies the header list's current row.
    DocHeader source;
    const bool fromCopy = docMode_ == DocMode::AddFrom && !Keep && header_->recNo() > 0;
    // The source is read before append, because append moves the header list to the new row.
    if (fromCopy) source = ReadHeader(*header_);
    // Any pending edit or insert on the header list is cancelled so append starts a clean row.
    if (header_->state() == db::DataSetState::Edit || header_->state() == db::DataSetState::Insert) header_->cancel();
    header_->append();
    DocHeader h;
    h.date = ProgramDate;
    if (fromCopy) {
        h = source;
        // A copy loses its record, number and date: it is stored as a new document with a new
        // number on today's program date.
        h.record = 0;
        h.invno.clear();
        h.date = ProgramDate;
        // Sales invoices and consignments keep the source's attention, PO number, signer, cash
        // debtor details, rounding and quotation link; every other kind clears them.
        if (kind_ != K::SalesInvoice && kind_ != K::Consignment) {
            h.attn.clear();
            h.pono = QString();
            h.siguserrecno = 0;
            h.csarpname = h.csarpadd1 = h.csarpadd2 = h.csarpadd3 = h.csarpcp = h.csarphp = QString();
            h.roundamt = 0;
            h.qtrecno = 0;
        }
    } else if (kind_ == K::SalesInvoice || kind_ == K::Quotation || kind_ == K::Consignment) {
        // Returns the record of the list's current row, or 0 when the list is closed, empty or on
        // no row.
        auto at = [](db::DataSet& q) {
            return q.active() && !q.isEmpty() && q.recNo() > 0 ? q.fieldByName(QStringLiteral("record")).asInteger() : 0;
        };
        h.payrecno = at(dtaQry3->qryPaytype);
        h.sprecno = at(dtaQry3->qrySp);
        h.arearecno = at(dtaQry3->qryArea);
    }
    // A new document takes the current batch; a copy keeps the source's batch unless Keep replaces
    // it below.
    if (!fromCopy) h.batchrecno = Settings[slot::BatchRecNo].toInt();
    if (Keep) {
        h.date = Keep->date;
        h.payrecno = Keep->payrecno;
        h.sprecno = Keep->sprecno;
        h.arearecno = Keep->arearecno;
        h.batchrecno = Keep->batchrecno;
    }
    WriteHeader(*header_, h);
    // The link to an invoice, the status flags and the validation error are reset directly on the
    // row, each only where the header table has that field.
    if (db::Field* f = header_->findField(QStringLiteral("invrecno"))) f->setAsInteger(0);
    for (const char* f : {"invprinted", "doprinted", "locked", "printed", "cancelled"}) {
        if (db::Field* fld = header_->findField(QLatin1String(f))) fld->setAsBoolean(false);
    }
    if (db::Field* f = header_->findField(QStringLiteral("valerror"))) f->setAsString(QString());
}

void TfrmSalesdet::showHeader()
{
    const DocHeader h = ReadHeader(*header_);
    // partyRecNo_ and salesmanRecNo_ come from the row, not from the combo text, so lineOperation
    // can test them before any check runs.
    partyRecNo_ = h.arprecno;
    salesmanRecNo_ = h.sprecno;
    const QString code = partyCodeOf(kind_, h.arprecno);
    edtArpcode->setText(code);
    // Storing the shown code as entered lets checkParty treat an unchanged code as the same party.
    enteredPartyCode_ = code;
    edtAttn->setText(h.attn);
    datDate->setDate(h.date);
    edtInvno->setText(h.invno);
    // The combos are reloaded before their keys are set, so a payment type or salesman added since
    // opening can be found.
    cboPaytype->reload();
    cboPaytype->setKeyValue(h.payrecno);
    edtPayref->setText(h.payref);
    edtPono->setText(h.pono);
    edtOthrref->setText(h.othrref);
    cboSprecno->reload();
    cboSprecno->setKeyValue(h.sprecno);
    edtDiscamt->setValue(h.discamt);
    edtDiscprct->setValue(h.discprct);
    grpRemarks->setText(h.remarks);
    edtSono->setText(h.sono);
    const db::Field* cash = header_->findField(QStringLiteral("cashsale"));
    chkCashsale->setChecked(cash && cash->asBoolean());
    const db::Field* d4s = header_->findField(QStringLiteral("do4supp"));
    chkDo4supp->setChecked(d4s && d4s->asBoolean());
    if (kind_ == K::SalesInvoice && !itemsToInvoice_) {
        // With no quotation record the link field shows the number stored on the invoice: for
        // example qtrecno 0 and qtno "Q100" shows "Q100". Otherwise it shows the linked
        // quotation's current number.
        edtQuoteno->setText(h.qtrecno < 1 ? h.qtno
                                          : cdata::scalar(QStringLiteral("select invno from quote where record=:nRecord"),
                                                          {{"nRecord", h.qtrecno}})
                                                .toString());
    } else if (kind_ == K::ApInvoice) {
        // The creditors' invoice does the same with its purchase order's record and its pono.
        edtQuoteno->setText(h.porecno < 1 ? h.pono
                                          : cdata::scalar(QStringLiteral("select invno from porder where record=:nRecord"),
                                                          {{"nRecord", h.porecno}})
                                                .toString());
    }
    // Shipping addresses of the party.
    cboShipto->blockSignals(true);
    // Signals stay blocked while the list is refilled, so shipToExit runs once afterwards and not
    // for each added entry.
    cboShipto->clear();
    // The blank first entry, keyed 0, stands for the invoicing address.
    cboShipto->addItem(QString(), 0);
    // Only debtor kinds have shipping addresses.
    if (h.arprecno > 0 && !IsCreditorKind(kind_)) {
        const db::Result ships = cdata::select(
            QStringLiteral("select record, shipcode from arship where arprecno=:nArprecno order by shipcode"),
            {{"nArprecno", h.arprecno}});
        for (const db::Row& r : ships.rows) cboShipto->addItem(r.value(1).toString(), r.value(0));
    }
    // findData gives -1 when the stored address is not in the list; std::max then picks the blank
    // entry.
    cboShipto->setCurrentIndex(std::max(0, cboShipto->findData(h.shiprecno)));
    cboShipto->blockSignals(false);
    shipToExit();
    showPartyName(h.arprecno > 0 ? cdata::scalar(QStringLiteral("select arpname from %1 where record=:nRecord")
                                                      .arg(L1(KindInfo(kind_).partyTable)),
                                                  {{"nRecord", h.arprecno}})
                                       .toString()
                                 : QString());
}

void TfrmSalesdet::fillSignby()
{
    cboSignby->clear();
    cboSignby->addItem(kManual, 0);
    // Each real name appears once, keyed by the lowest record that has it.
    const db::Result users =
        cdata::select(QStringLiteral("select realname, min(record) as record from mnpsmain group by realname order by realname"));
    for (const db::Row& r : users.rows) cboSignby->addItem(r.value(0).toString(), r.value(1));
    const int sig = ReadHeader(*header_).siguserrecno;
    const int at = cboSignby->findData(sig);
    // The stored signer is selected only when it is above 0 and found past the <Manual> entry;
    // anything else selects <Manual>.
    cboSignby->setCurrentIndex(sig > 0 && at > 0 ? at : 0);
}

void TfrmSalesdet::showPartyName(const QString& Name)
{
    edtArpname->setText(Name);
}

DocHeader TfrmSalesdet::headerValues() const
{
    // The row supplies every value the window does not show, such as the record, tax and link
    // records. The window's fields are laid over it.
    DocHeader h = ReadHeader(*header_);
    // The party comes from partyRecNo_, set by the last party check, and not from the typed code.
    h.arprecno = partyRecNo_;
    h.attn = edtAttn->text();
    h.date = datDate->date();
    h.invno = edtInvno->text().trimmed();
    h.payrecno = cboPaytype->keyValue().toInt();
    h.payref = edtPayref->text();
    h.pono = edtPono->text();
    h.othrref = edtOthrref->text();
    h.sprecno = cboSprecno->keyValue().toInt();
    h.shiprecno = cboShipto->currentData().toInt();
    h.discamt = ParseAmount(edtDiscamt->text());
    h.discprct = ParseAmount(edtDiscprct->text());
    h.remarks = grpRemarks->text();
    if (kind_ == K::SalesInvoice && !itemsToInvoice_) h.qtno = edtQuoteno->text().trimmed();
    // On a creditors' invoice the PO number lives in the link field; edtPono is hidden there, so
    // its value is replaced.
    if (kind_ == K::ApInvoice) h.pono = edtQuoteno->text().trimmed();
    return h;
}

void TfrmSalesdet::flushHeader()
{
    if (header_->state() != db::DataSetState::Edit && header_->state() != db::DataSetState::Insert) return;
    // headerValues runs only when the row can take it, so a row that is not being edited is never
    // read from the window.
    flushHeader(headerValues());
}

void TfrmSalesdet::flushHeader(const DocHeader& h)
{
    if (header_->state() != db::DataSetState::Edit && header_->state() != db::DataSetState::Insert) return;
    WriteHeader(*header_, h);
    // Cash sale and D/O for future supply are not part of DocHeader; they are written only where
    // the header table has those fields.
    if (db::Field* f = header_->findField(QStringLiteral("cashsale"))) f->setAsBoolean(chkCashsale->isChecked());
    if (db::Field* f = header_->findField(QStringLiteral("do4supp"))) f->setAsBoolean(chkDo4supp->isChecked());
}

void TfrmSalesdet::updateCaption()
{
    const DocumentKindInfo& k = KindInfo(kind_);
    QString text = L1(k.captionText);
    // Items-to-invoice mode prefixes "AUTO Created " except on notes, quotations and purchase
    // orders. AddFrom then prefixes "From ", giving for instance "From AUTO Created " followed by
    // the kind's caption.
    if (itemsToInvoice_ && !IsNoteKind(kind_) && kind_ != K::Quotation && kind_ != K::PurchaseOrder)
        text = QStringLiteral("AUTO Created ") + text;
    if (docMode_ == DocMode::AddFrom) text = QStringLiteral("From ") + text;
    // Only a document opened from a drill-down, and not being added, shows its batch ID.
    if (!adding_ && Settings[slot::ModeWord].toString() == QLatin1String("DRILLDOWN"))
        text += QStringLiteral(" (Batch ID: ") + Settings[slot::BatchId].toString() + QLatin1Char(')');
    setTitle(text);
}

void TfrmSalesdet::showLineError()
{
    db::DataSet& q = lines_;
    // With no current line the panel shows an empty text in grey; a line with an error turns it
    // yellow.
    const db::Field* f = q.active() && q.recNo() > 0 ? q.findField(QStringLiteral("valerror")) : nullptr;
    const QString e = f ? f->asString() : QString();
    staBar->setPanelText(0, e);
    staBar->setPanelColors(0, e.isEmpty() ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::yellow), Qt::black);
}

void TfrmSalesdet::showDocumentStatus()
{
    QString text;
    // A document that is being added, or a list on no row, has no status; the label then stays
    // hidden.
    if (!adding_ && header_->recNo() > 0) GetDocumentStatusText(*header_, text);
    lblStatus->setText(QStringLiteral(" Status: ") + text);
    lblStatus->setVisible(!text.isEmpty());
}

DocTotals TfrmSalesdet::recalc()
{
    // Before header_ is set the totals are worked from an empty header.
    return recalc(header_ ? headerValues() : DocHeader{});
}

DocTotals TfrmSalesdet::recalc(const DocHeader& h)
{
    const bool rounding = KindRoundsNet(kind_) && Settings[slot::RoundingOn].toBool();
    // totals_ keeps the latest result; saveDocument and headerTax read it after calling recalc.
    totals_ = RecalcTotals(ReadLines(lines_), h, {rounding, docMode_ == DocMode::Display});
    // The computed header discount shows only when a discount percentage is set, for example 12.5
    // as 12.50, in English number format; otherwise it shows 0.00.
    lblCdisc->setText(h.discprct > 0 ? QLocale(QLocale::English).toString(totals_.headerDisc, 'f', 2)
                                     : QStringLiteral("0.00"));
    return totals_;
}

// ---- checks

QString TfrmSalesdet::checkParty()
{
    QString code = edtArpcode->text().trimmed();
    PartyCheck c = CheckDocumentParty(kind_, code);
    // A typed code that is not found opens the look-up seeded with that code. Its choice is taken
    // only when it is non-empty and differs, and the party is then checked again.
    if (!code.isEmpty() && c.record == 0) {
        const QString chosen = ui::lookupCode(IsCreditorKind(kind_) ? 9800050 : 9800000, code);
        if (chosen != code && !chosen.isEmpty()) {
            edtArpcode->setText(chosen);
            code = chosen;
            c = CheckDocumentParty(kind_, code);
        }
    }
    // partyRecNo_ follows the check even when the code is empty or unknown, so lineOperation
    // refuses lines until a valid party is entered.
    partyRecNo_ = c.record;
    if (code.isEmpty()) {
        showPartyName(QString());
        return c.message;
    }
    // The effects depend on whether the code differs from the last accepted code, which is then
    // updated below.
    const PartyEffects e = PartyCheckEffects(kind_, code, c.record, adding_, code != enteredPartyCode_);
    // On a sales invoice a cash debtor enables the details button and locks cash sale on; any
    // other debtor unlocks it.
    if (kind_ == K::SalesInvoice) {
        cmdCsdata->setEnabled(e.cashDebtor);
        if (e.cashDebtor) chkCashsale->setChecked(true);
        chkCashsale->setEnabled(!e.cashDebtor);
    }
    // Setting the salesman from the party rechecks that combo, which also updates salesmanRecNo_.
    if (e.setSalesman) {
        cboSprecno->setKeyValue(e.sprecno);
        if (header_->findField(QStringLiteral("arearecno"))) header_->fieldByName(QStringLiteral("arearecno")).setAsInteger(e.arearecno);
        checkField(cboSprecno);
    }
    if (e.clearCashFields) {
        for (const char* f : {"csarpname", "csarpadd1", "csarpadd2", "csarpadd3", "csarpcp", "csarphp"}) {
            if (db::Field* fld = header_->findField(QLatin1String(f))) fld->setAsString(QString());
        }
    }
    if (e.cashPayRecNo > 0) cboPaytype->setKeyValue(e.cashPayRecNo);
    if (e.setAttention) edtAttn->setText(e.attention);
    enteredPartyCode_ = code;
    showPartyName(e.partyName);
    if (header_->findField(QStringLiteral("arprecno"))) header_->fieldByName(QStringLiteral("arprecno")).setAsInteger(c.record);
    if (!IsCreditorKind(kind_)) {
        // For debtor kinds the ship-to list is refilled for the new party. The previous choice is
        // kept when that party has the same address record; otherwise the list falls back to
        // blank.
        const int keep = cboShipto->currentData().toInt();
        cboShipto->blockSignals(true);
        cboShipto->clear();
        cboShipto->addItem(QString(), 0);
        const db::Result ships = cdata::select(
            QStringLiteral("select record, shipcode from arship where arprecno=:nArprecno order by shipcode"),
            {{"nArprecno", c.record}});
        for (const db::Row& r : ships.rows) cboShipto->addItem(r.value(1).toString(), r.value(0));
        cboShipto->setCurrentIndex(std::max(0, cboShipto->findData(keep)));
        cboShipto->blockSignals(false);
        shipToExit();
    }
    return c.message;
}

QString TfrmSalesdet::checkNumber()
{
    // With auto-assign-only numbering the field is disabled and there is no typed number to check.
    if (!edtInvno->isEnabled()) return {};
    return CheckDocumentNumber({kind_, edtInvno->text().trimmed(), adding_, itemsToInvoice_, ReadHeader(*header_).record});
}

QString TfrmSalesdet::checkDate()
{
    // A missing or invalid date becomes the program date before the check.
    if (datDate->date().isNull() || !datDate->date().isValid()) datDate->setDate(ProgramDate);
    // The date is judged by what the lines as they stand would move: a
    // consolidated stock ledger shuts its period to stock lines only.
    DocHeader h;
    // The header row is read only when the list sits on a row or is inserting one; otherwise the
    // check starts from an empty header.
    if (header_ && header_->active() &&
        (header_->recNo() != -1 || header_->state() == db::DataSetState::Insert))
        h = ReadHeader(*header_);
    h.invno = edtInvno->text().trimmed();
    h.date = datDate->date();
    // A closed line list counts as having no lines.
    const QVector<DocLine> lines = lines_.active() ? ReadLines(lines_) : QVector<DocLine>{};
    return CheckDocumentDate(kind_, h.date, itemsToInvoice_, DocumentLinesStockMoves(kind_, h, lines));
}

QString TfrmSalesdet::checkPaytype()
{
    // Only sales invoices and quotations require a payment type.
    if (kind_ != K::SalesInvoice && kind_ != K::Quotation) return {};
    return CheckSelection(cboPaytype->currentText());
}

QString TfrmSalesdet::checkSalesman()
{
    if (kind_ != K::SalesInvoice && kind_ != K::Quotation && kind_ != K::Consignment) return {};
    // A blank salesman text counts as no salesman, whatever key the combo still holds.
    salesmanRecNo_ = cboSprecno->currentText().trimmed().isEmpty() ? 0 : cboSprecno->keyValue().toInt();
    return CheckSelection(cboSprecno->currentText());
}

QString TfrmSalesdet::checkDiscount(ui::MoneyEdit* Edit)
{
    // Discounts are checked only on creditors' invoices. A valid positive value clears the other
    // kind of discount: typing 5 in the percentage sets the amount to 0. The totals are
    // recalculated every time.
    if (kind_ != K::ApInvoice) return {};
    const double v = ParseAmount(Edit->text());
    const QString m = CheckNotNegative(v);
    if (m.isEmpty() && v > 0) (Edit == edtDiscamt ? edtDiscprct : edtDiscamt)->setValue(0);
    recalcTotals();
    return m;
}

QString TfrmSalesdet::checkLink()
{
    const bool quote = kind_ == K::SalesInvoice;
    if (!(quote && !itemsToInvoice_) && kind_ != K::ApInvoice) return {};
    return CheckDocumentLink(quote, edtQuoteno->text().trimmed(), ReadLinkOptions(), ReadHeader(*header_).record).message;
}

void TfrmSalesdet::shipToExit()
{
    const int rec = cboShipto->currentData().toInt();
    // A blank entry or a record of 0 or less means the invoicing address. A record with no
    // matching row shows "Unknown".
    if (cboShipto->currentText().isEmpty() || rec <= 0) {
        lblShipdesc->setText(QStringLiteral("Invoicing address"));
        return;
    }
    const QVariant desc =
        cdata::scalar(QStringLiteral("select shipdesc from arship where record=:nRecord"), {{"nRecord", rec}});
    lblShipdesc->setText(desc.isValid() ? desc.toString() : QStringLiteral("Unknown"));
}

void TfrmSalesdet::notInList(ui::LookupCombo* Combo, const QString& Text, bool Payment)
{
    // When the code gets added, the combo is checked again; otherwise focus goes back to it.
    if (AddCodeNotInList(Combo, Text, Payment))
        checkField(Combo);
    else
        Combo->setFocus();
}

// ---- lines

void TfrmSalesdet::lineOperation(int Code, bool NeedsParty)
{
    // Adding or changing a line on a sales invoice or quotation requires a valid party and
    // salesman; displaying a line does not.
    if (NeedsParty && (kind_ == K::SalesInvoice || kind_ == K::Quotation) &&
        (partyRecNo_ <= 0 || salesmanRecNo_ <= 0)) {
        ui::showWarning(QStringLiteral("Debtor ") + QStringLiteral("and salesman fields") + QStringLiteral(" must be entered first"));
        return;
    }
    // The header row takes the window's values before lineContext reads it.
    flushHeader();
    const DocLineContext context = lineContext();
    // The context is captured by reference while the line window runs; that window reads and
    // writes lines_ and nextLineOrder_ through it.
    OpenHanded(QStringLiteral("TfrmSalesd2"), Code, [&] { return std::make_unique<TfrmSalesd2>(Code, context, this); });
    recalcTotals();
    // A line that moves stock may shut the date, one taken away open it.
    checkField(datDate);
    lines()->grid()->setFocus();
}

DocLineContext TfrmSalesdet::lineContext()
{
    DocLineContext c;
    c.kind = kind_;
    c.party = partyRecNo_;
    c.salesman = salesmanRecNo_;
    c.date = datDate->date();
    // Header values go into the context only when the list sits on a row or is inserting one;
    // otherwise they keep the context's defaults.
    if (header_->active() && (header_->recNo() != -1 || header_->state() == db::DataSetState::Insert)) {
        const DocHeader h = ReadHeader(*header_);
        c.headerRecord = h.record;
        c.headerTaxRecNo = h.taxrecno;
        c.headerTax = h.htaxamt;
        c.fromCsn = h.fromcsn;
    }
    // The line window works on this list and moves this counter on, so new lines and their order
    // numbers land here.
    c.lines = &lines_;
    c.nextLineOrder = &nextLineOrder_;
    return c;
}

void TfrmSalesdet::deleteLine()
{
    // The question defaults to No, so Enter keeps the line.
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to delete this detail line?"), false, QStringLiteral("Confirm")))
        return;
    lines_.deleteRecord();
    recalcTotals();
    checkField(datDate);
    // Removing a line counts as a change even though no header field was touched.
    setFieldsChanged(true);
}

// ---- dialogs

void TfrmSalesdet::headerTax()
{
    // Consignment deliveries post no GL, so they carry no document tax.
    if (kind_ == K::Consignment) return;
    // recalc refreshes totals_, so the line-tax test sees the lines as they stand.
    recalc();
    // Tax is kept either on the lines or on the header: any positive line tax blocks the header
    // tax dialog.
    if (totals_.lineTax > 0) {
        ui::showWarning(QStringLiteral("GST amount(s) already entered in the detail section"));
        return;
    }
    flushHeader();
    const DocumentKindInfo& k = KindInfo(kind_);
    // The dialog's access tag follows the window's mode: add, change or display.
    const int tag = adding_ ? k.addTag : docMode_ == DocMode::Change ? k.changeTag : k.displayTag;
    OpenHanded(QStringLiteral("TfrmGstamt"), tag,
               [&] { return std::make_unique<TfrmGstamt>(tag, *header_, totals_.taxable, this); });
    recalcTotals();
    if (FieldsChanged) setFieldsChanged(true);
}

void TfrmSalesdet::cashDebtorDetails()
{
    // The dialog edits the header row, so the window's values are written to it first.
    flushHeader();
    OpenHanded(QStringLiteral("TfrmCashdr"), std::nullopt, [this] { return std::make_unique<TfrmCashdr>(*header_, kind_, this); });
    const DocHeader h = ReadHeader(*header_);
    // A non-empty contact person replaces the attention with text built from the cash debtor's
    // contact and phone.
    if (!h.csarpcp.isEmpty()) edtAttn->setText(CashDebtorAttention(h.csarpcp, h.csarphp));
    edtAttn->setFocus();
}

void TfrmSalesdet::copySource(const DocHeader& S, int Which, int SourceRecord)
{
    // The header row is put into edit first, because WriteHeader writes to the current row.
    if (header_->state() != db::DataSetState::Edit && header_->state() != db::DataSetState::Insert) header_->edit();
    DocHeader h = ReadHeader(*header_);
    h.arprecno = S.arprecno;
    h.payrecno = S.payrecno;
    h.payref = S.payref;
    h.othrref = S.othrref;
    h.sprecno = S.sprecno;
    h.arearecno = S.arearecno;
    h.shiprecno = S.shiprecno;
    h.discamt = S.discamt;
    h.discprct = S.discprct;
    h.taxrecno = S.taxrecno;
    h.htaxamt = S.htaxamt;
    h.remarks = S.remarks;
    // The invoice keeps the date the user gave it: the quotation or order
    // is older than the invoice, and the invoice's date decides its period.
    if (datDate->date().isValid())
        h.date = datDate->date();
    else if (!h.date.isValid())
        h.date = ProgramDate;
    h.batchrecno = Settings[slot::BatchRecNo].toInt();
    // A quotation also brings its attention, PO number and signer, and is linked by qtrecno. A
    // purchase order is linked by porecno, and the invoice's PO number is the typed link number.
    if (Which == 1) {  // a quotation into a debtors' invoice
        h.attn = S.attn;
        h.pono = S.pono;
        h.siguserrecno = S.siguserrecno;
        h.qtrecno = SourceRecord;
    } else {  // a purchase order into a creditors' invoice
        h.pono = edtQuoteno->text().trimmed();
        h.porecno = SourceRecord;
    }
    WriteHeader(*header_, h);
    const db::Result src = cdata::select(QStringLiteral("select * from %1 where record=:nRecord")
                                             .arg(Which == 1 ? QStringLiteral("quote") : QStringLiteral("porder")),
                                         {{"nRecord", SourceRecord}});
    // The stored totals and control fields come straight from the source's row, each only where
    // the header table has that field.
    for (const char* f : {"ctrlrecno", "grossamt", "cdiscamt", "taxamt", "netamt", "payfor", "userrecno"}) {
        if (db::Field* fld = header_->findField(QLatin1String(f))) fld->setValue(src.value(0, QLatin1String(f)));
    }
    for (const char* f : {"invprinted", "doprinted", "locked", "printed", "cancelled"}) {
        if (db::Field* fld = header_->findField(QLatin1String(f))) fld->setAsBoolean(false);
    }
    if (db::Field* fld = header_->findField(QStringLiteral("valerror"))) fld->setAsString(QString());
}

void TfrmSalesdet::copyFromLink()
{
    const bool quote = kind_ == K::SalesInvoice;
    const QString word = quote ? QStringLiteral("quotation") : QStringLiteral("purchase order");
    const QString number = edtQuoteno->text().trimmed();
    // An empty number needs no query and counts as not found.
    const int source = number.isEmpty() ? 0
                                        : cdata::scalar(QStringLiteral("select record from %1 where invno=:cInvno")
                                                            .arg(quote ? QStringLiteral("quote") : QStringLiteral("porder")),
                                                        {{"cInvno", number}})
                                              .toInt();
    // Copying stops when the number matches no record or the link check fails.
    if (source <= 0 || !checkField(edtQuoteno)) {
        ui::showWarning(QStringLiteral("The ") + word + QStringLiteral(" number cannot be found"));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to REPLACE the invoice data with the ") + word +
                          QStringLiteral(" data?"),
                      false, QStringLiteral("Confirm")))
        return;
    const DocHeader s = [&] {
        db::Query& q = quote ? static_cast<db::Query&>(dtaQry3->qryQuote) : dtaQry3->qryPorder;
        const db::Result r = cdata::select(QStringLiteral("select * from %1 where record=:nRecord")
                                               .arg(quote ? QStringLiteral("quote") : QStringLiteral("porder")),
                                           {{"nRecord", source}});
        (void)q;
        DocHeader h;
        h.arprecno = r.value(0, QStringLiteral("arprecno")).toInt();
        h.attn = r.value(0, QStringLiteral("attn")).toString();
        h.payrecno = r.value(0, QStringLiteral("payrecno")).toInt();
        h.payref = r.value(0, QStringLiteral("payref")).toString();
        h.pono = r.value(0, QStringLiteral("pono")).toString();
        h.othrref = r.value(0, QStringLiteral("othrref")).toString();
        h.sprecno = r.value(0, QStringLiteral("sprecno")).toInt();
        h.arearecno = r.value(0, QStringLiteral("arearecno")).toInt();
        h.shiprecno = r.value(0, QStringLiteral("shiprecno")).toInt();
        h.discamt = r.value(0, QStringLiteral("discamt")).toDouble();
        h.discprct = r.value(0, QStringLiteral("discprct")).toDouble();
        h.taxrecno = r.value(0, QStringLiteral("taxrecno")).toInt();
        h.htaxamt = r.value(0, QStringLiteral("htaxamt")).toDouble();
        h.remarks = r.value(0, QStringLiteral("remarks")).toString();
        h.siguserrecno = r.value(0, QStringLiteral("siguserrecno")).toInt();
        return h;
    }();
    copySource(s, quote ? 1 : 2, source);
    // The lines become the source's.
    db::Query& q = lines_;
    // From here the list shows the source's lines through the source kind's SQL; newDocument puts
    // the kind's own SQL back.
    q.close();
    q.setSqlText(LineListSql(quote ? K::Quotation : K::PurchaseOrder));
    openLines(source);
    // showHeader rewrites the link field from the stored link record, so the typed number is saved
    // first and restored after.
    const QString kept = edtQuoteno->text();
    showHeader();
    edtQuoteno->setText(kept);
    // The party check runs after the copy, so the party's effects (cash debtor, ship-to list,
    // name) follow the copied party.
    checkField(edtArpcode);
    recalcTotals();
    setFieldsChanged(true);
}

void TfrmSalesdet::importSalesOrder()
{
    if (!ui::checkAccess(mod::ExtractSalesOrders)) return;
    // The help window leaves its choice in HelpSelection, which is cleared first so an empty value
    // after it closes means nothing was chosen.
    HelpSelection.clear();
    ui::OpenWindow(QStringLiteral("TfrmSohlp"), 0);
    const QString chosen = HelpSelection;
    if (!chosen.isEmpty()) {
        const ui::WindowHandle wait = ShowWaitMessage(QStringLiteral("Extracting Sales Order Details. Please Wait..."));
        // The left joins give an order with no lines one row, whose stock record is null; such
        // rows are skipped below.
        const db::Result r = cdata::select(
            QStringLiteral("select a.arprecno, c.arpcode, c.arpname, c.arpcp, c.arptel1, c.arpfax, a.date, a.tranno, "
                           "a.gross, a.discamt, a.roundadj, a.net, a.remarks, a.userrecno, b.stkrecno, b.maindesc, "
                           "b.adddesc, b.qty, b.unitp, b.discprct as bdiscprct, b.discamt as bdiscamt, b.cdiscamt as "
                           "bcdiscamt, b.gross as bgross, b.taxrecno as btaxrecno, b.taxamt as btaxamt, b.net as bnet, "
                           "b.remarks as bremarks from order a left join orderdet b on (a.record=b.tranrecno) left join "
                           "ardata c on (a.arprecno=c.record) where a.record=:cRecord"),
            {{"cRecord", chosen}});
        if (!r.rows.isEmpty()) {
            auto v = [&](int row, const char* f) { return r.value(row, QLatin1String(f)); };
            DocHeader h = ReadHeader(*header_);
            h.arprecno = v(0, "arprecno").toInt();
            // The attention joins the contact, telephone and fax, for example "X (Tel.: 123 Fax.:
            // 456)".
            h.attn = v(0, "arpcp").toString() + QStringLiteral(" (Tel.: ") + v(0, "arptel1").toString() +
                     QStringLiteral(" Fax.: ") + v(0, "arpfax").toString() + QLatin1Char(')');
            h.othrref = v(0, "tranno").toString();
            h.sono = v(0, "tranno").toString();
            h.sprecno = v(0, "userrecno").toInt();
            h.discamt = h.discprct = 0;
            h.taxrecno = 0;
            h.roundamt = v(0, "roundadj").toDouble();
            h.remarks = v(0, "remarks").toString();
            WriteHeader(*header_, h);
            // The header's gross is the order's gross less its discount, for example 100.00 -
            // 10.00 = 90.00; the discount and tax stay 0 and the net is the order's net.
            for (auto [f, val] : {std::pair{"grossamt", v(0, "gross").toDouble() - v(0, "discamt").toDouble()},
                                  std::pair{"cdiscamt", 0.0}, std::pair{"taxamt", 0.0},
                                  std::pair{"netamt", v(0, "net").toDouble()}}) {
                if (db::Field* fld = header_->findField(QLatin1String(f))) fld->setAsFloat(val);
            }
            if (db::Field* fld = header_->findField(QStringLiteral("userrecno"))) fld->setAsInteger(v(0, "userrecno").toInt());
            // The imported lines go to the session's temporary record, replacing what the list
            // showed before.
            openLines(SessionTempRecNo);
            const int defsales = cdata::scalar(QStringLiteral("select defsales from prefer")).toInt();
            int ord = 1;
            db::Query& q = lines_;
            for (int i = 0; i < r.rows.size(); ++i) {
                if (v(i, "stkrecno").isNull()) continue;
                q.append();
                DocLine l;
                l.record = -999;
                // Lines are numbered 1, 6, 11 and so on, and nextLineOrder_ continues the series:
                // three imported lines leave it at 16.
                l.ordrec = ord;
                ord += 5;
                l.stkrecno = v(i, "stkrecno").toInt();
                l.code = cdata::scalar(QStringLiteral("select code from stokdat where record=:nRecord"),
                                       {{"nRecord", l.stkrecno}})
                             .toString();
                l.maindesc = v(i, "maindesc").toString();
                l.adddesc = v(i, "adddesc").toString();
                l.qty = v(i, "qty").toDouble();
                l.unitp = v(i, "unitp").toDouble();
                l.grossamt = v(i, "bgross").toDouble();
                l.discamt = v(i, "bdiscamt").toDouble();
                l.discprct = v(i, "bdiscprct").toDouble();
                l.cdiscamt = v(i, "bcdiscamt").toDouble();
                // The line's discount column shows the larger of its own and its computed
                // discount.
                l.xdiscamt = std::max(l.cdiscamt, l.discamt);
                l.taxamt = v(i, "btaxamt").toDouble();
                l.taxrecno = v(i, "btaxrecno").toInt();
                l.total = v(i, "bnet").toDouble();
                // Every imported line is posted to the preference's default sales account.
                l.glrecno = defsales;
                l.remarks = v(i, "bremarks").toString();
                WriteLine(q, l);
                // salerecno is set after WriteLine, tying the line to the temporary record the
                // list was opened on.
                if (db::Field* f = q.findField(QStringLiteral("salerecno"))) f->setAsInteger(SessionTempRecNo);
                q.post();
            }
            nextLineOrder_ = ord;
            const QString code = v(0, "arpcode").toString();
            edtArpcode->setText(code);
            edtAttn->setText(h.attn);
            edtOthrref->setText(h.othrref);
            edtSono->setText(h.sono);
            cboSprecno->setKeyValue(h.sprecno);
            grpRemarks->setText(h.remarks);
            showPartyName(v(0, "arpname").toString());
            recalcTotals();
            setFieldsChanged(true);
        }
        // The wait message exists only when an order was chosen, so it is closed inside that
        // branch.
        CloseWaitMessage(wait);
    }
    // The party is checked whether or not an order was imported, and focus returns to it.
    checkField(edtArpcode);
    edtArpcode->setFocus();
}

// ---- saving

bool TfrmSalesdet::saveDocument()
{
    // The header is read from the window once: the row keeps it, the totals
    // and the save take it.
    const DocHeader h = headerValues();
    // The row and the totals both take this one reading, so the saved header and the saved totals
    // agree.
    flushHeader(h);
    recalc(h);
    DocumentSaveRequest r;
    r.kind = kind_;
    r.adding = adding_;
    r.itemsToInvoice = itemsToInvoice_;
    r.header = h;
    r.lines = ReadLines(lines_);
    r.partyCode = edtArpcode->text().trimmed();
    // D/O for future supply counts only on a sales invoice; the cash flag is sent for every kind.
    r.do4supp = kind_ == K::SalesInvoice && chkDo4supp->isChecked();
    r.cashSale = chkCashsale->isChecked();
    // The link number goes only with the kinds that have a link field.
    if ((kind_ == K::SalesInvoice && !itemsToInvoice_) || kind_ == K::ApInvoice) r.linkNumber = edtQuoteno->text().trimmed();
    // Kinds without a signer row send <Manual>.
    r.signingUser = KindHonoursAutoAssignOnly(kind_) ? cboSignby->currentText() : kManual;
    r.shownRounding = totals_.rounding;
    r.totals = totals_;
    r.module = windowTitle();
    // In Change mode the save is held against the header and lines as they were first read.
    if (docMode_ == DocMode::Change) {
        r.headerAsRead = headerAsRead_;
        r.linesAsRead = linesAsRead_;
    }
    // The save's steps show in the status bar while it runs; afterwards the
    // bar shows what it showed before.
    const QString ready = staBar->panelText(0);
    // The progress view writes each save step to panel 0; the text from before is put back
    // afterwards.
    ui::ProgressView progress(staBar, 0);
    const DocumentSaveResult res = SaveDocument(r, progress);
    progress.step(ready);
    if (res.outcome != DocumentSaveResult::Saved) {
        // A row another workstation changed or deleted is an error; what was
        // typed stays either way.
        if (res.ending == SaveOutcome::Changed) ui::showError(res.message);
        else ui::showWarning(res.message);
        // A duplicate number is recognised by its exact message and marks the number field as
        // wrong.
        if (res.message == QStringLiteral("Duplicate ") + L1(KindInfo(kind_).kindWord) + QStringLiteral(" number found"))
            markField(edtInvno, false, res.message);
        // A period shut since the date was checked (a closing or a stock
        // consolidation on another workstation) marks the date too.
        if (res.message.startsWith(QStringLiteral("Date cannot be earlier than "))) markField(datDate, false, res.message);
        // An item on two lines of a delivery: the lines are to be put right.
        if (r.lines.isEmpty() || res.message == QStringLiteral("Duplicate stock code found")) lines()->grid()->setFocus();
        else edtArpcode->setFocus();
        return false;
    }
    // Once committed, the header rows stand on what was stored and the
    // number is shown.
    afterCommit([this, header = r.header, res] {
        StandOnSavedHeader(*header_, header, res.record);
        edtInvno->setText(res.number);
        // A number the system assigned is shown on green while its message is open; the colour is
        // cleared once the message is dismissed.
        if (res.numberAssigned) {
            edtInvno->setStyleSheet(QStringLiteral("background-color: #00FF00;"));
            ui::showInformation(res.message);
            edtInvno->setStyleSheet(QString());
        }
    });
    return true;
}

void TfrmSalesdet::saveFailed(std::exception_ptr failure)
{
    // A save that threw shows the exception with the routine's name and the window's failure
    // message.
    ShowSaveFailure(failure, QStringLiteral("SaveDocument"), saveFailedMessage());
}

QLabel* TfrmSalesdet::saveStatusLabel() const
{
    return staBar->panel(0);
}

void TfrmSalesdet::newDocument()
{
    // The saved header is read before startNewDocument appends a new row, so its date, payment
    // type, salesman, area and batch carry over.
    DocHeader keep = ReadHeader(*header_);
    // After saving, the window always continues as a plain Add, so startNewDocument never copies
    // again.
    docMode_ = DocMode::Add;
    startNewDocument(&keep);
    setTitle(L1(KindInfo(kind_).savedCaptionText));
    showHeader();
    // The party and attention are cleared, and so is enteredPartyCode_, so the next code counts as
    // a new party.
    edtArpcode->clear();
    enteredPartyCode_.clear();
    edtAttn->clear();
    checkField(edtArpcode);
    if ((kind_ == K::SalesInvoice && !itemsToInvoice_) || kind_ == K::ApInvoice) edtQuoteno->clear();
    checkField(edtInvno);
    if (kind_ == K::SalesInvoice || kind_ == K::Quotation || kind_ == K::Consignment) {
        if (kind_ != K::Consignment) checkField(cboPaytype);
        checkField(cboSprecno);
        shipToExit();
    }
    // The list goes back to the kind's own SQL, in case copyFromLink changed it, and to the empty
    // temporary record.
    lines_.close();
    lines_.setSqlText(LineListSql(kind_));
    openLines(SessionTempRecNo);
    edtArpcode->setFocus();
}

void TfrmSalesdet::displayMoved()
{
    showHeader();
    if (ReadHeader(*header_).arprecno < 1) {
        edtArpcode->setText(QStringLiteral("???"));
        edtArpname->setText(QStringLiteral("???"));
    }
    // The lines, signer, totals and status are all reloaded for the row the navigator moved to.
    openLines(ReadHeader(*header_).record);
    fillSignby();
    recalcTotals();
    showDocumentStatus();
}
