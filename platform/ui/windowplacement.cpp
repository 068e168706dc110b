/*
 * Reads and writes one window's placement as Left, Top, Width, Height and Maximized keys in a
 * section of an INI file, through QSettings.
 */
#include "platform/ui/windowplacement.h"

#include <QSettings>

namespace ui {

std::optional<WindowPlacement> readWindowPlacement(const QString& iniFile, const QString& section)
{
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    // Both size keys must exist; a missing Left or Top reads as 0, and a missing Maximized reads
    // as false.
    if (!ini.contains(QStringLiteral("Width")) || !ini.contains(QStringLiteral("Height"))) return std::nullopt;
    WindowPlacement p;
    p.geometry = QRect(ini.value(QStringLiteral("Left")).toInt(), ini.value(QStringLiteral("Top")).toInt(),
                       ini.value(QStringLiteral("Width")).toInt(), ini.value(QStringLiteral("Height")).toInt());
    p.maximized = ini.value(QStringLiteral("Maximized")).toBool();
    // A zero or negative size, say Width=0, counts as no placement.
    if (p.geometry.width() <= 0 || p.geometry.height() <= 0) return std::nullopt;
    return p;
}

void writeWindowPlacement(const QString& iniFile, const QString& section, const WindowPlacement& placement)
{
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    ini.setValue(QStringLiteral("Left"), placement.geometry.x());
    ini.setValue(QStringLiteral("Top"), placement.geometry.y());
    ini.setValue(QStringLiteral("Width"), placement.geometry.width());
    ini.setValue(QStringLiteral("Height"), placement.geometry.height());
    ini.setValue(QStringLiteral("Maximized"), placement.maximized);
    ini.endGroup();
    // Forces the write to the file before returning.
    ini.sync();
}

}  // namespace ui
