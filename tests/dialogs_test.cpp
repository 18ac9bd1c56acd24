#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/Dialogs.h"

namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;
using platform::RecordingDialogs;

// "ミラヴェル" and "終了しますか？" in Shift-JIS (from iconv -t CP932).
const std::string kTitle = "\x83\x7e\x83\x89\x83\x94\x83\x46\x83\x8b";
const std::string kQuestion = "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";

TEST(RecordingDialogs, AnswersFromTheScriptThenYesAndRecordsEveryBox)
{
    RecordingDialogs boxes;
    boxes.SetEcho(false);
    boxes.ScriptAnswer(BoxAnswer::No);
    boxes.ScriptAnswer(BoxAnswer::Yes);

    // An OK box leaves the script to the questions.
    EXPECT_EQ(boxes.MessageBox("error", "cap", BoxIcon::Error, BoxButtons::Ok), BoxAnswer::Ok);
    EXPECT_EQ(boxes.MessageBox("q1", "cap", BoxIcon::Question, BoxButtons::YesNo), BoxAnswer::No);
    EXPECT_EQ(boxes.MessageBox("q2", "cap", BoxIcon::Question, BoxButtons::YesNo), BoxAnswer::Yes);
    EXPECT_EQ(boxes.MessageBox("q3", "cap", BoxIcon::Warning, BoxButtons::YesNo), BoxAnswer::Yes);

    const auto& r = boxes.Records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].text, "error");
    EXPECT_EQ(r[0].icon, BoxIcon::Error);
    EXPECT_EQ(r[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(r[0].answer, BoxAnswer::Ok);
    EXPECT_EQ(r[1].text, "q1");
    EXPECT_EQ(r[1].answer, BoxAnswer::No);
    EXPECT_EQ(r[3].text, "q3");
    EXPECT_EQ(r[3].icon, BoxIcon::Warning);
    EXPECT_EQ(r[3].buttons, BoxButtons::YesNo);
    EXPECT_EQ(r[3].answer, BoxAnswer::Yes);
}

TEST(RecordingDialogs, KeepsShiftJisBytesAndEchoesUtf8)
{
    RecordingDialogs boxes;
    // "表" ends in 0x5C; a lone lead byte at the end is not valid Shift-JIS but is kept all the same.
    const std::string text = kQuestion + "\n\x95\x5c\\\x81";
    ::testing::internal::CaptureStderr();
    boxes.MessageBox(kQuestion, kTitle, BoxIcon::Question, BoxButtons::YesNo);
    boxes.MessageBox(text, kTitle, BoxIcon::Error, BoxButtons::Ok);
    const std::string echoed = ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[0].text, kQuestion);
    EXPECT_EQ(boxes.Records()[0].caption, kTitle);
    EXPECT_EQ(boxes.Records()[1].text, text);
    EXPECT_EQ(echoed.substr(0, echoed.find('\n') + 1), "message box [ミラヴェル] 終了しますか？\n");

    boxes.SetEcho(false);
    ::testing::internal::CaptureStderr();
    boxes.MessageBox(kQuestion, kTitle, BoxIcon::Question, BoxButtons::YesNo);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Without a display the box cannot be shown: its text goes to standard error and a question gets
// the answer that confirms nothing.
TEST(SdlDialogsDeathTest, WithoutADisplayQuestionsAnswerNo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            auto boxes = platform::CreateSdlDialogs();
            const BoxAnswer question = boxes->MessageBox(kQuestion, kTitle, BoxIcon::Question, BoxButtons::YesNo);
            const BoxAnswer error = boxes->MessageBox("broken", "Pelorus", BoxIcon::Error, BoxButtons::Ok);
            // _exit: the child ends here, without the test runner's or SDL's clean-up.
            _exit(question == BoxAnswer::No && error == BoxAnswer::Ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "message box \\[Pelorus\\] broken");
}

}  // namespace
