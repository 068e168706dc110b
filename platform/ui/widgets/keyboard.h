#pragma once
// Keeps the keyboard toggles of platform/ui/keyboardstate.h up to date from
// the keys the program receives. Insert flips the Insert toggle. Caps Lock
// and Num Lock flip with their keys and are corrected by what the keys type:
// a letter typed in capitals without Shift (or in small letters with it)
// means Caps Lock is on, and a keypad key that types a digit means Num Lock
// is on (one that moves the cursor, off). Installed once on the application;
// the detail forms and status bars install it when they are made.

namespace ui {

void installKeyboardWatcher();

}  // namespace ui
