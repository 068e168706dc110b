/*
 * Edits one stock item through a form whose widgets are kept in keyed maps, so loading and saving
 * walk the same column names. startItem fills every widget from a row map, the per-field checks
 * run as the user leaves each field, and saveItem folds the widgets back over that map before
 * handing it to SaveStockItem. The eleven number fields keep their real amount in values_, apart
 * from the text shown, and the formatting_ flag stops the form's own reformatting from being read
 * as input. Linked codes live in links_, each with a name label in linkNames_. The navigator and
 * the next-record signal both reload the form through startItem.
 */
#include "masters/forms/frmstockdet.h"

#include "core/dtaqry3.h"
#include "masters/forms/formhelp.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Keys of the number fields in the order their rows are built: indexes 0 to 5 go into the Prices
// box and 6 to 10 into Quantities, so both loops in the constructor depend on this order.
const QStringList kNumbers{"baseprice", "baseprice1", "baseprice2", "baseprice3", "baseprice4", "baseprice5",
                           "reorder", "minimum", "maximum", "msrp", "stdcost"};

// Prices, quantities and costs are shown with thousands separators and
// edited without them; the stored value keeps its four decimals unless the
// user types a new one.
QString amountText(double v) { return FormatFloat(QStringLiteral("#,0.00;-#,0.00"), RoundDecimals(4, v)); }
// Both formats show two decimals only, while the amount behind the field stays in values_. So
// 1234.5678 shows as 1,234.57 at rest and 1234.57 while focused, yet is saved as 1234.5678 unless
// the user types over it.
QString amountEditText(double v) { return FormatFloat(QStringLiteral("#0.00;-#0.00"), RoundDecimals(4, v)); }
// Four decimals, so a check sees the stored amount rather than the two decimals on screen.
QString fullText(double v) { return QString::number(v, 'f', 4); }

// Finds the shared query named after the table (stokdat gives qryStokdat) and opens it when it is
// closed. Only a query this call opened is added to opened, so the destructor closes just those.
// Returns null when there is no dtaQry3 or no such query.
db::Query* shared(const QString& table, QList<db::Query*>& opened)
{
    db::Query* q = dtaQry3 ? dtaQry3->FindQuery(QStringLiteral("qry") + table.left(1).toUpper() + table.mid(1)) : nullptr;
    if (q && !q->active()) {
        OpenQueries(table, true);
        if (q->active()) opened << q;
    }
    return q;
}

}  // namespace

