// The picture and layer commands: image slots, the back page's layers and their debugger reports, a
// scenario whose page transition shows them (checked on the compositor's layer records and the
// front page), OVERLAP's and ACTMAKE's mapping tables, the camera move, the actions, the movie
// images by name, the cursors and the save thumbnail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/DIBCamera.h"
#include "graphics/Overlap.h"
#include "interpreter/SnrCommandMaps.h"
#include "platform/KeyCodes.h"
#include "scenario/DIBSnrAction.h"
#include "scenario/DIBSnrLayer.h"
#include "scenario/DIBSnrVVram.h"
#include "support/ArchiveFixture.h"
#include "support/ControlFixture.h"
#include "support/InterpreterFixture.h"
#include "support/LayerRig.h"

namespace {

using interp_fixture::InterpreterTest;

// Each script in these tests ends with this wait, so the commands placed before it are the ones
// under test. The markers are written to 1998 and 1999, apart from the numbers 1990 to 1994 used
// here.
constexpr char kWait[] = "ATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n";

// Adds two one-colour pictures to the interpreter fixture. They differ in size and colour, so a
// test can tell from a name, a size or a pixel which one a layer or slot got.
class PictureTest : public InterpreterTest {
protected:
    // The base set-up has to run first, because the pictures are written into the install folder
    // held by fake_.
    void SetUp() override
    {
        InterpreterTest::SetUp();
        Solid("PIC", 8, 8, 0xFFFF0000u);
        Solid("PIC2", 20, 10, 0xFF0000FFu);
    }
    // Writes a sheet whose single sprite covers the whole picture, every pixel in the one ARGB
    // colour. The sprite's size is stored in 16 bits, so w and h must not exceed 32767.
    void Solid(const std::string& name, int w, int h, uint32_t colour)
    {
        ctrl_fixture::PutSheet(fake_.install, name, w, h,
                               {SprtInfo{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 0}},
                               [colour](int, int) { return colour; });
    }
    // Dereferences screen_, so it can't be used once a test has reset the screen.
    CDIBSnrVVram& VVram() { return *screen_->GetVVram(); }
};

// Follows one script over ten frames: the layer commands fill the back page in the first, OVERLAP
// then fades to it, and the marker in 1999 shows when the script gets past the transition.
TEST_F(PictureTest, LayerCommandsSetTheBackPageAndATransitionShowsIt)
{
    // Layer 0 takes its image from a slot and layer 1 by name, to cover both forms of LYIMAGE.
    // Layers 1, 2 and 3 take different action numbers, including -1 after a valid one.
    Start(std::string("IMREAD 5, \"PIC\"\n"
                      "LYIMAGE 0, 5\n"
                      "LYIMAGE 1, \"PIC2\"\n"
                      "LYPOS 1, 10, 20, 30\n"
                      "LYSIZE 1, 100, 50\n"
                      "LYCOLOR 1, 300, -5, 128, 255\n"
                      "LYBLEND 1, 0\n"
                      "LYANTI 1, 1\n"
                      "LYACTION 1, 2\n"
                      "LYACTION 2, 0\n"
                      "LYACTION 3, 0\n"
                      "LYACTION 3, -1\n"
                      "LYCAMSTATE 1, 0, 1, 50, 250\n"
                      "OVERLAP 1, 90\n"
                      "MOV 1999, 1\n") +
          kWait);
    // Taken before the first frame, so that the loop below can recognise the flip as any change
    // from this value.
    const uint32_t front = VVram().GetFrontPage();
    Frame();
    EXPECT_TRUE(TakeBoxes().empty());
    // The back page has them; the shown page does not.
    const SnrLayerProp& zero = VVram().GetBackLayer(0)->GetProp();
    EXPECT_EQ(zero.image.Get(), fake_.game.imageSlot[5].Get()) << "the slot's image, by its name in the cache";
    const SnrLayerProp& one = VVram().GetBackLayer(1)->GetProp();
    ASSERT_NE(one.image.Get(), nullptr);
    EXPECT_STREQ(VVram().GetBackLayer(1)->GetImageName(), "PIC2");
    EXPECT_EQ(one.x, 10);
    EXPECT_EQ(one.y, 20);
    EXPECT_EQ(one.z, 30);
    EXPECT_EQ(one.baseWidth, 100);
    EXPECT_EQ(one.baseHeight, 50);
    // The four values are alpha, red, green and blue: 300 becomes FF, -5 becomes 00, 128 is 80 and
    // 255 is FF, which gives 0xFF0080FF.
    EXPECT_EQ(one.color, 0xFF0080FFu) << "300 and -5 clamped";
    EXPECT_EQ(one.blend, 0);
    EXPECT_EQ(one.anti, 1);
    // Stored action numbers are one above the script's, which leaves 0 free to mean no action: 2
    // is stored as 3, 0 as 1 and -1 as 0.
    EXPECT_EQ(one.action, 3) << "script action 2 is the compositor's action 3";
    EXPECT_EQ(VVram().GetBackLayer(2)->GetProp().action, 1);
    EXPECT_EQ(VVram().GetBackLayer(3)->GetProp().action, 0) << "-1 removes the action";
    EXPECT_EQ(one.camera, 0);
    EXPECT_EQ(one.billboard, 1);
    // The script gives the camera rates in percent, so 50 is stored as 0.5 and 250 as 2.5.
    EXPECT_FLOAT_EQ(one.xyRate, 0.5f);
    EXPECT_FLOAT_EQ(one.wRate, 2.5f);
    EXPECT_EQ(VVram().GetLayer(0)->GetProp().image.Get(), nullptr);
    // The mask drops the alpha byte, so only the colour has to be black.
    EXPECT_EQ(VVram().GetImage()->GetPixels()[0] & 0xFFFFFFu, 0u) << "the shown page is still black";
    EXPECT_FALSE(VVram().GetOverlap()->IsActive()) << "OVERLAP waits a frame for the back page's redraw";
    // OVERLAP is still in progress at its step 1, which keeps the MOV after it from running yet.
    EXPECT_EQ(screen_->GetStep(), 1);

    // A fade of 91 ms at 30 ms a frame: started in frame 2, at its end in frame 5, over in frame 6,
    // where the pages flip; OVERLAP moves on in frame 7 and the next command runs in frame 8.
    int flipFrame = 0, markerFrame = 0;
    for (int frame = 2; frame <= 10; ++frame) {
        Frame();
        if (frame == 2) {
            EXPECT_TRUE(VVram().GetOverlap()->IsActive());
            EXPECT_EQ(VVram().GetOverlap()->GetType(), kOverlapFade);
            // The fade lasts one millisecond more than the script's 90.
            EXPECT_EQ(VVram().GetOverlap()->GetDuration(), 91);
        }
        // Zero stands for "not seen yet", so each variable keeps the first frame in which its
        // event shows.
        if (!flipFrame && VVram().GetFrontPage() != front) flipFrame = frame;
        if (!markerFrame && Var(1999) == 1) markerFrame = frame;
    }
    EXPECT_EQ(flipFrame, 6);
    EXPECT_EQ(markerFrame, 8);
    // Shown now: the layers moved to the front, and the new back page starts from the defaults.
    EXPECT_EQ(VVram().GetLayer(1)->GetProp().x, 10);
    EXPECT_EQ(VVram().GetLayer(0)->GetProp().image.Get(), fake_.game.imageSlot[5].Get());
    const SnrLayerProp& back = VVram().GetBackLayer(1)->GetProp();
    EXPECT_EQ(back.image.Get(), nullptr);
    EXPECT_EQ(back.color, 0xFFFFFFFFu);
    EXPECT_EQ(back.blend, 1);
    // Opaque red blended over the black page: red, within what the blend's arithmetic rounds away.
    for (uint32_t pixel : {VVram().GetImage()->GetPixels()[0], fake_.backBuffer.GetImage()->GetPixels()[0]}) {
        EXPECT_GE((pixel >> 16) & 0xFF, 0xF0u) << std::hex << pixel;
        EXPECT_EQ(pixel & 0xFFFFu, 0u) << std::hex << pixel;
    }
}

// Follows the reference count of one picture through two slots, with a replacement, a free and a
// failed read.
TEST_F(PictureTest, ImageSlotsHoldCacheReferences)
{
    // PIC is held by slots 0 and 1 at first. Reading PIC2 into slot 0 gives up one reference and
    // IMFREE 1 the other, so PIC ends at 0 and PIC2 at 1. The failed read leaves slot 2 empty.
    Start(std::string("IMREAD 0, \"PIC\"\nIMREAD 1, \"PIC\"\nIMREAD 0, \"PIC2\"\nIMFREE 1\nIMREAD 2, \"NONE\"\n") +
          kWait);
    Frame();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"【IMREAD】読み込みエラー(ファイル名：NONE)"});
    ASSERT_NE(fake_.game.imageSlot[0].Get(), nullptr);
    // Finds the cache entry from the image pointer in the slot, which ties the slot to a name and
    // a count.
    const CSpriteCache::Entry* entry = fake_.images.GetDataID(fake_.game.imageSlot[0].Get());
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetName(), "PIC2");
    EXPECT_EQ(entry->count, 1);
    EXPECT_EQ(fake_.game.imageSlot[1].Get(), nullptr);
    EXPECT_EQ(fake_.game.imageSlot[2].Get(), nullptr);
    // Looks PIC up by name, since no slot points to it any longer. An entry that is still in the
    // cache must have no users.
    for (int i = 0; i < CSpriteCache::kEntryCount; ++i) {
        const CSpriteCache::Entry& e = fake_.images.GetEntry(i);
        if (e.name == "PIC") {
            EXPECT_EQ(e.count, 0) << "both slots gave PIC back";
        }
    }
}

