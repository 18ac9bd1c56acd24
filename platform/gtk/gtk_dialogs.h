#pragma once
// The GTK 3 dialog backend (platform/DialogToolkit.h): each dialog is a modal top-level window whose
// client area is a GtkFixed; a drawing area at the bottom of it receives the pointer and shows the
// pictures of DrawPicture, the items lie above it. A dialog's loop is a nested GMainLoop on the
// default main context, which also runs every other loop of the program (message boxes, the folder
// chooser), so worker sends, queued as idle sources, are handled in all of them.
#include <gtk/gtk.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/DialogThreads.h"
#include "platform/DialogToolkit.h"

namespace platform {

class GtkDialogToolkit;

class GtkDialogWindow final : public DialogWindow {
public:
    GtkDialogWindow(GtkDialogToolkit& toolkit, const DialogTemplate& tmpl, DialogHandler& handler,
                    GtkDialogWindow* parent);
    ~GtkDialogWindow() override;

    // Runs the dialog: InitDialog, the loop, Destroy; returns the end code.
    int Run();
    GtkWindow* Window() const { return GTK_WINDOW(mWindow); }

    void SetClientSize(int32_t width, int32_t height) override;
    void SetTitle(const std::string& sjis) override;
    std::string GetTitle() const override { return mTitle; }
    void CentreOver(DialogWindow* parent) override;
    void SetIcon(const uint32_t* pixels, int32_t width, int32_t height) override;
    bool HasItem(int id) const override { return Find(id) != nullptr; }
    void ShowItem(int id, bool shown) override;
    void EnableItem(int id, bool enabled) override;
    void PlaceItem(int id, const Rect& rect) override;
    void SetItemText(int id, const std::string& sjis) override;
    std::string GetItemText(int id) const override;
    void SetCheck(int id, bool checked) override;
    bool GetCheck(int id) const override;
    void SetProgressRange(int id, int32_t maximum) override;
    void SetProgressPos(int id, int32_t position) override;
    void SetStacking(const std::vector<int>& topFirst) override;
    void Invalidate() override;
    void DrawPicture(const uint32_t* pixels, int32_t width, int32_t height) override;
    void EndDialog(int code) override;
    void PostCommand(int id) override;
    void StartWorker(std::function<void()> fn) override;
    bool HasWorker() const override { return mWorker.Started(); }
    void JoinWorker() override;
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void SendItem(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    struct Item {
        ItemTemplate tmpl;
        GtkWidget* widget = nullptr;
        Rect rect;
        std::string text;
        bool shown = true;
        int32_t progressMax = 100;
        int32_t progressPos = 0;
    };

    Item* Find(int id);
    const Item* Find(int id) const;
    GtkWidget* MakeWidget(Item& item);
    intptr_t Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Input from the person: dropped once the dialog has ended.
    void Input(uint32_t message, uintptr_t wParam, intptr_t lParam);
    int DefaultId() const;

    static void OnClicked(GtkWidget* widget, gpointer self);
    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
    static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
    static gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnPosted(gpointer self);

    GtkDialogToolkit& mToolkit;
    DialogTemplate mTemplate;
    DialogHandler& mHandler;
    GtkDialogWindow* mParent;
    GtkWidget* mWindow = nullptr;
    GtkWidget* mFixed = nullptr;
    GtkWidget* mCanvas = nullptr;
    std::vector<Item> mItems;
    std::string mTitle;
    int32_t mWidth;
    int32_t mHeight;
    GMainLoop* mLoop = nullptr;
    bool mEnded = false;
    int mCode = 0;
    bool mSettingCheck = false;
    cairo_t* mPaint = nullptr;
    std::deque<int> mPosted;
    guint mPostedSource = 0;
    DialogWorker mWorker;
};

class GtkDialogToolkit final : public DialogToolkit {
public:
    GtkDialogToolkit();
    ~GtkDialogToolkit() override;

    int RunModal(const DialogTemplate& tmpl, DialogHandler& handler, DialogWindow* parent) override;
    BoxAnswer MessageBox(DialogWindow* owner, const std::string& textSjis, const std::string& captionSjis, BoxIcon icon,
                         BoxButtons buttons) override;
    std::optional<std::string> BrowseFolder(DialogWindow* owner, const std::string& titleSjis) override;
    bool StartProgram(const ProgramStart& start) override;
    void Pause(uint32_t milliseconds) override;

    DialogCalls& Calls() { return mCalls; }
    // Makes the UI thread look at the queue of calls (any thread).
    void Wake();
    // The style of the dialogs' font and the Win32-sized items, once per screen.
    void Style(const DialogTemplate& tmpl);

private:
    static gboolean OnCalls(gpointer self);

    DialogCalls mCalls;
    GtkCssProvider* mCss = nullptr;
};

}  // namespace platform
