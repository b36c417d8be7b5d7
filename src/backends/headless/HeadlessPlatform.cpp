// The headless backend's services: virtual clock and date, scripted messages, the trace lines,
// in-memory frames and their PNG dumps.
#include "backends/headless/HeadlessPlatform.h"

#include "backends/headless/Png.h"
#include "common/ProgramFolder.h"
#include "common/Trace.h"
#include "display/Present.h"

namespace vunt {

namespace {

constexpr std::int64_t kStartDate = 1767225600; // 2026-01-01 00:00:00 UTC

// The UTC calendar date and time of seconds since 1970 (the civil calendar, computed rather than
// asked of the C library, so every system gives the same date).
LocalTime UtcTime(std::int64_t seconds) {
    // The seconds must not be negative, because integer division rounds toward zero and would give
    // a wrong day before 1970.
    const std::int64_t days = seconds / 86400, rest = seconds % 86400;
    // Adding 719468 counts the days from 1 March of year 0, so a leap day falls at the end of its
    // counted year. An era is the 400-year cycle of 146097 days. For kStartDate, days is 20454, z
    // 739922, era 5 and doe 9437.
    const std::int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and each five of them span 153 days. Continuing the example,
    // yoe is 25, doy 306 and mp 10, which gives day 1 and month 1. January and February belong to
    // the next calendar year, hence 25 + 2000 + 1 = 2026.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    const int weekday = static_cast<int>((days + 4) % 7); // 1970-01-01 was a Thursday
    return {year,
            month,
            day,
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60),
            weekday};
}

// Wraps a real worker so that its result never depends on how fast the host is: asking whether the
// job is done blocks until it is. In virtual time the work therefore takes no time at all, and a
// run repeats frame for frame.
class VirtualTimeJob final : public WorkerJob {
  public:
    explicit VirtualTimeJob(std::unique_ptr<WorkerJob> job) : job_(std::move(job)) {}
    bool Done() override {
        job_->Wait();
        return true;
    }
    void Wait() override { job_->Wait(); }
    void Cancel() override { job_->Cancel(); }

  private:
    std::unique_ptr<WorkerJob> job_;
};

} // namespace

std::unique_ptr<WorkerJob> HeadlessPlatform::StartWorker(std::function<void()> job) {
    // The base class is named explicitly, since an unqualified call would come back to this
    // override.
    return std::make_unique<VirtualTimeJob>(SystemPlatform::StartWorker(std::move(job)));
}

HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options, std::vector<ScriptEvent> script,
                                   DesktopImage desktop, std::FILE* trace)
    : options_(options), script_(std::move(script)), desktop_(std::move(desktop)), trace_(trace),
      clock_(options.clockMs), startClock_(options.clockMs) {
    // layout_ must come from the same masks that DisplayMasks reports, because LastFrameRgb uses
    // it to take the frames' pixels apart.
    const PixelMasks masks = DisplayMasks();
    layout_ = LayoutFromMasks(masks.red, masks.green, masks.blue);
}

LocalTime HeadlessPlatform::Now() {
    return UtcTime(kStartDate + RunTimeMs() / 1000);
}

std::uint32_t HeadlessPlatform::RandomSeedValue() {
    // Without a given seed the virtual clock serves, so no host time enters the run.
    return options_.hasSeed ? options_.seed : clock_;
}

int HeadlessPlatform::ScreenWidth() {
    return desktop_.width > 0 ? desktop_.width : 320;
}
int HeadlessPlatform::ScreenHeight() {
    return desktop_.height > 0 ? desktop_.height : 240;
}

bool HeadlessPlatform::DesktopSnapshot(DesktopImage& out) {
    if (desktop_.width <= 0 || desktop_.height <= 0) return false;
    out = desktop_;
    return true;
}

PixelMasks HeadlessPlatform::DisplayMasks() {
    if (options_.pixel555) return {0x7C00, 0x03E0, 0x001F};
    return {};
}

// Keeps a copy of the frame for LastFrameRgb. The first present of a frame outside a modal loop
// also completes that frame: its trace line is written and its picture dumped. Later presents
// before the next TraceFrame only replace the copy, and events traced by then go to pending_ for
// the following line.
void HeadlessPlatform::Present(const Surface& frame, const GammaRamp* ramp) {
    shown_ = frame;
    shownHasRamp_ = ramp != nullptr;
    if (ramp != nullptr) shownRamp_ = *ramp;
    if (modal_ || !inFrame_) return;
    WriteLine(frameHead_, frameEvents_);
    inFrame_ = false;
    if (DumpsFrame(options_, framesRun_)) DumpFrame(framesRun_);
}

