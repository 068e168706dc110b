/*
 * Builds the window that adds or changes one GL transaction type: a number from 1 to 9, a
 * description, a source document picked from SourceDocList, and an upper-case two-character code.
 * The constructor picks the mode from the Tag. It fills data_ either with a proposed number or
 * from the type list's current row, and showRecord copies data_ into the widgets. Each field's
 * check gets the typed value together with data_.record. cmdOKClick copies the widgets back into
 * data_ and passes it to SaveGlTransType; after a save, nextRecordStarted sends the form through
 * startNext for another addition.
 */
#include "masters/forms/frmgltypedet.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "services/companydata.h"
#include "platform/db/error.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmGltypedet::TfrmGltypedet(int Tag, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(S("frmGltypedet"));
    setTitle(S("GL Transaction Types"));
    // Any Tag other than the change code opens the window for adding, so there is no display mode
    // here.
    const ui::FormMode mode = Tag == mod::ChangeGLTransactionTypes ? ui::FormMode::Changing : ui::FormMode::Adding;
    lblCaution = new QLabel(
        S("<span style='color:red; font-weight:bold'>CAUTION</span>: Do not change the number and source document "
          "fields if they are being used."),
        this);
    lblCaution->setWordWrap(true);
    lblCaution->setVisible(mode == ui::FormMode::Changing);
    spnTypeno = new ui::SpinEdit(this);
    spnTypeno->setObjectName(S("spnTypeno"));
    // Only 1 to 9 can be entered, which is why showRecord clamps stored numbers into the same
    // range.
    spnTypeno->setRange(1, 9);
    spnTypeno->setBlankValue(1);
    edtDesc = new QLineEdit(this);
    edtDesc->setObjectName(S("edtDesc"));
    edtDesc->setMaxLength(30);
    cboSrcdoc = new QComboBox(this);
    cboSrcdoc->setObjectName(S("cboSrcdoc"));
    // Each item carries the stored source document value as its data. showRecord looks it up with
    // findData and cmdOKClick saves currentData, so the visible text is never what is saved.
    for (const SourceDocEntry& e : SourceDocList()) cboSrcdoc->addItem(e.text, e.value);
    edtShortcode = new ui::CodeEdit(this);
    edtShortcode->setObjectName(S("edtShortcode"));
    edtShortcode->setUpperCase(true);
    edtShortcode->setMaxLength(2);
    auto* f = new QFormLayout;
    f->addRow(S("N&umber:"), spnTypeno);
    f->addRow(S("D&esc.:"), edtDesc);
    f->addRow(S("S&rc. Doc.:"), cboSrcdoc);
    f->addRow(S("&Code:"), edtShortcode);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdOK->setObjectName(S("cmdOK"));
    cmdCancel = new QPushButton(S("Cancel"), this);
    cmdCancel->setObjectName(S("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCaution);
    layout->addLayout(f);
    layout->addLayout(buttons);

    // The check is given the number as text, the same form cmdOKClick stores in data_.typeno.
    addField(spnTypeno, [this] { return CheckGlTypeNo(QString::number(spnTypeno->value()), data_.record); });
    addField(edtDesc, [this] { return CheckGlTypeDesc(edtDesc->text(), data_.record); });
    addField(cboSrcdoc);
    // The check runs on the upper-cased code, matching what cmdOKClick saves.
    addField(edtShortcode, [this] { return CheckGlTypeShortcode(edtShortcode->text().toUpper(), data_.record); });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("gltype")});
    // After a save that goes on to another record, startNext clears the form instead of keeping
    // the previous type's values.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNext(); });

    if (mode == ui::FormMode::Adding) {
        data_ = GlTransTypeData();
        data_.typeno = ProposedGlTypeNo();
    } else {
        // The type list the form works on; opened here when the caller has not.
        if (!dtaQry3->qryGltype.active()) {
            OpenQueries(S("gltype"), true);
            // Only a query this window opened is closed again by the destructor.
            openedQuery_ = true;
        }
        // The row is read again from the database by its record id rather than taken from the
        // list's cached values.
        const int record = ui::CurrentRecordOf(dtaQry3->qryGltype);
        const db::Result q = cdata::select(S("select * from gltype where record=:nRecord"), {{S("nRecord"), record}});
        if (!q.rows.isEmpty()) {
            // The row as read is kept so that SaveGlTransType can compare it with the stored row
            // when the change is written.
            if (mode == ui::FormMode::Changing) asRead_ = cdata::readRow(S("gltype"), record);
            data_.record = record;
            data_.typeno = q.value(0, S("typeno")).toString();
            data_.desc = q.value(0, S("desc")).toString();
            data_.srcdoc = q.value(0, S("srcdoc")).toString();
            data_.shortcode = q.value(0, S("shortcode")).toString();
        }
    }
    setMode(mode);
    showRecord();
    // The values just shown do not count as edits, so closing straight away has nothing to
    // discard.
    setFieldsChanged(false);
    spnTypeno->setFocus();
}

bool TfrmGltypedet::eventFilter(QObject* watched, QEvent* event)
{
    // While adding, the proposed description and code are selected on entry,
    // so that typing replaces them.
    if (mode() == ui::FormMode::Adding && (watched == edtDesc || watched == edtShortcode) &&
        event->type() == QEvent::FocusIn) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // The selection is deferred to the next pass of the event loop, so it applies after the
        // edit has finished taking the focus.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return ui::DetailForm::eventFilter(watched, event);
}

TfrmGltypedet::~TfrmGltypedet()
{
    if (openedQuery_) OpenQueries(S("gltype"), false);
}

void TfrmGltypedet::showRecord()
{
    // A stored number outside 1 to 9 is clamped. For example, "12" shows as 9, and a non-numeric
    // value reads as 0 and shows as 1.
    spnTypeno->setValue(qBound(1, data_.typeno.toInt(), 9));
    edtDesc->setText(data_.desc);
    // findData gives -1 when the stored value is not in the list, and qMax then selects the first
    // entry.
    cboSrcdoc->setCurrentIndex(qMax(0, cboSrcdoc->findData(data_.srcdoc)));
    edtShortcode->setText(data_.shortcode);
}

bool TfrmGltypedet::cmdOKClick()
{
    data_.typeno = QString::number(spnTypeno->value());
    data_.desc = edtDesc->text();
    data_.srcdoc = cboSrcdoc->currentData().toString();
    data_.shortcode = edtShortcode->text().toUpper();
    try {
        // A new type (record 0) is saved with an empty map; only a change passes the row as read.
        SaveGlTransType(data_, data_.record > 0 ? asRead_ : QVariantMap());
    } catch (...) {
        // What was typed stays; a change another workstation made meanwhile
        // to the same field is not written over.
        ShowSaveFailure(std::current_exception(), S("SaveGlTransType"),
                        S("This record could not be saved at this time. Please try again later."));
        spnTypeno->setFocus();
        // Returning false tells the form the save did not happen.
        return false;
    }
    // These settings tell the window that opened this one that data changed and which record was
    // saved.
    Settings[slot::DataChanged] = true;
    Settings[slot::SavedRecNo] = data_.record;
    ShowSaved(data_.notDurable);
    return true;
}

void TfrmGltypedet::startNext()
{
    // Clearing data_ also resets record to 0, so the next save adds a new type instead of changing
    // the last one.
    data_ = GlTransTypeData();
    data_.typeno = ProposedGlTypeNo();
    showRecord();
    setFieldsChanged(false);
    spnTypeno->setFocus();
}
