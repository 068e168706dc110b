#include "platform/ui/widgets/qtprompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QVector>

namespace ui {

namespace {

struct ButtonMap {
    Button button;
    QMessageBox::StandardButton standard;  // NoButton: a button of our own
};

// The buttons in the order they stand in the program's boxes.
constexpr ButtonMap kButtons[] = {
    {Button::Yes, QMessageBox::Yes},           {Button::No, QMessageBox::No},
    {Button::Ok, QMessageBox::Ok},             {Button::Cancel, QMessageBox::Cancel},
    {Button::Abort, QMessageBox::Abort},       {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore},     {Button::All, QMessageBox::NoButton},
    {Button::YesToAll, QMessageBox::YesToAll}, {Button::NoToAll, QMessageBox::NoToAll},
};

}  // namespace

QString qtFileFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            for (const QString& v : {t, t.toLower(), t.toUpper()}) {
                if (!patterns.contains(v)) patterns << v;
            }
        }
        out << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

namespace {

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        break;
    }
    return QMessageBox::Question;
}

}  // namespace

QString QtPrompter::kindCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Warning:
        return QStringLiteral("Warning");
    case MessageKind::Error:
        return QStringLiteral("Error");
    case MessageKind::Confirmation:
        break;
    }
    return QStringLiteral("Confirm");
}

QWidget* QtPrompter::owner() const
{
    // The window being worked on: the innermost modal window, else the
    // active one. A box over any other window (the main window) would make
    // the window manager raise that one over the form it interrupts.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return parent_;
}

namespace {

// Shows a dialog over its owner and hands the focus back to the owner
// afterwards, so that the form the box interrupted stays in front.
class OwnerKept {
public:
    explicit OwnerKept(QWidget* owner) : owner_(owner) {}
    ~OwnerKept()
    {
        if (!owner_ || !owner_->isVisible()) return;
        owner_->raise();
        owner_->activateWindow();
        QApplication::setActiveWindow(owner_);
    }
    OwnerKept(const OwnerKept&) = delete;
    OwnerKept& operator=(const OwnerKept&) = delete;

private:
    QPointer<QWidget> owner_;
};

}  // namespace

Button QtPrompter::message(const Message& message)
{
    QWidget* over = owner();
    const OwnerKept kept(over);
    QMessageBox box(over);
    box.setIcon(iconOf(message.kind));
    box.setWindowTitle(message.caption.isEmpty() ? kindCaption(message.kind) : message.caption);
    box.setText(message.text);
    Buttons wanted = message.buttons ? message.buttons : static_cast<unsigned>(Button::Ok);
    QPushButton* escape = nullptr;
    QVector<QPair<QPushButton*, Button>> shown;
    for (const auto& m : kButtons) {
        if (!(wanted & static_cast<unsigned>(m.button))) continue;
        QPushButton* b = m.standard == QMessageBox::NoButton ? box.addButton(QStringLiteral("&All"), QMessageBox::AcceptRole)
                                                             : box.addButton(m.standard);
        shown.append({b, m.button});
        if (m.button == message.defaultButton) box.setDefaultButton(b);
        if (m.button == Button::Cancel || (m.button == Button::No && !escape)) escape = b;
    }
    if (!escape && wanted == static_cast<unsigned>(Button::Ok)) escape = qobject_cast<QPushButton*>(box.button(QMessageBox::Ok));
    if (escape) box.setEscapeButton(escape);
    if (!over) {
        // A box with no window of the program under it (a notice at the
        // start) is put in front with the keyboard on its default button,
        // so that Enter answers it as it answers any other box.
        QTimer::singleShot(0, &box, [&box] {
            box.raise();
            box.activateWindow();
            if (QAbstractButton* b = box.defaultButton() ? box.defaultButton() : box.escapeButton()) b->setFocus();
        });
    }
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& s : shown) {
        if (clicked == s.first) return s.second;
    }
    // Closed without a button: the answer Esc would have given.
    if (wanted & static_cast<unsigned>(Button::Cancel)) return Button::Cancel;
    if (wanted & static_cast<unsigned>(Button::No)) return Button::No;
    return Button::None;
}

bool QtPrompter::input(const QString& caption, const QString& prompt, QString& value, bool password)
{
    QWidget* over = owner();
    const OwnerKept kept(over);
    QInputDialog dialog(over);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.textValue();
    return true;
}

QString QtPrompter::openFile(const QString& caption, const QString& folder, const QString& filter)
{
    QWidget* over = owner();
    const OwnerKept kept(over);
    return QFileDialog::getOpenFileName(over, caption, folder, qtFileFilter(filter));
}

QString QtPrompter::saveFile(const QString& caption, const QString& fileName, const QString& filter)
{
    QWidget* over = owner();
    const OwnerKept kept(over);
    return QFileDialog::getSaveFileName(over, caption, fileName, qtFileFilter(filter));
}

QString QtPrompter::chooseFolder(const QString& caption, const QString& folder)
{
    QWidget* over = owner();
    const OwnerKept kept(over);
    return QFileDialog::getExistingDirectory(over, caption, folder);
}

}  // namespace ui
