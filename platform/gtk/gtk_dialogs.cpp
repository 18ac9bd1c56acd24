/*
 * Runs modal dialogs, message boxes and the folder chooser on GTK, and starts other programs. Work
 * from other threads waits in mCalls until Wake queues an idle source and OnCalls runs it on the
 * main loop's thread. CreateGtkDialogToolkit initialises GTK before it makes the toolkit, and that
 * order matters because the dialogs need a display. Windows and idle sources hold plain pointers
 * to the toolkit, so it has to outlive them.
 */
#include "platform/gtk/gtk_dialogs.h"

#include <chrono>
#include <thread>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Programs.h"

namespace platform {

namespace {

// GLib has already collected the child's exit status when it calls this, so only the pid is left
// to close.
void ReapChild(GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }

}  // namespace

// The constructing thread is recorded as the UI thread, so it has to be the one that runs the main
// loop.
GtkDialogToolkit::GtkDialogToolkit() : mCalls([this] { Wake(); }) { mCalls.SetUiThread(); }

GtkDialogToolkit::~GtkDialogToolkit()
{
    if (mCss != nullptr) g_object_unref(mCss);
}

// g_idle_add may be called from any thread. Each wake adds a source that runs once; if an earlier
// one has already emptied the queue, the later one finds nothing to do.
void GtkDialogToolkit::Wake() { g_idle_add(OnCalls, this); }

gboolean GtkDialogToolkit::OnCalls(gpointer self)
{
    static_cast<GtkDialogToolkit*>(self)->mCalls.RunPending();
    return G_SOURCE_REMOVE;
}

void GtkDialogToolkit::Style(const DialogTemplate& tmpl)
{
    // The provider covers the whole screen and is made once, so the first dialog's font and point
    // size also hold for later dialogs, whatever their templates say.
    if (mCss != nullptr) return;
    // The settings place items at sizes made for 9-point text and slim controls: keep GTK's
    // padding and minimum sizes out of the way so that the items keep the sizes they are given.
    const std::string font = SjisToUtf8Lossy(tmpl.fontSjis);
    const std::string css = "* { font-family: \"" + font +
                            "\", \"IPAPGothic\", sans-serif; font-size: " + std::to_string(tmpl.fontPoints) +
                            "pt; }\n"
                            "button { padding: 0 4px; min-height: 0; min-width: 0; }\n"
                            "checkbutton { padding: 0; min-height: 0; }\n"
                            "entry { padding: 0 2px; min-height: 0; }\n"
                            "progressbar trough, progressbar progress { min-height: 6px; }\n";
    mCss = gtk_css_provider_new();
    gtk_css_provider_load_from_data(mCss, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(mCss),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

int GtkDialogToolkit::RunModal(const DialogTemplate& tmpl, DialogHandler& handler, DialogWindow* parent)
{
    // The window lives on the stack for just this run, and Run joins the worker before it returns.
    // The cast is unchecked: parent has to be null or a GtkDialogWindow.
    GtkDialogWindow w(*this, tmpl, handler, static_cast<GtkDialogWindow*>(parent));
    return w.Run();
}

BoxAnswer GtkDialogToolkit::MessageBox(DialogWindow* owner, const std::string& textSjis, const std::string& captionSjis,
                                       BoxIcon icon, BoxButtons buttons)
{
    GtkMessageType type = GTK_MESSAGE_INFO;
    switch (icon) {
    case BoxIcon::Error:
        type = GTK_MESSAGE_ERROR;
        break;
    case BoxIcon::Question:
        type = GTK_MESSAGE_QUESTION;
        break;
    case BoxIcon::Warning:
        type = GTK_MESSAGE_WARNING;
        break;
    case BoxIcon::Information:
        break;
    }
    const bool yesNo = buttons == BoxButtons::YesNo;
    GtkWindow* parent = owner != nullptr ? static_cast<GtkDialogWindow*>(owner)->Window() : nullptr;
    // The text is passed as an argument to "%s" because GTK treats this parameter as a printf
    // format; a message with "100%" in it would otherwise be misread.
    GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, yesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK,
                                            "%s", SjisToUtf8Lossy(textSjis).c_str());
    gtk_window_set_title(GTK_WINDOW(box), SjisToUtf8Lossy(captionSjis).c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(box), yesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
    gtk_window_set_position(GTK_WINDOW(box), parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    // gtk_dialog_run's loop is the default main context: worker sends go on meanwhile.
    const gint response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // With a single button there is nothing to choose, so closing the box also counts as Ok.
    if (!yesNo) return BoxAnswer::Ok;
    // Closing the box without a button is No, which confirms nothing.
    return response == GTK_RESPONSE_YES ? BoxAnswer::Yes : BoxAnswer::No;
}

std::optional<std::string> GtkDialogToolkit::BrowseFolder(DialogWindow* owner, const std::string& titleSjis)
{
    GtkWindow* parent = owner != nullptr ? static_cast<GtkDialogWindow*>(owner)->Window() : nullptr;
    GtkWidget* chooser = gtk_file_chooser_dialog_new(SjisToUtf8Lossy(titleSjis).c_str(), parent,
                                                     GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                                     GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
    // Limits the choice to local folders, since the result has to be a file system path. If GTK
    // still has no file name to give, the result stays empty, as it does on cancel.
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    std::optional<std::string> result;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            // Trailing slashes are dropped but the root is kept: "/data/games/" becomes
            // "/data/games", and "/" stays.
            std::string native = name;
            g_free(name);
            while (native.size() > 1 && native.back() == '/') native.pop_back();
            // A folder whose name Shift-JIS cannot hold cannot be installed to.
            result = EnginePath(native);
            if (result && result->size() > 1 && result->back() == '\\') result->pop_back();
        }
    }
    gtk_widget_destroy(chooser);
    return result;
}

bool GtkDialogToolkit::StartProgram(const ProgramStart& start)
{
    std::optional<std::string> program = NativePath(start.program);
    std::optional<std::string> folder = NativePath(start.folder);
    // If either path has no native form, nothing is started.
    if (!program || !folder) return false;
    int pid = StartProgramNative(*program, start.args, *folder);
    if (pid < 0) return false;
    // The child is collected by the main loop when it ends before we do.
    g_child_watch_add(static_cast<GPid>(pid), ReapChild, nullptr);
    return true;
}

void GtkDialogToolkit::Pause(uint32_t milliseconds)
{
    // Blocks the calling thread. On the UI thread, no drawing, input or worker sends are handled
    // until it returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::unique_ptr<DialogToolkit> CreateGtkDialogToolkit(std::string& error)
{
    // Unlike gtk_init, this returns false instead of ending the program when no display can be
    // opened, so the caller gets a null toolkit and a reason.
    if (!gtk_init_check(nullptr, nullptr)) {
        error = "cannot open a display for the dialogs";
        return nullptr;
    }
    return std::make_unique<GtkDialogToolkit>();
}

}  // namespace platform
