// The report-format access prompt through ShowFormatAccess and the window
// kit: a wrong code is refused, Esc changes nothing, the right code admits
// the user for the rest of the run.

#include "app/forms/frmformat.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/ui/widgets/qtwindowkit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class FormatAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        FormatAccessGranted = false;
        RegisterFormatAccessForm(kit);
    }
    void TearDown() override { FormatAccessGranted = false; }

    // Shows the prompt as a report dialog does and answers it once it is up.
    void prompt(const std::function<void(TfrmFormat&)>& answer)
    {
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TfrmFormat*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            caption = form->windowTitle();
            focused = form->focusWidget() == form->edtFormatpassword;
            echo = form->edtFormatpassword->echoMode();
            answer(*form);
        });
        ShowFormatAccess(QStringLiteral("Report Format Access Control"));
    }
    static void type(TfrmFormat& f, const QString& code, Qt::Key key = Qt::Key_Return)
    {
        QTest::keyClicks(f.edtFormatpassword, code);
        QTest::keyClick(f.edtFormatpassword, key);
    }

    ui::QtWindowKit kit;
    ui::WindowKitScope scope{&kit};
    QString caption;
    bool focused = false;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
};

TEST_F(FormatAccess, AWrongCodeIsRefusedAndTheRightOneAdmitsForTheRun)
{
    QString wrongCase = FormatPassword;
    wrongCase[0] = wrongCase[0].isUpper() ? wrongCase[0].toLower() : wrongCase[0].toUpper();
    for (const QString& wrong : {QStringLiteral("nope"), wrongCase, FormatPassword + QStringLiteral("x"), QString()}) {
        prompt([&](TfrmFormat& f) { type(f, wrong); });
        EXPECT_FALSE(FormatAccessGranted) << wrong.toStdString();
    }
    EXPECT_EQ(caption, "Report Format Access Control");
    EXPECT_TRUE(focused);
    EXPECT_EQ(echo, QLineEdit::Password);

    prompt([&](TfrmFormat& f) { type(f, FormatPassword); });
    EXPECT_TRUE(FormatAccessGranted);

    // Esc leaves the access as it is.
    prompt([&](TfrmFormat& f) { type(f, QStringLiteral("nope"), Qt::Key_Escape); });
    EXPECT_TRUE(FormatAccessGranted);
}

TEST_F(FormatAccess, EscBeforeAnyCodeLeavesAccessRefused)
{
    prompt([&](TfrmFormat& f) { type(f, FormatPassword, Qt::Key_Escape); });
    EXPECT_FALSE(FormatAccessGranted);
}

}  // namespace
