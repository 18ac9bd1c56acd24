// The layer, transition, camera, action and movie-image commands of the interpreter. The layer
// commands change the back page of the compositor, the one being prepared, and tell the debugger
// plug-in of each change for page 1; OVERLAP shows the back page through a transition.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/DebugPlugin.h"
#include "base/ExecLog.h"
#include "graphics/DIBCamera.h"
#include "graphics/ImageRef.h"
#include "graphics/MovieImage.h"
#include "graphics/Overlap.h"
#include "graphics/SpriteCache.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "interpreter/SnrCommandMaps.h"
#include "platform/Encoding.h"
#include "scenario/ActionParam.h"
#include "scenario/DIBSnrAction.h"
#include "scenario/DIBSnrLayer.h"
#include "scenario/DIBSnrVVram.h"
#include "scenario/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "screens/ScreenServices.h"

namespace {

// The limits here are inclusive, as IndexParam takes them: a count of n gives n - 1 as the highest
// number a script may use.
constexpr int32_t kLastLayer = CDIBSnrVVram::kLayers - 1;
constexpr int32_t kLastSlot = CSaveData::kListCount - 1;
constexpr int32_t kLastAction = CDIBSnrVVram::kActions - 1;
// The page the layer commands report: the back page.
constexpr int32_t kBackPage = 1;
// It sizes the value array of CAMMOVE as well as limiting the path, so the two cannot drift apart.
constexpr int32_t kMaxCameraPoints = 16;
// Taken from the field the name ends up in, so a rule name that fits the local buffer also fits
// the description.
constexpr size_t kOverlapNameSize = sizeof(OverlapAlphaParam::rule);

// Null stands both for no plug-in and for one that is not loaded, so callers need a single test
// before they report.
CDebugPlugin* LoadedPlugin(const ScreenServices& services)
{
    return services.debug && services.debug->IsLoaded() ? services.debug : nullptr;
}

}  // namespace

// ---- Helpers of the layer commands ----

CDIBSnrLayer* CDIBSnrBaseScreen::BackLayerParam(const char* command, int32_t& layer)
{
    AddExecLog("CDIBSnrBaseScreen::BackLayerParam");
    // The layer is parameter 1 in each command that calls this. On null the caller returns at once
    // without calling Next, before anything has been changed.
    if (!IndexParam(command, 1, 0, kLastLayer, layer)) return nullptr;
    return mpVVram->GetBackLayer(layer);
}

// Reports what the layer holds now, not what the script asked for, so it has to be called after
// SetImage.
void CDIBSnrBaseScreen::ReportLayerImage(int32_t layer, const CDIBSnrLayer& target)
{
    AddExecLog("CDIBSnrBaseScreen::ReportLayerImage");
    CDebugPlugin* plugin = LoadedPlugin(Services());
    if (!plugin) return;
    CDIBImage* image = target.GetProp().image.Get();
    if (image) {
        plugin->OnUpdateLayImage(kBackPage, layer, target.GetImageName(), image->GetWidth(), image->GetHeight(),
                                 image->GetPixels());
    } else {
        // A layer without an image is reported too, with an empty name, no size and no pixels, so
        // that the plug-in does not go on showing the previous picture.
        plugin->OnUpdateLayImage(kBackPage, layer, "", 0, 0, nullptr);
    }
}

// Scripts count actions from 0, while the compositor counts them from 1 and keeps 0 for "no
// action". The result is the script's number; callers add 1 before they use it with mpVVram or a
// layer.
bool CDIBSnrBaseScreen::ActionNumberParam(const char* command, int number, int32_t& action)
{
    AddExecLog("CDIBSnrBaseScreen::ActionNumberParam");
    return IndexParam(command, number, 0, kLastAction, action);
}

// ---- Layers ----

