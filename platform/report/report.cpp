/*
 * Report runs a template against its pipelines and hands the layout to a device picked by device
 * type. The previewer used for "Screen" is stored once per process.
 */
#include "platform/report/report.h"

#include <QPrinter>

namespace report {

namespace {
Previewer& previewerSlot()
{
    static Previewer p;
    return p;
}
}  // namespace

void setPreviewer(Previewer previewer)
{
    previewerSlot() = std::move(previewer);
}

const Previewer& previewer()
{
    return previewerSlot();
}

Report::Report() = default;
Report::~Report() = default;

void Report::loadTemplate()
{
    template_ = loadTemplateFile(templateFile_);
}

Pipeline& Report::mainPipeline()
{
    // A pipeline set directly on the report wins. Otherwise the template body's pipeline name is
    // looked up in the set, without regard to case.
    if (pipeline_) return *pipeline_;
    Pipeline* p = pipelines_.find(template_.body.pipeline);
    if (!p) {
        throw TemplateError(("Pipeline " + template_.body.pipeline + " of the report is not known").toStdString());
    }
    return *p;
}

bool Report::twoPass() const
{
    // Any one of the three sources is enough to turn on two passes.
    return passes_ == 2 || template_.passes == 2 || template_.usesPageCount();
}

RunResult Report::printTo(Device& device)
{
    Layout layout(template_, mainPipeline(), pipelines_, imageFolder_);
    layout.setBandEvents(bandEvents_);
    layout.setChartSeries(chartSeries_);
    int pageCount = 0;
    // With no device, the first pass only counts pages. For example, a template showing
    // "pageOfPages" over 7 pages gets 7 passed into the real run.
    if (twoPass()) pageCount = layout.run(nullptr, 0).pages;
    result_ = layout.run(&device, pageCount);
    return result_;
}

RunResult Report::renderPages(PageList& pages)
{
    PageListDevice device(pages);
    return printTo(device);
}

RunResult Report::print()
{
    // Device type names are compared exactly, including case.
    if (deviceType_ == QLatin1String("Screen")) {
        if (!previewer()) throw OutputError("No preview is registered for the screen");
        // The previewer is expected to lay pages out through renderPages, which sets result_. If
        // it never does, the previous run's result is returned.
        previewer()(*this);
        return result_;
    }
    if (deviceType_ == QLatin1String("PDFFile")) {
        PdfDevice device(outputFile_.trimmed());
        return printTo(device);
    }
    if (deviceType_ == QLatin1String("ExcelFile")) {
        ExcelDevice device(outputFile_.trimmed());
        return printTo(device);
    }
    if (deviceType_ == QLatin1String("Printer")) {
        std::unique_ptr<QPrinter> own;
        QPrinter* printer = printer_;
        if (!printer) {
            // With no printer set, a high-resolution printer is created for this run alone.
            own = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer = own.get();
        }
        PrinterDevice device(*printer, hooks_ ? *hooks_ : standardPrinterHooks(), showPrintDialog_, showCancelDialog_);
        // A false prepare, such as a declined print dialog, ends the run as cancelled, and nothing
        // is laid out.
        if (!device.prepare(template_)) {
            result_ = RunResult();
            result_.cancelled = true;
            return result_;
        }
        return printTo(device);
    }
    throw OutputError(("Unknown device type " + deviceType_).toStdString());
}

}  // namespace report
