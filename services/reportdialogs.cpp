#include "services/reportdialogs.h"

#include <Qt>

QString ReportOutputCaption(const QString& TemplateName)
{
    return QStringLiteral("Output Options (") + AsciiUpper(TemplateName) + QLatin1Char(')');
}

ExportFileName CheckExportFileName(const QString& Typed, const QString& DefaultFileName)
{
    QString text = Typed.isEmpty() ? DefaultFileName : Typed;
    text.remove(QLatin1Char('"'));
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/')) + 1;
    text = text.left(slash) + AsciiUpper(text.mid(slash));
    if (!text.contains(QLatin1String(".PDF")) && !text.contains(QLatin1String(".XLS"))) text += QStringLiteral(".PDF");
    ExportFileName out;
    out.name = text;
    if (text.trimmed().isEmpty()) out.error = QStringLiteral("Blank file name not allowed");
    return out;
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