// A failed LYIMAGE must clear the image the layer had before, not keep it. Layers 0 to 2 are
// therefore given PIC first and then a source that yields no image.
TEST_F(PictureTest, LayerImagesThatCannotBeHadLeaveTheLayerEmpty)
{
    // The name has 64 characters, and a picture exists under its first 63. If the command cut the
    // name to fit, the read would succeed and the second error box would be absent.
    const std::string longName(64, 'P');
    Solid(longName.substr(0, 63), 4, 4, 0xFF00FF00u);  // what a cut name would open
    // Four ways to end without an image: an unknown name, slot 7 that was never filled, an empty
    // text and a name that is too long. Just the first and the last bring up an error box; the
    // other two clear the layer silently.
    Start(std::string("LYIMAGE 0, \"PIC\"\nLYIMAGE 0, \"NONE\"\nLYIMAGE 1, \"PIC\"\nLYIMAGE 1, 7\n"
                      "LYIMAGE 2, \"PIC\"\nLYIMAGE 2, \"\"\nLYIMAGE 3, \"") +
          longName + "\"\nMOV 1999, 1\n" + kWait);
    Frame();
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"【LYIMAGE】読み込みエラー(ファイル名：NONE)",
                                                     "【LYIMAGE】読み込みエラー(ファイル名：" + longName + ")"}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(VVram().GetBackLayer(i)->GetProp().image.Get(), nullptr) << i;
    EXPECT_EQ(Var(1999), 1) << "read errors are not fatal";
}

