/*
 * Builds a dialog of GTK widgets from a template and turns GTK signals into messages for a
 * DialogHandler. Pointer, key and click callbacks go through Input, while the handler works back
 * on the window through calls that look items up by their template id. Run sends InitDialog, runs
 * the loop until EndDialog, sends Destroy and joins the worker. Another thread reaches the window
 * through Send and SendItem, which pass their work to the toolkit's DialogCalls. Texts are kept in
 * Shift-JIS and converted to UTF-8 on the way to GTK.
 */
#include <cstring>

#include "platform/Encoding.h"
#include "platform/gtk/gtk_dialogs.h"

namespace platform {

namespace {

std::string Utf8(const std::string& sjis) { return SjisToUtf8Lossy(sjis); }

// Frees the pixels of SetIcon's pixbuf. gdk_pixbuf_new_from_data does not copy them, so the
// g_malloc block has to live until the last reference to the pixbuf goes.
void FreePixels(guchar* pixels, gpointer) { g_free(pixels); }

}  // namespace

// The toolkit and the handler are held by reference, and the worker's callback captures the
// toolkit too, so both have to outlive the window. The template is copied.
GtkDialogWindow::GtkDialogWindow(GtkDialogToolkit& toolkit, const DialogTemplate& tmpl, DialogHandler& handler,
                                 GtkDialogWindow* parent)
    : mToolkit(toolkit),
      mTemplate(tmpl),
      mHandler(handler),
      mParent(parent),
      mTitle(tmpl.captionSjis),
      mWidth(tmpl.width),
      mHeight(tmpl.height),
      mWorker([&toolkit] { toolkit.Wake(); })
{
    toolkit.Style(tmpl);
    mWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // GTK holds its own reference to a top-level window; this one keeps mWindow valid until the
    // destructor has destroyed it.
    g_object_ref_sink(mWindow);
    gtk_window_set_title(GTK_WINDOW(mWindow), Utf8(mTitle).c_str());
    gtk_window_set_resizable(GTK_WINDOW(mWindow), FALSE);
    gtk_window_set_modal(GTK_WINDOW(mWindow), TRUE);
    gtk_window_set_deletable(GTK_WINDOW(mWindow), tmpl.systemMenu ? TRUE : FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(mWindow), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(mWindow), parent->Window());
    gtk_window_set_position(GTK_WINDOW(mWindow), GTK_WIN_POS_CENTER);
    g_signal_connect(mWindow, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(mWindow, "delete-event", G_CALLBACK(OnDelete), this);

    mFixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(mWindow), mFixed);
    mCanvas = gtk_drawing_area_new();
    // A drawing area does not ask for pointer events by default; without this mask the motion and
    // button handlers below would not be called.
    gtk_widget_add_events(mCanvas, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(mCanvas, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(mCanvas, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(mCanvas, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(mCanvas, "button-release-event", G_CALLBACK(OnButton), this);
    gtk_fixed_put(GTK_FIXED(mFixed), mCanvas, 0, 0);

    // Each item starts with the template's rect and text but keeps its own copy, so PlaceItem and
    // SetItemText leave mTemplate unchanged.
    for (const ItemTemplate& t : tmpl.items) {
        Item item;
        item.tmpl = t;
        item.rect = t.rect;
        item.text = t.textSjis;
        mItems.push_back(item);
    }
    // GtkFixed draws its children in the order they were put: the template's top item goes last.
    for (size_t i = mItems.size(); i-- > 0;) {
        Item& item = mItems[i];
        item.widget = MakeWidget(item);
        // A new widget's reference is floating and gtk_fixed_put takes it over. This second one
        // belongs to the item: it keeps the widget alive while SetStacking has it out of the
        // container, and the destructor gives it back.
        g_object_ref(item.widget);
        gtk_widget_set_size_request(item.widget, item.rect.Width(), item.rect.Height());
        gtk_widget_set_sensitive(item.widget, item.tmpl.disabled ? FALSE : TRUE);
        gtk_fixed_put(GTK_FIXED(mFixed), item.widget, item.rect.left, item.rect.top);
    }
    SetClientSize(mWidth, mHeight);
    // Shows the contents but not the window. Run shows the window after InitDialog, so the handler
    // can hide, move or fill items before anything is seen.
    gtk_widget_show_all(mFixed);
}

GtkDialogWindow::~GtkDialogWindow()
{
    // The worker has to finish first, because its sends run Dispatch on this window. The idle
    // source goes next, since it holds a plain pointer to the window.
    JoinWorker();
    if (mPostedSource != 0) g_source_remove(mPostedSource);
    if (mLoop != nullptr) g_main_loop_unref(mLoop);
    for (Item& item : mItems) g_object_unref(item.widget);
    gtk_widget_destroy(mWindow);
    g_object_unref(mWindow);
}

GtkWidget* GtkDialogWindow::MakeWidget(Item& item)
{
    const std::string text = Utf8(item.text);
    GtkWidget* w = nullptr;
    switch (item.tmpl.kind) {
    case ItemKind::PushButton:
    case ItemKind::DefaultPushButton:
        w = gtk_button_new_with_label(text.c_str());
        g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), this);
        break;
    case ItemKind::CheckBox:
        w = gtk_check_button_new_with_label(text.c_str());
        g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), this);
        break;
    case ItemKind::Edit:
        w = gtk_entry_new();
        gtk_editable_set_editable(GTK_EDITABLE(w), FALSE);
        // A width of one character keeps the entry's own minimum small, so that the item's rect
        // can set the width.
        gtk_entry_set_width_chars(GTK_ENTRY(w), 1);
        gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
        break;
    case ItemKind::Static:
        w = gtk_label_new(text.c_str());
        gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
        gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
        // Together with wrapping, this keeps a long text from asking for the width of a single
        // long line.
        gtk_label_set_max_width_chars(GTK_LABEL(w), 1);
        break;
    case ItemKind::GroupBox:
        w = gtk_frame_new(text.c_str());
        break;
    case ItemKind::ProgressBar:
        w = gtk_progress_bar_new();
        break;
    }
    // The id travels with the widget, so OnClicked can tell which item was clicked without a
    // pointer into mItems.
    g_object_set_data(G_OBJECT(w), "pelorus-item", GINT_TO_POINTER(item.tmpl.id));
    return w;
}

// The first item in template order wins if an id occurs twice. An unknown id gives nullptr, which
// the callers here turn into doing nothing or an empty answer.
GtkDialogWindow::Item* GtkDialogWindow::Find(int id)
{
    for (Item& item : mItems)
        if (item.tmpl.id == id) return &item;
    return nullptr;
}

const GtkDialogWindow::Item* GtkDialogWindow::Find(int id) const
{
    for (const Item& item : mItems)
        if (item.tmpl.id == id) return &item;
    return nullptr;
}

int GtkDialogWindow::Run()
{
    Dispatch(dlgmsg::InitDialog, 0, 0);
    // The handler may end the dialog during InitDialog. The window is then never shown and no loop
    // is made, but Destroy is still sent and the code returned.
    if (!mEnded) {
        gtk_widget_show(mWindow);
        mLoop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(mLoop);
    }
    // Goes through Dispatch because mEnded is set by now and Input would drop the message.
    Dispatch(dlgmsg::Destroy, 0, 0);
    // The worker may still be sending to the handler, so the window stays up until it is done.
    JoinWorker();
    gtk_widget_hide(mWindow);
    return mCode;
}

intptr_t GtkDialogWindow::Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    intptr_t r = mHandler.DialogProc(*this, message, wParam, lParam);
    // Default handling of a title message: if the handler returns 0, lParam is read as a pointer
    // to a Shift-JIS string that becomes the title. A handler that returns something else keeps
    // the old title.
    if (message == dlgmsg::SetText && r == 0 && lParam != 0) SetTitle(reinterpret_cast<const char*>(lParam));
    return r;
}

