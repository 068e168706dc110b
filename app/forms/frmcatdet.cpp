/*
 * Edits one reminder category's name, either adding a new one or changing CategoryBeingEdited. The
 * constructor registers saveCategory as the base form's save handler and CheckCategoryName as the
 * name box's check. It then calls startRecord, which also runs each time the base form starts a
 * next record. When changing, startRecord keeps the row as read in asRead_, and saveCategory
 * passes that row to SaveCategory. A successful save leaves its record number in Settings for the
 * window that opened this one.
 */
#include "app/forms/frmcatdet.h"

#include "app/remindersedit.h"
#include "core/globals.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/statements.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// adding_ is true for every Tag except CategoryChangeCode.
TfrmCatdet::TfrmCatdet(int Tag, QWidget* Parent) : ui::DetailForm(Parent), adding_(Tag != CategoryChangeCode)
{
    setObjectName(QStringLiteral("TfrmCatdet"));
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(30);
    auto* label = new QLabel(QStringLiteral("N&ame:"));
    label->setBuddy(edtName);
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdOK, cmdCancel}) b->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edtName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(row);
    root->addLayout(buttons);
    resize(380, 100);

    setTitle(QStringLiteral("Categories"));
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return saveCategory(); });
    setRecordTables({QStringLiteral("rmdcat")});
    // The check gets record 0 while adding, since no row exists yet, and the edited record while
    // changing.
    addField(edtName, [this] { return CheckCategoryName(edtName->text(), adding_ ? 0 : record_); });
    // Opened from the reminder form to add the one name typed there.
    setCloseAfterSave(OpenedFromForm);
    setMode(adding_ ? ui::FormMode::Adding : ui::FormMode::Changing);

    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startRecord(); });
    startRecord();
    // The texts that startRecord just put into the box are not counted as the user's edits.
    setFieldsChanged(false);
}

void TfrmCatdet::startRecord()
{
    if (adding_) {
        record_ = 0;
        // Adding from the reminder form starts from the name typed there (NotInListValue);
        // otherwise it starts from a placeholder, which is selected so that typing replaces it.
        edtName->setText(OpenedFromForm ? NotInListValue : QStringLiteral("*Change Me*"));
        edtName->selectAll();
    } else {
        record_ = CategoryBeingEdited;
        // The save is held against the category as read here.
        asRead_ = cdata::readRow(QStringLiteral("rmdcat"), record_);
        edtName->setText(asRead_.value(QStringLiteral("name")).toString());
    }
    edtName->setFocus();
}

bool TfrmCatdet::saveCategory()
{
    // While adding there is no row as read, so an empty map goes with the save.
    const SavedRecord saved = SaveCategory(record_, edtName->text(), windowTitle(), adding_ ? QVariantMap() : asRead_);
    if (!saved.saved()) {
        edtName->setFocus();
        return false;
    }
    // TfrmCategory reads SavedRecNo once the window returns, to put its list on the saved
    // category.
    Settings[slot::SavedRecNo] = saved.record;
    Settings[slot::DataChanged] = true;
    // What is stored now is what a further save is held against.
    if (!adding_) asRead_ = cdata::readRow(QStringLiteral("rmdcat"), record_);
    // notDurable is passed on so that ShowSaved can tell a save that is not durable.
    ShowSaved(saved.notDurable);
    return true;
}

void TfrmCatdet::reject()
{
    // Nothing typed here is worth a question.
    setFieldsChanged(false);
    ui::DetailForm::reject();
}