// The debugger plug-in hears of each layer change for page 1 with the values the script gave.
TEST_F(PictureTest, LayerCommandsReportToTheDebuggerPlugIn)
{
    // The plug-in must lie in the install folder, and its log path must be in the environment,
    // before Load is called.
    ASSERT_TRUE(archive_fixture::WriteBytes(fake_.install.native() + "/PLDebug.so",
                                            archive_fixture::ReadBytes(PELORUS_TEST_DEBUG_PLUGIN)));
    const std::string log = fake_.install.native() + "/plugin.log";
    setenv("PELORUS_TEST_PLUGIN_LOG", log.c_str(), 1);
    ASSERT_TRUE(fake_.debug.Load(fake_.install.engine()));
    // The values show what is converted for the report: blend 5 is reported as 1, while action 7
    // is reported as the script wrote it, not as the stored number one higher. LYCAMSTATE leads to
    // four reports, one for each of its values.
    Start(std::string("LYIMAGE 3, \"PIC2\"\nLYPOS 3, 10, -20, 30\nLYSIZE 3, 40, 50\nLYCOLOR 3, 300, -5, 128, 255\n"
                      "LYBLEND 3, 5\nLYANTI 3, 0\nLYACTION 3, 7\nLYCAMSTATE 3, 1, 0, 50, 250\nLYIMAGE 3, \"\"\n") +
          kWait);
    // Drops whatever loading and starting have logged, so that the lines read back come from the
    // frame that runs the commands.
    std::remove(log.c_str());
    Frame();
    std::vector<std::string> lines;
    std::istringstream in(archive_fixture::ReadBytes(log));
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 tests for a prefix, so calls of other kinds in the log are
        // ignored.
        if (line.rfind("PLDOnUpdateLay", 0) == 0) lines.push_back(line);
    }
    // The colour as given: (300 << 24 | -5 << 16 | 128 << 8 | 255) in 32 bits is 0xFFFB80FF; the
    // rates 0.5 and 2.5 as floats are 0x3F000000 and 0x40200000 (python3 struct).
    const std::vector<std::string> expected = {
        "PLDOnUpdateLayImage 1 3 PIC2 20 10 pixels",
        "PLDOnUpdateLayDrawPos 1 3 10 -20 30",
        "PLDOnUpdateLayDrawSize 1 3 40 50",
        "PLDOnUpdateLayColor 1 3 -294657",
        "PLDOnUpdateLayBlend 1 3 1",
        "PLDOnUpdateLayAnti 1 3 0",
        "PLDOnUpdateLayActListNo 1 3 7",
        "PLDOnUpdateLayCamera 1 3 1",
        "PLDOnUpdateLayCamBill 1 3 0",
        "PLDOnUpdateLayCamXYRate 1 3 0x3F000000",
        "PLDOnUpdateLayCamWRate 1 3 0x40200000",
        "PLDOnUpdateLayImage 1 3  0 0 none",
    };
    // Comparing whole lists checks the order as well: one group of reports for each command, in
    // script order, ending with the emptied image.
    EXPECT_EQ(lines, expected);
    // The screen goes first, while the plug-in is still loaded, and the variable is removed so
    // that later tests don't inherit the log path.
    screen_.reset();
    fake_.debug.Free();
    unsetenv("PELORUS_TEST_PLUGIN_LOG");
}

