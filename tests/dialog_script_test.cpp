// Dialog scripts: the text form of what a player does in the installer's dialogs, and its errors.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/dialog_script.h"

namespace {

using platform::DialogScript;
using platform::DialogStep;
using A = DialogStep::Action;

TEST(DialogScript, EveryKindOfStep)
{
    DialogScript s;
    ASSERT_TRUE(
        s.Parse("# a comment\n"
                "menu tap 100 320\n"
                "\n"
                "OPTIONS Check 1021 1   # the desktop link\n"
                "options click 1007\n"
                "folder pick /tmp/a folder with spaces \n"
                "folder cancel\n"
                "progress at 3 click 1019\n"
                "box yes\nbox NO\nbox ok\n"
                "menu mouse -5 7\nmenu down\nmenu up\nmenu enter\nmenu escape\nmenu close"))
        << s.GetError();
    const auto& st = s.GetSteps();
    // Fatal on a wrong count, because the checks below index up to st[14].
    ASSERT_EQ(st.size(), 15u);
    EXPECT_EQ(st[0].line, 2);
    EXPECT_EQ(st[0].target, "menu");
    EXPECT_EQ(st[0].action, A::Tap);
    EXPECT_EQ(st[0].x, 100);
    EXPECT_EQ(st[0].y, 320);
    EXPECT_EQ(st[1].line, 4);
    // The script says OPTIONS: dialog names are folded to lower case, as are box answers (NO
    // below).
    EXPECT_EQ(st[1].target, "options");
    EXPECT_EQ(st[1].action, A::Check);
    EXPECT_EQ(st[1].id, 1021);
    EXPECT_EQ(st[1].value, 1);
    EXPECT_EQ(st[2].action, A::Click);
    EXPECT_EQ(st[2].id, 1007);
    EXPECT_EQ(st[3].action, A::Pick);
    // The path runs to the end of the line: inner spaces stay, the trailing one is cut.
    EXPECT_EQ(st[3].path, "/tmp/a folder with spaces");
    EXPECT_EQ(st[4].action, A::Cancel);
    EXPECT_EQ(st[5].target, "progress");
    EXPECT_EQ(st[5].at, 3);
    EXPECT_EQ(st[5].id, 1019);
    // A step without 'at' carries -1, which keeps 0 free as a real position.
    EXPECT_EQ(st[0].at, -1);
    EXPECT_EQ(st[6].action, A::Yes);
    EXPECT_EQ(st[7].action, A::No);
    EXPECT_EQ(st[8].action, A::Ok);
    EXPECT_EQ(st[9].action, A::Mouse);
    EXPECT_EQ(st[9].x, -5);
    EXPECT_EQ(st[10].action, A::Down);
    EXPECT_EQ(st[11].action, A::Up);
    EXPECT_EQ(st[12].action, A::Enter);
    EXPECT_EQ(st[13].action, A::Escape);
    EXPECT_EQ(st[14].action, A::Close);
    // The last line has no newline and is still parsed.
    EXPECT_EQ(st[14].line, 17);
}

TEST(DialogScript, BadLinesSayWhereAndKeepNothing)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"menu\n", "line 1: a step needs an action"},
        {"menu tap 1\n", "line 1: 'tap' needs X and Y, -32768..32767"},
        {"menu tap 1 40000\n", "line 1: 'tap' needs X and Y, -32768..32767"},
        {"\nmenu click\n", "line 2: 'click' needs an item id 0..65535"},
        {"menu click 70000\n", "line 1: 'click' needs an item id 0..65535"},
        {"menu check 1021 2\n", "line 1: 'check' needs an item id and 0 or 1"},
        {"menu jump\n", "line 1: unknown action 'jump'"},
        {"menu click 1 2\n", "line 1: too many words"},
        {"box maybe\n", "line 1: a box answers yes, no or ok"},
        {"box at 2 yes\n", "line 1: 'at' is for dialogs"},
        {"folder pick\n", "line 1: 'pick' needs a folder"},
        {"folder open /x\n", "line 1: the folder chooser takes pick PATH or cancel"},
        {"progress at x click 1\n", "line 1: 'at' needs a position 0..2147483647"},
        {"progress at -1 click 1\n", "line 1: 'at' needs a position 0..2147483647"},
        {"m@nu click 1\n", "line 1: 'm@nu' is not a dialog name"},
    };
    for (const auto& c : cases) {
        DialogScript s;
        // A good parse first leaves one step behind, so the empty list checked below shows that a
        // failed parse also drops the steps of an earlier one.
        ASSERT_TRUE(s.Parse("menu enter\n"));
        EXPECT_FALSE(s.Parse(c.text)) << c.text;
        EXPECT_EQ(s.GetError(), c.error) << c.text;
        EXPECT_TRUE(s.GetSteps().empty());
    }
    // A file that cannot be opened is reported through GetError as well, without an exception.
    DialogScript missing;
    EXPECT_FALSE(missing.Read("/nonexistent/script.txt"));
    EXPECT_NE(missing.GetError().find("cannot read"), std::string::npos);
}

}  // namespace
