#pragma once
// The window kit that shows real windows (Qt Widgets). The program installs
// one at start-up with ui::setWindowKit() and tells it the main window, which
// owns the wait windows. Forms that the plain routines open by class name
// (ShowFormatAccess) are registered here by the subsystems that own them.

#include "platform/ui/windowkit.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>

class QDialog;
class QLabel;
class QWidget;

namespace ui {

class QtWindowKit : public WindowKit {
public:
    using FormFactory = std::function<QDialog*(QWidget* parent)>;

    explicit QtWindowKit(QWidget* mainWindow = nullptr);
    ~QtWindowKit() override;

    void setMainWindow(QWidget* mainWindow) { main_ = mainWindow; }
    // The form showModalForm() makes for a class name (letter case ignored).
    void registerForm(const QString& formClass, FormFactory factory);

    WindowHandle showWaitMessage(const QString& text) override;
    void closeWaitMessage(WindowHandle window) override;
    bool busyCursor() const override { return busy_; }
    void setBusyCursor(bool on) override;
    QVector<TopLevelWindow> topLevelWindows() const override;
    void simulateKeyPress(int key) override;
    void discardKeyMessages() override;
    int textWidth(const QString& text, const QFont& font) const override;
    // Throws std::logic_error for a class nobody registered.
    void showModalForm(const QString& formClass, const QString& caption) override;
    void keepErrorBoxOnTop() override;
    void openUrl(const QString& url) override;

    // The wait window of a handle, nullptr when it is not open.
    QLabel* waitWindow(WindowHandle window) const;

private:
    QPointer<QWidget> main_;
    QList<QPointer<QLabel>> waits_;
    QHash<QString, FormFactory> forms_;
    bool busy_ = false;
};

}  // namespace ui
