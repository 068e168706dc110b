#pragma once
// Function windows that open readable and where the user left them.
//
// On its first show a window of the program (a dialog of one of the
// program's own classes; Qt's standard dialogs are left alone) is put where
// the user last left a window of its name, then grows, never shrinks, until
// its caption and its group boxes' titles show whole and its grids show
// every column at the width it asks for without a horizontal scroll bar, up
// to the width of the screen it is on (where even that is too narrow, a
// grid whose text gives way narrows its columns of text). Growing
// keeps it centred where it was. When it is hidden its placement is kept in
// "tavin.ini" in the working folder, in a section named after the window
// (its object name, else its class name), for the next time it opens.

#include <QString>

class QWidget;

namespace ui {

// Room beside a caption's text in the window's title bar: the window's icon
// and buttons and the bar's margins.
constexpr int CaptionAllowance = 120;

// The width the window needs to show its caption whole: the caption's text in
// the title bar's font and the allowance.
int captionWidth(const QWidget* window);
// The width the window needs for its caption and its grids' columns, at
// least its current width and at most the width available on its screen.
int fittingWidth(QWidget* window);
// Widens each group box of the window, where a layout places it, to show its
// title whole: the skins indent a title, and Qt sizes a box for the bare
// text. The window's layout grows around them.
void fitGroupTitles(QWidget* window);
// Fits the group boxes' titles, then grows the window to fittingWidth(),
// centred where it was and kept on its screen.
void fitWindow(QWidget* window);

// The section of "tavin.ini" a window's placement is kept in.
QString placementSection(const QWidget* window);

// Fits and places every window of the program as above from now on (the
// program installs it once at start); remove undoes it.
void installWindowFitting();
void removeWindowFitting();

}  // namespace ui