std::vector<std::uint8_t> HeadlessPlatform::LastFrameRgb() const {
    // Three bytes a pixel; before the first present the size is zero and the result is empty.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(shown_.width) * shown_.height * 3);
    if (!rgb.empty()) {
        ConvertFrameToRgb(shown_, layout_, shownHasRamp_ ? &shownRamp_ : nullptr, rgb.data());
    }
    return rgb;
}

void HeadlessPlatform::DumpFrame(std::uint32_t frame) {
    if (options_.dumpFolder.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.png", frame);
    WritePng(JoinPath(options_.dumpFolder, name), shown_.width, shown_.height, LastFrameRgb());
}

void HeadlessPlatform::QueueScriptEvents() {
    if (framesRun_ >= options_.frames) return;
    // Takes events due by the coming frame: with framesRun_ at 4, those for frame 5 or earlier. It
    // stops once messages are ready, so a later event's wait moves the clock only after the
    // earlier messages have been handed out.
    while (ready_.empty() && scriptPos_ < script_.size() &&
           script_[scriptPos_].frame <= framesRun_ + 1) {
        QueueEvent(script_[scriptPos_++]);
    }
}

void HeadlessPlatform::QueueEvent(const ScriptEvent& event) {
    clock_ += event.waitMs;
    // The wait above counts even for an event without repeats. A zero count must not enter ready_,
    // because PollMessage decrements before it compares with zero.
    if (event.repeat == 0) return;
    for (const Message& message : event.messages) ready_.push_back({message, event.repeat});
}

// In a modal loop the event's frame number is ignored and the next one is simply taken. True means
// that an event was used up, even if it only moved the clock.
bool HeadlessPlatform::TakeModalEvent() {
    if (scriptPos_ >= script_.size()) return false;
    QueueEvent(script_[scriptPos_++]);
    return true;
}

bool HeadlessPlatform::PollMessage(Message& out) {
    if (!zeroLineWritten_) {
        WriteLine(Head(0, "Opening"), pending_);
        pending_.clear();
        zeroLineWritten_ = true;
    }
    // A real termination request goes ahead of scripted messages still waiting.
    if (TakeTerminationRequest()) {
        out = Message{MessageType::Terminate};
        return true;
    }
    if (ready_.empty()) {
        if (!modal_) {
            QueueScriptEvents();
        } else if (!modalTurnTaken_) {
            // One script event at most per modal turn, so that the loop can react between events.
            modalTurnTaken_ = true;
            if (TakeModalEvent()) idle_ = false;
        }
    }
    if (!ready_.empty()) {
        out = ready_.front().message;
        if (--ready_.front().count == 0) ready_.pop_front();
        if (out.type == MessageType::MusicEnd) musicPlaying_ = false;
        return true;
    }
    if (closeSent_) return false;
    // With the script used up, a modal loop gets kModalIdleLimitMs of virtual time, counted from
    // the first empty poll, before it is ended. Outside one, the end comes once framesRun_ reaches
    // the frame limit.
    if (modal_ && scriptPos_ >= script_.size()) {
        if (!idle_) {
            idle_ = true;
            idleStart_ = clock_;
        }
        if (clock_ - idleStart_ < kModalIdleLimitMs) return false;
    } else if (modal_ || framesRun_ < options_.frames) {
        return false;
    }
    // The end of the script ends the run as a window closed from outside does: a polite end,
    // with the clean-exit marker.
    closeSent_ = true;
    out = Message{MessageType::Terminate};
    return true;
}

void HeadlessPlatform::DesktopMessageBox(const std::string& text, const std::string& caption) {
    Trace("message", MessageBoxTraceValue(text, caption));
}

bool HeadlessPlatform::SoundOpen() {
    Trace("sound", "open");
    return true;
}

bool HeadlessPlatform::SoundLoad(const PcmFormat& format, const std::vector<std::uint8_t>& data) {
    Trace("sound", "load:" + std::to_string(format.channels) + "x" +
                       std::to_string(format.bitsPerSample) + "@" +
                       std::to_string(format.samplesPerSecond) + ":" + std::to_string(data.size()));
    const int frameBytes = format.channels * (format.bitsPerSample / 8);
    // Stereo at 16 bits has 4 bytes a frame, so 176400 bytes make 44100 frames, one second at
    // 44100 Hz.
    soundFrames_ = frameBytes > 0 ? data.size() / static_cast<std::size_t>(frameBytes) : 0;
    soundRate_ =
        format.samplesPerSecond > 0 ? static_cast<std::uint32_t>(format.samplesPerSecond) : 0;
    soundStarted_ = false;
    return true;
}

// The sound lasts soundFrames_ / soundRate_ seconds of the virtual clock from its start.
bool HeadlessPlatform::SoundPlay() {
    Trace("sound", "play");
    if (soundRate_ == 0) return false;
    const std::uint64_t elapsed = clock_ - soundStart_;
    // Multiplied out to avoid rounding: 22050 frames at 44100 Hz still refuse a new start after
    // 499 ms and allow it after 500.
    if (soundStarted_ && elapsed * soundRate_ < soundFrames_ * 1000) return false;
    soundStarted_ = true;
    soundStart_ = clock_;
    return true;
}

// The music behaves as the desktop's does: a file that cannot be read does not open, and stopping
// a piece that plays reports its end like a piece that ran out.
bool HeadlessPlatform::MusicOpen(const std::string& path) {
    Trace("music", "open:" + TraceWord(path));
    // Opened only to learn whether it can be read, then closed again.
    std::FILE* file = OpenRegularStream(path);
    musicOpen_ = file != nullptr;
    if (file != nullptr) std::fclose(file);
    if (!musicOpen_) Trace("music", "unplayable");
    return musicOpen_;
}

bool HeadlessPlatform::MusicPlay() {
    Trace("music", "play");
    musicPlaying_ = musicOpen_;
    return musicOpen_;
}

void HeadlessPlatform::MusicStop() {
    Trace("music", "stop");
    if (!musicPlaying_) return;
    musicPlaying_ = false;
    // The end arrives through PollMessage, behind messages already queued. A second stop adds
    // none, as musicPlaying_ is cleared by then.
    ready_.push_back({Message{MessageType::MusicEnd}, 1});
}

void HeadlessPlatform::MusicClose() {
    Trace("music", "close");
    musicOpen_ = musicPlaying_ = false;
}

// Values come escaped (TraceWord, TraceQuoted); any byte that could still break the line is
// written \xHH here.
void HeadlessPlatform::Trace(const std::string& key, const std::string& value) {
    std::string event = key + "=";
    for (unsigned char c : value) {
        if (c >= ' ' && c <= '~') {
            event += static_cast<char>(c);
        } else {
            event += TraceWord(std::string(1, static_cast<char>(c)));
        }
    }
    (inFrame_ ? frameEvents_ : pending_).push_back(std::move(event));
}

void HeadlessPlatform::TraceFrame(const std::string& phase) {
    // Still being in a frame means that the previous one was never presented outside a modal loop;
    // its line is written now so that its events are not lost.
    if (inFrame_) WriteLine(frameHead_, frameEvents_);
    ++framesRun_;
    frameHead_ = Head(framesRun_, phase);
    frameEvents_ = std::move(pending_);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    pending_.clear();
    inFrame_ = true;
}

void HeadlessPlatform::TraceRunEnd(const std::string& phase) {
    if (!zeroLineWritten_) {
        WriteLine(Head(0, "Opening"), pending_);
        zeroLineWritten_ = true;
    } else {
        if (inFrame_) WriteLine(frameHead_, frameEvents_);
        // Events traced after the last frame's line get a line of their own, numbered one past
        // that frame.
        if (!pending_.empty()) WriteLine(Head(framesRun_ + 1, phase), pending_);
    }
    inFrame_ = false;
    pending_.clear();
}

std::string HeadlessPlatform::Head(std::uint32_t frame, const std::string& phase) const {
    return "frame=" + std::to_string(frame) + " t=" + std::to_string(clock_) + " phase=" + phase;
}

// Joins head and events with spaces, as in "frame=3 t=1200 phase=Opening sound=play". A failed
// write sets traceFailed_ for good, and the run goes on.
void HeadlessPlatform::WriteLine(const std::string& head, const std::vector<std::string>& events) {
    if (trace_ == nullptr) return;
    std::string line = head;
    for (const std::string& event : events) line += " " + event;
    line += "\n";
    // Line by line, so that a run that dies keeps every line before it.
    if (std::fwrite(line.data(), 1, line.size(), trace_) != line.size() || std::fflush(trace_) != 0)
        traceFailed_ = true;
}

} // namespace vunt