void CDIBSnrBaseScreen::MoveCmdLYIMAGE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYIMAGE");
    if (!CheckCount("LYIMAGE", mParams.Count() == 2)) return;
    int32_t index = 0;
    CDIBSnrLayer* layer = BackLayerParam("LYIMAGE", index);
    if (!layer) return;
    char name[CDIBSnrLayer::kNameSize] = {};
    bool readError = false;
    // Parameter 2 is either an image name or the number of an image slot. Both forms end as a name
    // in the buffer, because SetImage takes a name.
    if (IsStringParam(2)) {
        // A name too long for the layer has been reported; the layer is left empty as for a name
        // that cannot be read.
        if (!NameParam("LYIMAGE", 2, name, sizeof name, readError) && !readError) return;
        // Of the two ways NameParam can fail, only a read error gets this far. Clearing the buffer
        // sends it down the same path as an empty slot; the other failure has already left the
        // handler without Next.
        if (readError) name[0] = '\0';
    } else {
        int32_t slot = 0;
        if (!IndexParam("LYIMAGE", 2, 0, kLastSlot, slot)) return;
        const CSaveData* game = Services().game;
        const CDIBImage* image = game ? game->imageSlot[slot].Get() : nullptr;
        // A slot holds an image, not its name, so the name is looked up in the sprite cache. With
        // no game state, image, cache or entry, the name stays empty and the layer loses its
        // image.
        const CSpriteCache::Entry* entry = image && Services().images ? Services().images->GetDataID(image) : nullptr;
        if (entry) std::snprintf(name, sizeof name, "%s", entry->GetName());
    }
    // An empty name (an empty slot) leaves the layer without an image.
    if (!layer->SetImage(name[0] ? name : nullptr)) ErrorRead("LYIMAGE", name, false);
    // Also reached after a failed read, so the plug-in is told the outcome in either case.
    ReportLayerImage(index, *layer);
    // True lets the next command run in the same frame, so a row of layer commands can build up
    // the back page in one go.
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYPOS()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYPOS");
    if (!CheckCount("LYPOS", mParams.Count() == 4)) return;
    int32_t index = 0, x = 0, y = 0, z = 0;
    CDIBSnrLayer* layer = BackLayerParam("LYPOS", index);
    // All the values are read before the layer is touched; one bad parameter leaves the old
    // position whole.
    if (!layer || !ValueParam("LYPOS", 2, x) || !ValueParam("LYPOS", 3, y) || !ValueParam("LYPOS", 4, z)) return;
    layer->SetPos(x, y, z);
    if (CDebugPlugin* plugin = LoadedPlugin(Services())) plugin->OnUpdateLayDrawPos(kBackPage, index, x, y, z);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYSIZE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYSIZE");
    if (!CheckCount("LYSIZE", mParams.Count() == 3)) return;
    int32_t index = 0, w = 0, h = 0;
    CDIBSnrLayer* layer = BackLayerParam("LYSIZE", index);
    if (!layer || !ValueParam("LYSIZE", 2, w) || !ValueParam("LYSIZE", 3, h)) return;
    layer->SetBaseSize(w, h);
    if (CDebugPlugin* plugin = LoadedPlugin(Services())) plugin->OnUpdateLayDrawSize(kBackPage, index, w, h);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYCOLOR()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYCOLOR");
    if (!CheckCount("LYCOLOR", mParams.Count() == 5)) return;
    int32_t index = 0, argb[4] = {};
    CDIBSnrLayer* layer = BackLayerParam("LYCOLOR", index);
    if (!layer) return;
    // Parameters 2 to 5 are alpha, red, green and blue, in that order.
    for (int i = 0; i < 4; ++i) {
        if (!ValueParam("LYCOLOR", 2 + i, argb[i])) return;
    }
    layer->SetColor(argb[0], argb[1], argb[2], argb[3]);
    if (CDebugPlugin* plugin = LoadedPlugin(Services())) {
        // The values as the script gave them, before the layer clamps them.
        const uint32_t color = static_cast<uint32_t>(argb[0]) << 24 | static_cast<uint32_t>(argb[1]) << 16 |
                               static_cast<uint32_t>(argb[2]) << 8 | static_cast<uint32_t>(argb[3]);
        // 255, 128, 0, 64 gives 0xFF800040. The parts are made unsigned before the shifts because
        // an alpha of 128 or more would reach the sign bit; the plug-in gets the same bits as a
        // signed number.
        plugin->OnUpdateLayColor(kBackPage, index, static_cast<int32_t>(color));
    }
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYBLEND()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYBLEND");
    if (!CheckCount("LYBLEND", mParams.Count() == 2)) return;
    int32_t index = 0, flag = 0;
    CDIBSnrLayer* layer = BackLayerParam("LYBLEND", index);
    if (!layer || !ValueParam("LYBLEND", 2, flag)) return;
    // Any value but 0 switches blending on, and the plug-in gets the same yes or no rather than
    // the script's number.
    layer->SetBlend(flag != 0);
    if (CDebugPlugin* plugin = LoadedPlugin(Services())) plugin->OnUpdateLayBlend(kBackPage, index, flag != 0);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYANTI()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYANTI");
    if (!CheckCount("LYANTI", mParams.Count() == 2)) return;
    int32_t index = 0, flag = 0;
    CDIBSnrLayer* layer = BackLayerParam("LYANTI", index);
    if (!layer || !ValueParam("LYANTI", 2, flag)) return;
    layer->SetAnti(flag != 0);
    if (CDebugPlugin* plugin = LoadedPlugin(Services())) plugin->OnUpdateLayAnti(kBackPage, index, flag != 0);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYACTION()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYACTION");
    if (!CheckCount("LYACTION", mParams.Count() == 2)) return;
    int32_t index = 0, action = 0;
    CDIBSnrLayer* layer = BackLayerParam("LYACTION", index);
    // -1 removes the layer's action.
    if (!layer || !IndexParam("LYACTION", 2, -1, kLastAction, action)) return;
    // Moves to the numbering from 1: script action 5 is stored as 6, and -1 becomes 0, no action.
    layer->SetAction(action + 1);
    // The plug-in gets the script's own number, so -1 tells it that the action was removed.
    if (CDebugPlugin* plugin = LoadedPlugin(Services())) plugin->OnUpdateLayActListNo(kBackPage, index, action);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYCAMSTATE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYCAMSTATE");
    if (!CheckCount("LYCAMSTATE", mParams.Count() == 5)) return;
    int32_t index = 0, camera = 0, billboard = 0, xy = 0, w = 0;
    CDIBSnrLayer* layer = BackLayerParam("LYCAMSTATE", index);
    if (!layer || !ValueParam("LYCAMSTATE", 2, camera) || !ValueParam("LYCAMSTATE", 3, billboard) ||
        !ValueParam("LYCAMSTATE", 4, xy) || !ValueParam("LYCAMSTATE", 5, w)) {
        return;
    }
    // The rates come in hundredths.
    const float xyRate = static_cast<float>(xy) * 0.01f;
    // 150 becomes 1.5.
    const float wRate = static_cast<float>(w) * 0.01f;
    layer->SetCameraState(camera != 0, billboard != 0, xyRate, wRate);
    // The layer takes the camera state in one call, but the plug-in has a separate call for each
    // of its four parts.
    if (CDebugPlugin* plugin = LoadedPlugin(Services())) {
        plugin->OnUpdateLayCamera(kBackPage, index, camera != 0);
        plugin->OnUpdateLayCamBill(kBackPage, index, billboard != 0);
        plugin->OnUpdateLayCamXYRate(kBackPage, index, xyRate);
        plugin->OnUpdateLayCamWRate(kBackPage, index, wRate);
    }
    Next(true);
}

