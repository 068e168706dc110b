/*
 * Builds a tabbed window for one debtor or creditor: Details, then Control and Shipping for
 * debtors only, then Remarks. The boxes sit in maps keyed by database field name (edits_, dates_,
 * checks_, combos_), so showRow fills them from the row map row_ and readRow copies them back
 * under the same keys. Rows come from the browse window's shown list when there is one, otherwise
 * from the shared query. loadCurrent reads the party and its shipping addresses and keeps both in
 * asRead_, which the save is held against. Shipping addresses change only in ships_ until
 * saveParty writes them with the party.
 */
#include "masters/forms/frmarpcode.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "masters/forms/formhelp.h"
#include "masters/forms/frmshipdet.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <exception>

namespace {

// The add and change Tags of both debtors and creditors give those modes; any other Tag displays.
ui::FormMode modeOfTag(int tag)
{
    if (tag == mod::AddDebtors || tag == mod::AddCreditors) return ui::FormMode::Adding;
    if (tag == mod::ChangeDebtors || tag == mod::ChangeCreditors) return ui::FormMode::Changing;
    return ui::FormMode::Displaying;
}

// Capitalises the first letter: "arparearecno" becomes "Arparearecno", which is used for object
// names and the "qry" query names.
QString cap(const QString& f) { return f.left(1).toUpper() + f.mid(1); }

}  // namespace

