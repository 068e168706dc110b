// The keys in the edits of both print dialogs: Enter moves to the next
// field, Escape in the file name closes the dialog, a code is typed over.

#include "reports/forms/frmrepdlgr.h"
#include "reports/forms/frmreports.h"
#include "tests/reports/reportfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class ReportDialogKeys : public ReportFixture {
protected:
    // Each dialog at a report that shows its code range and file name.
    struct Dialog {
        const char* name;
        std::function<std::unique_ptr<ReportDialog>()> open;
    };
    static std::vector<Dialog> dialogs()
    {
        return {
            {"print and list dialog", [] { return std::make_unique<TfrmReports>(1000975); }},
            {"criteria dialog", [] { return std::make_unique<TfrmRepdlgr>(4000075); }},
        };
    }
    static QLineEdit* edit(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(name); }
};

}  // namespace

TEST_F(ReportDialogKeys, EnterEscapeAndTypingOverInBothDialogs)
{
    for (const Dialog& d : dialogs()) {
        SCOPED_TRACE(d.name);
        auto f = d.open();
        f->show();
        QApplication::processEvents();
        f->rdbFile->setChecked(true);
        QLineEdit* starting = edit(f.get(), "edtStarting");
        ASSERT_NE(starting, nullptr);

        starting->setFocus();
        starting->setText("ABC");
        starting->setCursorPosition(0);
        QTest::keyClicks(starting, "X");
        EXPECT_EQ(starting->text(), "XBC");

        QTest::keyClick(starting, Qt::Key_Return);
        EXPECT_NE(f->focusWidget(), starting);

        QTest::keyClick(f->edtFilename, Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(f->result(), QDialog::Rejected);
    }
}
