// The master windows (debtors, banks with their cheque numbers, prices and
// asset categories among them), the preferences, users and their rights,
// company names, reminders, report formats, last year's balances and the
// letter texts when the commit goes in but the folder cannot be synced
// after it: each is stored once, said as stored (the engine's note on a
// second line) and Save pressed again stores nothing new.
//
// Every case is probed: a save's transaction begins IMMEDIATE on the company
// connection, which holds tables.dat and secure.dat (and the program
// folder's files once a log row or a program-folder table is written), so
// SQLite commits it over a super-journal and syncs the folder after it,
// whatever the save wrote. Only a write outside a transaction, on one file,
// commits without that sync (StoredSaveCase::oneFile).

#include "app/companies.h"
#include "app/forms/frmcatdet.h"
#include "app/forms/frmcoseled.h"
#include "app/forms/frmmaincompdet.h"
#include "app/forms/frmmodule.h"
#include "app/forms/frmprefer.h"
#include "app/forms/frmremind.h"
#include "app/forms/frmusers.h"
#include "app/remindersedit.h"
#include "app/users.h"
#include "core/modulecodes.h"
#include "masters/forms/frmarpcode.h"
#include "masters/forms/frmassetdet.h"
#include "masters/forms/frmcwbank.h"
#include "masters/forms/frmglcode.h"
#include "masters/forms/frmgltypedet.h"
#include "masters/forms/frmgstsub.h"
#include "masters/forms/frmpricedet.h"
#include "masters/forms/frmtaxdet.h"
#include "platform/ui/access.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "reports/forms/frmbudget.h"
#include "reports/forms/frmformdet.h"
#include "reports/forms/frmlastyear.h"
#include "reports/forms/frmreporttexts.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/tableupgrade.h"
#include "tests/masters/accounts_support.h"
#include "tests/support/storedsaves.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::StoredSaveCase;

class StoredMasterSaves : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        RunStructureUpgrade("MyData");
        ui::setAccessCheck([](int) { return true; });
        ProgramDate = QDate(2015, 5, 15);
        sql("update prefer set emailsvr='-', loguser=True, entrydate1=:a, entrydate2=:b",
            {{"a", QDate(2000, 1, 1)}, {"b", QDate(2099, 12, 31)}});
        ASSERT_TRUE(OpenTables(QStringLiteral("prefer"), false));
        ASSERT_TRUE(OpenTables(QStringLiteral("prefer"), true));
        ASSERT_TRUE(OpenQueries(QStringLiteral("prefer"), true));
        account("OUTTAX");
        account("AL1", "AL");
        sql("insert into assetcat (code, name, catprefix, catnextno, catlpad) values ('MV', 'Motor', 'MV', 7, 5)");
        sql("insert into mnpsmain (name, realname, modules) values ('ann', 'Ann', '')");
        sql("insert into " + ProgramFolderTable("cosele") + " (coname) values ('ACME')");
        sql("insert into area (code, name) values ('KL', 'Kuala Lumpur')");
        sql("insert into arptype (code, name) values ('RT', 'Retail')");
        sql("insert into sp (code, name) values ('S1', 'Sam')");
        sql("insert into stokdat (code, name) values ('B', 'Bolts')");
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor One')");
    }
    void TearDown() override
    {
        ui::setAccessCheck({});
        AccountsFixture::TearDown();
    }
    // The column of a table's rows in record order, joined.
    QString column(const QString& select)
    {
        QStringList out;
        for (const auto& row : sql(select).rows) out << row.value(0).toString();
        return out.join(QLatin1Char(','));
    }
    // Makes the window once, on the first press, and presses Save on it.
    template <class Form>
    std::function<bool()> press(std::unique_ptr<Form>& Window, std::function<std::unique_ptr<Form>()> Make)
    {
        return [&Window, Make] {
            if (!Window) Window = Make();
            return Window->save();
        };
    }
};

