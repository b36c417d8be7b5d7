// Parsing the headless input script into queued messages and waits.
#include "backends/headless/Script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace vunt {

namespace {

// Turns script text into a list of timed events. ParseScript splits each line into a frame number,
// an event word and the rest, and ParseEvent builds the messages or the wait from them, with
// KeyMessages and ParseKeyName resolving keys. A false from parsing the frame or the event stops
// ParseScript with an error giving the line's number and text. The finished list is ordered by
// frame.
struct NamedKey {
    const char* name;
    std::uint32_t code;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x0D},     {"Return", 0x0D}, {"Escape", 0x1B}, {"Esc", 0x1B},      {"Space", 0x20},
    {"Backspace", 0x08}, {"Tab", 0x09},    {"Shift", 0x10},  {"Control", 0x11},  {"Ctrl", 0x11},
    {"Alt", 0x12},       {"Pause", 0x13},  {"PageUp", 0x21}, {"PageDown", 0x22}, {"End", 0x23},
    {"Home", 0x24},      {"Left", 0x25},   {"Up", 0x26},     {"Right", 0x27},    {"Down", 0x28},
    {"Insert", 0x2D},    {"Delete", 0x2E}, {"F1", 0x70},     {"F2", 0x71},       {"F3", 0x72},
    {"F4", 0x73},        {"F5", 0x74},     {"F6", 0x75},     {"F7", 0x76},       {"F8", 0x77},
    {"F9", 0x78},        {"F10", 0x79},    {"F11", 0x7A},    {"F12", 0x7B},
};

bool ParseNumber(const std::string& text, std::uint32_t& value, int base = 10) {
    if (text.empty()) return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, base);
    // strtoull accepts a sign and wraps negatives, so signs are refused here. A number too big for
    // it comes back as its maximum and fails the 32-bit limit; trailing characters, as in "12x",
    // fail too.
    if (*end != '\0' || v > 0xFFFFFFFFull || text[0] == '-' || text[0] == '+') return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool KeyMessages(const std::string& event, const std::string& arg, std::vector<Message>& out) {
    std::uint32_t code = 0;
    if (!ParseKeyName(arg, code)) return false;
    // Plain "key" passes both tests: "key a" queues KeyDown 0x41, then KeyUp 0x41.
    if (event != "keyup") out.push_back({MessageType::KeyDown, code});
    if (event != "keydown") out.push_back({MessageType::KeyUp, code});
    return true;
}

bool ParseEvent(const std::string& event, const std::string& arg, ScriptEvent& out) {
    if (event == "key" || event == "keydown" || event == "keyup")
        return KeyMessages(event, arg, out.messages);
    if (event == "move") {
        std::uint32_t count = 1;
        if (!arg.empty() && (!ParseNumber(arg, count) || count > 100000)) return false;
        // "move 500" stores one MouseMove with repeat 500, not 500 messages; "move 0" stores none.
        out.messages.assign(count > 0 ? 1 : 0, Message{MessageType::MouseMove});
        out.repeat = count;
        return true;
    }
    if (event == "text") {
        // One message per byte, so a two-byte UTF-8 letter gives two; unsigned char keeps bytes
        // above 127 from turning negative.
        for (unsigned char c : arg) out.messages.push_back({MessageType::Char, c});
        return true;
    }
    if (event == "wait") return ParseNumber(arg, out.waitMs);
    // The events below take no argument, so "click 3" is an error.
    if (!arg.empty()) return false;
    if (event == "click")
        out.messages.push_back({MessageType::LeftButton, 1});
    else if (event == "rclick")
        out.messages.push_back({MessageType::RightButton, 2});
    else if (event == "release")
        out.messages.push_back({MessageType::LeftButtonUp, 0});
    else if (event == "rrelease")
        out.messages.push_back({MessageType::RightButtonUp, 0});
    else if (event == "deactivate")
        out.messages.push_back({MessageType::Deactivate});
    else if (event == "musicend")
        out.messages.push_back({MessageType::MusicEnd});
    else
        return false;
    return true;
}

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

} // namespace

bool ParseKeyName(const std::string& name, std::uint32_t& code) {
    if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0]))) {
        // Letters give the code of their capital: "a" and "A" are both 0x41.
        code = static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(name[0])));
        return true;
    }
    for (const NamedKey& key : kNamedKeys) {
        if (name == key.name) {
            code = key.code;
            return true;
        }
    }
    // code is written before the 0xFF limit is tested, so "0x1FF" returns false with code changed;
    // use it only on true.
    return name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X') &&
           ParseNumber(name.substr(2), code, 16) && code <= 0xFF;
}

bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        std::istringstream words(trimmed);
        std::string frame, event;
        words >> frame >> event;
        std::string arg;
        std::getline(words, arg);
        // Just the one separator after "text" is dropped, so further leading spaces are kept as
        // text; trailing ones went when the line was trimmed.
        arg = event == "text" ? arg.substr(arg.empty() ? 0 : 1) : Trim(arg);
        ScriptEvent parsed;
        if (!ParseNumber(frame, parsed.frame) || !ParseEvent(event, arg, parsed)) {
            error = "line " + std::to_string(number) + ": cannot read \"" + trimmed + "\"";
            return false;
        }
        out.push_back(std::move(parsed));
    }
    // Stable, so events of the same frame keep their script order, such as a keydown written
    // before its keyup.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

} // namespace vunt
