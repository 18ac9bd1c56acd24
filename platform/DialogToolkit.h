#pragma once
// Modal dialogs for the installer: windows that the program lays out itself (client size, caption,
// items placed at pixel positions on a fixed surface), message boxes, a folder chooser, programs
// started from a dialog, and worker threads that talk to their dialog only by blocking sends.
//
// Backends: GTK 3 (CreateGtkDialogToolkit, platform/gtk/) and a scripted headless one that answers
// dialogs, buttons, boxes and the folder chooser from a script (platform/headless/scripted_dialogs.h).
//
// Threads. The thread that first calls RunModal is the UI thread; every operation belongs to it,
// except DialogWindow::Send and DialogWindow::SendItem, which worker threads call. A send blocks its
// worker until the UI thread has handled it, and the UI thread handles sends wherever it waits: in a
// dialog's loop, inside a message box or the folder chooser opened from a handler, and in JoinWorker.
// A handler that ends a dialog while its worker still sends therefore never deadlocks the two.
//
// Messages reach a dialog through DialogHandler::DialogProc in the order of a dialog procedure:
// InitDialog first (the window is complete, items at their template places), then commands, pointer
// messages, paints and sends, Destroy last (after EndDialog, the window still exists).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Geometry.h"

namespace platform {

namespace dlgmsg {
enum : uint32_t {
    InitDialog = 0x100,  // first message; DialogProc's window is the new dialog
    Destroy,             // last message, after the dialog's loop has ended
    Paint,               // draw the client area now (DrawPicture), after Invalidate or an expose
    EraseBackground,     // before Paint when the background is to be erased; nonzero: the handler did it
    Command,             // wParam: item id in the low 16 bits (1 Enter with no default item, 2 Escape and
                         // the close box), notification in the high 16 bits (0 for a click)
    MouseMove,           // wParam: MouseButtonPrimary when the primary button is down; lParam: MakePoint
    LButtonDown,         // the primary button went down over the client area (lParam: MakePoint)
    LButtonUp,           // the primary button went up (lParam: MakePoint)
    DropFiles,           // reserved: no backend drops files on a dialog
    SetText,             // lParam: const char* Shift-JIS caption; when DialogProc returns 0 the caption is set
    ProgressSetPos,      // to a progress bar item (SendItem): wParam = the new position
    Private = 0x400,     // and up: the program's own messages, passed to DialogProc unchanged
};
}  // namespace dlgmsg

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr uintptr_t MouseButtonPrimary = 1;

// Client positions travel in lParam as x in the low 16 bits and y in the next 16, both signed.
inline intptr_t MakePoint(int32_t x, int32_t y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
inline int32_t PointX(intptr_t l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF); }
inline int32_t PointY(intptr_t l) { return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF); }

enum class ItemKind {
    PushButton,
    DefaultPushButton,  // Enter clicks the first of these when no other button has the focus
    CheckBox,           // toggles itself when clicked, then sends its command
    Edit,               // single line, read-only, scrolls
    Static,             // left-aligned text
    GroupBox,           // a frame with a title
    ProgressBar,        // smooth, with a border
};

struct ItemTemplate {
    int id = 0;
    ItemKind kind = ItemKind::Static;
    Rect rect;  // client pixels
    std::string textSjis;
    bool disabled = false;
};

struct DialogTemplate {
    std::string name;  // what scripts call the dialog ("menu", "options", "progress")
    std::string captionSjis;
    bool systemMenu = true;  // false: no close box
    std::string fontSjis;
    int fontPoints = 9;
    int width = 100;  // client size until the program sets its own
    int height = 100;
    std::vector<ItemTemplate> items;  // stacked in this order, the first on top
};