TfrmArpcode::TfrmArpcode(int Tag, QWidget* parent)
    : ui::DetailForm(parent), tag_(Tag), debtor_(Tag >= mod::AddDebtors && Tag <= mod::DisplayDebtors)
{
    setObjectName(QStringLiteral("frmArpcode"));
    const ui::FormMode mode = modeOfTag(Tag);
    // With GST on, the window adds registration and GST numbers with a verified date, and for
    // creditors also an SB approval number and date.
    const bool gst = Settings[slot::GstOn].toBool();
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pgcMain"));

    // ---- Details
    auto* details = new QWidget(tabs_);
    auto* form = new QFormLayout(details);
    // Upper-case boxes are CodeEdits. Every box is stored in edits_ under its field name; an empty
    // label still adds a row (the second and third address lines), and only a null label adds
    // none. The minimum width is the smaller of the width and 120.
    auto line = [&](const char* field, const char* label, int size, bool upper = false, int width = 320) {
        QLineEdit* e = upper ? new ui::CodeEdit(details) : new QLineEdit(details);
        if (upper) static_cast<ui::CodeEdit*>(e)->setUpperCase(true);
        e->setObjectName(QStringLiteral("edt") + cap(QString::fromLatin1(field)));
        e->setMaxLength(size);
        e->setMaximumWidth(width);
        e->setMinimumWidth(qMin(width, 120));
        edits_.insert(QString::fromLatin1(field), e);
        if (label) form->addRow(QString::fromLatin1(label), e);
        return e;
    };
    auto date = [&](const char* field, const char* label) {
        auto* d = new ui::DateEdit(details);
        d->setObjectName(QStringLiteral("dat") + cap(QString::fromLatin1(field)));
        d->setMaximumWidth(120);
        dates_.insert(QString::fromLatin1(field), d);
        form->addRow(QString::fromLatin1(label), d);
        addField(d, [d] { return d->hasValidText() ? QString() : QStringLiteral("Date is not valid"); });
        return d;
    };
    QLineEdit* code = line("arpcode", "&Code:", 10, true, 120);
    QLineEdit* name = line("arpname", "N&ame:", 50);
    // The record being changed is passed in so that its own code is not counted as a duplicate.
    addField(code, [this, code] { return CheckPartyCode(debtor_, code->text(), row_.value("record").toInt()); });
    addField(name, [name] { return CheckPartyName(name->text()); });
    selectOnEntry_ << code << name;
    if (gst) {
        QLineEdit* brn = line("arpbrnno", "&Business Regn. No.:", 16, true, 180);
        QLineEdit* gstno = line("arpgstno", "&GST No.:", 16, true, 180);
        addField(brn);
        addField(gstno);
        selectOnEntry_ << brn << gstno;
        date("arpgstdate", "GST Ve&rified Date:");
        if (!debtor_) {
            QLineEdit* appno = line("arpsbappno", "SB Approva&l No.:", 15, true, 180);
            addField(appno);
            selectOnEntry_ << appno;
            date("arpsbappdate", "Approval Date:");
        }
    }
    // The filter selects these boxes' text when they gain focus in add mode; see eventFilter.
    for (QLineEdit* e : selectOnEntry_) e->installEventFilter(this);
    addField(line("arpadd1", "A&ddress:", 50));
    addField(line("arpadd2", "", 50));
    addField(line("arpadd3", "", 50));
    QLineEdit* post = line("arppostcode", "&Postcode:", 5, false, 80);
    addField(post, [post] { return CheckPostcode(post->text()); });
    addField(line("arptel1", "&Telephone 1:", 20, false, 180));
    addField(line("arptel2", "&2:", 20, false, 180));
    addField(line("arpfax", "&Fax:", 20, false, 180));
    addField(line("arphp", "&Handphone:", 20, false, 180));
    addField(line("arpcp", "C&ontact Person:", 50));
    QLineEdit* terms = line("arpterms", "Terms (da&ys):", 9, false, 80);
    QLineEdit* credit = line("arpcredit", "Credit Li&mit (RM):", 9, false, 120);
    // Whole days and whole ringgit: the boxes take no decimal point, so that
    // 12.50 is not stored as 12 without a word.
    for (QLineEdit* e : {terms, credit})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), e));
    // The validator still lets a leading minus through, so "-5" can be typed; refusing it is left
    // to CheckNotNegativeInteger.
    addField(terms, [terms] { return CheckNotNegativeInteger(terms->text()); });
    addField(credit, [credit] { return CheckNotNegativeInteger(credit->text()); });
    QLineEdit* mail = line("arpemail", "&E-Mail Address:", 50);
    addField(mail, [mail] { return CheckEmail(mail->text()); });
    addField(line("arpwebsite", "&Web Site:", 50));
    if (debtor_) {
        spnPriceno_ = new ui::SpinEdit(details);
        spnPriceno_->setObjectName(QStringLiteral("spnArppriceno"));
        // Price level 0 is the default; levels 1 to 5 are the other levels the label names.
        spnPriceno_->setRange(0, 5);
        auto* row = new QHBoxLayout;
        row->addWidget(spnPriceno_);
        row->addWidget(new QLabel(QStringLiteral("0=Default, 1-5=Other Specified Levels"), details));
        row->addStretch();
        auto* lblPrice = new QLabel(QStringLiteral("P&rice Level:"), details);
        lblPrice->setBuddy(spnPriceno_);
        form->addRow(lblPrice, row);
        addField(spnPriceno_);
        const struct {
            const char *field, *label, *table, *kind;
        } links[] = {{"arparearecno", "&Location:", "area", "Location"},
                     {"arpdtyperecno", "&Business Type:", "arptype", "Business type"},
                     {"arpsprecno", "&Salesman:", "sp", "Salesman"}};
        for (const auto& l : links) {
            auto* c = new ui::LookupCombo(details);
            c->setObjectName(QStringLiteral("cbo") + cap(QString::fromLatin1(l.field)));
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setMinimumWidth(260);
            db::Query* q = dtaQry3 ? dtaQry3->FindQuery(QStringLiteral("qry") + cap(QString::fromLatin1(l.table))) : nullptr;
            if (q && !q->active()) {
                OpenQueries(QString::fromLatin1(l.table), true);
                // Only lists this window opened itself go into openedLists_, so the destructor
                // closes those and leaves lists other windows opened.
                if (q->active()) openedLists_ << q;
            }
            if (q) c->setListSource(q, QStringLiteral("record"), QStringLiteral("name"));
            combos_.insert(QString::fromLatin1(l.field), c);
            form->addRow(QString::fromLatin1(l.label), c);
            // Only blankness is checked here; text that matches no item raises notInList instead.
            addField(c, [c] { return c->currentText().trimmed().isEmpty() ? QStringLiteral("Field cannot be blank") : QString(); });
            const QString field = QString::fromLatin1(l.field);
            const QString kind = QString::fromLatin1(l.kind);
            // A typed name not in the list asks whether to add it; "No" sends the user back to the
            // combo.
            connect(c, &ui::LookupCombo::notInList, this, [this, field, kind](const QString& text) {
                if (ui::askYesNo(kind + QStringLiteral(" not found. Do you wish to add?"), false, QStringLiteral("Confirm")))
                    notInList(field, text);
                else
                    combos_.value(field)->setFocus();
            });
        }
    }
    tabs_->addTab(details, QStringLiteral("Details"));

    // The other tabs show the name, read-only, above their own fields.
    auto nameShow = [this](QWidget* page, QVBoxLayout* into) {
        auto* row = new QFormLayout;
        auto* e = new QLineEdit(page);
        e->setObjectName(QStringLiteral("edtArpnameShow"));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMaximumWidth(320);
        row->addRow(QStringLiteral("Name:"), e);
        into->addLayout(row);
        nameShows_ << e;
    };
    // Every read-only name box on the other tabs follows the Details name as it is typed.
    connect(name, &QLineEdit::textChanged, this, [this](const QString& text) {
        for (QLineEdit* e : nameShows_) e->setText(text);
    });

    // ---- Control (debtors)
    if (debtor_) {
        auto* control = new QWidget(tabs_);
        auto* v = new QVBoxLayout(control);
        nameShow(control, v);
        const struct {
            const char *field, *label;
        } flags[] = {{"arpstmt", "Print &Statement"},
                     {"arpstmtbyemail", "Send &Statement By E-mail"},
                     {"arpreminder", "Print &Reminders"},
                     {"arpinvoice", "&Allow Invoicing"},
                     {"arpodinv", "Allow &Overdue Invoicing"},
                     {"arpocinv", "Allow Over &Credit Invoicing"}};
        for (const auto& f : flags) {
            auto* b = new QCheckBox(QString::fromLatin1(f.label), control);
            b->setObjectName(QStringLiteral("chk") + cap(QString::fromLatin1(f.field)));
            checks_.insert(QString::fromLatin1(f.field), b);
            v->addWidget(b);
            addField(b);
        }
        // The by-e-mail flag is hidden but still loaded and saved like the other flags.
        checks_.value("arpstmtbyemail")->hide();
        // The by-e-mail flag is enabled only while Print Statement is ticked; overdue and
        // over-credit invoicing only while invoicing is allowed.
        connect(checks_.value("arpstmt"), &QCheckBox::toggled, checks_.value("arpstmtbyemail"), &QWidget::setEnabled);
        connect(checks_.value("arpinvoice"), &QCheckBox::toggled, this, [this](bool on) {
            checks_.value("arpodinv")->setEnabled(on);
            checks_.value("arpocinv")->setEnabled(on);
        });
        v->addStretch();
        tabs_->addTab(control, QStringLiteral("Control"));

        // ---- Shipping
        auto* shipping = new QWidget(tabs_);
        auto* sv = new QVBoxLayout(shipping);
        nameShow(shipping, sv);
        shipList_ = new ui::LineListEditor(shipping);
        shipList_->setObjectName(QStringLiteral("shipList"));
        shipList_->grid()->setObjectName(QStringLiteral("grdShip"));
        shipModel_ = new QStandardItemModel(0, 2, this);
        shipModel_->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description")});
        shipList_->setModel(shipModel_);
        shipList_->grid()->setColumnWidth(0, 110);
        using Op = ui::LineListEditor::Operation;
        // Add, Change and Display all open the shipping form, with the operation's module code as
        // its Tag.
        shipList_->setOperation(Op::Add, mod::AddShippingAddresses, [this](int Code) { openShipForm(Code); });
        shipList_->setOperation(Op::Change, mod::ChangeShippingAddresses, [this](int Code) { openShipForm(Code); });
        shipList_->setOperation(Op::Display, mod::DisplayShippingAddresses, [this](int Code) { openShipForm(Code); });
        shipList_->setOperation(Op::Delete, mod::DeleteShippingAddresses, [this](int) { deleteShipAddress(); });
        shipList_->setAccessCheck([](int Code) { return CheckModuleAccess(Code); });
        // Change, Display and Delete need a current row with a non-blank code.
        shipList_->setRowTest([this] { return currentShipRow() >= 0; });
        const char* names[] = {"cmdShipAdd", "cmdShipChange", "cmdShipDisplay", "cmdShipDelete"};
        // The names follow the order of the operations in shipButton: add, change, display,
        // delete.
        for (int i = 0; i < 4; ++i) shipButton(i)->setObjectName(QString::fromLatin1(names[i]));
        // The form's own data: a saved or deleted address is a change of the debtor.
        connect(shipList_, &ui::LineListEditor::linesChanged, this, [this] { setFieldsChanged(true); });
        sv->addWidget(shipList_, 1);
        tabs_->addTab(shipping, QStringLiteral("Shipping"));
    }

    // ---- Remarks: read-only until "Change" (or a double click) opens it;
    // leaving it closes it again.
    auto* remarks = new QWidget(tabs_);
    auto* rv = new QVBoxLayout(remarks);
    nameShow(remarks, rv);
    memRemarks_ = new QPlainTextEdit(remarks);
    memRemarks_->setObjectName(QStringLiteral("memArpremarks"));
    memRemarks_->setTabChangesFocus(true);
    rv->addWidget(memRemarks_, 1);
    auto* rh = new QHBoxLayout;
    cmdRemarksChange_ = new QPushButton(QStringLiteral("&Change"), remarks);
    cmdRemarksChange_->setObjectName(QStringLiteral("cmdRemarksChange"));
    cmdRemarksChange_->setAutoDefault(false);
    lblRemarksHint_ = new QLabel(QStringLiteral("Press Tab to exit the field"), remarks);
    lblRemarksHint_->setObjectName(QStringLiteral("lblRemarksHint"));
    rh->addWidget(cmdRemarksChange_);
    rh->addWidget(lblRemarksHint_);
    rh->addStretch();
    rv->addLayout(rh);
    addField(memRemarks_);
    memRemarks_->installEventFilter(this);
    memRemarks_->viewport()->installEventFilter(this);
    connect(cmdRemarksChange_, &QPushButton::clicked, this, [this] {
        setRemarksEditable(true);
        memRemarks_->setFocus();
    });
    tabs_->addTab(remarks, QStringLiteral("Remarks"));

    cmdNext_ = new QPushButton(QStringLiteral("&Next"), this);
    cmdNext_->setObjectName(QStringLiteral("cmdNext"));
    // Steps to the next tab and wraps round: with the four debtor tabs, Next on Remarks (index 3)
    // goes back to Details (index 0).
    connect(cmdNext_, &QPushButton::clicked, this, [this] { tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % tabs_->count()); });
    const ui::DetailButtons buttons =
        ui::MakeDetailButtons(this, mode == ui::FormMode::Displaying, {cmdNext_});
    cmdOK_ = buttons.ok;
    navigator_ = buttons.navigator;
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(tabs_);
    outer->addLayout(buttons.row);
    resize(620, debtor_ ? 720 : 600);

    setTitle(debtor_ ? QStringLiteral("Debtor's Data") : QStringLiteral("Creditor's Data"));
    setMode(mode);
    // Remarks start read-only in every mode; Change or a double click opens them.
    setRemarksEditable(false);
    if (mode == ui::FormMode::Displaying) {
        if (shipList_) shipList_->setReadOnly(true);
        cmdRemarksChange_->setEnabled(false);
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });
    // Called once by hand to colour the first tab, since currentChanged has not been emitted yet.
    tabChanged(tabs_->currentIndex());
    setSaveHandler([this] { return saveParty(); });
    // The shipping-address table is listed with the party table, since a save writes both.
    setRecordTables({debtor_ ? QStringLiteral("ardata") : QStringLiteral("apdata"), QStringLiteral("arship")});
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNew(); });

    const QString table = debtor_ ? QStringLiteral("ardata") : QStringLiteral("apdata");
    // The browse window's list comes first so that paging here follows its grid; otherwise the
    // shared query is opened, and openedQuery_ records that this window must close it.
    query_ = masterforms::shownList(table);
    if (!query_) {
        db::Query* shared = dtaQry3 ? dtaQry3->FindQuery(QStringLiteral("qry") + cap(table)) : nullptr;
        if (shared && !shared->active()) {
            OpenQueries(table, true);
            openedQuery_ = shared->active();
        }
        query_ = shared;
    }
    navigator_->setRows(query_, [this] { loadCurrent(); });
    if (mode == ui::FormMode::Adding) startNew();
    else loadCurrent();
    FieldsChanged = false;
    setFieldsChanged(false);
}

