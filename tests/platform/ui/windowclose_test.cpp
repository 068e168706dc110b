// Destroying a window of each kind the kit offers while one of its fields
// holds the focus: the destruction moves the focus out (the application's
// focusChanged, the field's focus-out and editingFinished), hides the window
// and deletes its widgets (a combo box and a list lose their items). None of
// the window's handlers may run once its own destructor has run. Each
// handler here calls a member of the window, which the sanitizer build
// reports when the window's part is already gone; the log says it in any
// build.

#include "platform/ui/widgets/browseform.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/documentform.h"
#include "platform/ui/widgets/jobwindow.h"
#include "platform/ui/widgets/linedetailform.h"
#include "tests/support/nolimit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QStringList>
#include <QTest>

#include <memory>
#include <type_traits>

namespace {

// What the handlers saw, kept outside the window so that it outlives it.
struct Log {
    bool gone = false;  // the window's own destructor has run
    QStringList late;   // handlers that ran after that
    int calls = 0;
};

// The kinds whose bases leave something to the window.
class LineForm : public ui::LineDetailForm {
protected:
    void startLine() override {}
    void showLine() override {}
};

class JobForm : public ui::JobWindow {
protected:
    void jobEnded(const ui::JobResult&) override {}
};

// The main window is no kit dialog: its destructor cuts its handlers.
class MainWindow : public QMainWindow {
public:
    ~MainWindow() override { ui::detachHandlers(this); }
};

// A window of the kind Base with the handlers windows of the program have.
template <class Base>
class Watching : public Base {
public:
    explicit Watching(std::shared_ptr<Log> log) : log_(std::move(log))
    {
        field = new QLineEdit(this);
        field->setObjectName("edtField");
        field->setGeometry(10, 10, 120, 24);
        other = new QLineEdit(this);
        other->setGeometry(10, 40, 120, 24);
        auto* combo = new QComboBox(this);
        combo->addItems({"A", "B"});
        combo->setGeometry(10, 70, 120, 24);
        auto* list = new QListWidget(this);
        list->addItems({"first", "second"});
        list->setCurrentRow(1);
        list->setGeometry(10, 100, 120, 60);
        this->resize(300, 200);

        this->connect(qApp, &QApplication::focusChanged, this, handler("focusChanged"));
        this->connect(field, &QLineEdit::editingFinished, this, handler("editingFinished"));
        this->connect(field, &QLineEdit::textChanged, this, handler("textChanged"));
        this->connect(combo, &QComboBox::currentIndexChanged, this, handler("currentIndexChanged"));
        this->connect(combo, &QComboBox::currentTextChanged, this, handler("currentTextChanged"));
        this->connect(list, &QListWidget::currentRowChanged, this, handler("currentRowChanged"));
        this->connect(list, &QListWidget::itemSelectionChanged, this, handler("itemSelectionChanged"));
        this->connect(field, &QObject::destroyed, this, handler("field destroyed"));
        this->connect(this, &QObject::destroyed, this, handler("window destroyed"));
        if constexpr (std::is_base_of_v<ui::DetailForm, Base>) {
            // A registered field's check runs when the field is left.
            this->addField(field, [this] {
                handler("check")();
                return QString();
            });
        }
    }
    ~Watching() override { log_->gone = true; }

    QLineEdit* field;
    QLineEdit* other;

private:
    auto handler(const char* what)
    {
        return [this, log = log_, what](auto&&...) {
            if (log->gone) log->late << what;
            ++log->calls;
            note();
        };
    }
    // A member of the window's own part.
    void note() { ++notes_; }

    std::shared_ptr<Log> log_;
    int notes_ = 0;
};

template <class Base>
class WindowClose : public ::testing::Test {};

using Kinds = ::testing::Types<ui::Dialog, ui::DetailForm, LineForm, ui::DocumentForm, ui::BrowseForm, JobForm,
                               MainWindow>;
TYPED_TEST_SUITE(WindowClose, Kinds);

TYPED_TEST(WindowClose, NoHandlerRunsOnceTheWindowIsBeingDestroyed)
{
    auto log = std::make_shared<Log>();
    auto* w = new Watching<TypeParam>(log);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, testsupport::kNoLimit));
    w->other->setFocus();
    w->field->setFocus();
    ASSERT_TRUE(w->field->hasFocus());
    QTest::keyClicks(w->field, "typed");
    // The handlers run while the window is whole.
    const int before = log->calls;
    EXPECT_GT(before, 0);
    w->other->setFocus();
    EXPECT_GT(log->calls, before) << "leaving the field runs its handlers";
    w->field->setFocus();
    QTest::keyClicks(w->field, " again");

    delete w;
    EXPECT_TRUE(log->gone);
    EXPECT_TRUE(log->late.isEmpty()) << qPrintable(log->late.join(", "));
}

}  // namespace
