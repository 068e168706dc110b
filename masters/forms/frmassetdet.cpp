/*
 * Two entry forms for fixed assets: TfrmAcatdet adds one asset category with its depreciation
 * rates, three general ledger codes and auto-number pattern, and TfrmAssetdet adds assets one
 * after another. Each form builds its widgets, registers every input with addField, and most
 * inputs get a check that returns an empty string when valid or the message to show. Saving goes
 * through cmdOKClick, which copies the widgets into a data record and hands it to
 * SaveAssetCategory or SaveAsset. The asset form opens the category form when a typed category is
 * unknown, passing the typed text through the globals OpenedFromForm and NotInListValue.
 * TfrmAcatdet's lookingUp_ flag stops code checks from opening the ledger chooser while another
 * check or lookup is running.
 */
#include "masters/forms/frmassetdet.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "services/companydata.h"
#include "platform/ui/widgets/glcodeedit.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"
#include "services/validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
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
// The category's name, kept with each item of the category box.
constexpr int CategoryNameRole = Qt::UserRole + 1;

// Makes a label whose mnemonic moves the focus to w; the label is owned by parent.
QLabel* buddy(const QString& text, QWidget* w, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(w);
    return l;
}

// Builds a right-aligned Save and Cancel row and hands the two buttons back through the
// references, so the caller can register them with setSaveButton and setCancelButton. The returned
// layout has no parent until the caller adds it.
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
}  // namespace

// The tag is ignored; the form only ever adds a category, and it starts in adding mode with its
// checks already run.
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
    // Each item shows a word and carries a one-letter code as its data; cmdOKClick saves the data,
    // not the shown text.
    for (const auto& [text, value] : {std::pair{"Land", "L"}, {"Building", "B"}, {"Development", "D"}, {"Others", "O"}})
        cboAssettype->addItem(S(text), S(value));
    edtDepnrate = new ui::NumberEdit(this, 2);
    edtDepnrate->setObjectName(S("edtDepnrate"));
    datDepnrated = new ui::DateEdit(this);
    datDepnrated->setObjectName(S("datDepnrated"));
    edtOdepnrate = new ui::NumberEdit(this, 2);
    edtOdepnrate->setObjectName(S("edtOdepnrate"));
    edtDepncode = ui::GlCodeEdit(this, "edtDepncode");
    edtProvcode = ui::GlCodeEdit(this, "edtProvcode");
    edtAssetcode = ui::GlCodeEdit(this, "edtAssetcode");
    lblDepnname = new ui::NameLabel(this);
    lblProvname = new ui::NameLabel(this);
    lblAssetname = new ui::NameLabel(this);
    spnCatnextno = new ui::SpinEdit(this);
    spnCatnextno->setObjectName(S("spnCatnextno"));
    // The next number and the zero padding both start at 1 or more; the start values set below are
    // 1 and 5.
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

    // Codes, name, type and the two rates with the date go in a form layout, with the ledger codes
    // and the auto-number pattern in group boxes below.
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
    // saveCancel fills cmdOK and cmdCancel here, before setSaveButton and setCancelButton below
    // use them.
    layout->addLayout(saveCancel(this, cmdOK, cmdCancel));

    // The code is checked upper-cased, which is also how cmdOKClick saves it.
    addField(edtCode, [this] { return CheckCategoryCodeText(edtCode->text().toUpper()); });
    addField(edtName, [this] { return edtName->text().trimmed().isEmpty() ? S("Field cannot be blank") : QString(); });
    addField(cboAssettype);
    // CheckCategoryGlCode takes the new rate as input, so a changed rate can make the depreciation
    // and provision codes valid or invalid; both are checked again here. The asset code is not
    // checked again.
    addField(edtDepnrate, [this] {
        // The codes are checked again for the new rate; the lookup is for
        // a code being left, not for this.
        const bool before = lookingUp_;
        // Setting lookingUp_ keeps these checks from opening the ledger chooser; the earlier value
        // is restored rather than cleared, because this check may itself run inside a lookup.
        lookingUp_ = true;
        checkField(edtDepncode);
        checkField(edtProvcode);
        lookingUp_ = before;
        return CheckDepreciationRate(edtDepnrate->value());
    });
    // A blank date is filled with ProgramDate; this field never reports a message.
    addField(datDepnrated, [this] {
        if (datDepnrated->isBlank()) datDepnrated->setDate(ProgramDate);
        return QString();
    });
    addField(edtOdepnrate, [this] { return CheckDepreciationRate(edtOdepnrate->value()); });
    addField(edtDepncode, [this] { return checkGl(CategoryGlField::Depreciation, edtDepncode, lblDepnname); });
    addField(edtProvcode, [this] { return checkGl(CategoryGlField::Provision, edtProvcode, lblProvname); });
    addField(edtAssetcode, [this] { return checkGl(CategoryGlField::Asset, edtAssetcode, lblAssetname); });
    setLookup(edtDepncode, [this] { glLookup(CategoryGlField::Depreciation, edtDepncode, lblDepnname); });
    setLookup(edtProvcode, [this] { glLookup(CategoryGlField::Provision, edtProvcode, lblProvname); });
    setLookup(edtAssetcode, [this] { glLookup(CategoryGlField::Asset, edtAssetcode, lblAssetname); });
    addField(spnCatnextno);
    addField(edtCatprefix);
    addField(spnCatlpad);
    addField(edtCatsuffix);
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("assetcat")});
    setCloseAfterSave(true);

    // When another form opened this one, the text typed there seeds the new category: for example
    // "vehicles" gives code "VEHICLES" and name "vehicles". Otherwise the record's default code
    // and name are used.
    AssetCategoryData d;
    if (OpenedFromForm) {
        d.code = NotInListValue.toUpper();
        d.name = NotInListValue;
    }
    edtCode->setText(d.code);
    edtName->setText(d.name);
    // The type starts as "Others".
    cboAssettype->setCurrentIndex(cboAssettype->findData(S("O")));
    edtDepnrate->setValue(0);
    datDepnrated->setDate(ProgramDate);
    edtOdepnrate->setValue(0);
    spnCatnextno->setValue(1);
    spnCatlpad->setValue(5);
    setMode(ui::FormMode::Adding);
    lookingUp_ = true;  // the checks of the codes as they start open no lookup
    // Each ledger code is checked once at the start so its name label shows the account's name or
    // the check's message.
    for (QWidget* w : {static_cast<QWidget*>(edtDepncode), static_cast<QWidget*>(edtProvcode),
                       static_cast<QWidget*>(edtAssetcode)})
        checkField(w);
    lookingUp_ = false;
    // The start values and the checks above must not count as edits made by the user.
    setFieldsChanged(false);
    edtCode->selectAll();
    edtCode->setFocus();
}