// Checks the mapping as a plain function, without a script or a screen: the fields each kind
// fills, then the parameter counts it accepts.
TEST(OverlapMapping, EachKindFillsItsFields)
{
    // Parameter n's value at [n - 1]; the text parameter's own slot is not read.
    const int32_t v[6] = {0, 500, 2, 10, 20, 30};
    // The count includes the kind itself, so 2 means the kind and a duration, and 3 adds a mode.
    struct Row {
        int32_t k;
        int count;
        int32_t type;
        int32_t duration;
    };
    // Kinds 0 and 1 add one to the duration, so 500 gives 501, and the other timed kinds keep 500.
    // Kinds 12, 15, -1 and 100 become a plain Blt of duration 1; for 100 this holds although four
    // parameters are passed.
    const Row timed[] = {
        {0, 2, kOverlapBlt, 501},   {1, 2, kOverlapFade, 501},    {4, 3, kOverlapRotate, 500},
        {6, 3, kOverlapTwist, 500}, {8, 3, kOverlapKacchin, 500}, {9, 3, kOverlapGlass, 500},
        {10, 2, kOverlapFire, 500}, {11, 2, kOverlapWater, 500},  {13, 3, kOverlapRotDoor, 500},
        {14, 3, kOverlapBlur, 500}, {12, 1, kOverlapBlt, 1},      {15, 1, kOverlapBlt, 1},
        {-1, 1, kOverlapBlt, 1},    {100, 4, kOverlapBlt, 1},
    };
    for (const Row& r : timed) {
        const OverlapParam p = SnrOverlapParamOf(r.k, v, r.count, "");
        EXPECT_EQ(p.type, r.type) << r.k;
        EXPECT_EQ(p.timed.duration, r.duration) << r.k;
        // In this table the rows with three parameters are the kinds with a mode, which comes from
        // the third one, here 2.
        if (r.count == 3) {
            EXPECT_EQ(p.moded.mode, 2) << r.k;
        }
    }
    OverlapParam alpha = SnrOverlapParamOf(2, v, 4, "RULE");
    EXPECT_EQ(alpha.type, kOverlapAlpha);
    EXPECT_EQ(alpha.alpha.duration, 500);
    EXPECT_EQ(alpha.alpha.mode, 2);
    EXPECT_STREQ(alpha.alpha.rule, "RULE");
    EXPECT_EQ(alpha.alpha.vague, 255) << "without the fifth parameter";
    // The fourth place belongs to the rule's text, so vague is read from the fifth, here 64.
    const int32_t withVague[6] = {0, 1000, 0, 0, 64, 0};
    EXPECT_EQ(SnrOverlapParamOf(2, withVague, 5, "RULE").alpha.vague, 64);
    OverlapParam wipe = SnrOverlapParamOf(3, v, 4, "MASK");
    EXPECT_EQ(wipe.type, kOverlapWipe);
    EXPECT_EQ(wipe.wipe.mode, 2);
    EXPECT_STREQ(wipe.wipe.mask, "MASK");
    // The sprite's text is the third parameter here, so the 2 in that place is skipped and start,
    // end and mode come from the fourth to sixth: 10, 20 and 30.
    OverlapParam flare = SnrOverlapParamOf(5, v, 6, "SPR");
    EXPECT_EQ(flare.type, kOverlapLensFlare);
    EXPECT_EQ(flare.lensFlare.duration, 500);
    EXPECT_STREQ(flare.lensFlare.sprite, "SPR");
    EXPECT_EQ(flare.lensFlare.start, 10);
    EXPECT_EQ(flare.lensFlare.end, 20);
    EXPECT_EQ(flare.lensFlare.mode, 30);
    OverlapParam bound = SnrOverlapParamOf(7, v, 6, "");
    EXPECT_EQ(bound.type, kOverlapBound);
    EXPECT_EQ(bound.bound.mode, 2);
    EXPECT_EQ(bound.bound.count, 10);
    EXPECT_EQ(bound.bound.dx, 20);
    EXPECT_EQ(bound.bound.dy, 30);

    // The counts each kind takes (with k), and its text parameter.
    struct Form {
        // The text number counts from 1 with the kind included, as in kind 2, whose rule is
        // parameter 4. A 0 marks a kind without a text parameter.
        int32_t k;
        int minCount, maxCount, text;
    };
    const Form forms[] = {{0, 2, 2, 0},   {1, 2, 2, 0},  {2, 4, 5, 4},  {3, 4, 4, 4},   {4, 3, 3, 0},  {5, 6, 6, 3},
                          {6, 3, 3, 0},   {7, 6, 6, 0},  {8, 3, 3, 0},  {9, 3, 3, 0},   {10, 2, 2, 0}, {11, 2, 2, 0},
                          {12, 1, -1, 0}, {13, 3, 3, 0}, {14, 3, 3, 0}, {15, 1, -1, 0}, {-1, 1, -1, 0}};
    for (const Form& f : forms) {
        const SnrOverlapForm got = SnrOverlapFormOf(f.k);
        EXPECT_EQ(got.minCount, f.minCount) << f.k;
        EXPECT_EQ(got.maxCount, f.maxCount) << f.k;
        EXPECT_EQ(got.textNumber, f.text) << f.k;
    }
}

