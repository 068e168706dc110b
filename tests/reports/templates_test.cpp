// The shipped templates: each renders over its report's rows on the fixture
// company, and names no field or pipeline its report does not supply.

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "platform/report/template.h"
#include "database/referencetables.h"
#include "reports/criteriaconfig.h"
#include "reports/reportconfig.h"
#include "reports/forms/frmrepdlgr.h"
#include "reports/forms/frmreports.h"
#include "tests/reports/reportfixture.h"
#include "platform/ui/widgets/edits.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every field element and condition of a report definition with the pipeline
// it reads (empty: the body's own), sub-reports included.
void collectFields(const report::ReportDef& def, const QString& own, QVector<QPair<QString, QString>>& out)
{
    // Conditions read fields as elements do.
    const auto conditionFields = [&](const report::Condition& c) {
        // A field named in a condition without a pipeline is attributed to the definition's own
        // pipeline.
        for (const auto& [pipe, field] : c.fields()) out.append({pipe.isEmpty() ? own : pipe, field});
    };
    // New-page conditions of groups are gathered before those of the bands.
    for (const report::Group& g : def.groups) conditionFields(g.newPageCondition);
    for (const report::Band& b : def.bands) {
        conditionFields(b.condition);
        for (const report::Element& e : b.elements) {
            conditionFields(e.condition);
            // A sub-report's fields are attributed to the pipeline its element names, not to the
            // parent's. The element itself is then skipped, so it is never read as a field.
            if (e.type == report::ElementType::SubReport && e.sub) {
                collectFields(*e.sub, e.pipeline, out);
                continue;
            }
            // Only Field and Calc elements, and images bound to a field, read data; labels and
            // unbound images add nothing.
            if (e.type == report::ElementType::Field || e.type == report::ElementType::Calc ||
                (e.type == report::ElementType::Image && !e.field.isEmpty())) {
                // A Field or Calc element with no field name is skipped rather than recorded as an
                // empty name.
                if (e.field.isEmpty()) continue;
                out.append({e.pipeline.isEmpty() ? own : e.pipeline, e.field});
            }
        }
    }
    // Group break fields are always read from the definition's own pipeline.
    for (const report::Group& g : def.groups) out.append({own, g.field});
}

// Fixture for running the reports, rendering their templates and checking each field a template
// names against the pipelines it reads.
class Templates : public ReportFixture {
protected:
    // Runs the report of Tag to the screen with Setup applied to the
    // dialog; returns the problems the preview found in its template.
    template <class Form>
    QStringList runAndLintIn(int tag, const std::function<void(Form&)>& setup = {})
    {
        // Problems from the preview hook collect here; an empty list on return means the run
        // previewed, every field resolved and at least one page printed.
        QStringList problems;
        bool previewed = false;
        // The previewer is installed before the form runs, so the report the OK click produces is
        // linted and printed to text instead of being shown.
        report::setPreviewer([&](report::Report& r) {
            previewed = true;
            // Only a report whose main pipeline is a QueryPipeline can have its fields looked up;
            // anything else is reported as a problem.
            auto* main = dynamic_cast<report::QueryPipeline*>(r.pipeline());
            if (!main) {
                problems << "no query pipeline";
                return;
            }
            QVector<QPair<QString, QString>> fields;
            // Seeding with the main pipeline's name makes fields without a pipeline resolve to it.
            collectFields(r.templ().body, main->name(), fields);
            // A report left to stream its rows: its fields are those of its statement.
            const bool wasOpen = main->query().active();
            // The statement is opened only to expose its fields and is closed again after the
            // check, so the report prints from the state it was handed.
            if (!wasOpen) main->query().open();
            for (const auto& [pipe, field] : fields) {
                db::DataSet* source = nullptr;
                // The main pipeline is matched without regard to case, and four other names map to
                // fixed data-module queries. Any other pipeline name is recorded as a problem.
                if (pipe.compare(main->name(), Qt::CaseInsensitive) == 0) source = &main->query();
                else if (pipe == "pDbrepctrl") source = &dtaQry3->qryRepctrl;
                else if (pipe == "pDbGstsum") source = &dtaQry->qryGstsum;
                else if (pipe == "pDbprefer") source = &dtaQry3->qryPrefer;
                else if (pipe == "pDbstmtage") source = &dtaQry3->qryStmtage;
                if (!source) problems << "pipeline " + pipe;
                else if (!source->findField(field)) problems << pipe + "." + field;
            }
            if (!wasOpen) main->query().close();
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            report::TextDevice device(out);
            const report::RunResult result = r.printTo(device);
            // Rendering to the text device must produce at least one page.
            if (result.pages < 1) problems << "no page";
            // Keeps the rendered text of the last preview for tests that inspect it.
            lastText_ = QString::fromUtf8(out.data());
        });
        // Opened ahead of the run so a template naming pDbstmtage finds an active query.
        if (!dtaQry3->qryStmtage.active()) dtaQry3->qryStmtage.open();
        auto f = std::make_unique<Form>(tag);
        f->show();
        // Lets the shown form settle before the setup changes its controls.
        QApplication::processEvents();
        if (setup) setup(*f);
        // Cleared so a failed run reports only its own messages.
        prompter_.clear();
        f->cmdOKClick();
        // With no preview, the dialog's messages, joined by "/", explain why nothing printed.
        if (!previewed) problems << "not printed: " + prompter_.messages().join("/");
        f->reject();
        return problems;
    }
    // Shorthand for the print dialog form.
    QStringList runAndLint(int tag, const std::function<void(TfrmReports&)>& setup = {}) { return runAndLintIn<TfrmReports>(tag, setup); }
};

}  // namespace

