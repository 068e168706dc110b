/*
 * Provides the program's prompter through Qt dialogs parented to the active window: message boxes
 * built from a ui::Message, a text or password input, and open, save and folder pickers. Buttons
 * cross between ui::Button and QMessageBox::StandardButton through two switch tables. A value
 * missing from a table comes back as NoButton when going to Qt and as Cancel when coming back.
 */
#include "app/forms/dialogprompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// All and YesToAll both become YesToAll, and fromQt maps that back to YesToAll, never to All.
QMessageBox::StandardButton toQt(ui::Button b)
{
    switch (b) {
    case ui::Button::Ok: return QMessageBox::Ok;
    case ui::Button::Cancel: return QMessageBox::Cancel;
    case ui::Button::Yes: return QMessageBox::Yes;
    case ui::Button::No: return QMessageBox::No;
    case ui::Button::Abort: return QMessageBox::Abort;
    case ui::Button::Retry: return QMessageBox::Retry;
    case ui::Button::Ignore: return QMessageBox::Ignore;
    case ui::Button::All: return QMessageBox::YesToAll;
    case ui::Button::YesToAll: return QMessageBox::YesToAll;
    case ui::Button::NoToAll: return QMessageBox::NoToAll;
    case ui::Button::None: break;
    }
    return QMessageBox::NoButton;
}

// Anything else reads as Cancel, including NoButton when the box closes without a standard button
// being clicked.
ui::Button fromQt(int b)
{
    switch (b) {
    case QMessageBox::Ok: return ui::Button::Ok;
    case QMessageBox::Cancel: return ui::Button::Cancel;
    case QMessageBox::Yes: return ui::Button::Yes;
    case QMessageBox::No: return ui::Button::No;
    case QMessageBox::Abort: return ui::Button::Abort;
    case QMessageBox::Retry: return ui::Button::Retry;
    case QMessageBox::Ignore: return ui::Button::Ignore;
    case QMessageBox::YesToAll: return ui::Button::YesToAll;
    case QMessageBox::NoToAll: return ui::Button::NoToAll;
    default: break;
    }
    return ui::Button::Cancel;
}

}  // namespace

ui::Button DialogPrompter::message(const ui::Message& Message)
{
    QMessageBox box(QApplication::activeWindow());
    switch (Message.kind) {
    case ui::MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case ui::MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case ui::MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case ui::MessageKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    box.setWindowTitle(Message.caption.isEmpty() ? QApplication::applicationName() : Message.caption);
    box.setText(Message.text);
    // Treats Message.buttons as a mask of single-bit Button values and adds one Qt button for each
    // set bit, from bit 1 up to NoToAll, in ascending order.
    for (unsigned bit = 1; bit <= static_cast<unsigned>(ui::Button::NoToAll); bit <<= 1) {
        if (Message.buttons & bit) box.addButton(toQt(static_cast<ui::Button>(bit)));
    }
    if (Message.defaultButton != ui::Button::None) box.setDefaultButton(toQt(Message.defaultButton));
    // Escape picks Cancel when it is offered, else No, else Ok; for example, Yes|No makes Escape
    // answer No.
    const int escape = (Message.buttons & static_cast<unsigned>(ui::Button::Cancel)) ? QMessageBox::Cancel
                       : (Message.buttons & static_cast<unsigned>(ui::Button::No))   ? QMessageBox::No
                                                                                   : QMessageBox::Ok;
    box.setEscapeButton(static_cast<QMessageBox::StandardButton>(escape));
    box.exec();
    return fromQt(box.standardButton(box.clickedButton()));
}

// Value keeps its old text when the dialog is cancelled; the return value says whether it was
// accepted.
bool DialogPrompter::input(const QString& Caption, const QString& Prompt, QString& Value, bool Password)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), Caption, Prompt,
                                               Password ? QLineEdit::Password : QLineEdit::Normal, Value, &ok);
    if (ok) Value = text;
    return ok;
}

// Each picker returns an empty string when cancelled.
QString DialogPrompter::openFile(const QString& Caption, const QString& Folder, const QString& Filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), Caption, Folder, Filter);
}

QString DialogPrompter::saveFile(const QString& Caption, const QString& FileName, const QString& Filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), Caption, FileName, Filter);
}

QString DialogPrompter::chooseFolder(const QString& Caption, const QString& Folder)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), Caption, Folder);
}
