// The company list, its entries and the company names, headless: the
// program started on a program folder and a company folder, the login
// answered by the window hook.

#include "tests/app/appfixture.h"

#include "app/companies.h"
#include "app/firstshow.h"
#include "app/startplace.h"
#include "services/companydata.h"
#include "services/formats.h"
#include "services/opentables.h"
#include "tests/support/storedsaves.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Fixture for the company list tests: each test starts on a freshly started program with the
// company list open, a fixed program date, "OPEN CO" as the open company's report name, user
// logging on, and every main-window caption recorded in captions_. TearDown undoes this in reverse
// order before the base fixture shuts the program down.
class CompaniesTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Starts on the fixture's program folder while the current folder is the empty company
        // folder, so the program folder gets its seeded MAIN entry and NEW COMPANY name.
        start();
        // A fixed date keeps the date-dependent expectations steady; EntrySuggestionsAndChecks
        // expects a suggested year end of 2025 with it.
        ProgramDate = QDate(2024, 6, 1);
        // Marks the open company's name, so tests can tell whether an action renamed the open
        // company or put its name back.
        ReportParams[1] = QStringLiteral("OPEN CO");
        // The userlog rows counted below (LOGIN, Delete Company, Change Company Name) are checked
        // with this setting on.
        Settings[slot::LogUser] = true;
        SetMainCaptionHook = [this](const QString& c) { captions_ << c; };
        // ASSERT in SetUp stops the test before its body runs when the list cannot be opened.
        ASSERT_TRUE(OpenCompanyList());
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is cleared before the fixture goes away.
        SetMainCaptionHook = nullptr;
        // The list is closed before the base TearDown shuts the program down.
        CloseCompanyList();
        AppFixture::TearDown();
    }

    // The entries table; its full name comes from the program folder, not the company folder.
    QString list() const { return ProgramFolderTable("colist"); }
    // The company names table; entries link to it by corecno.
    QString names() const { return ProgramFolderTable("cosele"); }
    // Adds a name row and returns its record, taken as the largest record in the table.
    int addName(const QString& name)
    {
        exec("insert into " + names() + " (coname) values (:c)", {{"c", name}});
        return scalar("select max(record) from " + names()).toInt();
    }
    // Inserts an entry row directly, then reloads the open list on that record so list functions
    // see it and stand on it.
    int addEntry(const QString& code, int year, const QString& dir, int corecno, const QString& coname,
                 bool hide = false)
    {
        exec("insert into " + list() +
                 " (cocode, yearend, corecno, coname, dirname, hide) values (:c, :y, :r, :n, :d, :h)",
             {{"c", code}, {"y", year}, {"r", corecno}, {"n", coname}, {"d", dir}, {"h", hide}});
        const int record = scalar("select max(record) from " + list()).toInt();
        ReloadCompanyList(record);
        return record;
    }
    // EXPECT rather than ASSERT: a failed read is reported and a default entry is returned, so the
    // test goes on.
    CompanyEntry entry(int record)
    {
        CompanyEntry e;
        EXPECT_TRUE(ReadCompanyEntry(record, e));
        return e;
    }
    // The MAIN entry is the one a new program folder is seeded with, pointing at the folder opened
    // at start-up.
    int mainRecord() { return scalar("select record from " + list() + " where cocode='MAIN'").toInt(); }

    QStringList captions_;
};

