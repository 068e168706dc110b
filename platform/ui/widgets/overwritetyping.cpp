/*
 * Makes a typed key replace the character at the caret in a line edit. A key filter selects that
 * one character before the edit handles the key, whenever DetailForm::overwrites allows it.
 * MakeConfirmEdit builds a three-character edit that upper-cases its text and types over.
 */
#include "platform/ui/widgets/overwritetyping.h"

#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/keyboard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

namespace {

class OverwriteFilter : public QObject {
public:
    // Parented to the edit, the filter is deleted along with it.
    explicit OverwriteFilter(QLineEdit* edit) : QObject(edit), edit_(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == edit_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A selection of length one at the caret is replaced by the typed text.
            if (DetailForm::overwrites(*edit_, key->text())) edit_->setSelection(edit_->cursorPosition(), 1);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* edit_;
};

}  // namespace

void SetOverwriteTyping(QLineEdit* Edit)
{
    if (!Edit) return;
    installKeyboardWatcher();
    Edit->installEventFilter(new OverwriteFilter(Edit));
}

QLineEdit* MakeConfirmEdit(QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setMaxLength(3);
    e->setMaximumWidth(60);
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& Text) {
        // Returning on already-capital text ends the repeat that setText starts by emitting
        // textChanged again.
        if (Text == Text.toUpper()) return;
        // The caret is saved, since setText moves it to the end.
        const int at = e->cursorPosition();
        e->setText(Text.toUpper());
        e->setCursorPosition(at);
    });
    SetOverwriteTyping(e);
    return e;
}

}  // namespace ui
