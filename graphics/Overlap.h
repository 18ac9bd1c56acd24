#pragma once
// Timed transitions from one picture to another. CDIBOverlap renders, frame by frame, the change
// from a picture (from) to a picture (to) into a target image; OverlapParam describes which of the
// fifteen kinds runs and with what. The screen stack, the scenario's page compositor and the title
// screen own one each. All pictures and the target are 800 x 600; the engine owns neither picture,
// and both must outlive the transition (until Release). Main thread only.
#include <cstdint>
#include <memory>
#include <variant>
#include "graphics/ImageRef.h"
#include "graphics/OverlapGeometricState.h"
#include "graphics/OverlapLensFilmState.h"
#include "graphics/OverlapWaterFireState.h"

class CDIBImage;
class CSpriteCache;
class IErrorReport;

// The kinds, by the number a description carries.
enum OverlapType : int32_t {
    kOverlapNone = 0,
    kOverlapBlt = 1,
    kOverlapFade = 2,
    kOverlapAlpha = 3,
    kOverlapWipe = 4,
    kOverlapRotate = 5,
    kOverlapLensFlare = 6,
    kOverlapTwist = 7,
    kOverlapBound = 8,
    kOverlapKacchin = 9,
    kOverlapGlass = 10,
    kOverlapFire = 11,
    kOverlapWater = 12,
    kOverlapFilm = 13,
    kOverlapRotDoor = 14,
    kOverlapBlur = 15,
};

// The fields of each kind after the type. Times are milliseconds; names are NUL-terminated image
// names of the image cache.
struct OverlapTimedParam {  // Blt, Fade, Fire, Water
    int32_t duration;
};
struct OverlapModeParam {  // Rotate, Twist, Kacchin, Glass, RotDoor, Blur
    int32_t duration;
    int32_t mode;
};
struct OverlapAlphaParam {
    int32_t duration;
    int32_t mode;  // 0 two-stage cross-fade, 1 hard edge, 2 soft edge
    char rule[256];
    int32_t vague;  // width of the soft edge, 0..255
};
struct OverlapWipeParam {
    int32_t duration;
    int32_t mode;  // 0 growing, 1 shrinking
    char mask[256];
};
struct OverlapLensFlareParam {
    int32_t duration;
    char sprite[256];
    int32_t start;
    int32_t end;
    int32_t mode;
};
struct OverlapBoundParam {
    int32_t duration;
    int32_t mode;
    int32_t count;
    int32_t dx;
    int32_t dy;
};
// Film has no duration of its own: it lasts fadeIn + hold + fadeOut.
struct OverlapFilmParam {
    char overlay[256];
    char scratch[256];
    int32_t fadeIn;
    int32_t hold;
    int32_t fadeOut;
};

// A transition description: the type (OverlapType; 0 = none) and the fields of that kind, all
// kinds sharing one space. Every kind but Film begins with its duration, so timed.duration reads
// the duration of any of them. A new description is all zero.
struct OverlapParam {
    OverlapParam() : type(0), film{} {}

    int32_t type;
    union {
        OverlapFilmParam film;  // the longest list, so that zeroing it zeroes the whole space
        OverlapTimedParam timed;
        OverlapModeParam moded;
        OverlapAlphaParam alpha;
        OverlapWipeParam wipe;
        OverlapLensFlareParam lensFlare;
        OverlapBoundParam bound;
    };
};

class CDIBOverlap {
public:
    // Rule images, masks and sprites come from `cache`, and an image that cannot be had is
    // reported to `errors` (neither owned). Without a cache no named image can be had; without an
    // error report nothing is shown.
    explicit CDIBOverlap(CSpriteCache* cache = nullptr, IErrorReport* errors = nullptr);
    CDIBOverlap(const CDIBOverlap&) = delete;
    CDIBOverlap& operator=(const CDIBOverlap&) = delete;
    virtual ~CDIBOverlap();

    // Ends the running kind: gives back to the image cache what it took and deletes what it made;
    // the type becomes 0. The active flag and the times stay (Move clears active itself).
    virtual void Release();

    // Starts the kind the description names with its fields; a type outside 1..15 starts nothing.
    // Owners start a transition only once the previous one has ended. A duration below 1 counts
    // as 1.
    void InitEffect(CDIBImage* from, CDIBImage* to, const OverlapParam& param);

    // The starts of the kinds, one each.
    void InitBlt(CDIBImage* from, CDIBImage* to, int32_t duration);
    void InitFade(CDIBImage* from, CDIBImage* to, int32_t duration);
    // A rule image that cannot be read, or is smaller than the pictures, is reported with the read
    // error box; the transition then runs its duration and draws nothing.
    void InitAlpha(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode, const char* rule, int32_t vague);
    // A mask that cannot be read, or is smaller than the pictures, is reported as the rule image
    // is; the transition then shows the new picture at once, as Blt does.
    void InitWipe(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode, const char* mask);
    void InitRotate(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode);
    void InitLensFlare(CDIBImage* from, CDIBImage* to, int32_t duration, const char* sprite, int32_t start, int32_t end,
                       int32_t mode);
    void InitTwist(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode);
    void InitBound(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode, int32_t count, int32_t dx,
                   int32_t dy);
    void InitKacchin(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode);
    void InitGlass(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode);
    void InitFire(CDIBImage* from, CDIBImage* to, int32_t duration);
    void InitWater(CDIBImage* from, CDIBImage* to, int32_t duration);
    void InitFilm(CDIBImage* from, CDIBImage* to, const char* overlay, const char* scratch, int32_t fadeIn,
                  int32_t hold, int32_t fadeOut);
    void InitRotDoor(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode);
    void InitBlur(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode);

