#pragma once
// The passive image control (control type 100): one cell of the parts sprite, always blended.
// It keeps no state of its own. The mouse neither focuses nor decides it; the keyboard can (its
// key handlers are the base's, so a jump table may lead the focus onto it and Enter decides it).
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "graphics/DIBVertex.h"
#include "screens/DIBBaseCtrl.h"

class CDIBImage;

class CDIBImageCtrl : public CDIBBaseCtrl {
public:
    static constexpr size_t kSaveBytes = kBaseSaveBytes + 4;

    explicit CDIBImageCtrl(CBaseGame* owner);
    ~CDIBImageCtrl() override;

    // The common part; type 100; the cell from the record's image part, which must lie inside
    // the parts sprite (otherwise the read-error box and false).
    bool Initialize(const DIBCTRLINFO* info) override;
    uint8_t* Save(uint8_t* dst, size_t capacity) override;
    const uint8_t* Load(const uint8_t* src, size_t length) override;
    void UpdateVertex() override;
    void UpdateRGN(CDIBImage* image) override;
    void Draw(CDIBImage* target, bool force) override;
    void Blt(CDIBImage* target) override;
    // Nothing while input is disabled.
    void OnLockInput() override;
    // The mouse handlers do nothing and answer false.
    bool OnMouseLBtnDown() override;
    bool OnMouseLBtnUp() override;
    bool OnMouseMove() override;
    bool GetDrawRect(platform::Rect* rect) override;

    // Diagnostics and tests.
    const DIBVERTEX& GetVertex() const { return mVertex; }

private:
    int32_t mCell = 0;
    DIBVERTEX mVertex = {};
};
