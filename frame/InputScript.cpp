/*
 * Turns script text into a flat list of key, pointer and wheel events for the scripted input
 * device. Read loads a file and hands its text to Parse, which cuts each line into words, checks
 * the frame number and branches on the second word, sending key words through KeyFromName. Events
 * gather in a local list that replaces mEvents only after the last line has passed. The list keeps
 * line order and is not sorted by frame.
 */
#include "frame/InputScript.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "base/ExecLog.h"
#include "platform/FileSystem.h"
#include "platform/KeyCodes.h"

namespace {

namespace key = platform::key;

struct KeyName {
    const char* name;
    uint8_t code;
};

// Names must be upper case here, because KeyFromName compares them with an uppercased word.
constexpr KeyName kKeyNames[] = {
    {"LBUTTON", key::LButton}, {"RBUTTON", key::RButton},   {"RETURN", key::Return},     {"ENTER", key::Return},
    {"ESCAPE", key::Escape},   {"ESC", key::Escape},        {"TAB", key::Tab},           {"SPACE", key::Space},
    {"UP", key::Up},           {"DOWN", key::Down},         {"LEFT", key::Left},         {"RIGHT", key::Right},
    {"PRIOR", key::Prior},     {"PAGEUP", key::Prior},      {"NEXT", key::Next},         {"PAGEDOWN", key::Next},
    {"SHIFT", key::LShift},    {"LSHIFT", key::LShift},     {"RSHIFT", key::RShift},     {"CONTROL", key::LControl},
    {"CTRL", key::LControl},   {"LCONTROL", key::LControl}, {"RCONTROL", key::RControl}, {"ALT", key::LMenu},
    {"LALT", key::LMenu},      {"RALT", key::RMenu},
};

constexpr uint32_t kLastFrame = 0xFFFFFFFEu;  // a tap's release still needs a frame after it

std::string Upper(std::string_view s)
{
    std::string u(s);
    // toupper is undefined for negative values, so a byte above 127 goes through unsigned char
    // first.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// The words are views into the caller's text and are valid only as long as that text is.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of a line leave i equal to start, so no empty word is ever stored.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A decimal number in [lo, hi], sign allowed when lo < 0.
bool ParseNumber(std::string_view word, int64_t lo, int64_t hi, int64_t& out)
{
    // Twelve characters at most keep v below 10^12, so the sum cannot overflow 64 bits before the
    // range check. Leading zeros count towards the limit.
    if (word.empty() || word.size() > 12) return false;
    size_t i = 0;
    bool negative = false;
    if (word[0] == '-' || word[0] == '+') {
        negative = word[0] == '-';
        i = 1;
        if (word.size() == 1) return false;
    }
    int64_t v = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        v = v * 10 + (word[i] - '0');
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

bool CInputScript::KeyFromName(std::string_view word, uint8_t& code)
{
    AddExecLog("CInputScript::KeyFromName");
    const std::string u = Upper(word);
    for (const KeyName& k : kKeyNames) {
        if (u == k.name) {
            code = k.code;
            return true;
        }
    }
    // Letters and digits are their own key codes. A lone "F" is taken here, before the function
    // keys are tried.
    if (u.size() == 1 && ((u[0] >= 'A' && u[0] <= 'Z') || (u[0] >= '0' && u[0] <= '9'))) {
        code = static_cast<uint8_t>(u[0]);
        return true;
    }
    if (u.size() >= 2 && u[0] == 'F') {
        int64_t n = 0;
        // Refusing '0' and '+' after the F leaves one spelling per key, so "F05" and "F+5" are
        // unknown. "F5" gives n = 5 and the code F1 + 4.
        if (u[1] != '0' && u[1] != '+' && ParseNumber(std::string_view(u).substr(1), 1, 12, n)) {
            code = static_cast<uint8_t>(key::F1 + n - 1);
            return true;
        }
    }
    // One or two digits after "0X" keep v within a byte: "0x1B" gives 1 * 16 + 11 = 27.
    if (u.size() >= 3 && u.size() <= 4 && u[0] == '0' && u[1] == 'X') {
        unsigned v = 0;
        for (size_t i = 2; i < u.size(); ++i) {
            const char c = u[i];
            if (c >= '0' && c <= '9') {
                v = v * 16 + static_cast<unsigned>(c - '0');
            } else if (c >= 'A' && c <= 'F') {
                v = v * 16 + static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        if (v == 0) return false;
        code = static_cast<uint8_t>(v);
        return true;
    }
    return false;
}

bool CInputScript::Parse(std::string_view text)
{
    AddExecLog("CInputScript::Parse");
    std::vector<Event> events;
    mEvents.clear();
    mError.clear();
    size_t lineNo = 0;
    size_t pos = 0;
    // The test is <= so that an empty last line is still visited; pos then becomes size + 1, which
    // ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // The comment is cut before the '\r' test; on a commented line the '\r' goes with the
        // comment.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> w = Words(line);
        if (w.empty()) continue;

        // Returns false so that a caller can store the message and leave Parse in one statement.
        auto fail = [&](const std::string& why) {
            mError = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        int64_t frame = 0;
        // ParseNumber accepts a leading '+' whatever the range, so signs are refused here
        // separately.
        if (!ParseNumber(w[0], 1, kLastFrame, frame) || w[0][0] == '-' || w[0][0] == '+') {
            return fail("a frame number 1.." + std::to_string(kLastFrame) + " must start the line, not \"" +
                        std::string(w[0]) + "\"");
        }
        if (w.size() < 2) return fail("nothing to do at frame " + std::string(w[0]));
        const std::string what = Upper(w[1]);
        Event e;
        e.frame = static_cast<uint32_t>(frame);

        if (what == "DOWN" || what == "UP" || what == "TAP") {
            if (w.size() < 3) return fail(what + " needs at least one key");
            for (size_t i = 2; i < w.size(); ++i) {
                uint8_t code = 0;
                if (!KeyFromName(w[i], code)) return fail("unknown key \"" + std::string(w[i]) + "\"");
                e.key = code;
                e.kind = what == "UP" ? Event::Kind::KeyUp : Event::Kind::KeyDown;
                events.push_back(e);
                // Each key's release directly follows its press: "5 tap A B" stores A down at 5, A
                // up at 6, B down at 5, B up at 6.
                if (what == "TAP") {
                    Event release = e;
                    release.kind = Event::Kind::KeyUp;
                    // Cannot wrap: the highest frame accepted is 4294967294, so the latest release
                    // is at 4294967295.
                    release.frame = e.frame + 1;
                    events.push_back(release);
                }
            }
        } else if (what == "MOUSE") {
            int64_t x = 0, y = 0;
            if (w.size() != 4) return fail("mouse needs X and Y");
            if (!ParseNumber(w[2], -32768, 32767, x) || !ParseNumber(w[3], -32768, 32767, y)) {
                return fail("mouse position outside -32768..32767");
            }
            e.kind = Event::Kind::Pointer;
            e.x = static_cast<int>(x);
            e.y = static_cast<int>(y);
            events.push_back(e);
        } else if (what == "LEAVE") {
            if (w.size() != 2) return fail("leave takes nothing after it");
            e.kind = Event::Kind::Leave;
            events.push_back(e);
        } else if (what == "WHEEL") {
            int64_t d = 0;
            if (w.size() != 3) return fail("wheel needs a distance");
            if (!ParseNumber(w[2], -32768, 32767, d) || d == 0) {
                return fail("wheel distance must be -32768..32767 and not 0");
            }
            e.kind = Event::Kind::Wheel;
            e.distance = static_cast<int>(d);
            events.push_back(e);
        } else {
            return fail("unknown change \"" + std::string(w[1]) + "\" (down, up, tap, mouse, leave, wheel)");
        }
    }
    // Reached only when no line failed; every earlier return leaves mEvents as cleared at the
    // start.
    mEvents = std::move(events);
    return true;
}

bool CInputScript::Read(const std::string& nativePath)
{
    AddExecLog("CInputScript::Read");
    std::optional<std::string> text = platform::ReadWholeFile(nativePath);
    if (!text) {
        mError = "cannot read " + nativePath;
        return false;
    }
    return Parse(*text);
}
