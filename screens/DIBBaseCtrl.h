#pragma once
// The base of every control a screen or window shows (buttons, check boxes, sliders, images).
// A control belongs to one owner (CBaseGame), which makes it with MakeControl from a DIBCTRLINFO,
// keeps it in its list through SetNext/GetNext, moves it, collects its dirty areas, draws it and
// deletes it. A control draws cells of one shared parts sprite from the image cache, takes the
// keyboard focus, follows the mouse through a hit map or its quad, and calls its owner only to
// lock its input between a press and its release and to ask for a focus change. It reaches the
// screen services (image cache, input, back buffer, sounds, error boxes) through its owner.
//
// The frame of a control: the owner's Move calls Move on every control (input handling), then the
// owner's UpdateForcus applies the one pending focus request, then the screen's Update collects
// the dirty areas (UpdateRGN) and draws (Draw). A decision (Enter released on the control, or the
// left button released over it) sets the decided flag; the next Move turns it into the clicked
// flag, which holds for that one frame, and the screen polls IsClicked after its base Move.
//
// The focus operations and the input handlers answer whether they acted; the classes build on
// that answer (a class's handler runs the base handler and changes its state cell only when the
// base acted). Main thread only.
#include <cstddef>
#include <cstdint>

#include "graphics/DIBVertex.h"
#include "graphics/ImageRef.h"
#include "platform/Geometry.h"
#include "screens/BaseGame.h"
#include "screens/DIBCtrlInfo.h"

class CDIBImage;
class CDIBSprite;
class CInput;
struct ScreenServices;

// Control types: the value of GetType and the first argument of MakeControl.
enum DIBCtrlType : int32_t {
    DIBCTRL_BUTTON = 1,
    DIBCTRL_CHECK = 2,
    DIBCTRL_SCROLL = 3,
    DIBCTRL_IMAGE = 100,
};

// Jump directions, the column of the jump table.
enum DIBJumpDir : int32_t {
    DIBJUMP_UP = 0,
    DIBJUMP_DOWN = 1,
    DIBJUMP_LEFT = 2,
    DIBJUMP_RIGHT = 3,
    DIBJUMP_TAB = 4,
};

class CDIBBaseCtrl {
public:
    // Bytes that CDIBBaseCtrl::Save writes; each class appends its own.
    static constexpr size_t kBaseSaveBytes = 1 + 4 + 1 + 256 + 256 + 4 * 3 + 3 + 4 * 2 + 4 + 2 + 4 +
                                             DIBCTRLINFO::kJumpRowMax * DIBCTRLINFO::kJumpDirs * 4 + 3;

    // owner: the screen or window; not owned, never null. Every other field starts at 0.
    explicit CDIBBaseCtrl(CBaseGame* owner);
    CDIBBaseCtrl(const CDIBBaseCtrl&) = delete;
    CDIBBaseCtrl& operator=(const CDIBBaseCtrl&) = delete;
    // Gives the parts sprite back.
    virtual ~CDIBBaseCtrl();

    // The common part of every class's Initialize: Release, the parts sprite read from the image
    // cache, the record's fields copied; type 0, no focus, not clicked, input enabled. A parts
    // sprite that cannot be read shows the read-error box and answers false. The classes override
    // it, run it first and then set their type, cells and state.
    virtual bool Initialize(const DIBCTRLINFO* info);
    // Gives the parts sprite back to the image cache.
    virtual void Release();
    // Writes the control's state, field by field, into dst (room for capacity bytes) and returns
    // the position after it; null, with nothing written, when the class's kSaveBytes do not fit.
    // Load reads the same fields back from length bytes (and the parts sprite by its name) and
    // returns the position after them; null, with nothing changed, when the record is cut short or
    // holds a state the control cannot have.
    virtual uint8_t* Save(uint8_t* dst, size_t capacity);
    virtual const uint8_t* Load(const uint8_t* src, size_t length);
    // The cursor of the last poll lies on the control: its hit map's region there, or -1, equals
    // the hit number. In the base without a hit map the region is -1.
    virtual bool IsHit();
    // Recomputes the draw quads from state and position; nothing in the base.
    virtual void UpdateVertex();
    // The owner's list link.
    virtual void SetNext(CDIBBaseCtrl* next) { mpNext = next; }
    // Gives the old parts sprite back and reads the named one; false, with no sprite left, when
    // it cannot be read (the control must then not be shown until it has one).
    virtual bool SetParts(const char* name);
    // Takes the hit-map name; true when the DATA source has that member.
    virtual bool SetHitFName(const char* name);
    virtual void SetShow(bool show);
    // A change of the value releases the owner's input lock when the control has the focus. Dirty
    // in every case.
    virtual void SetEnable(bool enable);
    virtual void SetPos(int32_t x, int32_t y);
    virtual void SetColor(uint32_t color);
    virtual void SetEnterSE(bool on) { mEnterSE = on; }
    virtual void SetOncurSE(bool on) { mOncurSE = on; }
    // The first target of the direction (DIBJumpDir), row by row, that names a shown control
    // (enabled or not); -1 when no row does.
    virtual int32_t GetJumpToCtrlID(int32_t direction);
    // While clear, Move only calls OnLockInput.
    virtual void SetInputEnable(bool enable) { mInputEnable = enable; }

    // Once a frame, from the owner's Move in list order: the clicked flag, then input by the
    // input mode. While the owner's input is locked only the focused control sees input.
    virtual void Move();
    // Adds the area the control covered when last computed and the area it covers now to the
    // image's dirty region, or to the back buffer's marks when image is null (then also when
    // clean). A clean control adds nothing to an image. Nothing in the base.
    virtual void UpdateRGN(CDIBImage* image);
    // Draws into target when dirty or when force is set, and clears the dirty flag; the base only
    // clears it.
    virtual void Draw(CDIBImage* target, bool force);
    // Draws the control whole into target when shown, dirty or not; nothing in the base.
    virtual void Blt(CDIBImage* target);

