#include "platform/Cursors.h"

namespace platform {

std::unique_ptr<Cursor> RecordingCursors::CreateSystem(SystemCursor id)
{
    if (static_cast<int>(id) >= kSystemCursorCount) return nullptr;
    return std::make_unique<Recorded>(*this, id);
}

std::unique_ptr<Cursor> RecordingCursors::CreateColour(const CursorImage& image)
{
    if (!image.IsValid()) return nullptr;
    return std::make_unique<Recorded>(*this, image);
}

void RecordingCursors::Apply(const Cursor* cursor)
{
    Record r;
    if (const Recorded* c = Describe(cursor)) {
        r.system = c->system;
        r.systemId = c->systemId;
        r.width = c->image.width;
        r.height = c->image.height;
        r.hotX = c->image.hotX;
        r.hotY = c->image.hotY;
    } else {
        r.hidden = true;
    }
    mRecords.push_back(r);
}

}  // namespace platform
