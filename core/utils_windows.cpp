// Window and keyboard routines, through the window kit so that they run
// headless under test.

#include "core/utils.h"
#include "platform/ui/windowkit.h"

#include <QHash>

namespace {

// Windows virtual-key codes of the keys a program can send, and their Qt keys.
const QHash<int, int>& virtualKeys()
{
    // Built by the lambda once, on the first call; every later call returns the same map.
    static const QHash<int, int> keys = [] {
        QHash<int, int> k = {
            {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},      {0x0C, Qt::Key_Clear},    {0x0D, Qt::Key_Return},
            {0x10, Qt::Key_Shift},     {0x11, Qt::Key_Control},  {0x12, Qt::Key_Alt},      {0x13, Qt::Key_Pause},
            {0x14, Qt::Key_CapsLock},  {0x1B, Qt::Key_Escape},   {0x20, Qt::Key_Space},    {0x21, Qt::Key_PageUp},
            {0x22, Qt::Key_PageDown},  {0x23, Qt::Key_End},      {0x24, Qt::Key_Home},     {0x25, Qt::Key_Left},
            {0x26, Qt::Key_Up},        {0x27, Qt::Key_Right},    {0x28, Qt::Key_Down},     {0x2C, Qt::Key_Print},
            {0x2D, Qt::Key_Insert},    {0x2E, Qt::Key_Delete},   {0x2F, Qt::Key_Help},     {0x5D, Qt::Key_Menu},
            {0x6A, Qt::Key_Asterisk},  {0x6B, Qt::Key_Plus},     {0x6D, Qt::Key_Minus},    {0x6E, Qt::Key_Period},
            {0x6F, Qt::Key_Slash},     {0x90, Qt::Key_NumLock},  {0x91, Qt::Key_ScrollLock},
        };
        // Qt numbers Key_0 to Key_9, Key_A to Key_Z and Key_F1 onward consecutively, so each range
        // is filled by adding the offset. For example, 0x35 gives Key_5, 0x45 gives Key_E and 0x73
        // gives Key_F4.
        for (int d = 0; d <= 9; ++d) {
            k.insert(0x30 + d, Qt::Key_0 + d);  // the digit keys
            // Keypad digits map to the same Qt keys as the top-row digits. So 0x65 and 0x35 both
            // give Key_5, and the keypad origin is lost.
            k.insert(0x60 + d, Qt::Key_0 + d);  // the keypad's digits
        }
        for (int c = 0; c < 26; ++c) {
            k.insert(0x41 + c, Qt::Key_A + c);
        }
        for (int f = 0; f < 24; ++f) {
            k.insert(0x70 + f, Qt::Key_F1 + f);
        }
        return k;
    }();
    return keys;
}

}  // namespace

ui::WindowHandle ShowWaitMessage(const QString& Text)
{
    return ui::windowKit().showWaitMessage(Text);
}

void CloseWaitMessage(ui::WindowHandle Wnd)
{
    ui::windowKit().closeWaitMessage(Wnd);
}

ui::WindowHandle ShowWaitMessageStub(const QString& Text)
{
    // Forwards unchanged, so the stub and ShowWaitMessage reach the same window-kit call;
    // CloseWaitMessageStub does the same for closing.
    return ShowWaitMessage(Text);
}

void CloseWaitMessageStub(ui::WindowHandle Wnd)
{
    CloseWaitMessage(Wnd);
}

ui::WindowHandle FindWindowByTitle(const QString& Part)
{
    // An empty part would be contained in every title, so it is refused and 0 is returned, the
    // same value as when nothing matches.
    if (Part.isEmpty()) {
        return 0;
    }
    const QVector<ui::TopLevelWindow> windows = ui::windowKit().topLevelWindows();
    for (const ui::TopLevelWindow& w : windows) {
        // Only the first 255 characters of a title are searched, ignoring case. The first window
        // in the kit's list that matches wins, so "calc" finds a title "Calculator".
        if (w.title.left(255).contains(Part, Qt::CaseInsensitive)) {
            return w.handle;
        }
    }
    return 0;
}

int VirtualKeyToQtKey(quint8 VirtualKey)
{
    // Codes absent from the table, such as 0x07, give Qt::Key_unknown.
    return virtualKeys().value(VirtualKey, Qt::Key_unknown);
}

void SimulateKeyPress(quint8 VirtualKey)
{
    const int key = VirtualKeyToQtKey(VirtualKey);
    // Unmapped codes are dropped without sending anything.
    if (key != Qt::Key_unknown) {
        ui::windowKit().simulateKeyPress(key);
    }
}

void DiscardKeyMessages()
{
    ui::windowKit().discardKeyMessages();
}

int MeasureTextWidth(const QString& Text, const QFont& Font)
{
    ui::WindowKit& kit = ui::windowKit();
    int width = kit.textWidth(Text, Font);
    // Any number of ampersands adds the width of exactly one "&": "A&B" measures textWidth("A&B")
    // plus textWidth("&").
    if (Text.contains(QLatin1Char('&'))) {
        width += kit.textWidth(QStringLiteral("&"), Font);
    }
    return width;
}

void ShowFormatAccess(const QString& Caption)
{
    ui::windowKit().showModalForm(QStringLiteral("TfrmFormat"), Caption);
}

void KeepErrorBoxOnTop()
{
    ui::windowKit().keepErrorBoxOnTop();
}