TfrmStockdet::TfrmStockdet(int Tag, QWidget* parent) : ui::DetailForm(parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmStockdet"));
    // Both add tags edit a blank or copied item, the change tag edits the current one, and any
    // other tag only displays.
    const ui::FormMode mode = Tag == mod::AddStockData || Tag == mod::AddFromStockData ? ui::FormMode::Adding
                              : Tag == mod::ChangeStockData                 ? ui::FormMode::Changing
                                                               : ui::FormMode::Displaying;
    // Any tag other than the copy and change tags gives Add, including displaying.
    saveMode_ = Tag == mod::AddFromStockData ? StockSaveMode::AddFrom : Tag == mod::ChangeStockData ? StockSaveMode::Change : StockSaveMode::Add;
    const bool gst = Settings[slot::GstOn].toBool();
    const bool ean = Settings[slot::BarcodeType].toString() == QLatin1String("EAN13");

    query_ = masterforms::shownList(QStringLiteral("stokdat"));
    // The shared query is used only when no browse list is shown.
    if (!query_) query_ = shared(QStringLiteral("stokdat"), opened_);
    catQuery_ = shared(QStringLiteral("stokcat"), opened_);
    // Opened only so that it is active while the form is; the pointer is not kept apart from
    // opened_.
    shared(QStringLiteral("apdata"), opened_);

    auto* left = new QFormLayout;
    // Builds one labelled edit and registers it in edits_ under its column name, the key that
    // startItem and saveItem use. upper gives an uppercasing code edit, and a size of 0, as the
    // number fields pass, leaves the length unlimited.
    auto line = [&](const char* field, const char* name, const char* label, int size, bool upper, QFormLayout* into,
                    int width = 300) {
        QLineEdit* e = upper ? new ui::CodeEdit(this) : new QLineEdit(this);
        if (upper) static_cast<ui::CodeEdit*>(e)->setUpperCase(true);
        e->setObjectName(QString::fromLatin1(name));
        if (size > 0) e->setMaxLength(size);
        e->setMaximumWidth(width);
        edits_.insert(QString::fromLatin1(field), e);
        into->addRow(QString::fromLatin1(label), e);
        return e;
    };
    QLineEdit* code = line("code", "edtCode", "&Code (! Prefixed=NS):", 20, true, left, 200);
    auto* hide = new QCheckBox(QStringLiteral("Hide In He&lp"), this);
    auto* csnc = new QCheckBox(QStringLiteral("Cr. Consignment It&em"), this);
    checks_.insert(QStringLiteral("hide"), hide);
    checks_.insert(QStringLiteral("iscsnc"), csnc);
    auto* flags = new QHBoxLayout;
    flags->addWidget(hide);
    flags->addWidget(csnc);
    flags->addStretch();
    left->addRow(QString(), flags);
    cboCategory_ = new ui::LookupCombo(this);
    cboCategory_->setObjectName(QStringLiteral("cboCategory"));
    cboCategory_->setEditable(true);
    cboCategory_->setInsertPolicy(QComboBox::NoInsert);
    cboCategory_->setMinimumWidth(200);
    if (catQuery_) cboCategory_->setListSource(catQuery_, QStringLiteral("record"), QStringLiteral("name"));
    left->addRow(QStringLiteral("C&ategory:"), cboCategory_);
    QLineEdit* packing = line("packing", "edtPacking", "Packin&g:", 15, false, left, 160);
    QLineEdit* name = line("name", "edtName", "&Name:", 50, false, left);
    memFulldesc_ = new QPlainTextEdit(this);
    memFulldesc_->setObjectName(QStringLiteral("memFulldesc"));
    memFulldesc_->setMaximumHeight(60);
    memFulldesc_->setReadOnly(true);
    memFulldesc_->setTabChangesFocus(true);
    // The full name is changed only after "Change" is ticked; leaving it
    // empty gives it the name back.
    auto* chkFulldesc = new QCheckBox(QStringLiteral("Change"), this);
    chkFulldesc->setObjectName(QStringLiteral("chkFulldesc"));
    auto* fullRow = new QHBoxLayout;
    fullRow->addWidget(memFulldesc_, 1);
    lblTabToExit_ = new QLabel(QStringLiteral("(Tab To Exit)"), this);
    lblTabToExit_->setObjectName(QStringLiteral("lblTabToExit"));
    lblTabToExit_->hide();
    auto* fullSide = new QVBoxLayout;
    fullSide->addWidget(chkFulldesc);
    fullSide->addWidget(lblTabToExit_);
    fullSide->addStretch();
    fullRow->addLayout(fullSide);
    auto* lblFull = new QLabel(QStringLiteral("&Full Name:"), this);
    lblFull->setBuddy(memFulldesc_);
    left->addRow(lblFull, fullRow);
    // Closed, the memo is no tab stop either.
    memFulldesc_->setFocusPolicy(Qt::ClickFocus);
    // Ticking opens the memo for typing and makes it a tab stop. Unticking happens in eventFilter
    // when the memo loses focus.
    connect(chkFulldesc, &QCheckBox::toggled, this, [this](bool on) {
        memFulldesc_->setReadOnly(!on);
        memFulldesc_->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
        if (on) memFulldesc_->setFocus();
    });
    chkFulldesc_ = chkFulldesc;
    // With the EAN13 barcode setting the code is limited to 13 characters; with any other setting
    // it is limited to 20.
    QLineEdit* barcode = line("barcode", "edtBarcode", "&Bar Code:", ean ? 13 : 20, true, left, 200);
    QLineEdit* ums = line("ums", "edtUms", "&Unit:", 4, true, left, 80);
    QLineEdit* bin = line("binno", "edtBinno", "B&in No.:", 15, false, left, 160);

    addField(code, [this, code] {
        // The item's own record number goes with the code only in Change mode; adds pass 0.
        return CheckStockCode(code->text(), saveMode_ == StockSaveMode::Change ? item_.value("record").toInt() : 0);
    });
    addField(hide);
    addField(csnc);
    // This check never refuses a value: checkCategory always returns an empty message and corrects
    // the selection instead.
    addField(cboCategory_, [this] { return checkCategory(); });
    // Text that matches no entry is settled at once by the same rule.
    connect(cboCategory_, &ui::LookupCombo::notInList, this, [this] { checkCategory(); });
    addField(packing);
    addField(name, [name] { return CheckStockName(name->text()); });
    addField(memFulldesc_);
    addField(chkFulldesc);
    addField(barcode, [barcode, ean] { return CheckBarcode(barcode->text(), ean); });
    addField(ums, [ums] { return CheckStockUnit(ums->text()); });
    addField(bin);
    // Leaving the name copies it into the full name only while the full name is empty or still the
    // placeholder *New Name, so a typed full name is never overwritten.
    connect(name, &QLineEdit::editingFinished, this, [this, name] {
        const QString full = memFulldesc_->toPlainText();
        if (full.isEmpty() || full == QLatin1String("*New Name")) memFulldesc_->setPlainText(name->text());
    });

    // Builds a code edit with an F2 lookup and a name label beside it, and registers both under
    // key in links_ and linkNames_.
    auto linkRow = [&](const char* key, const char* label, QFormLayout* into, int lookupCode, const char* filter,
                       std::function<QString(const QString&)> check, std::function<QString(const QString&)> describe) {
        auto* e = new ui::CodeEdit(this);
        e->setUpperCase(true);
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(key));
        e->setMaximumWidth(110);
        auto* n = new ui::NameLabel(this, 160);
        n->setWordWrap(true);  // a long tax description takes a second line rather than being cut
        const QString f = QString::fromLatin1(filter);
        // The lookup passes its text and filter through the globals HelpSelection and HelpFilter
        // and returns what HelpSelection holds afterwards. The filter is cleared straight after,
        // so it does not carry into a later lookup.
        e->setLookup([lookupCode, f](const QString& text) {
            HelpSelection = text;
            HelpFilter = f;
            ShowLookup(lookupCode);
            HelpFilter.clear();
            return HelpSelection;
        });
        auto* row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(n, 1);
        auto* lbl = new QLabel(QString::fromLatin1(label), this);
        lbl->setBuddy(e);
        into->addRow(lbl, row);
        links_.insert(QString::fromLatin1(key), e);
        linkNames_.insert(QString::fromLatin1(key), n);
        // The name label shows the description only when the check returns no message and is
        // emptied otherwise, so a rejected code never keeps the previous name.
        addField(e, [e, n, check, describe] {
            const QString m = check(e->text());
            n->setText(m.isEmpty() ? describe(e->text()) : QString());
            return m;
        });
        return e;
    };
    auto* taxForm = new QFormLayout;
    linkRow("Gstcode", "Sale Ta&x Code (F2):", taxForm, 9000255, "S",
            [](const QString& c) { return CheckTaxCode(c, u'S'); }, TaxCodeDescription);
    linkRow("Purtaxcode", "Pur. Tax C&ode (F2):", taxForm, 9000255, "P",
            [](const QString& c) { return CheckTaxCode(c, u'P'); }, TaxCodeDescription);
    auto* taxBox = new QWidget(this);
    taxBox->setLayout(taxForm);
    taxForm->setContentsMargins(0, 0, 0, 0);
    // With GST off both tax code rows are hidden, but their edits still exist and typedLinks still
    // reads them.
    taxBox->setVisible(gst);

    // A number field counts as changed only when its amount differs from the
    // one the record started with; retyping the same amount in another form
    // ("1" for "1.00") changes nothing. The first slot runs before the
    // form's own change tracking, the second after it.
    auto watchNumber = [this](QLineEdit* e, const QString& field) {
        // Stores whether the form counted as changed before this keystroke; the textEdited slot
        // connected after the layout restores that value.
        connect(e, &QLineEdit::textEdited, this, [this] { changedBefore_ = fieldsChanged(); });
        (void)field;
    };
    auto* prices = new QGroupBox(QStringLiteral("Prices"), this);
    auto* pf = new QFormLayout(prices);
    const char* priceLabels[] = {"&Default:", "Level &1:", "Level &2:", "Level &3:", "Level &4:", "Level &5:"};
    // The object name capitalises the key, for example baseprice1 gives edtBaseprice1. The default
    // price (index 0) is checked together with the code, while levels 1 to 5 are only checked for
    // not being negative, each using the four-decimal value from values_.
    for (int i = 0; i < 6; ++i) {
        const QString f = kNumbers.at(i);
        QLineEdit* e = line(f.toLatin1().constData(), ("edt" + f.left(1).toUpper() + f.mid(1)).toLatin1().constData(),
                            priceLabels[i], 0, false, pf, 110);
        e->setAlignment(Qt::AlignRight);
        watchNumber(e, f);
        if (i == 0)
            addField(e, [this, f] { return CheckDefaultPrice(edits_.value("code")->text(), fullText(values_.value(f))); });
        else
            addField(e, [this, f] { return CheckNotNegativeAmount(fullText(values_.value(f))); });
    }
    auto* qty = new QGroupBox(QStringLiteral("Quantities"), this);
    auto* qf = new QFormLayout(qty);
    const char* qtyLabels[] = {"&Reorder:", "&Minimum:", "Maxim&um:", "MSRP:", "Standard Cos&t:"};
    // The labels are indexed from i - 6 because these keys start at index 6 of kNumbers.
    for (int i = 6; i < 11; ++i) {
        const QString f = kNumbers.at(i);
        QLineEdit* e = line(f.toLatin1().constData(), ("edt" + f.left(1).toUpper() + f.mid(1)).toLatin1().constData(),
                            qtyLabels[i - 6], 0, false, qf, 110);
        e->setMinimumWidth(90);
        e->setAlignment(Qt::AlignRight);
        watchNumber(e, f);
        addField(e, [this, f] { return CheckNotNegativeAmount(fullText(values_.value(f))); });
    }
    // Quantity on hand is display only: startItem sets it and saveItem never reads it back.
    lblQtyonhand_ = new QLabel(this);
    lblQtyonhand_->setObjectName(QStringLiteral("lblQtyonhand"));
    qf->addRow(QStringLiteral("Available:"), lblQtyonhand_);

    auto* supp = new QGroupBox(QStringLiteral("Suppliers (F2)"), this);
    auto* sf = new QFormLayout(supp);
    linkRow("Supp1", "&Primary:", sf, 9800050, "", CheckSupplierCode, SupplierName);
    linkRow("Supp2", "Secondar&y:", sf, 9800050, "", CheckSupplierCode, SupplierName);
    auto* gl = new QGroupBox(QStringLiteral("GL Codes (F2)"), this);
    auto* gf = new QFormLayout(gl);
    linkRow("Salecode", "&Sales:", gf, 9000155, "", CheckGLCode, GLCodeName);
    linkRow("Purcode", "Purc&hases:", gf, 9000155, "", CheckGLCode, GLCodeName);

    const ui::DetailButtons buttons =
        ui::MakeDetailButtons(this, mode == ui::FormMode::Displaying);
    cmdOK_ = buttons.ok;
    navigator_ = buttons.navigator;
    // Each move of the navigator reloads the item from query_'s current row through loadCurrent.
    navigator_->setRows(query_, [this] { loadCurrent(); });

    auto* leftCol = new QVBoxLayout;
    leftCol->addLayout(left);
    leftCol->addWidget(taxBox);
    leftCol->addWidget(supp);
    leftCol->addWidget(gl);
    leftCol->addStretch();
    auto* rightCol = new QVBoxLayout;
    rightCol->addWidget(prices);
    rightCol->addWidget(qty);
    rightCol->addStretch();
    auto* cols = new QHBoxLayout;
    // The left and right columns share the width 3 to 2.
    cols->addLayout(leftCol, 3);
    cols->addLayout(rightCol, 2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(cols);
    outer->addLayout(buttons.row);

    // For each number field, any text change made while formatting_ is false becomes the new
    // amount, rounded to four places. An edit that brings the amount back to its remembered value
    // sets the change flag back to what it was before the keystroke. Example: remembered 1.00,
    // typing 1 parses to 1, which equals it, so the form is no more changed than before.
    for (const QString& f : kNumbers) {
        QLineEdit* e = edits_.value(f);
        // Any new text is the new amount, except the form's own reformatting.
        connect(e, &QLineEdit::textChanged, this, [this, f](const QString& text) {
            if (!formatting_) values_[f] = RoundDecimals(4, ParseAmount(text));
        });
        connect(e, &QLineEdit::textEdited, this, [this, f](const QString& text) {
            if (RoundDecimals(4, ParseAmount(text)) == remembered_.value(f)) setFieldsChanged(changedBefore_);
        });
    }

    setTitle(QStringLiteral("Stock Data"));
    setMode(mode);
    setSaveHandler([this] { return saveItem(); });
    setRecordTables({QStringLiteral("stokdat")});
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        // The next item keeps the supplier and GL codes typed for this one.
        const StockLinks kept = typedLinks();
        startItem(NewStockItem());
        links_.value("Supp1")->setText(kept.supp1);
        links_.value("Supp2")->setText(kept.supp2);
        links_.value("Salecode")->setText(kept.salecode);
        links_.value("Purcode")->setText(kept.purcode);
        // Rechecks each carried code so its name label is filled. The tax codes are not carried
        // over; they come from NewStockItem.
        for (const char* k : {"Supp1", "Supp2", "Salecode", "Purcode"}) checkField(links_.value(k));
    });

    // Record number of the list's current row, or 0 when the list is missing, closed or empty.
    const int current = query_ && query_->active() && !query_->isEmpty()
                            ? query_->fieldByName(QStringLiteral("record")).asInteger()
                            : 0;
    if (Tag == mod::AddStockData) {
        // When the form is opened from another form, the new item starts with the value that form
        // could not find, and the form closes after its first save; opened directly, it is not
        // closed by the save.
        startItem(NewStockItem(OpenedFromForm ? NotInListValue : QString()));
        setCloseAfterSave(OpenedFromForm);
    } else if (Tag == mod::AddFromStockData) {
        // The copy comes from the list's current row and carries sourcecode, the code shown in the
        // title.
        const QVariantMap copy = CopyStockItem(current);
        startItem(copy);
        setCloseAfterSave(true);
        setWindowTitle(QStringLiteral("Adding Stock Data From Code ") + copy.value("sourcecode").toString());
    } else {
        startItem(ReadStockItem(current));
    }
    // Both the global change flag and the form's own flag are cleared last, after startItem has
    // filled every field.
    FieldsChanged = false;
    setFieldsChanged(false);
}

