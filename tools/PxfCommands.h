#pragma once
// The PXF commands of pelorus-data (PxfCommands.cpp); conventions as in DataCommand.h.
#include "tools/DataCommand.h"

// pxf-encode IN.png OUT.pxf [--cells FILE] [--encoding raw|rlx|png]
int RunPxfEncodeCommand(const DataCommandArgs& args);
// pxf-decode IN.pxf OUT.png
int RunPxfDecodeCommand(const DataCommandArgs& args);
// pxf-info IN.pxf
int RunPxfInfoCommand(const DataCommandArgs& args);