// Checks one ledger code, using its trimmed upper-cased text and the current new rate, and puts
// either the account's name or the message into the label beside it. The returned message is empty
// when the code is valid.
QString TfrmAcatdet::checkGl(CategoryGlField which, ui::CodeEdit* edit, QLabel* name)
{
    QString accountName;
    QString why = CheckCategoryGlCode(which, edit->text().trimmed().toUpper(), edtDepnrate->value(), &accountName);
    // Only this exact message opens the chooser; any other message is simply shown. While
    // lookingUp_ is set, a code being checked from inside a lookup or from the rate check never
    // opens a second chooser.
    if (why == QLatin1String("GL code is not valid") && !lookingUp_) {
        // A code the chart does not have: the lookup is offered on the typed
        // text, and a code chosen there is checked in its place.
        lookingUp_ = true;
        const QString chosen = ui::ChooseGlCode(edit->text());
        lookingUp_ = false;
        // An empty choice leaves the typed text and the first message in place.
        if (!chosen.isEmpty()) {
            edit->setText(chosen);
            why = CheckCategoryGlCode(which, chosen, edtDepnrate->value(), &accountName);
        }
    }
    name->setText(why.isEmpty() ? accountName : why);
    return why;
}

// Handles the explicit lookup: the chooser opens on the current text. An empty choice marks the
// field invalid; a chosen code replaces the text, counts as an edit and is checked with
// CheckChosenCategoryGlCode first.
void TfrmAcatdet::glLookup(CategoryGlField which, ui::CodeEdit* edit, QLabel* name)
{
    const QString chosen = ui::ChooseGlCode(edit->text());
    QString why;
    if (chosen.isEmpty()) {
        why = S("GL code is not valid");
    } else {
        edit->setText(chosen);
        setFieldsChanged(true);
        why = CheckChosenCategoryGlCode(which, chosen);
    }
    // On failure the field is marked and the label shows why, and the full field check is skipped.
    if (!why.isEmpty()) {
        markField(edit, false, why);
        name->setText(why);
        return;
    }
    // The full check runs with lookingUp_ set, so checkGl cannot reopen the chooser for the code
    // just picked.
    const bool before = lookingUp_;
    lookingUp_ = true;
    checkField(edit);
    lookingUp_ = before;
}