TEST_F(StoredMasterSaves, AMasterStoredButNotYetOnTheDiskIsSaidAsStoredAndSavedOnce)
{
    std::unique_ptr<TfrmTaxdet> tax;
    std::unique_ptr<TfrmGlcode> glcode;
    std::unique_ptr<TfrmGltypedet> type;
    std::unique_ptr<TfrmGstsubdet> period;
    std::unique_ptr<TfrmAssetdet> asset;
    std::unique_ptr<TfrmUserdet> user;
    std::unique_ptr<TfrmCatdet> category;
    std::unique_ptr<TfrmCoseled> name;
    std::unique_ptr<TfrmPrefer> prefer;
    std::unique_ptr<TfrmModule> rights;
    std::unique_ptr<TfrmChgLetter> letter;
    std::unique_ptr<TfrmStmtremarks> remarks;
    std::unique_ptr<TfrmBudget> budget;
    std::unique_ptr<TfrmArpcode> debtor;
    std::unique_ptr<TfrmCwbank> bank;
    std::unique_ptr<TfrmPricedet> price;
    std::unique_ptr<TfrmAcatdet> assetCategory;
    std::unique_ptr<TfrmFormdet> format;
    std::unique_ptr<TfrmRemind> reminder;
    std::unique_ptr<TfrmLastyear> lastYear;
    struct CloseList {
        bool open = false;
        ~CloseList()
        {
            if (open) CloseCompanyList();
        }
    } closeList;
    std::unique_ptr<TfrmMaincompdet> companyEntry;
    const QString companyFolder = QDir(DataDir).filePath("XYZ2025");
    const QString saved = QStringLiteral("The record has been saved.");
    const std::vector<StoredSaveCase> cases = {
        // The encrypted preferences and the log row.
        {"preferences",
         [&] {
             if (!prefer) {
                 sql("insert into glac (glcode, glname, gltype) values ('500-000', 'SALES', 'GL')");
                 sql("insert into glac (glcode, glname, gltype) values ('300-000', 'TRADE DEBTORS', 'DL')");
                 sql("insert into glac (glcode, glname, gltype) values ('400-000', 'TRADE CREDITORS', 'CL')");
                 prefer = std::make_unique<TfrmPrefer>();
                 prefer->show();
                 // Every GL box names a valid account, so that Save is enabled.
                 const char* codes[9] = {"500-000", "500-000", "500-000", "500-000", "300-000",
                                         "500-000", "500-000", "500-000", "400-000"};
                 for (int i = 0; i < 9; ++i) {
                     prefer->glBoxes[i]->setText(codes[i]);
                     prefer->checkField(prefer->glBoxes[i]);
                 }
                 prefer->edtConumber->setText("123456-X");
                 prefer->setFieldsChanged(true);
             }
             return prefer->save();
         },
         [&] { return column("select conumber from prefer"); }, "123456-X", saved},
        // The user's rights (encrypted) and the log row.
        {"module rights",
         [&] {
             if (!rights) {
                 UserBeingEdited = scalar("select record from mnpsmain where name='ann'").toInt();
                 rights = std::make_unique<TfrmModule>();
                 rights->show();
                 rights->setAllow("1000900", true);
             }
             return rights->cmdOKClick();
         },
         [&] { return column("select modules from mnpsmain where name='ann'"); }, "_1000900_", saved},
        // The program folder's name list and the company's log row.
        {"company name changed",
         [&] {
             if (!name) {
                 OpenQueries(QStringLiteral("cosele"), true);
                 dtaQry3->qryCosele.locate(QStringLiteral("coname"), QStringLiteral("ACME"));
                 name = std::make_unique<TfrmCoseled>(CompanyNameChangeCode);
                 name->show();
                 name->edtConame->setText("GLOBEX");
                 name->setFieldsChanged(true);
             }
             return name->save();
         },
         [&] { return column("select coname from " + ProgramFolderTable("cosele") + " order by record"); }, "GLOBEX",
         saved},
        // The letter's text in the preferences and the log row.
        {"reminder letter text",
         [&] {
             if (!letter) {
                 Settings[slot::LetterNo] = 2;
                 letter = std::make_unique<TfrmChgLetter>();
                 letter->memRmdtext->setPlainText("Please pay &odamt");
             }
             letter->cmdOKClick();
             return letter->result() == QDialog::Accepted;
         },
         [&] { return column("select rmdtext2 from prefer"); }, "Please pay &odamt", saved},
        {"statement remarks",
         [&] {
             if (!remarks) {
                 remarks = std::make_unique<TfrmStmtremarks>();
                 remarks->memStmtremarks->setPlainText("Thank you");
             }
             remarks->cmdOKClick();
             return remarks->result() == QDialog::Accepted;
         },
         [&] { return column("select stmtremarks from prefer"); }, "Thank you", saved},
        // The account's budget and the log row; the window then empties.
        {"budget",
         [&] {
             if (!budget) {
                 sql("update prefer set fiscalmonth1=1, currentyear=2024");
                 sql("insert into glac (glcode, glname, gltype) values ('5000', 'Sales', 'PL')");
                 budget = std::make_unique<TfrmBudget>();
                 budget->show();
                 budget->edtGlcode()->setText("5000");
                 budget->glcodeExit();
                 budget->month(1)->setText("100");
                 budget->amountExit(budget->month(1));
             }
             budget->cmdSave()->click();
             return true;
         },
         [&] { return column("select glb1 from glac where glcode='5000'"); }, "100", saved},
        // The masters' own tables and the log row.
        {"tax code",
         press<TfrmTaxdet>(tax,
                           [] {
                               auto f = std::make_unique<TfrmTaxdet>(mod::AddTaxCodes);
                               f->show();
                               f->cboType->setCurrentIndex(f->cboType->findData("SR"));
                               f->edtCode->setText("SR1");
                               f->edtGlcode->setText("OUTTAX");
                               f->edtGst03mapexp->setText("5a");
                               return f;
                           }),
         [&] { return column("select code from taxcode where code='SR1'"); }, "SR1", saved},
        {"GL code",
         press<TfrmGlcode>(glcode,
                           [] {
                               auto f = std::make_unique<TfrmGlcode>(mod::AddGLCodes);
                               f->show();
                               f->edtGlcode->setText("10000");
                               f->edtGlname->setText("Rent");
                               f->cboGltype->setCurrentIndex(f->cboGltype->findData("PL"));
                               return f;
                           }),
         [&] { return column("select glname from glac where glcode='10000'"); }, "Rent", saved},
        {"GL transaction type",
         press<TfrmGltypedet>(type,
                              [] {
                                  auto f = std::make_unique<TfrmGltypedet>(mod::AddGLTransactionTypes);
                                  f->show();
                                  f->edtDesc->setText("Accruals");
                                  f->edtShortcode->setText("AC");
                                  return f;
                              }),
         [&] { return column("select shortcode from gltype where \"desc\"='Accruals'"); }, "AC", saved},
        {"GST period",
         press<TfrmGstsubdet>(period,
                              [] {
                                  auto f = std::make_unique<TfrmGstsubdet>(mod::AddGSTSubmissionData);
                                  f->show();
                                  return f;
                              }),
         [&] { return column("select taxdate1 from gstsub"); }, "2015-04-01", saved},
        {"asset, code drawn",
         press<TfrmAssetdet>(asset,
                             [] {
                                 auto f = std::make_unique<TfrmAssetdet>(mod::AddAssets);
                                 f->show();
                                 f->edtSerialno->setText("SN-1");
                                 return f;
                             }),
         // The form then stands on a new asset of its own, which a second
         // Save adds under the next code: the one typed is stored once.
         [&] { return column("select code from asset where serialno='SN-1'"); }, "MV00007", saved},
        {"reminder category",
         press<TfrmCatdet>(category,
                           [] {
                               auto f = std::make_unique<TfrmCatdet>(mod::AddReminderCategories);
                               f->show();
                               f->edtName->setText("Licences");
                               return f;
                           }),
         [&] { return column("select name from rmdcat where name='Licences'"); }, "Licences", saved},
        {"user",
         press<TfrmUserdet>(user,
                            [] {
                                auto f = std::make_unique<TfrmUserdet>(UserAddCode);
                                f->show();
                                f->edtName->setText("clerk");
                                f->edtRealname->setText("Counter Clerk");
                                f->edtNewpass->setText("pw1");
                                f->edtVerifypass->setText("pw1");
                                return f;
                            }),
         [&] { return column("select realname from mnpsmain where name='clerk'"); }, "Counter Clerk", saved},
        // The debtor, its shipping addresses and the log row; the window
        // then stands on a new debtor of its own, which Save refuses blank.
        {"debtor",
         press<TfrmArpcode>(debtor,
                            [] {
                                auto f = std::make_unique<TfrmArpcode>(mod::AddDebtors);
                                f->show();
                                f->edit("arpcode")->setText("ALI");
                                f->edit("arpname")->setText("Ali Trading");
                                return f;
                            }),
         [&] { return column("select arpname from ardata where arpcode='ALI'"); }, "Ali Trading", saved},
        // The bank with the cheque numbers allocated to it and their log row.
        {"bank with a cheque allocation",
         [&] {
             if (!bank) {
                 account("B1");
                 bank = std::make_unique<TfrmCwbank>(mod::AddBanksForChequeWriting);
                 bank->show();
                 bank->edtGlcode->setText("B1");
                 bank->checkField(bank->edtGlcode);
                 bank->edtChqformat->setText("BANK2");
                 bank->checkField(bank->edtChqformat);
                 ui::WindowHookScope hook([&](const ui::WindowRequest& r) -> std::optional<int> {
                     if (r.formClass != QLatin1String("TfrmAllochq")) return std::nullopt;
                     TfrmAllochq alloc(0, bank.get());
                     alloc.edtStart->setText("000001");
                     alloc.edtEnd->setText("000010");
                     alloc.cmdAllocateClick();
                     return ui::ModalOk;
                 });
                 // The login prompt answers for the allocation's own right.
                 const int loggedIn = CurrentUserRecNo;
                 CurrentUserRecNo = -1;
                 AccessDialogHook = [](int) { AccessGranted = true; };
                 bank->cmdAddClick();
                 AccessDialogHook = {};
                 CurrentUserRecNo = loggedIn;
             }
             return bank->save();
         },
         [&] {
             return column("select chqformat from cwbank") + QStringLiteral(" cheques ") +
                    column("select count(*) from cwchq") + QStringLiteral(" logged ") +
                    column("select count(*) from userlog where module='Add Cheques'");
         },
         "BANK2 cheques 10 logged 1", saved},
        // The price row and the log row; the window then starts the next row
        // on the same codes, a duplicate that Save refuses.
        {"price",
         [&] {
             if (!price) {
                 price = std::make_unique<TfrmPricedet>(mod::AddPriceTableData);
                 price->show();
                 price->edtArpcode->setText("D1");
                 price->checkField(price->edtArpcode);
                 price->edtArpspcode->setText("S1");
                 price->checkField(price->edtArpspcode);
                 price->edtCode->setText("B");
                 price->checkField(price->edtCode);
                 price->edtPrice->setValue(7.5);
                 price->checkField(price->edtPrice);
             }
             return price->save();
         },
         [&] { return column("select price from price"); }, "7.5", saved},
        {"asset category",
         press<TfrmAcatdet>(assetCategory,
                            [] {
                                auto f = std::make_unique<TfrmAcatdet>(mod::AddAssetCategories);
                                f->show();
                                f->edtCode->setText("OE");
                                f->edtName->setText("Office Equipment");
                                f->edtAssetcode->setText("AL1");
                                f->checkField(f->edtAssetcode);
                                return f;
                            }),
         [&] { return column("select name from assetcat where code='OE'"); }, "Office Equipment", saved},
        // The format and its line index; the window then starts a new
        // format of its own ("*Change Me*"), which a second Save adds.
        {"report format",
         press<TfrmFormdet>(format,
                            [] {
                                auto f = std::make_unique<TfrmFormdet>(2008505);
                                f->show();
                                f->edtFormname()->setText("Balance Sheet");
                                f->memContent()->setPlainText("1:CYM\n@contents\n01000");
                                f->setFieldsChanged(true);
                                return f;
                            }),
         [&] { return column("select formlines from glformat where formname='Balance Sheet'"); },
         "1\r\n2\r\n3\r\n", saved},
        // The reminder; the window then starts a new one of its own
        // ("*Change Me*"), which a second Save adds: the one typed is stored
        // once.
        {"reminder",
         [&] {
             if (!reminder) {
                 SaveCategory(0, "Taxes", "Adding Categories");
                 reminder = std::make_unique<TfrmRemind>(mod::AddReminders);
                 reminder->show();
                 reminder->cboGroup->setCurrentText("Taxes");
                 reminder->edtDesc->setText("Quit rent");
                 reminder->checkField(reminder->edtDesc);
                 reminder->spnDays2exp->setValue(30);
                 reminder->checkField(reminder->spnDays2exp);
                 reminder->setFieldsChanged(true);
             }
             return reminder->save();
         },
         [&] { return column("select count(*) from remind where \"desc\"='Quit rent'"); }, "1", saved},
        // An account's balances of last year, changed in place: Save again
        // (Change, the same figure, OK) writes the same figure.
        {"last year's balances",
         [&] {
             if (!lastYear) {
                 sql("insert into glac (glcode, glname) values ('7000', 'Rent received')");
                 lastYear = std::make_unique<TfrmLastyear>();
                 lastYear->show();
                 lastYear->edtGlcode()->setText("7000");
                 lastYear->glcodeExit();
             }
             lastYear->cmdChange()->click();
             lastYear->glast(0)->setText("1,000.50");
             lastYear->cmdOK()->click();
             return lastYear->edtGlcode()->text() == QLatin1String("7000") && !lastYear->editing();
         },
         [&] { return column("select glast0 from glac where glcode='7000'"); }, "1000.5", saved},
        // The program folder's company list and log row, then the new
        // folder's tables and default rows, committed step by step: the
        // folder is kept and ready, its own note said on the set-up's end
        // message. Save again is refused as a duplicate entry.
        {"company list entry with its new folder",
         [&] {
             if (!companyEntry) {
                 closeList.open = OpenCompanyList();
                 companyEntry = std::make_unique<TfrmMaincompdet>(CompanyAddCode);
                 companyEntry->show();
                 companyEntry->edtCocode->setText("XYZ");
                 companyEntry->checkField(companyEntry->edtCocode);
                 companyEntry->edtDirname->setText(companyFolder);
                 companyEntry->checkField(companyEntry->edtDirname);
             }
             return companyEntry->save();
         },
         [&] {
             return column("select dirname from " + ProgramFolderTable("colist") + " where cocode='XYZ'") +
                    QStringLiteral(" areas ") +
                    column("select count(*) from \"" + companyFolder + "/area.dat\"");
         },
         QDir(DataDir).filePath("XYZ2025") + QStringLiteral(" areas 1"), saved},
    };
    for (const StoredSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testsupport::runStoredSave(c, prompter_).toStdString(), "");
    }
    if (companyEntry) companyEntry->setFieldsChanged(false);
}