void GtkDialogWindow::Input(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!mEnded) Dispatch(message, wParam, lParam);
}

void GtkDialogWindow::SetClientSize(int32_t width, int32_t height)
{
    mWidth = width;
    mHeight = height;
    gtk_widget_set_size_request(mFixed, width, height);
    gtk_widget_set_size_request(mCanvas, width, height);
    // gtk_window_resize wants sizes above zero, so an empty client area becomes 1 by 1.
    gtk_window_resize(GTK_WINDOW(mWindow), width > 0 ? width : 1, height > 0 ? height : 1);
}

void GtkDialogWindow::SetTitle(const std::string& sjis)
{
    // The Shift-JIS original is kept because the conversion may lose characters; GetTitle returns
    // what was set, not what is shown.
    mTitle = sjis;
    gtk_window_set_title(GTK_WINDOW(mWindow), Utf8(sjis).c_str());
}

void GtkDialogWindow::CentreOver(DialogWindow* parent)
{
    gtk_window_set_position(GTK_WINDOW(mWindow), parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
}

void GtkDialogWindow::SetIcon(const uint32_t* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* rgba = static_cast<guchar*>(g_malloc(n * 4));
    for (size_t i = 0; i < n; ++i) {
        // Each pixel is a word with alpha in its top byte, then red, green and blue, while the
        // pixbuf wants the bytes R, G, B, A. 0x80FF4020 becomes FF, 40, 20, 80.
        uint32_t p = pixels[i];
        rgba[i * 4 + 0] = static_cast<guchar>(p >> 16);
        rgba[i * 4 + 1] = static_cast<guchar>(p >> 8);
        rgba[i * 4 + 2] = static_cast<guchar>(p);
        rgba[i * 4 + 3] = static_cast<guchar>(p >> 24);
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgba, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4,
                                                 FreePixels, nullptr);
    gtk_window_set_icon(GTK_WINDOW(mWindow), pixbuf);
    g_object_unref(pixbuf);
}

void GtkDialogWindow::ShowItem(int id, bool shown)
{
    if (Item* item = Find(id)) {
        item->shown = shown;
        gtk_widget_set_visible(item->widget, shown ? TRUE : FALSE);
    }
}

void GtkDialogWindow::EnableItem(int id, bool enabled)
{
    if (Item* item = Find(id)) gtk_widget_set_sensitive(item->widget, enabled ? TRUE : FALSE);
}

void GtkDialogWindow::PlaceItem(int id, const Rect& rect)
{
    if (Item* item = Find(id)) {
        item->rect = rect;
        gtk_fixed_move(GTK_FIXED(mFixed), item->widget, rect.left, rect.top);
        // GTK reads a size request of -1 as the widget's natural size, so negative sizes are cut
        // to 0.
        gtk_widget_set_size_request(item->widget, rect.Width() > 0 ? rect.Width() : 0,
                                    rect.Height() > 0 ? rect.Height() : 0);
    }
}

void GtkDialogWindow::SetItemText(int id, const std::string& sjis)
{
    Item* item = Find(id);
    if (item == nullptr) return;
    // Stored for every kind, so GetItemText gives the text back even for a progress bar, which
    // shows none.
    item->text = sjis;
    const std::string text = Utf8(sjis);
    switch (item->tmpl.kind) {
    case ItemKind::PushButton:
    case ItemKind::DefaultPushButton:
    case ItemKind::CheckBox:
        gtk_button_set_label(GTK_BUTTON(item->widget), text.c_str());
        break;
    case ItemKind::Edit:
        gtk_entry_set_text(GTK_ENTRY(item->widget), text.c_str());
        break;
    case ItemKind::Static:
        gtk_label_set_text(GTK_LABEL(item->widget), text.c_str());
        break;
    case ItemKind::GroupBox:
        gtk_frame_set_label(GTK_FRAME(item->widget), text.c_str());
        break;
    case ItemKind::ProgressBar:
        break;
    }
}

std::string GtkDialogWindow::GetItemText(int id) const
{
    const Item* item = Find(id);
    return item != nullptr ? item->text : std::string();
}

void GtkDialogWindow::SetCheck(int id, bool checked)
{
    Item* item = Find(id);
    if (item == nullptr || item->tmpl.kind != ItemKind::CheckBox) return;
    // Setting the state emits "clicked"; only a person's click is a command.
    mSettingCheck = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(item->widget), checked ? TRUE : FALSE);
    // The signal is emitted inside the call above, so the flag can be dropped at once and later
    // clicks count again.
    mSettingCheck = false;
}

