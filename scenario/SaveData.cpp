/*
 * Holds the working half of the game state: gallery lists and their flags, read-marks per scenario
 * file, the save thumbnail, and bounded access to variables. Initialize parses the two lists into
 * heap tables, and SetCGFlag and SetSceneFlag later search those tables to find which flag to
 * raise. Read-marks go from snrName through SearchKidokuBuff to an entry and through SetupKidoku
 * to a bit array long enough for the message, so SetSnrName has to run before marks are checked or
 * set. CreateSaveSum paints the image made by Initialize, steered by saveSumMode and the bytes of
 * saveSumArg, which hold either a number or an image name.
 */
#include "scenario/SaveData.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/ExecLog.h"
#include "base/LittleEndian.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBVertex.h"
#include "graphics/SpriteCache.h"
#include "platform/Encoding.h"
#include "scenario/SnrBuffer.h"

namespace {

// A CGLIST record: 100, 0, n, g and at most 20 names.
constexpr int32_t kCGListTag = 100;
// Four leading values plus 20 names. Refusing longer records keeps the name index within
// kCGColumnCount and the local parameter array within its bounds.
constexpr int kCGListMaxParams = 24;
// A SCENELIST record: 101, 0, g and one name.
constexpr int32_t kSceneListTag = 101;
constexpr int kSceneListParams = 4;

// The part of name before its first '.', at most limit bytes.
std::string_view KeyOf(const char* name, size_t limit)
{
    // The result points into name and copies nothing, so it lives only as long as that text.
    // "EV01.BMP" gives "EV01"; a null name or one starting with '.' gives an empty key.
    if (!name) return {};
    const size_t length = std::strcspn(name, ".");
    return std::string_view(name, std::min(length, limit));
}

// key equals the zero-terminated text of a field of fieldSize bytes, as names compare.
bool EqualsNoCase(std::string_view key, const char* field, size_t fieldSize)
{
    // The length is bounded by the field, so a field filled to its last byte without a terminator
    // is not read past its end.
    return platform::CompareNoCase(key, std::string_view(field, strnlen(field, fieldSize))) == 0;
}

// Copies text into a name field of CSaveData::kNameSize bytes, cut to 63 bytes, zero-filled.
void CopyName(char* field, const char* text)
{
    // Clearing first leaves byte 63 zero whatever the length of text, so the field always ends in
    // a terminator; a null text leaves it empty.
    std::memset(field, 0, CSaveData::kNameSize);
    if (text) std::memcpy(field, text, strnlen(text, CSaveData::kNameSize - 1));
}

}  // namespace

// About 2.5 MB: kept on the heap, apart from the object.
struct CSaveData::GalleryLists {
    char cg[kGroupCount][kCGRowCount][kCGColumnCount][kNameSize] = {};
    // Rows of a group fill from 0 without gaps, so this count is also the index of the next free
    // row.
    int32_t cgRowCount[kGroupCount] = {};
    char scene[kGroupCount][kSceneCount][kNameSize] = {};
    int32_t sceneCount[kGroupCount] = {};
};

// The tables exist, zeroed, from construction on, so the getters and flag setters can use mpLists
// without a null test even before Initialize.
CSaveData::CSaveData(CFileJoin* scenarioSource)
    : mpScenarioSource(scenarioSource), mpLists(std::make_unique<GalleryLists>())
{
    AddExecLog("CSaveData::CSaveData");
}

// Defined here, where GalleryLists and CDIBImage are complete types, as the unique_ptr members
// need in order to delete them. The qualified call names this class's Release, the one that
// virtual dispatch would pick in a destructor anyway.
CSaveData::~CSaveData()
{
    AddExecLog("CSaveData::~CSaveData");
    CSaveData::Release();
}

