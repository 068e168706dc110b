// Pages a document run hands out: groups that start a page of their own and
// count their pages apart, bands and elements printed only under a
// condition, a detail row kept with its group footers, and the page turned
// by its orientation on every device.

#include "platform/report/condition.h"
#include "platform/db/decimal.h"
#include "platform/db/sql.h"
#include "platform/report/devices.h"
#include "platform/report/sheetcolumns.h"
#include "tests/platform/report/reportfixture.h"
#include "tests/support/shots.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using reporttest::ReportFixture;

namespace {

// The text device's lines split as page|band|element|x,y|wxh|kind|text.
struct Line {
    int page = 0;
    QString band, name, text;
    double y = 0;
};

std::vector<Line> parse(const QString& dump)
{
    std::vector<Line> out;
    for (const QString& l : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        out.push_back({l.section('|', 0, 0).toInt(), l.section('|', 1, 1), l.section('|', 2, 2), l.section('|', 6),
                       l.section('|', 3, 3).section(',', 1, 1).toDouble()});
    }
    return out;
}

QStringList textsOf(const std::vector<Line>& lines, const QString& name)
{
    QStringList out;
    for (const Line& l : lines) {
        if (l.name == name) out << QStringLiteral("%1:%2").arg(l.page).arg(l.text);
    }
    return out;
}

report::Element pageFooterField(const QString& name, const QString& field, double x)
{
    report::Element e;
    e.type = report::ElementType::Field;
    e.name = name;
    e.field = field;
    e.x = x;
    e.y = 2.5;
    e.width = 20;
    e.height = 4;
    return e;
}

}  // namespace

class PageControl : public ReportFixture {};

TEST_F(PageControl, EachGroupValueStartsItsOwnPageAndCountsItsOwnPages)
{
    addSampleSales();
    // B002 gets enough invoices for two pages of the small sample page.
    for (int n = 0; n < 6; ++n) {
        addSales({{"B002", "Bintang Hardware", qPrintable(QStringLiteral("INV01%1").arg(n)), QDate(2024, 1, 26), 1.00, nullptr}});
    }
    report::Report r;
    setUpSample(r);
    report::Template t = r.templ();
    t.body.groups[0].newPage = true;
    t.body.groups[0].resetPageNumber = true;
    // Pages here hold rows alone (the header repeated on a continued page
    // is shown below).
    t.body.band(report::BandType::GroupHeader, "customer")->repeat = false;
    // The footer names the customer its page belongs to.
    t.body.band(report::BandType::PageFooter)->elements.push_back(pageFooterField("dbtFootCode", "arpcode", 60));
    r.setTemplate(t);
    const auto lines = parse(textOf(r));

    EXPECT_EQ(result.pages, 4);
    EXPECT_EQ(textsOf(lines, "sysPage"),
              (QStringList{"1:Page 1 of 1", "2:Page 1 of 2", "3:Page 2 of 2", "4:Page 1 of 1"}));
    EXPECT_EQ(textsOf(lines, "dbtFootCode"), (QStringList{"1:A001", "2:B002", "3:B002", "4:C003"}));
    EXPECT_EQ(textsOf(lines, "dbtArpcode"), (QStringList{"1:A001", "2:B002", "4:C003"}));
    EXPECT_EQ(textsOf(lines, "dbtConame").size(), 4);  // the heading on every page
    // Each customer's total closes its own pages; page totals restart.
    EXPECT_EQ(textsOf(lines, "varGroupTotal"), (QStringList{"1:13,480.25 ", "3:1,000,158.72 ", "4:0.00 "}));

    // A new page per value without its own count numbers the report's pages.
    t.body.groups[0].resetPageNumber = false;
    r.setTemplate(t);
    const auto plain = parse(textOf(r));
    EXPECT_EQ(textsOf(plain, "sysPage"), (QStringList{"1:Page 1 of 4", "2:Page 2 of 4", "3:Page 3 of 4", "4:Page 4 of 4"}));

    // A "separate page" switch: the pages break per value only while the
    // report's control value asks for it, and count as one report when not.
    t.body.groups[0].resetPageNumber = true;
    t.body.groups[0].newPageCondition = report::Condition::parse("pDbrepctrl.coname = 'SEPARATE'");
    r.setTemplate(t);
    const auto off = parse(textOf(r));
    EXPECT_EQ(result.pages, 3);
    EXPECT_EQ(textsOf(off, "sysPage"), (QStringList{"1:Page 1 of 3", "2:Page 2 of 3", "3:Page 3 of 3"}));
    db::runSql(database, QStringLiteral("update repctrl set coname = 'SEPARATE'"));
    repctrlQuery->close();
    repctrlQuery->open();
    EXPECT_EQ(textsOf(parse(textOf(r)), "sysPage"),
              (QStringList{"1:Page 1 of 1", "2:Page 1 of 2", "3:Page 2 of 2", "4:Page 1 of 1"}));
    // The switch survives saving the template.
    const report::Template back = report::parseTemplate(report::templateToJson(t));
    EXPECT_EQ(back.body.groups[0].newPageCondition.text(), "pDbrepctrl.coname = 'SEPARATE'");
    EXPECT_TRUE(back.body.groups[0].newPage && back.body.groups[0].resetPageNumber);
}

