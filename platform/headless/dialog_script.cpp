#include "platform/headless/dialog_script.h"

#include <cstdlib>

#include "platform/FileSystem.h"

namespace platform {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Splits off the next word; rest keeps what follows it.
std::string_view NextWord(std::string_view& rest)
{
    size_t i = 0;
    while (i < rest.size() && IsSpace(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !IsSpace(rest[i])) ++i;
    std::string_view word = rest.substr(start, i - start);
    rest.remove_prefix(i);
    return word;
}

bool ParseNumber(std::string_view word, int64_t lo, int64_t hi, int64_t& out)
{
    if (word.empty() || word.size() > 12) return false;
    size_t i = word[0] == '-' ? 1 : 0;
    if (i == word.size()) return false;
    int64_t v = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        v = v * 10 + (word[i] - '0');
    }
    if (word[0] == '-') v = -v;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool IsName(std::string_view w)
{
    if (w.empty()) return false;
    for (char c : w)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

bool DialogScript::Parse(std::string_view text)
{
    std::vector<DialogStep> steps;
    mError.clear();
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);

        auto fail = [&](const std::string& why) {
            mError = "line " + std::to_string(lineNo) + ": " + why;
            mSteps.clear();
            return false;
        };
        std::string_view rest = line;
        std::string target = Lower(NextWord(rest));
        if (target.empty()) {
            if (end == text.size()) break;
            continue;
        }
        if (!IsName(target)) return fail("'" + target + "' is not a dialog name");
        DialogStep step;
        step.line = lineNo;
        step.target = target;
        std::string action = Lower(NextWord(rest));
        const bool box = target == "box";
        const bool folder = target == "folder";
        if (action == "at") {
            if (box || folder) return fail("'at' is for dialogs");
            int64_t n = 0;
            if (!ParseNumber(NextWord(rest), 0, INT32_MAX, n)) return fail("'at' needs a position 0..2147483647");
            step.at = static_cast<int32_t>(n);
            action = Lower(NextWord(rest));
        }
        if (action.empty()) return fail("a step needs an action");

        using A = DialogStep::Action;
        auto number = [&](int64_t lo, int64_t hi, int64_t& out) { return ParseNumber(NextWord(rest), lo, hi, out); };
        int64_t a = 0, b = 0;
        if (box) {
            if (action == "yes")
                step.action = A::Yes;
            else if (action == "no")
                step.action = A::No;
            else if (action == "ok")
                step.action = A::Ok;
            else
                return fail("a box answers yes, no or ok");
        } else if (folder) {
            if (action == "pick") {
                step.action = A::Pick;
                size_t i = 0;
                while (i < rest.size() && IsSpace(rest[i])) ++i;
                std::string_view path = rest.substr(i);
                while (!path.empty() && IsSpace(path.back())) path.remove_suffix(1);
                if (path.empty()) return fail("'pick' needs a folder");
                step.path = std::string(path);
                rest = {};
            } else if (action == "cancel") {
                step.action = A::Cancel;
            } else {
                return fail("the folder chooser takes pick PATH or cancel");
            }
        } else if (action == "click") {
            step.action = A::Click;
            if (!number(0, 65535, a)) return fail("'click' needs an item id 0..65535");
            step.id = static_cast<int>(a);
        } else if (action == "check") {
            step.action = A::Check;
            if (!number(0, 65535, a) || !number(0, 1, b)) return fail("'check' needs an item id and 0 or 1");
            step.id = static_cast<int>(a);
            step.value = static_cast<int>(b);
        } else if (action == "mouse" || action == "tap") {
            step.action = action == "mouse" ? A::Mouse : A::Tap;
            if (!number(-32768, 32767, a) || !number(-32768, 32767, b))
                return fail("'" + action + "' needs X and Y, -32768..32767");
            step.x = static_cast<int32_t>(a);
            step.y = static_cast<int32_t>(b);
        } else if (action == "down") {
            step.action = A::Down;
        } else if (action == "up") {
            step.action = A::Up;
        } else if (action == "enter") {
            step.action = A::Enter;
        } else if (action == "escape") {
            step.action = A::Escape;
        } else if (action == "close") {
            step.action = A::Close;
        } else {
            return fail("unknown action '" + action + "'");
        }
        if (!NextWord(rest).empty()) return fail("too many words");
        steps.push_back(std::move(step));
        if (end == text.size()) break;
    }
    mSteps = std::move(steps);
    return true;
}

bool DialogScript::Read(const std::string& nativePath)
{
    std::optional<std::string> text = ReadWholeFile(nativePath);
    if (!text) {
        mSteps.clear();
        mError = "cannot read " + nativePath;
        return false;
    }
    return Parse(*text);
}

}  // namespace platform
