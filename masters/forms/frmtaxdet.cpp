/*
 * Adds, changes or displays one tax code. The record travels as a TaxCodeData value: readTaxCode
 * or newTaxCode fills data_, showRecord puts it into the widgets, and cmdOKClick reads the widgets
 * back into data_ before SaveTaxCode. Two rules tie fields together: a supply type forces
 * Claimable off, and ticking Flat Rate locks the rate field and fills it with the flat GST rate.
 * When changing, asRead_ holds the stored row, and it goes to the save with the edited data.
 */
#include "masters/forms/frmtaxdet.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "platform/ui/widgets/glcodeedit.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Reads one tax code with its GL code text from the joined glac row. When no row matches, a
// default TaxCodeData comes back with record left unset.
TaxCodeData readTaxCode(int record)
{
    TaxCodeData d;
    const db::Result q = cdata::select(S("select t.*, g.glcode from taxcode t left join glac g on g.record=t.glrecno "
                                         "where t.record=:nRecord"),
                                       {{S("nRecord"), record}});
    if (q.rows.isEmpty()) return d;
    d.record = record;
    d.type = q.value(0, S("type")).toString();
    d.code = q.value(0, S("code")).toString();
    d.desc = q.value(0, S("desc")).toString();
    d.claimable = q.value(0, S("claimable")).toBool();
    d.isflatrate = q.value(0, S("isflatrate")).toBool();
    d.rate = q.value(0, S("rate")).toDouble();
    d.glcode = q.value(0, S("glcode")).toString();
    d.gst03mapexp = q.value(0, S("gst03mapexp")).toString();
    d.gst03maptax = q.value(0, S("gst03maptax")).toString();
    d.showinhelp = q.value(0, S("showinhelp")).toBool();
    d.suppexporder = q.value(0, S("suppexporder")).toInt();
    d.anlyrecno = q.value(0, S("anlyrecno")).toInt();
    return d;
}

// Defaults for a new code: the default analysis record and the first GL code in glcode order.
TaxCodeData newTaxCode()
{
    TaxCodeData d;
    d.anlyrecno = DefaultTaxAnalysisRecNo();
    d.glcode = cdata::scalar(S("select glcode from glac order by glcode top 1")).toString();
    return d;
}
}  // namespace

