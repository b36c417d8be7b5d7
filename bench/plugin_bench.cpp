// The cost of a picture plug-in call in its helper process, beside the same plug-in called
// in-process, for the question (IsSupported) and the decoding (GetPicture).
//
// Run: BUILD/bench/plugin_bench (after building the test plug-ins: BUILD/test-plugins/accept.spi)
#include "backends/posix/PluginHelper.h"
#include "vunt/picture_plugin.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <string>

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
