#pragma once
// CDIBSnrBaseScreen, the scenario interpreter: a full screen that owns a scenario reader and runs
// its commands. Each frame Move latches the keys, advances the wait timer and runs commands one
// after the other through their handlers (MoveCmd and the command's name), each of which says
// whether the next may follow in the same frame, until one ends the frame's run or 30 ms of the
// platform clock have passed; then the picture moves. The game's scenario screen derives from it
// and replaces the message, choice and screen-level handlers.
//
// Every handler checks its parameter count first, then each parameter's class before it uses it;
// a wrong count, class or value is reported (fatal: the game ends at once, and no further command
// runs) and leaves the cursor on the command. A command that finishes moves the cursor on; a
// command that waits keeps it and counts its phase in the step counter from 1.
//
// Scenario files are outside input. What the interpreter refuses besides what the reader does:
//   - indices from the script outside their tables (integer variables, also those that value
//     parameters read, image slots, layers, actions, cursor entries, the music and voice lists,
//     the effect slots) and labels outside the label table: the invalid-parameter error, fatal;
//   - a parameter cut off by the end of its command: the invalid-parameter error with its number;
//   - a file name too long for the field it goes into: the read error, as for a file that cannot
//     be read; other texts are cut at their field, never inside a double-byte character;
//   - the end of the command area and a scenario that LS cannot read: their report, then the
//     scenario ends as END ends it.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "interpreter/SnrParamList.h"
#include "scenario/VVramServices.h"
#include "screens/DIBBaseScreen.h"
#include "screens/SnrScreenParam.h"

class CDIBSnrLayer;
class CDIBSnrVVram;
class CSnrBuffer;

class CDIBSnrBaseScreen : public CDIBBaseScreen {
public:
    using Handler = void (CDIBSnrBaseScreen::*)();
    struct HandlerEntry {
        uint16_t opcode;
        const char* name;
        Handler handler;
    };

    // The run of commands in one frame ends once this many milliseconds have passed.
    static constexpr uint32_t kFrameBudgetMs = 30;
    // The timer target of ATIMES with a negative time: no limit.
    static constexpr uint32_t kNoTimeLimit = 0xFFFFFFFF;
    // The keys that the frame loop latches, in the order of AWAIT's variables.
    enum Latch { LATCH_LBUTTON, LATCH_RBUTTON, LATCH_ENTER, LATCH_ESCAPE, LATCH_SPACE, LATCH_COUNT };

    // parent: the extras screen when it starts a scene replay (the variables of the game are then
    // kept), else none.
    CDIBSnrBaseScreen(ScreenServices& services, CBaseGame* parent);
    ~CDIBSnrBaseScreen() override;

    // Release, copy the start block (none: all zero), clear integer variables 0..999 unless there
    // is a parent and report them to the debugger plug-in, then make the picture and the reader and
    // bind the game's variables. False after the error box when a part cannot be made. The reader
    // holds no file yet.
    virtual bool Initialize(const SnrScreenParam* param);
    // Deletes the picture and the reader.
    void Release() override;
    // The frame: see the top of this file.
    void Move() override;
    // The picture into the back buffer's image (through its dirty region), and whole.
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;
    // Nothing: the picture keeps itself up to date in Move.
    void Update() override;

    // The snapshot of a load point, and its reverse; the base screen keeps none. True.
    virtual bool Save(int32_t loadPoint);
    virtual bool Load(const uint8_t* work, size_t size);

    // The error boxes of the commands. command names the command as the opcode table does; number
    // counts the parameters from 1. A fatal report ends the game and stops the interpreter.
    virtual void ErrorMsg(const char* title, const char* text, bool fatal);
    virtual void ErrorNumParam(const char* command, int count);
    virtual void ErrorTypeParam(const char* command, int number);
    virtual void ErrorParam(const char* command, int number);
    virtual void ErrorRead(const char* command, const char* file, bool fatal);

    // Reads the scenario file `name` into the reader with the cursor on its first command, records
    // it as the game's current scenario and tells the debugger plug-in. False, the reader holding no
    // file, when it cannot be read.
    bool StartFile(const char* name);