TEST_F(PageControl, BandsAndElementsPrintOnlyWhileTheirConditionHolds)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    report::Template t = r.templ();
    // Rows of no amount are left out; the amount column prints only for a
    // report whose control row names a period.
    t.body.band(report::BandType::Detail)->condition = report::Condition::parse("netamt <> 0");
    for (auto& e : t.body.band(report::BandType::Detail)->elements) {
        if (e.name == "dbtNetamt") e.condition = report::Condition::parse("pDbrepctrl.str1 <> '' and arpcode <> 'B002'");
    }
    r.setTemplate(t);
    const auto lines = parse(textOf(r));
    EXPECT_EQ(textsOf(lines, "dbtInvno").size(), 11);  // INV0011 and INV0013 are zero
    QStringList amounts = textsOf(lines, "dbtNetamt");
    EXPECT_EQ(amounts.size(), 7);  // A001's four and C003's three
    // A hidden row still counts in the totals.
    EXPECT_TRUE(textsOf(lines, "varGroupTotal").join(',').contains("1,000,152.72"));

    db::runSql(database, QStringLiteral("update repctrl set str1 = ''"));
    repctrlQuery->close();
    repctrlQuery->open();
    EXPECT_TRUE(textsOf(parse(textOf(r)), "dbtNetamt").isEmpty());
}

