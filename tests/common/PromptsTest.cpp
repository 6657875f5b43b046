/*
 * Checks that ScriptedPrompts answers YesNo from its script in order, answers Yes once the script
 * is used up, and logs each prompt, errors included, with kind, caption and text.
 */
#include <support/ScriptedPrompts.h>

#include <gtest/gtest.h>

using namespace lmt;

TEST(Prompts, ScriptAnswersInOrderThenDefault) {
    ScriptedPrompts prompts;
    prompts.Script(Prompts::No);
    EXPECT_FALSE(prompts.YesNo("Question", "Quit?"));
    EXPECT_TRUE(prompts.YesNo("Question", "Again?")); // script empty: default Yes
    prompts.Error("Error", "Broken");
    ASSERT_EQ(prompts.Log().size(), 3);
    EXPECT_EQ(prompts.Log()[0].text, "Quit?");
    EXPECT_EQ(prompts.Log()[2].kind, Prompts::Kind::Error);
    EXPECT_EQ(prompts.Log()[2].caption, "Error");
}