// A new company entry whose folder set-up failed (the disk full once its
// tables were begun) leaves no entry and no folder; the next Save, with the
// disk back, adds the entry once and makes its folder afresh (the files of
// the folder removed after the first try are not taken for files replaced
// behind the program).
TEST_F(StoredMasterSaves, ANewCompanyEntryIsAddedOnceByTheSaveAfterItsFolderSetUpFailed)
{
    ASSERT_TRUE(OpenCompanyList());
    struct CloseList {
        ~CloseList() { CloseCompanyList(); }
    } closeList;
    const QString folder = QDir(DataDir).filePath("XYZ2025");
    CompanyEntry entry;
    entry.cocode = "XYZ";
    entry.yearend = 2025;
    entry.dirname = folder;
    int failed = 0;
    CompanyFolderUi fullDisk;
    fullDisk.status = [&failed](const QString& text) {
        if (text == QLatin1String("Checking Tables...")) testsupport::g_faults.arm(1, 1, true);
        if (text.isEmpty() && testsupport::g_faults.counting) {
            failed += testsupport::g_faults.injected;
            testsupport::g_faults.disarm();
        }
    };
    EXPECT_FALSE(SaveCompanyEntry(CompanyAddCode, entry, DataDir, QString(), "Add Company", fullDisk));
    EXPECT_GT(failed, 0);
    EXPECT_EQ(scalar("select count(*) from " + ProgramFolderTable("colist") + " where cocode='XYZ'").toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    prompter_.clear();
    entry.record = 0;
    EXPECT_TRUE(SaveCompanyEntry(CompanyAddCode, entry, DataDir, QString(), "Add Company", {}))
        << prompter_.messages().join(" | ").toStdString();
    EXPECT_EQ(scalar("select count(*) from " + ProgramFolderTable("colist") + " where cocode='XYZ'").toInt(), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("tables.dat")));
}