TEST(Conditions, ReadReportControlValuesAndRowFields)
{
    const QVariantMap values{{"rc.bool1", true},          {"rc.bool2", false},     {"rc.sstr0", QStringLiteral("D ")},
                             {"rc.sstr1", "ytdonly"},      {"eject", "P"},         {"amount", 12.5},
                             {"rc.flag", QStringLiteral("T")}, {"rc.empty", QString()}};
    const auto lookup = [&](const QString& pipe, const QString& field) {
        return values.value(pipe.isEmpty() ? field : pipe + '.' + field);
    };
    const struct {
        const char* text;
        bool holds;
    } cases[] = {
        {"", true},
        {"rc.bool1", true},
        {"rc.bool2", false},
        {"rc.bool2 = false", true},
        {"rc.bool1 = true and rc.bool2 = false", true},
        {"rc.sstr0 = 'd'", true},  // trimmed, any case
        {"rc.sstr0 <> 'D'", false},
        {"rc.sstr1 = \"ytdonly\"", true},
        {"rc.sstr1 <> 'ytdonly' or eject = 'P'", true},
        {"rc.sstr1 <> 'ytdonly' or eject = 'T'", false},
        {"rc.bool2 or rc.bool1 and eject = 'P'", true},  // and binds first
        {"rc.bool1 and rc.bool2 or eject = 'X'", false},
        {"amount = 12.50", true},
        {"amount <> 12.5", false},
        {"rc.flag", true},
        {"rc.empty", false},
        {"rc.empty = ''", true},
        {"rc.missing = ''", true},
        {"rc.missing", false},
        {"rc.missing <> 0", false},  // an amount that is not there is 0
        {"rc.sstr0 = 0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report::Condition::parse(c.text).holds(lookup), c.holds) << c.text;
    }
    for (const char* bad : {"rc.bool1 =", "= 'x'", "rc.bool1 and", "rc.sstr0 = 'open", "a.b.c", "a > 1", "a = 1 b",
                            "system('x')"}) {
        EXPECT_THROW(report::Condition::parse(bad), report::TemplateError) << bad;
    }
}

// Whatever the number of rows: a group footer is never the first body band
// of its page (its last row goes with it), a group that goes on over a page
// break is headed again there with "(continued)", and each page's total is
// the sum of the rows printed on that page.
TEST_F(PageControl, ContinuedPagesNameTheirGroupKeepFootersWithARowAndTotalTheirOwnRows)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    report::Template t = r.templ();
    report::Band* header = t.body.band(report::BandType::GroupHeader, "customer");
    header->repeat = true;
    report::Element continued;
    continued.type = report::ElementType::System;
    continued.name = "sysContinued";
    continued.value = "continued";
    continued.x = 100;
    continued.y = 1.5;
    continued.width = 28;
    continued.height = 4;
    header->elements.push_back(continued);
    r.setTemplate(report::parseTemplate(report::templateToJson(t)));
    int movedRows = 0;
    for (int extra = 0; extra < 20; ++extra) {
        const auto lines = parse(textOf(r));
        const QString what = QStringLiteral("%1 extra rows").arg(extra);
        std::map<int, long long> rowCents;  // by page
        std::map<int, QString> pageTotal, firstBody, lastBody;
        std::map<int, int> rowsOn;
        for (const Line& l : lines) {
            if (l.name == "dbtNetamt") {
                QString v = l.text.trimmed();
                const bool negative = v.startsWith('(');
                v.remove(QRegularExpression("[(),]"));
                rowCents[l.page] += (negative ? -1 : 1) * std::llround(v.toDouble() * 100);
                ++rowsOn[l.page];
            }
            if (l.name == "varPageTotal") pageTotal[l.page] = l.text;
            const bool body = l.band.startsWith("group") || l.band == "detail" || l.band == "summary";
            if (body && !firstBody.count(l.page)) firstBody[l.page] = l.band;
            if (body) lastBody[l.page] = l.band;
        }
        ASSERT_EQ(static_cast<int>(textsOf(lines, "dbtInvno").size()), 13 + extra) << what.toStdString();
        for (int p = 1; p <= result.pages; ++p) {
            const QString where = what + QStringLiteral(", page %1").arg(p);
            EXPECT_NE(firstBody[p], "groupFooter:customer") << where.toStdString();
            const double total = QString(pageTotal[p]).remove(',').toDouble();
            EXPECT_EQ(std::llround(total * 100), rowCents[p]) << where.toStdString() << " " << pageTotal[p].toStdString();
        }
        // Every page names the customer it lists; a page says "(continued)"
        // where the page before ended inside the customer's rows.
        std::map<int, QStringList> codes, marks;
        for (const QString& c : textsOf(lines, "dbtArpcode")) codes[c.section(':', 0, 0).toInt()] << c.section(':', 1);
        for (const QString& c : textsOf(lines, "sysContinued")) marks[c.section(':', 0, 0).toInt()] << c.section(':', 1);
        for (int p = 1; p <= result.pages; ++p) {
            ASSERT_FALSE(codes[p].isEmpty()) << what.toStdString() << " page " << p;
            const bool continues = p > 1 && !lastBody[p - 1].startsWith("groupFooter");
            EXPECT_EQ(!marks[p].isEmpty(), continues) << what.toStdString() << " page " << p;
            if (!marks[p].isEmpty()) {
                EXPECT_EQ(marks[p], QStringList{"(continued)"});
            }
        }
        // A row alone on the last page with the footer: it was moved there.
        if (rowsOn[result.pages] == 1 && firstBody[result.pages] == "groupHeader:customer") ++movedRows;
        addSales({{"C003", "Cahaya Stores", qPrintable(QStringLiteral("INV09%1").arg(extra, 2, 10, QChar('0'))),
                   QDate(2024, 1, 31), 1.25, nullptr}});
    }
    EXPECT_GT(movedRows, 0);
}

