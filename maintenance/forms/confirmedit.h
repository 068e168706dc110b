#pragma once
// The typed confirmation of the housekeeping windows ("YES", the reset's
// number): upper case, and a typed key replaces the character at the caret
// unless the keyboard's Insert toggle is on.

#include <QLineEdit>

class ConfirmEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ConfirmEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A read-only note of several lines that never takes the focus: a click on
// it hands the focus to Next.
class QPlainTextEdit;
QPlainTextEdit* makeNote(QWidget* Parent, const QString& Text, QWidget* Next, int Lines);

// A note laid out in lines (Text holds line breaks) made wide enough that
// none of them wraps; running text, and lines too long for a window, are
// left to wrap.
void KeepNoteLines(QPlainTextEdit* Note, const QString& Text);