bool CSaveData::Initialize()
{
    AddExecLog("CSaveData::Initialize");
    Release();
    // The results are ignored: a list that cannot be read is left empty and start-up goes on.
    ReadCGList(mpScenarioSource);
    ReadSceneList(mpScenarioSource);

    // Without the work block the game runs on; load points then have nowhere to save.
    mpSaveWork.reset(new (std::nothrow) uint8_t[kSaveWorkSize]());

    // The image is built in a local and handed over only once Create succeeds, so mpSaveSum is
    // either null or has its pixels. On failure the function leaves before the thumbnail mode is
    // reset and before the configuration is read.
    std::unique_ptr<CDIBImage> sum(new (std::nothrow) CDIBImage);
    if (!sum || !sum->Create(kSaveSumWidth, kSaveSumHeight)) return false;
    mpSaveSum = std::move(sum);

    saveSumMode = SAVESUM_BLEND;
    std::memset(saveSumArg, 0, sizeof saveSumArg);
    // Writes -1 over the first four cleared bytes. As the blend colour that is 0xFFFFFFFF, the
    // value the unblended modes also pass to SetStretchVertex.
    SetSaveSumNumber(-1);

    // A player without a configuration file (or with a damaged one) starts with the defaults.
    if (!LoadConfig()) ConfigData = ConfigDataDefaults();
    return true;
}

void CSaveData::Release()
{
    AddExecLog("CSaveData::Release");
    mpSaveWork.reset();
    mpSaveSum.reset();
    for (CImageRef& slot : imageSlot) slot.Reset();
    // The name must go along with the array, because SearchKidokuBuff matches names even on
    // entries that have no array.
    for (KidokuBuff& entry : kidokuBuff) {
        entry.buff.reset();
        entry.size = 0;
        std::memset(entry.name, 0, sizeof entry.name);
    }
}

// Two passes, so that a name already known is found wherever it stands before a free entry is
// taken. With "A01.SNR" and later "a01" both calls return the same entry. The new name is written
// at once, but the entry counts as free until SetupKidoku gives it an array; until then a search
// for another name may take it over.
KidokuBuff* CSaveData::SearchKidokuBuff(const char* name)
{
    AddExecLog("CSaveData::SearchKidokuBuff");
    const std::string_view key = KeyOf(name, sizeof(KidokuBuff::name) - 1);
    for (KidokuBuff& entry : kidokuBuff) {
        if (EqualsNoCase(key, entry.name, sizeof entry.name)) return &entry;
    }
    for (KidokuBuff& entry : kidokuBuff) {
        if (!entry.buff) {
            std::memset(entry.name, 0, sizeof entry.name);
            // The key is at most 63 bytes and the field was just cleared, so the terminator is in
            // place.
            std::memcpy(entry.name, key.data(), key.size());
            return &entry;
        }
    }
    return nullptr;
}

// Must succeed before buff is indexed with n / 8. Message 8191 needs 1024 bytes and fits the first
// block; message 8192 needs 1025, so the array becomes 3072 bytes. The spare kilobyte saves a
// reallocation for each of the next messages.
bool CSaveData::SetupKidoku(KidokuBuff* entry, int32_t n)
{
    AddExecLog("CSaveData::SetupKidoku");
    if (!entry || n < 0 || n >= kKidokuMessageLimit) return false;
    const uint32_t need = static_cast<uint32_t>(n) / 8 + 1;
    if (entry->buff && entry->size >= need) return true;

    // A new entry starts with one kilobyte; an array that must grow becomes whole kilobytes plus a
    // spare one (need 1025 and need 2048 give 3072, need 2049 gives 4096).
    const uint32_t size = !entry->buff && need <= kKidokuBlock
                              ? kKidokuBlock
                              : kKidokuBlock * ((need + kKidokuBlock - 1) / kKidokuBlock + 1);
    // Zeroed memory makes the added messages unread. The old array is replaced only after the
    // copy, so a failed allocation loses no marks.
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[size]());
    if (!grown) return false;
    if (entry->buff) std::memcpy(grown.get(), entry->buff.get(), std::min(entry->size, size));
    entry->buff = std::move(grown);
    entry->size = size;
    return true;
}