TEST(PageOrientation, EveryDeviceTurnsThePageByItsOrientationWhateverOrderItsSizeIsGivenIn)
{
    const struct {
        double width, height;
        const char* orientation;
        double wide, high;  // mm as printed
    } cases[] = {
        {210, 297, "portrait", 210, 297}, {297, 210, "landscape", 297, 210}, {210, 297, "landscape", 297, 210},
        {178, 89, "landscape", 178, 89},  {89, 178, "landscape", 178, 89},
        // A portrait page keeps its measures, however wide (a label sheet).
        {148, 95, "portrait", 148, 95},
    };
    for (const auto& c : cases) {
        const QByteArray json = QStringLiteral(R"({"name": "t", "page": {"width": %1, "height": %2, "orientation": "%3"},
            "bands": [{"type": "pageHeader", "height": 5, "elements": []}]})")
                                    .arg(c.width)
                                    .arg(c.height)
                                    .arg(c.orientation)
                                    .toUtf8();
        const report::Template t = report::parseTemplate(json);
        const QString what = QStringLiteral("%1 x %2 %3").arg(c.width).arg(c.height).arg(c.orientation);
        EXPECT_DOUBLE_EQ(t.page.pageWidth(), c.wide) << what.toStdString();
        EXPECT_DOUBLE_EQ(t.page.pageHeight(), c.high) << what.toStdString();
        // The template written back reads the same.
        EXPECT_EQ(report::parseTemplate(report::templateToJson(t)).page, t.page) << what.toStdString();

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        report::PrinterDevice device(printer, {}, false, false);
        ASSERT_TRUE(device.prepare(t));
        const QSizeF printed = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        EXPECT_NEAR(printed.width(), c.wide, 0.5) << what.toStdString();
        EXPECT_NEAR(printed.height(), c.high, 0.5) << what.toStdString();
    }
}

TEST(ShippedTemplates, LayOutInTheirDeclaredOrientationWithEveryElementOnThePage)
{
    const QStringList files = QDir(reporttest::templatesDir()).entryList({"*.rtm"}, QDir::Files);
    ASSERT_GT(files.size(), 50);
    testsupport::TempFolder tmp;
    for (const QString& file : files) {
        const QString path = QDir(reporttest::templatesDir()).filePath(file);
        report::Template t;
        ASSERT_NO_THROW(t = report::loadTemplateFile(path)) << file.toStdString();
        const QJsonObject page = QJsonDocument::fromJson([&] {
                                     QFile f(path);
                                     f.open(QIODevice::ReadOnly);
                                     return f.readAll();
                                 }()).object().value("page").toObject();
        const bool landscape = page.value("orientation").toString() == "landscape";
        if (landscape) {
            EXPECT_GT(t.page.pageWidth(), t.page.pageHeight()) << file.toStdString();
        } else {
            EXPECT_EQ(t.page.pageWidth(), page.value("width").toDouble(210)) << file.toStdString();
        }

        // The PDF's page, read back in points.
        const QString pdf = tmp.path() + "/" + file + ".pdf";
        {
            report::PdfDevice device(pdf);
            device.begin(t, 1);
            device.addPage(report::Page{1, {}});
            device.end();
        }
        const QString info = reporttest::runTool("pdfinfo", {pdf});
        const auto m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(info);
        ASSERT_TRUE(m.hasMatch()) << file.toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), t.page.pageWidth() * 72 / 25.4, 1.5) << file.toStdString();
        EXPECT_NEAR(m.captured(2).toDouble(), t.page.pageHeight() * 72 / 25.4, 1.5) << file.toStdString();

        // No element reaches past the margins or out of its band.
        const double room = t.page.pageWidth() - t.page.left - t.page.right;
        std::function<void(const report::ReportDef&, double)> lint = [&](const report::ReportDef& def, double dx) {
            for (const report::Band& b : def.bands) {
                for (const report::Element& e : b.elements) {
                    const QString where = file + " " + report::bandTypeName(b.type) + " " + e.name;
                    EXPECT_LE(dx + e.x + e.width, room + 0.05) << where.toStdString();
                    EXPECT_GE(dx + e.x, -0.05) << where.toStdString();
                    EXPECT_LE(e.y + e.height, b.height + 0.05) << where.toStdString();
                    if (e.sub) lint(*e.sub, dx + e.x);
                }
            }
        };
        lint(t.body, 0);
    }
}

