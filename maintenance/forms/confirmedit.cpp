/*
 * Two input helpers for the housekeeping windows. ConfirmEdit keeps its text in upper case and
 * lets DetailForm's overwrite rule turn a typed key into a replacement of the character at the
 * caret. makeNote builds a read-only note that hands any click or focus on to another widget, and
 * KeepNoteLines then widens a note laid out in lines so that those lines do not wrap.
 */
#include "maintenance/forms/confirmedit.h"

#include <algorithm>

#include "platform/ui/widgets/detailform.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>

ConfirmEdit::ConfirmEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited fires only for user edits and not for setText, so the upper-casing cannot call
    // itself. setText moves the caret to the end, which is why it is put back: typing "y" before
    // "ES" gives "yES" with the caret at 1, and the field then shows "YES" with the caret still at
    // 1.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& Text) {
        if (Text == Text.toUpper()) return;
        const int at = cursorPosition();
        setText(Text.toUpper());
        setCursorPosition(at);
    });
}

void ConfirmEdit::keyPressEvent(QKeyEvent* event)
{
    // Selecting the one character after the caret makes QLineEdit replace it with the typed key.
    // Keys that carry no text are passed on untouched.
    if (!event->text().isEmpty() && ui::DetailForm::overwrites(*this, event->text())) setSelection(cursorPosition(), 1);
    QLineEdit::keyPressEvent(event);
}

namespace {

class NoteFocus : public QObject {
public:
    NoteFocus(QObject* parent, QWidget* next) : QObject(parent), next_(next) {}
    // Returns false, so the click or focus event still reaches the note. The filter sits on both
    // the viewport, which gets the mouse presses, and the note itself, which gets the focus.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) {
            if (next_ && next_->isEnabled()) next_->setFocus();
        }
        return false;
    }

private:
    QWidget* next_;
};

}  // namespace

QPlainTextEdit* makeNote(QWidget* Parent, const QString& Text, QWidget* Next, int Lines)
{
    auto* n = new QPlainTextEdit(Parent);
    n->setObjectName(QStringLiteral("mmoNote"));
    n->setReadOnly(true);
    n->setPlainText(Text);
    n->setFocusPolicy(Qt::ClickFocus);
    n->viewport()->installEventFilter(new NoteFocus(n, Next));
    n->installEventFilter(new NoteFocus(n, Next));
    n->setFixedHeight(QFontMetrics(n->font()).lineSpacing() * Lines + 14);
    KeepNoteLines(n, Text);
    return n;
}

void KeepNoteLines(QPlainTextEdit* Note, const QString& Text)
{
    if (!Text.contains(QLatin1Char('\n'))) return;
    const QFontMetrics fm(Note->font());
    int widest = 0;
    // The widest line in pixels decides the width. A line wider than 800 counts as a paragraph,
    // and the note is left to wrap.
    for (const QString& line : Text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
    // Paragraphs rather than lines: they wrap to the window.
    if (widest > 800) return;
    // Room for a scroll bar too: the width must not depend on whether one shows.
    Note->setMinimumWidth(widest + 2 * Note->frameWidth() + 2 * static_cast<int>(Note->document()->documentMargin()) +
                          Note->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
}
