#pragma once
// The keyboard's three toggles as the program knows them: Insert (typing
// inserts while it is on, overwrites while it is off), Caps Lock and Num
// Lock. The window kit keeps them up to date from the keys it sees
// (platform/ui/widgets/keyboard.h); the status bars show them. Insert starts
// off, so that typing in detail forms overwrites until the user presses it.

namespace ui {

bool insertToggle();
void setInsertToggle(bool on);
bool capsLock();
void setCapsLock(bool on);
bool numLock();
void setNumLock(bool on);

}  // namespace ui
