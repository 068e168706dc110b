/*
 * Small modal dialogs used from document entry. The detail forms write values straight into a
 * shared header data set or DocLine as fields are typed or checked, and they keep the starting
 * values so that a cancel can put them back. The list dialogs show a query in a ui::Grid and leave
 * the user's pick in HelpSelection or in a Choice member, for the caller to read after accept.
 * Field checks return an empty string when the value is acceptable and a message otherwise.
 */
#include "documents/forms/documentdialogs.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/qrydefs.h"
#include "core/utils.h"
#include "documents/documentlines.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/grid.h"
#include "services/companydata.h"
#include "services/opentables.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The index into this array is shared with the edits, names and captions arrays, with the
// textEdited lambda and with kept_ in reject, so all of them must stay in the same order.
const char* const CashFields[] = {"csarpname", "csarpadd1", "csarpadd2", "csarpadd3", "csarpcp", "csarphp"};

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QString discardQuestion()
{
    return QStringLiteral("One or more fields have been updated. Are you sure you want to discard the changes?");
}

}  // namespace

// ---- cash debtor

TfrmCashdr::TfrmCashdr(int, QWidget* parent) : TfrmCashdr(HeaderList(DocKind::SalesInvoice), DocKind::SalesInvoice, parent) {}

// Only a pointer to Header is kept, so the data set must outlive the dialog.
TfrmCashdr::TfrmCashdr(db::DataSet& Header, DocKind Kind, QWidget* parent) : ui::DetailForm(parent), header_(&Header)
{
    setObjectName(QStringLiteral("frmCashdr"));
    db::DataSet& header = Header;
    auto* form = new QFormLayout;
    QLineEdit** edits[] = {&edtCsarpname, &edtCsarpadd1, &edtCsarpadd2, &edtCsarpadd3, &edtCsarpcp, &edtCsarphp};
    const char* names[] = {"edtCsarpname", "edtCsarpadd1", "edtCsarpadd2", "edtCsarpadd3", "edtCsarpcp", "edtCsarphp"};
    const char* captions[] = {"N&ame:", "A&ddress:", "", "", "&Contact:", "&H/Phone:"};
    // Index 5, the home phone, is limited to 20 characters and the others to 50. kept_ records
    // each starting value, which is empty when the header lacks the field.
    for (int i = 0; i < 6; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(names[i]));
        e->setMaxLength(i == 5 ? 20 : 50);
        *edits[i] = e;
        const db::Field* f = header.findField(QLatin1String(CashFields[i]));
        const QString value = f ? f->asString() : QString();
        kept_ << value;
        e->setText(value);
        // The two empty captions make the second and third address lines unlabelled rows under
        // "Address".
        if (*captions[i]) {
            auto* l = new QLabel(QLatin1String(captions[i]), this);
            l->setBuddy(e);
            form->addRow(l, e);
        } else {
            form->addRow(QString(), e);
        }
        addField(e);
        // Typing goes straight into the header row.
        connect(e, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            // The field is looked up by index on each edit, so a header without it simply ignores
            // typing. textEdited fires only on user input and not on the setText at load, so
            // loading does not write back.
            if (db::Field* fld = header_->findField(QLatin1String(CashFields[i]))) fld->setAsString(t);
        });
    }
    auto* ok = button(this, QStringLiteral("Sa&ve"), "cmdOK");
    auto* cancel = button(this, QStringLiteral("Cancel"), "cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);
    setSaveButton(ok);
    setCancelButton(cancel);
    // Nothing is left to store on Save, because every keystroke is already in the header row.
    setSaveHandler([] { return true; });
    setRecordTables({QString::fromLatin1(KindInfo(Kind).headerTable)});
    setTitle(QStringLiteral("Cash Debtor Details"));
    setMode(ui::FormMode::Changing);
    setFieldsChanged(false);
    edtCsarpname->setFocus();
    resize(440, 240);
}

