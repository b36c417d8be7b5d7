// The one worker of the Windows backends: a thread that runs a job while frames go on.
#include "backends/win32/Win32Platform.h"

#include "backends/win32/Windows.h"

#ifdef VUNT_WIN32_PLUGINS
#include "backends/win32/PluginHost.h"
#endif

#include <atomic>
#include <thread>

namespace vunt {

namespace {

class ThreadJob final : public WorkerJob {
  public:
    explicit ThreadJob(std::function<void()> job)
        : thread_([this, job = std::move(job)] {
              // The frame thread comes first: the job takes what time the frames leave.
              SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#ifdef VUNT_WIN32_PLUGINS
              SetPluginCancelFlag(&cancel_);
#endif
              job();
              done_.store(true, std::memory_order_release);
          }) {
    }
    ~ThreadJob() override {
        Wait();
    }
    bool Done() override {
        return done_.load(std::memory_order_acquire);
    }
    void Wait() override {
        if (thread_.joinable()) thread_.join();
    }
    // The job's plug-in calls see the flag within a millisecond: the one under way ends with its
    // helper, later ones at once.
    void Cancel() override {
        cancel_.store(true);
    }

  private:
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace

std::unique_ptr<WorkerJob> Win32Platform::StartWorker(std::function<void()> job) {
    return std::make_unique<ThreadJob>(std::move(job));
}

} // namespace vunt
