/*
 * Checks the cursor layer without a real pointer on screen: the mapping between list indices,
 * system ids and cursor kinds, the limits on a picture, and the log that RecordingCursors keeps.
 * Cursors are made first, then passed to Show as raw pointers while the test keeps the owning
 * handle. Show changes what Shown and PointerVisible report and adds a record, and destroying the
 * shown cursor changes them as well. The recorder therefore has to outlive the handles it gave
 * out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Cursors.h"
#include "platform/Services.h"

namespace {

using platform::CursorImage;
using platform::RecordingCursors;
using platform::SystemCursor;

CursorImage Picture(int w, int h, int hotX, int hotY)
{
    CursorImage img;
    img.width = w;
    img.height = h;
    img.hotX = hotX;
    img.hotY = hotY;
    // A side of zero or less counts as 0, since a negative int cast to size_t would ask for a huge
    // buffer. The pixel count otherwise matches the size, 16 x 8 giving 128, so a rejected picture
    // is rejected for its sides or hotspot.
    img.pixels.assign(static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0), 0xFF123456);
    return img;
}

// The IDC_* values of the system's headers, in the order of the system cursor list.
TEST(SystemCursorIds, MapBothWaysInListOrder)
{
    const std::vector<uint32_t> ids = {32512, 32514, 32650, 32651, 32515, 32649, 32513, 32641,
                                       32648, 32640, 32646, 32643, 32645, 32642, 32644, 32516};
    // Stops here on a mismatch, because the loop below indexes ids up to kSystemCursorCount.
    ASSERT_EQ(ids.size(), static_cast<size_t>(platform::kSystemCursorCount));
    for (int i = 0; i < platform::kSystemCursorCount; ++i) {
        const auto c = platform::SystemCursorFromIndex(i);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(platform::SystemCursorId(*c), ids[i]);
        EXPECT_EQ(platform::SystemCursorFromId(ids[i]), c);
    }
    EXPECT_EQ(platform::SystemCursorFromIndex(0), SystemCursor::Arrow);
    EXPECT_EQ(platform::SystemCursorFromIndex(15), SystemCursor::UpArrow);
    // With 16 entries the last index is 15, so -1 and 16 are the nearest values outside the list.
    for (int bad : {-1, 16, 255}) EXPECT_FALSE(platform::SystemCursorFromIndex(bad).has_value()) << bad;
    // 32517 follows the listed 32516, and 32647 is the gap between 32646 and 32648, so a plain
    // range check on ids would not pass.
    for (uint32_t bad : {0u, 1u, 32517u, 32647u, 0xFFFFu})
        EXPECT_FALSE(platform::SystemCursorFromId(bad).has_value()) << bad;
}

TEST(CursorImage, ValidOnlyWithinLimitsAndWithTheHotspotInside)
{
    struct Case {
        CursorImage img;
        bool valid;
    };
    // 15 pixels for a 4 x 4 picture: sides and hotspot are fine, so only the pixel count can make
    // it invalid.
    CursorImage shortPixels = Picture(4, 4, 0, 0);
    shortPixels.pixels.pop_back();
    // Hotspots count from 0, so 31 is the last one inside a side of 32 and 32 is outside. Sides
    // may run from 1 to 256.
    const std::vector<Case> cases = {
        {Picture(32, 32, 0, 0), true},
        {Picture(32, 32, 31, 31), true},
        {Picture(1, 1, 0, 0), true},
        {Picture(256, 256, 255, 0), true},
        {Picture(32, 32, 32, 0), false},
        {Picture(32, 32, 0, 32), false},
        {Picture(32, 32, -1, 0), false},
        {Picture(0, 32, 0, 0), false},
        {Picture(257, 1, 0, 0), false},
        {Picture(1, 257, 0, 0), false},
        {shortPixels, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].img.IsValid(), cases[i].valid) << i;
}

TEST(RecordingCursors, RecordsEveryShowAndHide)
{
    RecordingCursors cursors;
    EXPECT_EQ(cursors.Shown(), nullptr);
    auto hand = cursors.CreateSystem(SystemCursor::Hand);
    auto colour = cursors.CreateColour(Picture(16, 8, 3, 4));
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(cursors.Records().empty());  // making a cursor shows nothing

    cursors.Show(hand.get());
    cursors.Show(colour.get());
    cursors.Show(colour.get());  // applied again
    cursors.Show(nullptr);
    EXPECT_EQ(cursors.Shown(), nullptr);
    EXPECT_FALSE(cursors.PointerVisible());
    cursors.Show(hand.get());
    EXPECT_EQ(cursors.Shown(), hand.get());

    // Five Show calls give five records: the repeated cursor is logged again at index 2, and the
    // null one is the hidden record at index 3.
    const auto& r = cursors.Records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_TRUE(r[0].system);
    EXPECT_EQ(r[0].systemId, SystemCursor::Hand);
    EXPECT_FALSE(r[1].system);
    EXPECT_FALSE(r[1].hidden);
    EXPECT_EQ(r[1].width, 16);
    EXPECT_EQ(r[1].height, 8);
    EXPECT_EQ(r[1].hotX, 3);
    EXPECT_EQ(r[1].hotY, 4);
    EXPECT_FALSE(r[2].hidden);
    EXPECT_TRUE(r[3].hidden);
    EXPECT_TRUE(r[4].system);

    const auto* d = RecordingCursors::Describe(colour.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->image.pixels, Picture(16, 8, 3, 4).pixels);
}

TEST(RecordingCursors, RefusesInvalidPictures)
{
    RecordingCursors cursors;
    // One reason for refusal each: hotspot 8 in a width of 8, no area, and a side above 256.
    EXPECT_EQ(cursors.CreateColour(Picture(8, 8, 8, 0)), nullptr);
    EXPECT_EQ(cursors.CreateColour(Picture(0, 0, 0, 0)), nullptr);
    EXPECT_EQ(cursors.CreateColour(Picture(300, 2, 0, 0)), nullptr);
}

// A cursor replaced while shown must not stay the "shown" one: a new cursor may be made at the same
// address, and a caller comparing against Shown() would then never show it.
TEST(RecordingCursors, DestroyingTheShownCursorHidesThePointer)
{
    RecordingCursors cursors;
    auto a = cursors.CreateSystem(SystemCursor::Arrow);
    auto b = cursors.CreateSystem(SystemCursor::Wait);
    cursors.Show(a.get());
    b.reset();  // not shown: nothing happens
    EXPECT_EQ(cursors.Shown(), a.get());
    EXPECT_EQ(cursors.Records().size(), 1u);

    a.reset();
    EXPECT_EQ(cursors.Shown(), nullptr);
    // The Show of a is the first record, and its destruction adds the second without any call to
    // Show.
    ASSERT_EQ(cursors.Records().size(), 2u);
    EXPECT_TRUE(cursors.Records()[1].hidden);
}

TEST(RecordingCursors, HeadlessServicesCarryThem)
{
    platform::Services s = platform::MakeHeadlessServices(true);
    ASSERT_NE(s.cursors, nullptr);
    auto c = s.cursors->CreateSystem(SystemCursor::IBeam);
    s.cursors->Show(c.get());
    // The services hold the general cursor interface, so the cast both proves that the headless
    // kind is the recorder and gives access to its records.
    auto* rec = dynamic_cast<RecordingCursors*>(s.cursors.get());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Records().back().systemId, SystemCursor::IBeam);
    c.reset();
}

}  // namespace