// Checks each action kind's parameters against the block they fill, then the counts the kinds
// accept. Kinds without a text are passed a null one.
TEST(ActionMapping, EachKindFillsItsBlock)
{
    // Parameter n's value at [n - 1]: action, kind, then the kind's values.
    const int32_t rot[5] = {0, 0, 1000, 2, 1};
    ActionParam p = SnrActionParamOf(0, rot, 5, nullptr);
    EXPECT_EQ(p.GetType(), ActionParam::kRot2D);
    EXPECT_EQ(p.GetI32(ActionParam::kRotPeriod), 1000);
    EXPECT_EQ(p.GetI32(ActionParam::kRotLoops), 2);
    EXPECT_EQ(p.GetI32(ActionParam::kRotDirection), 1);

    int32_t scroll[53] = {0, 1, 2000, 7, 0};
    // From index 5 on, each value is 100 plus its index, so a coordinate names the place it was
    // read from. Point 1, for example, must have x 108, y 109 and z 110.
    for (int i = 5; i < 53; ++i) scroll[i] = 100 + i;
    // Five parameters come before the points, and a partial triple is dropped: 8 and 10 both give
    // 1 point, 52 gives 47 / 3 = 15, and 53 gives the full 16.
    for (int count : {8, 10, 52, 53}) {
        p = SnrActionParamOf(1, scroll, count, nullptr);
        const int points = (count - 5) / 3;
        EXPECT_EQ(p.GetType(), ActionParam::kScroll);
        EXPECT_EQ(p.GetI32(ActionParam::kScrollDuration), 2000);
        EXPECT_EQ(p.GetU8(ActionParam::kScrollLoop), 1) << "any value but 0";
        EXPECT_EQ(p.GetU8(ActionParam::kScrollSpline), 0);
        EXPECT_EQ(p.GetI32(ActionParam::kScrollCount), points) << count;
        // Goes through all 16 places, so that those beyond the point count are known to be 0 and
        // not leftovers from the input array.
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(p.GetScrollX(i), i < points ? 105 + 3 * i : 0) << count << " " << i;
            EXPECT_EQ(p.GetScrollY(i), i < points ? 106 + 3 * i : 0);
            EXPECT_EQ(p.GetScrollZ(i), i < points ? 107 + 3 * i : 0);
        }
    }
    const int32_t raster[7] = {0, 2, 100, 200, 300, 5, 2};
    p = SnrActionParamOf(2, raster, 7, nullptr);
    EXPECT_EQ(p.GetType(), ActionParam::kRaster);
    EXPECT_EQ(p.GetI32(ActionParam::kRasterPeriod), 100);
    EXPECT_EQ(p.GetI32(ActionParam::kRasterFadeIn), 200);
    EXPECT_EQ(p.GetI32(ActionParam::kRasterFadeOut), 300);
    EXPECT_EQ(p.GetI32(ActionParam::kRasterAmplitude), 5);
    EXPECT_EQ(p.GetI32(ActionParam::kRasterMode), 2);
    // The last 0 only holds the place of the sprite's text, which is passed separately as DROP.
    const int32_t rain[7] = {0, 3, 1500, 40, 8, -1, 0};
    p = SnrActionParamOf(3, rain, 7, "DROP");
    EXPECT_EQ(p.GetType(), ActionParam::kRain);
    EXPECT_EQ(p.GetI32(ActionParam::kRainFallTime), 1500);
    EXPECT_EQ(p.GetI32(ActionParam::kRainCount), 40);
    EXPECT_EQ(p.GetI32(ActionParam::kRainSway), 8);
    EXPECT_EQ(p.GetI32(ActionParam::kRainWind), -1);
    EXPECT_EQ(p.GetRainSprite(), "DROP");
    // The final 5 is stored as 1: for the front flag any value but 0 counts as set.
    const int32_t fire[6] = {0, 4, 1, 2, 3, 5};
    p = SnrActionParamOf(4, fire, 6, nullptr);
    EXPECT_EQ(p.GetType(), ActionParam::kFire);
    EXPECT_EQ(p.GetI32(ActionParam::kFireSeedBase), 1);
    EXPECT_EQ(p.GetI32(ActionParam::kFireSeedCentre), 2);
    EXPECT_EQ(p.GetI32(ActionParam::kFireSeedSpread), 3);
    EXPECT_EQ(p.GetI32(ActionParam::kFireFront), 1);
    // With just the action and the kind, the array's further values are ignored and the defaults
    // apply, with the front flag set.
    p = SnrActionParamOf(4, fire, 2, nullptr);
    EXPECT_EQ(p.GetI32(ActionParam::kFireSeedBase), 10000);
    EXPECT_EQ(p.GetI32(ActionParam::kFireSeedCentre), 400);
    EXPECT_EQ(p.GetI32(ActionParam::kFireSeedSpread), 800);
    EXPECT_EQ(p.GetI32(ActionParam::kFireFront), 1);

    // The counts: a Scroll has 1 to 16 whole triples after its five parameters.
    struct Count {
        int32_t kind;
        int count;
        bool ok;
    };
    // For a Scroll, 7 lacks a whole triple, while 54 and 56 exceed the 53 that sixteen points
    // need. Fire takes either 2 or 6 parameters and nothing between.
    const Count counts[] = {{0, 5, true},   {0, 4, false},  {0, 6, false}, {1, 7, false}, {1, 8, true}, {1, 53, true},
                            {1, 54, false}, {1, 56, false}, {2, 7, true},  {2, 6, false}, {3, 7, true}, {3, 8, false},
                            {4, 2, true},   {4, 6, true},   {4, 3, false}, {4, 7, false}};
    for (const Count& c : counts) EXPECT_EQ(SnrActionCountOk(c.kind, c.count), c.ok) << c.kind << " " << c.count;
}