// The seeded MAIN entry points at DataDir and is linked to NEW COMPANY. After a reopen, entries
// with corecno 0 or -4 are linked to NEW COMPANY while C keeps its valid link: 3 rows (MAIN, A, B)
// carry NEW COMPANY's record.
TEST_F(CompaniesTest, ANewProgramFolderGetsMainAndNewCompanyAndUnlinkedEntriesAreLinked)
{
    const int newCompany = scalar("select record from " + names() + " where coname='NEW COMPANY'").toInt();
    ASSERT_GT(newCompany, 0);
    const CompanyEntry main = entry(mainRecord());
    EXPECT_TRUE(SameCompanyFolder(main.dirname, DataDir));
    EXPECT_EQ(main.corecno, newCompany);

    // Closed first, so the raw inserts land in the table and the linking runs when the list is
    // opened again.
    CloseCompanyList();
    const int later = addName("LATER CO");
    exec("insert into " + list() + " (cocode, yearend, corecno, dirname) values ('A', 2023, 0, '/x/a')");
    exec("insert into " + list() + " (cocode, yearend, corecno, dirname) values ('B', 2023, -4, '/x/b')");
    exec("insert into " + list() + " (cocode, yearend, corecno, dirname) values ('C', 2023, :r, '/x/c')",
         {{"r", later}});
    ASSERT_TRUE(OpenCompanyList());
    // Reopening must not seed MAIN or NEW COMPANY again: MAIN plus A, B and C make 4.
    EXPECT_EQ(scalar("select count(*) from " + list()).toInt(), 4);  // nothing seeded a second time
    EXPECT_EQ(scalar("select count(*) from " + list() + " where corecno=:r", {{"r", newCompany}}).toInt(), 3);
    EXPECT_EQ(scalar("select corecno from " + list() + " where cocode='C'").toInt(), later);
    // An entry without a name shows the one it is now linked to, not a blank.
    EXPECT_EQ(scalar("select coname from " + list() + " where cocode='A'").toString().toUpper(),
              scalar("select coname from " + names() + " where record=:r", {{"r", newCompany}}).toString().toUpper());
}

// A hidden entry is refused with a message; selecting the entry of the folder already open returns
// SameFolder and asks for no login.
TEST_F(CompaniesTest, SelectionRefusesHiddenEntriesAndClosesOnTheOpenFolder)
{
    const int hidden = addEntry("HID", 2024, temp_.sub("hidden"), 1, "HIDDEN CO", true);
    EXPECT_EQ(SelectCompany(entry(hidden)), CompanySelection::Hidden);
    EXPECT_EQ(prompter_.messages(), QStringList({"Hidden company data cannot be selected"}));

    // Reset so that only logins caused by the next selection are counted.
    logins_ = 0;
    EXPECT_EQ(SelectCompany(entry(mainRecord())), CompanySelection::SameFolder);
    EXPECT_EQ(logins_, 0);  // nobody logs in again inside the list
}

// A target that does not exist yet is built with its tables and defaults, the data modules move
// there, and the login is written in the new folder.
TEST_F(CompaniesTest, SelectingAMissingFolderBuildsItAndSwitchesToIt)
{
    // filePath, not sub, so the folder is not created beforehand.
    const QString target = QDir(temp_.path()).filePath("acme2025");
    const int record = addEntry("ACME", 2025, target, 1, "ACME & SONS");
    QList<bool> shown;
    CompanySelectUi ui;
    ui.showList = [&](bool v) { shown << v; };

    ASSERT_EQ(SelectCompany(entry(record), ui), CompanySelection::Selected);
    EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath("tables.dat")));
    EXPECT_EQ(DataDir, target);
    EXPECT_TRUE(SameCompanyFolder(dtaTemp->dbaData.directory(), target));
    EXPECT_TRUE(SameCompanyFolder(dtaTemp->dbaTempdata.directory(), target));
    EXPECT_TRUE(SameCompanyFolder(dtaTemp->dbaMain.directory(), target));
    EXPECT_EQ(Settings[slot::CompanyFolder].toString(), target);
    // The ampersand in the company name is doubled in the report name, as it is in the caption
    // below.
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("ACME && SONS"));
    // scalar reads the open folder, so this compares the setting with the new folder's
    // preferences.
    EXPECT_EQ(Settings[slot::GstOn].toBool(), scalar("select gstyes from prefer").toBool());  // the new folder's
    EXPECT_EQ(logins_, 1);
    // The list is hidden once and, after a successful switch, not shown again; a failed login
    // gives {false, true}.
    EXPECT_EQ(shown, QList<bool>({false}));
    // Every table, with its default rows, and the login written there.
    EXPECT_GT(scalar("select count(*) from prefer").toInt(), 0);
    EXPECT_GT(scalar("select count(*) from mnpsmain").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from userlog where action='LOGIN'").toInt(), 1);
    ASSERT_FALSE(captions_.isEmpty());
    EXPECT_TRUE(captions_.last().endsWith(" - ACME && SONS")) << captions_.last().toStdString();
    // A start from the desktop menu opens on it next time.
    EXPECT_EQ(LastCompanyFolder(ProgramDir), target);
}