// Cancel puts back every value kept at load, undoing the live writes; a field the header lacks is
// skipped.
void TfrmCashdr::reject()
{
    db::DataSet& h = *header_;
    for (int i = 0; i < 6; ++i) {
        if (db::Field* f = h.findField(QLatin1String(CashFields[i]))) f->setAsString(kept_.value(i));
    }
    QDialog::reject();
}

// ---- open sales orders

TfrmSohlp::TfrmSohlp(int Tag, QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmSohlp"));
    setWindowTitle(QStringLiteral("List Of Open Sales Orders"));
    // Paired with OpenQueries("order", false) in the destructor, so qryOrder is in use for exactly
    // the dialog's lifetime.
    OpenQueries(QStringLiteral("order"), true);
    grid = new ui::Grid(this);
    grid->setObjectName(QStringLiteral("grdOrder"));
    grid->setDataSet(&dtaQry3->qryOrder,
                     {QStringLiteral("arpcode"), QStringLiteral("arpname"), QStringLiteral("date"), QStringLiteral("tranno"),
                      QStringLiteral("net")},
                     {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Tran. No."),
                      QStringLiteral("Amount")});
    grid->setColumnAlignment(2, Qt::AlignCenter);
    grid->setColumnWidth(1, 220);
    grid->setIncrementalSearch(true);
    cmdSelect = button(this, QStringLiteral("&Select"), "cmdSelect");
    cmdClose = button(this, QStringLiteral("Close"), "cmdClose");
    // The Select button is hidden for ExtractSalesOrders. Because the rowActivated handler also
    // checks isHidden, activating a row does nothing there either, which leaves the list
    // view-only.
    cmdSelect->setVisible(Tag != mod::ExtractSalesOrders);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(grid, 1);
    outer->addLayout(buttons);
    connect(cmdSelect, &QPushButton::clicked, this, [this] { select(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &ui::Grid::rowActivated, this, [this] {
        if (!cmdSelect->isHidden()) select();
    });
    resize(620, 380);
    grid->setFocus();
}

TfrmSohlp::~TfrmSohlp()
{
    OpenQueries(QStringLiteral("order"), false);
}

void TfrmSohlp::select()
{
    db::Query& q = dtaQry3->qryOrder;
    // HelpSelection changes only when the query is open, not empty and on a record (recNo above
    // 0). accept runs either way, so on an empty list HelpSelection keeps its earlier value.
    if (q.active() && !q.isEmpty() && q.recNo() > 0) HelpSelection = q.fieldByName(QStringLiteral("record")).asString();
    accept();
}

// ---- price check

TfrmPricechk::TfrmPricechk(int, QWidget* parent)
    : TfrmPricechk(Settings[slot::PriceCheckCode].toString(), Settings[slot::ModeWord].toString(), parent)
{
}

TfrmPricechk::TfrmPricechk(const QString& Code, const QString& Source, QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmPricechk"));
    setWindowTitle(QStringLiteral("Price Check"));
    // A copy of the shared statement, pointed at the source's tables.
    QString sql = dtaQry->qryPricechk.sqlText();
    auto replaceFirst = [&sql](const QString& Phrase, const QString& By) {
        const qsizetype at = sql.indexOf(Phrase);
        if (at >= 0) sql.replace(at, Phrase.size(), By);
    };
    QString numberCaption = QStringLiteral("Invoice No.");
    if (Source == QLatin1String("QT")) {
        replaceFirst(QStringLiteral("from sales"), QStringLiteral("from quote"));
        replaceFirst(QStringLiteral("join salesdet"), QStringLiteral("join quote2"));
        numberCaption = QStringLiteral("Quotation No.");
    } else if (Source == QLatin1String("PO")) {
        replaceFirst(QStringLiteral("from sales"), QStringLiteral("from porder"));
        replaceFirst(QStringLiteral("join salesdet"), QStringLiteral("join porder2"));
        numberCaption = QStringLiteral("P/Order No.");
    }
    // Each dialog owns its own query on the same database, so its result set is separate from the
    // shared query.
    rows_ = std::make_unique<db::Query>(dtaQry->qryPricechk.databaseName(), sql);
    db::Query& q = *rows_;
    // Registered before open so that the first open is formatted too. Column formats are reapplied
    // on every reset while the query is open. q is captured by reference and stays valid as long
    // as rows_ does.
    q.addListener([&q](db::DataChange change, int) {
        if (change == db::DataChange::Reset && q.active()) ApplyColumnFormats(q);
    });
    q.paramByName(QStringLiteral("cCode")).setValue(Code);
    q.open();
    grid = new ui::Grid(this);
    grid->setObjectName(QStringLiteral("grdPricechk"));
    grid->setDataSet(&q,
                     {QStringLiteral("date"), QStringLiteral("invno"), QStringLiteral("qty"), QStringLiteral("unitp"),
                      QStringLiteral("grossamt"), QStringLiteral("discprct"), QStringLiteral("cdiscamt"),
                      QStringLiteral("total")},
                     {QStringLiteral("Date"), numberCaption, QStringLiteral("Quantity"), QStringLiteral("Unit Price"),
                      QStringLiteral("Gross Amt."), QStringLiteral("Disc. %"), QStringLiteral("Disc. Amt."),
                      QStringLiteral("Total")});
    grid->setIncrementalSearch(true);
    cmdOK = button(this, QStringLiteral("&Select Unit Price"), "cmdOK");
    cmdAll = button(this, QStringLiteral("Select &All Amounts"), "cmdAll");
    cmdClose = button(this, QStringLiteral("Close"), "cmdClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAll);
    buttons->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(grid, 1);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { choose(false); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { choose(true); });
    connect(grid, &ui::Grid::rowActivated, this, [this] { choose(false); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 340);
    grid->setFocus();
}

TfrmPricechk::~TfrmPricechk()
{
    // The grid lets go of the rows before they go.
    grid->setDataSet(nullptr);
}

void TfrmPricechk::choose(bool All)
{
    db::Query& q = *rows_;
    // The choice is cleared first. An empty list, an unpositioned query or a row whose record is
    // not above 0 therefore still accepts, but with the default Choice.
    choice_ = Choice{};
    if (q.active() && !q.isEmpty() && q.recNo() > 0 && q.fieldByName(QStringLiteral("record")).asInteger() > 0) {
        choice_.unitp = q.fieldByName(QStringLiteral("unitp")).asFloat();
        // The unit price is always taken. All also copies quantity, discount percent and discount
        // amount and sets all; otherwise only unitPrice is set.
        if (All) {
            choice_.all = true;
            choice_.qty = q.fieldByName(QStringLiteral("qty")).asFloat();
            choice_.discprct = q.fieldByName(QStringLiteral("discprct")).asFloat();
            choice_.discamt = q.fieldByName(QStringLiteral("discamt")).asFloat();
        } else {
            choice_.unitPrice = true;
        }
    }
    accept();
}

// ---- foreign-currency amounts

TfrmForex::TfrmForex(int Tag, QWidget* parent) : TfrmForex(Tag, ownLine_, parent) {}

TfrmForex::TfrmForex(int Tag, DocLine& Line, QWidget* parent) : ui::DetailForm(parent), line_(&Line)
{
    setObjectName(QStringLiteral("frmForex"));
    // Three fixed tags open the form read-only. Tags 1000950 through 1000960 count as sales, which
    // changes the declaration caption and the title, and every other tag counts as a purchase. Tag
    // 1000960 is both read-only and a sale.
    const bool display = Tag == 1000960 || Tag == 2001050 || Tag == 1002265;
    const bool sale = Tag >= 1000950 && Tag <= 1000960;
    // The country and currency queries are opened only if closed, and are left open afterwards.
    for (db::DataSet* q : {static_cast<db::DataSet*>(&dtaQry3->qryCountry), static_cast<db::DataSet*>(&dtaQry3->qryCurrency)})
        if (!q->active()) q->open();
    DocLine* line = line_;
    edtCntrycode = new ui::CodeEdit(this);
    edtCntrycode->setObjectName(QStringLiteral("edtCntrycode"));
    edtCntrycode->setUpperCase(true);
    edtCntrycode->setMaxLength(2);
    lblCntryname = new QLabel(this);
    lblCntryname->setObjectName(QStringLiteral("lblCntryname"));
    edtCurcode = new ui::CodeEdit(this);
    edtCurcode->setObjectName(QStringLiteral("edtCurcode"));
    edtCurcode->setUpperCase(true);
    edtCurcode->setMaxLength(3);
    lblCurname = new QLabel(this);
    lblCurname->setObjectName(QStringLiteral("lblCurname"));
    edtFxamtexgst = new ui::NumberEdit(this, 5);
    edtFxamtexgst->setObjectName(QStringLiteral("edtFxamtexgst"));
    edtFxamtgst = new ui::NumberEdit(this, 5);
    edtFxamtgst->setObjectName(QStringLiteral("edtFxamtgst"));
    edtImpdeclform = new QLineEdit(this);
    edtImpdeclform->setObjectName(QStringLiteral("edtImpdeclform"));
    edtImpdeclform->setMaxLength(30);
    lblNote = new QLabel(QStringLiteral("All fields here are saved from the previous window"), this);
    lblNote->setVisible(!display);
    cmdClose = button(this, QStringLiteral("Close"), "cmdClose");

    auto* form = new QFormLayout;
    auto pair = [this](QWidget* a, QWidget* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(b, 1);
        return h;
    };
    auto* l1 = new QLabel(QStringLiteral("C&ountry (F2):"), this);
    l1->setBuddy(edtCntrycode);
    form->addRow(l1, pair(edtCntrycode, lblCntryname));
    auto* l2 = new QLabel(QStringLiteral("C&urrency (F2):"), this);
    l2->setBuddy(edtCurcode);
    form->addRow(l2, pair(edtCurcode, lblCurname));
    auto* l3 = new QLabel(QStringLiteral("&Amount w/o GST:"), this);
    l3->setBuddy(edtFxamtexgst);
    form->addRow(l3, edtFxamtexgst);
    auto* l4 = new QLabel(QStringLiteral("&GST Amount:"), this);
    l4->setBuddy(edtFxamtgst);
    form->addRow(l4, edtFxamtgst);
    auto* l5 = new QLabel(sale ? QStringLiteral("Export &Decl. Form:") : QStringLiteral("Import &Decl. Form:"), this);
    l5->setBuddy(edtImpdeclform);
    form->addRow(l5, edtImpdeclform);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblNote);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    if (line) {
        // codeName fills the name label and returns the code for a record number stored on the
        // line.
        auto codeName = [](const char* table, int record, QLabel* name) {
            const db::Result r = cdata::select(QStringLiteral("select code, name from %1 where record=:nRecord").arg(QLatin1String(table)),
                                               {{"nRecord", record}});
            name->setText(r.value(0, QStringLiteral("name")).toString());
            return r.value(0, QStringLiteral("code")).toString();
        };
        edtCntrycode->setText(codeName("country", line->cntryrecno, lblCntryname));
        edtCurcode->setText(codeName("currency", line->currecno, lblCurname));
        edtFxamtexgst->setValue(line->fxamtexgst);
        edtFxamtgst->setValue(line->fxamtgst);
        edtImpdeclform->setText(line->impdeclform);
    }
    // The country and currency checks also write the matching record number into the line, and the
    // amount checks write the amount.
    addField(edtCntrycode, [this] { return checkCountry(); });
    addField(edtCurcode, [this] { return checkCurrency(); });
    addField(edtFxamtexgst, [this] { return checkAmount(edtFxamtexgst); });
    addField(edtFxamtgst, [this] { return checkAmount(edtFxamtgst); });
    addField(edtImpdeclform);
    // This field has no check, so its text reaches the line on every user edit, except in display
    // mode.
    connect(edtImpdeclform, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (mode() != ui::FormMode::Displaying) line_->impdeclform = t;
    });
    setLookup(edtCntrycode, [this] { edtCntrycode->setText(ui::lookupCode(9000365, edtCntrycode->text())); });
    setLookup(edtCurcode, [this] { edtCurcode->setText(ui::lookupCode(9000370, edtCurcode->text())); });
    setSaveButton(cmdClose);
    // The line table is set only when the tag maps to a document kind.
    if (const std::optional<LineKindAndMode> lk = LineKindOfTag(Tag); lk && lk->kind)
        setRecordTables({QString::fromLatin1(KindInfo(*lk->kind).lineTable)});
    // Close is the save button. closing_ tells closeEvent that the checks have already passed.
    setSaveHandler([this] {
        if (!closingChecks()) return false;
        closing_ = true;
        return true;
    });
    setChangeLevel(ui::FormLevel::Dialog);
    setTitle(QString());
    setMode(display ? ui::FormMode::Displaying : ui::FormMode::Changing);
    cmdClose->setVisible(true);
    cmdClose->setEnabled(true);
    setWindowTitle(sale ? QStringLiteral("Sale Amount Details In Foreign Currency")
                        : QStringLiteral("Purchase Amount Details In Foreign Currency"));
    // Both changed flags are cleared after loading, so the values filled in from the line do not
    // count as edits.
    DialogFieldsChanged = false;
    setFieldsChanged(false);
    if (display) {
        for (QWidget* w : std::initializer_list<QWidget*>{edtCntrycode, edtCurcode, edtFxamtexgst, edtFxamtgst, edtImpdeclform})
            w->setEnabled(false);
        // In display mode Close accepts directly, since nothing can be edited.
        connect(cmdClose, &QPushButton::clicked, this, [this] { QDialog::accept(); });
        cmdClose->setFocus();
    } else {
        edtCntrycode->setFocus();
    }
    resize(460, 230);
}

QString TfrmForex::checkCountry()
{
    DocLine* line = line_;
    const QString code = edtCntrycode->text().trimmed();
    int record = 0;
    QString message;
    // A code found in country sets the record and the name, then proposes the first currency whose
    // code starts with the same two letters. For example, country "AU" searches for "AU%". Only
    // the currency edit and label change here; line->currecno is written by checkCurrency. An
    // unknown code shows "Invalid" and stores record 0.
    if (!code.isEmpty()) {
        const db::Result r = cdata::select(QStringLiteral("select record, name from country where code=:cCode"), {{"cCode", code}});
        if (r.rows.isEmpty()) {
            lblCntryname->setText(QStringLiteral("Invalid"));
            message = QStringLiteral("Field is not valid");
        } else {
            record = r.value(0, QStringLiteral("record")).toInt();
            lblCntryname->setText(r.value(0, QStringLiteral("name")).toString());
            const db::Result cur = cdata::select(
                QStringLiteral("select code, name from currency where code like :cCode order by code top 1"),
                {{"cCode", code.left(2) + QLatin1Char('%')}});
            if (!cur.rows.isEmpty()) {
                edtCurcode->setText(cur.value(0, QStringLiteral("code")).toString());
                lblCurname->setText(cur.value(0, QStringLiteral("name")).toString());
            }
        }
    } else {
        lblCntryname->clear();
    }
    // An empty or unknown code stores 0 on the line, but never in display mode.
    if (line && mode() != ui::FormMode::Displaying) line->cntryrecno = record;
    return message;
}

QString TfrmForex::checkCurrency()
{
    DocLine* line = line_;
    const QString code = edtCurcode->text().trimmed();
    int record = 0;
    QString message;
    // Same pattern as checkCountry, without proposing anything: an empty or unknown code stores 0,
    // and a known code stores its record and shows its name.
    if (!code.isEmpty()) {
        const db::Result r = cdata::select(QStringLiteral("select record, name from currency where code=:cCode"), {{"cCode", code}});
        if (r.rows.isEmpty()) {
            lblCurname->setText(QStringLiteral("Invalid"));
            message = QStringLiteral("Field is not valid");
        } else {
            record = r.value(0, QStringLiteral("record")).toInt();
            lblCurname->setText(r.value(0, QStringLiteral("name")).toString());
        }
    } else {
        lblCurname->clear();
    }
    if (line && mode() != ui::FormMode::Displaying) line->currecno = record;
    return message;
}

QString TfrmForex::checkAmount(ui::NumberEdit* Edit)
{
    // A blank edit counts as 0.00, and the value is rounded to 5 decimals.
    const double v = RoundDecimals(5, ParseAmount(Edit->text().trimmed().isEmpty() ? QStringLiteral("0.00") : Edit->text()));
    // The value goes into the matching line field before it is validated, so a rejected negative
    // amount is still on the line.
    if (DocLine* line = line_; mode() != ui::FormMode::Displaying) {
        (Edit == edtFxamtexgst ? line->fxamtexgst : line->fxamtgst) = v;
    }
    if (v < 0) return QStringLiteral("Value cannot be negative");
    // A GST of 1.50 with a blank or zero amount excluding GST is refused.
    if (Edit == edtFxamtgst && v > 0 && !(ParseAmount(edtFxamtexgst->text()) > 0))
        return QStringLiteral("Forex GST cannot be higher than 0.00 when the amount excluding GST is not more than 0.00");
    return {};
}

// Checks run in this order, and the first failure warns, focuses a field and stops. Both codes
// blank with everything zero or blank passes, and so do both codes with an amount of 100.00 and
// GST of 10.00. GST of 120.00 against 100.00 fails the last check.
bool TfrmForex::closingChecks()
{
    const bool cntry = !edtCntrycode->text().trimmed().isEmpty();
    const bool cur = !edtCurcode->text().trimmed().isEmpty();
    const double ex = ParseAmount(edtFxamtexgst->text());
    const double gst = ParseAmount(edtFxamtgst->text());
    if ((!cntry || !cur) && (ex > 0 || gst > 0 || !edtImpdeclform->text().trimmed().isEmpty())) {
        ui::showWarning(QStringLiteral("Amounts cannot be more than 0.00 or declaration form not blank when either the "
                                       "country or currency code is blank"));
        edtFxamtexgst->setFocus();
        return false;
    }
    if ((cntry || cur) && ex == 0) {
        ui::showWarning(QStringLiteral("Amount cannot be 0.00 when either the country or currency code is entered"));
        edtFxamtexgst->setFocus();
        return false;
    }
    if (cntry != cur) {
        ui::showWarning(QStringLiteral("Both the country and currency codes must be entered if either is entered"));
        edtCntrycode->setFocus();
        return false;
    }
    if (gst > ex) {
        ui::showWarning(QStringLiteral("The GST amount cannot be higher than the amount without GST"));
        edtFxamtexgst->setFocus();
        return false;
    }
    return true;
}

void TfrmForex::reject()
{
    // Esc works as Close.
    if (mode() == ui::FormMode::Displaying || closingChecks()) {
        closing_ = true;
        // DetailFieldsChanged is only ever raised here, so a change recorded earlier is kept.
        if (!DetailFieldsChanged) DetailFieldsChanged = fieldsChanged();
        QDialog::reject();
    }
}

void TfrmForex::closeEvent(QCloseEvent* event)
{
    // The close box works only while nothing is marked, and skips the checks.
    if (!closing_ && invalidFieldCount() > 0) {
        event->ignore();
        return;
    }
    // Sets the same sticky flag as reject before the window goes.
    if (!DetailFieldsChanged) DetailFieldsChanged = fieldsChanged();
    QDialog::closeEvent(event);
}

// ---- document tax

namespace {
DocKind kindOfTaxTag(int Tag)
{
    const std::optional<KindAndMode> km = KindOfTag(Tag);
    // An unknown tag falls back to SalesInvoice.
    return km ? km->kind : DocKind::SalesInvoice;
}
}  // namespace

// Taxable is 0.0 here, so any tax code entered computes a GST of 0.00.
TfrmGstamt::TfrmGstamt(int Tag, QWidget* parent) : TfrmGstamt(Tag, HeaderList(kindOfTaxTag(Tag)), 0.0, parent) {}

TfrmGstamt::TfrmGstamt(int Tag, db::DataSet& Header, double Taxable, QWidget* parent)
    : ui::DetailForm(parent), header_(&Header), taxable_(Taxable)
{
    setObjectName(QStringLiteral("frmGstamt"));
    const std::optional<KindAndMode> km = KindOfTag(Tag);
    kind_ = kindOfTaxTag(Tag);
    // An unknown tag opens read-only. Only creditor kinds let the user type the GST amount; for
    // other kinds the amount is read-only and computed from the rate.
    const bool display = !km || km->mode == DocMode::Display;
    const bool typed = IsCreditorKind(kind_);
    db::DataSet& header = *header_;
    edtTaxcode = new ui::CodeEdit(this);
    edtTaxcode->setObjectName(QStringLiteral("edtTaxcode"));
    edtTaxcode->setUpperCase(true);
    lblTaxdesc = new QLabel(this);
    lblTaxdesc->setObjectName(QStringLiteral("lblTaxdesc"));
    lblTaxdesc->setWordWrap(true);
    edtTaxamt = new ui::MoneyEdit(this);
    edtTaxamt->setObjectName(QStringLiteral("edtTaxamt"));
    auto* form = new QFormLayout;
    auto* l1 = new QLabel(QStringLiteral("&Tax Code (F2):"), this);
    l1->setBuddy(edtTaxcode);
    form->addRow(l1, edtTaxcode);
    form->addRow(QString(), lblTaxdesc);
    auto* l2 = new QLabel(typed ? QStringLiteral("&GST Amount:") : QStringLiteral("GST Amount:"), this);
    l2->setBuddy(edtTaxamt);
    form->addRow(l2, edtTaxamt);
    auto* ok = button(this, QStringLiteral("Sa&ve"), "cmdOK");
    auto* cancel = button(this, QStringLiteral("Cancel"), "cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    // A missing header field reads as 0. kept_ is the starting htaxamt that reject restores.
    const int taxrecno = header.findField(QStringLiteral("taxrecno")) ? header.fieldByName(QStringLiteral("taxrecno")).asInteger() : 0;
    kept_ = header.findField(QStringLiteral("htaxamt")) ? header.fieldByName(QStringLiteral("htaxamt")).asFloat() : 0.0;
    edtTaxcode->setText(taxrecno > 0 ? cdata::scalar(QStringLiteral("select code from taxcode where record=:nRecord"),
                                                     {{"nRecord", taxrecno}})
                                           .toString()
                                     : QString());
    edtTaxamt->setValue(kept_);
    if (!typed) {
        edtTaxamt->setReadOnly(true);
        edtTaxamt->setFocusPolicy(Qt::NoFocus);
    }
    addField(edtTaxcode, [this] { return checkTaxCode(); });
    if (typed) addField(edtTaxamt, [this] { return checkAmount(); });
    setLookup(edtTaxcode, [this] {
        HelpFilter = IsCreditorKind(kind_) ? QStringLiteral("P") : QStringLiteral("S");
        edtTaxcode->setText(ui::lookupCode(9000255, edtTaxcode->text()));
        HelpFilter.clear();
    });
    setSaveButton(ok);
    setCancelButton(cancel);
    setRecordTables({QString::fromLatin1(KindInfo(kind_).headerTable)});
    // An empty code stores record 0, and an unknown code also gives 0, because an invalid QVariant
    // converts to 0. saved_ stops reject from restoring kept_ if the dialog is later rejected.
    setSaveHandler([this] {
        db::DataSet& h = *header_;
        const QString code = edtTaxcode->text().trimmed();
        const int rec = code.isEmpty() ? 0
                                       : cdata::scalar(QStringLiteral("select record from taxcode where code=:cCode"),
                                                       {{"cCode", code}})
                                             .toInt();
        if (db::Field* f = h.findField(QStringLiteral("taxrecno"))) f->setAsInteger(rec);
        if (db::Field* f = h.findField(QStringLiteral("htaxamt"))) f->setAsFloat(ParseAmount(edtTaxamt->text()));
        DetailFieldsChanged = false;
        FieldsChanged = true;
        saved_ = true;
        return true;
    });
    setChangeLevel(ui::FormLevel::Detail);
    const QString kindText = QString::fromLatin1(KindInfo(kind_).taxDialogText);
    setTitle(QString());
    setMode(display ? ui::FormMode::Displaying : ui::FormMode::Changing);
    setWindowTitle(QStringLiteral("Tax Code And GST Amount") + QStringLiteral(" For ") + kindText);
    if (!display) checkField(edtTaxcode);
    // The changed flags are cleared after the initial check, so loading does not count as a user
    // change.
    setFieldsChanged(false);
    DetailFieldsChanged = false;
    edtTaxcode->setFocus();
    resize(420, 180);
}

QString TfrmGstamt::checkTaxCode()
{
    db::DataSet& h = *header_;
    const QString code = edtTaxcode->text().trimmed();
    double amount = 0;
    QString message;
    // A blank code clears the description and sets the amount to 0.00.
    if (code.isEmpty()) {
        lblTaxdesc->clear();
    } else {
        const db::Result r = cdata::select(QStringLiteral("select \"desc\" as descr, rate, glrecno from taxcode where code=:cCode"),
                                           {{"cCode", code}});
        // An unknown code returns at once and leaves the amount and htaxamt as they were.
        if (r.rows.isEmpty()) {
            lblTaxdesc->clear();
            return QStringLiteral("Code is not valid");
        }
        lblTaxdesc->setText(r.value(0, QStringLiteral("descr")).toString());
        // The amount is taxable times rate percent, rounded to 2 decimals: 250.00 at a rate of 7
        // gives 17.50.
        amount = RoundDecimals(2, taxable_ * r.value(0, QStringLiteral("rate")).toDouble() * 0.01);
        // A missing GL account still lets the amount be computed; only the message is returned.
        if (!cdata::scalar(QStringLiteral("select record from glac where record=:nRecord"),
                           {{"nRecord", r.value(0, QStringLiteral("glrecno"))}})
                 .isValid())
            message = QStringLiteral("GL code associated with tax code is not valid");
    }
    // Creditor kinds keep their typed amount unless the code is cleared. Other kinds always take
    // the computed amount, both in the edit and in htaxamt.
    if (mode() != ui::FormMode::Displaying && (code.isEmpty() || !IsCreditorKind(kind_))) {
        edtTaxamt->setValue(amount);
        if (db::Field* f = h.findField(QStringLiteral("htaxamt"))) f->setAsFloat(amount);
    }
    return message;
}

QString TfrmGstamt::checkAmount()
{
    const double v = ParseAmount(edtTaxamt->text());
    // The amount is stored in htaxamt before validation, so a refused value stays there until
    // reject restores kept_.
    if (db::Field* f = header_->findField(QStringLiteral("htaxamt"))) f->setAsFloat(v);
    if (v < 0) return QStringLiteral("Value cannot be negative");
    if (v > 0 && edtTaxcode->text().trimmed().isEmpty()) return QStringLiteral("GST amount must be 0.00 if the tax code is blank");
    return {};
}

void TfrmGstamt::reject()
{
    if (!saved_) {
        // A change is confirmed only when no field is invalid, and the question defaults to No.
        // Answering No keeps the dialog open.
        if (mode() != ui::FormMode::Displaying && fieldsChanged() && invalidFieldCount() == 0 &&
            !ui::askYesNo(discardQuestion(), false, QStringLiteral("Confirm")))
            return;
        // htaxamt is restored because the checks write it live. taxrecno needs no restore, since
        // only the save handler writes it.
        if (mode() != ui::FormMode::Displaying) {
            if (db::Field* f = header_->findField(QStringLiteral("htaxamt"))) f->setAsFloat(kept_);
        }
    }
    QDialog::reject();
}
