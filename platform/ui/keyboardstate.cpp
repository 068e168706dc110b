/*
 * Keeps the Insert, Caps Lock and Num Lock toggles as file-level flags behind plain getters and
 * setters; all start false.
 */
#include "platform/ui/keyboardstate.h"

namespace ui {

namespace {
bool g_insert = false;
bool g_caps = false;
bool g_num = false;
}  // namespace

bool insertToggle() { return g_insert; }
void setInsertToggle(bool on) { g_insert = on; }
bool capsLock() { return g_caps; }
void setCapsLock(bool on) { g_caps = on; }
bool numLock() { return g_num; }
void setNumLock(bool on) { g_num = on; }

}  // namespace ui
