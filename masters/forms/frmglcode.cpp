/*
 * Adds, changes or displays one general ledger account of the glac table. A record is read by
 * readAccount into data_, shown by showRecord, copied back by gather and written by SaveGlCode
 * together with asRead_, the row as read for a change. The group and depreciation links are combos
 * whose item data is an account's record number, with 0 for no link. The depreciation link is open
 * only for the FA category. A display pages through qryGlac, rereading each row.
 */
#include "masters/forms/frmglcode.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Reads one account by record number; when no row has it, the result is an empty GlCodeData. A
// negative link becomes 0, which means no link.
GlCodeData readAccount(int record)
{
    GlCodeData d;
    const db::Result q = cdata::select(S("select * from glac where record=:nRecord"), {{S("nRecord"), record}});
    if (q.rows.isEmpty()) return d;
    d.record = record;
    d.glcode = q.value(0, S("glcode")).toString();
    d.glname = q.value(0, S("glname")).toString();
    d.gltype = q.value(0, S("gltype")).toString();
    d.fincategory = q.value(0, S("fincategory")).toString();
    d.finorder = q.value(0, S("finorder")).toInt();
    d.grprecno = qMax(0, q.value(0, S("grprecno")).toInt());
    d.fadepnrecno = qMax(0, q.value(0, S("fadepnrecno")).toInt());
    return d;
}

// The combo's item whose stored value (item data) equals the value.
void selectValue(QComboBox* box, const QVariant& value)
{
    const int i = box->findData(value);
    box->setCurrentIndex(i);
    // No item has the value (index -1): an editable combo also has its text emptied, so no earlier
    // entry stays shown.
    if (i < 0 && box->isEditable()) box->setEditText(QString());
}
}  // namespace

