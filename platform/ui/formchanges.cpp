/*
 * Keeps four flag slots indexed by the FormLevel value, each pointing either to the kit's own bool
 * or to a bound program bool. changedFlag resolves a slot, and handUp moves a change one level up
 * and signals it.
 */
#include "platform/ui/formchanges.h"

namespace ui {

namespace {

struct Flags {
    bool own[4] = {false, false, false, false};
    bool* bound[4] = {nullptr, nullptr, nullptr, nullptr};
};

Flags& flags()
{
    static Flags f;
    return f;
}

}  // namespace

FormLevel parentLevel(FormLevel Level)
{
    switch (Level) {
    case FormLevel::Dialog: return FormLevel::Detail;
    case FormLevel::Detail: return FormLevel::Form;
    default: return FormLevel::None;
    }
}

bool& changedFlag(FormLevel Level)
{
    const int i = static_cast<int>(Level);
    Flags& f = flags();
    // The index follows the enum order: None 0, Form 1, Detail 2, Dialog 3.
    return f.bound[i] ? *f.bound[i] : f.own[i];
}

void bindChangedFlag(FormLevel Level, bool* Flag)
{
    // None can never be bound, so its flag always stays the kit's own.
    if (Level == FormLevel::None) return;
    flags().bound[static_cast<int>(Level)] = Flag;
}

void FormChanges::handUp(FormLevel From)
{
    changedFlag(From) = false;
    const FormLevel up = parentLevel(From);
    // Form's parent is None, so handUp(Form) only clears Form's flag and emits nothing.
    if (up == FormLevel::None) return;
    changedFlag(up) = true;
    emit changed(up);
}

FormChanges& formChanges()
{
    static FormChanges c;
    return c;
}

}  // namespace ui
