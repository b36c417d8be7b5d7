// Worker jobs on their own thread, for work the frame thread must not wait for.
#include "backends/posix/PosixPlatform.h"

#include "backends/posix/PluginHelper.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace vunt {

namespace {

constexpr int kWorkerNice = 10;

class ThreadJob final : public WorkerJob {
  public:
    explicit ThreadJob(std::function<void()> job)
        : thread_([this, job = std::move(job)] {
              // The frame thread comes first: the job takes what time the frames leave.
              setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
              SetPluginCancelFlag(&cancel_);
              job();
              done_.store(true, std::memory_order_release);
          }) {}
    ~ThreadJob() override { Wait(); }
    bool Done() override { return done_.load(std::memory_order_acquire); }
    void Wait() override {
        if (thread_.joinable()) thread_.join();
    }
    // The job's plug-in calls see the flag; the one under way ends with its helper.
    void Cancel() override {
        cancel_.store(true);
        if (!Done()) InterruptPluginCall();
    }

  private:
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace

// VUNT_WORKER=inline runs every job at once on the caller's thread (to measure without workers).
std::unique_ptr<WorkerJob> PosixPlatform::StartWorker(std::function<void()> job) {
    static const bool inlineJobs = [] {
        const char* mode = std::getenv("VUNT_WORKER");
        return mode != nullptr && std::strcmp(mode, "inline") == 0;
    }();
    if (inlineJobs) return RunJobAtOnce(job);
    return std::make_unique<ThreadJob>(std::move(job));
}

} // namespace vunt