TfrmStockdet::~TfrmStockdet()
{
    // Closes only the queries shared() opened; queries that were already open when the form
    // started stay open.
    for (db::Query* q : opened_) q->close();
}

bool TfrmStockdet::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter runs first, and its result is returned whatever this filter does.
    const bool handled = ui::DetailForm::eventFilter(watched, event);
    if (auto* e = qobject_cast<QLineEdit*>(watched)) {
        const QString f = edits_.key(e);
        // Focusing a number field shows its amount without separators for editing, and leaving it
        // shows the separators again. formatting_ is set around setText so the textChanged slot
        // does not take the two-decimal text as a new amount.
        if (kNumbers.contains(f) && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            formatting_ = true;
            e->setText(event->type() == QEvent::FocusIn ? amountEditText(values_.value(f)) : amountText(values_.value(f)));
            formatting_ = false;
        }
        // Entering the purchases GL code clears its mark.
        if (e == links_.value("Purcode") && event->type() == QEvent::FocusIn && mode() != ui::FormMode::Displaying)
            markField(e, true);
    }
    // The hint shows only while the memo can be typed in.
    if (watched == memFulldesc_ && event->type() == QEvent::FocusIn && !memFulldesc_->isReadOnly())
        lblTabToExit_->show();
    // Leaving an opened memo closes it again by unticking Change, which makes it read-only and
    // click-only through the toggled slot. Outside displaying, an empty full name is filled with
    // the name, or with Some Name when the name is empty too.
    if (watched == memFulldesc_ && event->type() == QEvent::FocusOut && chkFulldesc_->isChecked()) {
        lblTabToExit_->hide();
        chkFulldesc_->setChecked(false);
        if (memFulldesc_->toPlainText().isEmpty() && mode() != ui::FormMode::Displaying) {
            const QString name = edits_.value("name")->text();
            memFulldesc_->setPlainText(name.isEmpty() ? QStringLiteral("Some Name") : name);
        }
    }
    return handled;
}

