#pragma once
// Opening a window that is handed its values (a document's rows, a line)
// rather than finding them in shared places: the form is made by the
// caller and shown modally. A test's window hook answers it first, as it
// answers a window opened by name (platform/ui/registry.h).

#include "platform/ui/registry.h"

#include <QDialog>
#include <QString>

#include <optional>

// Make returns the window (a std::unique_ptr to a QDialog); its modal
// result is returned, or the hook's answer.
template <typename Make>
int OpenHanded(const QString& FormClass, std::optional<int> Tag, Make make)
{
    if (const ui::WindowHook& hook = ui::windowHook()) {
        if (const std::optional<int> answer = hook({FormClass, Tag, QString()})) return *answer;
    }
    return make()->exec() == QDialog::Accepted ? ui::ModalOk : ui::ModalCancel;
}
