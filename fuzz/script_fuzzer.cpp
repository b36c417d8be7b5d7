// libFuzzer target for the headless input script: any bytes as a script; what it queues stays
// bounded by the script's size and the move limit.
#include "backends/headless/Script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<vunt::ScriptEvent> script;
    std::string error;
    if (!vunt::ParseScript(text, script, error)) return 0;
    std::uint32_t previous = 0;
    std::size_t messages = 0;
    for (const vunt::ScriptEvent& event : script) {
        if (event.frame < previous || event.repeat > 100000) __builtin_trap();
        previous = event.frame;
        messages += event.messages.size();
    }
    if (script.size() > size || messages > 2 * size) __builtin_trap();
    return 0;
}
