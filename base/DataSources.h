#pragma once
// The data sources as the layers below the application reach them: the main window opens the six
// at start-up and hands this out; tests hand in sources of their own. Main thread.
#include "base/DataSourceId.h"

class CFileJoin;

class IDataSources {
public:
    virtual ~IDataSources() = default;
    // The source of id (not owned; it lives as long as the game), or null when it is not open.
    virtual CFileJoin* GetFileJoin(DataSourceId id) const = 0;
};
