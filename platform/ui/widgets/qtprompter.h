#pragma once
// The prompter that shows Qt dialogs. The program installs one at start-up
// (ui::setPrompter(&prompter)) and keeps it for its lifetime; tests keep the
// scripted one of platform/ui/prompter.h.
//
// Message boxes carry the icon of their kind (information, warning, error,
// question for a confirmation), exactly the buttons asked for, in the
// program's order, with the default button asked for focused; Esc answers
// Cancel or No when the box has one. A box without its own caption is titled
// by its kind: "Information", "Warning", "Error" or "Confirm". Input boxes
// (typed confirmations among them) and the password box return what was
// typed; the file and folder choosers return an empty path when cancelled.

#include "platform/ui/prompter.h"

class QWidget;

namespace ui {

// A filter of description and pattern pairs ("JPEG files|*.JPG|PNG
// files|*.PNG") as the choosers take it ("JPEG files (*.JPG *.jpg);;PNG files
// (*.PNG *.png)"). File names on Linux keep their case, so each pattern is
// offered in upper and lower case. A filter without "|" is taken as it is.
QString qtFileFilter(const QString& filter);

class QtPrompter : public Prompter {
public:
    // Each dialog is shown over the window being worked on (the innermost
    // modal window, else the active one; Parent when there is neither), and
    // that window is given the focus back when the dialog closes.
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}

    void setParent(QWidget* parent) { parent_ = parent; }

    Button message(const Message& message) override;
    bool input(const QString& caption, const QString& prompt, QString& value, bool password = false) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& fileName, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;

    // The title a box of this kind gets when it has none of its own.
    static QString kindCaption(MessageKind kind);

private:
    QWidget* owner() const;
    QWidget* parent_;
};

}  // namespace ui
