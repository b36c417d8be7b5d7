// The cost of a picture plug-in call in the one helper process, beside a helper forked from the
// caller for each call (as the saver once did; with a large resident caller too, as a running
// saver with a big slideshow is) and the same plug-in called in-process.
//
// Run: BUILD/bench/plugin_bench (after building the test plug-ins: BUILD/test-plugins/accept.spi)
#include "backends/posix/PluginHelper.h"
#include "vunt/picture_plugin.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vunt {
namespace {

const std::string kPlugin = std::string(VUNT_BENCH_BINARY_DIR) + "/test-plugins/accept.spi";
const std::string kPicture = "/tmp/vunt-plugin-bench.tst";

void WritePicture() {
    std::ofstream(kPicture) << "TESTPIC 320 240 ok";
}

void BM_HelperIsSupported(benchmark::State& state) {
    WritePicture();
    for (auto _ : state) {
        PluginReply reply = RunPluginCall(PluginRequest::IsSupported, kPlugin, kPicture, 10000);
        benchmark::DoNotOptimize(reply.result);
    }
}
BENCHMARK(BM_HelperIsSupported)->Unit(benchmark::kMillisecond);

void BM_HelperGetPicture(benchmark::State& state) {
    WritePicture();
    for (auto _ : state) {
        PluginReply reply = RunPluginCall(PluginRequest::GetPicture, kPlugin, kPicture, 10000);
        benchmark::DoNotOptimize(reply.bits.data());
    }
}
BENCHMARK(BM_HelperGetPicture)->Unit(benchmark::kMillisecond);

// The first call of a run: the helper started (our executable again), then the call.
void BM_HelperStartAndIsSupported(benchmark::State& state) {
    WritePicture();
    for (auto _ : state) {
        EndPluginHelper();
        PluginReply reply = RunPluginCall(PluginRequest::IsSupported, kPlugin, kPicture, 10000);
        benchmark::DoNotOptimize(reply.result);
    }
}
BENCHMARK(BM_HelperStartAndIsSupported)->Unit(benchmark::kMillisecond);

// One call in a child forked for it: load, ask, hand the answer back through a pipe, end.
int ForkedIsSupported() {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        void* library = dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto ask = reinterpret_cast<VuntIsSupportedFunction>(dlsym(library, "IsSupported"));
        std::FILE* file = std::fopen(kPicture.c_str(), "rb");
        const int result = ask(kPicture.c_str(), file);
        _exit(write(ends[1], &result, sizeof result) == sizeof result ? 0 : 1);
    }
    close(ends[1]);
    int result = -1;
    if (read(ends[0], &result, sizeof result) != sizeof result) result = -1;
    close(ends[0]);
    waitpid(pid, nullptr, 0);
    return result;
}

// range(0): megabytes the caller holds resident while it forks.
void BM_ForkPerCallIsSupported(benchmark::State& state) {
    WritePicture();
    std::vector<char> resident(static_cast<std::size_t>(state.range(0)) << 20);
    std::memset(resident.data(), 1, resident.size());
    for (auto _ : state) benchmark::DoNotOptimize(ForkedIsSupported());
    benchmark::DoNotOptimize(resident.data());
}
BENCHMARK(BM_ForkPerCallIsSupported)->Arg(0)->Arg(512)->Unit(benchmark::kMillisecond);

// The same two calls made directly, as the saver made them before plug-ins had a helper.
void BM_InProcessIsSupportedAndGetPicture(benchmark::State& state) {
    WritePicture();
    for (auto _ : state) {
        void* library = dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto ask = reinterpret_cast<VuntIsSupportedFunction>(dlsym(library, "IsSupported"));
        auto get = reinterpret_cast<VuntGetPictureFunction>(dlsym(library, "GetPicture"));
        std::FILE* file = std::fopen(kPicture.c_str(), "rb");
        benchmark::DoNotOptimize(ask(kPicture.c_str(), file));
        std::fclose(file);
        void *info = nullptr, *bits = nullptr;
        benchmark::DoNotOptimize(get(kPicture.c_str(), 0, 0, &info, &bits, nullptr, 0));
        std::free(info);
        std::free(bits);
        dlclose(library);
    }
}
BENCHMARK(BM_InProcessIsSupportedAndGetPicture)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vunt

BENCHMARK_MAIN();