bool GtkDialogWindow::GetCheck(int id) const
{
    const Item* item = Find(id);
    return item != nullptr && item->tmpl.kind == ItemKind::CheckBox &&
           gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(item->widget));
}

void GtkDialogWindow::SetProgressRange(int id, int32_t maximum)
{
    if (Item* item = Find(id)) {
        // A maximum of at least 1 keeps SetProgressPos from dividing by zero. The position is then
        // set again to fit the new range: 80 of 100 with a new maximum of 50 becomes 50, a full
        // bar.
        item->progressMax = maximum > 0 ? maximum : 1;
        SetProgressPos(id, item->progressPos);
    }
}

void GtkDialogWindow::SetProgressPos(int id, int32_t position)
{
    Item* item = Find(id);
    if (item == nullptr || item->tmpl.kind != ItemKind::ProgressBar) return;
    // Kept within 0 and progressMax, so the fraction stays within 0 and 1: 30 of 40 gives 0.75,
    // and -5 gives 0.
    item->progressPos = position < 0 ? 0 : (position > item->progressMax ? item->progressMax : position);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(item->widget),
                                  static_cast<double>(item->progressPos) / static_cast<double>(item->progressMax));
}

void GtkDialogWindow::SetStacking(const std::vector<int>& topFirst)
{
    // Take the listed items out and put them back, the bottom one first, right above the canvas
    // and below the items left out (which keep their place on top).
    std::vector<Item*> listed;
    for (int id : topFirst)
        if (Item* item = Find(id)) listed.push_back(item);
    std::vector<Item*> others;
    for (Item& item : mItems) {
        bool in = false;
        for (Item* l : listed) in = in || l == &item;
        if (!in) others.push_back(&item);
    }
    // GtkFixed stacks by the order of putting, so all items come out before any goes back. For
    // items 1, 2, 3 and topFirst {1, 2}, the order of putting is 2, 1, 3, which leaves 3 on top
    // and 2 at the bottom.
    for (Item& item : mItems) gtk_container_remove(GTK_CONTAINER(mFixed), item.widget);
    for (size_t i = listed.size(); i-- > 0;)
        gtk_fixed_put(GTK_FIXED(mFixed), listed[i]->widget, listed[i]->rect.left, listed[i]->rect.top);
    for (size_t i = others.size(); i-- > 0;)
        gtk_fixed_put(GTK_FIXED(mFixed), others[i]->widget, others[i]->rect.left, others[i]->rect.top);
}

