#pragma once
// A report run: a template, the pipelines it prints from, a device type and
// its options. print() lays the report out and sends it to the device:
//   "Screen"    the preview registered with setPreviewer (the program's own
//               window), which lays the pages out through renderPages();
//   "Printer"   the report's printer, with the print and cancel dialogs as
//               asked (through the printer hooks);
//   "PDFFile"   outputFileName as PDF;
//   "ExcelFile" outputFileName as .xlsx (excelFileName).
// Two passes run where the report asks for them (setPasses(2), a template
// with "passes": 2, or any element showing the page count): the first lays
// the pages out only to count them.

#include "platform/report/devices.h"
#include "platform/report/layout.h"
#include "platform/report/page.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace report {

class Report;

// The preview shows a report sent to "Screen" and returns when it closes.
using Previewer = std::function<void(Report&)>;
void setPreviewer(Previewer previewer);
const Previewer& previewer();

class Report {
public:
    Report();
    ~Report();

    // ---- template
    void setTemplateFileName(const QString& path) { templateFile_ = path; }
    const QString& templateFileName() const { return templateFile_; }
    // Reads templateFileName; throws TemplateError.
    void loadTemplate();
    void setTemplate(const Template& t) { template_ = t; }
    const Template& templ() const { return template_; }
    Template& templ() { return template_; }

    // ---- data
    // The report's own pipeline: the body's rows (the template's "pipeline"
    // names it, or any pipeline of the set when none is set here).
    void setPipeline(Pipeline* pipeline) { pipeline_ = pipeline; }
    Pipeline* pipeline() const { return pipeline_; }
    // The other pipelines the template names (report control, details).
    PipelineSet& pipelines() { return pipelines_; }
    // Relative image file names are taken here (the company folder).
    void setImageFolder(const QString& folder) { imageFolder_ = folder; }

    // ---- events and charts
    // Runs `event` before each print of the band named `band`, as its items
    // name it ("groupHeader:ppGroup2"); an empty event removes it.
    void setBeforeGenerate(const QString& band, std::function<void()> event)
    {
        if (event) bandEvents_[band] = std::move(event);
        else bandEvents_.remove(band);
    }
    // The series a chart without a pipeline shows under `name`, filled by
    // the report's owner (usually in a band event); it must outlive the runs.
    void setChartSeries(const QString& name, const ChartSeries* series) { chartSeries_[name] = series; }

    // ---- output
    void setDeviceType(const QString& type) { deviceType_ = type; }
    const QString& deviceType() const { return deviceType_; }
    void setOutputFileName(const QString& name) { outputFile_ = name; }
    const QString& outputFileName() const { return outputFile_; }
    void setPasses(int passes) { passes_ = passes; }
    int passes() const { return passes_; }
    void setShowPrintDialog(bool show) { showPrintDialog_ = show; }
    void setShowCancelDialog(bool show) { showCancelDialog_ = show; }
    // The printer of "Printer" (the system's default printer when none).
    void setPrinter(QPrinter* printer) { printer_ = printer; }
    QPrinter* printer() const { return printer_; }
    void setPrinterHooks(PrinterHooks hooks) { hooks_ = std::move(hooks); }
    // The hooks set, else the real dialogs.
    PrinterHooks printerHooks() const { return hooks_ ? *hooks_ : standardPrinterHooks(); }

    // ---- search
    // The dialog that asks the report's search criteria before a preview
    // lays the pages out again (true: the criteria changed). A report
    // without one shows no Search Data button.
    void setAutoSearchDialog(std::function<bool(Report&)> dialog) { autoSearch_ = std::move(dialog); }
    bool showAutoSearchDialog() const { return static_cast<bool>(autoSearch_); }
    bool runAutoSearchDialog() { return autoSearch_ && autoSearch_(*this); }

    // Runs the report to its device type. Throws TemplateError, OutputError
    // and the database's errors; an unknown device type is an OutputError.
    RunResult print();
    // Runs the report to any device (the text device in tests).
    RunResult printTo(Device& device);
    // Lays every page out into `pages` for a preview.
    RunResult renderPages(PageList& pages);
    // The result of the last run.
    const RunResult& lastResult() const { return result_; }

private:
    Pipeline& mainPipeline();
    bool twoPass() const;

    QString templateFile_;
    Template template_;
    Pipeline* pipeline_ = nullptr;
    PipelineSet pipelines_;
    QString imageFolder_;
    Layout::BandEvents bandEvents_;
    Layout::SeriesSet chartSeries_;
    QString deviceType_ = QStringLiteral("Screen");
    QString outputFile_;
    int passes_ = 1;
    bool showPrintDialog_ = false;
    bool showCancelDialog_ = true;
    QPrinter* printer_ = nullptr;
    std::optional<PrinterHooks> hooks_;
    std::function<bool(Report&)> autoSearch_;
    RunResult result_;
};

}  // namespace report
