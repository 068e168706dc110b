// The devices: the sample report as a PDF whose text holds the rows, totals
// and page numbers; as a spreadsheet whose cells hold numbers as numbers;
// on a printer through the dialog hooks; and the device types of a run.

#include "tests/platform/report/reportfixture.h"

#include <QFile>
#include <QMap>
#include <QPrinter>
#include <QRegularExpression>

#include <zip.h>

using reporttest::ReportFixture;

namespace {

// A member of a zip archive as text; empty when absent.
QString zipEntry(const QString& archive, const char* name)
{
    int err = 0;
    zip_t* z = zip_open(archive.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!z) return QString();
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, name, 0)) {
            data.resize(static_cast<qsizetype>(st.size));
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return QString::fromUtf8(data);
}

// Cells of a sheet as "A1=n:1250" (numbers) or "B1=s:text" (strings).
QStringList cells(const QString& sheetXml)
{
    QStringList out;
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(.*?)</c>"));
    static const QRegularExpression value(QStringLiteral("<v>(.*?)</v>"));
    static const QRegularExpression text(QStringLiteral("<t[^>]*>(.*?)</t>"));
    for (auto it = cell.globalMatch(sheetXml); it.hasNext();) {
        const auto m = it.next();
        const bool isString = m.captured(2).contains(QLatin1String("t=\"inlineStr\"")) || m.captured(2).contains(QLatin1String("t=\"s\""));
        const QString body = m.captured(3);
        out << m.captured(1) + (isString ? "=s:" + text.match(body).captured(1) : "=n:" + value.match(body).captured(1));
    }
    return out;
}

int pdfPages(const QString& pdf)
{
    const QString info = reporttest::runTool(QStringLiteral("pdfinfo"), {pdf});
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

}  // namespace

class Devices : public ReportFixture {};

TEST_F(Devices, PdfHoldsRowsGroupTotalsAndPageNumbersWithFontsEmbedded)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    const QString pdf = tmp.path() + QStringLiteral("/SUMMSALE.PDF");
    r.setDeviceType(QStringLiteral("PDFFile"));
    r.setOutputFileName(QStringLiteral(" ") + pdf + QStringLiteral(" "));
    EXPECT_EQ(r.print().pages, 3);
    EXPECT_EQ(pdfPages(pdf), 3);
    const QString text = reporttest::pdfText(pdf);
    for (const char* expected : {"SYARIKAT CONTOH SDN BHD", "Sales By Customer", "INV0001", "03/01/2024", "1,250.00",
                                 "(80.25)", "Ah Kow Trading", "13,480.25", "1,000,152.72", "1,013,632.97", "Page 1 of 3",
                                 "Page 2 of 3", "Page 3 of 3"}) {
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    }
    // The page header is on every page: the company name three times.
    EXPECT_EQ(text.count(QLatin1String("SYARIKAT CONTOH SDN BHD")), 3);
    // A row reads left to right as laid out.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("INV0007\\s+15/01/2024\\s+\\(80.25\\)"))));
    // Page 1's own text ends with its footer.
    const QString first = reporttest::pdfText(pdf, {"-f", "1", "-l", "1"});
    EXPECT_TRUE(first.contains(QLatin1String("Page 1 of 3")));
    EXPECT_FALSE(first.contains(QLatin1String("INV0003")));
    const QString fonts = reporttest::runTool(QStringLiteral("pdffonts"), {pdf});
    const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
    for (const QString& row : rows) {
        EXPECT_TRUE(row.contains(QLatin1String("DejaVu"))) << row.toStdString();
        // Columns: name, type, encoding, emb, sub, uni, object, generation.
        const auto m = QRegularExpression(QStringLiteral("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")).match(row);
        EXPECT_EQ(m.captured(1), QStringLiteral("yes")) << "not embedded: " << row.toStdString();
    }
}

