/*
 * Builds the fixed layouts of the installer's three dialogs as data: Item describes a control,
 * Make gathers controls into a dialog, and SetupTemplate hands out the finished one for a number.
 * Sizes and places equal the defaults in SetupSettings.cpp, but the items of the menu and the
 * options stand in another order, so a control must be matched by its id and not by its CtrlNN
 * number. For example, Ctrl02 of the options is the default-folder button, while item 2 here,
 * counted from 0, is the browse button.
 */
#include "installer/SetupTemplates.h"

#include "installer/SetupIds.h"
#include "installer/SetupText.h"

namespace {

using platform::DialogTemplate;
using platform::ItemKind;
using platform::ItemTemplate;

// Takes a size but stores edges: 50, 300, 100, 40 becomes the rectangle 50, 300, 150, 340.
ItemTemplate Item(int id, ItemKind kind, int x, int y, int w, int h, const char* text = "", bool disabled = false)
{
    ItemTemplate t;
    t.id = id;
    t.kind = kind;
    t.rect = {x, y, x + w, y + h};
    t.textSjis = text;
    t.disabled = disabled;
    return t;
}

// items is taken by value and moved into the template, which spares a second copy of the list.
DialogTemplate Make(const char* name, const char* caption, bool systemMenu, int w, int h,
                    std::vector<ItemTemplate> items)
{
    DialogTemplate t;
    t.name = name;
    t.captionSjis = caption;
    t.systemMenu = systemMenu;
    t.fontSjis = kTextDialogFont;
    t.fontPoints = 9;
    t.width = w;
    t.height = h;
    t.items = std::move(items);
    return t;
}

}  // namespace

// The first call builds all three templates, whichever id it asks for. They last until the program
// ends, so the returned reference may be kept.
const DialogTemplate& SetupTemplate(int id)
{
    static const DialogTemplate menu = Make(
        "menu", kTextSetup, true, 400, 350,
        {
            Item(kIdMenuInstall, ItemKind::PushButton, 50, 300, 100, 40),
            Item(kIdMenuUninstall, ItemKind::PushButton, 50, 300, 100, 40, "", true),
            Item(kIdMenuExit, ItemKind::PushButton, 250, 300, 100, 40),
            Item(kIdMenuDirectX, ItemKind::PushButton, 150, 300, 100, 40),
            Item(kIdMenuStartGame, ItemKind::PushButton, 150, 100, 100, 40),
        });
    static const DialogTemplate options = Make("options", kTextPrepare, true, 370, 300,
                                               {
                                                   Item(kIdOptInstall, ItemKind::DefaultPushButton, 10, 240, 100, 40),
                                                   Item(kIdOptCancel, ItemKind::DefaultPushButton, 110, 240, 100, 40),
                                                   Item(kIdOptBrowse, ItemKind::PushButton, 250, 60, 50, 30),
                                                   Item(kIdOptDefault, ItemKind::PushButton, 200, 60, 50, 30),
                                                   Item(kIdOptFolder, ItemKind::Edit, 20, 30, 300, 20),
                                                   Item(kIdOptMessage, ItemKind::Static, 20, 220, 161, 20),
                                                   Item(kIdOptTotalSize, ItemKind::Static, 20, 60, 150, 15),
                                                   Item(kIdOptFreeSize, ItemKind::Static, 20, 80, 150, 15),
                                                   Item(kIdOptNeedSize, ItemKind::Static, 20, 100, 150, 15),
                                                   Item(kIdOptStartMenu, ItemKind::CheckBox, 20, 145, 200, 15),
                                                   Item(kIdOptQuickLaunch, ItemKind::CheckBox, 20, 160, 200, 15),
                                                   Item(kIdOptDesktop, ItemKind::CheckBox, 20, 175, 200, 15),
                                                   Item(kIdOptUninstallEntry, ItemKind::CheckBox, 20, 190, 200, 15),
                                                   Item(kIdOptOtherGroup, ItemKind::GroupBox, 10, 130, 350, 80),
                                                   Item(kIdOptFolderGroup, ItemKind::GroupBox, 10, 10, 350, 110),
                                               });
    // Has no system menu, unlike the other two, and its button is the only item that carries its
    // text here.
    static const DialogTemplate progress = Make(
        "progress", kTextTransferring, false, 200, 100,
        {
            Item(kIdProgressBar, ItemKind::ProgressBar, 10, 10, 100, 40),
            Item(kIdProgressCancel, ItemKind::PushButton, 100, 60, 100, 50, kTextCancel),
        });
    switch (id) {
    case kTemplateMenu:
        return menu;
    case kTemplateOptions:
        return options;
    // Every id other than the menu's and the options' ends here, so an unknown number gives the
    // progress dialog and no error.
    default:
        return progress;
    }
}
