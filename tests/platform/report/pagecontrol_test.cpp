// Pages a document run hands out: groups that start a page of their own and
// count their pages apart, bands and elements printed only under a
// condition, a detail row kept with its group footers, and the page turned
// by its orientation on every device.

#include "platform/report/condition.h"
#include "platform/db/sql.h"
#include "platform/report/devices.h"
#include "tests/platform/report/reportfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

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

TEST_F(PageControl, ALastRowMovesWithItsGroupFooterRatherThanLeaveTheTotalAlone)
{
    // Enough of C003's rows that, without keeping, its footer is the first
    // body band on a page of its own.
    addSampleSales();
    report::Report r;
    setUpSample(r);
    std::vector<Line> lines;
    int extra = 0;
    // Whether the last group footer stands on a page without a detail row.
    auto footerAlone = [&](const std::vector<Line>& ls) {
        const int footerPage = textsOf(ls, "lblGroupTotal").last().section(':', 0, 0).toInt();
        return std::none_of(ls.begin(), ls.end(), [&](const Line& l) { return l.page == footerPage && l.name == "dbtInvno"; });
    };
    for (; extra < 20; ++extra) {
        lines = parse(textOf(r));
        if (footerAlone(lines)) break;
        addSales({{"C003", "Cahaya Stores", qPrintable(QStringLiteral("INV09%1").arg(extra, 2, 10, QChar('0'))),
                   QDate(2024, 1, 31), 1.00, nullptr}});
    }
    ASSERT_TRUE(footerAlone(lines)) << "no row count leaves the footer alone";
    const int pagesBefore = result.pages;
    const int rowsBefore = static_cast<int>(textsOf(lines, "dbtInvno").size());

    report::Template t = r.templ();
    t.body.band(report::BandType::Detail)->keepTogether = true;
    r.setTemplate(t);
    const auto kept = parse(textOf(r));
    EXPECT_FALSE(footerAlone(kept));
    EXPECT_EQ(result.pages, pagesBefore);
    EXPECT_EQ(static_cast<int>(textsOf(kept, "dbtInvno").size()), rowsBefore);
    // The moved row stands under the page header, the footer right below it.
    const QStringList invnos = textsOf(kept, "dbtInvno");
    const int lastPage = invnos.last().section(':', 0, 0).toInt();
    EXPECT_EQ(invnos.filter(QRegularExpression(QStringLiteral("^%1:").arg(lastPage))).size(), 1);
    double rowY = 0, footY = 0;
    for (const Line& l : kept) {
        if (l.page == lastPage && l.name == "dbtInvno") rowY = l.y;
        if (l.page == lastPage && l.name == "lblGroupTotal") footY = l.y;
    }
    EXPECT_NEAR(footY - rowY, 5.0 + 1.5 - 0.5, 1e-6);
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
