// The message window's backlog: a ring of 100 pages of what was typed, of which the last 99 can
// be paged through; the page being typed is collected until a page wait or a clear stores it.
#include <algorithm>
#include <cstring>

#include "base/ExecLog.h"
#include "base/Input.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBMesWnd.h"
#include "screens/ScreenServices.h"

namespace {

// Backlog text is darker than it was typed: red, green and blue lowered by 64, alpha kept.
uint32_t Darken(uint32_t c)
{
    uint32_t out = c & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t v = c >> shift & 0xFFu;
        out |= (v > 64 ? v - 64 : 0) << shift;
    }
    return out;
}

const KeyTblEntry kNextPageKeys[] = {
    {platform::key::LButton, KEYTEST_PRESSED}, {platform::key::Return, KEYTEST_PRESSED}, {0, 0}};

}  // namespace

void CDIBMesWnd::PushBLBuffer(int32_t index, int32_t count)
{
    AddExecLog("CDIBMesWnd::PushBLBuffer");
    if (!mCapture || !mpCollected) return;
    BackLogPage& page = *mpCollected;
    // A page that collects more than a backlog page holds keeps its first characters.
    for (int32_t i = index; i < index + count && i < kRecordCount && page.count < kBackLogRecords; ++i) {
        const MesCharInfo& r = mpRecords[static_cast<size_t>(i)];
        if (r.type != MESREC_GLYPH) continue;
        MesCharInfo& kept = page.records[page.count++];
        kept = r;
        kept.colour = Darken(r.colour);
        kept.shadowColour = Darken(r.shadowColour);
    }
    std::memcpy(page.voice, mVoice, sizeof page.voice);
    page.name = mCurName;
}

void CDIBMesWnd::AddBLBuffer()
{
    AddExecLog("CDIBMesWnd::AddBLBuffer");
    if (!mpCollected || !mpRing || mpCollected->count == 0) return;
    BackLogPage& slot = mpRing[static_cast<size_t>(mWrite)];
    // The page keeps its length: a short page in a slot that held a longer one draws only itself.
    std::memcpy(slot.records, mpCollected->records, sizeof(MesCharInfo) * static_cast<size_t>(mpCollected->count));
    slot.count = mpCollected->count;
    std::memcpy(slot.voice, mpCollected->voice, sizeof slot.voice);
    slot.name = mpCollected->name;
    mpCollected->count = 0;
    mWrite = (mWrite + 1) % kBackLogPages;
    // The slot the next page goes to is never shown, so 99 pages stay.
    if (mWrite == mOldest) mOldest = (mOldest + 1) % kBackLogPages;
}

void CDIBMesWnd::UpdateEnableBLUpDownBtn()
{
    AddExecLog("CDIBMesWnd::UpdateEnableBLUpDownBtn");
    CDIBBaseCtrl* voice = GetCtrl(kVoiceId);
    CDIBBaseCtrl* prev = GetCtrl(kBLPrevId);
    CDIBBaseCtrl* next = GetCtrl(kBLNextId);
    if (mInBackLog) {
        if (voice) voice->SetEnable(mpRing[static_cast<size_t>(mView)].voice[0] != '\0');
        if (prev) prev->SetEnable(mView != mOldest);
        if (next) next->SetEnable(true);
    } else {
        if (voice) voice->SetEnable(mVoice[0] != '\0');
        if (prev) prev->SetEnable(mOldest != mWrite);
        if (next) next->SetEnable(false);
    }
}

void CDIBMesWnd::ShowBackLogPage()
{
    AddExecLog("CDIBMesWnd::ShowBackLogPage");
    const BackLogPage& page = mpRing[static_cast<size_t>(mView)];
    UpdateTextImage(mTextImage[mTextIndex].get(), page.records, page.count, true);
    UpdateWndImage(true);
    mShownName = page.name;
    UpdataNameVB();
}

void CDIBMesWnd::OnClickBLPREVBTN()
{
    AddExecLog("CDIBMesWnd::OnClickBLPREVBTN");
    if (!mpRing) return;
    if (!mInBackLog) {
        if (mBusy && mProcess == kProcessSelect) SetChoiceEnable(false);
        if (mOldest == mWrite) return;
        mInBackLog = 1;
        mView = (mWrite + kBackLogPages - 1) % kBackLogPages;
        // The live page stays untouched in its image; the backlog is drawn in the other.
        mTextIndex ^= 1;
        ShowBackLogPage();
    } else if (mView != mOldest) {
        mView = (mView + kBackLogPages - 1) % kBackLogPages;
        ShowBackLogPage();
    }
    UpdateEnableBLUpDownBtn();
}

void CDIBMesWnd::OnClickBLNEXTBTN()
{
    AddExecLog("CDIBMesWnd::OnClickBLNEXTBTN");
    if (!mInBackLog) return;
    const int32_t next = (mView + 1) % kBackLogPages;
    if (next == mWrite) {
        LeaveBackLog();
        return;
    }
    mView = next;
    ShowBackLogPage();
    UpdateEnableBLUpDownBtn();
}

void CDIBMesWnd::LeaveBackLog()
{
    AddExecLog("CDIBMesWnd::LeaveBackLog");
    if (!mInBackLog) return;
    mTextIndex ^= 1;
    mInBackLog = 0;
    UpdateWndImage(true);
    mShownName = mCurName;
    UpdataNameVB();
    UpdateEnableBLUpDownBtn();
}

void CDIBMesWnd::MoveBackLog()
{
    AddExecLog("CDIBMesWnd::MoveBackLog");
    mWaitIconOn = 0;
    CInput* input = Services().input;
    const int16_t wheel = input->GetWheel().distance;
    if (wheel < 0 || (input->CheckKeyTbl(kNextPageKeys) && !IsForcusInAll())) {
        OnClickBLNEXTBTN();
    } else if (wheel > 0) {
        // The wheel turned away from the player goes on to older pages, as the button does.
        OnClickBLPREVBTN();
    }
}
