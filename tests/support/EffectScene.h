// A composed scene for the random effects' tests and benchmarks: the display with the built-in
// pictures and a few lines of text in TextSurface, over freshly reset records.
#pragma once

#include "effects/EffectRun.h"
#include "platform/NullPlatform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vunt {

// Every record back at its start value (the seed at 1), then the display as the loading pass leaves
// it, with the built-in title, background and glyph pictures, TextSurface holding lines of text and
// the cursor on row 5, column 20.
void SetUpEffectScene();
// Probability bytes of the sixteen effects: the one named at n, the others at 0.
void SetOnlyEffect(EffectId id, std::int8_t n = 1);

// A trace of effect events frame by frame, as a headless run writes them.
class EffectTraceHost : public NullPlatform {
  public:
    struct Event {
        int frame;
        std::string value; // "NAME+" or "NAME-"
    };
    int frame = 0;
    std::vector<Event> events;
    void Trace(const std::string& key, const std::string& value) override {
        if (key == "effect") events.push_back({frame, value});
    }
};

} // namespace vunt
