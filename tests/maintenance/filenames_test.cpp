// Names typed into the program's file boxes land where the user meant: a
// relative name inside the company folder, whatever folder the program was
// started from; the report-file update never writes outside its target
// folder, whatever name its list holds.

#include "core/utils.h"
#include "maintenance/backup.h"
#include "maintenance/reportfiles.h"
#include "services/reportdialogs.h"
#include "tests/support/companyfixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

class FileNames : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        sql("insert into prefer (coname) values ('Test Co')");
        // The program was started from another folder.
        was_ = QDir::currentPath();
        QDir::setCurrent(temp_.sub("started-here"));
        company_ = QDir(DataDir).absolutePath();
        parent_ = QDir::cleanPath(company_ + "/..");
        QDir(company_).mkpath("sub");
    }
    void TearDown() override
    {
        QDir::setCurrent(was_);
        CompanyFixture::TearDown();
    }
    QString was_, company_, parent_;
};

TEST_F(FileNames, RelativeNamesResolveInsideTheCompanyFolder)
{
    struct Case {
        const char* typed;
        QString exported;  // as the export's file box shows it, and writes it
        QString backup;    // the archive a backup of that name writes
    };
    const std::vector<Case> cases{
        {"MYREPORT", company_ + "/MYREPORT.PDF", temp_.path() + "/backups/MYREPORT.ZIP"},
        {"sub\\B3", company_ + "/sub/B3.pdf", company_ + "/sub/B3.ZIP"},
        {"..\\B2", parent_ + "/B2.PDF", parent_ + "/B2.ZIP"},
        {"sub/../up.pdf", company_ + "/up.pdf", company_ + "/UP.PDF.ZIP"},
        {"/tmp/abs/R4", "/tmp/abs/R4.PDF", "/tmp/abs/R4.ZIP"},
    };
    const QString backups = temp_.sub("backups");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CheckExportFileName(c.typed, "DEFAULT.PDF").name.toStdString(), c.exported.toStdString());
        const BackupNameCheck k = CheckBackupFileName(c.typed, backups, false, QDateTime::currentDateTime());
        EXPECT_EQ(BackupArchivePath(k.name, backups).toStdString(), c.backup.toStdString());
        if (c.backup.startsWith(temp_.path())) {
            EXPECT_EQ(k.warning, "");
        }
    }
    // A backup named relatively is written there, and says so by its path.
    const QString archive = BackupArchivePath("sub\\B3.ZIP", backups);
    const BackupOutcome b = RunBackup(archive, "sub\\B3.ZIP");
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    EXPECT_TRUE(QFile::exists(company_ + "/sub/B3.ZIP"));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/sub/B3.ZIP"));
}

TEST_F(FileNames, TheReportUpdateWritesOnlyFilesOfItsTargetFolder)
{
    const QString source = temp_.sub("tree/source"), target = temp_.sub("tree/target");
    const QDateTime older = QDateTime::currentDateTime().addDays(-10);
    for (const QString& f : {source + "/REPOK.RTM", source + "/../victim.rtm", source + "/sub/inner.rtm"}) {
        QDir().mkpath(QFileInfo(f).absolutePath());
        writeFile(f, "new");
    }
    // What the traversing names would overwrite, older than their sources.
    for (const QString& f : {target + "/REPOK.RTM", target + "/../victim.rtm", target + "/sub/inner.rtm"}) {
        QDir().mkpath(QFileInfo(f).absolutePath());
        writeFile(f, "kept");
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.setFileTime(older, QFileDevice::FileModificationTime);
    }
    QVector<ReportFileEntry> entries;
    for (const char* name : {"REPOK.RTM", "../victim.rtm", "..\\victim.rtm", "sub/inner.rtm", "..", "/etc/passwd"}) {
        ReportFileEntry e;
        e.text = QString(name) + " (A report)";
        entries << e;
    }
    EXPECT_EQ(UpdateReportFiles(entries, source, target), 1);
    EXPECT_EQ(entries[0].text.toStdString(), "REPOK.RTM (*Updated)");
    for (int i = 1; i < entries.size(); ++i) EXPECT_TRUE(entries[i].text.endsWith(" (Not Updated. Not A File Name)")) << entries[i].text.toStdString();
    EXPECT_EQ(readFile(target + "/REPOK.RTM"), "new");
    EXPECT_EQ(readFile(target + "/../victim.rtm"), "kept");
    EXPECT_EQ(readFile(target + "/sub/inner.rtm"), "kept");
}

}  // namespace
