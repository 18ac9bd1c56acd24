#pragma once
// The six data sources of an install folder, in the order the main window opens them, with their
// names (a folder or an archive of that name in the install folder) and the extension each adds to
// a member name without a '.'. The game, the data tool and the tests' installs take them from here.
enum DataSourceId { DS_DATA = 0, DS_PXF, DS_PXS, DS_SE, DS_BGM, DS_VOICE, DS_COUNT };

struct DataSourceDesc {
    const char* name;
    const char* ext;
};

inline constexpr DataSourceDesc kDataSources[DS_COUNT] = {
    {"DATA", ".DAT"}, {"PXF", ".PXF"}, {"PXS", ".PXS"}, {"SE", ".OGG"}, {"BGM", ".OGG"}, {"VOICE", ".OGG"},
};