TfrmArpcode::~TfrmArpcode()
{
    if (openedQuery_ && query_) query_->close();
    for (db::Query* q : openedLists_) q->close();
}

void TfrmArpcode::showEvent(QShowEvent* event)
{
    ui::DetailForm::showEvent(event);
    if (started_) return;
    started_ = true;
    if (mode() == ui::FormMode::Displaying) return;
    // A blank link is marked at once.
    for (ui::LookupCombo* c : combos_) checkField(c);
    edits_.value("arpcode")->setFocus();
}

void TfrmArpcode::startNew()
{
    row_ = NewParty(debtor_);
    asRead_ = {};
    // Until the row is saved, the party is known by the session's temporary record number.
    Settings[slot::PartyRecNo] = SessionTempRecNo;
    ships_.clear();
    showRow();
    tabs_->setCurrentIndex(0);
    edits_.value("arpcode")->setFocus();
    edits_.value("arpcode")->selectAll();
}

void TfrmArpcode::loadCurrent()
{
    int record = 0;
    if (query_ && query_->active() && !query_->isEmpty()) record = query_->fieldByName(QStringLiteral("record")).asInteger();
    row_ = ReadParty(debtor_, record);
    // With no current row the temporary record number is used, as in startNew.
    Settings[slot::PartyRecNo] = record > 0 ? record : SessionTempRecNo;
    // Creditors and a missing row have no shipping addresses.
    ships_ = debtor_ && record > 0 ? ReadShipAddresses(record) : QVector<ShipAddress>();
    asRead_ = {row_, ships_};
    showRow();
}