    // Any opcode outside the table: fatal.
    virtual void MoveCmdUnknow();
    // Ends the scenario; the base screen ends the game.
    virtual void MoveCmdEND();
    // The handlers, in the order of their opcodes.
    virtual void MoveCmdLPT();
    virtual void MoveCmdLS();
    virtual void MoveCmdJP();
    virtual void MoveCmdONJP();
    virtual void MoveCmdMOV();
    virtual void MoveCmdIF();
    virtual void MoveCmdATIMES();
    virtual void MoveCmdAWAIT();
    virtual void MoveCmdRANDOM();
    virtual void MoveCmdCMPSTR();
    virtual void MoveCmdIMREAD();
    virtual void MoveCmdIMFREE();
    virtual void MoveCmdLYIMAGE();
    virtual void MoveCmdLYPOS();
    virtual void MoveCmdLYSIZE();
    virtual void MoveCmdLYCOLOR();
    virtual void MoveCmdLYBLEND();
    virtual void MoveCmdLYANTI();
    virtual void MoveCmdLYACTION();
    virtual void MoveCmdLYCAMSTATE();
    virtual void MoveCmdOVERLAP();
    virtual void MoveCmdCAMMOVE();
    virtual void MoveCmdCURSOR();
    virtual void MoveCmdMOVIE();
    virtual void MoveCmdBGMLIST();
    virtual void MoveCmdBGMPLAY();
    virtual void MoveCmdBGMSTOP();
    virtual void MoveCmdBGMWAIT();
    virtual void MoveCmdVOICELIST();
    virtual void MoveCmdVOICEPLAY();
    virtual void MoveCmdVOICESTOP();
    virtual void MoveCmdVOICEWAIT();
    virtual void MoveCmdSEPLAY();
    virtual void MoveCmdSESTOP();
    virtual void MoveCmdSEWAIT();
    virtual void MoveCmdSEREAD();
    virtual void MoveCmdSEFREE();
    virtual void MoveCmdMSG();
    virtual void MoveCmdMWO();
    virtual void MoveCmdMWC();
    virtual void MoveCmdSELECT();
    virtual void MoveCmdCHKSCEXEC();
    virtual void MoveCmdSUBTITLE();
    virtual void MoveCmdSETCGFLAG();
    virtual void MoveCmdSETSCENEFLAG();
    virtual void MoveCmdSETMESSKIP();
    virtual void MoveCmdSELITEM();
    virtual void MoveCmdMESFTSIZE();
    virtual void MoveCmdMESFTCOLOR();
    virtual void MoveCmdMESFTBLOD();
    virtual void MoveCmdMESFTSHADOW();
    virtual void MoveCmdMESTXAREA();
    virtual void MoveCmdMESTXKINSOKU();
    virtual void MoveCmdMESTXDOWN();
    virtual void MoveCmdMESNAME();
    virtual void MoveCmdMESVPLAY();
    virtual void MoveCmdMESVSTOP();
    virtual void MoveCmdMESRUN();
    virtual void MoveCmdBLOGSAVEBEGIN();
    virtual void MoveCmdBLOGSAVEEND();
    virtual void MoveCmdSELMAKE();
    virtual void MoveCmdSELRUN();
    virtual void MoveCmdACTMAKE();
    virtual void MoveCmdACTFREE();
    virtual void MoveCmdACTPLAY();
    virtual void MoveCmdACTSTOP();
    virtual void MoveCmdSCREENACT();
    virtual void MoveCmdSAVESAM();
    virtual void MoveCmdFACE();
    virtual void MoveCmdMOVIEPAUSE();
    virtual void MoveCmdMOVIERATE();
    virtual void MoveCmdMOVIELOOP();

    // The opcode table: every command the interpreter runs (END included), in opcode order.
    static std::span<const HandlerEntry> Handlers();
    // The handler of an opcode; MoveCmdUnknow for one outside the table.
    static Handler HandlerOf(uint16_t opcode);

    // The skip test of the waiting commands: Enter or the left button pressed in this frame, the
    // skip flag, Ctrl held, or the NoneEffect setting.
    bool IsSkip() const;