TEST_F(Templates, EveryShippedTemplateIsValidJson)
{
    const QDir shipped(QStringLiteral(LEDGRO_SOURCE_DIR "/templates"));
    const QStringList files = shipped.entryList({"*.rtm"}, QDir::Files);
    // Guards the loop below, which would pass on an empty directory.
    ASSERT_FALSE(files.isEmpty());
    QSet<QString> names;
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_NO_THROW(report::loadTemplateFile(shipped.filePath(f)));
        // One file per name, whatever the letter case.
        EXPECT_FALSE(names.contains(f.toLower()));
        names.insert(f.toLower());
    }
}

// Every template the two dialogs name at their first show ships (names
// matched without case).
TEST_F(Templates, EveryConfiguredTemplateShips)
{
    QSet<QString> shipped;
    for (const QString& f : QDir(QStringLiteral(LEDGRO_SOURCE_DIR "/templates")).entryList({"*.rtm"}, QDir::Files))
        shipped.insert(f.toLower());
    // Each tag is resolved with a default context, and a tag without a config fails the test.
    for (int tag : ReportTags()) {
        const auto c = ReportConfigFor(tag, ReportContext{});
        ASSERT_TRUE(c.has_value());
        EXPECT_TRUE(shipped.contains(c->templateName.toLower())) << tag << " " << c->templateName.toStdString();
    }
    for (int tag : CriteriaTags()) {
        const auto c = CriteriaConfigFor(tag);
        ASSERT_TRUE(c.has_value());
        EXPECT_TRUE(shipped.contains(c->templateName.toLower())) << tag << " " << c->templateName.toStdString();
    }
}

// The report list and the shipped templates: every template a dialog uses
// ships and has its row; every shipped template has its row but the cheque
// layout (each bank's is copied from it) and the engine's sample; the rows
// without a template of their own are the ones the README names.
TEST_F(Templates, ReportListAndShippedTemplatesAgree)
{
    // Both sets hold upper-cased names, so file names and list rows compare without regard to
    // case.
    QSet<QString> shipped, listed;
    for (const QString& f : QDir(QStringLiteral(LEDGRO_SOURCE_DIR "/templates")).entryList({"*.rtm"}, QDir::Files))
        shipped.insert(f.toUpper());
    // Column 1 of each seed row holds the template file name.
    for (const QVariantList& row : ReportListSeed().rows) listed.insert(row.at(1).toString().toUpper());

    QSet<QString> used;
    for (int tag : ReportTags()) used.insert(ReportConfigFor(tag, ReportContext{})->templateName.toUpper());
    for (int tag : CriteriaTags()) used.insert(CriteriaConfigFor(tag)->templateName.toUpper());
    // Chosen by their runs and windows rather than configured.
    for (const char* f : {"REPBSPL.RTM", "REPBSPL2.RTM", "REPFINST.RTM", "REPFINS2.RTM", "REPDAGEM.RTM", "REPPVR.RTM", "REPRCT.RTM",
                          "REPJV.RTM", "REPCSNCS.RTM"})
        used.insert(QString::fromLatin1(f));
    // Each template in use must both ship and have a row in the list.
    for (const QString& t : used) {
        EXPECT_TRUE(shipped.contains(t)) << t.toStdString();
        EXPECT_TRUE(listed.contains(t)) << t.toStdString();
    }
    // Shipped minus listed must be exactly these two, so any other unlisted template fails.
    EXPECT_EQ(shipped - listed, (QSet<QString>{"CHQBANK.RTM", "REPSAMPLE.RTM"}));
    const QSet<QString> withoutTemplate{"REPANADJ.RTM", "REPCLIST.RTM", "REPCOSTD.RTM", "REPEXANL.RTM", "REPEXPYL.RTM", "REPGLTL2.RTM",
                                        "REPGST03.RTM", "REPINVS.RTM",  "REPLA.RTM",    "REPOPR.RTM",   "REPPCVR.RTM",  "REPSADD.RTM",
                                        "REPSBI.RTM",   "REPSTLS2.RTM", "REPSTRCT.RTM", "REPSUMAC.RTM", "REPSUMAI.RTM", "REPSUMR.RTM",
                                        "REPSUPEX.RTM", "REPWCIVL.RTM", "REPWORK.RTM"};
    // Listed minus shipped must equal this set exactly. Adding a row without a file, or shipping
    // one of these files, changes the difference and fails the test.
    EXPECT_EQ(listed - shipped, withoutTemplate);
}

