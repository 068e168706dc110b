/*
 * Free helpers shared by the report dialogs. They cover marking invalid fields with a running
 * count, the designer hot key and opening the designer, the export file name check, and setting a
 * report's output device. They also build the output group and the status line. The caller owns
 * the marked set and count, the file-dialog flag and the widget pointers these helpers fill in.
 */
#include "reports/forms/reportdialogsteps.h"

#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/report/designer.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "platform/ui/prompter.h"
#include "reports/reportrun.h"
#include "services/moduleaccess.h"
#include "services/reportdialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

// Count changes only when the set really gains or loses Field, so marking a field twice counts it
// once; Count must start equal to the set's size. Two bad fields give 2. Fixing one gives 1 and
// returns false; fixing the other gives 0 and returns true.
bool MarkReportField(std::set<const QWidget*>& Marked, int& Count, QWidget* Field, bool Valid, const QString& Msg)
{
    if (Valid) {
        if (Marked.erase(Field)) --Count;
        Field->setStyleSheet(QString());
        Field->setToolTip(QString());
    } else {
        if (Marked.insert(Field).second) ++Count;
        Field->setStyleSheet(QStringLiteral("background-color: yellow;"));
        Field->setToolTip(Msg);
    }
    return Count == 0;
}

bool DesignerKeyPressed(QKeyEvent* Key, int HotKey, QWidget* Format)
{
    // The key must match HotKey with Shift held; a HotKey of 0 disables it.
    if (!HotKey || Key->key() != HotKey || !(Key->modifiers() & Qt::ShiftModifier)) return false;
    // Without access the user is asked, and Format shows only if access is then granted. The key
    // is consumed either way.
    if (!FormatAccessGranted) {
        ShowFormatAccess(QStringLiteral("Report Format Access Control"));
        Format->setVisible(FormatAccessGranted);
    }
    Key->accept();
    return true;
}

void OpenDialogDesigner(const QString& TemplateName, const QString& TemplateFile, report::QueryPipeline* Main,
                        const std::vector<std::unique_ptr<report::Pipeline>>& Others)
{
    // Without the module right, nothing is logged and no designer opens.
    if (!CheckModuleAccess(mod::ChangeReportFormats)) return;
    WriteUserLog(QStringLiteral("Format Report"), QStringLiteral("FORMAT"), AsciiUpper(TemplateName));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The report lives only while the modal designer is open; the pipelines stay the caller's
        // and are added by reference.
        report::Report ppReport;
        ppReport.setPipeline(Main);
        for (const auto& p : Others) ppReport.pipelines().add(*p);
        ppReport.setTemplateFileName(TemplateFile);
        ppReport.loadTemplate();
        report::Designer ppDesigner;
        ppDesigner.setCaption(QStringLiteral("VELTA Ledgro+ Report Writer"));
        ppDesigner.setReport(&ppReport);
        ppDesigner.showModal();
    } catch (const std::exception& e) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        // Every override cursor is popped, not just the one set here, both on error and after the
        // designer closes.
        ui::showError(QString::fromUtf8(e.what()));
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

QString CheckFileNameField(QLineEdit* Field, const QString& DefaultFileName, bool& FileDialogUsed)
{
    // The checked name is written back to the field even when an error comes back; showing the
    // error is the caller's job.
    const ExportFileName f = CheckExportFileName(Field->text(), DefaultFileName);
    Field->setText(f.name);
    // After the file dialog has been used, the working directory goes back to DataDir once and the
    // flag is cleared.
    if (FileDialogUsed) {
        QDir::setCurrent(DataDir);
        FileDialogUsed = false;
    }
    return f.error;
}

void SetReportOutput(report::Report& Out, ReportOutput Output, const QString& FileName)
{
    switch (Output) {
    case ReportOutput::Screen:
        Out.setDeviceType(QStringLiteral("Screen"));
        break;
    case ReportOutput::File:
        // File output shows neither dialog and takes its device from the file name. Printer shows
        // the cancel dialog. Screen sets only the device type and leaves the report's other
        // settings as they were.
        Out.setShowCancelDialog(false);
        Out.setShowPrintDialog(false);
        Out.setDeviceType(FileDeviceFor(FileName));
        Out.setOutputFileName(FileName);
        break;
    case ReportOutput::Printer:
        Out.setDeviceType(QStringLiteral("Printer"));
        Out.setShowCancelDialog(true);
        break;
    }
}

void AddOutputGroup(QWidget* Dialog, QBoxLayout* Layout, const QString& PrinterCaption, QGroupBox*& Group, QRadioButton*& Screen,
                    QRadioButton*& Printer, QRadioButton*& File, QLineEdit*& FileName)
{
    Group = new QGroupBox(QStringLiteral("Output Options"), Dialog);
    auto* grid = new QGridLayout(Group);
    Screen = new QRadioButton(QStringLiteral("S&creen"), Group);
    Printer = new QRadioButton(PrinterCaption, Group);
    File = new QRadioButton(QStringLiteral("&File"), Group);
    // Screen starts checked, so the file name starts disabled until File is chosen.
    Screen->setChecked(true);
    QLineEdit* name = FileName = new QLineEdit(Group);
    name->setObjectName(QStringLiteral("edtFilename"));
    name->setEnabled(false);
    name->setMinimumWidth(260);
    // The whole name shows: the box grows with a long folder.
    QObject::connect(name, &QLineEdit::textChanged, name, [name](const QString& text) {
        // The width is the text width plus 24, clamped to 260..900. A name 400 pixels wide gives
        // 424; one 1000 pixels wide stops at 900.
        name->setMinimumWidth(std::clamp(name->fontMetrics().horizontalAdvance(text) + 24, 260, 900));
    });
    QObject::connect(File, &QRadioButton::toggled, name, [name](bool on) {
        name->setEnabled(on);
        if (on) name->setFocus();
    });
    grid->addWidget(Screen, 0, 0);
    grid->addWidget(Printer, 0, 1);
    grid->addWidget(File, 0, 2);
    grid->addWidget(name, 1, 0, 1, 3);
    Layout->addWidget(Group);
}

void AddStatusLine(QWidget* Dialog, QBoxLayout* Layout, QLabel*& Status, QProgressBar*& Gauge)
{
    auto* line = new QHBoxLayout;
    Status = new QLabel(QStringLiteral("Ready"), Dialog);
    Status->setObjectName(QStringLiteral("staBar"));
    Gauge = new QProgressBar(Dialog);
    // The gauge runs from 0 to 100 with no text and starts empty.
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(false);
    Gauge->setMaximumHeight(14);
    // The status text and the gauge share the line with equal stretch.
    line->addWidget(Status, 1);
    line->addWidget(Gauge, 1);
    Layout->addLayout(line);
}