// Runs ACTMAKE from scripts and looks at the stored actions, whose numbers are one above those in
// the script.
TEST_F(PictureTest, ActMakeSetsUpTheActionOfTheNumberAfterIt)
{
    // Five parameters, 15 triples and two spare values make 52, which must be accepted and give 15
    // points.
    std::string scroll52 = "ACTMAKE 9, 1, 2000, 0, 1";
    for (int i = 0; i < 15; ++i) scroll52 += ", " + std::to_string(i) + ", 0, 0";
    scroll52 += ", 99, 98";  // a partial triple, not used
    // The Scroll for action 4 ends in a text, making nine parameters: (9 - 5) / 3 still gives one
    // point. The last ACTMAKE names the unknown kind 7, and the MOV shows that the script goes on
    // after it.
    Start("ACTMAKE 3, 0, 1000, 2, 1\n" + scroll52 +
          "\nACTMAKE 4, 1, 500, 1, 0, 7, 8, 9, \"unused\"\nACTMAKE 5, 7, \"any\"\nMOV 1999, 1\n" + kWait);
    Frame();
    EXPECT_TRUE(TakeBoxes().empty());
    const CDIBSnrAction* rot = VVram().GetAction(4);
    ASSERT_TRUE(rot->IsSetup());
    EXPECT_EQ(rot->GetType(), ActionParam::kRot2D);
    EXPECT_EQ(rot->GetParam().GetI32(ActionParam::kRotPeriod), 1000);
    EXPECT_FALSE(VVram().GetAction(3)->IsSetup());
    EXPECT_EQ(VVram().GetAction(10)->GetParam().GetI32(ActionParam::kScrollCount), 15);
    EXPECT_EQ(VVram().GetAction(5)->GetParam().GetI32(ActionParam::kScrollCount), 1);
    EXPECT_FALSE(VVram().GetAction(6)->IsSetup()) << "a kind that does not exist makes nothing";
    EXPECT_EQ(Var(1999), 1);

    // 5 + 16 * 3 + 1 = 54 parameters, one more than a full path, so the command is refused with an
    // error box.
    std::string scroll54 = "ACTMAKE 0, 1, 2000, 0, 1";
    for (int i = 0; i < 16; ++i) scroll54 += ", 1, 2, 3";
    Start(scroll54 + ", 4\n" + kWait);
    Frame();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"【ACTMAKE】パラメータ数が不正エラー(パラメータ数：54個)"});
}