    const SnrScreenParam& GetParam() const { return mParam; }
    CSnrBuffer* GetBuffer() const { return mpBuffer.get(); }
    CDIBSnrVVram* GetVVram() const { return mpVVram.get(); }
    bool IsContinue() const { return mContinue != 0; }
    // A fatal report or the end of the scenario's commands stopped the interpreter for good.
    bool IsHalted() const { return mHalted; }
    int32_t GetStep() const { return mStep; }
    uint32_t GetTimerTarget() const { return mTimerTarget; }
    uint32_t GetTimerElapsed() const { return mTimerElapsed; }
    bool GetLatch(int latch) const { return latch >= 0 && latch < LATCH_COUNT && mLatch[latch] != 0; }
    // The game screen copies its message window's skip state here each frame.
    void SetSkipFlag(bool skip) { mSkip = skip ? 1 : 0; }

protected:
    // The scenario has no command left to run (the end of the command area, or a file that could
    // not be read): the interpreter stops and the scenario ends as END ends it.
    void EndScenario();

    // The common steps of the handlers. Each reports its error itself and returns false then.
    // The count is acceptable, and no parameter is cut off.
    bool CheckCount(const char* command, bool countOk);
    // Parameter number as a value; a string is the type error. Integer variables the value reads
    // must lie in the table.
    bool ValueParam(const char* command, int number, int32_t& value);
    // A value parameter that must lie in lo..hi (an index): otherwise the invalid-parameter error.
    bool IndexParam(const char* command, int number, int32_t lo, int32_t hi, int32_t& value);
    // The index of an integer variable, 0..1999.
    bool VarParam(const char* command, int number, int32_t& index);
    // Parameter number as an expanded text copied into out (size bytes with the terminator); a
    // value is the type error. fits is false when the text does not fit whole; out then holds it
    // cut at a character boundary.
    bool StringParam(const char* command, int number, char* out, size_t size, bool& fits);
    bool IsStringParam(int number) const;
    // A file name into a field of size bytes: a name too long for it is the read error (not fatal)
    // and false, so that no shorter name is opened in its place.
    bool NameParam(const char* command, int number, char* out, size_t size, bool& readError);

    // Stores integer variable index and tells the debugger plug-in.
    void SetVar(int32_t index, int32_t value);
    // The command has finished: the cursor moves on, the phase is reset, and the next command
    // runs in this frame when sameFrame is set.
    void Next(bool sameFrame);
    // The command runs again in the next frame, at step (or at the step it is in).
    void Hold(int32_t step)
    {
        mStep = step;
        mContinue = 0;
    }
    void Hold() { mContinue = 0; }
    // Jumps to label; false after the invalid-parameter error on parameter number for a label
    // outside the table.
    bool Jump(const char* command, int number, int32_t label);
    // BLOGSAVEBEGIN, BLOGSAVEEND, FACE and, in the base screen, the message and choice commands:
    // any parameters; phase 0, the next command, and the frame's run ends.
    void SkipCommand();
    // The back-page layer of parameter 1 (0..15); null after the invalid-parameter error.
    CDIBSnrLayer* BackLayerParam(const char* command, int32_t& layer);
    // Tells the debugger plug-in of the back-page layer's image.
    void ReportLayerImage(int32_t layer, const CDIBSnrLayer& target);
    // The action of a script's action number (0..255): the compositor's number + 1.
    bool ActionNumberParam(const char* command, int number, int32_t& action);
    // The effect player's id held in effect slot slot (0..255) of the game state; 0 or less: none.
    int32_t SlotId(int32_t slot) const;

    SnrScreenParam mParam;
    VVramServices mVVramServices;
    std::unique_ptr<CDIBSnrVVram> mpVVram;
    std::unique_ptr<CSnrBuffer> mpBuffer;
    CSnrParamList mParams;  // of the command being run
    uint8_t mContinue = 0;
    uint8_t mSkip = 0;
    uint32_t mTimerTarget = 0;
    uint32_t mTimerElapsed = 0;
    uint8_t mLatch[LATCH_COUNT] = {};
    bool mHalted = false;
    // The effect last started by name (SEPLAY's name form), which its wait follows; not saved.
    int32_t mLastSE = 0;

private:
    void LatchKeys();
    // After a fatal report: the interpreter stops and the game ends without the quit question.
    void StopGame();
};