// Asking is not free of side effects: for a file not seen before it claims an entry and allocates
// its array, and a high message number may grow an existing one. False therefore means unread, out
// of range, no free entry or no memory.
bool CSaveData::CheckKidokuFlag(int32_t n)
{
    AddExecLog("CSaveData::CheckKidokuFlag");
    if (n < 0 || n >= kKidokuMessageLimit) return false;
    KidokuBuff* entry = SearchKidokuBuff(snrName);
    if (!entry || !SetupKidoku(entry, n)) return false;
    // Message 13 is byte 1, bit 5.
    return (entry->buff[n / 8] >> (n % 8) & 1) != 0;
}

void CSaveData::SetKidokuFlag(int32_t n)
{
    AddExecLog("CSaveData::SetKidokuFlag");
    if (n < 0 || n >= kKidokuMessageLimit) return;
    KidokuBuff* entry = SearchKidokuBuff(snrName);
    if (!entry || !SetupKidoku(entry, n)) return;
    entry->buff[n / 8] = static_cast<uint8_t>(entry->buff[n / 8] | 1u << (n % 8));
}

// Only the argument is cut at its '.'; the list cell is compared whole. "EV01.BMP" therefore marks
// a cell holding "EV01".
void CSaveData::SetCGFlag(const char* name)
{
    AddExecLog("CSaveData::SetCGFlag");
    const std::string_view key = KeyOf(name, SIZE_MAX);
    // Empty cells are no pictures: an empty key matches none of them.
    if (key.empty()) return;
    for (int g = 0; g < kGroupCount; ++g) {
        for (int row = 0; row < kCGRowCount; ++row) {
            for (int column = 0; column < kCGColumnCount; ++column) {
                if (EqualsNoCase(key, mpLists->cg[g][row][column], kNameSize)) {
                    cgFlag[g][row][column] = 1;
                    return;
                }
            }
        }
    }
}

void CSaveData::SetSceneFlag(const char* name)
{
    AddExecLog("CSaveData::SetSceneFlag");
    const std::string_view key = KeyOf(name, SIZE_MAX);
    for (int g = 0; g < kGroupCount; ++g) {
        // Entries fill from 0, so the first empty name ends the group. This also keeps an empty
        // key from matching an unused entry.
        for (int entry = 0; entry < kSceneCount && mpLists->scene[g][entry][0] != '\0'; ++entry) {
            if (EqualsNoCase(key, mpLists->scene[g][entry], kNameSize)) {
                sceneFlag[g][entry] = 1;
                return;
            }
        }
    }
}

bool CSaveData::ReadCGList(CFileJoin* source)
{
    AddExecLog("CSaveData::ReadCGList");
    // Cleared before the read, so a failed read leaves an empty list and a repeated one keeps no
    // old rows.
    std::memset(mpLists->cg, 0, sizeof mpLists->cg);
    std::memset(mpLists->cgRowCount, 0, sizeof mpLists->cgRowCount);
    CSnrBuffer reader(source);
    if (!reader.Read("CGLIST")) return false;

    // The command number of a record is not looked at, only its parameters.
    for (; !reader.IsFinish(); reader.NextCommand()) {
        const int count = reader.GetNumParam();
        // The lower bound guarantees the four leading values that are read below; a skipped record
        // still advances, since continue runs NextCommand.
        if (count < 4 || count > kCGListMaxParams || reader.GetBadParam() != 0) continue;
        const SnrParam* param[kCGListMaxParams];
        param[0] = reader.GetParam();
        // Each parameter is reached from the one before it, so they are gathered in order once and
        // then used by index.
        for (int i = 1; i < count; ++i) param[i] = reader.NextParam(param[i - 1]);
        if (std::any_of(param, param + 4, [&reader](const SnrParam* p) { return reader.IsStringParam(p); })) continue;
        if (reader.GetValueParam(param[0]) != kCGListTag || reader.GetValueParam(param[1]) != 0) continue;
        const int32_t n = reader.GetValueParam(param[2]);
        const int32_t g = reader.GetValueParam(param[3]);
        if (g < 0 || g >= kGroupCount || mpLists->cgRowCount[g] >= kCGRowCount) continue;

        char(&row)[kCGColumnCount][kNameSize] = mpLists->cg[g][mpLists->cgRowCount[g]];
        // The stated number of names is trusted only up to those present. The record 100, 0, 3, 2,
        // "A", "B" has 6 parameters, so n = 3 is cut to 2 and the names go to the next row of
        // group 2.
        const int names = std::clamp(n, 0, count - 4);
        for (int i = 0; i < names; ++i) {
            // A name given as a number leaves its cell empty.
            if (reader.IsStringParam(param[4 + i])) CopyName(row[i], reader.GetStringParam(param[4 + i]));
        }
        // Counted even when no name was stored, so a record with n = 0 takes up a blank row.
        ++mpLists->cgRowCount[g];
    }
    return true;
}