TEST_F(Devices, ExcelWritesTheLaidOutRowsWithNumbersAsNumbers)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    r.setDeviceType(QStringLiteral("ExcelFile"));
    r.setOutputFileName(tmp.path() + QStringLiteral("/SUMMSALE.XLS"));
    r.print();
    const QString file = tmp.path() + QStringLiteral("/SUMMSALE.XLSX");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(tmp.path() + QStringLiteral("/SUMMSALE.XLS")));
    const QStringList got = cells(zipEntry(file, "xl/worksheets/sheet1.xml"));
    // Columns: 0 mm (A), 30 mm (B), 60 mm (C), 98 mm (D); the header once,
    // no page footers.
    const QStringList head = got.mid(0, 6);
    EXPECT_EQ(head, (QStringList{"A1=s:SYARIKAT CONTOH SDN BHD", "A2=s:Sales For 01/01/2024 To 31/01/2024", "A3=s:Invoice",
                                 "B3=s:Date", "D3=s:Amount", "A4=s:Sales By Customer"}));
    QMap<QString, QString> cell;
    for (const QString& g : got) cell.insert(g.section(QLatin1Char('='), 0, 0), g.section(QLatin1Char('='), 1));
    auto number = [&](const char* ref) {
        const QString v = cell.value(QString::fromLatin1(ref));
        EXPECT_TRUE(v.startsWith(QLatin1String("n:"))) << ref << " holds " << v.toStdString();
        return v.mid(2).toDouble();
    };
    EXPECT_EQ(cell.value("A5"), QStringLiteral("s:A001"));
    EXPECT_EQ(cell.value("B5"), QStringLiteral("s:Ah Kow Trading"));
    EXPECT_EQ(cell.value("A6"), QStringLiteral("s:INV0001"));
    // A date is a date: Excel's day number with a date format.
    EXPECT_DOUBLE_EQ(number("B6"), 45294);  // 03/01/2024
    EXPECT_DOUBLE_EQ(number("B7"), 45300);  // 09/01/2024
    EXPECT_DOUBLE_EQ(number("D6"), 1250);
    EXPECT_DOUBLE_EQ(number("D8"), -80.25);
    EXPECT_DOUBLE_EQ(number("D12"), 99.9);
    EXPECT_DOUBLE_EQ(number("B10"), 4);
    EXPECT_EQ(cell.value("C10"), QStringLiteral("s:Total"));
    EXPECT_DOUBLE_EQ(number("D10"), 13480.25);
    EXPECT_DOUBLE_EQ(number("D23"), 0);
    EXPECT_EQ(cell.value("C24"), QStringLiteral("s:Report Total"));
    EXPECT_DOUBLE_EQ(number("D24"), 1013632.97);
    EXPECT_EQ(got.size(), 62);
    EXPECT_EQ(got.filter(QStringLiteral("=s:SYARIKAT")).size(), 1);
    EXPECT_TRUE(got.filter(QStringLiteral("Page ")).isEmpty());
    // Every amount cell carries the picture's number format.
    const QString styles = zipEntry(file, "xl/styles.xml");
    EXPECT_TRUE(styles.contains(QLatin1String("formatCode=\"#,##0.00 ;(#,##0.00)\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QLatin1String("formatCode=\"dd/mm/yyyy\""))) << styles.toStdString();
}

