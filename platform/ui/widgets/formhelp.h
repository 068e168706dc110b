#pragma once
// Small pieces the entry windows share.

#include <QString>

#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace ui {

class CodeEdit;

// The lookup dialog for the code, preset with Typed; the code then chosen,
// or Typed when nothing was chosen.
QString lookupCode(int LookupCode, const QString& Typed);

// A label whose hot key moves to Buddy.
QLabel* BuddyLabel(QWidget* Parent, const QString& Text, QWidget* Buddy);

// Controls a form shows only at times (the fields of one kind of record,
// say) keep their room while hidden, so that nothing else on the form moves
// when they show or go, and the form never grows for them and keeps that
// size for its next opening. A label standing for one of them goes with it.
// They stand in a grid or box layout: a form layout closes a hidden row up
// whatever the control asks.
void KeepRoomWhenHidden(std::initializer_list<QWidget*> Controls);

// An upper-case code box named Name, at most MaxWidth wide, whose F2 opens
// the lookup LookupCode.
CodeEdit* LookupCodeEdit(QWidget* Parent, const char* Name, int LookupCode, int MaxWidth = 140);

// A "..." button for Box: a click hands the box's text to Choose (the
// prompter's file or folder chooser; it returns the path chosen, empty when
// cancelled), puts a chosen path into the box and then runs Chosen (the
// box's check). Row, when given, gets the box and the button.
QToolButton* BrowseButton(QLineEdit* Box, std::function<QString(const QString& Current)> Choose,
                          std::function<void()> Chosen = {}, QHBoxLayout* Row = nullptr);

}  // namespace ui