// A folder opened while its commits go in but the folder cannot be synced
// after them: its tables, default rows and the login row are stored, so the
// company is open, and the engine's note is said once, as a warning.
TEST_F(CompaniesTest, AFolderOpenedWhileItCannotBeSyncedIsOpenAndSaysSo)
{
    // The same switch as above, made while commits succeed but the folder cannot be synced after
    // them.
    const QString target = QDir(temp_.path()).filePath("acme2025");
    const int record = addEntry("ACME", 2025, target, 1, "ACME");
    prompter_.clear();
    {
        // Only the selection runs inside this scope; the checks after it run with normal disk
        // behaviour.
        testsupport::UnsyncedCommits disk;
        ASSERT_EQ(SelectCompany(entry(record)), CompanySelection::Selected);
        // Proves that at least one commit was in fact left unsynced during the selection.
        EXPECT_GT(disk.unsynced(), 0);
    }
    EXPECT_EQ(DataDir, target);
    EXPECT_EQ(scalar("select count(*) from userlog where action='LOGIN'").toInt(), 1);
    // Exactly one prompt: the warning, and no error.
    ASSERT_EQ(prompter_.records().size(), 1) << prompter_.messages().join(" | ").toStdString();
    EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Warning);
    EXPECT_TRUE(prompter_.messages().first().startsWith(testsupport::notDurableNote()));
    // The note occurs as often as the message has lines; with a one-line message it appears
    // exactly once.
    EXPECT_EQ(prompter_.messages().first().count(testsupport::notDurableNote()),
              prompter_.messages().first().split('\n').size());
}

// A company added from the list and selected is set up as a start-up sets
// up a folder: its chart, what its tax codes link to and the preferences'
// default accounts are those of the folder the program started on, and
// nothing is left for a restart to add.
TEST_F(CompaniesTest, AnAddedCompanySelectedIsSetUpAsAtStartUp)
{
    const auto setUp = [this] {
        QStringList rows;
        const db::Result chart =
            cdata::select("select glcode, gltype, fincategory, finorder from glac order by record");
        for (int r = 0; r < chart.rows.size(); ++r)
            rows << "glac " + chart.value(r, "glcode").toString() + ":" + chart.value(r, "gltype").toString() + ":" +
                        chart.value(r, "fincategory").toString() + ":" +
                        QString::number(chart.value(r, "finorder").toInt());
        const db::Result tax = cdata::select(
            "select t.code, g.glcode from taxcode t left join glac g on g.record=t.glrecno "
            "order by t.record");
        for (int r = 0; r < tax.rows.size(); ++r)
            rows << "taxcode " + tax.value(r, "code").toString() + ":" +
                        (tax.value(r, "glcode").isNull() ? QStringLiteral("<none>") : tax.value(r, "glcode").toString());
        for (const char* f : {"defsales", "defdrctrl", "defcrctrl", "defrcvbank", "defpurchases"})
            rows << QString::fromLatin1(f) + " " +
                        scalar(QStringLiteral("select g.glcode from prefer p left join glac g on g.record=p.%1").arg(f))
                            .toString();
        return rows;
    };
    // Done on the start-up folder first, so its snapshot holds the chart a new company should
    // match.
    AddDefaultChart();  // what the first show does on the folder opened at start-up
    const QStringList atStartUp = setUp();
    // Guards against an empty comparison: the start-up folder must have tax codes to compare.
    ASSERT_FALSE(atStartUp.filter(QRegularExpression("^taxcode ")).isEmpty());

    CompanyEntry e = NewCompanyEntry(2025, 1, "NEW COMPANY");
    e.cocode = "NEWC";
    e.dirname = QDir(temp_.path()).filePath("NEWC2025");
    // Adds the entry and builds its folder; the selection then opens it, and the snapshot is taken
    // there.
    ASSERT_TRUE(SaveCompanyEntry(CompanyAddCode, e, e.dirname, QString(), "Adding Company Selection Data (Count: 1)"));
    ASSERT_EQ(SelectCompany(entry(e.record)), CompanySelection::Selected);
    EXPECT_EQ(setUp(), atStartUp);
    // False means the new folder had no default chart left to add.
    EXPECT_FALSE(AddDefaultChart());
}

