// Figures of the report engine: a detail report with customer groups,
// group and report totals and "Page n of m" (so two passes) over 10,000 and
// 40,000 rows, to the text device and to PDF. Prints pages per second and
// the peak memory of each run (VmHWM, reset before each run through
// /proc/self/clear_refs). The rows are made as they are read, so the figures
// are the engine's own: its peak must not grow with the row count, since
// pages are handed on as they are laid out and the PDF device writes each
// page as it comes. Then the time one wrapped field takes to lay out with a
// 10,000-character unbroken value beside the same field with a short one.
// Last, documents printed one to a page with their own page count (1,000
// invoices of 5 lines, 5,000 statements of 3) beside the same rows laid out
// without page breaks: the time ratio and both peaks.

#include "platform/report/report.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Rows made from their number: 40 invoices a customer.
class GeneratedRows : public report::Pipeline {
public:
    // The name passed to Pipeline is the one kTemplate's "pipeline" key asks for. count_ is the
    // number of rows to hand out.
    GeneratedRows(qint64 count) : Pipeline(QStringLiteral("pDbsumsales")), count_(count) {}
    // The report opens the pipeline once per pass. Resetting row_ starts each pass at row 0, and
    // every value is computed from row_ alone, so the second pass sees exactly the rows of the
    // first.
    void open(const QVariantMap&) override { row_ = 0; }
    bool eof() const override { return row_ >= count_; }
    void next() override { ++row_; }
    QVariant value(const QString& field) const override
    {
        // Past the last row every field reads as an empty QVariant.
        if (eof()) return QVariant();
        // Forty consecutive rows share a customer. For example, rows 0 to 39 give customer 0 and
        // row 85 gives customer 2. Since the "customer" group breaks on arpcode, 10,000 rows make
        // 250 full groups and 40,000 rows make 1,000.
        const qint64 customer = row_ / 40;
        if (field == QLatin1String("arpcode")) return QStringLiteral("C%1").arg(customer, 5, 10, QLatin1Char('0'));
        if (field == QLatin1String("arpname")) return QStringLiteral("Customer Number %1 Sdn Bhd").arg(customer);
        // The invoice number counts from 1 and is zero-padded to 7 digits, so row 0 gives
        // "INV0000001".
        if (field == QLatin1String("invno")) return QStringLiteral("INV%1").arg(row_ + 1, 7, 10, QLatin1Char('0'));
        // The date repeats every 366 days, which is all of leap year 2024. Row 366 gives January 1
        // again.
        if (field == QLatin1String("date")) return QDate(2024, 1, 1).addDays(row_ % 366);
        // The amount runs from -2000.00 to 7999.99, so negative values reach the second section of
        // each format. Row 0 gives -2000.00 and row 1 gives (7919 - 200000) / 100 = -1920.81.
        if (field == QLatin1String("netamt")) return static_cast<double>((row_ * 7919) % 1000000 - 200000) / 100.0;
        return QVariant();
    }

private:
    qint64 count_;
    qint64 row_ = 0;
};

