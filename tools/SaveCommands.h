#pragma once
// The save file commands of pelorus-data (SaveCommands.cpp); conventions as in DataCommand.h. They
// read the files with the game's own checks and this build's check text and key.

#include "tools/DataCommand.h"

// save-info FILE: a slot file, or the configuration file when FILE is named CONFIG.SAV (letter case
// ignored): what it holds, or why the game refuses it.
int RunSaveInfoCommand(const DataCommandArgs& args);
// save-thumb FILE OUT.png: a slot file's thumbnail as PNG, alpha kept.
int RunSaveThumbCommand(const DataCommandArgs& args);