// The login after the switch is refused: DataDir, the three data module folders, the folder
// setting, the report name and the caption all return to the open company, and the new folder is
// not remembered.
TEST_F(CompaniesTest, AFailedLoginPutsThePreviousFolderNameAndCaptionBack)
{
    const QString before = DataDir;
    const QString target = QDir(temp_.path()).filePath("other");
    const int record = addEntry("OTH", 2025, target, 1, "OTHER CO");
    // Set explicitly so the restored value can be checked against it.
    Settings[slot::CompanyFolder] = before;
    // The fixture's login window then answers Cancel.
    loginOk_ = false;
    QList<bool> shown;
    CompanySelectUi ui;
    ui.showList = [&](bool v) { shown << v; };

    EXPECT_EQ(SelectCompany(entry(record), ui), CompanySelection::Restored);
    EXPECT_EQ(DataDir, before);
    EXPECT_TRUE(SameCompanyFolder(dtaTemp->dbaData.directory(), before));
    EXPECT_TRUE(SameCompanyFolder(dtaTemp->dbaTempdata.directory(), before));
    EXPECT_TRUE(SameCompanyFolder(dtaTemp->dbaMain.directory(), before));
    EXPECT_EQ(Settings[slot::CompanyFolder].toString(), before);
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("OPEN CO"));
    ASSERT_FALSE(captions_.isEmpty());
    EXPECT_TRUE(captions_.last().endsWith(" - OPEN CO")) << captions_.last().toStdString();
    EXPECT_TRUE(LastCompanyFolder(ProgramDir).isEmpty());  // not chosen: the login was refused
    // Hidden for the attempt, then shown again after the refusal.
    EXPECT_EQ(shown, QList<bool>({false, true}));
    EXPECT_EQ(CurrentCompanyEntry().record, record);  // the list stands on the entry again
    // The open folder still answers.
    EXPECT_GT(scalar("select count(*) from prefer").toInt(), 0);
}

// The entry of the open folder cannot be deleted. Another entry is deleted only after Yes, and
// only its row goes: the folder stays and one userlog row is written.
TEST_F(CompaniesTest, TheOpenEntryCannotBeDeletedAndDeletingAnotherKeepsItsFolder)
{
    const CompanyEntry open = entry(mainRecord());
    EXPECT_FALSE(DeleteCompanyEntry(open));
    EXPECT_EQ(prompter_.messages(), QStringList({"Cannot delete record whose directory you are currently in"}));

    const QString folder = temp_.sub("kept");
    const int record = addEntry("KEEP", 2023, folder, 1, "KEPT CO");
    prompter_.clear();
    // Queues the answer for the next question; No leaves the entry in place.
    prompter_.answer(ui::Button::No);
    EXPECT_FALSE(DeleteCompanyEntry(entry(record)));
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(DeleteCompanyEntry(entry(record)));
    EXPECT_EQ(prompter_.records().last().message.text,
              QStringLiteral("NOTE: The directory and its contents WILL NOT be deleted for safety reasons.\n"
                             "Are you sure you want to delete this record?"));
    EXPECT_EQ(scalar("select count(*) from " + list() + " where record=:r", {{"r", record}}).toInt(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder));
    EXPECT_EQ(scalar("select count(*) from userlog where module='Delete Company'").toInt(), 1);
}

// Each call asks first and, on Yes, flips hide; the question's text depends on the current state.
TEST_F(CompaniesTest, HideTurnsTheFlagOverAfterTheQuestion)
{
    const int record = addEntry("H", 2023, temp_.sub("h"), 1, "H CO");
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(ToggleCompanyHidden(entry(record)));
    EXPECT_TRUE(entry(record).hide);
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(ToggleCompanyHidden(entry(record)));
    EXPECT_FALSE(entry(record).hide);
    EXPECT_EQ(prompter_.messages(),
              QStringList({"This record is currently not hidden. Do you wish to hide it?",
                           "This record is currently hidden. Do you wish to remove the hidden status?"}));
}

