#pragma once
// Whether a name read from data (an archive member key, a resource name in a save) stays inside
// its data source: no '\' or '/' at its start, no drive ("C:"), no ".." component. '\' counts as
// a separator only outside double-byte characters; '/' is never part of one. The empty name has
// no component and passes; callers that need a name refuse the empty one themselves.
#include <string_view>

bool NameStaysInSource(std::string_view name);