// A heading laid out in touching pieces ("Up To", a limit, "Days") is one
// cell; columns with room between them stay cells of their own.
TEST_F(Devices, ExcelKeepsAHeadingLaidOutInPiecesInOneCell)
{
    addSales({{"A001", "Ah Kow Trading", "INV0001", QDate(2024, 1, 3), 10, nullptr}});
    report::Report r;
    r.setTemplate(report::parseTemplate(R"({
      "pipeline": "pDbsumsales",
      "page": { "width": 210, "height": 297, "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
      "bands": [ { "type": "pageHeader", "height": 5, "elements": [
          { "type": "text", "name": "lblInvno", "text": "Invoice", "x": 0, "y": 0, "width": 25, "height": 4 },
          { "type": "text", "name": "lblUpTo", "text": "Up To", "x": 48, "y": 0, "width": 14, "height": 4, "align": "right" },
          { "type": "field", "name": "dbtLimit", "pipeline": "pDbrepctrl", "field": "reportname", "x": 62.5, "y": 0,
            "width": 20, "height": 4 },
          { "type": "text", "name": "lblDays", "text": "Days", "x": 83, "y": 0, "width": 8, "height": 4 },
          { "type": "text", "name": "lblDate", "text": "Date", "x": 95, "y": 0, "width": 20, "height": 4 },
          { "type": "text", "name": "lblMonth", "text": "Month", "x": 115.6, "y": 0, "width": 20, "height": 4 } ] },
        { "type": "detail", "height": 5, "elements": [
          { "type": "field", "name": "dbtInvno", "field": "invno", "x": 0, "y": 0, "width": 25, "height": 4 },
          { "type": "field", "name": "dbtArpcode", "field": "arpcode", "x": 26, "y": 0, "width": 20, "height": 4 },
          { "type": "field", "name": "dbtNetamt", "field": "netamt", "x": 48, "y": 0, "width": 14, "height": 4 },
          { "type": "field", "name": "dbtDate", "field": "date", "x": 95, "y": 0, "width": 20, "height": 4 } ] },
        { "type": "pageFooter", "height": 5, "elements": [
          { "type": "text", "name": "lblFooter", "text": "Footer", "x": 70, "y": 0, "width": 10, "height": 4 } ] } ] })"));
    bind(r);
    r.setDeviceType(QStringLiteral("ExcelFile"));
    r.setOutputFileName(tmp.path() + QStringLiteral("/pieces.xlsx"));
    r.print();
    const QStringList got = cells(zipEntry(tmp.path() + QStringLiteral("/pieces.xlsx"), "xl/worksheets/sheet1.xml"));
    // The heading's pieces make no columns: the date stands next to the
    // amount, not two empty columns on. Headings of columns a little
    // further apart stay apart. A column another band starts between the
    // pieces (the footer's, at 70 mm) does not split the heading.
    EXPECT_EQ(got, (QStringList{"A1=s:Invoice", "C1=s:Up To repsabyarp Days", "E1=s:Date", "F1=s:Month", "A2=s:INV0001",
                                "B2=s:A001", "C2=n:10", "E2=n:45294"}));
}

// Text read out of a PDF is the text as typed: no "ffi" or "fl" drawn as
// one glyph that a search for the word does not find.
TEST_F(Devices, PdfTextExtractsAsTyped)
{
    addSales({{"A001", "Office Affairs & Fluffy Waffles", "INV0001", QDate(2024, 1, 3), 10, nullptr}});
    report::Report r;
    setUpSample(r);
    const QString pdf = tmp.path() + QStringLiteral("/office.pdf");
    r.setDeviceType(QStringLiteral("PDFFile"));
    r.setOutputFileName(pdf);
    r.print();
    const QString text = reporttest::pdfText(pdf);
    EXPECT_TRUE(text.contains(QLatin1String("Office Affairs & Fluffy Waffles"))) << text.toStdString();
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature) EXPECT_FALSE(text.contains(QChar(ligature)));
}

TEST(ExcelNames, OldExtensionBecomesXlsx)
{
    EXPECT_EQ(report::excelFileName(QStringLiteral("/d/LIST.XLS")), QStringLiteral("/d/LIST.XLSX"));
    EXPECT_EQ(report::excelFileName(QStringLiteral("/d/list.xls")), QStringLiteral("/d/list.xlsx"));
    EXPECT_EQ(report::excelFileName(QStringLiteral("/d/list.xlsx")), QStringLiteral("/d/list.xlsx"));
    EXPECT_EQ(report::excelFileName(QStringLiteral("/d/REPORT")), QStringLiteral("/d/REPORT"));
}

