#include "platform/sdl/sdl_dialogs.h"

#include <cstdio>

#include <SDL.h>

#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/sdl/sdl_message_box.h"

namespace platform {

namespace {

SDL_Window* gParent = nullptr;

enum ButtonId { kOk = 1, kYes = 2, kNo = 3 };

Uint32 IconFlags(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Error:
        return SDL_MESSAGEBOX_ERROR;
    case BoxIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case BoxIcon::Information:
    case BoxIcon::Question:
        return SDL_MESSAGEBOX_INFORMATION;  // SDL has no question icon
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

class SdlDialogs final : public Dialogs {
public:
    BoxAnswer MessageBox(const std::string& textSjis, const std::string& captionSjis, BoxIcon icon,
                         BoxButtons buttons) override
    {
        BoxAnswer answer = BoxAnswer::Ok;
        if (ShowSdlMessageBox(gParent, textSjis, captionSjis, buttons, answer)) return answer;

        // Without our own box (no font at all), SDL's. It is given no owner: with one it would open
        // at twice the owner's position where no window manager frames the windows.
        const std::string text = SjisToUtf8Lossy(textSjis);
        const std::string caption = SjisToUtf8Lossy(captionSjis);

        // Enter picks OK or Yes, Escape picks OK or No. The labels are those of a Japanese desktop.
        const SDL_MessageBoxButtonData okButton[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kOk, "OK"}};
        const SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "はい"},
                                                         {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "いいえ"}};
        const bool yesNo = buttons == BoxButtons::YesNo;

        SDL_MessageBoxData data{};
        data.flags = IconFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        data.window = nullptr;
        data.title = caption.c_str();
        data.message = text.c_str();
        data.numbuttons = yesNo ? 2 : 1;
        data.buttons = yesNo ? yesNoButtons : okButton;

        // SDL shows a box without a window and without SDL_Init, but it needs a display. Without
        // one the text goes to standard error and the box takes its safe answer: OK, or No, so
        // that an unanswerable question never confirms anything (a close, an overwrite).
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            std::fprintf(stderr, "message box [%s] %s\n(cannot show the box: %s)\n", caption.c_str(), text.c_str(),
                         SDL_GetError());
            return yesNo ? BoxAnswer::No : BoxAnswer::Ok;
        }
        // -1: the box was closed without a button, which is Escape's answer.
        if (!yesNo) return BoxAnswer::Ok;
        return pressed == kYes ? BoxAnswer::Yes : BoxAnswer::No;
    }
};

}  // namespace

void SetSdlDialogParent(void* sdlWindow) { gParent = static_cast<SDL_Window*>(sdlWindow); }

std::unique_ptr<Dialogs> CreateSdlDialogs() { return std::make_unique<SdlDialogs>(); }

}  // namespace platform