void TfrmStockdet::showEvent(QShowEvent* event)
{
    ui::DetailForm::showEvent(event);
    if (tag_ == mod::AddFromStockData)
        setWindowTitle(QStringLiteral("Adding Stock Data From Code ") + item_.value("sourcecode").toString());
    // The code field gets focus and its text selected only on the first show, and never while
    // displaying.
    if (started_) return;
    started_ = true;
    if (mode() != ui::FormMode::Displaying) {
        edits_.value("code")->setFocus();
        edits_.value("code")->selectAll();
    }
}

void TfrmStockdet::startItem(const QVariantMap& item)
{
    // item_ is the row as loaded. saveItem starts from it, so columns without a widget keep their
    // values, and in Change mode it is also passed to the save as the row as read.
    item_ = item;
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
        // Number fields keep the amount rounded to four places in values_ and show it formatted.
        // Other edits show the column as text, which is empty when the row has no such column.
        if (kNumbers.contains(it.key())) {
            values_[it.key()] = RoundDecimals(4, item_.value(it.key()).toDouble());
            formatting_ = true;
            it.value()->setText(amountText(values_.value(it.key())));
            formatting_ = false;
        } else {
            it.value()->setText(item_.value(it.key()).toString());
        }
    }
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) it.value()->setChecked(item_.value(it.key()).toBool());
    memFulldesc_->setPlainText(item_.value("fulldesc").toString());
    lblQtyonhand_->setText(amountText(item_.value("qtyonhand").toDouble()));
    // The list is reloaded before the key is set, so the selection is made against its current
    // rows.
    cboCategory_->reload();
    cboCategory_->setKeyValue(item_.value("catrecno").toInt());
    showLinks(StockItemLinks(item_));
    // The category as loaded becomes the fallback checkCategory returns to when unknown text is
    // typed.
    acceptedCategory_ = cboCategory_->keyValue();
    // Taken after the fields are filled, so these amounts are the baseline the edit slot compares
    // against.
    rememberNumbers();
    for (QWidget* f : fields()) markField(f, true);
}

