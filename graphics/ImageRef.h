#pragma once
// One reference to an image of the image cache, as a move-only handle: the reference goes back to
// the cache when the handle is reset, assigned over or destroyed. A reference to an image made in
// memory and registered with AddImage goes back with FreeMade, so the image leaves the cache with
// its last reference; any other goes back with Free. T is the image class the holder uses
// (CDIBImage, or CDIBSprite for what must have cells). The cache must outlive its handles.
// Main thread only.
#include <utility>

#include "base/ExecLog.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/SpriteCache.h"

template <class T>
class TImageRef {
public:
    TImageRef() = default;
    // Takes over one reference to image, which cache handed out (made: registered with AddImage).
    TImageRef(CSpriteCache* cache, T* image, bool made = false) : mCache(cache), mImage(image), mMade(made) {}
    TImageRef(TImageRef&& other) noexcept
        : mCache(other.mCache), mImage(std::exchange(other.mImage, nullptr)), mMade(other.mMade)
    {
    }
    TImageRef& operator=(TImageRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            mCache = other.mCache;
            mImage = std::exchange(other.mImage, nullptr);
            mMade = other.mMade;
        }
        return *this;
    }
    TImageRef(const TImageRef&) = delete;
    TImageRef& operator=(const TImageRef&) = delete;
    ~TImageRef() { Reset(); }

    // The image of name with one reference more; empty when the cache cannot have it, or when it is
    // no T (its reference then goes back at once).
    static TImageRef Read(CSpriteCache* cache, const char* name)
    {
        AddExecLog("TImageRef::Read");
        CDIBImage* image = cache != nullptr && name != nullptr ? cache->Read(name) : nullptr;
        T* typed = dynamic_cast<T*>(image);
        if (image != nullptr && typed == nullptr) cache->Free(image);
        return typed != nullptr ? TImageRef(cache, typed) : TImageRef();
    }

    // Gives the reference back; the handle is empty afterwards.
    void Reset()
    {
        AddExecLog("TImageRef::Reset");
        T* image = std::exchange(mImage, nullptr);
        if (image == nullptr || mCache == nullptr) return;
        if (mMade) {
            mCache->FreeMade(image);
        } else {
            mCache->Free(image);
        }
    }

    T* Get() const { return mImage; }
    T* operator->() const { return mImage; }
    explicit operator bool() const { return mImage != nullptr; }

private:
    CSpriteCache* mCache = nullptr;
    T* mImage = nullptr;
    bool mMade = false;
};

using CImageRef = TImageRef<CDIBImage>;
using CSpriteRef = TImageRef<CDIBSprite>;