// Copies the widgets into a category record and saves it. Returning false keeps the form open with
// the focus on the code; returning true lets it close, since setCloseAfterSave was set.
bool TfrmAcatdet::cmdOKClick()
{
    AssetCategoryData d;
    d.code = edtCode->text().trimmed().toUpper();
    d.name = edtName->text();
    d.assettype = cboAssettype->currentData().toString();
    d.depnrate = edtDepnrate->value();
    // An invalid or blank date is saved as ProgramDate.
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
        // The saved record number goes into the shared settings under SavedRecNo.
        Settings[slot::SavedRecNo] = SaveAssetCategory(d);
    } catch (...) {
        // Any exception is caught and reported, and the form stays open so the entry is not lost.
        ShowSaveFailure(std::current_exception(), S("SaveAssetCategory"),
                        S("This record could not be saved at this time. Please try again later."));
        edtCode->setFocus();
        return false;
    }
    ShowSaved(d.notDurable);
    return true;
}

// ---------------------------------------------------------------------------

TfrmAssetdet::TfrmAssetdet(int, QWidget* parent) : ui::DetailForm(parent)
{
    // The tag is ignored; the form starts in adding mode, with its defaults taken from the
    // category chosen when the form opens.
    setObjectName(S("frmAssetdet"));
    setTitle(S("Asset Data"));
    cboCatrecno = new QComboBox(this);
    cboCatrecno->setObjectName(S("cboCatrecno"));
    // Text can be typed into the box, but it never becomes a new item; categoryLeft turns typed
    // text into an existing or newly added category.
    cboCatrecno->setEditable(true);
    cboCatrecno->setInsertPolicy(QComboBox::NoInsert);
    cboCatrecno->setMinimumWidth(200);
    lblCatname = new QLabel(this);
    lblCatname->setObjectName(S("lblCatname"));
    edtCode = new ui::CodeEdit(this);
    edtCode->setObjectName(S("edtCode"));
    edtCode->setUpperCase(true);
    edtCode->setMaxLength(30);
    chkDescription = new QCheckBox(S("&Description"), this);
    chkDescription->setObjectName(S("chkDescription"));
    lblTabToExit = new QLabel(S("(Tab to exit)"), this);
    lblTabToExit->setObjectName(S("lblTabToExit"));
    lblTabToExit->setVisible(false);
    // The description starts disabled and only opens through chkDescription. Tab leaves it instead
    // of typing a tab, and the event filter closes it again once it loses the focus.
    memName = new QPlainTextEdit(this);
    memName->setObjectName(S("memName"));
    memName->setEnabled(false);
    memName->setTabChangesFocus(true);
    memName->setMaximumHeight(60);
    memName->installEventFilter(this);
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
    // textEdited fires only for the user's typing, not for setText, so upper-casing here cannot
    // call itself again. setText moves the cursor to the end, so the position is put back;
    // upper-casing keeps the length, so the old position is still inside the text.
    QObject::connect(edtSizeunit, &QLineEdit::textEdited, edtSizeunit, [e = edtSizeunit](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    edtOwner = line("edtOwner", 20);
    edtAssid = line("edtAssid", 10);
    edtSize = new ui::NumberEdit(this, 2);
    edtSize->setObjectName(S("edtSize"));
    // The range admits negative values, so a negative month count is reported by the field checks
    // below rather than refused while typing.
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
    lblRemaining = new QLabel(this);
    lblRemaining->setObjectName(S("lblRemaining"));
    lblRemaining->setMinimumWidth(50);
    lblRemaining->setFrameShape(QFrame::StyledPanel);
    lblRemaining->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtDpnmonth = new ui::NumberEdit(this, 2);
    edtDpnmonth->setObjectName(S("edtDpnmonth"));
    edtDpnlast = new ui::NumberEdit(this, 2);
    edtDpnlast->setObjectName(S("edtDpnlast"));
    chkManual = new QCheckBox(S("&Manual Calculation"), this);
    chkManual->setObjectName(S("chkManual"));
    // Makes a read-only figure box that takes no focus and shows its number right-aligned.
    const auto shown = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(S(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setFocusPolicy(Qt::NoFocus);
        // Shown, not entered: drawn on the window's colour.
        QPalette p = e->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        e->setPalette(p);
        return e;
    };
    edtPcost = shown("edtPcost");
    edtAddcost = shown("edtAddcost");
    edtTotalcost = shown("edtTotalcost");
    edtDpnbf = shown("edtDpnbf");
    edtDpncurr = shown("edtDpncurr");
    edtTotaldepn = shown("edtTotaldepn");
    edtNbv = shown("edtNbv");
    edtSold = shown("edtSold");
    edtSolddate = shown("edtSolddate");
    // The sale date is text, so it is left-aligned unlike the amounts.
    edtSolddate->setAlignment(Qt::AlignLeft);

    // Identity and purchase.
    auto* g = new QGridLayout;
    // r is the current grid row; row places a label at col and its widget at col+1 without moving
    // to the next row, so two pairs can share one row and the caller advances r.
    int r = 0;
    const auto row = [&](const char* label, QWidget* w, int col = 0) {
        auto* l = new QLabel(S(label), this);
        l->setBuddy(w);
        g->addWidget(l, r, col);
        g->addWidget(w, r, col + 1);
    };
    row("Cate&gory:", cboCatrecno);
    // The category's name spans columns 2 and 3 of the category's row, then the row advances.
    g->addWidget(lblCatname, r++, 2, 1, 2);
    row("C&ode:", edtCode);
    g->addWidget(new QLabel(S("(Leave blank for auto-assignment)"), this), r++, 2, 1, 2);
    auto* descLabel = new QVBoxLayout;
    descLabel->addWidget(chkDescription);
    descLabel->addWidget(lblTabToExit);
    descLabel->addStretch();
    // The description checkbox sits in column 0 with its hint below it, and the text box spans the
    // remaining three columns.
    g->addLayout(descLabel, r, 0);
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

    // Costs: what the asset cost on the left, its depreciation on the right.
    grpCosts = new QGroupBox(S("Costs"), this);
    grpCosts->setObjectName(S("grpCosts"));
    auto* cg = new QGridLayout(grpCosts);
    cg->addWidget(buddy(S("Purc&hased:"), edtPcost, grpCosts), 0, 0);
    cg->addWidget(edtPcost, 0, 1);
    cg->addWidget(new QLabel(S("Addition:"), grpCosts), 1, 0);
    cg->addWidget(edtAddcost, 1, 1);
    cg->addWidget(new QLabel(S("Total:"), grpCosts), 2, 0);
    cg->addWidget(edtTotalcost, 2, 1);
    cg->addWidget(buddy(S("&B/Fwd.:"), edtDpnbf, grpCosts), 0, 2);
    cg->addWidget(edtDpnbf, 0, 3);
    cg->addWidget(new QLabel(S("Addition:"), grpCosts), 1, 2);
    cg->addWidget(edtDpncurr, 1, 3);
    cg->addWidget(new QLabel(S("Total:"), grpCosts), 2, 2);
    cg->addWidget(edtTotaldepn, 2, 3);
    cg->addWidget(new QLabel(S("NBV:"), grpCosts), 3, 2);
    cg->addWidget(edtNbv, 3, 3);
    // The costs come from the asset's transactions: shown, never entered here.
    grpCosts->setEnabled(false);

    // The depreciation plan.
    auto* plan = new QGroupBox(S("Months For Amort./Depn."), this);
    plan->setObjectName(S("grpPlan"));
    auto* pg = new QGridLayout(plan);
    pg->addWidget(buddy(S("Tota&l:"), spnNomonth, plan), 0, 0);
    pg->addWidget(spnNomonth, 0, 1);
    pg->addWidget(buddy(S("Cu&rrent:"), spnNomonthcurr, plan), 0, 2);
    pg->addWidget(spnNomonthcurr, 0, 3);
    pg->addWidget(buddy(S("B/Fwd.:"), spnNomonthbf, plan), 1, 0);
    pg->addWidget(spnNomonthbf, 1, 1);
    pg->addWidget(new QLabel(S("Remaining:"), plan), 1, 2);
    pg->addWidget(lblRemaining, 1, 3);
    pg->addWidget(buddy(S("Monthl&y:"), edtDpnmonth, plan), 2, 0);
    pg->addWidget(edtDpnmonth, 2, 1);
    pg->addWidget(buddy(S("Last Amt.:"), edtDpnlast, plan), 2, 2);
    pg->addWidget(edtDpnlast, 2, 3);
    pg->addWidget(chkManual, 3, 0, 1, 4);
    // The stretch row keeps the plan's rows together at the top of the group.
    pg->setRowStretch(4, 1);

    grpDisposal = new QGroupBox(S("Disposal Information"), this);
    grpDisposal->setObjectName(S("grpDisposal"));
    auto* dg = new QGridLayout(grpDisposal);
    dg->addWidget(new QLabel(S("Amount:"), grpDisposal), 0, 0);
    dg->addWidget(edtSold, 0, 1);
    dg->addWidget(new QLabel(S("Date:"), grpDisposal), 1, 0);
    dg->addWidget(edtSolddate, 1, 1);
    dg->setRowStretch(2, 1);

    auto* figures = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(grpCosts);
    left->addWidget(grpDisposal);
    figures->addLayout(left);
    figures->addWidget(plan);

    // Panel 0 holds the record's validation message; see showValError.
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(figures);
    layout->addLayout(saveCancel(this, cmdOK, cmdCancel));
    layout->addWidget(StatusBar1);

    // Returns a check that rejects blank or all-space text in e.
    const auto notBlank = [](QLineEdit* e) {
        return [e] { return e->text().trimmed().isEmpty() ? S("Field cannot be blank") : QString(); };
    };
    // Generic over the edit type so it works for any widget with value(); here it is used for the
    // two money edits.
    const auto notNegative = [](auto* e) {
        return [e] { return e->value() < 0 ? S("Value cannot be negative") : QString(); };
    };
    // categoryLeft first turns typed text into a chosen item, possibly asking to add a category.
    // The field is then valid only when the chosen item carries a positive record number; an empty
    // box has no data, which reads as 0.
    addField(cboCatrecno, [this] {
        categoryLeft();
        return cboCatrecno->currentData().toInt() > 0 ? QString() : S("Asset category is not valid");
    });
    addField(edtCode, [this] { return CheckAssetCodeText(edtCode->text().trimmed().toUpper()); });
    addField(memName, [this] { return memName->toPlainText().trimmed().isEmpty() ? S("Field cannot be blank") : QString(); });
    // A blank purchase date becomes ProgramDate before ValidateEntryDate judges it.
    addField(datPdate, [this] {
        if (datPdate->isBlank()) datPdate->setDate(ProgramDate);
        QString msg;
        ValidateEntryDate(msg, datPdate->date());
        return msg;
    });
    // The warranty date is optional: blank passes and only a given date is validated.
    addField(datWarranty, [this] {
        QString msg;
        if (!datWarranty->isBlank()) ValidateEntryDate(msg, datWarranty->date());
        return msg;
    });
    // Invoice, supplier, unit, location and owner are required; the three fields on the next line
    // have no check.
    for (QLineEdit* e : {edtInvoice, edtPfrom, edtSizeunit, edtLocation, edtOwner}) addField(e, notBlank(e));
    for (QLineEdit* e : {edtAddref, edtSerialno, edtAssid}) addField(e);
    // Size and months: blank is 0; leaving them renews the figures shown.
    addField(edtSize, [this] {
        if (edtSize->text().trimmed().isEmpty()) edtSize->setValue(0);
        return edtSize->value() < 0 ? S("Value cannot be negative") : QString();
    });
    // A blank month count becomes 0. The figures are refreshed before the sign check, so they also
    // show the effect of a negative count.
    for (ui::SpinEdit* sp : {spnNomonth, spnNomonthcurr, spnNomonthbf})
        addField(sp, [this, sp] {
            if (sp->text().trimmed().isEmpty()) sp->setValue(0);
            showFigures();
            return sp->value() < 0 ? S("Value cannot be negative") : QString();
        });
    addField(edtDpnmonth, notNegative(edtDpnmonth));
    addField(edtDpnlast, notNegative(edtDpnlast));
    addField(chkManual);
    // The figures also follow each change of value, not only leaving the field.
    for (ui::SpinEdit* sp : {spnNomonth, spnNomonthcurr, spnNomonthbf})
        connect(sp, &QSpinBox::valueChanged, this, [this] { showFigures(); });
    // Checking the box opens the description and shows the Tab hint; unchecking only closes it.
    connect(chkDescription, &QCheckBox::toggled, this, [this](bool on) {
        memName->setEnabled(on);
        lblTabToExit->setVisible(on);
        if (!on) return;
        memName->setFocus();
        // What is typed replaces the description shown, as typing over a
        // selected text box does; an arrow key keeps it for editing.
        memName->selectAll();
    });
    // Keeps the category name beside the box in step with the chosen item; fillCategories blocks
    // this signal and sets the label itself.
    connect(cboCatrecno, &QComboBox::currentIndexChanged, this,
            [this] { lblCatname->setText(cboCatrecno->currentData(CategoryNameRole).toString()); });
    // clicked comes only from the user, so the setChecked(false) in showRecord does not count as
    // an edit.
    connect(chkDescription, &QCheckBox::clicked, this, [this] { setFieldsChanged(true); });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("asset")});
    // Opened from another form, the window closes after one save; otherwise nextRecordStarted
    // starts the next asset through startNext.
    if (OpenedFromForm) setCloseAfterSave(true);
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNext(); });

    // The categories must be filled before startNext, which takes its defaults from the chosen
    // category.
    fillCategories();
    setMode(ui::FormMode::Adding);
    startNext();
    resize(720, sizeHint().height());
}

