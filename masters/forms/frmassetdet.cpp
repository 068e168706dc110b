#include "masters/forms/frmassetdet.h"

#include "core/globals.h"
#include "masters/boundstatements.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "services/moduleaccess.h"
#include "services/validation.h"

#include <QCheckBox>
#include <QComboBox>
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
QString S(const char* t) { return QString::fromUtf8(t); }

QLabel* buddy(const QString& text, QWidget* w, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(w);
    return l;
}

QHBoxLayout* saveCancel(QWidget* parent, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(S("Sa&ve"), parent);
    ok->setObjectName(S("cmdOK"));
    cancel = new QPushButton(S("Cancel"), parent);
    cancel->setObjectName(S("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

ui::CodeEdit* glEdit(QWidget* parent, const char* name)
{
    auto* e = new ui::CodeEdit(parent);
    e->setObjectName(S(name));
    e->setUpperCase(true);
    e->setLookup([](const QString& text) {
        Settings[slot::LookupText] = text;
        HelpSelection.clear();
        ShowLookup(9000155);
        return HelpSelection;
    });
    return e;
}
}  // namespace

TfrmAcatdet::TfrmAcatdet(int, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(S("frmAcatdet"));
    setTitle(S("Fixed Asset Category Data"));
    edtCode = new ui::CodeEdit(this);
    edtCode->setObjectName(S("edtCode"));
    edtCode->setUpperCase(true);
    edtCode->setMaxLength(10);
    edtName = new QLineEdit(this);
    edtName->setObjectName(S("edtName"));
    edtName->setMaxLength(50);
    cboAssettype = new QComboBox(this);
    cboAssettype->setObjectName(S("cboAssettype"));
    for (const auto& [text, value] : {std::pair{"Land", "L"}, {"Building", "B"}, {"Development", "D"}, {"Others", "O"}})
        cboAssettype->addItem(S(text), S(value));
    edtDepnrate = new ui::NumberEdit(this, 2);
    edtDepnrate->setObjectName(S("edtDepnrate"));
    datDepnrated = new ui::DateEdit(this);
    datDepnrated->setObjectName(S("datDepnrated"));
    edtOdepnrate = new ui::NumberEdit(this, 2);
    edtOdepnrate->setObjectName(S("edtOdepnrate"));
    edtDepncode = glEdit(this, "edtDepncode");
    edtProvcode = glEdit(this, "edtProvcode");
    edtAssetcode = glEdit(this, "edtAssetcode");
    lblDepnname = new QLabel(this);
    lblProvname = new QLabel(this);
    lblAssetname = new QLabel(this);
    spnCatnextno = new ui::SpinEdit(this);
    spnCatnextno->setObjectName(S("spnCatnextno"));
    spnCatnextno->setRange(1, 99999999);
    spnCatlpad = new ui::SpinEdit(this);
    spnCatlpad->setObjectName(S("spnCatlpad"));
    spnCatlpad->setRange(1, 99999999);
    edtCatprefix = new QLineEdit(this);
    edtCatprefix->setObjectName(S("edtCatprefix"));
    edtCatprefix->setMaxLength(10);
    edtCatsuffix = new QLineEdit(this);
    edtCatsuffix->setObjectName(S("edtCatsuffix"));
    edtCatsuffix->setMaxLength(10);

    auto* f = new QFormLayout;
    f->addRow(S("&Code:"), edtCode);
    f->addRow(S("&Name:"), edtName);
    f->addRow(S("Asset T&ype:"), cboAssettype);
    auto* rates = new QHBoxLayout;
    rates->addWidget(edtDepnrate);
    rates->addWidget(new QLabel(S("% (New)"), this));
    rates->addWidget(buddy(S("E&ff. Date:"), datDepnrated, this));
    rates->addWidget(datDepnrated);
    auto* rateLabel = new QLabel(S("&Depn. Rate:"), this);
    rateLabel->setBuddy(edtDepnrate);
    f->addRow(rateLabel, rates);
    auto* orates = new QHBoxLayout;
    orates->addWidget(edtOdepnrate);
    orates->addWidget(new QLabel(S("% (Old)"), this));
    orates->addStretch();
    auto* orateLabel = new QLabel(S("De&pn. Rate:"), this);
    orateLabel->setBuddy(edtOdepnrate);
    f->addRow(orateLabel, orates);
    auto* codes = new QGroupBox(S("Codes Used In General Ledger (F2)"), this);
    auto* cg = new QGridLayout(codes);
    cg->addWidget(buddy(S("D&epn.:"), edtDepncode, codes), 0, 0);
    cg->addWidget(edtDepncode, 0, 1);
    cg->addWidget(lblDepnname, 0, 2);
    cg->addWidget(buddy(S("Pr&ovision:"), edtProvcode, codes), 1, 0);
    cg->addWidget(edtProvcode, 1, 1);
    cg->addWidget(lblProvname, 1, 2);
    cg->addWidget(buddy(S("A&sset:"), edtAssetcode, codes), 2, 0);
    cg->addWidget(edtAssetcode, 2, 1);
    cg->addWidget(lblAssetname, 2, 2);
    auto* numbering = new QGroupBox(S("A&uto Number:"), this);
    auto* ng = new QGridLayout(numbering);
    ng->addWidget(new QLabel(S("Prefix"), numbering), 0, 0);
    ng->addWidget(new QLabel(S("Next No."), numbering), 0, 1);
    ng->addWidget(new QLabel(S("Left Zeroes No."), numbering), 0, 2);
    ng->addWidget(new QLabel(S("Suffix"), numbering), 0, 3);
    ng->addWidget(edtCatprefix, 1, 0);
    ng->addWidget(spnCatnextno, 1, 1);
    ng->addWidget(spnCatlpad, 1, 2);
    ng->addWidget(edtCatsuffix, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addWidget(codes);
    layout->addWidget(numbering);
    layout->addLayout(saveCancel(this, cmdOK, cmdCancel));

    addField(edtCode, [this] { return CheckCategoryCodeText(edtCode->text().toUpper()); });
    addField(edtName, [this] { return edtName->text().trimmed().isEmpty() ? S("Field cannot be blank") : QString(); });
    addField(cboAssettype);
    addField(edtDepnrate, [this] {
        checkField(edtDepncode);
        checkField(edtProvcode);
        return CheckDepreciationRate(edtDepnrate->value());
    });
    addField(datDepnrated, [this] {
        if (datDepnrated->isBlank()) datDepnrated->setDate(ProgramDate);
        return QString();
    });
    addField(edtOdepnrate, [this] { return CheckDepreciationRate(edtOdepnrate->value()); });
    addField(edtDepncode, [this] { return checkGl(CategoryGlField::Depreciation, edtDepncode, lblDepnname); });
    addField(edtProvcode, [this] { return checkGl(CategoryGlField::Provision, edtProvcode, lblProvname); });
    addField(edtAssetcode, [this] { return checkGl(CategoryGlField::Asset, edtAssetcode, lblAssetname); });
    for (ui::CodeEdit* e : {edtDepncode, edtProvcode, edtAssetcode})
        setLookup(e, [this, e] {
            if (e->lookup()) checkField(e);
        });
    addField(spnCatnextno);
    addField(edtCatprefix);
    addField(spnCatlpad);
    addField(edtCatsuffix);
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setCloseAfterSave(true);

    AssetCategoryData d;
    if (OpenedFromForm) {
        d.code = NotInListValue.toUpper();
        d.name = NotInListValue;
    }
    edtCode->setText(d.code);
    edtName->setText(d.name);
    cboAssettype->setCurrentIndex(cboAssettype->findData(S("O")));
    edtDepnrate->setValue(0);
    datDepnrated->setDate(ProgramDate);
    edtOdepnrate->setValue(0);
    spnCatnextno->setValue(1);
    spnCatlpad->setValue(5);
    setMode(ui::FormMode::Adding);
    for (QWidget* w : {static_cast<QWidget*>(edtDepncode), static_cast<QWidget*>(edtProvcode),
                       static_cast<QWidget*>(edtAssetcode)})
        checkField(w);
    setFieldsChanged(false);
    edtCode->selectAll();
    edtCode->setFocus();
}

QString TfrmAcatdet::checkGl(CategoryGlField which, ui::CodeEdit* edit, QLabel* name)
{
    QString accountName;
    const QString why = CheckCategoryGlCode(which, edit->text().trimmed().toUpper(), edtDepnrate->value(), &accountName);
    name->setText(why.isEmpty() ? accountName : why);
    return why;
}

bool TfrmAcatdet::cmdOKClick()
{
    AssetCategoryData d;
    d.code = edtCode->text().trimmed().toUpper();
    d.name = edtName->text();
    d.assettype = cboAssettype->currentData().toString();
    d.depnrate = edtDepnrate->value();
    d.depnrated = datDepnrated->date().isValid() ? datDepnrated->date() : ProgramDate;
    d.odepnrate = edtOdepnrate->value();
    d.depncode = edtDepncode->text().trimmed().toUpper();
    d.provcode = edtProvcode->text().trimmed().toUpper();
    d.assetcode = edtAssetcode->text().trimmed().toUpper();
    d.catnextno = spnCatnextno->value();
    d.catprefix = edtCatprefix->text();
    d.catsuffix = edtCatsuffix->text();
    d.catlpad = spnCatlpad->value();
    try {
        Settings[slot::SavedRecNo] = SaveAssetCategory(d);
    } catch (const std::exception&) {
        ui::showWarning(S("This record could not be saved at this time. Please try again later."));
        edtCode->setFocus();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

TfrmAssetdet::TfrmAssetdet(int, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(S("frmAssetdet"));
    setTitle(S("Asset Data"));
    cboCatrecno = new QComboBox(this);
    cboCatrecno->setObjectName(S("cboCatrecno"));
    cboCatrecno->setEditable(true);
    edtCode = new ui::CodeEdit(this);
    edtCode->setObjectName(S("edtCode"));
    edtCode->setUpperCase(true);
    edtCode->setMaxLength(30);
    chkDescription = new QCheckBox(S("&Description"), this);
    memName = new QPlainTextEdit(this);
    memName->setObjectName(S("memName"));
    memName->setEnabled(false);
    memName->setMaximumHeight(60);
    datPdate = new ui::DateEdit(this);
    datPdate->setObjectName(S("datPdate"));
    datWarranty = new ui::DateEdit(this);
    datWarranty->setObjectName(S("datWarranty"));
    const auto line = [this](const char* name, int length) {
        auto* e = new QLineEdit(this);
        e->setObjectName(S(name));
        e->setMaxLength(length);
        return e;
    };
    edtInvoice = line("edtInvoice", 20);
    edtAddref = line("edtAddref", 20);
    edtPfrom = line("edtPfrom", 50);
    edtSerialno = line("edtSerialno", 30);
    edtLocation = line("edtLocation", 50);
    edtSizeunit = line("edtSizeunit", 10);
    edtOwner = line("edtOwner", 20);
    edtAssid = line("edtAssid", 10);
    edtSize = new ui::NumberEdit(this, 2);
    edtSize->setObjectName(S("edtSize"));
    const auto spin = [this](const char* name) {
        auto* s = new ui::SpinEdit(this);
        s->setObjectName(S(name));
        s->setRange(-9999, 9999);
        s->setBlankValue(0);
        return s;
    };
    spnNomonth = spin("spnNomonth");
    spnNomonthcurr = spin("spnNomonthcurr");
    spnNomonthbf = spin("spnNomonthbf");
    edtDpnmonth = new ui::NumberEdit(this, 2);
    edtDpnmonth->setObjectName(S("edtDpnmonth"));
    edtDpnlast = new ui::NumberEdit(this, 2);
    edtDpnlast->setObjectName(S("edtDpnlast"));

    auto* g = new QGridLayout;
    int r = 0;
    const auto row = [&](const char* label, QWidget* w, int col = 0) {
        auto* l = new QLabel(S(label), this);
        l->setBuddy(w);
        g->addWidget(l, r, col);
        g->addWidget(w, r, col + 1);
    };
    row("Cate&gory:", cboCatrecno);
    ++r;
    row("C&ode:", edtCode);
    g->addWidget(new QLabel(S("(Leave blank for auto-assignment)"), this), r++, 2, 1, 2);
    g->addWidget(chkDescription, r, 0);
    g->addWidget(memName, r++, 1, 1, 3);
    row("P&ur. Date:", datPdate);
    row("I&nvoice:", edtInvoice, 2);
    ++r;
    row("Add. R&ef:", edtAddref);
    row("Pur. &From:", edtPfrom, 2);
    ++r;
    row("&Serial No.:", edtSerialno);
    row("Lo&cation:", edtLocation, 2);
    ++r;
    row("Si&ze:", edtSize);
    row("Uni&t:", edtSizeunit, 2);
    ++r;
    row("Owner:", edtOwner);
    row("&ID:", edtAssid, 2);
    ++r;
    row("&War. Until:", datWarranty);
    ++r;
    auto* plan = new QGroupBox(S("Months For Amort./Depn."), this);
    auto* pg = new QGridLayout(plan);
    pg->addWidget(buddy(S("Tota&l:"), spnNomonth, plan), 0, 0);
    pg->addWidget(spnNomonth, 0, 1);
    pg->addWidget(buddy(S("Cu&rrent:"), spnNomonthcurr, plan), 0, 2);
    pg->addWidget(spnNomonthcurr, 0, 3);
    pg->addWidget(new QLabel(S("B/Fwd.:"), plan), 0, 4);
    pg->addWidget(spnNomonthbf, 0, 5);
    pg->addWidget(buddy(S("Monthl&y:"), edtDpnmonth, plan), 1, 0);
    pg->addWidget(edtDpnmonth, 1, 1);
    pg->addWidget(new QLabel(S("Last Amt.:"), plan), 1, 2);
    pg->addWidget(edtDpnlast, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addWidget(plan);
    layout->addLayout(saveCancel(this, cmdOK, cmdCancel));

    const auto notBlank = [](QLineEdit* e) {
        return [e] { return e->text().trimmed().isEmpty() ? S("Field cannot be blank") : QString(); };
    };
    const auto notNegative = [](auto* e) {
        return [e] { return e->value() < 0 ? S("Value cannot be negative") : QString(); };
    };
    addField(cboCatrecno, [this] {
        categoryLeft();
        return cboCatrecno->currentData().toInt() > 0 ? QString() : S("Asset category is not valid");
    });
    addField(edtCode, [this] { return CheckAssetCodeText(edtCode->text().trimmed().toUpper()); });
    addField(memName, [this] { return memName->toPlainText().trimmed().isEmpty() ? S("Field cannot be blank") : QString(); });
    addField(datPdate, [this] {
        if (datPdate->isBlank()) datPdate->setDate(ProgramDate);
        QString msg;
        ValidateEntryDate(msg, datPdate->date());
        return msg;
    });
    addField(datWarranty, [this] {
        QString msg;
        if (!datWarranty->isBlank()) ValidateEntryDate(msg, datWarranty->date());
        return msg;
    });
    for (QLineEdit* e : {edtInvoice, edtPfrom, edtSizeunit, edtLocation, edtOwner}) addField(e, notBlank(e));
    for (QLineEdit* e : {edtAddref, edtSerialno, edtAssid}) addField(e);
    addField(edtSize, notNegative(edtSize));
    for (ui::SpinEdit* s : {spnNomonth, spnNomonthcurr, spnNomonthbf}) addField(s, notNegative(s));
    addField(edtDpnmonth, notNegative(edtDpnmonth));
    addField(edtDpnlast, notNegative(edtDpnlast));
    connect(chkDescription, &QCheckBox::toggled, this, [this](bool on) {
        memName->setEnabled(on);
        if (on) memName->setFocus();
    });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    if (OpenedFromForm) setCloseAfterSave(true);
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNext(); });

    fillCategories();
    setMode(ui::FormMode::Adding);
    startNext();
}

void TfrmAssetdet::fillCategories()
{
    const QVariant keep = cboCatrecno->currentData();
    cboCatrecno->clear();
    auto q = masters::select(S("select record, code, name from assetcat order by code"));
    for (q->first(); !q->eof(); q->next())
        cboCatrecno->addItem(q->fieldByName(S("code")).asString() + S(" - ") + q->fieldByName(S("name")).asString(),
                             q->fieldByName(S("record")).asInteger());
    const int i = cboCatrecno->findData(keep);
    cboCatrecno->setCurrentIndex(i >= 0 ? i : (cboCatrecno->count() > 0 ? 0 : -1));
}

void TfrmAssetdet::categoryLeft()
{
    const QString typed = cboCatrecno->currentText().trimmed();
    if (typed.isEmpty() || cboCatrecno->findText(typed) >= 0) {
        if (typed.isEmpty()) cboCatrecno->setCurrentIndex(cboCatrecno->currentIndex());
        return;
    }
    // A category typed that is not in the list may be added on the spot.
    if (!ui::askYesNo(S("Asset category not found. Do you wish to add?"), false, S("Confirm"))) {
        fillCategories();
        return;
    }
    OpenedFromForm = true;
    NotInListValue = typed;
    ui::OpenWindow(S("TfrmAcatdet"), 2004010);
    OpenedFromForm = false;
    const int record = masters::scalar(S("select record from assetcat where code=:cCode"), {{S("cCode"), typed.toUpper()}})
                           .toInt();
    fillCategories();
    if (record > 0) cboCatrecno->setCurrentIndex(cboCatrecno->findData(record));
}

void TfrmAssetdet::showRecord()
{
    edtCode->setText(data_.code);
    memName->setPlainText(data_.name);
    datPdate->setDate(data_.pdate);
    edtInvoice->setText(data_.invoice);
    edtAddref->setText(data_.addref);
    edtPfrom->setText(data_.pfrom);
    edtSerialno->setText(data_.serialno);
    edtLocation->setText(data_.location);
    edtSize->setValue(data_.size);
    edtSizeunit->setText(data_.sizeunit);
    edtOwner->setText(data_.owner);
    edtAssid->setText(data_.assid);
    datWarranty->setDate(data_.warranty);
    spnNomonth->setValue(data_.nomonth);
    spnNomonthcurr->setValue(data_.nomonthcurr);
    spnNomonthbf->setValue(data_.nomonthbf);
    edtDpnmonth->setValue(data_.dpnmonth);
    edtDpnlast->setValue(data_.dpnlast);
}

void TfrmAssetdet::startNext()
{
    data_ = NewAssetDefaults(cboCatrecno->currentData().toInt(), ProgramDate, Settings[slot::ModeWord].toString(),
                             SessionTempRecNo);
    showRecord();
    edtCode->setStyleSheet(QString());
    recheckFields();
    setFieldsChanged(false);
    cboCatrecno->setFocus();
}

bool TfrmAssetdet::cmdOKClick()
{
    data_.catrecno = cboCatrecno->currentData().toInt();
    data_.code = edtCode->text().trimmed().toUpper();
    data_.name = memName->toPlainText();
    data_.pdate = datPdate->date();
    data_.invoice = edtInvoice->text();
    data_.addref = edtAddref->text();
    data_.pfrom = edtPfrom->text();
    data_.serialno = edtSerialno->text();
    data_.location = edtLocation->text();
    data_.size = edtSize->value();
    data_.sizeunit = edtSizeunit->text();
    data_.owner = edtOwner->text();
    data_.assid = edtAssid->text();
    data_.warranty = datWarranty->date();
    data_.nomonth = spnNomonth->value();
    data_.nomonthcurr = spnNomonthcurr->value();
    data_.nomonthbf = spnNomonthbf->value();
    data_.dpnmonth = edtDpnmonth->value();
    data_.dpnlast = edtDpnlast->value();
    AssetSaveResult r;
    try {
        r = SaveAsset(data_);
    } catch (const std::exception& e) {
        ui::showWarning(S("This record could not be saved at this time. Please try again later."));
        cboCatrecno->setFocus();
        return false;
    }
    Settings[slot::SavedAssetCode] = r.code;
    Settings[slot::SavedAssetName] = AssetShortName(data_.name);
    Settings[slot::AssetSaved] = true;
    DetailFieldsChanged = false;
    if (r.codeAssigned) {
        edtCode->setText(r.code);
        edtCode->setStyleSheet(S("background-color: lime"));
        if (!OpenedFromForm) ui::showInformation(S("Code successfully assigned"));
    }
    return true;
}
