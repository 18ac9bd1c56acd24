#pragma once
// Mouse cursors over the game window: cursors made from the system's set or from pixels, and the
// choice of the one shown (or none, which hides the pointer). Main thread.
//
// A Cursor belongs to the service that made it and must be destroyed before that service (the
// engine's cursor table is emptied before the services are uninstalled). Destroying the cursor that
// is shown leaves no cursor shown: the pointer is hidden until the next Show.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// The system cursor list, in its order (the scenario selects cursors by these indices).
enum class SystemCursor : uint8_t {
    Arrow,
    Wait,
    AppStarting,  // arrow with hourglass
    Help,
    Cross,
    Hand,
    IBeam,
    Icon,
    No,  // slashed circle
    Size,
    SizeAll,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    UpArrow,
};
inline constexpr int kSystemCursorCount = 16;

// The system cursor ids the data uses (the values of IDC_ARROW and the rest), to and from the list.
// An id outside the set gives nothing.
uint32_t SystemCursorId(SystemCursor cursor);
std::optional<SystemCursor> SystemCursorFromId(uint32_t id);
// The list entry for an index 0..15; nothing for any other index.
std::optional<SystemCursor> SystemCursorFromIndex(int index);

// A cursor picture: width x height values of 32 bits holding B,G,R,A bytes (little-endian, so a
// value reads 0xAARRGGBB), top row first; alpha 0 is transparent, 255 opaque. The hotspot is the
// pixel that points.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;

    // 1..256 on each side, pixels for all of them, the hotspot inside the picture.
    bool IsValid() const;
};

class Cursors;

class Cursor {
public:
    virtual ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

protected:
    explicit Cursor(Cursors& owner) : mOwner(owner) {}

private:
    Cursors& mOwner;
};

class Cursors {
public:
    virtual ~Cursors() = default;

    // A cursor of the system's set; where the system has no such cursor, its arrow. nullptr when
    // the system cannot make one.
    virtual std::unique_ptr<Cursor> CreateSystem(SystemCursor id) = 0;
    // A colour cursor from a picture; nullptr when the picture is not valid or the system refuses it.
    virtual std::unique_ptr<Cursor> CreateColour(const CursorImage& image) = 0;

    // Shows a cursor made by this service over the game window, or hides the pointer when cursor is
    // nullptr. The cursor is applied on every call, also when it is the one shown already.
    void Show(const Cursor* cursor);
    // The cursor shown now; nullptr while the pointer is hidden (also before the first Show).
    const Cursor* Shown() const { return mShown; }

protected:
    virtual void Apply(const Cursor* cursor) = 0;

private:
    friend class Cursor;
    void Released(const Cursor* cursor);

    const Cursor* mShown = nullptr;
};

// Cursors of SDL's set and SDL colour cursors (platform/sdl/sdl_cursors.cpp). Needs SDL's video
// started; the cursors live until SDL shuts down, so destroy them all first.
std::unique_ptr<Cursors> CreateSdlCursors();

// The headless backend: cursors that remember how they were made, and a record of every Show.
class RecordingCursors final : public Cursors {
public:
    // How a cursor was made. The picture is kept as given.
    class Recorded final : public Cursor {
    public:
        Recorded(Cursors& owner, SystemCursor id) : Cursor(owner), system(true), systemId(id) {}
        Recorded(Cursors& owner, const CursorImage& picture) : Cursor(owner), image(picture) {}

        const bool system = false;
        const SystemCursor systemId = SystemCursor::Arrow;
        const CursorImage image;
    };

    struct Record {
        bool hidden = false;  // Show(nullptr)
        bool system = false;
        SystemCursor systemId = SystemCursor::Arrow;
        int width = 0;  // of a colour cursor
        int height = 0;
        int hotX = 0;
        int hotY = 0;
    };

    std::unique_ptr<Cursor> CreateSystem(SystemCursor id) override;
    std::unique_ptr<Cursor> CreateColour(const CursorImage& image) override;

    // What a cursor of this service was made from (nullptr for nullptr).
    static const Recorded* Describe(const Cursor* cursor) { return dynamic_cast<const Recorded*>(cursor); }
    // One record for each Show, in order, and for the hiding when the shown cursor was destroyed.
    const std::vector<Record>& Records() const { return mRecords; }
    bool PointerVisible() const { return Shown() != nullptr; }

protected:
    void Apply(const Cursor* cursor) override;

private:
    std::vector<Record> mRecords;
};

}  // namespace platform
