#include <cstdio>

#include "platform/Dialogs.h"
#include "platform/Encoding.h"

namespace platform {

BoxAnswer RecordingDialogs::MessageBox(const std::string& textSjis, const std::string& captionSjis, BoxIcon icon,
                                       BoxButtons buttons)
{
    BoxAnswer answer = BoxAnswer::Ok;
    if (buttons == BoxButtons::YesNo) {
        answer = BoxAnswer::Yes;
        if (!mScript.empty()) {
            answer = mScript.front();
            mScript.pop_front();
        }
    }
    mRecords.push_back({textSjis, captionSjis, icon, buttons, answer});
    if (mEcho) {
        std::fprintf(stderr, "message box [%s] %s\n", SjisToUtf8Lossy(captionSjis).c_str(),
                     SjisToUtf8Lossy(textSjis).c_str());
    }
    return answer;
}

}  // namespace platform
