/*
 * Checks the scripted prompter that a PrompterScope installs. The free functions ui::showWarning,
 * askYesNo and confirmTyped go to whichever prompter the innermost scope set. They take queued
 * answers in order, or fall back to the default button when none is queued, and each call is
 * recorded. Scopes nest, and leaving one puts the earlier prompter back.
 */
#include "platform/ui/prompter.h"

#include <gtest/gtest.h>

TEST(Prompter, ScriptedAnswersAndRecordsEveryMessage)
{
    ui::ScriptedPrompter scripted;
    ui::PrompterScope scope(&scripted);

    ui::showWarning(QStringLiteral("Unable to create temporary files"));
    scripted.answer(ui::Button::Yes);
    EXPECT_TRUE(ui::askYesNo(QStringLiteral("Discard?")));
    // Without a queued answer the default button is taken: No for questions.
    EXPECT_FALSE(ui::askYesNo(QStringLiteral("Again?")));
    EXPECT_TRUE(ui::askYesNo(QStringLiteral("Default yes?"), true));

    scripted.answerInput(QStringLiteral("YES"));
    EXPECT_TRUE(ui::confirmTyped(QStringLiteral("Type YES"), QStringLiteral("YES")));
    scripted.answerInput(QStringLiteral("yes"));
    EXPECT_FALSE(ui::confirmTyped(QStringLiteral("Type YES"), QStringLiteral("YES")));
    EXPECT_FALSE(ui::confirmTyped(QStringLiteral("Type YES"), QStringLiteral("YES")));  // cancelled

    EXPECT_EQ(scripted.messages(), (QStringList{QStringLiteral("Unable to create temporary files"), QStringLiteral("Discard?"),
                                                QStringLiteral("Again?"), QStringLiteral("Default yes?")}));
    EXPECT_EQ(scripted.records().first().message.kind, ui::MessageKind::Warning);
    // There are seven records against four messages because the three confirmTyped calls add
    // records but no entries to messages().
    EXPECT_EQ(scripted.records().size(), 7);
}

TEST(Prompter, ScopeRestoresThePreviousPrompter)
{
    ui::ScriptedPrompter outer;
    ui::ScriptedPrompter inner;
    ui::PrompterScope a(&outer);
    {
        ui::PrompterScope b(&inner);
        ui::showError(QStringLiteral("inner"));
    }
    ui::showError(QStringLiteral("outer"));
    EXPECT_EQ(inner.messages(), QStringList{QStringLiteral("inner")});
    EXPECT_EQ(outer.messages(), QStringList{QStringLiteral("outer")});
}
