// The scripted dialog backend: blocking sends from a worker handled wherever the UI thread waits
// (also after the dialog has ended and inside a message box), steps that wait for a progress
// position, items that cannot be clicked, and a run that goes out of step with its script.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/dialog_script.h"
#include "platform/headless/scripted_dialogs.h"

namespace {

using namespace platform;

std::vector<DialogStep> Steps(const std::string& text)
{
    DialogScript s;
    EXPECT_TRUE(s.Parse(text)) << s.GetError();
    return s.GetSteps();
}

DialogTemplate Template(bool systemMenu = true)
{
    DialogTemplate t;
    t.name = "test";
    t.captionSjis = "caption";
    t.systemMenu = systemMenu;
    ItemTemplate ok;
    ok.id = 10;
    ok.kind = ItemKind::DefaultPushButton;
    ItemTemplate check;
    check.id = 11;
    check.kind = ItemKind::CheckBox;
    ItemTemplate off;
    off.id = 12;
    off.kind = ItemKind::PushButton;
    off.disabled = true;
    ItemTemplate bar;
    bar.id = 13;
    bar.kind = ItemKind::ProgressBar;
    ItemTemplate text;
    text.id = 14;
    text.kind = ItemKind::Static;
    t.items = {ok, check, off, bar, text};
    return t;
}

// A dialog procedure made of a function; it records every command.
class Handler : public DialogHandler {
public:
    std::function<intptr_t(DialogWindow&, uint32_t, uintptr_t, intptr_t)> fn;
    std::vector<int> commands;
    int paints = 0;
    intptr_t DialogProc(DialogWindow& w, uint32_t m, uintptr_t wp, intptr_t lp) override
    {
        if (m == dlgmsg::Command) commands.push_back(static_cast<int>(wp & 0xFFFF));
        if (m == dlgmsg::Paint) ++paints;
        return fn ? fn(w, m, wp, lp) : 0;
    }
};

TEST(ScriptedDialogs, SendsAfterTheDialogEndedAreStillHandled)
{
    // The handler ends the dialog at the first send while the worker has nine more to make: the
    // wait for the worker goes on handling them, so neither side waits on the other for ever.
    ScriptedDialogToolkit toolkit({}, {});
    toolkit.SetEcho(false);
    std::atomic<int> handled{0};
    Handler h;
    h.fn = [&](DialogWindow& w, uint32_t m, uintptr_t, intptr_t) -> intptr_t {
        if (m == dlgmsg::InitDialog) {
            w.StartWorker([&w] {
                for (int i = 0; i < 10; ++i) w.Send(dlgmsg::Private + 1, 0, 0);
            });
        }
        if (m == dlgmsg::Private + 1 && ++handled == 1) w.EndDialog(7);
        if (m == dlgmsg::Destroy) w.JoinWorker();
        return 0;
    };
    EXPECT_EQ(toolkit.RunModal(Template(), h, nullptr), 7);
    EXPECT_EQ(handled.load(), 10);
    EXPECT_FALSE(toolkit.Failed());
}

TEST(ScriptedDialogs, ABoxOpenedInASendIsAnsweredWhileTheWorkerWaits)
{
    ScriptedDialogToolkit toolkit(Steps("box no\n"), {});
    toolkit.SetEcho(false);
    Handler h;
    BoxAnswer answer = BoxAnswer::Ok;
    h.fn = [&](DialogWindow& w, uint32_t m, uintptr_t, intptr_t) -> intptr_t {
        if (m == dlgmsg::InitDialog) w.StartWorker([&w] { w.Send(dlgmsg::Private, 0, 0); });
        if (m == dlgmsg::Private) {
            answer = toolkit.MessageBox(&w, "q", "c", BoxIcon::Question, BoxButtons::YesNo);
            w.EndDialog(1);
            return 1;
        }
        if (m == dlgmsg::Destroy) w.JoinWorker();
        return 0;
    };
    EXPECT_EQ(toolkit.RunModal(Template(), h, nullptr), 1);
    EXPECT_EQ(answer, BoxAnswer::No);
    ASSERT_EQ(toolkit.Boxes().size(), 1u);
    EXPECT_TRUE(toolkit.Boxes()[0].owned);
}

TEST(ScriptedDialogs, AStepWaitingForAPositionIsTakenBeforeTheWorkerGoesOn)
{
    ScriptedDialogToolkit toolkit(Steps("test at 3 click 10\n"), {});
    toolkit.SetEcho(false);
    Handler h;
    std::atomic<int> clickedAt{-1};
    std::atomic<int> position{0};
    h.fn = [&](DialogWindow& w, uint32_t m, uintptr_t wp, intptr_t) -> intptr_t {
        if (m == dlgmsg::InitDialog) {
            w.SetProgressRange(13, 10);
            w.StartWorker([&] {
                for (int i = 1; i <= 10; ++i) {
                    position = i;
                    w.SendItem(13, dlgmsg::ProgressSetPos, static_cast<uintptr_t>(i), 0);
                }
                w.Send(dlgmsg::Private, 0, 0);
            });
        }
        if (m == dlgmsg::Command && (wp & 0xFFFF) == 10) clickedAt = position.load();
        if (m == dlgmsg::Private) w.EndDialog(1);
        if (m == dlgmsg::Destroy) w.JoinWorker();
        return 0;
    };
    EXPECT_EQ(toolkit.RunModal(Template(), h, nullptr), 1);
    EXPECT_EQ(clickedAt.load(), 3);
    EXPECT_EQ(toolkit.StepsLeft(), 0u);
}

TEST(ScriptedDialogs, ItemsAndKeys)
{
    ScriptedDialogToolkit toolkit(Steps("test click 11\ntest check 11 1\ntest check 11 0\ntest enter\n"
                                        "test escape\ntest close\n"),
                                  {});
    toolkit.SetEcho(false);
    Handler h;
    std::vector<bool> checks;
    h.fn = [&](DialogWindow& w, uint32_t m, uintptr_t wp, intptr_t) -> intptr_t {
        if (m == dlgmsg::Command && (wp & 0xFFFF) == 11) checks.push_back(w.GetCheck(11));
        if (m == dlgmsg::Command && (wp & 0xFFFF) == kIdCancel && h.commands.size() == 5) w.EndDialog(3);
        return 0;
    };
    EXPECT_EQ(toolkit.RunModal(Template(), h, nullptr), 3);
    EXPECT_FALSE(toolkit.Failed()) << toolkit.FailureText();
    // click toggles to on; check 1 is already on (no click); check 0 clicks it off; Enter is the
    // default button 10; Escape and the close box are both Cancel.
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));
    EXPECT_EQ(h.commands, (std::vector<int>{11, 11, 10, kIdCancel, kIdCancel}));
    EXPECT_GE(h.paints, 1);
}