TfrmTaxdet::TfrmTaxdet(int Tag, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(S("frmTaxdet"));
    setTitle(S("Tax ") + S("Codes"));
    const ui::FormMode mode = Tag == mod::AddTaxCodes   ? ui::FormMode::Adding
                              : Tag == mod::ChangeTaxCodes ? ui::FormMode::Changing
                                               : ui::FormMode::Displaying;
    // The tax code list the form works on; opened here when the caller has not.
    if (!dtaQry3->qryTaxcode.active()) {
        // openedQuery_ makes the destructor close the query only when this form opened it.
        OpenQueries(S("taxcode"), true);
        openedQuery_ = true;
    }
    grpFields = new QWidget(this);
    grpFields->setObjectName(S("grpFields"));
    cboType = new QComboBox(this);
    cboType->setObjectName(S("cboType"));
    for (const TaxTypeEntry& t : TaxTypeList()) cboType->addItem(t.text, t.value);
    edtCode = new ui::CodeEdit(this);
    edtCode->setObjectName(S("edtCode"));
    edtCode->setUpperCase(true);
    edtCode->setMaxLength(10);
    edtDesc = new QLineEdit(this);
    edtDesc->setObjectName(S("edtDesc"));
    edtDesc->setMaxLength(100);
    // The descriptions of the codes a company starts with show whole.
    edtDesc->setMinimumWidth(edtDesc->fontMetrics().averageCharWidth() * 80);
    chkClaimable = new QCheckBox(this);
    chkClaimable->setObjectName(S("chkClaimable"));
    chkIsflatrate = new QCheckBox(S("&Flat Rate"), this);
    chkIsflatrate->setObjectName(S("chkIsflatrate"));
    edtRate = new ui::NumberEdit(this, 2);
    edtRate->setObjectName(S("edtRate"));
    lblRate = new QLabel(S("&Rate:"), this);
    lblRate->setBuddy(edtRate);
    edtGlcode = ui::GlCodeEdit(this, "edtGlcode");
    lblGlname = new ui::NameLabel(this);
    edtGst03mapexp = new QLineEdit(this);
    edtGst03mapexp->setObjectName(S("edtGst03mapexp"));
    edtGst03mapexp->setMaxLength(10);
    edtGst03maptax = new QLineEdit(this);
    edtGst03maptax->setObjectName(S("edtGst03maptax"));
    edtGst03maptax->setMaxLength(10);
    chkShowinhelp = new QCheckBox(S("Sho&w In Code Selection Window"), this);
    chkShowinhelp->setObjectName(S("chkShowinhelp"));
    // The GST-03 map fields lowercase what is typed and put the cursor back where it was, since
    // setText would otherwise move it to the end.
    for (QLineEdit* e : {edtGst03mapexp, edtGst03maptax})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int pos = e->cursorPosition();
            e->setText(t.toLower());
            e->setCursorPosition(pos);
        });

    // Three columns: labels, editors, and the GL name beside the GL code. Wide rows span columns 1
    // and 2.
    auto* g = new QGridLayout(grpFields);
    g->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(S(text), this);
        l->setBuddy(buddy);
        return l;
    };
    g->addWidget(label("T&ype:", cboType), row, 0);
    g->addWidget(cboType, row++, 1, 1, 2);
    g->addWidget(label("&Code:", edtCode), row, 0);
    g->addWidget(edtCode, row++, 1);
    g->addWidget(label("&Description:", edtDesc), row, 0);
    g->addWidget(edtDesc, row++, 1, 1, 2);
    g->addWidget(label("C&laimable:", chkClaimable), row, 0);
    auto* claimRow = new QHBoxLayout;
    claimRow->addWidget(chkClaimable);
    claimRow->addWidget(new QLabel(S("(Not applicable for supplies)"), this));
    claimRow->addStretch();
    g->addLayout(claimRow, row++, 1, 1, 2);
    g->addWidget(lblRate, row, 0);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(edtRate);
    rateRow->addWidget(new QLabel(S("%"), this));
    rateRow->addWidget(chkIsflatrate);
    rateRow->addStretch();
    g->addLayout(rateRow, row++, 1, 1, 2);
    g->addWidget(label("&GL Code (F2):", edtGlcode), row, 0);
    g->addWidget(edtGlcode, row, 1);
    g->addWidget(lblGlname, row++, 2);
    g->addWidget(label("GST-03 Am&t. Map:", edtGst03mapexp), row, 0);
    g->addWidget(edtGst03mapexp, row++, 1);
    g->addWidget(label("GST-03 Tax &Map:", edtGst03maptax), row, 0);
    g->addWidget(edtGst03maptax, row++, 1);
    g->addWidget(chkShowinhelp, row++, 1, 1, 2);

    const ui::DetailButtons buttons = ui::MakeDetailButtons(this, false);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    dbNav = buttons.navigator;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpFields);
    layout->addLayout(buttons.row);

    // The type check never fails; it only reapplies the claimable rule.
    addField(cboType, [this] {
        applyTypeRule();
        return QString();
    });
    addField(edtCode, [this] { return CheckTaxCodeText(edtCode->text(), data_.record); });
    addField(edtDesc, [this] { return CheckTaxDescText(edtDesc->text()); });
    addField(chkClaimable);
    addField(chkIsflatrate);
    addField(edtRate, [this] { return CheckTaxRateText(edtRate->text()); });
    // Fills the name label with the name CheckTaxGlCode returns alongside its message.
    addField(edtGlcode, [this] {
        QString name;
        const QString why = CheckTaxGlCode(edtGlcode->text(), nullptr, &name);
        lblGlname->setText(name);
        return why;
    });
    addField(edtGst03mapexp, [this] { return CheckGst03MapText(edtGst03mapexp->text()); });
    addField(edtGst03maptax, [this] { return CheckGst03MapText(edtGst03maptax->text()); });
    addField(chkShowinhelp);
    // F2 rechecks the GL code only when the lookup reports a pick, so a cancelled lookup leaves
    // the field as it was.
    setLookup(edtGlcode, [this] {
        if (edtGlcode->lookup()) checkField(edtGlcode);
    });
    connect(cboType, &QComboBox::currentIndexChanged, this, [this] { applyTypeRule(); });
    // Any toggle reruns the rate rule with setRate true, so ticking Flat Rate writes the flat rate
    // into the field and checks it.
    connect(chkIsflatrate, &QCheckBox::toggled, this, [this] { applyFlatRate(true); });
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("taxcode")});
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNext(); });

    // Changing and displaying load the current row of the tax code list, and changing also keeps
    // the stored row in asRead_.
    data_ = mode == ui::FormMode::Adding ? newTaxCode() : readTaxCode(ui::CurrentRecordOf(dtaQry3->qryTaxcode));
    if (mode == ui::FormMode::Changing) asRead_ = cdata::readRow(S("taxcode"), data_.record);
    setMode(mode);
    showRecord();
    // Displaying disables every field, and each navigator move reloads data_ and the widgets. The
    // other modes check the GL code at once, so a default code is validated before any edit.
    if (mode == ui::FormMode::Displaying) {
        grpFields->setEnabled(false);
        dbNav->showRows(&dtaQry3->qryTaxcode, [this] {
            data_ = readTaxCode(ui::CurrentRecordOf(dtaQry3->qryTaxcode));
            showRecord();
        });
        cmdCancel->setFocus();
    } else {
        checkField(edtGlcode);
        cboType->setFocus();
    }
    // Cleared last, because showRecord and the checks above may have touched fields.
    setFieldsChanged(false);
}

