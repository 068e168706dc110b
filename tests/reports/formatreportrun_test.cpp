// The print and list dialog's run of a format listing and of a financial
// statement: the current format of the format browser, the template the
// statement's width picks.

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "reports/reportconfig.h"
#include "reports/reportrun.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

namespace {

class FormatReportRun : public CompanyFixture {};

}  // namespace

TEST_F(FormatReportRun, RunsTheCurrentFormatAndTakesTheStatementsTemplate)
{
    Settings[slot::ScratchName1 + 9] = QStringLiteral("nc00f9.dat");
    sql("insert into glac (glcode, glname, gltype) values ('01000', 'Cash', 'BS')");
    sql("insert into gledger (glrecno, trandate, debit, credit) values ((select record from glac where glcode='01000'), '2024-03-01', 100, 0)");
    sql("insert into glformat (formname, formcontent) values ('A', :t)", {{"t", "1:CYM 2:CCM 3:CLM\r\n@contents\r\n01000 @d"}});
    const int format = scalar("select record from glformat where formname='A'").toInt();
    dtaQry3->qryGlformat.close();
    dtaQry3->qryGlformat.open();

    struct Case {
        int tag;
        const char* query;
        const char* templateName;  // chosen by the run; empty keeps the configured one
        const char* formatField;  // the format's record in the query's rows
    };
    const Case cases[] = {
        {2008530, "qryFormat", "", "record"},
        {2008535, "qryFinstmt", "repfins2.rtm", "glformrecno"},
    };
    for (const Case& k : cases) {
        ReportContext context;
        context.formName = "A";
        ReportConfig config = *ReportConfigFor(k.tag, context);
        ReportCriteria c;
        c.tag = k.tag;
        c.date1 = c.date2 = QDate(2024, 3, 31);
        db::Query& q = k.tag == 2008530 ? dtaQry->qryFormat : dtaQry->qryFinstmt;
        const QString configured = q.sqlText();
        const QString configuredTemplate = config.templateName;
        const BranchResult r = BuildReportData(config, c, q);
        ASSERT_TRUE(r.ok) << k.query;
        EXPECT_EQ(r.templateName, k.templateName);
        EXPECT_EQ(config.templateName, configuredTemplate);
        EXPECT_EQ(q.fieldByName(k.formatField).asInteger(), format);
        q.close();
        q.setSqlText(configured);
    }
    dtaQry3->qryGlformat.close();
}