// The close check relinks an entry whose corecno has no name row when its stored coname matches a
// name (R1, "NEW COMPANY"); one still unmatched entry gives the singular message, two the plural,
// and none lets the list close silently.
TEST_F(CompaniesTest, TheCloseCheckRelinksByNameAndCountsTheRest)
{
    const int gone = addName("GONE CO");
    // 999 matches no name record; the stored name is what relinks it.
    addEntry("R1", 2023, "/x/r1", 999, "NEW COMPANY");  // relinked by its stored name
    const int lost1 = addEntry("L1", 2023, "/x/l1", gone, "NOBODY");
    // Deleting the name leaves L1 with a dangling link and a coname matching no name.
    exec("delete from " + names() + " where record=:r", {{"r", gone}});
    EXPECT_FALSE(CompanyListMayClose());
    EXPECT_EQ(prompter_.messages(), QStringList({"Please correct the invalid company name found"}));
    EXPECT_TRUE(entry(lost1).error);
    EXPECT_FALSE(entry(scalar("select record from " + list() + " where cocode='R1'").toInt()).error);

    addEntry("L2", 2023, "/x/l2", 998, "NOBODY EITHER");
    prompter_.clear();
    EXPECT_FALSE(CompanyListMayClose());
    EXPECT_EQ(prompter_.messages(), QStringList({"Please correct the invalid company names found"}));

    exec("delete from " + list() + " where cocode in ('L1', 'L2')");
    prompter_.clear();
    EXPECT_TRUE(CompanyListMayClose());
    EXPECT_TRUE(prompter_.messages().isEmpty());
}

TEST_F(CompaniesTest, EntrySuggestionsAndChecks)
{
    // The open folder with the year appended to the code is the suggested folder of a new entry,
    // "NEW2025" here.
    EXPECT_EQ(DefaultCompanyYearEnd(), 2025);
    const CompanyEntry fresh = NewCompanyEntry(2025, 1, "X");
    EXPECT_EQ(fresh.cocode, QStringLiteral("NEW"));
    EXPECT_EQ(fresh.dirname, DataDir + "/NEW2025");

    CompanyEntry source;
    source.cocode = "ABC";
    source.yearend = 2023;
    source.dirname = "/acc/ABC2023";
    source.remarks = "Books 2023";
    // The year in the folder and remarks moves on by one: 2023 becomes 2024.
    const CompanyEntry next = NextYearCompanyEntry(source);
    EXPECT_EQ(next.cocode, QStringLiteral("ABC"));
    EXPECT_EQ(next.yearend, 2024);
    EXPECT_EQ(next.dirname, QStringLiteral("/acc/ABC2024"));
    EXPECT_EQ(next.remarks, QStringLiteral("Books 2024"));
    // A folder without the year in its name would be the source itself.
    source.dirname = "/acc/books";
    // Without the year in its folder name, the suggestion falls back to the open folder plus code
    // and year.
    EXPECT_EQ(NextYearCompanyEntry(source).dirname, DataDir + "/ABC2024");

    EXPECT_TRUE(CheckCompanyCode("ABCD").isEmpty());
    EXPECT_EQ(CheckCompanyCode("ABCDE"), QStringLiteral("Code cannot be longer than 4 characters"));

    // Refusals are checked against this entry; abc + 1 stands for a change of some other entry.
    const int abc = addEntry("ABC", 2023, "/acc/ABC2023", 1, "ABC CO");
    // Each case: mode, entry record, code, year end, directory, source folder, start folder,
    // expected message ("" means accepted).
    const struct {
        int mode;
        int record;
        const char* code;
        int year;
        const char* dir;
        const char* source;
        QString start;
        QString expected;
    } cases[] = {
        {CompanyAddCode, 0, "ABC", 2024, "/acc/ABC2024", "", "/acc/ABC2024", ""},
        {CompanyAddCode, 0, "ABC", 2023, "/acc/ABC2023b", "", "/acc/ABC2023b",
         "Duplicate code and year-end combination found"},
        {CompanyAddCode, 0, "NEW", 2024, "acc/NEW2024", "", "", CompanyDirectoryNotAbsoluteMessage()},
        {CompanyAddCode, 0, "NEW", 2024, "", "", "", CompanyDirectoryNotAbsoluteMessage()},
        {CompanyAddCode, 0, "NEW", 2024, "//server/share/x", "", "", ""},
        {CompanyAddFromCode, 0, "ABC", 2024, "/acc/ABC2023", "/acc/ABC2023", "/acc/ABC2024",
         "Source and target directory names cannot be the same"},
        // An addition makes a new folder: a suggestion of the open folder
        // never ties it there.
        {CompanyAddFromCode, 0, "ABC", 2024, "/acc/ABC2024", "/acc/ABC2023", DataDir, ""},
        // A change may share code and year end with another entry in another folder.
        {CompanyChangeCode, abc + 1, "ABC", 2023, "/acc/other", "", "/acc/other", ""},
        {CompanyChangeCode, abc + 1, "ABC", 2023, "/acc/ABC2023", "", "/acc/other",
         "Duplicate code, year-end and directory combination found"},
        {CompanyChangeCode, abc, "ABC", 2023, "/acc/ABC2023", "", "/acc/ABC2023", ""},
    };
    // Relative and blank directories are refused; a "//server/share" path counts as absolute. An
    // addition may not repeat code and year; a change may, unless the directory matches too.
    for (const auto& c : cases) {
        EXPECT_EQ(CheckCompanyDirectory(c.mode, c.record, c.code, c.year, c.dir, c.source, c.start), c.expected)
            << c.code << " " << c.dir;
    }
    // Changing the directory of MAIN, whose folder is open, is refused.
    EXPECT_EQ(CheckCompanyDirectory(CompanyChangeCode, mainRecord(), "MAIN", 2024, "/elsewhere", "", DataDir),
              QStringLiteral("The directory name cannot be changed if you are running within it"));
    // A name of spaces only counts as blank.
    EXPECT_EQ(CheckCompanyNameChoice(" "), QStringLiteral("Field cannot be blank"));
}

