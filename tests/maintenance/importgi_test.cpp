/*
 * Tests the import of a GI Paradox table. LoadGiFile copies the file's rows into `impgi`.
 * ValidateGiRows writes one error per row and compares the debit and credit totals. PostGiRows
 * turns the checked rows into `gltran` transactions under an import ID and reports progress to a
 * sink. The fixture seeds an allowed date range, PL accounts A, B and C, the DL account DR, batch
 * GT1 and two `gltype` rows, so the calls must run load, then validate, then post. Further tests
 * cover unreadable and hostile files, and a forked reader process that must end with its program.
 */
#include "core/globals.h"
#include "maintenance/importgi.h"
#include "platform/db/workstations.h"
#include "platform/paradox/paradoxtable.h"
#include "tests/support/companyfixture.h"
#include "tests/support/paradoxfile.h"
#include "tests/support/recordingsink.h"

#include <QThread>

#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Nine columns in the order giRow fills them; each alpha length caps its text, and the
// description's 100 is the limit that the overlong-text case reports.
const QVector<testsupport::ParadoxField> kGiFields{{"date", pxfDate, 0},          {"type", pxfAlpha, 10},         {"amount", pxfCurrency, 0},
                                                    {"debit_ac_no", pxfAlpha, 10},  {"credit_ac_no", pxfAlpha, 10}, {"receipt_no", pxfAlpha, 10},
                                                    {"payment_part", pxfAlpha, 20}, {"description", pxfAlpha, 100}, {"customer", pxfAlpha, 60}};

// Only date, type, amount, accounts and receipt number vary between rows; the receipt number
// defaults to empty, as the blank second account in journal rows does.
QVector<QVariant> giRow(const QDate& D, const QString& Type, double Amount, const QString& Dr, const QString& Cr, const QString& Rct = {})
{
    return {D, Type, Amount, Dr, Cr, Rct, "Part", "Premium", "Customer Sdn Bhd"};
}

// Replaces the amount Marker in the Paradox table at Path by NaN, as a file
// of another writer may hold it (pxlib's own writer cannot write one).
void plantNan(const QString& Path, double Marker)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    quint64 bits = 0;
    // The double's bit pattern is copied whole, then laid out most significant byte first by the
    // loop below.
    std::memcpy(&bits, &Marker, sizeof bits);
    QByteArray stored(8, '\0');
    for (int i = 0; i < 8; ++i) stored[i] = char((bits >> (56 - 8 * i)) & 0xff);
    stored[0] = char(stored.at(0) ^ 0x80);  // positive numbers are stored with the sign bit set
    // The first match is taken, so Marker must be a value that appears in no other field of the
    // table; 12345.0 is used by the only caller.
    const qsizetype at = bytes.indexOf(stored);
    // An ASSERT in a void helper only returns from it, and the calling test checks the fatal
    // failure through the load that follows.
    ASSERT_GE(at, 0);
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(QByteArray::fromHex("fff8000000000000")), 8);
}

}  // namespace

class ImportGiTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // The range 01/01/2024 to 31/12/2024 is what the date check quotes; DR as a DL account is
        // what produces "Control account not allowed".
        sql("insert into prefer (coname, entrydate1, entrydate2) values ('Test Co', '2024-01-01', '2024-12-31')");
        for (const char* c : {"A", "B", "C"}) sql("insert into glac (glcode, glname, gltype) values (:c, :c, 'PL')", {{"c", c}});
        sql("insert into glac (glcode, glname, gltype) values ('DR', 'Debtors', 'DL')");
        sql("insert into batch (batchid, module) values ('GT1', 'GT')");
        sql("insert into gltype (typeno, desc, srcdoc) values ('2', 'Payment', 'PV')");
        sql("insert into gltype (typeno, desc, srcdoc) values ('3', 'Journal', 'JV')");
        CurrentUserRecNo = 1;
        // Each write replaces this one file, so a test may load it, rewrite it and load again.
        file_ = temp_.path() + "/GIS.DB";
    }
    void write(const QVector<QVector<QVariant>>& Rows) { ASSERT_TRUE(testsupport::writeParadoxTable(file_, kGiFields, Rows)); }
    // Ordered by record, the list lines up with the rows as written: entry 0 is the first row's
    // error, and "" marks a row that passed.
    QStringList errors()
    {
        QStringList out;
        for (const auto& r : sql("select error from impgi order by record").rows) out << r.value(0).toString();
        return out;
    }
    QString file_;
};

