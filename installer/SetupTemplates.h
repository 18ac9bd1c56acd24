#pragma once
// The installer's dialog templates: 101 the main menu, 103 the install options, 104 the progress of
// an installation or uninstallation. Item places here are only where items start; the settings
// file places them (the main menu's items stay hidden, its buttons are drawn).
#include "platform/DialogToolkit.h"

const platform::DialogTemplate& SetupTemplate(int id);