TEST(ScriptedDialogs, OutOfStepRunsFail)
{
    const struct {
        const char* script;
        bool systemMenu;
        const char* says;
    } cases[] = {
        {"test click 12\n", true, "is not shown and enabled"},  // disabled
        {"test click 99\n", true, "does not exist"},
        {"test click 14\n", true, "is not a button"},
        {"test check 10 1\n", true, "is not a check box"},
        {"test close\n", false, "has no close box"},
        {"other click 10\n", true, "line 1 is for 'other'"},
        {"", true, "the script has ended"},
        {"box yes\n", true, "line 1 is for 'box'"},
    };
    for (const auto& c : cases) {
        ScriptedDialogToolkit toolkit(Steps(c.script), {});
        toolkit.SetEcho(false);
        Handler h;
        EXPECT_EQ(toolkit.RunModal(Template(c.systemMenu), h, nullptr), 0) << c.script;
        EXPECT_TRUE(toolkit.Failed()) << c.script;
        EXPECT_NE(toolkit.FailureText().find(c.says), std::string::npos) << toolkit.FailureText();
        // Later dialogs end at once, later boxes take their safe answers.
        Handler later;
        EXPECT_EQ(toolkit.RunModal(Template(), later, nullptr), 0);
        EXPECT_TRUE(later.commands.empty());
        EXPECT_EQ(toolkit.MessageBox(nullptr, "q", "c", BoxIcon::Question, BoxButtons::YesNo), BoxAnswer::No);
    }
    // A box whose step answers the wrong kind of question.
    ScriptedDialogToolkit toolkit(Steps("box yes\n"), {});
    toolkit.SetEcho(false);
    EXPECT_EQ(toolkit.MessageBox(nullptr, "t", "c", BoxIcon::Information, BoxButtons::Ok), BoxAnswer::Ok);
    EXPECT_TRUE(toolkit.Failed());
}

TEST(ScriptedDialogs, PostedCommandsComeAfterWhatWaitsAndSetTextSetsTheCaption)
{
    ScriptedDialogToolkit toolkit(Steps("test click 10\n"), {});
    toolkit.SetEcho(false);
    Handler h;
    std::string title;
    h.fn = [&](DialogWindow& w, uint32_t m, uintptr_t wp, intptr_t) -> intptr_t {
        if (m == dlgmsg::InitDialog) w.Send(dlgmsg::SetText, 0, reinterpret_cast<intptr_t>("new"));
        if (m == dlgmsg::Command && (wp & 0xFFFF) == 10) {
            w.PostCommand(20);
            w.PostCommand(21);
        }
        if (m == dlgmsg::Command && (wp & 0xFFFF) == 21) {
            title = w.GetTitle();
            w.EndDialog(2);
        }
        return 0;
    };
    EXPECT_EQ(toolkit.RunModal(Template(), h, nullptr), 2);
    EXPECT_EQ(h.commands, (std::vector<int>{10, 20, 21}));
    EXPECT_EQ(title, "new");
}

}  // namespace