// Follows actions through a page change: the layer and the screen refer to one by number, and
// freeing it must clear both references.
TEST_F(PictureTest, ActionsPlayStopAndFreeAcrossThePages)
{
    // Script actions 4, 5 and 6 are 5, 6 and 7 here, and 6 is never made. The wait after the first
    // marker lets the test look at the playing actions before ACTFREE runs.
    Start(std::string("ACTMAKE 4, 0, 1000, 0, 0\nACTMAKE 5, 0, 1000, 0, 0\nLYIMAGE 2, \"PIC\"\nLYACTION 2, 4\n"
                      "SCREENACT 4\nOVERLAP 0, 0\n"
                      "ACTPLAY 4, 5, 6\nACTSTOP 5\nMOV 1998, 1\nATIMES 0\nACTFREE 4\nMOV 1999, 1\n") +
          kWait);
    // Waits for the marker rather than a fixed frame, with a limit of 50 so that a stuck script
    // fails the assertion below instead of hanging.
    for (int i = 0; i < 50 && Var(1998) == 0; ++i) Frame();
    ASSERT_EQ(Var(1998), 1);
    EXPECT_EQ(VVram().GetLayer(2)->GetProp().action, 5) << "the layer went to the front with its action";
    EXPECT_EQ(VVram().GetScreenAction(), 5u);
    EXPECT_TRUE(VVram().GetAction(5)->IsPlay());
    EXPECT_FALSE(VVram().GetAction(6)->IsPlay()) << "stopped";
    EXPECT_FALSE(VVram().GetAction(7)->IsPlay()) << "not set up: not started";
    Frame();
    Frame();
    EXPECT_EQ(Var(1999), 1);
    EXPECT_FALSE(VVram().GetAction(5)->IsSetup());
    EXPECT_EQ(VVram().GetLayer(2)->GetProp().action, 0);
    EXPECT_EQ(VVram().GetScreenAction(), 0u);
    EXPECT_TRUE(TakeBoxes().empty());

    // Each SCREENACT ends its frame, so the first value, 7 + 1 = 8, can be seen before -1 clears
    // it in the next frame.
    Start(std::string("SCREENACT 7\nSCREENACT -1\nMOV 1999, 2\n") + kWait);
    Frame();
    EXPECT_EQ(VVram().GetScreenAction(), 8u);
    Frame();
    EXPECT_EQ(VVram().GetScreenAction(), 0u);
}

// CAMMOVE 1 moves the back camera and CAMMOVE 0 the front one. The script must stay on the command
// until the move is over.
TEST_F(PictureTest, CamMoveWaitsForTheWholeMoveOfTheCameraItChose)
{
    Start(std::string("CAMMOVE 1, 2000, 0, 0, 0, 0\nMOV 1999, 1\n") + kWait);
    int frames = 0;
    while (Var(1999) == 0 && frames < 200) {
        // Read before the frame runs, because the frame that sets the marker must begin with the
        // camera already at rest. The first frame counts as moving, since the command has not
        // started the camera yet.
        const bool wasMoving = frames == 0 || VVram().GetBackCamera()->IsMoving();
        Frame();
        ++frames;
        EXPECT_FALSE(VVram().GetCamera()->IsMoving()) << "the front camera stays idle";
        if (Var(1999) != 0) {
            EXPECT_FALSE(wasMoving) << "the command went on only after the move";
        }
    }
    // At 30 ms a frame, 2000 ms needs at least 67 frames. The upper bound of 2090 ms allows up to
    // 69, which leaves room for starting the move and for going on to the next command.
    EXPECT_GE(frames * 30, 2000);
    EXPECT_LE(frames * 30, 2000 + 3 * 30);
    EXPECT_GE(VVram().GetBackCamera()->GetElapsed(), 2000u);
    EXPECT_EQ(VVram().GetBackCamera()->GetCount(), 1);

    // Sixteen points fill the path; seventeen are refused.
    std::string path = "CAMMOVE 0, 100";
    for (int i = 0; i < 16; ++i) path += ", 1, 2, 3, 4";
    Start(path + "\n" + kWait);
    Frame();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(VVram().GetCamera()->GetCount(), 16);
    Start(path + ", 5, 6, 7, 8\n" + kWait);
    Frame();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"【CAMMOVE】パラメータ数が不正エラー(パラメータ数：70個)"});
}

