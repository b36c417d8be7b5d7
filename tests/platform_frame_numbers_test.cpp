// VUNT_STOP_FRAMES as both desktop backends read it: the numbers of the list, from narrow and
// from wide text alike, anything else skipped.
#include "platform/FrameNumbers.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

TEST(FrameNumbers, ListsReadAlikeFromNarrowAndWideText) {
    const struct {
        const char* name;
        const char* narrow;
        const wchar_t* wide;
        std::vector<std::uint32_t> want;
    } cases[] = {
        {"empty", "", L"", {}},
        {"one", "60", L"60", {60}},
        {"comma-separated", "60,255,1200", L"60,255,1200", {60, 255, 1200}},
        {"spaces and letters skipped", "a 7, x9;", L"a 7, x9;", {7, 9}},
        {"empty entries", ",,3,,", L",,3,,", {3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameNumbers(c.narrow), c.want) << c.name;
        EXPECT_EQ(FrameNumbers(c.wide), c.want) << c.name;
    }
}

} // namespace
} // namespace vunt
