// Window and keyboard routines, through the window kit so that they run
// headless under test.

#include "core/utils.h"
#include "platform/ui/windowkit.h"

ui::WindowHandle ShowWaitMessage(const QString& Text)
{
    return ui::windowKit().showWaitMessage(Text);
}

void CloseWaitMessage(ui::WindowHandle Wnd)
{
    ui::windowKit().closeWaitMessage(Wnd);
}

void DiscardKeyMessages()
{
    ui::windowKit().discardKeyMessages();
}

int MeasureTextWidth(const QString& Text, const QFont& Font)
{
    ui::WindowKit& kit = ui::windowKit();
    int width = kit.textWidth(Text, Font);
    if (Text.contains(QLatin1Char('&'))) {
        width += kit.textWidth(QStringLiteral("&"), Font);
    }
    return width;
}

void ShowFormatAccess(const QString& Caption)
{
    ui::windowKit().showModalForm(QStringLiteral("TfrmFormat"), Caption);
}