TEST_F(ImportGiTest, RowsReachImpgiAndAreChecked)
{
    const QDate d(2024, 3, 1);
    // Nine rows, one per rule: the first is valid and each later one breaks exactly one check, in
    // the order of the expected messages below.
    write({giRow(d, "PAYMENT", 10, "A", "B", "R1"),
           giRow(QDate(), "PAYMENT", 10, "A", "B"),
           giRow(QDate(2023, 12, 31), "PAYMENT", 10, "A", "B"),
           giRow(d, "PAYMENT", -1, "A", "B"),
           giRow(d, "Journal", 10, "A", "B"),
           giRow(d, "journal", 10, "A", ""),
           giRow(d, "PAYMENT", 10, "X", "B"),
           giRow(d, "PAYMENT", 10, "DR", "B"),
           giRow(d, "PAYMENT", 10, "A", "Y")});
    // A load counts every row, valid or not; checking happens only in ValidateGiRows.
    const GiLoadOutcome l = LoadGiFile(file_);
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(l.rows, 9);
    const db::Row first = sql("select date, type, amount, dracno, cracno, rctno, paypart, desc, customer from impgi order by record").rows.value(0);
    EXPECT_EQ(first.value(0).toDate(), d);
    EXPECT_EQ(first.value(2).toDouble(), 10.0);
    EXPECT_EQ(first.value(5).toString(), "R1");
    EXPECT_EQ(first.value(8).toString(), "Customer Sdn Bhd");

    // "Journal" is judged a journal and refused for filling both accounts, while the lower-case
    // "journal" row is judged a non-journal and refused for its blank credit account.
    const GiValidation v = ValidateGiRows();
    // Stored cut to the 50 characters of the field.
    QStringList expected{"", "Date is blank", "Date is not within the preference's allowed date range of 01/01/2024 to 31/12/2024",
                         "Amount cannot be negative", "Debit and credit accounts cannot be both filled for journals",
                         "Debit and credit accounts must both be filled for non-journals", "Debit account is not valid",
                         "Control account not allowed", "Credit account is not valid"};
    // The error column keeps 50 characters, so each message is cut the same way before comparing;
    // the check on entry 5 shows one cut mid-sentence.
    for (QString& e : expected) e = e.left(50);
    EXPECT_EQ(errors().join("|").toStdString(), expected.join("|").toStdString());
    EXPECT_EQ(expected.at(5), "Debit and credit accounts must both be filled for ");
    // Eight errors for nine rows, since only the first passes; the totals still agree, so no extra
    // error is added.
    EXPECT_EQ(v.errors, 8);
    EXPECT_FALSE(v.unequal);
    EXPECT_EQ(v.message(), "Validation completed. 8 errors encountered.");
}

TEST_F(ImportGiTest, UnequalTotalsAreOneMoreError)
{
    // Journal rows carry one side each: debits 1000 against credits 999.99. The 0.01 gap is the
    // only fault and counts as the single error, with the singular wording.
    write({giRow(QDate(2024, 3, 1), "Journal", 1000, "A", ""), giRow(QDate(2024, 3, 1), "Journal", 999.99, "", "B")});
    ASSERT_TRUE(LoadGiFile(file_).ok);
    const GiValidation v = ValidateGiRows();
    EXPECT_TRUE(v.unequal);
    EXPECT_EQ(v.errors, 1);
    EXPECT_EQ(v.totalsWarning, "The total for debits is 1,000.00 while the total for credits is 999.99");
    EXPECT_EQ(v.message(), "Validation completed. 1 error encountered.");
}