void TfrmArpcode::showRow()
{
    // A field missing from row_ gives empty text, a null date, an unticked box or key 0.
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) it.value()->setText(row_.value(it.key()).toString());
    for (auto it = dates_.cbegin(); it != dates_.cend(); ++it) it.value()->setDate(row_.value(it.key()).toDate());
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) it.value()->setChecked(row_.value(it.key()).toBool());
    if (debtor_) {
        // Enabled states are set directly because setChecked emits toggled only when the state
        // changes, so a box already in the right state would leave the others as they were.
        checks_.value("arpstmtbyemail")->setEnabled(checks_.value("arpstmt")->isChecked());
        checks_.value("arpodinv")->setEnabled(checks_.value("arpinvoice")->isChecked());
        checks_.value("arpocinv")->setEnabled(checks_.value("arpinvoice")->isChecked());
    }
    for (auto it = combos_.cbegin(); it != combos_.cend(); ++it) {
        it.value()->reload();
        // A key not in the list, such as 0, leaves the combo text blank.
        if (!it.value()->setKeyValue(row_.value(it.key()).toInt())) it.value()->setEditText(QString());
    }
    if (spnPriceno_) spnPriceno_->setValue(row_.value("arppriceno").toInt());
    memRemarks_->setPlainText(row_.value("arpremarks").toString());
    fillShipGrid();
    for (QWidget* f : fields()) markField(f, true);
}