// A job on the runner whose commit went in but could not be made safe on the
// disk is committed: its outcome carries the engine's note, and its window
// says its finish message as a warning with the note on a second line,
// never as a failure to run again.
TEST_F(StoredMasterSaves, AJobStoredButNotYetOnTheDiskEndsCommittedAndSaysSo)
{
    ui::JobRunner runner;
    ui::JobResult result;
    QObject::connect(&runner, &ui::JobRunner::finished, [&](const ui::JobResult& r) { result = r; });
    prompter_.clear();
    {
        testsupport::UnsyncedCommits disk;
        ASSERT_TRUE(runner.start(ui::JobOptions{}, [](ui::JobReport& R) {
            cdata::execute(QStringLiteral("insert into area (code, name) values ('ZZ', 'Zone Z')"));
            R.finish(QStringLiteral("Completed."));
        }));
        runner.wait();
        EXPECT_GT(disk.unsynced(), 0);
    }
    EXPECT_TRUE(result.committed());
    EXPECT_TRUE(result.message.startsWith(testsupport::notDurableNote())) << result.message.toStdString();
    ASSERT_EQ(prompter_.records().size(), 1);
    EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Warning);
    EXPECT_EQ(prompter_.records().first().message.text, QStringLiteral("Completed.\n") + result.message);
    EXPECT_EQ(count("area where code='ZZ'"), 1);
}

}  // namespace
