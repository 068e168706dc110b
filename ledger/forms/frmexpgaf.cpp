#include "ledger/forms/frmexpgaf.h"

#include "core/globals.h"
#include "ledger/gstauditfile.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "services/companydata.h"
#include "services/formats.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

}  // namespace

TfrmExpgaf::TfrmExpgaf(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmExpgaf"));
    setWindowTitle(S("Export/Print GAF"));
    datStarting_ = new ui::DateEdit(this);
    datStarting_->setObjectName(S("datStarting"));
    datEnding_ = new ui::DateEdit(this);
    datEnding_->setObjectName(S("datEnding"));
    auto* period = new QGroupBox(S("Taxable Period"), this);
    auto* periodForm = new QFormLayout(period);
    periodForm->addRow(S("S&tart Date:"), datStarting_);
    periodForm->addRow(S("&End Date:"), datEnding_);

    lblFilename_ = new QLabel(this);
    edtGafdir_ = new QLineEdit(this);
    edtGafdir_->setObjectName(S("edtGafdir"));
    edtGafdir_->setMinimumWidth(360);
    auto* file = new QGroupBox(S("Export File Details"), this);
    auto* fileForm = new QFormLayout(file);
    fileForm->addRow(S("File Name:"), lblFilename_);
    fileForm->addRow(S("Exp&ort To:"), edtGafdir_);

    cmdOK_ = new QPushButton(S("E&xport"), this);
    cmdOK_->setObjectName(S("cmdOK"));
    cmdCancel_ = new QPushButton(S("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    status_ = new QLabel(S("Ready"), this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(period);
    outer->addWidget(file);
    outer->addLayout(buttons);
    outer->addWidget(status_);

    connect(datStarting_, &QLineEdit::editingFinished, this, &TfrmExpgaf::datStartingExit);
    connect(datEnding_, &QLineEdit::editingFinished, this, &TfrmExpgaf::datEndingExit);
    connect(edtGafdir_, &QLineEdit::editingFinished, this, &TfrmExpgaf::edtGafdirExit);
    connect(cmdOK_, &QPushButton::clicked, this, &TfrmExpgaf::cmdOKClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

    QDate from, to;
    GetGSTPeriod(from, to, ProgramDate);
    datStarting_->setDate(from);
    datEnding_->setDate(to);
    const db::Result p = cdata::select(S("select gafdir, gafname from prefer"));
    const QString dir = p.rows.isEmpty() ? QString() : p.value(0, S("gafdir")).toString();
    lblFilename_->setText(p.rows.isEmpty() ? S("GAFNAME.TXT") : p.value(0, S("gafname")).toString());
    // Folders keep their letter case: file names are case-sensitive here.
    edtGafdir_->setText(dir.trimmed().isEmpty() ? DataDir : dir);
    datStarting_->setFocus();
}

void TfrmExpgaf::markField(QWidget* Field, const QString& Message)
{
    Field->setToolTip(Message);
    Field->setStyleSheet(Message.isEmpty() ? QString() : S("background-color: yellow;"));
    invalid_.removeAll(Field);
    if (!Message.isEmpty()) invalid_ << Field;
    cmdOK_->setEnabled(invalid_.isEmpty());
}

void TfrmExpgaf::checkDates(bool StartLeft)
{
    markField(datStarting_, QString());
    markField(datEnding_, QString());
    ui::DateEdit* field = StartLeft ? datStarting_ : datEnding_;
    QString message;
    if (field->isBlank())
        message = S("Field cannot be blank");
    else if (datStarting_->date().isValid() && datEnding_->date().isValid() && datStarting_->date() > datEnding_->date())
        message = StartLeft ? S("Starting date must be earlier than the ending date")
                            : S("Ending date must be later than the starting date");
    markField(field, message);
}

void TfrmExpgaf::datStartingExit() { checkDates(true); }

void TfrmExpgaf::datEndingExit() { checkDates(false); }

void TfrmExpgaf::edtGafdirExit() { markField(edtGafdir_, GafFolderError(edtGafdir_->text())); }

void TfrmExpgaf::cmdOKClick()
{
    if (!invalid_.isEmpty()) return;
    status_->setText(S("Preparing Files..."));
    setEnabled(false);
    GafExport e;
    e.dateFrom = datStarting_->date();
    e.dateTo = datEnding_->date();
    e.folder = edtGafdir_->text();
    e.fileName = lblFilename_->text();
    const GafResult r = ExportGAF(e);
    setEnabled(true);
    status_->setText(S("Ready"));
    if (r.ok && r.errorLines == 0)
        ui::showInformation(r.message);
    else
        ui::showError(r.message);
    datStarting_->setFocus();
}

void TfrmExpgaf::done(int Result)
{
    // The folder is remembered while it is valid.
    if (invalid_.isEmpty()) {
        try {
            cdata::execute(S("update prefer set gafdir=:cDir"), {{S("cDir"), edtGafdir_->text()}});
        } catch (const std::exception&) {
        }
    }
    QDialog::done(Result);
}
