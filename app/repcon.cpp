/*
 * Builds the report engine's named data pipelines over queries of dtaQry and dtaQry3, and wires
 * the trend report to them. The constructor resolves each entry of kPipelines to a query by its
 * data source name. It skips names that have no query, wraps the rest in pipelines that it owns
 * and registers them with the report. Before each trend group header prints, TrendChart fills
 * Series1 from the current trend row and the report-control row and produces the period total. The
 * handler then copies that total into the template's "varTotals" text elements.
 */
#include "app/repcon.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "platform/db/decimal.h"


#include <cmath>

TfrmRepcon* frmRepcon = nullptr;

namespace {

struct PipelineSource {
    const char* name;
    const char* dataSource;  // empty: "dtsQry" + the name after "pDb", lower case
    // When module3 is false the query is looked up in dtaQry.
    bool module3;            // a query of dtaQry3
};

// Every pipeline the report templates name.
const PipelineSource kPipelines[] = {
    {"pDbOPR", "dtsQrysales", false}, {"pDbsumsales", "", false}, {"pDbprefer", "", true},
    {"pDbrepctrl", "", true}, {"pDbSanaly", "", false}, {"pDbcustlist", "", false},
    {"pDbstocklst", "", false}, {"pDbprtbl", "", false}, {"pDbsumrct", "", false},
    {"pDbdlgr", "", false}, {"pDbsumarcn", "", false}, {"pDbsumarinv", "", false},
    {"pDbgltranlst", "", false}, {"pDbtb", "", false}, {"pDbchartac", "", false},
    {"pDbglgr", "", false}, {"pDbbspl", "", false}, {"pDbstkrctlst", "", false},
    {"pDbstkadjlst", "", false}, {"pDbstkmv", "", false}, {"pDbAssetlst", "", false},
    {"pDbdstmt", "", false}, {"pDbstmtage", "", true}, {"pDbdageing", "", false},
    {"pDbbankrec", "dtsQrypbankrec", false}, {"pDbwlist", "", false}, {"pDbwclist", "", false},
    {"pDbWcinvlst", "", false}, {"pDbexlimit", "", false}, {"pDbexclaimlst", "", false},
    {"pDbexpaylst", "", false}, {"pDbpvr", "", false}, {"pDbglacsum", "", false},
    {"pDbdracsum", "", false}, {"pDbsumglb", "", false}, {"pDbgrprep", "", false},
    {"pDbcostdepn", "", false}, {"pDbgainloss", "", false}, {"pDboutdrinv", "", false},
    {"pDbvalerror", "", false}, {"pDbRctsupp", "", false}, {"pDbarpgl", "", false},
    {"pDbdetsales", "", false}, {"pDbarship", "", true}, {"pDbarcninv", "", false},
    {"pDbstexpiry", "", false}, {"pDbsumacq", "", false}, {"pDbWorkcdn", "", false},
    {"pDbWorkbd", "", false}, {"pDbWork", "", false}, {"pDbrmd", "", false},
    {"pDblbl", "", false}, {"pDbfastpay", "", false}, {"pDbwchq", "dtsQrycwchq", false},
    {"pDbchqpay", "", false}, {"pDballochq", "", false}, {"pDbimpgi", "", false},
    {"pDbitem2inv", "", false}, {"pDbtrend", "", false}, {"pDbformat", "", false},
    {"pDbfinstmt", "", false}, {"pDbemp", "", false}, {"pDbexanly", "", false},
    {"pDbasscat", "", false}, {"pDbwarexp", "", false}, {"pDbasslbl", "", false},
    {"pDbassdepn", "", false}, {"pDb12ass", "", false}, {"pDbatrail", "", false},
    {"pDbsuppexp", "", false}, {"pDbsuppexp2", "", false}, {"pDbanadj", "", false},
    {"pDbGst03", "", false}, {"pDbcga", "", false}, {"pDbsbi", "", false},
    {"pDbGstsum", "", false}, {"pDbpurlist", "", false}, {"pDbGstvstat", "", false},
    {"pDbgst03ret", "", false}, {"pDbstkv", "", false}, {"pDbgltrantax", "", false},
    {"pdbGAF", "", false}, {"pDbsabydrstk", "", false}, {"pDbcsnstat", "", false},
    {"pDbCsnslst", "", true}, {"pDbCsncsr", "", false}, {"pDbGlnon", "", true},
    {"pDbbarcode", "", false},
};

// Data source names are matched ignoring case. An absent module or name gives nullptr.
db::Query* queryOf(const QueryModule* module, const QString& dataSource)
{
    if (!module) return nullptr;
    for (const QueryModule::Entry& e : module->queries()) {
        if (e.dataSource.compare(dataSource, Qt::CaseInsensitive) == 0) return e.query;
    }
    return nullptr;
}

// Accounts whose natural balance is a credit.
bool creditNatured(const QString& FinCategory)
{
    const QString c = FinCategory.trimmed();
    // The empty check matters because QString::contains of an empty string is true, which would
    // otherwise make a blank category credit-natured. "CL" is credit, "EX" is not.
    return !c.isEmpty() && QStringLiteral("_OI_IN_AD_CL_SF_").contains(c);
}

}  // namespace