TfrmGlcode::TfrmGlcode(int Tag, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(S("frmGlcode"));
    setTitle(S("General Ledger Codes"));
    // Any Tag other than the add and change codes opens a display.
    const ui::FormMode mode = Tag == mod::AddGLCodes   ? ui::FormMode::Adding
                              : Tag == mod::ChangeGLCodes ? ui::FormMode::Changing
                                               : ui::FormMode::Displaying;

    // The chart lists the form works on; those the caller has not opened
    // are opened here and closed again with the form.
    if (!dtaQry3->qryGlac.active()) {
        // Only lists not yet active are named, joined by '_'. With glacref2 already open this
        // gives "glac_glacref"; the destructor closes the same names.
        const std::pair<const char*, db::Query*> lists[] = {
            {"glac", &dtaQry3->qryGlac}, {"glacref", &dtaQry3->qryGlacref}, {"glacref2", &dtaQry3->qryGlacref2}};
        for (const auto& [name, query] : lists)
            if (!query->active()) openedQueries_ << S(name);
        OpenQueries(openedQueries_.join(QLatin1Char('_')), true);
    }

    auto* details = new QGroupBox(S("Details"), this);
    grpDetails = details;
    auto* dl = new QFormLayout(details);
    edtGlcode = new ui::CodeEdit(details);
    edtGlcode->setObjectName(S("edtGlcode"));
    edtGlcode->setUpperCase(true);
    edtGlcode->setMaxLength(10);
    edtGlname = new QLineEdit(details);
    edtGlname->setObjectName(S("edtGlname"));
    edtGlname->setMaxLength(50);
    cboGltype = new QComboBox(details);
    cboGltype->setObjectName(S("cboGltype"));
    for (const CodeAndText& t : GlTypeList()) cboGltype->addItem(t.text, t.value);
    dl->addRow(S("&Code:"), edtGlcode);
    dl->addRow(S("&Name:"), edtGlname);
    dl->addRow(S("&Type:"), cboGltype);

    auto* fin = new QGroupBox(S("Financial Statements"), this);
    grpFinancial = fin;
    auto* fl = new QFormLayout(fin);
    cboFincategory = new QComboBox(fin);
    cboFincategory->setObjectName(S("cboFincategory"));
    for (const CodeAndText& t : FinCategoryList()) cboFincategory->addItem(t.text, t.value);
    spnFinorder = new ui::SpinEdit(fin);
    spnFinorder->setObjectName(S("spnFinorder"));
    spnFinorder->setRange(1, 999);
    spnFinorder->setBlankValue(1);
    cboGrprecno = new QComboBox(fin);
    cboGrprecno->setObjectName(S("cboGrprecno"));
    // The link combos are editable, so a code can be typed as well as picked.
    cboGrprecno->setEditable(true);
    cboFadepnrecno = new QComboBox(fin);
    cboFadepnrecno->setObjectName(S("cboFadepnrecno"));
    cboFadepnrecno->setEditable(true);
    // The lists drop down below their boxes: a list opened over the box,
    // with the current entry under the pointer, lets the click that opened
    // it pick a neighbour.
    for (QComboBox* box : {cboGltype, cboFincategory, cboGrprecno, cboFadepnrecno})
        box->setStyleSheet(S("QComboBox { combobox-popup: 0; }"));
    lblGrpname = new QLabel(fin);
    lblDepnname = new QLabel(fin);
    fl->addRow(S("Cate&gory:"), cboFincategory);
    fl->addRow(S("&Order:"), spnFinorder);
    fl->addRow(S("Grou&p Code:"), cboGrprecno);
    fl->addRow(S("Group Name:"), lblGrpname);
    fl->addRow(S("&Depn. Code:"), cboFadepnrecno);
    fl->addRow(S("Depn. Name:"), lblDepnname);

    const ui::DetailButtons buttons = ui::MakeDetailButtons(this, false);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    dbNav = buttons.navigator;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(details);
    layout->addWidget(fin);
    layout->addLayout(buttons.row);

    // The link lists are filled before the first record is shown, so its links can be selected.
    fillLinkLists();
    addField(edtGlcode, [this] { return CheckGlCodeText(edtGlcode->text(), data_.record); });
    addField(edtGlname, [this] { return CheckGlNameText(edtGlname->text()); });
    // With no type chosen, the first is taken before the check.
    addField(cboGltype, [this] {
        if (cboGltype->currentIndex() < 0) cboGltype->setCurrentIndex(0);
        return CheckGlTypeText(cboGltype->currentData().toString(), data_.record);
    });
    // Category and link fields are never marked: leaving them only updates the depreciation link
    // and the shown names.
    addField(cboFincategory, [this] {
        categoryLeft();
        return QString();
    });
    addField(spnFinorder);
    addField(cboGrprecno, [this] {
        refreshLinkLabels();
        return QString();
    });
    addField(cboFadepnrecno, [this] {
        refreshLinkLabels();
        return QString();
    });
    connect(cboFincategory, &QComboBox::currentIndexChanged, this, [this] { categoryLeft(); });
    connect(cboGrprecno, &QComboBox::currentIndexChanged, this, [this] { refreshLinkLabels(); });
    connect(cboFadepnrecno, &QComboBox::currentIndexChanged, this, [this] { refreshLinkLabels(); });
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("glac")});
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNext(); });

    if (mode == ui::FormMode::Adding) {
        data_ = GlCodeData();
        // Opened from another form to add an account: the name starts as NotInListValue and the
        // window closes after the save.
        if (OpenedFromForm) {
            data_.glname = NotInListValue;
            setCloseAfterSave(true);
        }
    } else {
        data_ = readAccount(ui::CurrentRecordOf(dtaQry3->qryGlac));
        // Only a change keeps the row as read; a display has no snapshot.
        if (mode == ui::FormMode::Changing) asRead_ = cdata::readRow(S("glac"), data_.record);
    }
    setMode(mode);
    showRecord(data_);
    if (mode == ui::FormMode::Displaying) {
        grpDetails->setEnabled(false);
        grpFinancial->setEnabled(false);
        dbNav->showRows(&dtaQry3->qryGlac, [this] { showCurrentRow(); });
        cmdCancel->setFocus();
    } else {
        edtGlcode->selectAll();
        edtGlcode->setFocus();
    }
    setFieldsChanged(false);
}

TfrmGlcode::~TfrmGlcode()
{
    // Closes only the lists the constructor opened.
    if (!openedQueries_.isEmpty()) OpenQueries(openedQueries_.join(QLatin1Char('_')), false);
}

void TfrmGlcode::showCurrentRow()
{
    data_ = readAccount(ui::CurrentRecordOf(dtaQry3->qryGlac));
    showRecord(data_);
}

