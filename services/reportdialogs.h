#pragma once
// What the report dialogs share (the print and list dialog, the criteria
// dialog, the statement and voucher dialogs, cheque writing, the bank
// reconciliation statement and the GST audit file): the output group's
// caption, the export file-name rules, the designer hot key and the loading
// of a dialog's template into its report.

#include "core/utils.h"
#include "platform/ui/prompter.h"

#include <QString>

#include <exception>

// "Output Options (" + the template in capitals + ")".
QString ReportOutputCaption(const QString& TemplateName);

// The export file name as it stands after the user leaves the field: empty
// becomes the default name; double quotes are removed; the name keeps its
// case; a name holding neither ".pdf" nor ".xls" (in any case) gets ".PDF",
// in lower case when the name is. Error is "Blank file name not allowed" for
// a name that is still blank, else empty.
struct ExportFileName {
    QString name;
    QString error;
};
ExportFileName CheckExportFileName(const QString& Typed, const QString& DefaultFileName);

// An extension given in capitals (".PDF") as it goes on FileName: in lower
// case when the name's own part holds a lower-case letter, so that a name the
// user typed in lower case keeps one case throughout.
QString ExtensionFor(const QString& FileName, const QString& Extension);

// What a dialog's status bar says after an export to FileName: "File
// written: " and the file on disk (an Excel name as the .xlsx written);
// empty when there is no such file.
QString WrittenFileMessage(const QString& FileName);

// The default export name shown at a dialog's first show: Folder + "/" +
// DefaultFileName in capitals.
QString DefaultExportFileName(const QString& Folder, const QString& DefaultFileName);

// The designer's hot key, with Shift: Qt::Key_F9 .. Qt::Key_F12 for key4rep
// 9 .. 12; 0 for any other value (no hot key).
int DesignerHotKey(int Key4rep);

// Gives the report its template file: the name without a folder is taken in
// the company folder, matched without case. With Load the template is read,
// and a missing file shows "Report file " + path + " not found" and gives
// False. A file that exists but does not parse reaches the caller as
// report::TemplateError. Report is the engine's report::Report (a template,
// so that this header needs none of the engine's).
template <class R>
bool LoadReportTemplate(R& Report, const QString& FileName, bool Load)
{
    QString path;
    if (!CheckReportTemplate(FileName, Load, path)) return false;
    Report.setTemplateFileName(path);
    if (Load) Report.loadTemplate();
    return true;
}

// A dialog's template loaded into its report: a missing file has said so,
// and a file that does not parse shows its message. False either way (the
// dialog closes).
template <class R>
bool LoadDialogTemplate(R& Report, const QString& TemplateName)
{
    try {
        return LoadReportTemplate(Report, TemplateName, true);
    } catch (const std::exception& e) {
        ui::showError(QString::fromUtf8(e.what()));
        return false;
    }
}