TfrmRepcon::TfrmRepcon(QObject* Parent) : QObject(Parent)
{
    setObjectName(QStringLiteral("frmRepcon"));
    for (const PipelineSource& p : kPipelines) {
        const QString name = QString::fromLatin1(p.name);
        // With an empty data source the name is derived: "pDbsumsales" becomes "dtsQrysumsales"
        // and "pdbGAF" becomes "dtsQrygaf".
        const QString source = *p.dataSource ? QString::fromLatin1(p.dataSource)
                                             : QStringLiteral("dtsQry") + name.mid(3).toLower();
        db::Query* q = queryOf(p.module3 ? static_cast<QueryModule*>(dtaQry3) : static_cast<QueryModule*>(dtaQry), source);
        // A name with no matching query is left out, so the report has no pipeline of that name.
        if (!q) continue;
        // The report-control and preferences rows are read where they stand.
        std::unique_ptr<report::Pipeline> pipe;
        if (name == QLatin1String("pDbrepctrl") || name == QLatin1String("pDbprefer")) {
            pipe = std::make_unique<report::CurrentRowPipeline>(name, *q);
        } else {
            pipe = std::make_unique<report::QueryPipeline>(name, *q);
        }
        // The pipeline is registered by reference before the unique_ptr moves into owned_. The
        // move leaves the object itself where it is, so the reference stays valid for as long as
        // owned_ holds it.
        pipelines_.add(*pipe);
        owned_.push_back(std::move(pipe));
    }

    ppReport2.setPipeline(pipeline(QStringLiteral("pDbtrend")));
    // Every name in pipelines_ was added above, so dereferencing pipeline(n) finds each one.
    for (const QString& n : pipelines_.names()) ppReport2.pipelines().add(*pipeline(n));
    Series1.name = QStringLiteral("Series1");
    Series1.color = Qt::red;
    ppReport2.setChartSeries(QStringLiteral("Series1"), &Series1);
    ppReport2.setBeforeGenerate(QStringLiteral("groupHeader:ppGroup2"), [this] { ppGroupHeaderBand2BeforeGenerate(); });

    ppDesigner.setCaption(QStringLiteral("VELTA Ledgro+ Report Writer"));
}

TfrmRepcon::~TfrmRepcon() = default;

bool TrendChart(const std::function<QVariant(const QString&)>& TrendRow,
                const std::function<QVariant(const QString&)>& RepctrlRow, report::ChartSeries& Series, QString& Totals)
{
    // Only the report named "reptrend" gets a chart. Any other report leaves Series untouched and
    // returns false.
    if (RepctrlRow(QStringLiteral("reportname")).toString().trimmed() != QLatin1String("reptrend")) return false;
    Series.clear();
    const bool negate = creditNatured(TrendRow(QStringLiteral("fincategory")).toString());
    const int from = TrendRow(QStringLiteral("fiscal1")).toInt();
    const int to = TrendRow(QStringLiteral("fiscal2")).toInt();
    // Columns run from fiscal1 to fiscal2 inclusive: fiscal1 3 and fiscal2 5 read c3, c4 and c5,
    // labelled sstr3 to sstr5. If fiscal1 is above fiscal2 the series stays empty and the function
    // still returns true.
    for (int k = from; k <= to; ++k) {
        // Whole amounts: the chart reads the value as an integer.
        double v = static_cast<double>(std::llround(TrendRow(QStringLiteral("c%1").arg(k)).toDouble()));
        // Rounding happens before the sign flip, so a credit account's 1234.5 becomes -1235.
        if (negate) v = -v;
        Series.add(v, RepctrlRow(QStringLiteral("sstr%1").arg(k)).toString());
    }
    Series.color = Qt::red;
    double total = TrendRow(QStringLiteral("cbalance")).toDouble();
    if (negate) total = -total;
    // The total is taken from cbalance, not summed from the plotted columns, and is not rounded.
    Totals = QStringLiteral("Total For Period: ") + db::formatFixed(total, 2, true, 15);
    return true;
}

void TfrmRepcon::ppGroupHeaderBand2BeforeGenerate()
{
    // The rows the report stands on: the trend row of the group about to
    // print (of the rows the report reads) and the report-control row.
    const report::Pipeline* trend = ppReport2.pipeline();
    const report::Pipeline* repctrl = pipeline(QStringLiteral("pDbrepctrl"));
    // At the end of the data there is no trend row to read, so the chart and total are left as
    // they were.
    if (!trend || !repctrl || trend->eof()) return;
    auto field = [](const report::Pipeline* p) {
        return [p](const QString& name) { return p->value(name); };
    };
    if (!TrendChart(field(trend), field(repctrl), Series1, varTotals)) return;
    // The group header shows the total through its text element "varTotals".
    for (report::Band& band : ppReport2.templ().body.bands) {
        for (report::Element& e : band.elements) {
            // Every text element with that name, in every band, gets the same total.
            if (e.type == report::ElementType::Text && e.name == QLatin1String("varTotals")) e.text = varTotals;
        }
    }
}