// Saving an added entry builds its folder, records its record in SavedRecNo, sets DataChanged and
// leaves the open company's name alone. A folder that cannot be made leaves no row behind.
TEST_F(CompaniesTest, AddingAnEntryBuildsItsFolderAndAFailedSetUpLeavesNoEntry)
{
    CompanyEntry e = NewCompanyEntry(2025, 1, "NEW COMPANY");
    e.cocode = "ADD";
    e.dirname = QDir(temp_.path()).filePath("ADD2025");
    Settings[slot::DataChanged] = false;
    ASSERT_TRUE(SaveCompanyEntry(CompanyAddCode, e, e.dirname, QString(), "Adding Company Selection Data (Count: 1)"));
    EXPECT_GT(e.record, 0);
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), e.record);
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    EXPECT_TRUE(QFileInfo::exists(QDir(e.dirname).filePath("tables.dat")));
    EXPECT_EQ(entry(e.record).dirname, e.dirname);
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("OPEN CO"));
    EXPECT_EQ(prompter_.messages(), QStringList({"File addition completed successfully"}));

    // A folder whose parent does not exist cannot be made: no entry stays.
    const int before = scalar("select count(*) from " + list()).toInt();
    CompanyEntry bad = NewCompanyEntry(2026, 1, "NEW COMPANY");
    bad.cocode = "BAD";
    // Two missing parent levels, so making the folder fails.
    bad.dirname = QDir(temp_.path()).filePath("no/such/BAD2026");
    prompter_.clear();
    EXPECT_FALSE(SaveCompanyEntry(CompanyAddCode, bad, bad.dirname, QString(), "Adding"));
    EXPECT_EQ(prompter_.messages(), QStringList({"Unable to create directory"}));
    EXPECT_EQ(scalar("select count(*) from " + list()).toInt(), before);
    EXPECT_EQ(scalar("select count(*) from " + list() + " where cocode='BAD'").toInt(), 0);
}

// Renaming another entry leaves the report name alone; renaming the open folder's entry (MAIN)
// updates it.
TEST_F(CompaniesTest, ChangingAnotherEntryNeverRenamesTheOpenCompany)
{
    const QString folder = temp_.sub("sister");
    const int record = addEntry("SIS", 2023, folder, 1, "SISTER CO");
    CompanyEntry e = entry(record);
    e.coname = "SISTER & CO";
    ASSERT_TRUE(SaveCompanyEntry(CompanyChangeCode, e, folder, QString(), "Changing Company Selection Data"));
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("OPEN CO"));
    // The stored name has the ampersand doubled.
    EXPECT_EQ(entry(record).coname, QStringLiteral("SISTER && CO"));

    CompanyEntry open = entry(mainRecord());
    open.coname = "RENAMED CO";
    SaveCompanyEntry(CompanyChangeCode, open, open.dirname, QString(), "Changing Company Selection Data");
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("RENAMED CO"));
    EXPECT_EQ(entry(mainRecord()).coname, QStringLiteral("RENAMED CO"));
}

