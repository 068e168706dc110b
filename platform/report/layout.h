#pragma once
// The layout engine: walks a template's pipelines row by row and lays out
// its bands on pages, handing each finished page to a device. Nothing is
// kept once a page is handed on, except what the device keeps.
//
// Order on a page: page header, then (first page only) the title, then the
// body bands, with the page footer at the foot of the page. A body band that
// does not fit below what is already on the page starts a new page, and the
// page header prints again. Group footers print when the value of their
// group's field changes (inner groups first) and at the end, then the
// summary.

#include "platform/report/page.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace report {

// Where pages go. begin() comes before the first page of a pass with the
// page count when it is known (0 otherwise).
class Device {
public:
    virtual ~Device() = default;
    virtual void begin(const Template& t, int pageCount) {}
    virtual void addPage(const Page& page) = 0;
    virtual void end() {}
    // Asked after each page: true stops the run (a cancelled print).
    virtual bool cancelled() const { return false; }
};

// A file or printer the device could not write.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunResult {
    int pages = 0;
    bool cancelled = false;
    // Image files named by the data that do not exist (each once); their
    // elements print empty.
    QStringList missingImages;
};

class Layout {
public:
    // `main` is the pipeline of the template's body; `others` the pipelines
    // its elements and sub-reports name. Relative image names are taken in
    // imageFolder.
    Layout(const Template& t, Pipeline& main, const PipelineSet& others, const QString& imageFolder);
    ~Layout();

    // Run before a band is laid out, by the band's name as its items carry
    // it ("groupHeader:ppGroup2", "detail", "subreport:detail"), while the
    // pipelines stand on the row the band prints: a report's band events.
    using BandEvents = QHash<QString, std::function<void()>>;
    void setBandEvents(const BandEvents& events);
    // The series that charts without a pipeline show, by name (letter case
    // ignored); a chart takes the points its series holds when it prints.
    using SeriesSet = QHash<QString, const ChartSeries*>;
    void setChartSeries(const SeriesSet& series);

    // One pass. With pageCount 0 the page count prints as the pages laid
    // out so far; a device of null only counts the pages.
    RunResult run(Device* device, int pageCount);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace report
