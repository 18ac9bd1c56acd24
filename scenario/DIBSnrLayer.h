#pragma once
// One of the sixteen layers of a page of the layer compositor (CDIBSnrVVram): at most one image
// from the image cache, and the properties that say where and how it is drawn into its page. The
// picture and layer commands edit the layers of the back page through the setters; the compositor
// moves every layer once a frame, redraws a page from its layers when one of them changed, resets
// the layers of the page that goes to the back after a page flip, and saves and loads them with a
// game.
//
// The setters check nothing but the colour's range and the action number. A layer names its
// action by number in the compositor's action table (given at construction) and hands its drawing
// to it. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/LittleEndian.h"
#include "scenario/DIBSnrAction.h"
#include "scenario/SnrLayerProp.h"

class CDIBCamera;
class CDIBImage;
class CMovieImage;
struct VVramServices;

class CDIBSnrLayer {
public:
    // The image name field of the save record: at most 63 bytes and the NUL.
    static constexpr size_t kNameSize = 64;
    // The save record without and with the movie fields (a movie's rate and pause).
    static constexpr size_t kSaveSize = 105;
    static constexpr size_t kMovieSaveSize = 110;
    static constexpr int32_t kMaxAction = 256;

    // A save record as read, before anything is applied.
    struct Record {
        uint8_t dirty = 0;
        char name[kNameSize] = {};
        bool movie = false;  // the name is a movie name, so the movie fields were there
        float rate = 0.0f;
        uint8_t paused = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
        int32_t baseWidth = 0;
        int32_t baseHeight = 0;
        uint32_t color = 0;
        uint8_t blend = 0;
        uint8_t anti = 0;
        int32_t action = 0;
        uint8_t camera = 0;
        uint8_t billboard = 0;
        float xyRate = 0.0f;
        float wRate = 0.0f;
    };

    // Every property 0 (not yet the defaults). services gives the image cache, the frame tick and
    // the error box; actions is the compositor's table. Both outlive the layer.
    CDIBSnrLayer(const VVramServices* services, const SnrActionTable* actions);
    CDIBSnrLayer(const CDIBSnrLayer&) = delete;
    CDIBSnrLayer& operator=(const CDIBSnrLayer&) = delete;
    virtual ~CDIBSnrLayer();

    // Release, then the default properties. True.
    virtual bool Initialize();
    // Gives the image back to the cache; the other properties stay.
    virtual void Release();
    // Writes the record: dirty, the image name field (64 bytes), the movie's rate and pause when
    // the name is a movie name, then x, y, z, baseWidth, baseHeight, color, blend, anti, action,
    // camera, billboard, xyRate, wRate. False when it does not fit.
    virtual bool Save(CLittleEndianWriter& out) const;
    // ReadRecord, then ApplyRecord; false (nothing changed) for a damaged record.
    virtual bool Load(CLittleEndianReader& in);
    // Gives the image back, then every property its default (dirty becomes 0).
    virtual void SetDefaultProp();
    // Once a frame, after the compositor has read IsUpdate: a movie advances by the frame tick and
    // keeps the layer dirty; else the layer is dirty while its action reports an update; else clean.
    virtual void Move();
    // Draws the layer into target (a page) through camera (may be null); nothing without an image.
    virtual void Draw(CDIBImage* target, CDIBCamera* camera);
    // Gives the current image back, then: with no name (null) marks the layer dirty and answers
    // true; else reads the name through the cache and, when it yields an image a quad can draw
    // (sides of 1 to 32767), keeps it, marks the layer dirty and answers true; else answers false
    // with the layer empty and dirty as it was. The caller reports the failure.
    virtual bool SetImage(const char* name);
    virtual void SetPos(int32_t x, int32_t y, int32_t z);
    virtual void SetBaseSize(int32_t width, int32_t height);
    // Each of a, r, g, b clamped to 0..255.
    virtual void SetColor(int32_t a, int32_t r, int32_t g, int32_t b);
    virtual void SetBlend(bool on);
    virtual void SetAnti(bool on);
    // 0 for none, or an action number 1..256; a number outside that range names no action and
    // leaves the layer without one.
    virtual void SetAction(int32_t number);
    virtual void SetCameraState(bool camera, bool billboard, float xyRate, float wRate);
    virtual const SnrLayerProp& GetProp() const;
    virtual bool IsUpdate() const;

    // Reads one record and checks it: the name's terminator, the action number (0..256) and that
    // the rates are numbers. False for a record that is short or damaged.
    static bool ReadRecord(CLittleEndianReader& in, Record* out);
    // Makes the layer what the record says: the image is taken from the cache by name (one that
    // cannot be had leaves the layer empty and shows the read error), a movie gets its rate and
    // then its pause. Expects a layer without an image; draws nothing.
    void ApplyRecord(const Record& record);
    // The bytes Save writes.
    size_t SaveSize() const;

    // The name the image was read under; "" without an image.
    const char* GetImageName() const { return mName.c_str(); }
    // The layer's image as a movie; null when it shows none.
    CMovieImage* GetMovie() const;

private:
    // The action the layer names, null for none.
    CDIBSnrAction* FindAction() const;
    // The name field as saved: the name cut to 63 bytes, zero-padded.
    void NameField(char out[kNameSize]) const;

    const VVramServices* mServices;
    const SnrActionTable* mActions;
    SnrLayerProp mProp;
    std::string mName;
};