TEST_F(Devices, PrinterAsksThroughItsHooksAndStopsWhenCancelled)
{
    addSampleSales();
    const QString out = tmp.path() + QStringLiteral("/printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);

    struct Seen {
        int dialogs = 0, shown = -1, hidden = 0;
        QList<int> pages;
        bool accept = true;
        int cancelAfter = 0;
    } seen;
    report::PrinterHooks hooks;
    hooks.printDialog = [&](QPrinter&) {
        ++seen.dialogs;
        return seen.accept;
    };
    hooks.cancelShow = [&](int pageCount) { seen.shown = pageCount; };
    hooks.cancelRequested = [&](int page) {
        seen.pages << page;
        return page == seen.cancelAfter;
    };
    hooks.cancelHide = [&] { ++seen.hidden; };

    report::Report r;
    setUpSample(r);
    r.setDeviceType(QStringLiteral("Printer"));
    r.setPrinter(&printer);
    r.setPrinterHooks(hooks);
    r.setShowPrintDialog(true);

    // The user closes the print dialog: nothing prints.
    seen.accept = false;
    EXPECT_TRUE(r.print().cancelled);
    EXPECT_EQ(seen.dialogs, 1);
    EXPECT_EQ(seen.shown, -1);
    EXPECT_FALSE(QFile::exists(out));

    // Printed in full: the cancel dialog learns the page count (two passes)
    // and hears of every page.
    seen.accept = true;
    report::RunResult all = r.print();
    EXPECT_FALSE(all.cancelled);
    EXPECT_EQ(seen.shown, 3);
    EXPECT_EQ(seen.pages, (QList<int>{1, 2, 3}));
    EXPECT_EQ(seen.hidden, 1);
    EXPECT_EQ(pdfPages(out), 3);
    EXPECT_TRUE(reporttest::pdfText(out).contains(QLatin1String("Page 3 of 3")));

    // Cancel after the first page: the run stops there.
    QFile::remove(out);
    seen.pages.clear();
    seen.cancelAfter = 1;
    report::RunResult cut = r.print();
    EXPECT_TRUE(cut.cancelled);
    EXPECT_EQ(cut.pages, 1);
    EXPECT_EQ(seen.pages, QList<int>{1});
    EXPECT_EQ(seen.hidden, 2);

    // Without the print dialog asked for, none shows.
    seen.cancelAfter = 0;
    r.setShowPrintDialog(false);
    r.print();
    EXPECT_EQ(seen.dialogs, 3);

    // No printer is set up: rather than fail, the print dialog is shown even
    // so, and what the user chooses there (a PDF file) prints.
    QFile::remove(out);
    // (What Qt gives a machine without printers: a PDF printer, no file.)
    QPrinter none(QPrinter::HighResolution);
    none.setOutputFormat(QPrinter::PdfFormat);
    none.setOutputFileName(QString());
    r.setPrinter(&none);
    hooks.printDialog = [&](QPrinter& chosen) {
        ++seen.dialogs;
        chosen.setOutputFormat(QPrinter::PdfFormat);
        chosen.setOutputFileName(out);
        return true;
    };
    r.setPrinterHooks(hooks);
    EXPECT_FALSE(r.print().cancelled);
    EXPECT_EQ(seen.dialogs, 4);
    EXPECT_EQ(pdfPages(out), 3);
}

TEST_F(Devices, ScreenGoesToTheRegisteredPreviewWhichLaysThePagesOut)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    r.setDeviceType(QStringLiteral("Screen"));
    report::setPreviewer(nullptr);
    EXPECT_THROW(r.print(), report::OutputError);

    report::PageList pages;
    report::setPreviewer([&](report::Report& shown) { shown.renderPages(pages); });
    r.print();
    report::setPreviewer(nullptr);
    ASSERT_EQ(pages.pageCount(), 3);
    EXPECT_EQ(pages.pageSetup().pageHeight(), 95);
    EXPECT_EQ(pages.page(2).number, 3);
    EXPECT_EQ(pages.page(2).items.back().text(), QStringLiteral("Page 3 of 3"));

    r.setDeviceType(QStringLiteral("Fax"));
    EXPECT_THROW(r.print(), report::OutputError);
}

TEST_F(Devices, AnOutputFileThatCannotBeWrittenIsAnError)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    for (const char* type : {"PDFFile", "ExcelFile"}) {
        r.setDeviceType(QString::fromLatin1(type));
        r.setOutputFileName(tmp.path() + QStringLiteral("/no/such/folder/OUT.PDF"));
        EXPECT_THROW(r.print(), report::OutputError) << type;
    }
}

// A link planted under the output file's name is refused by name and what it
// points at is left as it was; a plain file of that name is replaced whole,
// with no working file left beside it.
TEST_F(Devices, OutputFilesAreNeverWrittenThroughALink)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    const QString folder = tmp.path() + QStringLiteral("/out");
    const QString outside = tmp.path() + QStringLiteral("/outside");
    QDir().mkpath(folder);
    QDir().mkpath(outside);
    const QString victim = outside + QStringLiteral("/victim");
    const auto write = [](const QString& Path, const QByteArray& Bytes) {
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Bytes);
    };
    const auto read = [](const QString& Path) {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const char* type : {"PDFFile", "ExcelFile"}) {
        SCOPED_TRACE(type);
        const QString name = folder + (QLatin1String(type) == QLatin1String("PDFFile") ? QStringLiteral("/OUT.PDF") : QStringLiteral("/OUT.xlsx"));
        write(victim, "kept");
        ASSERT_TRUE(QFile::link(victim, name));
        r.setDeviceType(QString::fromLatin1(type));
        r.setOutputFileName(name);
        try {
            r.print();
            ADD_FAILURE() << "printed through the link";
        } catch (const report::OutputError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("is a symbolic link"))) << e.what();
        }
        EXPECT_EQ(read(victim), QByteArray("kept"));
        ASSERT_TRUE(QFile::remove(name));

        write(name, "an old report");
        EXPECT_GT(r.print().pages, 0);
        EXPECT_NE(read(name), QByteArray("an old report"));
        EXPECT_GT(read(name).size(), 100);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(name).fileName()});
        QFile::remove(name);
    }
}
