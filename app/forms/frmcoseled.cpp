/*
 * Edits one company name in cosele. tag_ sets the mode: the form adds for every Tag except
 * CompanyNameChangeCode. On the first show, FormShow fills the box with a placeholder, or with the
 * current name of qryCosele read fresh into asRead_. The base form runs edtConameExit as the field
 * check and cmdOKClick as the save. The save hands asRead_ to SaveCompanyName while changing and
 * rereads the row once it succeeds. After each saved name, the base form's next record goes
 * through startNextName.
 */
#include "app/forms/frmcoseled.h"

#include "app/companies.h"
#include "core/dtaqry3.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/edits.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The placeholder that each new name starts from.
const QString kNewName = QStringLiteral("*CHANGE ME*");

}  // namespace

TfrmCoseled::TfrmCoseled(int Tag, QWidget* Parent) : ui::DetailForm(Parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmCoseled"));
    auto* outer = new QVBoxLayout(this);
    grpData = new QGroupBox(this);
    grpData->setObjectName(QStringLiteral("grpData"));
    auto* grid = new QGridLayout(grpData);
    auto* code = new ui::CodeEdit(grpData);
    code->setUpperCase(true);
    edtConame = code;
    edtConame->setObjectName(QStringLiteral("edtConame"));
    edtConame->setMaxLength(50);
    edtConame->setMinimumWidth(340);
    auto* label = new QLabel(QStringLiteral("&Name:"), grpData);
    label->setBuddy(edtConame);
    grid->addWidget(label, 0, 0);
    grid->addWidget(edtConame, 0, 1);
    outer->addWidget(grpData);

    auto* buttons = new QHBoxLayout();
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);

    setTitle(QStringLiteral("Company Names"));
    addField(edtConame, [this] { return edtConameExit(); });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("cosele")});
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNextName(); });
}

bool TfrmCoseled::adding() const
{
    return tag_ != CompanyNameChangeCode;
}

void TfrmCoseled::showEvent(QShowEvent* Event)
{
    ui::DetailForm::showEvent(Event);
    // FormShow runs once only, so showing the window again keeps what was typed.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TfrmCoseled::FormShow()
{
    if (adding()) {
        setMode(ui::FormMode::Adding);
        edtConame->setText(kNewName);
    } else {
        setMode(ui::FormMode::Changing);
        // With no dtaQry3, or an inactive or empty query, record_ stays 0 and the box stays empty
        // while changing.
        db::Query* q = dtaQry3 ? &dtaQry3->qryCosele : nullptr;
        if (q && q->active() && !q->isEmpty()) {
            record_ = q->fieldByName(QStringLiteral("record")).asInteger();
            // The name as stored now, which the save is held against; the
            // list's row may be older. One deleted meanwhile shows as listed
            // and its save is refused.
            asRead_ = cdata::readRow(ProgramFolderTable(QStringLiteral("cosele")), record_);
            // When the read finds no row, asRead_ is empty and the box shows the name as listed.
            edtConame->setText(asRead_.isEmpty() ? q->fieldByName(QStringLiteral("coname")).asString()
                                                 : asRead_.value(QStringLiteral("coname")).toString());
        }
    }
    edtConame->setFocus();
    // Only the placeholder is selected, so that typing replaces it.
    if (adding()) edtConame->selectAll();
    // The text set above does not count as the user's edit.
    setFieldsChanged(false);
}

QString TfrmCoseled::edtConameExit()
{
    // A blank name, including one of only spaces, is replaced with what CompanyNameOrRequired
    // gives for an empty string, and that text is then checked.
    if (edtConame->text().trimmed().isEmpty()) edtConame->setText(CompanyNameOrRequired(QString()));
    // record_ is 0 while adding, and the check's result text is handed back to the base form.
    return CheckCompanyName(adding(), record_, edtConame->text());
}

bool TfrmCoseled::cmdOKClick()
{
    // Adding saves under record 0 with no row as read; changing saves under record_ against
    // asRead_.
    const SavedRecord saved =
        SaveCompanyName(adding() ? 0 : record_, edtConame->text(), adding() ? QVariantMap() : asRead_);
    if (!saved.saved()) {
        edtConame->setFocus();
        // Returning false tells the base form that the save did not happen, and the focus goes
        // back to the name.
        return false;
    }
    // What is stored now is what a further save is held against.
    if (!adding()) asRead_ = cdata::readRow(ProgramFolderTable(QStringLiteral("cosele")), record_);
    ShowSaved(saved.notDurable);
    return true;
}

// Used only after a save while adding; record_ stays 0, so the next name is saved as new as well.
void TfrmCoseled::startNextName()
{
    // The caption of the next name reads "Name", not "Names".
    setTitle(QStringLiteral("Company Name"));
    edtConame->setText(kNewName);
    // The placeholder set just above does not count as an edit.
    setFieldsChanged(false);
    edtConame->setFocus();
    edtConame->selectAll();
}