// A change of directory renames the folder on disk when it can; when the rename fails the message
// names both paths and the stored directory stays.
TEST_F(CompaniesTest, ChangingTheFolderRenamesItOrKeepsTheOldOneWhenItCannot)
{
    const QString folder = temp_.sub("y2023");
    const int record = addEntry("Y", 2023, folder, 1, "Y CO");
    CompanyEntry e = entry(record);
    e.dirname = QDir(temp_.path()).filePath("y2023renamed");
    // The old folder is passed as the start, which is what gets renamed.
    ASSERT_TRUE(SaveCompanyEntry(CompanyChangeCode, e, folder, QString(), "Changing"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(e.dirname));
    EXPECT_EQ(entry(record).dirname, e.dirname);

    const QString start = e.dirname;
    e.dirname = QDir(temp_.path()).filePath("missing/parent/y");
    prompter_.clear();
    EXPECT_FALSE(SaveCompanyEntry(CompanyChangeCode, e, start, QString(), "Changing"));
    EXPECT_EQ(prompter_.messages(),
              QStringList({"Directory " + start + " could not be renamed to " + QDir(temp_.path()).filePath("missing/parent/y")}));
    EXPECT_EQ(entry(record).dirname, start);
}

// Blank names become "NAME REQUIRED"; a name may not repeat exactly, though a double space makes a
// different name. A change may keep its own name but not take another's.
TEST_F(CompaniesTest, CompanyNamesRequiredDuplicatesRenamesAndRefusals)
{
    EXPECT_EQ(CompanyNameOrRequired(""), QStringLiteral("NAME REQUIRED"));
    EXPECT_TRUE(CheckCompanyName(true, 0, "NAME REQUIRED").isEmpty());
    // Record 0 adds a new name; a record above 0 renames that one.
    const int required = SaveCompanyName(0, CompanyNameOrRequired("")).record;
    ASSERT_GT(required, 0);
    EXPECT_EQ(CheckCompanyName(true, 0, CompanyNameOrRequired("")), QStringLiteral("Duplicate company name found"));
    EXPECT_TRUE(CheckCompanyName(true, 0, "NAME  REQUIRED").isEmpty());  // spacing makes another name
    EXPECT_TRUE(CheckCompanyName(false, required, "NAME REQUIRED").isEmpty());
    EXPECT_EQ(CheckCompanyName(false, required, "NEW COMPANY"), QStringLiteral("Company name already entered"));

    // A rename reaches the linked entries only.
    const int linked = addEntry("LNK", 2023, "/x/lnk", required, "NAME REQUIRED");
    const int textOnly = addEntry("TXT", 2023, "/x/txt", 1, "NAME REQUIRED");
    // Only the entry linked by corecno follows the rename; TXT only shares the text.
    ASSERT_EQ(SaveCompanyName(required, "GLOBEX").record, required);
    EXPECT_EQ(entry(linked).coname, QStringLiteral("GLOBEX"));
    EXPECT_EQ(entry(textOnly).coname, QStringLiteral("NAME REQUIRED"));
    EXPECT_EQ(scalar("select count(*) from userlog where module='Change Company Name'").toInt(), 1);

    // Refusals in order: the only name, a name in use, access, the question.
    prompter_.clear();
    // Leaves GLOBEX as the only name, so the first refusal applies.
    exec("delete from " + list());
    exec("delete from " + names() + " where record<>:r", {{"r", required}});
    EXPECT_FALSE(DeleteCompanyName(required, "GLOBEX"));
    const int spare = addName("SPARE");
    addEntry("USE", 2023, "/x/use", required, "GLOBEX");
    EXPECT_FALSE(DeleteCompanyName(required, "GLOBEX"));
    // The refused login adds no message of its own: the list below holds three messages for four
    // refusals.
    loginOk_ = false;
    EXPECT_FALSE(DeleteCompanyName(spare, "SPARE"));
    loginOk_ = true;
    prompter_.answer(ui::Button::No);
    EXPECT_FALSE(DeleteCompanyName(spare, "SPARE"));
    EXPECT_EQ(prompter_.messages(),
              QStringList({"Deletion is not allowed if there is only one company name present",
                           "This company name cannot be deleted currently because it is being used",
                           "Are you sure you want to delete this company name?"}));
    prompter_.answer(ui::Button::Yes);
    // Cleared so the check after the deletion shows that the deletion set it.
    Settings[slot::DataChanged] = false;
    EXPECT_TRUE(DeleteCompanyName(spare, "SPARE"));
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    EXPECT_EQ(scalar("select count(*) from " + names() + " where record=:r", {{"r", spare}}).toInt(), 0);
}

}  // namespace