namespace {

// Rows that fill every field: a long text, a wide number, a date, by turn;
// or, given a value, one row holding it in every field.
class LongValues : public report::Pipeline {
public:
    explicit LongValues(const QString& name, QVariant only = {}) : report::Pipeline(name), only_(std::move(only)) {}
    void open(const QVariantMap&) override { row_ = 0; }
    bool eof() const override { return row_ >= (only_.isValid() ? 1 : 3); }
    void next() override { ++row_; }
    QVariant value(const QString&) const override
    {
        if (only_.isValid()) return only_;
        switch (row_) {
        case 0:
            return QStringLiteral("Syarikat Perniagaan Jalan Tuanku Abdul Rahman Kuala Lumpur Wilayah Persekutuan "
                                  "Malaysia Timur dan Barat Sdn Bhd");
        case 1:
            return 123456789012.34;
        default:
            return QDate(2024, 12, 31);
        }
    }

private:
    QVariant only_;
    int row_ = 3;
};

void withoutCharts(report::ReportDef& def, QStringList& pipelines)
{
    pipelines << def.pipeline;
    for (report::Band& b : def.bands) {
        std::erase_if(b.elements, [](const report::Element& e) { return e.type == report::ElementType::Chart; });
        for (report::Element& e : b.elements) {
            pipelines << e.pipeline;
            if (e.sub) withoutCharts(*e.sub, pipelines);
        }
    }
}

// Every shipped template laid out with one pipeline per name the template
// uses, each giving `only` in every field (long texts, wide numbers and
// dates by turn when invalid).
report::PageList shippedPages(const QString& file, const report::Template& t, const QVariant& only = {})
{
    report::Template copy = t;
    QStringList names;
    withoutCharts(copy.body, names);
    names.removeAll(QString());
    std::vector<std::unique_ptr<LongValues>> pipes;
    for (const QString& n : names) {
        report::PipelineSet known;
        for (auto& p : pipes) known.add(*p);
        if (known.find(n)) continue;
        pipes.push_back(std::make_unique<LongValues>(n, only));
    }
    if (pipes.empty()) pipes.push_back(std::make_unique<LongValues>("main", only));
    report::Report r;
    r.setTemplate(copy);
    r.setPipeline(pipes.front().get());
    for (auto& p : pipes) r.pipelines().add(*p);
    if (!copy.body.pipeline.isEmpty()) {
        for (auto& p : pipes) {
            if (p->name().compare(copy.body.pipeline, Qt::CaseInsensitive) == 0) r.setPipeline(p.get());
        }
    }
    report::PageList pages;
    EXPECT_NO_THROW(r.renderPages(pages)) << file.toStdString();
    return pages;
}

// The fonts each element name prints in, over the template and its
// sub-reports, the template's default filled in.
void elementFonts(const report::ReportDef& def, std::multimap<QString, report::Font>& out)
{
    for (const report::Band& b : def.bands) {
        for (const report::Element& e : b.elements) {
            out.emplace(e.name, e.font);
            if (e.sub) elementFonts(*e.sub, out);
        }
    }
}

// Templates laid out on printed stationery (cheques, label sheets): their
// boxes keep their places whatever they hold.
bool fixedForm(const QString& file)
{
    static const QStringList files = {"chqbank.rtm", "repLbl.rtm", "repBlbl.rtm", "repalbl.rtm"};
    return files.contains(file, Qt::CaseInsensitive);
}

}  // namespace