// ---- The page transition and the camera ----

void CDIBSnrBaseScreen::MoveCmdOVERLAP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdOVERLAP");
    const int count = mParams.Count();
    if (!CheckCount("OVERLAP", count >= 1)) return;
    int32_t k = 0;
    if (!ValueParam("OVERLAP", 1, k)) return;
    // The first parameter selects the form, which tells how many parameters are allowed and which
    // of them is text. A negative maxCount means there is no upper limit.
    const SnrOverlapForm form = SnrOverlapFormOf(k);
    if (!CheckCount("OVERLAP", count >= form.minCount && (form.maxCount < 0 || count <= form.maxCount))) return;
    // A form without an upper limit has nothing read beyond its first parameter, whatever else the
    // script passes.
    const int used = form.maxCount < 0 ? 1 : count;
    int32_t values[6] = {};
    char text[kOverlapNameSize] = {};
    // The handler runs again in each frame it holds, and the parameters are read again each time.
    // A value is kept at its parameter number less one, so values[0] stays 0; k is passed on
    // separately.
    for (int number = 2; number <= used; ++number) {
        if (number == form.textNumber) {
            bool readError = false;
            if (!NameParam("OVERLAP", number, text, sizeof text, readError)) {
                // A name too long for the description is refused as one that cannot be read: no
                // transition, and the scenario goes on.
                if (readError) Next(false);
                return;
            }
        } else if (!ValueParam("OVERLAP", number, values[number - 1])) {
            return;
        }
    }
    CDIBOverlap* overlap = mpVVram->GetOverlap();
    // mStep carries the command from one frame to the next: 0 waits for the redraw, 1 starts the
    // transition, 2 waits for its end.
    if (mStep == 0) {
        // One frame first, so that the compositor redraws the changed back page.
        Hold(1);
        return;
    }
    if (mStep == 1) {
        // Built only in step 1, so the transition starts once, from the current page's image to
        // the back page's. Hold(2) then keeps later passes from starting it again.
        const OverlapParam param = SnrOverlapParamOf(k, values, count, text);
        overlap->InitEffect(mpVVram->GetImage(), mpVVram->GetBackImage(), param);
        Hold(2);
        return;
    }
    if (overlap->IsActive()) {
        Hold();
        return;
    }
    // False ends the frame's run here, so the commands after the transition wait for the next
    // frame.
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdCAMMOVE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdCAMMOVE");
    const int count = mParams.Count();
    // Two leading values, then four for each point. The division drops an incomplete point: 10
    // parameters give 2 points, and 12 give 2 as well, with the last two never read. 70 parameters
    // would give 17 points and are refused.
    const int points = (count - 2) / 4;
    // More points than the camera's path holds are refused.
    if (!CheckCount("CAMMOVE", count >= 6 && points <= kMaxCameraPoints)) return;
    int32_t values[2 + 4 * kMaxCameraPoints] = {};
    const int used = 2 + 4 * points;
    for (int number = 1; number <= used; ++number) {
        if (!ValueParam("CAMMOVE", number, values[number - 1])) return;
    }
    // A first value other than 0 moves the back page's camera, 0 the current page's. The choice is
    // made again on each pass, so the wait below asks the same camera that was started.
    CDIBCamera* camera = values[0] != 0 ? mpVVram->GetBackCamera() : mpVVram->GetCamera();
    if (mStep == 0) {
        // The order matters: the old path is cleared, the points are added, and only then does the
        // move start.
        camera->ResetMove();
        for (int i = 0; i < points; ++i) {
            // Point 0 starts at values[2], point 1 at values[6], which is parameter 7.
            const int32_t* point = values + 2 + 4 * i;
            camera->AddMove(static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2]),
                            static_cast<float>(point[3]));
        }
        // A negative time would be a wait of 49 days: it is a move that ends at once.
        camera->StartMove(values[1] > 0 ? static_cast<uint32_t>(values[1]) : 0);
        // From the next pass on, the setup above is skipped; running it again would restart the
        // move in each frame.
        mStep = 1;
        mContinue = 1;
        return;
    }
    if (camera->IsMoving()) {
        Hold();
        return;
    }
    Next(true);
}