bool TfrmAssetdet::eventFilter(QObject* watched, QEvent* event)
{
    // Only a focus change away from an open description counts; the event is still passed to the
    // base class, so nothing is swallowed here.
    if (watched == memName && event->type() == QEvent::FocusOut && chkDescription->isChecked()) {
        // Leaving the description closes it (a popup taking the focus does not).
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) chkDescription->setChecked(false);
    }
    return ui::DetailForm::eventFilter(watched, event);
}

// Reloads the category box from assetcat in code order, each item shown as "code - name" with the
// record number as data and the name under CategoryNameRole.
void TfrmAssetdet::fillCategories()
{
    // The chosen record is kept so a reload can select it again; for example, if record 7 is no
    // longer listed, the first item is chosen instead, and an empty list leaves no choice.
    const QVariant keep = cboCatrecno->currentData();
    {
        // The blocker stops currentIndexChanged while the list is cleared and refilled, so the
        // label is set once, after the loop.
        const QSignalBlocker block(cboCatrecno);
        cboCatrecno->clear();
        const db::Result q = cdata::select(S("select record, code, name from assetcat order by code"));
        for (int row = 0; row < q.rows.size(); ++row) {
            const QString name = q.value(row, S("name")).toString();
            cboCatrecno->addItem(q.value(row, S("code")).toString() + S(" - ") + name,
                                 q.value(row, S("record")).toInt());
            cboCatrecno->setItemData(cboCatrecno->count() - 1, name, CategoryNameRole);
        }
        const int i = cboCatrecno->findData(keep);
        cboCatrecno->setCurrentIndex(i >= 0 ? i : (cboCatrecno->count() > 0 ? 0 : -1));
    }
    // The name beside the box follows the item now chosen.
    lblCatname->setText(cboCatrecno->currentData(CategoryNameRole).toString());
}

