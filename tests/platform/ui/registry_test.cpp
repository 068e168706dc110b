// The window registry and the hook that answers in place of a window.

#include "platform/ui/registry.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <stdexcept>

namespace {

TEST(WindowRegistry, OpensTheRegisteredWindowUnlessTheHookAnswers)
{
    ui::WindowRegistry registry;
    std::optional<int> seenTag;
    registry.add("TfrmOne", [&](const ui::WindowRequest& r) {
        seenTag = r.tag;
        return ui::ModalOk;
    });
    EXPECT_TRUE(registry.has("TfrmOne"));
    EXPECT_FALSE(registry.has("tfrmone"));  // names are exact
    EXPECT_EQ(registry.open({"TfrmOne", 1000900, {}}), ui::ModalOk);
    EXPECT_EQ(seenTag, 1000900);

    {
        ui::WindowHookScope hook([](const ui::WindowRequest& r) -> std::optional<int> {
            if (r.formClass == QLatin1String("TfrmTwo")) return 7;
            return std::nullopt;  // the real window
        });
        EXPECT_EQ(registry.open({"TfrmTwo", std::nullopt, {}}), 7);  // answered though not registered
        seenTag.reset();
        EXPECT_EQ(registry.open({"TfrmOne", 5, {}}), ui::ModalOk);
        EXPECT_EQ(seenTag, 5);
    }
    EXPECT_THROW(registry.open({"TfrmTwo", std::nullopt, {}}), std::logic_error);
    EXPECT_EQ(registry.formClasses(), QStringList{"TfrmOne"});
}

// Stand-ins for windows: showForm needs only a title and exec().
struct PlainForm {
    static inline QString title;
    void setWindowTitle(const QString& t) { title = t; }
    int exec() { return 3; }
};
static_assert(ui::DialogAccepted == QDialog::Accepted);

struct TaggedForm {
    static inline int tag = -1;
    static inline QString title;
    explicit TaggedForm(int t) { tag = t; }
    void setWindowTitle(const QString& t) { title = t; }
    int exec() { return tag; }
};

TEST(WindowRegistry, ShowFormBuildsTheWindowWithTheRequestsTagAndCaption)
{
    ui::WindowRegistry registry;
    registry.add("TfrmPlain", &ui::showForm<PlainForm>);
    registry.add("TfrmTagged", &ui::showForm<TaggedForm>);

    EXPECT_EQ(registry.open({"TfrmTagged", 1000900, "Own caption"}), 1000900);  // exec()'s result
    EXPECT_EQ(TaggedForm::title, QStringLiteral("Own caption"));
    TaggedForm::title = QStringLiteral("kept");
    EXPECT_EQ(registry.open({"TfrmTagged", std::nullopt, {}}), 0);  // no Tag: 0
    EXPECT_EQ(TaggedForm::title, QStringLiteral("kept"));           // no caption: the window's own

    EXPECT_EQ(registry.open({"TfrmPlain", 5, "Plain"}), 3);  // a window without a Tag ignores it
    EXPECT_EQ(PlainForm::title, QStringLiteral("Plain"));
}

// A window that ends with accept() or reject() (or done() of another
// number) reports only OK or Cancel; its default Tag stands in for a missing
// one; the raw opener passes exec()'s number through untouched.
struct EndingForm {
    static inline int ends = 0;
    static inline int tag = -1;
    explicit EndingForm(int t) { tag = t; }
    void setWindowTitle(const QString&) {}
    int exec() { return ends; }
};

TEST(WindowRegistry, OkCancelOpenerMapsTheEndAndDefaultsTheTag)
{
    ui::WindowRegistry registry;
    registry.add("TfrmMapped", &ui::showOkCancel<EndingForm, 1000550>);
    registry.add("TfrmRaw", &ui::showForm<EndingForm, 1000570>);
    const struct {
        const char* formClass;
        std::optional<int> tag;
        int ends;
        int result;
        int builtWith;
    } cases[] = {
        {"TfrmMapped", std::nullopt, QDialog::Accepted, ui::ModalOk, 1000550},
        {"TfrmMapped", 7, QDialog::Rejected, ui::ModalCancel, 7},
        {"TfrmMapped", std::nullopt, ui::ModalCancel, ui::ModalCancel, 1000550},
        {"TfrmMapped", 0, 5, ui::ModalCancel, 0},  // a Tag of 0 is a Tag
        {"TfrmRaw", std::nullopt, QDialog::Rejected, QDialog::Rejected, 1000570},
        {"TfrmRaw", 9, 5, 5, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.formClass) + " ends " + std::to_string(c.ends));
        EndingForm::ends = c.ends;
        EXPECT_EQ(registry.open({c.formClass, c.tag, {}}), c.result);
        EXPECT_EQ(EndingForm::tag, c.builtWith);
    }
}

}  // namespace