void TfrmArpcode::fillShipGrid()
{
    if (!shipModel_) return;
    // setRowCount drops or adds rows to match ships_, and every row is then filled again.
    shipModel_->setRowCount(static_cast<int>(ships_.size()));
    for (int i = 0; i < ships_.size(); ++i) {
        const ShipAddress& a = ships_.at(i);
        shipModel_->setItem(i, 0, new QStandardItem(a.shipcode));
        shipModel_->setItem(i, 1, new QStandardItem(a.shipdesc));
    }
}

ui::Grid* TfrmArpcode::grdShip() const { return shipList_ ? shipList_->grid() : nullptr; }

QPushButton* TfrmArpcode::shipButton(int i) const
{
    using Op = ui::LineListEditor::Operation;
    static const Op ops[] = {Op::Add, Op::Change, Op::Display, Op::Delete};
    // Any index outside 0 to 3, or a creditor window with no list, gives nullptr.
    return shipList_ && i >= 0 && i < 4 ? shipList_->button(ops[i]) : nullptr;
}

void TfrmArpcode::readRow()
{
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) row_[it.key()] = it.value()->text();
    // Every box's text is stored first; terms and credit are then stored again as integers.
    row_["arpterms"] = ParseInteger(edits_.value("arpterms")->text());
    row_["arpcredit"] = ParseInteger(edits_.value("arpcredit")->text());
    for (auto it = dates_.cbegin(); it != dates_.cend(); ++it) row_[it.key()] = it.value()->date();
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) row_[it.key()] = it.value()->isChecked();
    for (auto it = combos_.cbegin(); it != combos_.cend(); ++it) {
        ui::LookupCombo* c = it.value();
        const int i = c->findText(c->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // Text matching no item exactly stores key 0.
        row_[it.key()] = i >= 0 ? c->itemData(i).toInt() : 0;
    }
    if (debtor_) {
        // Besides its record number, the salesman's name is stored as text in arpsp.
        row_["arpsp"] = combos_.value("arpsprecno")->currentText();
        row_["arppriceno"] = spnPriceno_->value();
    }
    row_["arpremarks"] = memRemarks_->toPlainText();
}

