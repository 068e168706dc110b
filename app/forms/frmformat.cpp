/*
 * Builds a small prompt with one masked field and focuses that field when shown. On Enter it
 * records in FormatAccessGranted whether the typed text equals FormatPassword, then closes; Esc
 * closes without recording anything. A registration function lets the window kit create the prompt
 * by name.
 */
#include "app/forms/frmformat.h"

#include "core/globals.h"
#include "platform/ui/widgets/qtwindowkit.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TfrmFormat::TfrmFormat(QWidget* Parent) : ui::Dialog(Parent)
{
    setObjectName(QStringLiteral("frmFormat"));
    setWindowTitle(QStringLiteral("Report Format Access Control"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    edtFormatpassword = new QLineEdit(this);
    edtFormatpassword->setObjectName(QStringLiteral("edtFormatpassword"));
    edtFormatpassword->setEchoMode(QLineEdit::Password);
    edtFormatpassword->setMinimumWidth(160);
    lblFormatpassword = new QLabel(QStringLiteral("Enter &Password:"), this);
    lblFormatpassword->setObjectName(QStringLiteral("lblFormatpassword"));
    lblFormatpassword->setBuddy(edtFormatpassword);
    layout->addRow(lblFormatpassword, edtFormatpassword);
    // The size is fixed at the layout's preferred size, widened to at least 320 pixels; the height
    // stays the size hint's.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void TfrmFormat::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    edtFormatpassword->setFocus();
}

void TfrmFormat::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        edtFormatpasswordEnter();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(Event);
    }
}

void TfrmFormat::edtFormatpasswordEnter()
{
    // The dialog is accepted whether or not the code matches, so callers must read
    // FormatAccessGranted rather than the dialog result.
    FormatAccessGranted = edtFormatpassword->text() == FormatPassword;
    accept();
}

void RegisterFormatAccessForm(ui::QtWindowKit& Kit)
{
    Kit.registerForm(QStringLiteral("TfrmFormat"), [](QWidget* Parent) { return new TfrmFormat(Parent); });
}