// Resolves what was typed into the category box when it is left: an item's shown text, a category
// code, or a new category added through TfrmAcatdet.
void TfrmAssetdet::categoryLeft()
{
    const QString typed = cboCatrecno->currentText().trimmed();
    const int current = cboCatrecno->currentIndex();
    // An emptied box shows the category chosen before.
    if (typed.isEmpty()) {
        if (current >= 0) cboCatrecno->setEditText(cboCatrecno->itemText(current));
        return;
    }
    // The chosen item's own text needs no lookup.
    if (current >= 0 && cboCatrecno->itemText(current) == typed) return;
    // The typed text is looked up first: an item's text, or a category's code
    // (codes are kept in capitals, so the case typed does not matter).
    int found = cboCatrecno->findText(typed);
    if (found < 0) {
        const int record =
            cdata::scalar(S("select record from assetcat where upper(code)=:cCode"), {{S("cCode"), typed.toUpper()}})
                .toInt();
        if (record > 0) found = cboCatrecno->findData(record);
    }
    if (found >= 0) {
        cboCatrecno->setCurrentIndex(found);
        cboCatrecno->setEditText(cboCatrecno->itemText(found));
        return;
    }
    // Only a category the lookup does not know may be added on the spot.
    if (!ui::askYesNo(S("Asset category not found. Do you wish to add?"), false, S("Confirm"))) {
        fillCategories();
        if (cboCatrecno->currentIndex() >= 0) cboCatrecno->setEditText(cboCatrecno->itemText(cboCatrecno->currentIndex()));
        return;
    }
    // The globals tell the category form to start from the typed text and to close after saving;
    // they are reset right after the window returns.
    OpenedFromForm = true;
    NotInListValue = typed;
    ui::OpenWindow(S("TfrmAcatdet"), mod::AddAssetCategories);
    OpenedFromForm = false;
    // The new category is found by the upper-cased typed text, as the category form saved its
    // code.
    const int record =
        cdata::scalar(S("select record from assetcat where code=:cCode"), {{S("cCode"), typed.toUpper()}}).toInt();
    fillCategories();
    // The new category is taken; without one the box goes back to the category before.
    if (record > 0) cboCatrecno->setCurrentIndex(cboCatrecno->findData(record));
    if (cboCatrecno->currentIndex() >= 0) cboCatrecno->setEditText(cboCatrecno->itemText(cboCatrecno->currentIndex()));
}

