// The main window's table of 256 mouse cursors, which screens and scenario commands fill and select.
#include <cstring>
#include <vector>

#include "base/ExecLog.h"
#include "frame/CursorFile.h"
#include "frame/MainWindow.h"
#include "platform/Cursors.h"
#include "platform/Services.h"

std::unique_ptr<platform::Cursor> CMainWindow::ReadCursor(uint32_t systemId)
{
    AddExecLog("CMainWindow::ReadCursor");
    platform::Cursors* cursors = platform::Get().cursors.get();
    if (!cursors) return nullptr;
    std::optional<platform::SystemCursor> sc = platform::SystemCursorFromId(systemId);
    return sc ? cursors->CreateSystem(*sc) : nullptr;
}

std::unique_ptr<platform::Cursor> CMainWindow::ReadCursor(const char* fileName)
{
    AddExecLog("CMainWindow::ReadCursor");
    platform::Cursors* cursors = platform::Get().cursors.get();
    CFileJoin* data = mpFileJoin[DS_DATA].get();
    if (!cursors || !data || !fileName) return nullptr;
    // Read whole from the DATA source and made into a cursor straight from memory.
    if (!data->Open(fileName)) return nullptr;
    std::vector<uint8_t> bytes(data->GetSize());
    uint32_t got = bytes.empty() ? 0 : data->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    data->Close();
    if (bytes.empty() || got != bytes.size()) return nullptr;
    platform::CursorImage image;
    if (!CCursorFile::Parse(bytes.data(), bytes.size(), image)) return nullptr;
    return cursors->CreateColour(image);
}

bool CMainWindow::StoreCursor(int index, std::unique_ptr<platform::Cursor> cursor, bool system, uint32_t systemId,
                              const char* fileName)
{
    // Only the 256 entries of the table exist.
    if (index < 0 || index >= kCursorCount) return true;
    CursorEntry& e = mCursors[index];
    const platform::Cursor* old = e.cursor.get();
    bool wasShown = old && platform::Get().cursors && platform::Get().cursors->Shown() == old;
    e.cursor = std::move(cursor);
    e.system = system;
    e.systemId = systemId;
    e.fileName[0] = '\0';
    if (fileName) {
        // An entry keeps at most 63 bytes of the name.
        std::strncpy(e.fileName, fileName, sizeof e.fileName - 1);
        e.fileName[sizeof e.fileName - 1] = '\0';
    }
    if (index == mCurrentCursor && (e.cursor || wasShown)) ShowCursorNow(e.cursor.get());
    return true;
}

bool CMainWindow::SetCursorList(int index, const char* fileName)
{
    AddExecLog("CMainWindow::SetCursorList");
    if (index < 0 || index >= kCursorCount) return true;
    return StoreCursor(index, ReadCursor(fileName), false, 0, fileName);
}

bool CMainWindow::SetCursorListId(int index, uint32_t systemId)
{
    // The three forms are traced as the one call they make up.
    AddExecLogText("CMainWindow::SetCursorList");
    if (index < 0 || index >= kCursorCount) return true;
    return StoreCursor(index, ReadCursor(systemId), true, systemId, nullptr);
}

bool CMainWindow::SetCursorListSystem(int index, int listIndex)
{
    AddExecLogText("CMainWindow::SetCursorList");
    std::optional<platform::SystemCursor> sc = platform::SystemCursorFromIndex(listIndex);
    if (!sc) return true;
    return SetCursorListId(index, platform::SystemCursorId(*sc));
}

void CMainWindow::ChangeCursor(int index)
{
    AddExecLog("CMainWindow::ChangeCursor");
    if (index < 0 || index >= kCursorCount) return;
    // A selection while the mouse is outside the picture is neither applied nor remembered.
    if (MouseOutsidePicture()) return;
    platform::Cursors* cursors = platform::Get().cursors.get();
    // The pointer follows the selected entry, hidden when that entry has no cursor; so a pointer that
    // was hidden comes back as soon as an entry with a cursor is selected.
    const platform::Cursor* wanted = mCursors[index].cursor.get();
    if (cursors && wanted != cursors->Shown()) ShowCursorNow(wanted);
    mCurrentCursor = index;
}

void CMainWindow::ShowCursorNow(const platform::Cursor* cursor)
{
    // Sent, not posted: the message carries the cursor itself, which a later change may free.
    SendMsg(kMsgShowCursor, reinterpret_cast<uintptr_t>(cursor), 0);
}

intptr_t CMainWindow::OnSetCursor(uintptr_t, intptr_t)
{
    AddExecLog("CMainWindow::OnSetCursor");
    // The window system's own pointer request shows nothing: the cursor selected last stays.
    return 0;
}

intptr_t CMainWindow::OnShowCursor(uintptr_t wParam)
{
    // Traced as the handler it shares with the window system's own pointer request.
    AddExecLogText("CMainWindow::OnSetCursor");
    if (platform::Cursors* cursors = platform::Get().cursors.get()) {
        cursors->Show(reinterpret_cast<const platform::Cursor*>(wParam));
    }
    return 0;
}

void CMainWindow::InitCursors()
{
    AddExecLog("CMainWindow::InitCursors");
    mCurrentCursor = 0;
    for (int i = 0; i < kCursorCount; ++i) {
        SetCursorListId(i, platform::SystemCursorId(platform::SystemCursor::Arrow));
    }
    ChangeCursor(0);
}

void CMainWindow::ForgetCursors()
{
    AddExecLog("CMainWindow::ForgetCursors");
    for (CursorEntry& e : mCursors) e.cursor.reset();
}
