// The wave effects: two travelling bands, the swinging whole-screen wave and the growing wave on
// black, each a copy of the screen redrawn through WaveBlit.
#include "effects/Spread.h"

#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Distort.h"
#include "effects/EffectRun.h"

namespace vunt {

SpreadWaves Spread;

void ResetSpread() {
    Spread = SpreadWaves{};
}

namespace {

std::uint16_t NextSineSpan() {
    return static_cast<std::uint16_t>(64u << (NextRandom() & 3));
}

void WaveScreen(int bandTop, int bandHeight, int amplitude, unsigned span) {
    WaveBlit(Display.BackBuffer.get(), 0, bandTop, 320, 240, Display.WorkSurface.get(), 0, 0,
             bandHeight, amplitude, span);
}

// A one-in-32 chance per frame that a whole-screen wave stops.
bool WaveEnds() {
    return (NextRandom() & 0x1F) == 0;
}

void StartBand(SpreadState& s) {
    s.bandHeight = static_cast<std::int16_t>(NextRandom() % 15 + 3);
    const std::uint32_t r = NextRandom() & 3;
    s.step = static_cast<std::int8_t>(static_cast<int>(r) - 1);
    if (r < 2) {
        s.bandTop = 240;
        s.step = -1;
    } else {
        s.bandTop = static_cast<std::int16_t>(-s.bandHeight);
    }
    s.sineSpan = NextSineSpan();
}

bool BandFrame(SpreadState& s) {
    CopyScreen();
    WaveScreen(s.bandTop, s.bandHeight, static_cast<std::int8_t>(s.amplitude), s.sineSpan);
    s.amplitude = static_cast<std::int8_t>(NextRandom() & 0xFF);
    s.bandTop = static_cast<std::int16_t>(s.bandTop + s.step);
    return s.bandTop > 240 || s.bandTop < -20;
}

bool BlackWaveFrame(SpreadState& s) {
    CopyScreen();
    FillSurface(Display.BackBuffer.get(), 0);
    WaveScreen(0, 240, static_cast<std::int8_t>(s.amplitude), s.sineSpan);
    s.amplitude = static_cast<std::int8_t>(s.amplitude + 2);
    return WaveEnds();
}

bool SwingWaveFrame(SpreadState& s) {
    CopyScreen();
    WaveScreen(0, 240, s.amplitude, s.sineSpan);
    s.amplitude = static_cast<std::int16_t>(SineTable[2u * s.phase] >> 8);
    s.phase = static_cast<std::uint8_t>(s.phase + 50);
    return WaveEnds();
}

// One wave effect's frame: a running one draws (and may end), an idle one tests its trigger.
void RunWave(SpreadState& s, EffectId id, bool (*frame)(SpreadState&),
             void (*start)(SpreadState&)) {
    if (s.active) {
        if (frame(s)) {
            s.active = false;
            TraceEffectEnd(id);
        }
        return;
    }
    if (!EffectTestPasses(id)) return;
    start(s);
    s.active = true;
    TraceEffectStart(id);
}

void StartWholeScreen(SpreadState& s) {
    s.sineSpan = NextSineSpan();
}

} // namespace

void SpreadStep() {
    RunWave(Spread.A1, EffectId::SpreadA1, BandFrame, StartBand);
    RunWave(Spread.A2, EffectId::SpreadA2, BandFrame, StartBand);
    RunWave(Spread.A4, EffectId::SpreadA4, BlackWaveFrame, StartWholeScreen);
    RunWave(Spread.A3, EffectId::SpreadA3, SwingWaveFrame, StartWholeScreen);
}

} // namespace vunt
