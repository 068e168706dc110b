// The window registry and the hook that answers in place of a window.

#include "platform/ui/registry.h"

#include <gtest/gtest.h>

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

}  // namespace