void TfrmStockdet::rememberNumbers()
{
    for (const QString& f : kNumbers) remembered_[f] = values_.value(f);
}

QString TfrmStockdet::checkCategory()
{
    // Empty text selects row 0, unless the form is displaying or the list is empty. Text equal to
    // an entry apart from case selects that entry. Text matching no entry restores the category
    // last accepted, and if that is no longer in the list, row 0. Whatever ends up selected
    // becomes the new accepted category.
    const QString text = cboCategory_->currentText().trimmed();
    if (text.isEmpty()) {
        // The list is ordered by code: its first row is the first category.
        if (mode() != ui::FormMode::Displaying && cboCategory_->count() > 0) cboCategory_->setCurrentIndex(0);
    } else {
        const int i = cboCategory_->findText(text, Qt::MatchFixedString);
        if (i >= 0) cboCategory_->setCurrentIndex(i);
        else if (!cboCategory_->setKeyValue(acceptedCategory_) && cboCategory_->count() > 0)
            cboCategory_->setCurrentIndex(0);
    }
    acceptedCategory_ = cboCategory_->keyValue();
    return QString();
}

void TfrmStockdet::showLinks(const StockLinks& l)
{
    // Fills each code edit and its name label directly, without running the field checks.
    const QPair<const char*, QString> pairs[] = {{"Gstcode", l.taxcode},  {"Purtaxcode", l.purtaxcode},
                                                 {"Supp1", l.supp1},      {"Supp2", l.supp2},
                                                 {"Salecode", l.salecode}, {"Purcode", l.purcode}};
    for (const auto& p : pairs) links_.value(QString::fromLatin1(p.first))->setText(p.second);
    linkNames_.value("Gstcode")->setText(TaxCodeDescription(l.taxcode));
    linkNames_.value("Purtaxcode")->setText(TaxCodeDescription(l.purtaxcode));
    linkNames_.value("Supp1")->setText(SupplierName(l.supp1));
    linkNames_.value("Supp2")->setText(SupplierName(l.supp2));
    linkNames_.value("Salecode")->setText(GLCodeName(l.salecode));
    linkNames_.value("Purcode")->setText(GLCodeName(l.purcode));
}

