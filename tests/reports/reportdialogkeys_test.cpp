// The keys in the edits of both print dialogs: Enter moves to the next
// field, Escape in the file name closes the dialog, a code is typed over.

#include "reports/forms/frmrepdlgr.h"
#include "reports/forms/frmreports.h"
#include "platform/ui/widgets/edits.h"
#include "tests/reports/reportfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

// The range fields of both dialogs come in tab order, each after the label
// whose mnemonic reaches it; the criteria dialog's codes are upper case, the
// invoice list's numbers keep the case typed.
TEST_F(ReportDialogKeys, RangeFieldsInTabOrderAfterTheirLabels)
{
    TfrmReports list(1000975);
    TfrmRepdlgr criteria(4000075);
    struct Case {
        const char* name;
        ReportDialog* dialog;
        std::vector<QWidget*> order;
        std::vector<std::pair<QLabel*, QWidget*>> buddies;
        QLineEdit* code;
        const char* typed;
    };
    const Case cases[] = {
        {"print and list dialog",
         &list,
         {list.edtStarting, list.edtEnding, list.chkByinv, list.datStarting, list.datEnding},
         {{list.lblStarting, list.datStarting}, {list.lblEnding, list.datEnding}},
         list.edtStarting,
         "inv1"},
        {"criteria dialog",
         &criteria,
         {criteria.edtStarting, criteria.edtEnding, criteria.datStarting, criteria.datEnding},
         {{criteria.lblStarting, criteria.edtStarting},
          {criteria.lblEnding, criteria.edtEnding},
          {criteria.lblStartdate, criteria.datStarting},
          {criteria.lblEnddate, criteria.datEnding}},
         criteria.edtStarting,
         "INV1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.dialog->show();
        QApplication::processEvents();
        // Each field later in the focus chain than the one before it.
        QWidget* w = k.order.front();
        for (std::size_t i = 1; i < k.order.size(); ++i) {
            int steps = 0;
            while (w != k.order[i] && ++steps < 500) w = w->nextInFocusChain();
            EXPECT_EQ(w, k.order[i]) << "field " << i;
        }
        for (const auto& [label, field] : k.buddies) {
            EXPECT_TRUE(label->text().contains('&')) << label->text().toStdString();
            EXPECT_EQ(label->buddy(), field) << label->text().toStdString();
        }
        k.code->setFocus();
        k.code->clear();
        QTest::keyClicks(k.code, "inv1");
        EXPECT_EQ(k.code->text(), k.typed);
        k.dialog->reject();
    }
}
