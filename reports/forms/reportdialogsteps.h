#pragma once
// The steps the print and list dialog and the criteria dialog take alike:
// field marking, the template check of every activation, the designer hot
// key and "For&mat", the export file-name field and the output device.

#include "reports/headingspipeline.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

class QBoxLayout;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QWidget;

namespace report {
class Report;
class Pipeline;
class QueryPipeline;
}  // namespace report

// Marks Field invalid (yellow, Msg as its hint) or valid again; Marked holds
// the fields marked so far and Count their number (a field is counted once).
// Returns whether no field is left marked (the dialog's Print button).
bool MarkReportField(std::set<const QWidget*>& Marked, int& Count, QWidget* Field, bool Valid, const QString& Msg);

// Shift and the designer key: while format access is not granted, asks for
// it and shows Format once it is. True when Key was the hot key (taken).
bool DesignerKeyPressed(QKeyEvent* Key, int HotKey, QWidget* Format);

// "For&mat": the access check, the user-log row, then the designer on a copy
// of the dialog's report over its pipelines.
void OpenDialogDesigner(const QString& TemplateName, const QString& TemplateFile, report::QueryPipeline* Main,
                        const std::vector<std::unique_ptr<report::Pipeline>>& Others);

// Leaving the file-name field: the export name rules applied to the field's
// text; after the file dialog the current folder goes back to the company
// folder. Returns the error ("" when the name is good).
QString CheckFileNameField(QLineEdit* Field, const QString& DefaultFileName, bool& FileDialogUsed);

// The output device of a run: the screen, a file (PDF when the name holds
// ".pdf" in any case, else Excel; no dialogs) or the printer with its
// cancel dialog.
enum class ReportOutput { Screen, File, Printer };
void SetReportOutput(report::Report& Out, ReportOutput Output, const QString& FileName);

// The output group ("S&creen", the printer, "&File" and the file name, which
// is enabled with "&File" and grows with a long folder), added to Layout;
// the widgets made are handed back in the dialog's members.
void AddOutputGroup(QWidget* Dialog, QBoxLayout* Layout, const QString& PrinterCaption, QGroupBox*& Group, QRadioButton*& Screen,
                    QRadioButton*& Printer, QRadioButton*& File, QLineEdit*& FileName);
// The status line (status text "Ready" and the gauge), added to Layout.
void AddStatusLine(QWidget* Dialog, QBoxLayout* Layout, QLabel*& Status, QProgressBar*& Gauge);
