// The code tables behind the browser and the small code forms: the table of
// each browser Tag, deletes in one transaction, and the checks and saves of
// salesmen, categories and the area-form tables.

#include "masters/codetables.h"
#include "masters/chart.h"
#include "platform/db/textfit.h"
#include "services/saveoutcome.h"
#include "core/modulecodes.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Fixture for the tests that write rows: each test starts from a fresh company with user logging
// switched on, so adds, changes and deletes can be checked by the userlog rows they leave.
class CodeTableRows : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Set before any test body runs, so every save and delete below runs with user logging on
        // and the log-row counts can be expected as 1 or 0.
        Settings[slot::LogUser] = true;
    }
    // Counts userlog rows whose module and remarks both match exactly; the tests pass the action
    // as module and the row's code as remarks, e.g. logRows("Delete Debtor", "D1") expects 1 after
    // D1 is deleted.
    int logRows(const QString& module, const QString& remarks)
    {
        return scalar(QStringLiteral("select count(*) from userlog where module=:m and remarks=:r"),
                      {{"m", module}, {"r", remarks}})
            .toInt();
    }
};

TEST(CodeTableInfo, EachTagChoosesItsTableCaptionColumnsAndRights)
{
    // One expected entry of the tag table: the four rights codes, the first column header, the log
    // module of a delete and the column count; a display code of 0 expects the tag to carry no
    // display right, as for stock categories and GL types.
    struct Case {
        int tag;
        const char *table, *caption, *form;
        int add, change, display, del;
        const char *firstHeader, *logModule;
        int columns;
    };
    const Case cases[] = {
        {mod::ManageSalesmenData, "sp", "Manage Salesmen", "TfrmSpdet", mod::AddSalesmenData, mod::ChangeSalesmenData, mod::DisplaySalesmenData, mod::DeleteSalesmenData, "Code", "Delete Salesman", 2},
        {mod::ManageBusinessTypes, "arptype", "Manage Business Types", "TfrmAreadet", mod::AddBusinessTypes, mod::ChangeBusinessTypes, mod::DisplayBusinessTypes, mod::DeleteBusinessTypes, "Code", "Delete Business Type", 2},
        {mod::ManagePaymentTypes, "paytype", "Manage Payment Types", "TfrmAreadet", mod::AddPaymentTypes, mod::ChangePaymentTypes, mod::DisplayPaymentTypes, mod::DeletePaymentTypes, "Code", "Delete Payment Type", 2},
        {mod::ManageIndustryCodes, "indcode", "Manage Industry Codes", "TfrmAreadet", mod::AddIndustryCodes, mod::ChangeIndustryCodes, mod::DisplayLocations, mod::DeleteIndustryCodes, "Code", "Delete Industry Code", 2},
        {mod::ManageLocations, "area", "Manage Locations", "TfrmAreadet", mod::AddLocations, mod::ChangeLocations, mod::DisplayLocations, mod::DeleteLocations, "Code", "Delete Location", 2},
        {mod::ManageDebtors, "ardata", "Manage Debtors", "TfrmArpcode", mod::AddDebtors, mod::ChangeDebtors, mod::DisplayDebtors, mod::DeleteDebtors, "Code", "Delete Debtor", 6},
        {mod::ManageCreditors, "apdata", "Manage Creditors", "TfrmArpcode", mod::AddCreditors, mod::ChangeCreditors, mod::DisplayCreditors, mod::DeleteCreditors, "Code", "Delete Creditor", 2},
        {mod::ManageStockCategories, "stokcat", "Manage Stock Categories", "TfrmSpdet", mod::AddStockCategories, mod::ChangeStockCategories, 0, mod::DeleteStockCategories, "Code", "Delete Stock Category", 2},
        {mod::ManageStockData, "stokdat", "Manage Stock Data", "TfrmStockdet", mod::AddStockData, mod::ChangeStockData, mod::DisplayStockData, mod::DeleteStockData, "Code", "Delete Stock", 4},
        {mod::ManageGLTransactionTypes, "gltype", "Manage GL Transaction Types", "TfrmGltypedet", mod::AddGLTransactionTypes, mod::ChangeGLTransactionTypes, 0, mod::DeleteGLTransactionTypes, "Number", "Delete GL Transaction Type", 4},
        {mod::ManageTaxCodes, "taxcode", "Manage Tax Codes", "TfrmTaxdet", mod::AddTaxCodes, mod::ChangeTaxCodes, mod::DisplayTaxCodes, mod::DeleteTaxCodes, "Type", "Delete Tax Code", 3},
    };
    // Exactly 11 tables, one for each case below, so a table added without its case fails here.
    ASSERT_EQ(CodeTables().size(), 11);
    for (const Case& c : cases) {
        const CodeTableInfo* i = CodeTableForTag(c.tag);
        // Streaming the tag makes a failure name the case, since the cases are otherwise alike.
        ASSERT_NE(i, nullptr) << c.tag;
        EXPECT_EQ(i->table, QString::fromLatin1(c.table));
        EXPECT_EQ(i->caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(i->detailForm, QString::fromLatin1(c.form));
        EXPECT_EQ(i->addCode, c.add);
        EXPECT_EQ(i->changeCode, c.change);
        EXPECT_EQ(i->displayCode, c.display) << c.tag;
        EXPECT_EQ(i->deleteCode, c.del);
        // headers.value(0) yields an empty string when headers is empty, so a table with no
        // headers fails this comparison instead of reading past the list.
        EXPECT_EQ(i->headers.value(0), QString::fromLatin1(c.firstHeader));
        // Columns and headers must both match the case's count, e.g. 6 for debtors and 3 for tax
        // codes, so each column has one header.
        EXPECT_EQ(i->columns.size(), c.columns) << c.tag;
        EXPECT_EQ(i->headers.size(), c.columns) << c.tag;
        EXPECT_EQ(DeleteLogModule(*i), QString::fromLatin1(c.logModule));
        // Only stock data may have an add-from code; every other tag must leave it 0.
        EXPECT_EQ(i->addFromCode != 0, c.tag == mod::ManageStockData);
    }
    EXPECT_EQ(CodeTableForTag(mod::ManageStockData)->addFromCode, mod::AddFromStockData);
    EXPECT_EQ(CodeTableForTag(mod::ManageStockData)->searchCode, mod::SearchStockCodes);
    // An unknown tag gives nullptr, so a caller must check the result before dereferencing it.
    EXPECT_EQ(CodeTableForTag(1234), nullptr);
    EXPECT_EQ(InUseMessage(*CodeTableForTag(mod::ManageSalesmenData)),
              QStringLiteral("This salesman code cannot be deleted currently because it is being used"));
    EXPECT_EQ(DeleteQuestion(*CodeTableForTag(mod::ManageDebtors)), QStringLiteral("Are you sure you want to delete this debtor's data?"));
}

TEST_F(CodeTableRows, DeletingADebtorTakesItsShippingAddressesAndLogsTheCode)
{
    sql("insert into ardata (arpcode, arpname) values ('D1', 'One')");
    sql("insert into ardata (arpcode, arpname) values ('D2', 'Two')");
    // The record column is the key that DeleteCodeTableRow takes, not the code.
    const int d1 = scalar("select record from ardata where arpcode='D1'").toInt();
    const int d2 = scalar("select record from ardata where arpcode='D2'").toInt();
    // The named value :a is bound once and used by two rows, giving D1 two addresses and D2 one.
    sql("insert into arship (arprecno, shipcode) values (:a, 'A'), (:a, 'B'), (:b, 'C')", {{"a", d1}, {"b", d2}});

    // Deleting D1 must remove both of its addresses, keep D2's one, and log the code 'D1' rather
    // than the record number.
    ASSERT_TRUE(DeleteCodeTableRow(*CodeTableForTag(mod::ManageDebtors), d1).saved());
    EXPECT_EQ(count("ardata"), 1);
    EXPECT_EQ(scalar("select count(*) from arship where arprecno=:a", {{"a", d1}}).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from arship where arprecno=:b", {{"b", d2}}).toInt(), 1);
    EXPECT_EQ(logRows("Delete Debtor", "D1"), 1);
}

// The delete of the row, its addresses and its log row succeed or fail together: when the address
// delete aborts, the debtor and its address stay and no log row is written.
TEST_F(CodeTableRows, AFailedDeleteKeepsRowAddressesAndLog)
{
    sql("insert into ardata (arpcode, arpname) values ('D1', 'One')");
    const int d1 = scalar("select record from ardata where arpcode='D1'").toInt();
    sql("insert into arship (arprecno, shipcode) values (:a, 'A')", {{"a", d1}});
    // SQLite's raise(abort, ...) stops the delete statement with that text, which the test expects
    // to come back as the SaveResult message.
    native("create trigger failship before delete on arship begin select raise(abort, 'disk full'); end");

    const SaveResult failed = DeleteCodeTableRow(*CodeTableForTag(mod::ManageDebtors), d1);
    EXPECT_EQ(failed.outcome, SaveOutcome::Failed);
    EXPECT_EQ(failed.message, "disk full");
    EXPECT_EQ(count("ardata"), 1);
    EXPECT_EQ(count("arship"), 1);
    EXPECT_EQ(logRows("Delete Debtor", "D1"), 0);
}

// A GL type's delete is logged under its source document 'ZZ', not its number '9'.
TEST_F(CodeTableRows, DeletingAGLTypeLogsItsSourceDocumentAndACreditorTouchesNothingElse)
{
    sql("insert into gltype (typeno, desc, srcdoc, shortcode) values ('9', 'Test', 'ZZ', 'TT')");
    const int rec = scalar("select record from gltype where typeno='9'").toInt();
    ASSERT_TRUE(DeleteCodeTableRow(*CodeTableForTag(mod::ManageGLTransactionTypes), rec).saved());
    EXPECT_EQ(logRows("Delete GL Transaction Type", "ZZ"), 1);

    sql("insert into apdata (arpcode, arpname) values ('C1', 'Cred')");
    const int c1 = scalar("select record from apdata where arpcode='C1'").toInt();
    // The address row carries the creditor's record number; the creditor's delete must leave it,
    // since only debtors take their shipping addresses with them.
    sql("insert into arship (arprecno, shipcode) values (:a, 'A')", {{"a", c1}});
    ASSERT_TRUE(DeleteCodeTableRow(*CodeTableForTag(mod::ManageCreditors), c1).saved());
    EXPECT_EQ(count("arship"), 1);
}

TEST_F(CodeTableRows, CommissionRateRange)
{
    // 100 is accepted, so the upper bound is inclusive, and an empty rate is accepted too; above
    // 100 and below 0 each get their own message.
    EXPECT_EQ(CheckCommissionRate("100"), QString());
    EXPECT_EQ(CheckCommissionRate(""), QString());
    EXPECT_EQ(CheckCommissionRate("100.01"), QStringLiteral("Commission rate cannot be more than 100.00%"));
    EXPECT_EQ(CheckCommissionRate("-0.5"), QStringLiteral("Commission rate cannot be negative"));
}

TEST_F(CodeTableRows, SalesmanSaveAddsThenChangesWithItsLogRows)
{
    // Fields in order are the record (0 for a new row), code, name, commission rate and a record
    // used by business types (see the business type save below).
    CodeRow row{0, "NORTH", "North team", 12.5, 0};
    const int rec = SaveCodeRow(CodeKind::Salesman, row);
    // A new row's save returns its record, which must be positive.
    ASSERT_GT(rec, 0);
    EXPECT_DOUBLE_EQ(scalar("select commrate from sp where record=:r", {{"r", rec}}).toDouble(), 12.5);
    EXPECT_EQ(logRows("Add Salesman Data", "NORTH"), 1);

    // Its own code is no duplicate while changing; another salesman's is.
    sql("insert into sp (code, name) values ('SOUTH', 'South')");
    // The third argument is the record being edited; it is left out of the duplicate search, so a
    // row's own code passes while it is changed, but with 0 (a new row) the same code is a
    // duplicate.
    EXPECT_EQ(CheckCodeRowCode(CodeKind::Salesman, "NORTH", rec), QString());
    EXPECT_EQ(CheckCodeRowCode(CodeKind::Salesman, "SOUTH", rec), QStringLiteral("Duplicate code found"));
    EXPECT_EQ(CheckCodeRowCode(CodeKind::Salesman, "NORTH", 0), QStringLiteral("Duplicate code found"));
    // A code of one space is blank, so the code is trimmed before the blank check.
    EXPECT_EQ(CheckCodeRowCode(CodeKind::Salesman, " ", 0), QStringLiteral("Code cannot be blank"));

    row.record = rec;
    row.name = "Northern";
    row.commrate = 0;
    // With a record set the save changes that row and returns the same record, and a commission
    // rate of 0 is accepted.
    EXPECT_EQ(SaveCodeRow(CodeKind::Salesman, row), rec);
    EXPECT_EQ(scalar("select name from sp where record=:r", {{"r", rec}}).toString(), QStringLiteral("Northern"));
    EXPECT_EQ(logRows("Change Salesman Data", "NORTH"), 1);
}

TEST_F(CodeTableRows, AFailedSaveKeepsTableAndLog)
{
    native("create trigger failsp before insert on stokcat begin select raise(abort, 'locked'); end");
    // A failed save returns 0, and neither the category nor its log row is written.
    EXPECT_EQ(SaveCodeRow(CodeKind::StockCategory, CodeRow{0, "HW", "Hardware", 0, 0}), 0);
    EXPECT_EQ(count("stokcat"), 0);
    EXPECT_EQ(logRows("Add Stock Category Data", "HW"), 0);
}

// A record form's Save refuses a text longer than its field in the form's
// tables (the guard DetailForm::save holds): whether the save routine writes
// the row itself or by a statement, it is refused naming the field, said as
// a warning on its own, and nothing of it (nor its log row) is written.
// Without the guard the same save keeps what fits, as automatic writes do.
TEST_F(CodeTableRows, AUserSaveOfATextTooLongForItsFieldIsRefusedNamingItAndWritesNothing)
{
    // 60 characters against a name field that, by the expected message, keeps 50.
    const QString name60 = QString(60, QLatin1Char('N'));
    struct Case {
        const char* name;
        const char* table;
        // Each case reaches the database by a different path and reports its result as a
        // SaveResult.
        std::function<SaveResult()> save;
        const char* logModule;
    };
    const std::vector<Case> cases = {
        {"a salesman, written as a row", "sp",
         [&] {
             SaveResult outcome;
             // The record SaveCodeRow returns is ignored here; the outcome is read through the
             // pointer in the last argument.
             SaveCodeRow(CodeKind::Salesman, CodeRow{0, "LONG", name60, 0, 0}, {}, &outcome);
             return outcome;
         },
         "Add Salesman Data"},
        {"a GL code, written by a statement", "glac",
         [&] {
             GlCodeData gl;
             gl.glcode = QStringLiteral("LONG");
             gl.glname = name60;
             // SaveGlCode reports a failure by throwing; SaveResultOf turns the current exception
             // into a SaveResult, and a default SaveResult counts as saved, as the unguarded save
             // below expects.
             try {
                 SaveGlCode(gl);
                 return SaveResult{};
             } catch (...) {
                 return SaveResultOf(std::current_exception(), QStringLiteral("SaveGlCode"));
             }
         },
         "Add GL Code"},
    };
    const QString field = QStringLiteral("The text for \"%1\" has 60 characters; the field keeps 50.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromLatin1(c.table);
        // glac names its columns glcode and glname, sp names them code and name.
        const QString codeField = table == QLatin1String("glac") ? QStringLiteral("glcode") : QStringLiteral("code");
        const QString nameField = table == QLatin1String("glac") ? QStringLiteral("glname") : QStringLiteral("name");
        // Re-run on each call, so it counts the 'LONG' rows as they stand after each save.
        const auto rows = [&] { return scalar(QStringLiteral("select count(*) from %1 where %2='LONG'").arg(table, codeField)).toInt(); };
        SaveResult refused;
        {
            // The guard applies only to the listed tables, here the one the case writes.
            db::RefuseCutTexts guard({table});
            refused = c.save();
        }
        EXPECT_EQ(refused.outcome, SaveOutcome::Refused);
        EXPECT_EQ(refused.message, field.arg(nameField));
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(logRows(QString::fromLatin1(c.logModule), QStringLiteral("LONG")), 0);
        // Cleared so that the single record expected next comes from ShowSaveResult alone.
        prompter_.clear();
        // The refused message itself is shown, as a warning, rather than the general text passed
        // here.
        ShowSaveResult(refused, QStringLiteral("The record could not be saved."));
        ASSERT_EQ(prompter_.records().size(), 1);
        EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Warning);
        EXPECT_EQ(prompter_.messages().value(0), field.arg(nameField));

        // Without the guard the same save succeeds and keeps the first 50 characters.
        EXPECT_TRUE(c.save().saved());
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(scalar(QStringLiteral("select %1 from %2 where %3='LONG'").arg(nameField, table, codeField)).toString(), name60.left(50));
    }
}

TEST_F(CodeTableRows, IndustryCodesAreFiveDigitsWithUniqueNamesLocationsMayShareNames)
{
    // Exactly five digits: four, six, a letter or nothing each fail, while "00000" passes, so
    // leading zeros count as digits.
    for (const char* bad : {"1234", "12a45", "123456", ""})
        EXPECT_EQ(CheckIndustryCodeDigits(bad), QStringLiteral("Field can only contain 5 digits")) << bad;
    EXPECT_EQ(CheckIndustryCodeDigits("00000"), QString());

    const int ind = SaveCodeRow(CodeKind::IndustryCode, CodeRow{0, "00000", "Retail", 0, 0});
    ASSERT_GT(ind, 0);
    // Industry names are unique except against the row being edited, as with codes.
    EXPECT_EQ(CheckCodeRowName(CodeKind::IndustryCode, "Retail", 0), QStringLiteral("Duplicate name found"));
    EXPECT_EQ(CheckCodeRowName(CodeKind::IndustryCode, "Retail", ind), QString());

    ASSERT_GT(SaveCodeRow(CodeKind::Location, CodeRow{0, "KL", "Central", 0, 0}), 0);
    EXPECT_EQ(CheckCodeRowName(CodeKind::Location, "Central", 0), QString());
    // A second location named "Central" is saved, since location names may repeat.
    EXPECT_GT(SaveCodeRow(CodeKind::Location, CodeRow{0, "PJ", "Central", 0, 0}), 0);

    // The last field carries the industry code's record, stored as the business type's
    // indcoderecno.
    const int bt = SaveCodeRow(CodeKind::BusinessType, CodeRow{0, "SHOP", "Shop", 0, ind});
    EXPECT_EQ(scalar("select indcoderecno from arptype where record=:r", {{"r", bt}}).toInt(), ind);
    EXPECT_EQ(logRows("Add Business Type Data", "SHOP"), 1);
}

TEST(CodeKinds, TheAreaFormEditsLocationsUnlessTheModuleNamesAnotherTable)
{
    EXPECT_EQ(AreaKindOfModule(mod::ManageBusinessTypes), CodeKind::BusinessType);
    EXPECT_EQ(AreaKindOfModule(mod::ManageIndustryCodes), CodeKind::IndustryCode);
    EXPECT_EQ(AreaKindOfModule(mod::ManagePaymentTypes), CodeKind::PaymentType);
    // A module of 0 or any number not mapped to another table falls back to locations.
    EXPECT_EQ(AreaKindOfModule(0), CodeKind::Location);
    EXPECT_EQ(AreaKindOfModule(1000400), CodeKind::Location);
}

}  // namespace