// Every shipped template, filled with long texts, wide numbers and dates:
// no text reaches past its element's box, across or down; and where its
// band can grow (any band but the page header and footer), a text is
// printed whole, wrapped between words, never cut off.
TEST(ShippedTemplates, NoTextReachesOutOfItsBoxWhateverTheValues)
{
    QImage measureDevice(8, 8, QImage::Format_RGB32);
    measureDevice.setDotsPerMeterX(static_cast<int>(std::lround(1200 / 0.0254)));
    measureDevice.setDotsPerMeterY(static_cast<int>(std::lround(1200 / 0.0254)));
    const double mmPerUnit = 25.4 / 1200;
    const QStringList files = QDir(reporttest::templatesDir()).entryList({"*.rtm"}, QDir::Files);
    int texts = 0, grown = 0;
    for (const QString& file : files) {
        const report::Template t = report::loadTemplateFile(QDir(reporttest::templatesDir()).filePath(file));
        const report::PageList pages = shippedPages(file, t);
        for (int i = 0; i < pages.pageCount(); ++i) {
            for (const report::Item& it : pages.page(i).items) {
                if (it.kind != report::ItemKind::Text || it.lines.join(QString()).isEmpty()) continue;
                ++texts;
                const QString where = file + " " + it.band + " " + it.name + ": " + it.text();
                const QFontMetricsF fm(report::toQFont(it.font), &measureDevice);
                for (const QString& line : it.lines) {
                    // A box narrower than one character takes one a line.
                    if (line.size() > 1) {
                        EXPECT_LE(fm.horizontalAdvance(line) * mmPerUnit, it.rect.width() + 0.05) << where.toStdString();
                    }
                }
                if (it.lines.size() > 1) {
                    EXPECT_LE(it.lines.size() * it.lineHeight, it.rect.height() + 0.05) << where.toStdString();
                }
                const bool growing = !it.band.startsWith(QLatin1String("pageHeader")) && !it.band.startsWith(QLatin1String("pageFooter"));
                // Texts, not figure columns handed a text.
                if (growing && !fixedForm(file) && !it.number && !it.date && it.format.isEmpty()) {
                    if (it.lines.size() > 1) ++grown;
                    // Every character printed (a word wider than its box
                    // goes on over lines of its own).
                    static const QRegularExpression space(QStringLiteral("\\s"));
                    EXPECT_EQ(it.lines.join(QString()).remove(space), QString(it.whole).remove(space)) << where.toStdString();
                }
            }
        }
    }
    EXPECT_GT(texts, 1000);
    EXPECT_GT(grown, 100);
}

// Every amount column of every shipped template holds 999,999,999.99 at
// its own font, totals included: printed whole, neither shrunk nor as marks.
TEST(ShippedTemplates, EveryAmountPrintsWholeAtTheLargestValue)
{
    const double largest = 999999999.99;
    const QStringList files = QDir(reporttest::templatesDir()).entryList({"*.rtm"}, QDir::Files);
    int amounts = 0;
    for (const QString& file : files) {
        const report::Template t = report::loadTemplateFile(QDir(reporttest::templatesDir()).filePath(file));
        std::multimap<QString, report::Font> fonts;
        elementFonts(t.body, fonts);
        const report::PageList pages = shippedPages(file, t, largest);
        // A few of the widest kept as PDFs beside the test's pictures, to
        // look at.
        static const QStringList kept = {"repDagem.rtm", "repDaged.rtm", "repGst3r.rtm", "repIvlst.rtm", "repInv.rtm",
                                         "repJv.rtm",    "repGltls.rtm", "rep12ass.rtm", "repStkv.rtm"};
        if (kept.contains(file)) {
            report::PdfDevice pdf(testsupport::shotPath("largest-" + QFileInfo(file).completeBaseName() + ".pdf"));
            pdf.begin(t, pages.pageCount());
            for (int i = 0; i < pages.pageCount(); ++i) pdf.addPage(pages.page(i));
            pdf.end();
        }
        for (int i = 0; i < pages.pageCount(); ++i) {
            for (const report::Item& it : pages.page(i).items) {
                // An amount: a figure shown by a picture with two decimals.
                if (it.kind != report::ItemKind::Text || !it.number || !it.format.section(';', 0, 0).trimmed().endsWith("0.00")) continue;
                if (*it.number != largest) continue;  // a count
                ++amounts;
                const QString where = file + " " + it.band + " " + it.name + ": " + it.text();
                EXPECT_EQ(it.text(), db::formatPicture(it.format, largest)) << where.toStdString();
                const auto [from, to] = fonts.equal_range(it.name);
                EXPECT_TRUE(std::any_of(from, to, [&](const auto& f) { return f.second == it.font; })) << where.toStdString() << " prints at " << it.font.size;
            }
        }
    }
    EXPECT_GT(amounts, 400);
}