TfrmTaxdet::~TfrmTaxdet()
{
    if (openedQuery_) OpenQueries(S("taxcode"), false);
}

void TfrmTaxdet::showRecord()
{
    // Signals are blocked while loading, so showing a flat-rate code does not overwrite its stored
    // rate with the current flat rate, and the type rule runs only where called below.
    const QSignalBlocker b1(cboType), b2(chkIsflatrate);
    // A stored type that is not in the list selects the first entry rather than none.
    cboType->setCurrentIndex(qMax(0, cboType->findData(data_.type)));
    edtCode->setText(data_.code);
    edtDesc->setText(data_.desc);
    chkClaimable->setChecked(data_.claimable);
    chkIsflatrate->setChecked(data_.isflatrate);
    edtRate->setValue(data_.rate);
    edtGlcode->setText(data_.glcode);
    QString name;
    CheckTaxGlCode(data_.glcode, nullptr, &name);
    lblGlname->setText(name);
    edtGst03mapexp->setText(data_.gst03mapexp);
    edtGst03maptax->setText(data_.gst03maptax);
    chkShowinhelp->setChecked(data_.showinhelp);
    // With setRate false only the read-only state and the label follow the box, and the stored
    // rate stays.
    applyFlatRate(false);
    // Outside displaying, a supply type clears Claimable as soon as the record is shown.
    if (mode() != ui::FormMode::Displaying) applyTypeRule();
}

void TfrmTaxdet::applyTypeRule()
{
    const bool supply = IsSupplyTaxType(cboType->currentData().toString());
    if (supply) chkClaimable->setChecked(false);
    // Claimable is locked for supply types, and always while displaying.
    chkClaimable->setEnabled(!supply && mode() != ui::FormMode::Displaying);
}

void TfrmTaxdet::applyFlatRate(bool setRate)
{
    const bool flat = chkIsflatrate->isChecked();
    edtRate->setReadOnly(flat || mode() == ui::FormMode::Displaying);
    // A flat rate takes the rate out of the tab order, and the label drops its & shortcut because
    // its buddy can no longer take focus.
    edtRate->setFocusPolicy(flat ? Qt::NoFocus : Qt::StrongFocus);
    lblRate->setText(flat ? S("Rate:") : S("&Rate:"));
    if (flat && setRate) {
        edtRate->setValue(FlatGstRate());
        checkField(edtRate);
    }
}

bool TfrmTaxdet::cmdOKClick()
{
    // Set before the save, so it stays true even when the save fails.
    Settings[slot::DataChanged] = true;
    data_.type = cboType->currentData().toString();
    // The code and the GL code are stored trimmed and in upper case.
    data_.code = edtCode->text().trimmed().toUpper();
    data_.desc = edtDesc->text();
    data_.claimable = chkClaimable->isChecked();
    data_.isflatrate = chkIsflatrate->isChecked();
    data_.rate = edtRate->value();
    data_.glcode = edtGlcode->text().trimmed().toUpper();
    data_.gst03mapexp = edtGst03mapexp->text();
    data_.gst03maptax = edtGst03maptax->text();
    data_.showinhelp = chkShowinhelp->isChecked();
    // A record number of 0 or less means a new code, and adds pass an empty as-read row.
    const bool adding = data_.record <= 0;
    try {
        SaveTaxCode(data_, adding ? QVariantMap() : asRead_);
    } catch (...) {
        // What was typed stays; a change another workstation made meanwhile
        // to the same field is not written over.
        ShowSaveFailure(std::current_exception(), S("SaveTaxCode"),
                        S("This record could not be saved at this time. Please try again later."));
        cboType->setFocus();
        return false;
    }
    // Only an add stores in Settings the record number that data_ holds after the save.
    if (adding) Settings[slot::SavedRecNo] = data_.record;
    ShowSaved(data_.notDurable);
    return true;
}

void TfrmTaxdet::startNext()
{
    // The next code starts from fresh defaults. The code and GL code are rechecked at once, then
    // the change flag is cleared so the checks alone do not count as an edit.
    data_ = newTaxCode();
    showRecord();
    checkField(edtCode);
    checkField(edtGlcode);
    setFieldsChanged(false);
    cboType->setFocus();
}