bool TfrmArpcode::saveParty()
{
    readRow();
    SaveResult outcome;
    // The shipping list goes along with the party, and both are held against asRead_.
    const int saved = SaveParty(debtor_, row_, ships_, asRead_, &outcome);
    if (saved <= 0) {
        // What was typed stays; a change another workstation made meanwhile
        // to the same field is not written over.
        ShowSaveFailure(outcome, QStringLiteral("This record could not be saved at this time. Please try again later."));
        tabs_->setCurrentIndex(0);
        edits_.value("arpcode")->setFocus();
        return false;
    }
    Settings[slot::SavedRecNo] = saved;
    Settings[slot::PartyRecNo] = saved;
    // What is stored now is what a further save is held against.
    row_ = ReadParty(debtor_, saved);
    if (debtor_) ships_ = ReadShipAddresses(saved);
    asRead_ = {row_, ships_};
    FieldsChanged = false;
    // The outcome's message is shown after a successful save.
    ShowSaved(outcome.message);
    return true;
}

void TfrmArpcode::notInList(const QString& field, const QString& text)
{
    // The add forms of locations, business types and salesmen, with the add
    // rights their browsers check: a user without the right is refused and
    // the field stays marked.
    int tableModule = 0;
    // Salesmen are the default; the two other link fields choose a table module and the area form.
    int addCode = mod::AddSalesmenData;
    QString addForm = QStringLiteral("TfrmSpdet");
    if (field == QLatin1String("arparearecno")) {
        tableModule = mod::ManageLocations;
        addCode = mod::AddLocations;
        addForm = QStringLiteral("TfrmAreadet");
    } else if (field == QLatin1String("arpdtyperecno")) {
        tableModule = mod::ManageBusinessTypes;
        addCode = mod::AddBusinessTypes;
        addForm = QStringLiteral("TfrmAreadet");
    }
    if (CheckModuleAccess(addCode)) {
        OpenedFromForm = true;
        NotInListValue = text;
        // TfrmAreadet reads CodeTableModule in its constructor to choose its table, so the value
        // is swapped in only for the call. It is put back, and OpenedFromForm cleared, even when
        // opening the window throws, because the exception is swallowed here.
        const int oldModule = CodeTableModule;
        try {
            if (tableModule != 0) CodeTableModule = tableModule;
            ui::OpenWindow(addForm, addCode);
        } catch (const std::exception&) {
        }
        CodeTableModule = oldModule;
        OpenedFromForm = false;
    }
    ui::LookupCombo* c = combos_.value(field);
    // The list is read again: the row added there is now in it.
    const QString table2 = field == QLatin1String("arparearecno") ? QStringLiteral("area")
                           : field == QLatin1String("arpdtyperecno") ? QStringLiteral("arptype")
                                                                      : QStringLiteral("sp");
    // The shared query is refreshed first so that reload can see a row the add form saved.
    if (db::Query* q = dtaQry3 ? dtaQry3->FindQuery(QStringLiteral("qry") + cap(table2)) : nullptr) {
        if (q->active()) q->refresh();
    }
    c->reload();
    // The add form starts with the typed text as its name, so a row saved with that name unchanged
    // is found here and chosen.
    const int i = c->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i >= 0) {
        c->setCurrentIndex(i);
        row_[field] = c->itemData(i).toInt();
        markField(c, true);
        setFieldsChanged(true);
    } else {
        // When nothing was added (refused, cancelled or renamed), the typed text stays and the
        // field is marked as failing.
        c->setEditText(text);
        markField(c, false, QStringLiteral("Field cannot be blank"));
        c->setFocus();
    }
}