// A reader can place a continued page: every grouped template heads it with
// the group's header again.
TEST(ShippedTemplates, EveryGroupHeaderRepeatsOnAContinuedPage)
{
    const QStringList files = QDir(reporttest::templatesDir()).entryList({"*.rtm"}, QDir::Files);
    int headers = 0;
    for (const QString& file : files) {
        const report::Template t = report::loadTemplateFile(QDir(reporttest::templatesDir()).filePath(file));
        for (const report::Band& b : t.body.bands) {
            if (b.type != report::BandType::GroupHeader) continue;
            ++headers;
            EXPECT_TRUE(b.repeat) << file.toStdString() << " " << b.group.toStdString();
        }
    }
    EXPECT_GT(headers, 40);
}

// Every shipped template sent to a sheet: each text element of a row (one
// band, one line) lands in a column of its own, at its own stop, so no two
// values share a cell and no column is left empty before one. A heading in
// pieces shares its first piece's cell, as it should. The position is
// worked out as the layout does (margin plus offset plus element, less the
// margin), whose last bit may differ from the template's number.
TEST(ShippedTemplates, EveryTextOfARowTakesASheetColumnOfItsOwn)
{
    const QStringList files = QDir(reporttest::templatesDir()).entryList({"*.rtm"}, QDir::Files);
    ASSERT_GT(files.size(), 50);
    int placed = 0;
    for (const QString& file : files) {
        const report::Template t = report::loadTemplateFile(QDir(reporttest::templatesDir()).filePath(file));
        const QVector<double> stops = t.columnStops();
        std::function<void(const report::ReportDef&, double)> check = [&](const report::ReportDef& def, double dx) {
            for (const report::Band& b : def.bands) {
                std::map<long, std::map<int, QString>> rows;  // row -> column -> element
                for (const report::Element& e : b.elements) {
                    if (e.sub) check(*e.sub, dx + e.x);
                    if (!e.showsText() || (e.type == report::ElementType::System && e.value == "continued")) continue;
                    if (std::any_of(b.elements.begin(), b.elements.end(), [&](const report::Element& l) { return report::continuesPiece(l, e); }))
                        continue;
                    const double x = (t.page.left + dx + e.x) - t.page.left;
                    const int col = report::columnAt(stops, x);
                    const QString where = file + " " + report::bandTypeName(b.type) + " " + e.name;
                    EXPECT_DOUBLE_EQ(stops.value(col), report::columnGridPosition(dx + e.x)) << where.toStdString();
                    // Texts that print under conditions of their own stand in for
                    // each other ("TAX INVOICE" or "DELIVERY ORDER") and share a cell.
                    if (!e.condition.isEmpty()) continue;
                    auto& row = rows[std::lround(e.y * 2)];
                    EXPECT_FALSE(row.contains(col)) << where.toStdString() << " shares its cell with " << row[col].toStdString();
                    row[col] = e.name;
                    ++placed;
                }
            }
        };
        check(t.body, 0);
    }
    EXPECT_GT(placed, 1000);
}

// Positions a rounding apart meet on the column grid: a half tenth rounds
// up however the sum that made it came out.
TEST(SheetColumns, APositionAndItsStopMeetOnTheGrid)
{
    const QVector<double> stops{0, 29.6, 98.5};
    for (double x : {29.55, 29.549999999999997, 29.550000000000001, (10.0 + 29.55) - 10.0, 29.6, 29.64})
        EXPECT_EQ(report::columnAt(stops, x), 1) << x;
    EXPECT_EQ(report::columnAt(stops, 29.54), 0);
    EXPECT_EQ(report::columnAt(stops, 98.47), 2);
    EXPECT_DOUBLE_EQ(report::columnGridPosition(65.85), 65.9);
    EXPECT_DOUBLE_EQ(report::columnGridPosition(0.04), 0.0);
}