void GtkDialogWindow::Invalidate() { gtk_widget_queue_draw(mCanvas); }

void GtkDialogWindow::DrawPicture(const uint32_t* pixels, int32_t width, int32_t height)
{
    // mPaint is set only while OnDraw runs, so a call made outside the handling of Paint draws
    // nothing.
    if (mPaint == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    // Black goes down first, so the part of the canvas that the picture does not cover is black.
    // The picture is drawn unscaled from the top left corner.
    cairo_set_source_rgb(mPaint, 0, 0, 0);
    cairo_paint(mPaint);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    // The caller's rows are packed at four bytes a pixel and cairo reads them in place, so its
    // stride has to match. For a width it cannot take cairo answers -1, and the canvas stays
    // black.
    if (stride != width * 4) return;
    // RGB24 reads B, G, R and ignores the fourth byte, which is our alpha.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_RGB24, width, height, stride);
    cairo_set_source_surface(mPaint, surface, 0, 0);
    cairo_paint(mPaint);
    cairo_surface_destroy(surface);
}

void GtkDialogWindow::EndDialog(int code)
{
    // The first code wins: EndDialog(1) followed by EndDialog(2) makes Run return 1.
    if (mEnded) return;
    mEnded = true;
    mCode = code;
    if (mLoop != nullptr) g_main_loop_quit(mLoop);
}

void GtkDialogWindow::PostCommand(int id)
{
    mPosted.push_back(id);
    // One idle source serves any number of posted commands; a nonzero id means that it is already
    // waiting.
    if (mPostedSource == 0) mPostedSource = g_idle_add(OnPosted, this);
}

gboolean GtkDialogWindow::OnPosted(gpointer self)
{
    auto* w = static_cast<GtkDialogWindow*>(self);
    // Cleared before any handler runs: the source ends with this call, so the destructor must not
    // remove it by its old id, and a command posted from a nested loop needs a new source to be
    // delivered there.
    w->mPostedSource = 0;
    while (!w->mPosted.empty()) {
        int id = w->mPosted.front();
        // Taken off the queue before the handler sees it, since the handler may run a nested loop
        // in which OnPosted drains the same queue. Otherwise the command could be delivered twice.
        w->mPosted.pop_front();
        w->Input(dlgmsg::Command, static_cast<uintptr_t>(id), 0);
    }
    return G_SOURCE_REMOVE;
}

void GtkDialogWindow::StartWorker(std::function<void()> fn)
{
    // While Started() holds, a further function is dropped without being run.
    if (!mWorker.Started()) mWorker.Start(std::move(fn));
}

// Call this on the UI thread. A worker inside Send waits for this thread to produce its result, so
// a plain join could wait forever; the default main context is run instead until the worker stops.
// Handlers can therefore be entered from within this call.
void GtkDialogWindow::JoinWorker()
{
    while (mWorker.Running()) g_main_context_iteration(nullptr, TRUE);
    // Runs what the iterations above may have left queued, before Join starts to wait.
    mToolkit.Calls().RunPending();
    mWorker.Join();
}

intptr_t GtkDialogWindow::Send(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // The lambda borrows the arguments by reference. That holds because Call returns the lambda's
    // own result, and so cannot return before it has run.
    return mToolkit.Calls().Call([&]() -> intptr_t { return Dispatch(message, wParam, lParam); });
}

void GtkDialogWindow::SendItem(int id, uint32_t message, uintptr_t wParam, intptr_t)
{
    mToolkit.Calls().Call([&]() -> intptr_t {
        // Progress position is the one item message carried out here; others change nothing.
        if (message == dlgmsg::ProgressSetPos) SetProgressPos(id, static_cast<int32_t>(wParam));
        return 0;
    });
}

// Picks the command for Enter. A default button that is hidden or disabled is passed over, and
// with none left the answer is kIdOk, whether or not the dialog has such an item.
int GtkDialogWindow::DefaultId() const
{
    for (const Item& item : mItems) {
        if (item.tmpl.kind == ItemKind::DefaultPushButton && gtk_widget_get_visible(item.widget) &&
            gtk_widget_get_sensitive(item.widget))
            return item.tmpl.id;
    }
    return kIdOk;
}

void GtkDialogWindow::OnClicked(GtkWidget* widget, gpointer self)
{
    auto* w = static_cast<GtkDialogWindow*>(self);
    if (w->mSettingCheck) return;
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "pelorus-item"));
    w->Input(dlgmsg::Command, static_cast<uintptr_t>(id), 0);
}

