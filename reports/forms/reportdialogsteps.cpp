#include "reports/forms/reportdialogsteps.h"

#include "core/globals.h"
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

bool LoadDialogTemplate(report::Report& Report, const QString& TemplateName)
{
    try {
        return LoadReportTemplate(Report, TemplateName, true);
    } catch (const report::TemplateError& e) {
        ui::showError(QString::fromUtf8(e.what()));
        return false;
    }
}

bool DesignerKeyPressed(QKeyEvent* Key, int HotKey, QWidget* Format)
{
    if (!HotKey || Key->key() != HotKey || !(Key->modifiers() & Qt::ShiftModifier)) return false;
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
    if (!CheckModuleAccess(5000055)) return;
    WriteUserLog(QStringLiteral("Format Report"), QStringLiteral("FORMAT"), AsciiUpper(TemplateName));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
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
        ui::showError(QString::fromUtf8(e.what()));
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

QString CheckFileNameField(QLineEdit* Field, const QString& DefaultFileName, bool& FileDialogUsed)
{
    const ExportFileName f = CheckExportFileName(Field->text(), DefaultFileName);
    Field->setText(f.name);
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

OutputGroup AddOutputGroup(QWidget* Dialog, QBoxLayout* Layout, const QString& PrinterCaption)
{
    OutputGroup g;
    g.group = new QGroupBox(QStringLiteral("Output Options"), Dialog);
    auto* grid = new QGridLayout(g.group);
    g.screen = new QRadioButton(QStringLiteral("S&creen"), g.group);
    g.printer = new QRadioButton(PrinterCaption, g.group);
    g.file = new QRadioButton(QStringLiteral("&File"), g.group);
    g.screen->setChecked(true);
    g.fileName = new QLineEdit(g.group);
    g.fileName->setObjectName(QStringLiteral("edtFilename"));
    g.fileName->setEnabled(false);
    g.fileName->setMinimumWidth(260);
    QLineEdit* name = g.fileName;
    // The whole name shows: the box grows with a long folder.
    QObject::connect(name, &QLineEdit::textChanged, name, [name](const QString& text) {
        name->setMinimumWidth(std::clamp(name->fontMetrics().horizontalAdvance(text) + 24, 260, 900));
    });
    QObject::connect(g.file, &QRadioButton::toggled, name, [name](bool on) {
        name->setEnabled(on);
        if (on) name->setFocus();
    });
    grid->addWidget(g.screen, 0, 0);
    grid->addWidget(g.printer, 0, 1);
    grid->addWidget(g.file, 0, 2);
    grid->addWidget(g.fileName, 1, 0, 1, 3);
    Layout->addWidget(g.group);
    return g;
}

void AddStatusLine(QWidget* Dialog, QBoxLayout* Layout, QLabel*& Status, QProgressBar*& Gauge)
{
    auto* line = new QHBoxLayout;
    Status = new QLabel(QStringLiteral("Ready"), Dialog);
    Status->setObjectName(QStringLiteral("staBar"));
    Gauge = new QProgressBar(Dialog);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(false);
    Gauge->setMaximumHeight(14);
    line->addWidget(Status, 1);
    line->addWidget(Gauge, 1);
    Layout->addLayout(line);
}
