#pragma once
// The six data sources of an install folder, in the order the main window opens them.
enum DataSourceId { DS_DATA = 0, DS_PXF, DS_PXS, DS_SE, DS_BGM, DS_VOICE, DS_COUNT };