bool CSaveData::ReadSceneList(CFileJoin* source)
{
    AddExecLog("CSaveData::ReadSceneList");
    std::memset(mpLists->scene, 0, sizeof mpLists->scene);
    std::memset(mpLists->sceneCount, 0, sizeof mpLists->sceneCount);
    CSnrBuffer reader(source);
    if (!reader.Read("SCENELIST")) return false;

    for (; !reader.IsFinish(); reader.NextCommand()) {
        // Exactly four parameters are required here, unlike the picture list with its variable
        // tail.
        if (reader.GetNumParam() != kSceneListParams || reader.GetBadParam() != 0) continue;
        const SnrParam* param[kSceneListParams];
        param[0] = reader.GetParam();
        for (int i = 1; i < kSceneListParams; ++i) param[i] = reader.NextParam(param[i - 1]);
        if (reader.IsStringParam(param[0]) || reader.IsStringParam(param[1]) || reader.IsStringParam(param[2]) ||
            !reader.IsStringParam(param[3]))
            continue;
        if (reader.GetValueParam(param[0]) != kSceneListTag || reader.GetValueParam(param[1]) != 0) continue;
        const int32_t g = reader.GetValueParam(param[2]);
        // Once a group holds kSceneCount scenes, its further records are skipped.
        if (g < 0 || g >= kGroupCount || mpLists->sceneCount[g] >= kSceneCount) continue;
        CopyName(mpLists->scene[g][mpLists->sceneCount[g]], reader.GetStringParam(param[3]));
        ++mpLists->sceneCount[g];
    }
    return true;
}

const char* CSaveData::GetCGName(int group, int row, int column) const
{
    AddExecLog("CSaveData::GetCGName");
    if (group < 0 || group >= kGroupCount || row < 0 || row >= kCGRowCount || column < 0 || column >= kCGColumnCount)
        return "";
    return mpLists->cg[group][row][column];
}

int32_t CSaveData::GetCGRowCount(int group) const
{
    AddExecLog("CSaveData::GetCGRowCount");
    return group >= 0 && group < kGroupCount ? mpLists->cgRowCount[group] : 0;
}

const char* CSaveData::GetSceneName(int group, int entry) const
{
    AddExecLog("CSaveData::GetSceneName");
    if (group < 0 || group >= kGroupCount || entry < 0 || entry >= kSceneCount) return "";
    return mpLists->scene[group][entry];
}

int32_t CSaveData::GetSceneCount(int group) const
{
    AddExecLog("CSaveData::GetSceneCount");
    return group >= 0 && group < kGroupCount ? mpLists->sceneCount[group] : 0;
}

