#pragma once
// Input scripts: what a player does, frame by frame, for headless runs (game --input FILE) and
// tests. The script feeds the headless input device.
//
// A script is text, one change per line; '#' starts a comment, blank lines are skipped, words are
// separated by spaces or tabs, and words are not case-sensitive:
//
//   FRAME down KEY...    the keys go down (and stay down)
//   FRAME up KEY...      the keys go up
//   FRAME tap KEY...     the keys go down at FRAME and up at FRAME + 1 (a press, or a click)
//   FRAME mouse X Y      the pointer moves over the window to picture position X, Y
//                        (-32768..32767; outside 0..799 x 0..599 is off the picture)
//   FRAME leave          the pointer leaves the window
//   FRAME wheel D        the wheel turns by D (120 a notch, positive away from the player,
//                        -32768..32767 but not 0); the game sees it in frame FRAME only
//
// FRAME counts the frames in which the game polls input, from 1 (the first frame) to 4294967294.
// Lines may come in any order; changes of one frame apply in the order of their lines. Keys stay
// as the last change left them, the pointer starts at 0, 0 over the window. Input is dead for the
// first 500 ms of play and after every activation (about 17 frames at 30 ms), so changes in those
// frames only set up the state that the first live frame sees.
//
// KEY is LBUTTON, RBUTTON, RETURN (or ENTER), ESCAPE (ESC), TAB, SPACE, UP, DOWN, LEFT, RIGHT,
// PRIOR (PAGEUP), NEXT (PAGEDOWN), SHIFT (the left one), LSHIFT, RSHIFT, CONTROL or CTRL (the left
// one), LCONTROL, RCONTROL, ALT (the left one), LALT, RALT, F1..F12, a letter A..Z, a digit 0..9,
// or a key code in hexadecimal, 0x01..0xFF.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/scripted_input.h"

class CInputScript {
public:
    using Event = platform::ScriptedInput::Event;

    // Replaces the events with those of the text. False on the first bad line: nothing is kept and
    // GetError() says "line N: why".
    bool Parse(std::string_view text);
    // Reads a script file (a native path from the command line) and parses it.
    bool Read(const std::string& nativePath);

    const std::vector<Event>& GetEvents() const { return mEvents; }
    const std::string& GetError() const { return mError; }

    // The key code of a KEY word as above; false for an unknown word.
    static bool KeyFromName(std::string_view word, uint8_t& code);

private:
    std::vector<Event> mEvents;
    std::string mError;
};