// The printable width is 210 - 12 - 12 = 186. The header line is 186 wide, and dbtNetamt ends at
// 146 + 40 = 186. varRunning and varGroup reset per customer, varPage resets per page and varTotal
// runs over the whole report. pageOfPages needs the page total, which is why each run takes two
// passes.
const char* const kTemplate = R"json({
  "name": "Bench", "pipeline": "pDbsumsales",
  "page": { "width": 210, "height": 297, "margins": { "left": 12, "top": 10, "right": 12, "bottom": 10 } },
  "groups": [ { "name": "customer", "field": "arpcode" } ],
  "bands": [
    { "type": "pageHeader", "height": 12, "elements": [
      { "type": "text", "name": "lblTitle", "text": "Sales By Customer", "x": 0, "y": 0, "width": 100, "height": 6,
        "font": { "size": 12, "bold": true } },
      { "type": "line", "name": "linHeader", "x": 0, "y": 11, "width": 186, "height": 0 } ] },
    { "type": "groupHeader", "group": "customer", "height": 7, "elements": [
      { "type": "field", "name": "dbtArpcode", "field": "arpcode", "x": 0, "y": 1.5, "width": 25, "height": 4, "font": { "bold": true } },
      { "type": "field", "name": "dbtArpname", "field": "arpname", "x": 30, "y": 1.5, "width": 90, "height": 4, "font": { "bold": true } } ] },
    { "type": "detail", "height": 4.5, "elements": [
      { "type": "field", "name": "dbtInvno", "field": "invno", "x": 0, "y": 0.3, "width": 25, "height": 4 },
      { "type": "field", "name": "dbtDate", "field": "date", "x": 30, "y": 0.3, "width": 25, "height": 4 },
      { "type": "calc", "name": "varRunning", "field": "netamt", "reset": "group", "group": "customer",
        "format": "#,0.00;-#,0.00", "x": 100, "y": 0.3, "width": 40, "height": 4, "align": "right" },
      { "type": "field", "name": "dbtNetamt", "field": "netamt", "format": "#,0.00 ;(#,0.00)",
        "x": 146, "y": 0.3, "width": 40, "height": 4, "align": "right" } ] },
    { "type": "groupFooter", "group": "customer", "height": 7, "elements": [
      { "type": "calc", "name": "varCount", "function": "count", "reset": "group", "group": "customer", "x": 30, "y": 1.5, "width": 25, "height": 4 },
      { "type": "calc", "name": "varGroup", "field": "netamt", "reset": "group", "group": "customer",
        "format": "#,0.00 ;(#,0.00)", "x": 146, "y": 1.5, "width": 40, "height": 4, "align": "right", "font": { "bold": true } } ] },
    { "type": "summary", "height": 8, "elements": [
      { "type": "calc", "name": "varTotal", "field": "netamt", "format": "#,0.00;-#,0.00",
        "x": 146, "y": 2, "width": 40, "height": 4, "align": "right", "font": { "bold": true } } ] },
    { "type": "pageFooter", "height": 8, "elements": [
      { "type": "calc", "name": "varPage", "field": "netamt", "reset": "page", "format": "#,0.00;-#,0.00",
        "x": 0, "y": 2, "width": 50, "height": 4 },
      { "type": "system", "name": "sysPage", "value": "pageOfPages", "x": 136, "y": 2, "width": 50, "height": 4, "align": "right" } ] }
  ] })json";

// Returns the number (kB in /proc) on the first line of /proc/self/status that starts with key and
// a colon, or -1 if no line does. The colon in the prefix keeps a key from matching a longer key
// with the same start. strtol skips the spaces before the number.
long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

// Starts a new peak: the kernel sets VmHWM back to the current RSS.
void resetPeak()
{
    // The temporary stream is flushed and closed at the end of the statement, so the reset has
    // happened before the caller goes on.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Prints template t over rows generated rows, timed, to PDF when kind is "pdf" and to the text
// device for any other kind.
void run(QTextStream& out, const report::Template& t, qint64 rows, const QString& kind, const QString& dir)
{
    GeneratedRows pipe(rows);
    report::Report r;
    r.setTemplate(t);
    r.setPipeline(&pipe);
    // Every run of the same kind overwrites one file, so the size printed is always that of the
    // run just made.
    const QString file = dir + (kind == QLatin1String("pdf") ? QStringLiteral("/bench.pdf") : QStringLiteral("/bench.txt"));
    // VmHWM is reset after the pipeline and report are built. They are already in the RSS the peak
    // restarts from, so the peak measures the printing.
    resetPeak();
    const long before = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    report::RunResult result;
    if (kind == QLatin1String("pdf")) {
        // The device is destroyed at the end of its block, before the timer is read. Whatever its
        // destructor does is therefore counted in seconds.
        report::PdfDevice device(file);
        result = r.printTo(device);
    } else {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        report::TextDevice device(f);
        result = r.printTo(device);
    }
    // seconds covers both passes, so pages per second counts each printed page once over both
    // passes.
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long peak = statusKb("VmHWM");
    // A field width of -4 left-aligns kind, so "text" and "pdf" lines line up.
    out << QStringLiteral("%1 rows to %2: %3 pages (two passes) in %4 s, %5 pages/s, %6 rows/s; RSS before %7 MB, peak %8 MB, "
                          "file %9 MB\n")
               .arg(rows)
               .arg(kind, -4)
               .arg(result.pages)
               .arg(seconds, 0, 'f', 2)
               .arg(result.pages / seconds, 0, 'f', 0)
               .arg(rows / seconds, 0, 'f', 0)
               .arg(before / 1024.0, 0, 'f', 1)
               .arg(peak / 1024.0, 0, 'f', 1)
               .arg(QFileInfo(file).size() / 1048576.0, 0, 'f', 1);
    // Flushing shows each figure as soon as its run ends rather than when the program exits.
    out.flush();
}

// One row whose only field is the value given.
class OneValue : public report::Pipeline {
public:
    // value ignores the field name, so the template's "remarks" field receives the given value.
    explicit OneValue(QString value) : Pipeline(QStringLiteral("pDbremarks")), value_(std::move(value)) {}
    // This makes exactly one row. eof is false until the first next sets done_.
    void open(const QVariantMap&) override { done_ = false; }
    bool eof() const override { return done_; }
    void next() override { done_ = true; }
    QVariant value(const QString&) const override { return done_ ? QVariant() : QVariant(value_); }

private:
    QString value_;
    bool done_ = false;
};

// One field 40 wide with wrapping on, in a detail band 5 high, so the whole cost is laying out
// that one value.
const char* const kWrapTemplate = R"json({
  "name": "Wrap", "pipeline": "pDbremarks",
  "page": { "width": 210, "height": 297, "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
  "bands": [ { "type": "detail", "height": 5, "elements": [
    { "type": "field", "name": "dbtRemarks", "field": "remarks", "x": 0, "y": 0, "width": 40, "height": 4, "wrap": true } ] } ]
  })json";