    // Takes the focus (cursor sound unless the control decided in this frame). False when it
    // already has it or while the owner's input is locked.
    virtual bool OnGetForcus();
    // Drops the focus. False when it has none or while the owner's input is locked.
    virtual bool OnKillForcus();

    virtual CBaseGame* GetParent() { return mpParent; }
    virtual CDIBBaseCtrl* GetNext() { return mpNext; }
    virtual bool IsUpdate() { return mUpdate != 0; }
    virtual void SetUpdate(bool update) { mUpdate = update; }
    virtual int32_t GetType() { return mType; }
    virtual int32_t GetID() { return mID; }
    virtual int32_t GetHitNo() { return mHitNo; }
    virtual bool IsForcus() { return mForcus != 0; }
    virtual bool IsShow() { return mShow != 0; }
    virtual bool IsEnable() { return mEnable != 0; }
    virtual const platform::Point* GetPos() { return &mPos; }
    virtual bool IsEnterSE() { return mEnterSE != 0; }
    virtual bool IsOncurSE() { return mOncurSE != 0; }
    // One entry of the jump table; -1 for a row or direction outside the table.
    virtual int32_t GetJumpID(int32_t row, int32_t direction)
    {
        const bool inside = row >= 0 && row < DIBCTRLINFO::kJumpRowMax && direction >= 0 &&
                            direction < DIBCTRLINFO::kJumpDirs;
        return inside ? mJumpTbl[row][direction] : -1;
    }
    // Decided in the previous frame: true for exactly one Move (sliders: also a value change).
    virtual bool IsClicked() { return mClicked != 0; }

    // Each frame while input is disabled; nothing in the base.
    virtual void OnLockInput();
    // The first handler whose key (or mouse) event holds in this poll; false when none holds.
    virtual bool OnKeyInput();
    virtual bool OnMouseInput();
    // Releases the owner's lock when set and drops the focus; true.
    virtual bool OnChangeInputType();
    virtual bool OnKeyEnterDown();
    virtual bool OnKeyEnterUp();
    // The arrows and Tab move the focus along the jump table (by request to the owner).
    virtual bool OnKeyUpBtn();
    virtual bool OnKeyDownBtn();
    virtual bool OnKeyLeftBtn();
    virtual bool OnKeyRightBtn();
    virtual bool OnKeyTabBtn();
    virtual bool OnMouseLBtnDown();
    virtual bool OnMouseLBtnUp();
    virtual bool OnMouseMove();

    // The box holding every pixel the control draws where it stands now, right and bottom
    // exclusive. False when it draws nothing. The owner redraws a control whose box meets an area
    // it erased.
    virtual bool GetDrawRect(platform::Rect* rect);

    // The owner's screen services.
    ScreenServices& Services() const;

protected:
    CInput* Input() const;
    // Plays system sound index (0 cancel, 1 decide, 2 cursor).
    void PlaySE(int index);
    // Shows "読み込みエラー\nOBJECT:%s\nFILE:%s".
    void ErrorRead(const char* object, const char* file);
    // The cell is one of sprite's. Its rectangle may reach outside the picture (parts sheets of the
    // game data have such cells): drawing it draws the part inside.
    static bool CellExists(const CDIBSprite* sprite, int32_t cell);
    // Every one of count cells is in the parts sprite; otherwise the read-error box with object and
    // the parts name, and false.
    bool CheckCells(const int32_t* cells, int count, const char* object);
    // The cursor lies inside quad, points on its edges included.
    static bool InQuad(const DIBVERTEX& quad, int32_t px, int32_t py);
    // The bounding box of the quad's corners, right and bottom exclusive.
    static platform::Rect QuadBox(const DIBVERTEX& quad);
    // Adds the quad's bounding box to image's dirty region, or to the back buffer's marks when
    // image is null.
    void AddDirty(CDIBImage* image, const DIBVERTEX& quad);
    // IsHit of the classes that are hit through a quad when they have no hit map.
    bool IsHitQuad(const DIBVERTEX& quad);
    // The decide sound: cancel or decide, when the enter sound is on.
    void PlayEnterSE();
    // The left button is held in this poll.
    bool LButtonDown();
    // Shared handler of the arrows and Tab.
    bool JumpFocus(int32_t direction);

    CBaseGame* mpParent = nullptr;
    CDIBBaseCtrl* mpNext = nullptr;
    uint8_t mUpdate = 0;   // must be drawn again; set by every change, cleared by Draw
    uint8_t mDecided = 0;  // decided in this frame; the next Move makes it the clicked flag
    CSpriteRef mParts;     // one reference held in the image cache
    char mHitFName[256] = {};
    int32_t mType = 0;
    int32_t mID = 0;
    int32_t mHitNo = 0;
    uint8_t mForcus = 0;
    uint8_t mShow = 0;
    uint8_t mEnable = 0;
    platform::Point mPos;
    uint32_t mColor = 0;
    uint8_t mEnterSE = 0;
    uint8_t mOncurSE = 0;  // cursor sound on taking the focus
    int32_t mJumpRows = 0;
    int32_t mJumpTbl[DIBCTRLINFO::kJumpRowMax][DIBCTRLINFO::kJumpDirs] = {};
    uint8_t mClicked = 0;
    uint8_t mInputEnable = 0;
    uint8_t mCancelSE = 0;
    int32_t mLastInputMode = 0;  // the input mode Move saw last

private:
    // Reads the parts sprite of name from the image cache into mParts; false when it cannot.
    bool ReadParts(const char* name);
};