// Starts from a cleared image, so a missing source or an unknown mode still yields a black
// thumbnail and true. In the fill and image modes source plays no part.
bool CSaveData::CreateSaveSum(CDIBImage* source)
{
    AddExecLog("CSaveData::CreateSaveSum");
    if (!mpSaveSum || mpSaveSum->GetSize() == 0) return false;
    CDIBImage* sum = mpSaveSum.get();
    sum->FillFull(0);
    const int32_t w = sum->GetWidth();
    const int32_t h = sum->GetHeight();
    const bool haveSource = source && source->GetSize() > 0;
    DIBVERTEX quad;

    switch (saveSumMode) {
    case SAVESUM_BLEND:
        if (haveSource) {
            // The number's 32 bits are taken unchanged as the colour, so a negative number is a
            // valid one.
            source->SetStretchVertex(&quad, 0, 0, w, h, static_cast<uint32_t>(GetSaveSumNumber()));
            source->StretchBltBlend(sum, &quad, false);
        }
        break;
    case SAVESUM_MOSAIC:
    case SAVESUM_BEFOG:
        if (haveSource) {
            source->SetStretchVertex(&quad, 0, 0, w, h, 0xFFFFFFFF);
            source->StretchBltCopy(sum, &quad, false);
        }
        if (saveSumMode == SAVESUM_MOSAIC) {
            sum->Mozaiku(GetSaveSumNumber(), true, true);
        } else {
            sum->Befog(GetSaveSumNumber());
        }
        break;
    case SAVESUM_FILL:
        sum->FillFull(static_cast<uint32_t>(GetSaveSumNumber()));
        break;
    case SAVESUM_IMAGE: {
        char name[kNameSize];
        // saveSumArg is a public field that may be full to its last byte, so the name is copied
        // and terminated before use.
        std::memcpy(name, saveSumArg, sizeof name - 1);
        name[sizeof name - 1] = '\0';
        CImageRef image = CImageRef::Read(mpImageCache, name);
        if (!image) return false;
        if (image->GetSize() > 0) {
            image->SetStretchVertex(&quad, 0, 0, w, h, 0xFFFFFFFF);
            image->StretchBltCopy(sum, &quad, false);
        }
        break;
    }
    default:
        break;
    }
    // Runs last because the drawing above may leave other alpha values; the finished thumbnail is
    // opaque in whichever mode made it.
    sum->FillAlpha(255);
    return true;
}

int32_t CSaveData::GetSaveSumNumber() const
{
    AddExecLog("CSaveData::GetSaveSumNumber");
    return CLittleEndianReader(saveSumArg, sizeof saveSumArg).I32();
}

void CSaveData::SetSaveSumNumber(int32_t value)
{
    AddExecLog("CSaveData::SetSaveSumNumber");
    // Replaces only the first four bytes, low byte first: 258 is stored as 2, 1, 0, 0. The rest of
    // an earlier name stays behind them.
    CLittleEndianWriter(saveSumArg, sizeof saveSumArg).I32(value);
}

void CSaveData::SetSaveSumName(const char* name)
{
    // Shares its bytes with the number, so setting a name overwrites the number and saveSumMode
    // decides how the bytes are read.
    AddExecLog("CSaveData::SetSaveSumName");
    std::memset(saveSumArg, 0, sizeof saveSumArg);
    if (name) std::memcpy(saveSumArg, name, strnlen(name, sizeof saveSumArg - 1));
}

// Also selects the read-marks: CheckKidokuFlag and SetKidokuFlag look up their entry by this name
// on each call.
void CSaveData::SetSnrName(const char* name)
{
    AddExecLog("CSaveData::SetSnrName");
    std::memset(snrName, 0, sizeof snrName);
    if (name) std::memcpy(snrName, name, strnlen(name, sizeof snrName - 1));
}

void CSaveData::OnSaveLayerImage(CDIBImage*) { AddExecLog("CSaveData::OnSaveLayerImage"); }

// An index outside the table reads as 0, which a caller cannot tell from a stored 0; SetIntVar
// reports it with false instead.
int32_t CSaveData::GetIntVar(int32_t index) const
{
    AddExecLog("CSaveData::GetIntVar");
    return index >= 0 && index < kValCount ? valList[index] : 0;
}

bool CSaveData::SetIntVar(int32_t index, int32_t value)
{
    AddExecLog("CSaveData::SetIntVar");
    if (index < 0 || index >= kValCount) return false;
    valList[index] = value;
    return true;
}

// The view points into strList, so it shows later changes to that variable and has to be copied to
// be kept.
std::string_view CSaveData::GetStrVar(int32_t index) const
{
    AddExecLog("CSaveData::GetStrVar");
    if (index < 0 || index >= kListCount) return {};
    return std::string_view(strList[index], strnlen(strList[index], kNameSize - 1));
}
