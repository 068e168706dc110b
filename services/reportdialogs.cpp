#include "services/reportdialogs.h"
#include "core/utils.h"

#include <QFileInfo>

#include <Qt>

QString ReportOutputCaption(const QString& TemplateName)
{
    return QStringLiteral("Output Options (") + AsciiUpper(TemplateName) + QLatin1Char(')');
}

ExportFileName CheckExportFileName(const QString& Typed, const QString& DefaultFileName)
{
    QString text = Typed.isEmpty() ? DefaultFileName : Typed;
    text.remove(QLatin1Char('"'));
    // The name keeps the case it was typed in: on this file system
    // "inv_IV00001.pdf" and "INV_IV00001.PDF" are two files.
    if (!text.contains(QLatin1String(".PDF"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String(".XLS"), Qt::CaseInsensitive))
        text += ExtensionFor(text, QStringLiteral(".PDF"));
    ExportFileName out;
    // Shown as the file it will be: a relative name lands in the company
    // folder, whatever folder the program was started from.
    out.name = text.trimmed().isEmpty() ? text : CompanyFilePath(text);
    if (text.trimmed().isEmpty()) out.error = QStringLiteral("Blank file name not allowed");
    return out;
}

QString ExtensionFor(const QString& FileName, const QString& Extension)
{
    const QString own = FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QChar c : own)
        if (c.isLower()) return Extension.toLower();
    return Extension;
}

QString WrittenFileMessage(const QString& FileName)
{
    const QString name = FileName.trimmed();
    // Excel output is written as .xlsx, as the report engine names it.
    QString written = name;
    const QString suffix = QFileInfo(name).suffix();
    if (!name.contains(QLatin1String(".PDF"), Qt::CaseInsensitive) &&
        suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        written += suffix == suffix.toUpper() ? QLatin1Char('X') : QLatin1Char('x');
    if (name.isEmpty() || !QFileInfo(written).isFile()) return {};
    return QStringLiteral("File written: ") + written;
}

QString DefaultExportFileName(const QString& Folder, const QString& DefaultFileName)
{
    return Folder + QLatin1Char('/') + AsciiUpper(DefaultFileName);
}

int DesignerHotKey(int Key4rep)
{
    if (Key4rep < 9 || Key4rep > 12) return 0;
    return Qt::Key_F9 + (Key4rep - 9);
}