// Seconds to lay out the wrap template over one row holding value.
double wrapSeconds(const report::Template& t, const QString& value, const QString& dir)
{
    // The pipeline, report and output file are set up before the timer starts, so only printTo is
    // timed. Every call overwrites wrap.txt.
    OneValue pipe(value);
    report::Report r;
    r.setTemplate(t);
    r.setPipeline(&pipe);
    QFile f(dir + QStringLiteral("/wrap.txt"));
    f.open(QIODevice::WriteOnly);
    report::TextDevice device(f);
    QElapsedTimer timer;
    timer.start();
    r.printTo(device);
    return timer.nsecsElapsed() / 1e9;
}

void runWrap(QTextStream& out, const QString& dir)
{
    const report::Template t = report::parseTemplate(kWrapTemplate);
    QString word;
    // Appends one letter per step, cycling A to Z, until the string is exactly 10,000 characters
    // long. It contains no space, so the wrap has no word break to use.
    for (int i = 0; word.size() < 10000; ++i) word += QChar(QLatin1Char('A' + i % 26));
    const QString shortValue = QStringLiteral("Delivered to the back door");
    wrapSeconds(t, shortValue, dir);  // fonts loaded before the figures
    // The short value is 26 characters. Its time is the divisor of the ratio.
    const double shortTime = wrapSeconds(t, shortValue, dir);
    const double longTime = wrapSeconds(t, word, dir);
    out << QStringLiteral("wrapped field 40 mm wide: %1 characters in %2 ms, a 10,000-character word in %3 ms (%4 times)\n")
               .arg(shortValue.size())
               .arg(shortTime * 1000, 0, 'f', 2)
               .arg(longTime * 1000, 0, 'f', 2)
               .arg(longTime / shortTime, 0, 'f', 0);
    out.flush();
}

// Documents of a few lines each, numbered from the row.
class GeneratedDocuments : public report::Pipeline {
public:
    // The rows total documents times lines: 1,000 × 5 = 5,000 or 5,000 × 3 = 15,000.
    GeneratedDocuments(qint64 documents, int lines)
        : Pipeline(QStringLiteral("pDbdocs")), count_(documents * lines), lines_(lines)
    {
    }
    void open(const QVariantMap&) override { row_ = 0; }
    bool eof() const override { return row_ >= count_; }
    void next() override { ++row_; }
    QVariant value(const QString& field) const override
    {
        if (eof()) return QVariant();
        // A document's rows are consecutive, so the "doc" group on docno breaks every lines_ rows.
        // With 5 lines, rows 0 to 4 are "DOC0000001".
        const qint64 doc = row_ / lines_;
        if (field == QLatin1String("docno")) return QStringLiteral("DOC%1").arg(doc + 1, 7, 10, QLatin1Char('0'));
        // Party names cycle through 997 values.
        if (field == QLatin1String("party")) return QStringLiteral("Customer Number %1 Sdn Bhd").arg(doc % 997);
        // The line number within the document runs from 1 to lines_.
        if (field == QLatin1String("line")) return QStringLiteral("Item %1 of the document").arg(row_ % lines_ + 1);
        // Amounts run from 0.00 to 999.99. Row 0 gives 0, which the "amount <> 0" condition on
        // dbtAmount leaves out.
        if (field == QLatin1String("amount")) return static_cast<double>((row_ * 7919) % 100000) / 100.0;
        return QVariant();
    }

private:
    qint64 count_;
    int lines_;
    qint64 row_ = 0;
};