// Shows data_ in every widget; the description and manual calculation boxes start unchecked.
// Costs, depreciation and sale are shown, not edited, and come from data_ as is.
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
    chkManual->setChecked(false);
    chkDescription->setChecked(false);
    // Two decimals with thousands separators; a negative amount gets a leading minus.
    const QString money = S("#,0.00;-#,0.00");
    edtPcost->setText(FormatFloat(money, data_.pcost));
    edtAddcost->setText(FormatFloat(money, data_.addcost));
    edtDpnbf->setText(FormatFloat(money, data_.dpnbf));
    edtDpncurr->setText(FormatFloat(money, data_.dpncurr));
    edtSold->setText(FormatFloat(money, data_.sold));
    // A sale date that is not valid shows as blank.
    edtSolddate->setText(data_.solddate.isValid() ? data_.solddate.toString(S("dd/MM/yyyy")) : QString());
    showFigures();
    showValError();
}

// The totals are computed from a copy of data_ with the months currently shown, so unsaved month
// counts show their effect without changing data_.
void TfrmAssetdet::showFigures()
{
    AssetData d = data_;
    d.nomonth = spnNomonth->value();
    d.nomonthcurr = spnNomonthcurr->value();
    d.nomonthbf = spnNomonthbf->value();
    const AssetFigures f = ComputeAssetFigures(d);
    const QString money = S("#,0.00;-#,0.00");
    edtTotalcost->setText(FormatFloat(money, f.totalCost));
    edtTotaldepn->setText(FormatFloat(money, f.totalDepreciation));
    edtNbv->setText(FormatFloat(money, f.netBookValue));
    lblRemaining->setText(QString::number(f.remainingMonths));
}