class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    // UI thread. Operations on an id the dialog has no item of do nothing (reads give "" and false).
    virtual void SetClientSize(int32_t width, int32_t height) = 0;
    virtual void SetTitle(const std::string& sjis) = 0;
    virtual std::string GetTitle() const = 0;
    // Puts the dialog's centre on the centre of parent (the screen when nullptr); no resizing.
    virtual void CentreOver(DialogWindow* parent) = 0;
    // The window's icon, from B, G, R, A pixels (rows top-down, pitch width * 4).
    virtual void SetIcon(const uint32_t* pixels, int32_t width, int32_t height) = 0;
    virtual bool HasItem(int id) const = 0;
    virtual void ShowItem(int id, bool shown) = 0;
    virtual void EnableItem(int id, bool enabled) = 0;
    // Moves and sizes an item without restacking it.
    virtual void PlaceItem(int id, const Rect& rect) = 0;
    virtual void SetItemText(int id, const std::string& sjis) = 0;
    virtual std::string GetItemText(int id) const = 0;
    virtual void SetCheck(int id, bool checked) = 0;
    virtual bool GetCheck(int id) const = 0;
    // Progress bars: the range is 0..maximum (any positive 32-bit value), the position is clamped to it.
    virtual void SetProgressRange(int id, int32_t maximum) = 0;
    virtual void SetProgressPos(int id, int32_t position) = 0;
    // The stacking order of the items, the first on top; items left out keep their place above all.
    virtual void SetStacking(const std::vector<int>& topFirst) = 0;
    // Asks for a Paint (without erasing) once the dialog has nothing else to handle.
    virtual void Invalidate() = 0;
    // While handling Paint: the client area shows these B, G, R, A pixels from its top-left corner
    // (alpha ignored); what they do not cover is black.
    virtual void DrawPicture(const uint32_t* pixels, int32_t width, int32_t height) = 0;
    // Ends the dialog's loop; RunModal then sends Destroy and returns code.
    virtual void EndDialog(int code) = 0;
    // A Command with this id, handled after what is already waiting.
    virtual void PostCommand(int id) = 0;

    // The dialog's worker thread (one at a time): runs fn and ends. UI thread.
    virtual void StartWorker(std::function<void()> fn) = 0;
    virtual bool HasWorker() const = 0;
    // Waits without a time limit for the worker to end, handling sends meanwhile; nothing without
    // a worker. UI thread.
    virtual void JoinWorker() = 0;

    // Any thread: DialogProc handles the message on the UI thread and its result comes back.
    virtual intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Any thread: an item message (dlgmsg::ProgressSetPos) handled on the UI thread.
    virtual void SendItem(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    virtual intptr_t DialogProc(DialogWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

// A program to start: engine paths; args do not include the program.
struct ProgramStart {
    std::string program;
    std::vector<std::string> args;
    std::string folder;       // working folder
    bool ownProgram = false;  // a copy of this program: the backend passes on the options that chose it
};

class DialogToolkit {
public:
    virtual ~DialogToolkit() = default;

    // Runs a modal dialog over parent (nullptr: none) until a handler ends it; returns the end code.
    virtual int RunModal(const DialogTemplate& tmpl, DialogHandler& handler, DialogWindow* parent) = 0;
    // A modal message box owned by owner (nullptr: none).
    virtual BoxAnswer MessageBox(DialogWindow* owner, const std::string& textSjis, const std::string& captionSjis,
                                 BoxIcon icon, BoxButtons buttons) = 0;
    // A folder chooser of existing folders; the chosen folder as an engine path without a trailing
    // '\', or nullopt when the player cancels.
    virtual std::optional<std::string> BrowseFolder(DialogWindow* owner, const std::string& titleSjis) = 0;
    // Starts a program through an argument vector (never a shell). False when it could not be
    // started. The GTK backend leaves it running; the headless one waits for it to end.
    virtual bool StartProgram(const ProgramStart& start) = 0;
    // Worker threads pause here: real time on a display, no wait headless (its time is driven).
    virtual void Pause(uint32_t milliseconds) = 0;
    // True when a scripted run went out of step with its script (the program then ends with an error).
    virtual bool Failed() const { return false; }
};

// GTK 3 on the display of $DISPLAY / $WAYLAND_DISPLAY. nullptr and a reason when none can be opened.
std::unique_ptr<DialogToolkit> CreateGtkDialogToolkit(std::string& error);

}  // namespace platform