TEST_F(ImportGiTest, PostingNumbersGroupsAndReplacesByImportId)
{
    const QDate d(2024, 3, 1);
    write({giRow(d, "PAYMENT", 10, "A", "B"), giRow(d, "PAYMENT", 20, "A", "B"), giRow(d, "Journal", 100, "A", ""),
           giRow(d, "Journal", 60, "", "B"), giRow(d, "Journal", 40, "", "C")});
    ASSERT_TRUE(LoadGiFile(file_).ok);
    ASSERT_EQ(ValidateGiRows().errors, 0);
    // A transaction under another import ID, used at the end to show that replacing G1 touches
    // nothing else.
    sql("insert into gltran (tranno, impgid) values ('OTHER', 'OTHERID')");
    // The default ID is "G" followed by the date as yyyyMMdd.
    EXPECT_EQ(DefaultGiImportId(QDate(2023, 1, 15)), "G20230115");
    EXPECT_EQ(GiImportIdStatus("G1"), "New ID");
    testsupport::RecordingSink progress;
    // An unknown batch is refused after the first progress step, before anything is removed or
    // posted.
    EXPECT_EQ(PostGiRows("NONE", "G1", progress).result, GiPostOutcome::Invalid);
    EXPECT_EQ(progress.seen, QStringList{"Preparing..."});
    progress.seen.clear();
    GiPostOutcome p = PostGiRows("GT1", "G1", progress);
    ASSERT_EQ(p.result, GiPostOutcome::Done) << p.error.toStdString();
    // After preparing comes 0/5, removal of the ID's earlier transactions, then one step per row;
    // 5/5 is reported twice before "Completed".
    EXPECT_EQ(progress.seen, (QStringList{"Preparing...", "0/5", "Removing...", "Posting...", "1/5", "2/5", "3/5",
                                          "4/5", "5/5", "5/5", "Completed"}));
    // Three transactions: the three journal rows (100 against 60 + 40) form one, and each payment
    // row forms its own.
    EXPECT_EQ(p.transactions, 3);
    EXPECT_EQ(count("impgi"), 0);
    EXPECT_EQ(GiImportIdStatus("G1"), "ID already used. Previous transactions will be removed first.");
    QStringList trannos;
    for (const auto& r : sql("select tranno, trantype, amt from gltran where impgid='G1' order by record").rows)
        trannos << r.value(0).toString() + "/" + r.value(1).toString() + "/" + QString::number(r.value(2).toDouble());
    // Numbers are the ID, a dash and a count from 1; the journal comes first with trantype 3, then
    // the payments with type 2, matching the typeno of the `gltype` rows.
    EXPECT_EQ(trannos, QStringList({"G1-1/3/100", "G1-2/2/10", "G1-3/2/20"}));
    const qint64 journal = scalar("select record from gltran where tranno='G1-1'").toLongLong();
    EXPECT_EQ(scalar("select count(*) from gltran2 where gltranrecno=:r", {{"r", journal}}).toInt(), 3);

    // A second posting under the same ID replaces them and counts from 1 again.
    write({giRow(d, "PAYMENT", 5, "A", "B")});
    ASSERT_TRUE(LoadGiFile(file_).ok);
    ValidateGiRows();
    ASSERT_EQ(PostGiRows("GT1", "G1").result, GiPostOutcome::Done);
    EXPECT_EQ(scalar("select count(*) from gltran where impgid='G1'").toInt(), 1);
    EXPECT_EQ(scalar("select tranno from gltran where impgid='G1'").toString(), "G1-1");
    // Replacing the ID also removed the journal's `gltran2` lines, looked up by the old header
    // record.
    EXPECT_EQ(scalar("select count(*) from gltran2 where gltranrecno=:r", {{"r", journal}}).toInt(), 0);

    // An ID written to break out of a statement deletes nothing else.
    ASSERT_TRUE(LoadGiFile(file_).ok);
    ValidateGiRows();
    // The quotes in this ID are taken as part of the ID, so it matches nothing already posted:
    // OTHER and the G1 transaction both remain.
    ASSERT_EQ(PostGiRows("GT1", "X' or ''='").result, GiPostOutcome::Done);
    EXPECT_EQ(scalar("select count(*) from gltran where tranno='OTHER'").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from gltran where impgid='G1'").toInt(), 1);
}

// Rows validated before a closing was recorded (kept on 01/03/2024,
// changes to earlier years off): the posting judges them again and refuses
// by the line of one dated in the closed period, as it refuses to replace
// an earlier posting of the ID dated there. Nothing is posted either way.
TEST_F(ImportGiTest, APostingIntoAClosedPeriodIsRefusedWhole)
{
    // With changes to earlier years off, a kept closing on 01/03/2024 makes 02/03/2024 the
    // earliest allowed date.
    Settings[slot::AllowPrevYearUpdate] = false;
    const auto load = [&](const QVector<QVector<QVariant>>& Rows) {
        write(Rows);
        ASSERT_TRUE(LoadGiFile(file_).ok);
        ASSERT_EQ(ValidateGiRows().errors, 0);
    };
    load({giRow(QDate(2024, 3, 2), "PAYMENT", 10, "A", "B"), giRow(QDate(2024, 3, 1), "PAYMENT", 20, "A", "B")});
    sql("insert into glclose (closedate, keepdata) values ('2024-03-01', True)");
    GiPostOutcome o = PostGiRows("GT1", "G1");
    EXPECT_EQ(o.result, GiPostOutcome::Failed);
    EXPECT_EQ(o.error, "Line 2, field date: Date cannot be earlier than 02/03/2024. Nothing was posted.");
    EXPECT_EQ(count("gltran"), 0);
    // A refused posting keeps the loaded rows in `impgi`, so they can be posted once the closing
    // is gone.
    EXPECT_EQ(count("impgi"), 2);

    sql("delete from glclose");
    ASSERT_EQ(PostGiRows("GT1", "G1").result, GiPostOutcome::Done);
    ASSERT_EQ(count("gltran"), 2);
    // The new row itself is dated 05/03 and open; the refusal comes from the G1 transactions dated
    // 01/03 that replacing would remove.
    load({giRow(QDate(2024, 3, 5), "PAYMENT", 30, "A", "B")});
    sql("insert into glclose (closedate, keepdata) values ('2024-03-01', True)");
    o = PostGiRows("GT1", "G1");
    EXPECT_EQ(o.error, "The transactions of import ID G1 dated in a closed period cannot be replaced: Date cannot be "
                       "earlier than 02/03/2024. Nothing was posted.");
    EXPECT_EQ(count("gltran"), 2);
    EXPECT_EQ(count("impgi"), 1);
}

TEST_F(ImportGiTest, UnreadableFilesLeaveImpgiEmpty)
{
    QVector<QVector<QVariant>> rows;
    // A hundred rows give the file enough data for the damaged copies below to be made from it.
    for (int i = 0; i < 100; ++i) rows << giRow(QDate(2024, 3, 1), "PAYMENT", 10, "A", "B");
    write(rows);
    ASSERT_TRUE(LoadGiFile(file_).ok);
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // A block chained to itself: the reader would walk it for ever.
    QByteArray looped = bytes;
    // The header size is stored little-endian in bytes 2 and 3; the first block starts right after
    // the header.
    const int headerSize = static_cast<unsigned char>(bytes[2]) | (static_cast<unsigned char>(bytes[3]) << 8);
    looped[headerSize] = 1;
    looped[headerSize + 1] = 0;
    // A date field whose length says 40 bytes.
    QByteArray wide = bytes;
    wide[0x78 + 1] = 40;
    // A truncated half, plain text, the self-chained block and the oversized date field must all
    // fail with one message and leave `impgi` empty.
    for (const QByteArray& content : {bytes.left(bytes.size() / 2), QByteArray("not a table\n"), looped, wide}) {
        QFile out(temp_.path() + "/BAD.DB");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        const GiLoadOutcome l = LoadGiFile(out.fileName());
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(l.error, "File is not in the correct format");
        EXPECT_EQ(count("impgi"), 0);
    }
    // An empty result means the file is acceptable; each earlier failure names the first rule
    // broken.
    EXPECT_EQ(CheckGiFile(""), "File cannot be blank");
    EXPECT_EQ(CheckGiFile(temp_.path() + "/NONE.DB"), "File does not exist");
    EXPECT_EQ(CheckGiFile(DataDir + "/tables.dat"), "File is not in the correct format");
    EXPECT_EQ(CheckGiFile(file_), "");
}

// Values that no amount, date or text of `impgi` can hold, as a typed table
// and as one whose fields are all text: each refuses its line by its number
// and field, and nothing of the file is imported, so nothing is posted.
TEST_F(ImportGiTest, HostileValuesRefuseTheirLineAndNothingIsImported)
{
    // Every field is text, and the description is 255 wide, so a 255-character value fits the file
    // but not the 100 characters of `impgi`.
    const QVector<testsupport::ParadoxField> textFields{{"date", pxfAlpha, 12},          {"type", pxfAlpha, 10},          {"amount", pxfAlpha, 30},
                                                        {"debit_ac_no", pxfAlpha, 10},  {"credit_ac_no", pxfAlpha, 10}, {"receipt_no", pxfAlpha, 10},
                                                        {"payment_part", pxfAlpha, 20}, {"description", pxfAlpha, 255}, {"customer", pxfAlpha, 60}};
    const QDate d(2024, 3, 1);
    const QVector<QVariant> good = giRow(d, "PAYMENT", 10, "A", "B");
    // The valid row in text form: date as dd/MM/yyyy, amount as a decimal string.
    const QVector<QVariant> goodText{"01/03/2024", "PAYMENT", "10.00", "A", "B", "", "Part", "Premium", "Customer"};
    struct Case {
        const char* what;
        bool text;  // the table of text fields
        QVector<QVariant> row;
        QString refusal;  // of line 2
    };
    auto typed = [&](double Amount) { return giRow(d, "PAYMENT", Amount, "A", "B"); };
    auto text = [&](const QString& Date, const QString& Amount, const QString& Desc = "Premium") {
        return QVector<QVariant>{Date, "PAYMENT", Amount, "A", "B", "", "Part", Desc, "Customer"};
    };
    const std::vector<Case> cases{
        {"NaN", false, typed(12345.0), "field amount: the value is not a number"},
        {"+Inf", false, typed(INFINITY), "field amount: the value inf is outside the range of amounts"},
        {"1e308", false, typed(1e308), "field amount: the value 1e+308 is outside the range of amounts"},
        {"-1e308", false, typed(-1e308), "field amount: the value -1e+308 is outside the range of amounts"},
        {"1e15", false, typed(1e15), "field amount: the value 1e+15 is outside the range of amounts"},
        {"a total beyond the range", false, typed(9e14), "field amount: the amounts of the file add up beyond the range of amounts"},
        {"text ten", true, text("01/03/2024", "ten"), "field amount: \"ten\" is not a number"},
        {"text NaN", true, text("01/03/2024", "NaN"), "field amount: \"NaN\" is not a number"},
        {"text 1e308", true, text("01/03/2024", "1e308"), "field amount: the value 1e+308 is outside the range of amounts"},
        {"31/02/2026", true, text("31/02/2026", "10"), "field date: the date 31/02/2026 does not exist"},
        {"a date that is no date", true, text("yesterday", "10"), "field date: \"yesterday\" is not a date"},
        {"overlong text", true, text("01/03/2024", "10", QString(255, 'x')),
         "field description: the value \"xxxxxxxxxxxxxxxxxxxx...\" is too long (255 characters; the field holds 100)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows of an earlier import stay out of it too.
        sql("insert into impgi (type, amount, error) values ('OLD', 1, '')");
        QVector<QVector<QVariant>> rows{c.text ? goodText : good, c.row};
        if (QString(c.what) == "a total beyond the range") rows = {typed(9e14), typed(9e14)};
        ASSERT_TRUE(testsupport::writeParadoxTable(file_, c.text ? textFields : kGiFields, rows));
        // The marker is swapped for NaN after writing, since the writer cannot store NaN itself.
        if (QString(c.what) == "NaN") plantNan(file_, 12345.0);
        const GiLoadOutcome l = LoadGiFile(file_);
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(l.rows, 0);
        EXPECT_EQ(l.error, "Line 2, " + c.refusal + ". Nothing of the file " + file_ + " was imported.");
        EXPECT_EQ(GiRows(), 0);
        // With nothing loaded, posting makes no transaction, and the ledgers stay empty.
        EXPECT_EQ(PostGiRows("GT1", "G1").transactions, 0);
        EXPECT_EQ(count("gltran"), 0);
        EXPECT_EQ(count("gltran2"), 0);
    }
    // The same text table with readable values goes in whole.
    ASSERT_TRUE(testsupport::writeParadoxTable(file_, textFields, {goodText, text("2024-03-02", "1,234.50")}));
    const GiLoadOutcome l = LoadGiFile(file_);
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    const db::Row second = sql("select date, amount from impgi order by record").rows.value(1);
    EXPECT_EQ(second.value(0).toDate(), QDate(2024, 3, 2));
    EXPECT_EQ(second.value(1).toDouble(), 1234.5);
}

namespace {

// Whether the process runs still (a zombie nobody reaps has ended).
bool running(pid_t Pid)
{
    QFile stat("/proc/" + QString::number(Pid) + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the last ')' and a space; the last one is searched because the
    // command name in parentheses may itself hold ')'. A missing stat file means the process is
    // gone.
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    return state != "Z" && state != "X";
}

}  // namespace

// A program killed while its Paradox reader works on (a table the reader
// takes long over): the reader ends with it, and never held the program's
// workstation record, so that the next look finds the record unheld and a
// restore or reset can go ahead. No time is asserted: each outcome is
// waited for.
TEST(GiReader, EndsWithItsProgramAndHoldsNoRecordOfIt)
{
    testsupport::TempFolder t;
    const QString folder = QFileInfo(t.sub("company")).canonicalFilePath();
    const QString table = t.path() + "/GIS.DB";
    ASSERT_TRUE(testsupport::writeParadoxTable(table, kGiFields, {giRow(QDate(2024, 3, 1), "PAYMENT", 10, "A", "B")}));
    const QByteArray pidFile = QFile::encodeName(t.path() + "/reader.pid");
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    // The child plays the program: it holds its workstation record and reads the table with a
    // one-day limit, so no timeout ends the reader during the test.
    if (program == 0) {
        db::WorkstationRecord record(folder);
        paradox::ReadLimits limits;
        limits.limitMs = 24 * 3600 * 1000;
        // Runs in the reader once it has started: the pid goes to a ".part" file, which is then
        // renamed, so the parent never reads a partly written number.
        limits.started = [pidFile] {
            // The reader's process number, whole under its name.
            const QByteArray pid = QByteArray::number(::getpid());
            const QByteArray part = pidFile + ".part";
            const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, pid.constData(), pid.size()) != pid.size() || ::close(fd) != 0 ||
                ::rename(part.constData(), pidFile.constData()) != 0)
                ::_exit(2);
            // The reader then waits until a signal ends it, keeping it alive for as long as the
            // test needs.
            for (;;) ::pause();
        };
        try {
            paradox::readTable(table, limits);
        } catch (...) {
        }
        ::_exit(0);
    }
    pid_t reader = 0;
    while (reader == 0) {
        int status = 0;
        // WNOHANG returns 0 while the program still runs; it must not end before the reader has
        // published its pid.
        ASSERT_EQ(::waitpid(program, &status, WNOHANG), 0) << "the program ended before its reader started";
        // A missing or empty pid file reads as 0, which keeps the loop polling.
        reader = static_cast<pid_t>(testsupport::readFile(QFile::decodeName(pidFile)).toInt());
        if (reader == 0) QThread::msleep(20);
    }
    // The program's record is held (by the program), and the reader has no
    // descriptor of it.
    EXPECT_EQ(db::otherWorkstations(folder).size(), 1);
    const QDir fds("/proc/" + QString::number(reader) + "/fd");
    // No open descriptor of the reader points into the workstation folder, so its record cannot
    // outlive the program through the reader.
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        EXPECT_FALSE(fd.symLinkTarget().contains("/.workstations/")) << fd.symLinkTarget().toStdString();
    }

    ASSERT_EQ(::kill(program, SIGKILL), 0);
    int status = 0;
    // Reaping the killed program ensures it is gone, not a zombie, before the reader is watched.
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    while (running(reader)) QThread::msleep(20);
    // With both processes gone, no workstation record is held, so a restore or reset would find
    // none.
    EXPECT_EQ(db::otherWorkstations(folder), QStringList());
}