int TfrmArpcode::currentShipRow() const
{
    // -1 when there is no list, the line is outside ships_, or the line's code is blank.
    if (!shipList_) return -1;
    const int row = shipList_->currentLine();
    if (row < 0 || row >= ships_.size() || ships_.at(row).shipcode.trimmed().isEmpty()) return -1;
    return row;
}

void TfrmArpcode::openShipForm(int Tag)
{
    // Add opens with no row (-1); the other operations open on the current line.
    const int row = Tag == mod::AddShippingAddresses ? -1 : currentShipRow();
    TfrmShipdet form(Tag, ships_, row, edits_.value("arpname")->text(), this);
    form.exec();
    fillShipGrid();
    // After the form closes, the grid is refilled and the line saved in the form, or else the line
    // it opened on, is selected again.
    const int saved = form.savedIndex() >= 0 ? form.savedIndex() : row;
    if (saved >= 0 && saved < shipModel_->rowCount()) shipList_->setCurrentLine(saved);
}

void TfrmArpcode::cmdShipAdd() { shipList_->run(ui::LineListEditor::Operation::Add); }

void TfrmArpcode::cmdShipChange() { shipList_->run(ui::LineListEditor::Operation::Change); }

void TfrmArpcode::cmdShipDisplay() { shipList_->run(ui::LineListEditor::Operation::Display); }

void TfrmArpcode::cmdShipDelete() { shipList_->run(ui::LineListEditor::Operation::Delete); }

void TfrmArpcode::deleteShipAddress()
{
    // Defaults to "No".
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to delete this shipping address?"), false,
                      QStringLiteral("Confirm")))
        return;
    // Only the list changes; the debtor's save writes it.
    ships_.removeAt(currentShipRow());
    fillShipGrid();
}

bool TfrmArpcode::tabHighlighted(int index) const
{
    // A tab counts as current when its text colour is the highlight colour that tabChanged gives
    // it.
    return tabs_->tabBar()->tabTextColor(index) == palette().color(QPalette::Highlight);
}

void TfrmArpcode::tabChanged(int index)
{
    // The current tab is drawn in the highlight colour, the others plainly.
    for (int i = 0; i < tabs_->count(); ++i)
        tabs_->tabBar()->setTabTextColor(i, i == index ? palette().color(QPalette::Highlight) : QColor());
    if (mode() == ui::FormMode::Displaying) return;
    QWidget* first = nullptr;
    QWidget* page = tabs_->widget(index);
    // Each page gives focus to its first box: the code on Details, the remarks, the shipping grid,
    // or for debtors the first Control flag.
    if (index == 0) first = edits_.value("arpcode");
    else if (page && page->isAncestorOf(memRemarks_)) first = memRemarks_;
    else if (shipList_ && page && page->isAncestorOf(shipList_)) first = shipList_->grid()->view();
    else if (debtor_) first = checks_.value("arpstmt");
    if (first) first->setFocus();
}

void TfrmArpcode::setRemarksEditable(bool editable)
{
    // In display mode the remarks never open.
    if (editable && mode() == ui::FormMode::Displaying) return;
    memRemarks_->setReadOnly(!editable);
    // Read-only remarks sit on the info colour, open ones on white.
    QPalette p = memRemarks_->palette();
    p.setColor(QPalette::Base, editable ? QColor(Qt::white) : palette().color(QPalette::ToolTipBase));
    memRemarks_->setPalette(p);
    lblRemarksHint_->setVisible(editable);
}

bool TfrmArpcode::eventFilter(QObject* watched, QEvent* event)
{
    const bool editing = mode() != ui::FormMode::Displaying;
    if (event->type() == QEvent::MouseButtonDblClick && watched == memRemarks_->viewport() && editing &&
        memRemarks_->isReadOnly()) {
        setRemarksEditable(true);
        memRemarks_->setFocus();
    }
    if (watched == memRemarks_ && event->type() == QEvent::FocusOut && !memRemarks_->isReadOnly()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to a popup such as the context menu, or to another window, keeps the remarks
        // open; any other focus loss closes them.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) setRemarksEditable(false);
    }
    if (event->type() == QEvent::FocusIn && mode() == ui::FormMode::Adding) {
        // In add mode the placeholder text of these boxes is selected on entry, so typing replaces
        // it.
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && selectOnEntry_.contains(e)) e->selectAll();
    }
    // The event is always passed on to the base filter, so the handling above never swallows it.
    return ui::DetailForm::eventFilter(watched, event);
}
