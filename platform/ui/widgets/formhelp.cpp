/*
 * Helpers that build the small widgets the entry windows share. They cover a code lookup that
 * falls back to what was typed, labels whose hot key moves focus to a buddy, and keeping room on a
 * form for controls that are hidden together with their buddy labels. They also build upper-case
 * code boxes whose lookup runs through lookupCode, and "..." buttons that fill a line edit from a
 * chooser. Each builder creates its widget under the given parent and returns it; none keeps state
 * between calls.
 */
#include "platform/ui/widgets/formhelp.h"

#include "platform/ui/lookup.h"
#include "platform/ui/widgets/edits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace ui {

QString lookupCode(int LookupCode, const QString& Typed)
{
    const LookupChoice choice = runLookup(LookupCode, Typed);
    // An empty chosen code means nothing was chosen, so the typed text comes back untouched; a
    // chosen code is trimmed before it replaces the text.
    return choice.code.isEmpty() ? Typed : choice.code.trimmed();
}

QLabel* BuddyLabel(QWidget* Parent, const QString& Text, QWidget* Buddy)
{
    auto* l = new QLabel(Text, Parent);
    l->setBuddy(Buddy);
    return l;
}

void KeepRoomWhenHidden(std::initializer_list<QWidget*> Controls)
{
    const auto keep = [](QWidget* w) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    };
    for (QWidget* c : Controls) {
        // Null entries are skipped, so a form can pass controls it creates only in some cases.
        if (!c) continue;
        keep(c);
        // The labels are searched across the whole window, not just the control's parent, because
        // a buddy label may sit in another layout or widget.
        for (QLabel* label : c->window()->findChildren<QLabel*>())
            if (label->buddy() == c) keep(label);
    }
}

CodeEdit* LookupCodeEdit(QWidget* Parent, const char* Name, int LookupCode, int MaxWidth)
{
    auto* e = new CodeEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setUpperCase(true);
    e->setMaximumWidth(MaxWidth);
    // LookupCode is captured by value, so the box keeps its lookup after the caller's variable is
    // gone.
    e->setLookup([LookupCode](const QString& Typed) { return lookupCode(LookupCode, Typed); });
    return e;
}

QToolButton* BrowseButton(QLineEdit* Box, std::function<QString(const QString& Current)> Choose,
                          std::function<void()> Chosen, QHBoxLayout* Row)
{
    auto* b = new QToolButton(Box->parentWidget());
    b->setObjectName(Box->objectName() + QStringLiteral("Browse"));
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    // Box is the connection's context object, so the handler is dropped when the box is destroyed
    // and never runs on a dead box.
    QObject::connect(b, &QToolButton::clicked, Box, [Box, Choose = std::move(Choose), Chosen = std::move(Chosen)] {
        const QString path = Choose(Box->text().trimmed());
        // An empty path means the chooser was cancelled; the box and its check are then left
        // alone.
        if (path.isEmpty()) return;
        Box->setText(path);
        Box->setFocus();
        if (Chosen) Chosen();
    });
    if (Row) {
        // Stretch 1 gives the extra width to the box, while the button keeps its own size.
        Row->addWidget(Box, 1);
        Row->addWidget(b);
    }
    return b;
}

}  // namespace ui
