// The transition kinds: the lens-flare and blur kinds and the old-film kind.
#include <algorithm>
#include <cstdint>

#include "frame/ExecLog.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"

void CDIBOverlap::InitLensFlare(CDIBImage* from, CDIBImage* to, int32_t duration, const char* sprite,
                                int32_t start, int32_t end, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitLensFlare");
    Start(from, to, kOverlapLensFlare, duration);
    LensFlareEffect& e = m_effect.emplace<LensFlareEffect>();
    e.sprite = TakeImage(sprite);
    e.start = start;
    e.end = end;
    e.mode = mode;
}

void CDIBOverlap::InitFilm(CDIBImage* from, CDIBImage* to, const char* overlay, const char* scratch,
                           int32_t fadeIn, int32_t hold, int32_t fadeOut)
{
    AddExecLog("CDIBOverlap::InitFilm");
    // The three times summed in 64 bits: the sum of scenario values must not wrap.
    const int64_t duration = int64_t{fadeIn} + hold + fadeOut;
    Start(from, to, kOverlapFilm, static_cast<int32_t>(std::clamp<int64_t>(duration, 1, INT32_MAX)));
    FilmEffect& e = m_effect.emplace<FilmEffect>();
    // Empty names leave the film without that sprite.
    if (overlay != nullptr && overlay[0] != '\0') {
        e.overlay = TakeImage(overlay);
    }
    if (scratch != nullptr && scratch[0] != '\0') {
        e.scratch = TakeImage(scratch);
    }
    e.fadeIn = fadeIn;
    e.hold = hold;
    e.fadeOut = fadeOut;
}

void CDIBOverlap::InitBlur(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitBlur");
    Start(from, to, kOverlapBlur, duration);
    m_effect.emplace<BlurEffect>().mode = mode;
}

void CDIBOverlap::DrawLensFlare(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawLensFlare");
    DrawBlt(target);
}

void CDIBOverlap::DrawFilm(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawFilm");
    DrawBlt(target);
}

void CDIBOverlap::DrawBlur(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawBlur");
    DrawBlt(target);
}

void CDIBOverlap::MoveFilm(int32_t)
{
    AddExecLog("CDIBOverlap::MoveFilm");
}

void CDIBOverlap::MoveBlur(int32_t)
{
    AddExecLog("CDIBOverlap::MoveBlur");
}

void CDIBOverlap::ReleaseBlur() { AddExecLog("CDIBOverlap::ReleaseBlur"); }

void CDIBOverlap::ReleaseLensFlare()
{
    AddExecLog("CDIBOverlap::ReleaseLensFlare");
    if (auto* e = std::get_if<LensFlareEffect>(&m_effect)) {
        GiveBack(e->sprite);
    }
}

void CDIBOverlap::ReleaseFilm()
{
    AddExecLog("CDIBOverlap::ReleaseFilm");
    if (auto* e = std::get_if<FilmEffect>(&m_effect)) {
        GiveBack(e->overlay);
        GiveBack(e->scratch);
    }
}