void TfrmGlcode::fillLinkLists()
{
    cboGrprecno->clear();
    // The first item is empty with value 0: no link.
    cboGrprecno->addItem(QString(), 0);
    for (const GlAccountRef& a : AllGlAccounts()) cboGrprecno->addItem(a.glcode + S(" - ") + a.glname, a.record);
    cboFadepnrecno->clear();
    cboFadepnrecno->addItem(QString(), 0);
    for (const GlAccountRef& a : DepreciationAccounts())
        cboFadepnrecno->addItem(a.glcode + S(" - ") + a.glname, a.record);
}

void TfrmGlcode::showRecord(const GlCodeData& d)
{
    edtGlcode->setText(d.glcode);
    edtGlname->setText(d.glname);
    selectValue(cboGltype, d.gltype);
    // The category is normalised before it is looked up in the list. The depreciation link is open
    // only for FA and never in a display.
    selectValue(cboFincategory, NormalFinCategory(d.fincategory));
    spnFinorder->setValue(d.finorder);
    selectValue(cboGrprecno, d.grprecno);
    selectValue(cboFadepnrecno, d.fadepnrecno);
    const bool fa = NormalFinCategory(d.fincategory) == QLatin1String("FA");
    cboFadepnrecno->setEnabled(fa && mode() != ui::FormMode::Displaying);
    refreshLinkLabels();
}

void TfrmGlcode::categoryLeft()
{
    const bool fa = cboFincategory->currentData().toString() == QLatin1String("FA");
    cboFadepnrecno->setEnabled(fa && mode() != ui::FormMode::Displaying);
    lblDepnname->setEnabled(fa);
    // A category other than FA clears the depreciation link both in data_ and on screen.
    if (!fa) {
        data_.fadepnrecno = 0;
        selectValue(cboFadepnrecno, 0);
    }
}

void TfrmGlcode::refreshLinkLabels()
{
    QString code, name;
    ReadGlCodeAndName(cboGrprecno->currentData().toInt(), code, name);
    lblGrpname->setText(name);
    ReadGlCodeAndName(cboFadepnrecno->currentData().toInt(), code, name);
    lblDepnname->setText(name);
}

void TfrmGlcode::gather()
{
    data_.glcode = edtGlcode->text().trimmed().toUpper();
    data_.glname = edtGlname->text();
    data_.gltype = cboGltype->currentData().toString();
    data_.fincategory = cboFincategory->currentData().toString();
    data_.finorder = spnFinorder->value();
    // An empty text clears a link; a text no item has keeps the link chosen before.
    data_.grprecno = cboGrprecno->currentText().isEmpty() ? 0 : qMax(0, cboGrprecno->currentData().toInt());
    data_.fadepnrecno = cboFadepnrecno->currentText().isEmpty() ? 0 : qMax(0, cboFadepnrecno->currentData().toInt());
    // Runs last, once every field is in data_.
    ApplyFinCategoryRule(data_);
}

bool TfrmGlcode::cmdOKClick()
{
    gather();
    const QString failed = S("This data could not be saved at this time. Please try again later.");
    try {
        SaveGlCode(data_, asRead_);
    } catch (...) {
        // What was typed stays; a change another workstation made meanwhile
        // to the same field is not written over.
        ShowSaveFailure(std::current_exception(), S("SaveGlCode"), failed);
        edtGlcode->setFocus();
        return false;
    }
    // After a change, the snapshot is read again, so the next save is checked against what was
    // just written; for an add it stays empty.
    if (!asRead_.isEmpty()) asRead_ = cdata::readRow(S("glac"), data_.record);
    savedCode_ = data_.glcode;
    Settings[slot::DataChanged] = true;
    Settings[slot::SavedRecNo] = data_.record;
    // The saved state counts as unchanged.
    setFieldsChanged(false);
    ShowSaved(data_.notDurable);
    return true;
}

void TfrmGlcode::startNext()
{
    // The next account starts from the one just saved; its code is marked
    // as a duplicate until the user types a new one.
    GlCodeData next;
    next.glcode = data_.glcode;
    next.glname = data_.glname;
    next.gltype = data_.gltype;
    data_ = next;
    // The lists are filled again so the account just saved can be chosen as a link.
    fillLinkLists();
    showRecord(data_);
    // Marks the copied code at once.
    checkField(edtGlcode);
    setFieldsChanged(false);
    edtGlcode->setFocus();
}