// The panel's text is set even when empty, so an old message does not stay.
void TfrmAssetdet::showValError()
{
    // The latest validation message on yellow; no message, a plain panel.
    StatusBar1->setPanelText(0, data_.valerror);
    if (data_.valerror.isEmpty())
        StatusBar1->setPanelColors(0, palette().color(QPalette::Button));
    else
        StatusBar1->setPanelColors(0, QColor(0xFF, 0xFF, 0x00), QColor(Qt::black));
}

// Starts a fresh asset with defaults for the chosen category, the program date, the saved mode
// word and the session's temporary record number. The lime colour left by an assigned code is
// cleared, the fields are checked, and the start counts as unedited.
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

// Copies the widgets into data_ and saves it; the cost, depreciation and sale figures go back as
// data_ already held them. On failure the form keeps the entry and returns false.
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
    } catch (...) {
        ShowSaveFailure(std::current_exception(), S("SaveAsset"),
                        S("This record could not be saved at this time. Please try again later."));
        cboCatrecno->setFocus();
        return false;
    }
    // The saved code and short name are left in the shared settings for the form that opened this
    // one, and AssetSaved marks that a save happened.
    Settings[slot::SavedAssetCode] = r.code;
    Settings[slot::SavedAssetName] = AssetShortName(data_.name);
    Settings[slot::AssetSaved] = true;
    DetailFieldsChanged = false;
    // A blank code is given one by the save: it is shown on lime, and the message is skipped when
    // another form opened this one.
    if (r.codeAssigned) {
        edtCode->setText(r.code);
        edtCode->setStyleSheet(S("background-color: lime"));
        if (!OpenedFromForm) ui::showInformation(S("Code successfully assigned"));
    }
    ShowSaved(data_.notDurable);
    return true;
}