gboolean GtkDialogWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer self)
{
    auto* w = static_cast<GtkDialogWindow*>(self);
    w->mPaint = cr;
    // Paint goes through Dispatch rather than Input, so the picture is still drawn while an ended
    // dialog waits for its worker. A handler can thus get Paint after Destroy.
    w->Dispatch(dlgmsg::Paint, 0, 0);
    w->mPaint = nullptr;
    return FALSE;
}

gboolean GtkDialogWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self)
{
    auto* w = static_cast<GtkDialogWindow*>(self);
    uintptr_t buttons = (event->state & GDK_BUTTON1_MASK) != 0 ? MouseButtonPrimary : 0;
    // While a button pressed on the canvas is held, GTK keeps sending motion here, so the point
    // can lie outside the canvas and be negative.
    w->Input(dlgmsg::MouseMove, buttons, MakePoint(static_cast<int32_t>(event->x), static_cast<int32_t>(event->y)));
    return TRUE;
}

gboolean GtkDialogWindow::OnButton(GtkWidget*, GdkEventButton* event, gpointer self)
{
    auto* w = static_cast<GtkDialogWindow*>(self);
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    const intptr_t at = MakePoint(static_cast<int32_t>(event->x), static_cast<int32_t>(event->y));
    // GDK reports a double click as an extra event type besides the ordinary presses. It matches
    // neither branch, so the handler sees down, up, down, up.
    if (event->type == GDK_BUTTON_PRESS)
        w->Input(dlgmsg::LButtonDown, MouseButtonPrimary, at);
    else if (event->type == GDK_BUTTON_RELEASE)
        w->Input(dlgmsg::LButtonUp, 0, at);
    return TRUE;
}

gboolean GtkDialogWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self)
{
    auto* w = static_cast<GtkDialogWindow*>(self);
    // Escape cancels even when the template has no system menu, whereas OnDelete sends the command
    // only if it has one.
    if (event->keyval == GDK_KEY_Escape) {
        w->Input(dlgmsg::Command, static_cast<uintptr_t>(kIdCancel), 0);
        return TRUE;
    }
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
        // A button with the focus takes Enter itself.
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(w->mWindow));
        if (focus != nullptr && GTK_IS_BUTTON(focus)) return FALSE;
        w->Input(dlgmsg::Command, static_cast<uintptr_t>(w->DefaultId()), 0);
        return TRUE;
    }
    return FALSE;
}

gboolean GtkDialogWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self)
{
    auto* w = static_cast<GtkDialogWindow*>(self);
    if (w->mTemplate.systemMenu) w->Input(dlgmsg::Command, static_cast<uintptr_t>(kIdCancel), 0);
    return TRUE;  // the handlers end the dialog, never the window system
}

}  // namespace platform