// Replaces the movie loader with a fake that records its calls, to see which commands reach the
// movie and with what values.
TEST_F(PictureTest, MovieCommandsReachMovieImagesOnly)
{
    // The list is shared by all users of the rig, so entries left by another test would shift the
    // index used below.
    layer_rig::Movies().clear();
    fake_.images.SetMovieImageFactory([](const char*) -> std::unique_ptr<CDIBImage> {
        auto movie = std::make_unique<layer_rig::FakeMovie>();
        if (!movie->Create(16, 16)) return nullptr;
        // The list keeps a bare pointer for the checks, while ownership passes to the caller with
        // the return.
        layer_rig::Movies().push_back(movie.get());
        return movie;
    });
    // The names differ on purpose: one in another case, one of a still picture and one never read
    // before. None of them may add a call to OP.MPG's record.
    Start(std::string("IMREAD 0, \"OP.MPG\"\nMOVIEPAUSE \"OP.MPG\", 1\nMOVIERATE \"OP.MPG\", 150\n"
                      "MOVIELOOP \"op.mpg\", 3\nMOVIELOOP \"OP.MPG\", -1\nMOVIEPAUSE \"OP.MPG\", 0\n"
                      "MOVIERATE \"PIC\", 50\nMOVIEPAUSE \"NONE.MPG\", 1\nMOV 1999, 1\n") +
          kWait);
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Var(1999), 1);
    // Other names may create movies too, so the count is only a minimum. The first is the one made
    // by IMREAD, the script's first command.
    ASSERT_GE(layer_rig::Movies().size(), 1u);
    layer_rig::FakeMovie* movie = layer_rig::Movies()[0];
    // MOVIELOOP -1 arrives as Play -1, and the loop of 3 is absent because it went to the other
    // name. The rate of 150 is in percent, hence the 1.5 below.
    EXPECT_EQ(movie->calls, (std::vector<std::string>{"SetPause 1", "SetRate", "Play -1", "SetPause 0"}))
        << "\"op.mpg\" is another entry of the cache";
    EXPECT_FLOAT_EQ(movie->rate, 1.5f);
    // Empties the list before the fixture goes away, so that no pointer outlives its movie.
    layer_rig::Movies().clear();
}

// A text as second parameter names a cursor file, and a number picks a system cursor by its list
// index.
TEST_F(PictureTest, CursorSetsAnEntryByFileOrBySystemCursor)
{
    Start(std::string("CURSOR 3, \"ARROW\"\nCURSOR 255, 15\nCURSOR 0, \"") + std::string(64, 'c') + "\"\n" + kWait);
    Frame();
    // The 64-character name is refused before it reaches the cursor table, so only the two valid
    // commands leave an entry.
    ASSERT_EQ(fake_.cursor.entries.size(), 2u);
    EXPECT_EQ(fake_.cursor.entries[0].index, 3);
    EXPECT_EQ(fake_.cursor.entries[0].fileName, "ARROW");
    EXPECT_EQ(fake_.cursor.entries[1].index, 255);
    EXPECT_EQ(fake_.cursor.entries[1].listIndex, 15);
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{"【CURSOR】読み込みエラー(ファイル名：" + std::string(64, 'c') + ")"});
}

// Each row runs one SAVESAM and checks the mode together with its argument, which is a number, a
// packed colour or a name.
TEST_F(PictureTest, SaveSamChoosesTheThumbnail)
{
    struct Case {
        const char* line;
        int32_t mode;
        int32_t number;  // for modes 0 to 30
        const char* name;
    };
    // The colours keep only the low byte of each part, unlike LYCOLOR, which clamps: 257 becomes
    // 01, 2 is 02 and -1 is FF, so with full alpha the result is 0xFF0102FF.
    const Case cases[] = {
        {"SAVESAM 10, 8", 10, 8, nullptr},
        {"SAVESAM 20, 3", 20, 3, nullptr},
        {"SAVESAM 0, 257, 2, -1", 0, static_cast<int32_t>(0xFF0102FFu), nullptr},
        {"SAVESAM 30, 16, 32, 48", 30, static_cast<int32_t>(0xFF102030u), nullptr},
        {"SAVESAM 40, \"THUMB\"", 40, 0, "THUMB"},
        {"SAVESAM 55, 1, 2, 3, 4, 5", -1, 0, nullptr},  // unknown: nothing changes
    };
    for (const Case& c : cases) {
        // Resets both values before each row. Otherwise the unknown mode 55 would show the
        // previous row's result, and "nothing changes" could not be told.
        fake_.game.saveSumMode = -1;
        fake_.game.SetSaveSumNumber(0);
        Start(std::string(c.line) + "\nMOV 1999, 7\n" + kWait);
        Frame();
        EXPECT_TRUE(TakeBoxes().empty()) << c.line;
        EXPECT_EQ(fake_.game.saveSumMode, c.mode) << c.line;
        // A row with a name compares the text in saveSumArg instead of the number, so the 0 in
        // that row is not used.
        if (c.name) {
            EXPECT_STREQ(reinterpret_cast<const char*>(fake_.game.saveSumArg), c.name);
        } else {
            EXPECT_EQ(fake_.game.GetSaveSumNumber(), c.number) << c.line;
        }
        EXPECT_EQ(Var(1999), 7) << "the next command runs in the same frame";
    }
}

}  // namespace