    // Advances the running transition by the frame tick. The Move that brings elapsed to the
    // duration leaves it running, so that its end state is drawn once; the next Move releases the
    // kind and clears the active flag. With skip set, elapsed jumps to the duration.
    void Move(int32_t ms);
    // Renders the current state into the target; nothing while inactive.
    void Draw(CDIBImage* target);

    bool IsActive() const { return m_active; }
    // Owners set it to end the transition early (it ends within two Moves).
    void SetSkip(bool skip) { m_skip = skip; }
    bool GetSkip() const { return m_skip; }
    int32_t GetType() const { return m_type; }
    int32_t GetElapsed() const { return m_elapsed; }
    int32_t GetDuration() const { return m_duration; }
    // True while a kind holds state: cache images, work images, precomputed values.
    bool HasEffect() const { return m_effect.index() != 0; }

private:
    // What each kind keeps while it runs. Images from the cache are references to give back;
    // unique_ptr members are the kind's own work images.
    struct BltEffect {};
    struct FadeEffect {};
    struct AlphaEffect {
        int32_t mode = 0;
        CImageRef rule;  // empty: unreadable, nothing drawn
        int32_t vague = 0;
        std::unique_ptr<CDIBImage> middle;  // mode 0: the picture half-way, made at the start
    };
    struct WipeEffect {
        int32_t mode = 0;
        CImageRef mask;  // empty: unreadable, drawn as Blt
    };
    using RotateEffect = OverlapRotateEffect;
    using LensFlareEffect = OverlapLensFlareEffect;
    using TwistEffect = OverlapTwistEffect;
    using BoundEffect = OverlapBoundEffect;
    using KacchinEffect = OverlapKacchinEffect;
    using GlassEffect = OverlapGlassEffect;
    using FireEffect = OverlapFireEffect;
    using WaterEffect = OverlapWaterEffect;
    using FilmEffect = OverlapFilmEffect;
    using RotDoorEffect = OverlapRotDoorEffect;
    using BlurEffect = OverlapBlurEffect;
    // The alternative's index is the type; index 0 is the empty state of no kind.
    using Effect = std::variant<std::monostate, BltEffect, FadeEffect, AlphaEffect, WipeEffect, RotateEffect,
                                LensFlareEffect, TwistEffect, BoundEffect, KacchinEffect, GlassEffect, FireEffect,
                                WaterEffect, FilmEffect, RotDoorEffect, BlurEffect>;

    // The common part of every start: pictures, type, times, flags.
    void Start(CDIBImage* from, CDIBImage* to, int32_t type, int32_t duration);
    // An image of the cache by name; empty when it cannot be read.
    CImageRef TakeImage(const char* name);
    // The rule image or mask `name` for the pictures: the error box and an empty reference when it
    // cannot be read or does not cover the pictures.
    CImageRef TakePictureSizedImage(const char* name);

    void DrawBlt(CDIBImage* target);
    void DrawFade(CDIBImage* target);
    void DrawAlpha(CDIBImage* target);
    void DrawAlpha00(CDIBImage* target);
    void DrawAlpha01(CDIBImage* target);
    void DrawAlpha02(CDIBImage* target);
    void DrawWipe(CDIBImage* target);
    void DrawWipe00(CDIBImage* target);
    void DrawWipe01(CDIBImage* target);
    void DrawRotate(CDIBImage* target);
    void DrawLensFlare(CDIBImage* target);
    void DrawTwist(CDIBImage* target);
    void DrawBound(CDIBImage* target);
    void DrawKacchin(CDIBImage* target);
    void DrawGlass(CDIBImage* target);
    void DrawFire(CDIBImage* target);
    void DrawWater(CDIBImage* target);
    void DrawFilm(CDIBImage* target);
    void DrawRotDoor(CDIBImage* target);
    void DrawBlur(CDIBImage* target);

    // The per-frame steps of the kinds that have one, run by Move after elapsed has advanced.
    void MoveGlass(int32_t ms);
    void MoveFire(int32_t ms);
    void MoveWater(int32_t ms);
    void MoveFilm(int32_t ms);
    void MoveRotDoor(int32_t ms);
    void MoveBlur(int32_t ms);

    void ReleaseBlt();
    void ReleaseFade();
    void ReleaseAlpha();
    void ReleaseWipe();
    void ReleaseRotate();
    void ReleaseLensFlare();
    void ReleaseTwist();
    void ReleaseBound();
    void ReleaseKacchin();
    void ReleaseGlass();
    void ReleaseFire();
    void ReleaseWater();
    void ReleaseFilm();
    void ReleaseRotDoor();
    void ReleaseBlur();

    // The wipe through the mask scaled to dw x dh about the target's centre: where the scaled
    // mask's blue byte is non-zero the target shows `inside`, elsewhere `outside`.
    void DrawWipeScaled(CDIBImage* target, int32_t dw, int32_t dh, const CDIBImage* inside, const CDIBImage* outside);

    bool m_active = false;
    CDIBImage* m_from = nullptr;
    CDIBImage* m_to = nullptr;
    int32_t m_type = 0;
    int32_t m_elapsed = 0;
    int32_t m_duration = 0;
    bool m_skip = false;
    Effect m_effect;
    CSpriteCache* m_cache;
    IErrorReport* m_errors;
};