QString documentTemplate(bool pagePerDocument)
{
    // The flags are spliced into the "doc" group object after its field. When pagePerDocument is
    // false, %1 is empty and the group has neither flag.
    const QString flags = pagePerDocument ? QStringLiteral(", \"newPage\": true, \"resetPageNumber\": true") : QString();
    return QStringLiteral(R"json({
  "name": "Documents", "pipeline": "pDbdocs",
  "groups": [ { "name": "doc", "field": "docno"%1 } ],
  "bands": [
    { "type": "pageHeader", "height": 12, "elements": [
      { "type": "text", "name": "lblTitle", "text": "SYARIKAT CONTOH SDN BHD", "x": 0, "y": 0, "width": 190, "height": 6,
        "align": "center", "font": { "size": 12, "bold": true } } ] },
    { "type": "groupHeader", "group": "doc", "height": 12, "elements": [
      { "type": "field", "name": "dbtDocno", "field": "docno", "x": 0, "y": 1, "width": 40, "height": 4 },
      { "type": "field", "name": "dbtParty", "field": "party", "x": 0, "y": 6, "width": 100, "height": 4 } ] },
    { "type": "detail", "height": 5, "keepTogether": true, "elements": [
      { "type": "field", "name": "dbtLine", "field": "line", "x": 0, "y": 0.5, "width": 100, "height": 4 },
      { "type": "field", "name": "dbtAmount", "field": "amount", "format": "#,0.00", "x": 150, "y": 0.5, "width": 40,
        "height": 4, "align": "right", "condition": "amount <> 0" } ] },
    { "type": "groupFooter", "group": "doc", "height": 8, "elements": [
      { "type": "calc", "name": "varTotal", "field": "amount", "reset": "group", "group": "doc", "format": "#,0.00",
        "x": 150, "y": 2, "width": 40, "height": 4, "align": "right", "font": { "bold": true } } ] },
    { "type": "pageFooter", "height": 8, "elements": [
      { "type": "system", "name": "sysPage", "value": "pageOfPages", "x": 140, "y": 2, "width": 50, "height": 4, "align": "right" } ] }
  ] })json")
        .arg(flags);
}

// Seconds and peak memory (MB) of one run of the documents to PDF.
std::pair<double, double> documentsRun(bool pagePerDocument, qint64 documents, int lines, const QString& dir, int* pages)
{
    // Parsing the template happens before resetPeak, so neither the peak nor the time includes it.
    GeneratedDocuments pipe(documents, lines);
    report::Report r;
    r.setTemplate(report::parseTemplate(documentTemplate(pagePerDocument).toUtf8()));
    r.setPipeline(&pipe);
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    // The device outlives the return expression, so both figures are read before its destructor
    // runs.
    report::PdfDevice device(dir + QStringLiteral("/documents.pdf"));
    *pages = r.printTo(device).pages;
    return {timer.nsecsElapsed() / 1e9, statusKb("VmHWM") / 1024.0};
}

void runDocuments(QTextStream& out, const QString& label, qint64 documents, int lines, const QString& dir)
{
    // The run without page breaks goes first and the paged run second. Each resets the peak
    // itself, and the ratio is paged time over flow time.
    int pagedPages = 0, flowPages = 0;
    const auto [flow, flowPeak] = documentsRun(false, documents, lines, dir, &flowPages);
    const auto [paged, pagedPeak] = documentsRun(true, documents, lines, dir, &pagedPages);
    out << QStringLiteral("%1 to pdf: a page each %2 pages in %3 s (peak %4 MB); without page breaks %5 pages in %6 s (peak %7 MB); "
                          "ratio %8\n")
               .arg(label)
               .arg(pagedPages)
               .arg(paged, 0, 'f', 2)
               .arg(pagedPeak, 0, 'f', 1)
               .arg(flowPages)
               .arg(flow, 0, 'f', 2)
               .arg(flowPeak, 0, 'f', 1)
               .arg(paged / flow, 0, 'f', 2);
    out.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    // An offscreen platform is used only when none is set, so an existing QT_QPA_PLATFORM is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    // Every output file goes in this directory, which is removed when main returns.
    QTemporaryDir dir;
    // The template is parsed once and shared by all four runs.
    const report::Template t = report::parseTemplate(kTemplate);
    // Each size runs to text and then to PDF, each with its own peak reset.
    for (qint64 rows : {10000, 40000}) {
        run(out, t, rows, QStringLiteral("text"), dir.path());
        run(out, t, rows, QStringLiteral("pdf"), dir.path());
    }
    // The wrap figure and the document figures follow in the same temporary directory.
    runWrap(out, dir.path());
    runDocuments(out, QStringLiteral("1,000 invoices of 5 lines"), 1000, 5, dir.path());
    runDocuments(out, QStringLiteral("5,000 statements of 3 lines"), 5000, 3, dir.path());
    return 0;
}