// ---- Actions ----

void CDIBSnrBaseScreen::MoveCmdACTMAKE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdACTMAKE");
    const int count = mParams.Count();
    if (!CheckCount("ACTMAKE", count >= 2)) return;
    int32_t action = 0, kind = 0;
    if (!ActionNumberParam("ACTMAKE", 1, action) || !ValueParam("ACTMAKE", 2, kind)) return;
    // Tested before the parameter count, since a kind that does not exist has no count to be held
    // to.
    if (kind < 0 || kind > 4) {
        // A kind that does not exist makes nothing.
        Next(true);
        return;
    }
    if (!CheckCount("ACTMAKE", SnrActionCountOk(kind, count))) return;
    // Kind 1 has five fixed parameters and three for each scroll point, so two points make 11;
    // anything after the last counted point is not read. The other kinds have all their parameters
    // read.
    const int used = kind == 1 ? 5 + 3 * SnrScrollPoints(count) : count;
    // The loop below stores by parameter number without a bounds test of its own. It relies on
    // SnrActionCountOk and SnrScrollPoints to keep the number of parameters read within this size.
    int32_t values[5 + 3 * ActionParam::kMaxScrollPoints] = {};
    char sprite[ActionParam::kRainSpriteSize] = {};
    for (int number = 3; number <= used; ++number) {
        // The one text among the parameters: it goes to sprite, and values[6] stays 0.
        if (kind == 3 && number == 7) {
            bool readError = false;
            if (!NameParam("ACTMAKE", number, sprite, sizeof sprite, readError)) {
                // A drop image's name too long for its field: refused as one that cannot be read.
                if (readError) Next(true);
                return;
            }
        } else if (!ValueParam("ACTMAKE", number, values[number - 1])) {
            return;
        }
    }
    // Reached only when all the parameters have been read, so a faulty command leaves the action
    // as it was.
    mpVVram->GetAction(action + 1)->Setup(SnrActionParamOf(kind, values, count, sprite));
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdACTFREE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdACTFREE");
    if (!CheckCount("ACTFREE", mParams.Count() == 1)) return;
    int32_t action = 0;
    if (!ActionNumberParam("ACTFREE", 1, action)) return;
    const int32_t number = action + 1;
    CDIBSnrAction* target = mpVVram->GetAction(number);
    // An action that was never set up is passed over, and the command still counts as done.
    if (target->IsSetup()) {
        target->Release();
        for (int i = 0; i < CDIBSnrVVram::kLayers; ++i) {
            CDIBSnrLayer* layer = mpVVram->GetLayer(i);
            // Layers store the number counted from 1, so it is compared with number and not with
            // the script's action.
            if (layer->GetProp().action == number) layer->SetAction(0);
        }
        // The screen's action follows the same numbering; 0 is none and cannot match, as number is
        // at least 1.
        if (mpVVram->GetScreenAction() == static_cast<uint32_t>(number)) mpVVram->SetScreenAction(0);
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdACTPLAY()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdACTPLAY");
    const int count = mParams.Count();
    if (!CheckCount("ACTPLAY", count >= 1 && count <= 10)) return;
    int32_t actions[10] = {};
    // All the numbers are checked before the first action starts, so one bad number means that
    // none of them plays.
    for (int number = 1; number <= count; ++number) {
        if (!ActionNumberParam("ACTPLAY", number, actions[number - 1])) return;
    }
    for (int i = 0; i < count; ++i) {
        CDIBSnrAction* target = mpVVram->GetAction(actions[i] + 1);
        // Numbers without a set-up action are passed over without an error.
        if (target->IsSetup()) target->Play();
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdACTSTOP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdACTSTOP");
    const int count = mParams.Count();
    if (!CheckCount("ACTSTOP", count >= 1 && count <= 10)) return;
    int32_t actions[10] = {};
    // As in ACTPLAY, a bad number anywhere in the list stops nothing at all.
    for (int number = 1; number <= count; ++number) {
        if (!ActionNumberParam("ACTSTOP", number, actions[number - 1])) return;
    }
    for (int i = 0; i < count; ++i) {
        CDIBSnrAction* target = mpVVram->GetAction(actions[i] + 1);
        if (target->IsSetup()) target->Stop();
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdSCREENACT()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSCREENACT");
    if (!CheckCount("SCREENACT", mParams.Count() == 1)) return;
    int32_t action = 0;
    if (!ValueParam("SCREENACT", 1, action)) return;
    // Only the upper end is tested, because negative numbers are allowed here; that is why the
    // value is not read through IndexParam.
    if (action > kLastAction) {
        ErrorParam("SCREENACT", 1);
        return;
    }
    // A negative action is none.
    mpVVram->SetScreenAction(action < 0 ? 0 : static_cast<uint32_t>(action + 1));
    Next(false);
}

// ---- Movie images ----

namespace {

// The movie image of that name, taken from the image cache for the call of fn and handed back
// after it; nothing for a name that is no movie image.
template <typename Fn>
void WithMovie(CSpriteCache* cache, const char* name, Fn fn)
{
    // The reference lasts until this function returns, so fn must not keep the movie it is given.
    CImageRef ref = CImageRef::Read(cache, name);
    auto* sprite = dynamic_cast<CDIBSprite*>(ref.Get());
    // The class name over its first nine characters, in either case.
    if (!sprite || platform::CompareNoCase(std::string_view(sprite->GetClassName()).substr(0, 9), "CDIBMovie") != 0) {
        return;
    }
    // Both tests have to pass: the class name must begin with CDIBMovie, and the object must
    // really be a CMovieImage.
    if (auto* movie = dynamic_cast<CMovieImage*>(sprite)) fn(*movie);
}

}  // namespace

void CDIBSnrBaseScreen::MoveCmdMOVIEPAUSE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMOVIEPAUSE");
    if (!CheckCount("MOVIEPAUSE", mParams.Count() == 2)) return;
    char name[CSaveData::kNameSize];
    bool readError = false;
    int32_t flag = 0;
    // A name that cannot be read skips the command and the scenario goes on; any other failure
    // returns without Next.
    if (!NameParam("MOVIEPAUSE", 1, name, sizeof name, readError)) {
        if (readError) Next(false);
        return;
    }
    if (!ValueParam("MOVIEPAUSE", 2, flag)) return;
    // If the name is no movie image, the lambda is not called, no error is reported, and the
    // command ends as usual.
    WithMovie(Services().images, name, [flag](CMovieImage& movie) { movie.SetPause(flag != 0); });
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdMOVIERATE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMOVIERATE");
    if (!CheckCount("MOVIERATE", mParams.Count() == 2)) return;
    char name[CSaveData::kNameSize];
    bool readError = false;
    int32_t percent = 0;
    if (!NameParam("MOVIERATE", 1, name, sizeof name, readError)) {
        if (readError) Next(false);
        return;
    }
    if (!ValueParam("MOVIERATE", 2, percent)) return;
    // The script gives a percentage: 50 becomes a rate of 0.5, and 100 becomes 1.
    const float rate = static_cast<float>(percent) * 0.01f;
    WithMovie(Services().images, name, [rate](CMovieImage& movie) { movie.SetRate(rate); });
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdMOVIELOOP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMOVIELOOP");
    if (!CheckCount("MOVIELOOP", mParams.Count() == 2)) return;
    char name[CSaveData::kNameSize];
    bool readError = false;
    int32_t loops = 0;
    if (!NameParam("MOVIELOOP", 1, name, sizeof name, readError)) {
        if (readError) Next(false);
        return;
    }
    // The count is read before the movie is looked up, so a bad parameter leaves its playback
    // alone.
    if (!ValueParam("MOVIELOOP", 2, loops)) return;
    // Negative: for ever.
    WithMovie(Services().images, name, [loops](CMovieImage& movie) { movie.Play(loops); });
    Next(false);
}