StockLinks TfrmStockdet::typedLinks() const
{
    // Trimmed texts of all six code edits, including the tax codes even while GST hides their
    // rows.
    StockLinks l;
    l.taxcode = links_.value("Gstcode")->text().trimmed();
    l.purtaxcode = links_.value("Purtaxcode")->text().trimmed();
    l.supp1 = links_.value("Supp1")->text().trimmed();
    l.supp2 = links_.value("Supp2")->text().trimmed();
    l.salecode = links_.value("Salecode")->text().trimmed();
    l.purcode = links_.value("Purcode")->text().trimmed();
    return l;
}

bool TfrmStockdet::saveItem()
{
    // Starts from item_ so columns without a widget reach the save unchanged.
    QVariantMap row = item_;
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
        // Number fields save their four-decimal amount from values_, not their shown text.
        if (kNumbers.contains(it.key())) row[it.key()] = values_.value(it.key());
        else row[it.key()] = it.value()->text();
    }
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) row[it.key()] = it.value()->isChecked();
    row["fulldesc"] = memFulldesc_->toPlainText();
    // The category is written only when a row is selected; otherwise the loaded catrecno stays.
    if (cboCategory_->currentIndex() >= 0) row["catrecno"] = cboCategory_->keyValue();
    SaveResult outcome;
    const int saved =
        SaveStockItem(saveMode_, row, typedLinks(), saveMode_ == StockSaveMode::Change ? item_ : QVariantMap(), &outcome);
    // A result of 0 or less is a failure, and the form stays open with focus on the code. On
    // success the record number is left in Settings and the global change flag is cleared.
    if (saved <= 0) {
        // What was typed stays; a change another workstation made meanwhile
        // to the same field is not written over.
        ShowSaveFailure(outcome, QStringLiteral("This record could not be saved at this time. Please try again later."));
        edits_.value("code")->setFocus();
        return false;
    }
    Settings[slot::SavedRecNo] = saved;
    FieldsChanged = false;
    return true;
}

void TfrmStockdet::loadCurrent()
{
    // Same lookup as in the constructor, giving 0 when the list is missing, closed or empty.
    // startItem then reloads the item and resets the change baseline.
    const int current = query_ && query_->active() && !query_->isEmpty()
                            ? query_->fieldByName(QStringLiteral("record")).asInteger()
                            : 0;
    startItem(ReadStockItem(current));
}
