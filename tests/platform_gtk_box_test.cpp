// The GTK desktop box: every text of the saver's boxes is drawable, and no display means no box.
#include "backends/gtk/DesktopBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vunt {
namespace {

TEST(GtkDesktopBox, EveryTextOfTheSaverIsDrawn) {
    const char* texts[] = {
        "PleaseSetteingFirst",
        "ShutDownFailer CheckYourSystem",
        "Error!!",
        "解放されてないぴょーん",
        "ピンチ！！",
        "TEXT Not Found TEXT = default",
        "エラー",
        "失敗！！",
        "WAVE形式のRIFFファイルではなかとです！",
        "fmtのチャンクはなかとです！",
        "dataのチャンクはなかとです！",
        "解放漏れ",
    };
    for (const char* text : texts) EXPECT_EQ(UndrawableGlyphs(text), 0) << text;
    EXPECT_GT(UndrawableGlyphs("\U0010FFFD"), 0) << "a character no font has is counted";
}

TEST(GtkDesktopBox, WithoutADisplayNothingIsShown) {
    const char* saved = std::getenv("DISPLAY");
    const std::string keep = saved ? saved : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(RunDesktopBox("Error!!", "ShutDownFailer CheckYourSystem"), kBoxNoDisplay);
    if (saved) setenv("DISPLAY", keep.c_str(), 1);
}

} // namespace
} // namespace vunt
