// StatusOverlayStep: the counter or countdown, the date line and the password-error line.
#include "effects/StatusOverlay.h"

#include "common/RunPhase.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>

namespace vunt {

// Draws the run time, the date and the password errors onto the BackBuffer from one shared record,
// Overlay. The settings and the password count are written into that record beforehand, and
// StatusOverlayStep reads it once per call. Drawing also carries control: the counter starts the
// closing sequence once the countdown has passed zero.
StatusOverlayState Overlay;

void ResetStatusOverlay() {
    Overlay = StatusOverlayState{};
}

void ApplyOverlaySettings(const Settings& settings) {
    Overlay.toBlankScrTime = settings.toBlankScrTime;
    // The value 1 turns the date on; other values turn it off.
    Overlay.DateView = settings.DateView == 1;
}

void CountPasswordError() {
    ++Overlay.PassErrorCount;
}

namespace {

constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The countdown's end starts the closing sequence that ends in the blank screen.
void CountdownEnds() {
    StartClosing(true);
}

void DrawCounter() {
    const std::int32_t elapsed = static_cast<std::int32_t>(Host().RunTimeMs());
    char text[24];
    if (Overlay.toBlankScrTime == 0) {
        std::snprintf(text, sizeof text, "+%d", elapsed);
    } else {
        // Unsigned subtraction keeps the arithmetic defined if it wraps. Closing is asked for
        // below zero, not at it, and again on later calls while the time is over.
        std::int32_t left =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(Overlay.toBlankScrTime) -
                                      static_cast<std::uint32_t>(elapsed));
        if (left < 0) {
            left = 0;
            CountdownEnds();
        }
        std::snprintf(text, sizeof text, "-%d", left);
    }
    const int length = static_cast<int>(std::strlen(text));
    // The last digit is left out, so milliseconds show as hundredths: 12345 gives "+12345", drawn
    // as "+1234" from x = 308 - 48 = 260.
    DrawGlyphs(Display.BackBuffer.get(), 308 - 8 * length, 220, text, length - 1);
}

void DrawPassErrors() {
    if (Overlay.PassErrorCount == 0) return;
    ++Overlay.PassErrorBlink;
    // Calls 1 to 10 draw nothing, calls 11 to 20 draw the line, then the count restarts.
    if (Overlay.PassErrorBlink > 10) {
        char text[32];
        std::snprintf(text, sizeof text, "Pass Error!! [%d]", Overlay.PassErrorCount);
        DrawGlyphs(Display.BackBuffer.get(), 0, 204, text, static_cast<int>(std::strlen(text)));
        if (Overlay.PassErrorBlink == 20) Overlay.PassErrorBlink = 0;
    }
}

} // namespace

void FormatDateLine(char out[21]) {
    const LocalTime t = Host().Now();
    // A weekday or month out of range falls back to Sun or Jan, which keeps the table index valid.
    const int weekday = t.weekday >= 0 && t.weekday < 7 ? t.weekday : 0;
    const int month = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
    // Two digits each, whatever the clock says, so the line always fills its 20 cells.
    auto two = [](int v) { return static_cast<unsigned>(v) % 100u; };
    std::snprintf(out, 21, "%s %s %02u %02u:%02u:%02u ", kWeekdays[weekday], kMonths[month],
                  two(t.day), two(t.hour), two(t.minute), two(t.second));
}

void StatusOverlayStep() {
    DrawCounter();
    if (Overlay.DateView) {
        char line[21];
        FormatDateLine(line);
        DrawGlyphs(Display.BackBuffer.get(), 0, 220, line, 20);
    }
    DrawPassErrors();
}

} // namespace vunt