TEST_F(Templates, PrintDialogReportsRenderAndNameOnlyTheirFields)
{
    Settings[slot::ModeWord] = QStringLiteral("DI");
    // Sales record 1 is moved into batch B1, so reports that group by batch have a batch to print.
    sql("insert into batch (batchid, description, module) values ('B1', 'March', 'DI')");
    sql("update sales set batchrecno=(select record from batch where batchid='B1') where record=1");
    sql("insert into price (arprecno, stkrecno, arpsprecno, startdate, enddate, price) values ((select record from ardata where arpcode='ABC'), "
        "(select record from stokdat where code='PEN'), (select record from sp where code='S1'), '2024-01-01', '2024-12-31', 1.80)");
    sql("insert into userlog (userrecno, datetime, module, action, remarks) values (:u, '2024-03-05 10:00:00', 'Test', 'ADD', 'x')",
        {{"u", CurrentUserRecNo}});
    sql("insert into wcbill (record, invno, date, arprecno, netamt) values (1, 'WC001', '2024-03-05', 1, 10)");
    sql("insert into wcbill2 (salerecno, stkrecno, maindesc, qty, unitp, total) values (1, 1, 'Repair', 1, 10, 10)");
    sql("insert into expay (record, tranno, trandate, payee, amt) values (1, 'EP001', '2024-03-05', 'Aminah', 10)");
    sql("insert into expay2 (gltranrecno, glrecno, \"desc\", debit, credit) values (1, -1, 'Travel', 10, 0)");
    struct Case {
        int tag;
        std::function<void(TfrmReports&)> setup;
    };
    // Clicks the summary box, flipping it from whatever state the dialog opened in.
    auto detailed = [](TfrmReports& f) { f.chkSummary->click(); };
    // Returns a setup that fills the starting and ending codes. a and b point at string literals,
    // which outlive the cases.
    auto range = [](const char* a, const char* b) {
        return [a, b](TfrmReports& f) {
            f.edtStarting->setText(a);
            f.edtEnding->setText(b);
        };
    };
    // A tag listed twice is run once with the default switches and once with the setup applied.
    const Case cases[] = {
        {1000975, {}},
        {1000975, detailed},
        {1000945, range("INV001", "INV002")},
        {4000050, {}},
        {4000055, {}},
        {4001105, {}},
        {4001125, {}},
        {4000000, {}},
        {4000000, detailed},
        {4000005, detailed},
        {4000020, {}},
        {6000015, {}},
        {4000045, [](TfrmReports& f) { f.rdbOrder[1]->setChecked(true); }},
        {1000580, {}},
        {2012040, {}},
        {2012045, {}},
        {2022040, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        // An empty list means the report previewed, named only fields its pipelines supply, and
        // printed a page.
        EXPECT_EQ(runAndLint(k.tag, k.setup), QStringList());
    }
}

TEST_F(Templates, CriteriaDialogReportsRenderAndNameOnlyTheirFields)
{
    for (int i = 3; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
    // Dated 40 days before today, so it falls inside the whole-year range used below.
    sql("insert into arledger (arprecno, trantype, trandate, invref, ref, ckoref, debit, discamt) values "
        "((select record from ardata where arpcode='ABC'), 'INV', :d, 'I1', 'I1', '', 100, 0)",
        {{"d", QDate::currentDate().addDays(-40)}});
    sql("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS')");
    sql("update ardata set arpgstdate='2024-01-01', arpgstno='G1' where arpcode='ABC'");
    sql("insert into stokmove (stkrecno, trandate, ref, qty, unitamt, netamt, isin, trantype) values "
        "((select record from stokdat where code='PEN'), :d, 'R1', 5, 2, 10, True, 'X')",
        {{"d", QDate::currentDate().addDays(-3)}});
    sql("insert into gledger (glrecno, trandate, debit, credit) values ((select record from glac where glcode='1000'), :d, 10, 0)",
        {{"d", QDate::currentDate()}});
    // One year back to today covers every dated row above: 40, 3 and 0 days old.
    auto wholeYear = [](TfrmRepdlgr& f) {
        f.datStarting->setDate(QDate::currentDate().addYears(-1));
        f.datEnding->setDate(QDate::currentDate());
    };
    // Sets only the starting date; the ending date keeps the dialog's default.
    auto asAtToday = [](TfrmRepdlgr& f) { f.datStarting->setDate(QDate::currentDate()); };
    // The whole year again, with the bydays box flipped from its default.
    auto byMonths = [&](TfrmRepdlgr& f) {
        wholeYear(f);
        f.chkBydays->click();
    };
    // Cases with an empty setup run on the dialog's defaults.
    const std::vector<std::pair<int, std::function<void(TfrmRepdlgr&)>>> cases = {
        {4000070, wholeYear}, {4000075, wholeYear}, {4000075, byMonths}, {4000065, wholeYear}, {4001010, wholeYear}, {4001005, {}},
        {4001085, asAtToday}, {4001095, asAtToday}, {4000085, {}}, {4001215, {}}, {4001180, {}},
        {4000080, [](TfrmRepdlgr& f) { f.spnRemindamt->setValue(30); }},
        {4001040, wholeYear}, {4001190, wholeYear},
    };
    for (const auto& [tag, setup] : cases) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(runAndLintIn<TfrmRepdlgr>(tag, setup), QStringList());
    }
}

// Every shipped template names only fields of the statements its pipelines
// read: a template's pipeline "pDbX" reads the data module's "qryX" (the
// documents' "pDbOPR" the document query); reports whose statement is made
// at run time are checked by running them above.
TEST_F(Templates, EveryTemplateNamesOnlyFieldsOfItsPipelines)
{
    // The GST transaction lists print a work table of their own, with the
    // batch ID in a column the designed statement lacks, and the cheque
    // prints an in-memory list; their runs are printed through the text
    // device with the GST analysis and cheque window tests.
    const QStringList builtAtRun = {"repdlgr.rtm", "repdaged.rtm", "repdagem.rtm", "repdstmt.rtm", "repsample.rtm",
                                    "reppurls.rtm", "reptwotx.rtm", "chqbank.rtm"};
    // pDbOPR maps to qrySales whatever its case. Any other name drops its three-letter prefix, so
    // "pDbPrefer" becomes "qryPrefer", and is looked up in dtaQry and then dtaQry3, giving null if
    // neither has it.
    auto queryFor = [](const QString& pipeline) -> db::Query* {
        if (pipeline.compare("pDbOPR", Qt::CaseInsensitive) == 0) return &dtaQry->qrySales;
        const QString name = "qry" + pipeline.mid(3);
        if (db::Query* q = dtaQry->FindQuery(name)) return q;
        return dtaQry3->FindQuery(name);
    };
    const QDir shipped(QStringLiteral(LEDGRO_SOURCE_DIR "/templates"));
    int checked = 0;
    for (const QString& file : shipped.entryList({"*.rtm"}, QDir::Files)) {
        // The skip list is lower-case, so file names are lowered before the lookup.
        if (builtAtRun.contains(file.toLower())) continue;
        SCOPED_TRACE(file.toStdString());
        const report::Template t = report::loadTemplateFile(shipped.filePath(file));
        QVector<QPair<QString, QString>> fields;
        // The template body's declared pipeline is the one unnamed fields resolve to.
        collectFields(t.body, t.body.pipeline, fields);
        for (const auto& [pipe, field] : fields) {
            db::Query* q = queryFor(pipe);
            // An unknown pipeline ends the whole test at the first template that names it.
            ASSERT_NE(q, nullptr) << pipe.toStdString();
            if (!q->active()) {
                // Parameters are cleared so the statement opens without criteria left from an
                // earlier run, only to expose its fields.
                for (int i = 0; i < q->paramCount(); ++i) q->param(i).clear();
                q->open();
            }
            EXPECT_NE(q->findField(field), nullptr) << (pipe + "." + field).toStdString();
        }
        ++checked;
    }
    // More than 40 templates must actually have been checked, so a skip list that grows too broad
    // fails.
    EXPECT_GT(checked, 40);
}

// Every report of both dialogs, with each of its switches turned in turn,
// runs on the fixture without an error: a statement its template cannot
// print, a field its run does not make.
TEST_F(Templates, EveryReportOfBothDialogsRunsWithEverySwitch)
{
    // Scratch slots 3 through 9 get names, from "nc0013.dat" to "nc0019.dat".
    for (int i = 3; i < 10; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
    Settings[slot::ModeWord] = QStringLiteral("DI");
    // This previewer only counts and prints to a discarded buffer; errors are judged from the
    // prompter's messages.
    report::setPreviewer([this](report::Report& r) {
        ++previews_;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        report::TextDevice device(out);
        r.printTo(device);
    });
    // Keeps only Error-kind messages, prefixed with the tag and variant, then clears the prompter
    // so the next run starts empty.
    auto errors = [&](int tag, const QString& variant) {
        QStringList out;
        for (const auto& rec : prompter_.records())
            if (rec.message.kind == ui::MessageKind::Error) out << QString::number(tag) + " " + variant + ": " + rec.message.text;
        prompter_.clear();
        return out;
    };
    QStringList problems;
    int runs = 0;
    for (int tag : ReportTags()) {
        const auto c = ReportConfigFor(tag, ReportContext{});
        // The empty string is the default run; each switch the config shows adds one run with that
        // box clicked.
        QStringList variants{QString()};
        if (c->summary.shown) variants << "summary";
        if (c->taxformat.shown) variants << "taxformat";
        if (c->simple.shown) variants << "simple";
        for (const QString& v : variants) {
            auto f = std::make_unique<TfrmReports>(tag);
            f->show();
            QApplication::processEvents();
            // Dates are set only where the dialog shows them, spanning the whole of 2024.
            if (f->datStarting->isVisible()) f->datStarting->setDate(QDate(2024, 1, 1));
            if (f->datEnding->isVisible()) f->datEnding->setDate(QDate(2024, 12, 31));
            if (v == "summary") f->chkSummary->click();
            if (v == "taxformat") f->chkTaxformat->click();
            if (v == "simple") f->chkSimple->click();
            prompter_.clear();
            f->cmdOKClick();
            ++runs;
            problems << errors(tag, v);
            f->reject();
        }
    }
    for (int tag : CriteriaTags()) {
        for (const QString& v : {QString(), QStringLiteral("zero"), QStringLiteral("unpaid"), QStringLiteral("orderbyinv"),
                                 QStringLiteral("summary"), QStringLiteral("bydays")}) {
            auto f = std::make_unique<TfrmRepdlgr>(tag);
            f->show();
            QApplication::processEvents();
            // Picks the box for the variant; the default variant gets null and runs unchanged.
            QCheckBox* box = v == "zero" ? f->chkZero : v == "unpaid" ? f->chkUnpaid : v == "orderbyinv" ? f->chkOrderbyinv
                             : v == "summary" ? f->chkSummary : v == "bydays" ? f->chkBydays : nullptr;
            // A variant whose box this dialog hides is skipped and not counted as a run.
            if (box && !box->isVisible()) continue;
            if (f->datStarting->isVisible()) f->datStarting->setDate(QDate(2024, 1, 1));
            if (f->datEnding->isVisible()) f->datEnding->setDate(QDate(2024, 12, 31));
            if (box) box->click();
            prompter_.clear();
            f->cmdOKClick();
            ++runs;
            problems << errors(tag, v);
            f->reject();
        }
    }
    // Guards against the loops running far fewer dialogs than the tag lists hold.
    EXPECT_GT(runs, 100);
    // Those with rows on the fixture print; the others find no data.
    EXPECT_GE(previews_, 30);
    // Any error message from any run fails the test, each listed with its tag and variant.
    EXPECT_EQ(problems, QStringList());
}
