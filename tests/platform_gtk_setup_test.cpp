// The GTK setup dialog as laid out: every label and check box fits its place in the template and
// none is set over another, at the screen's scale, in the texts as written and in English; the
// password box shows that a password is set without showing it.
#include "backends/gtk/SetupDialog.h"
#include "common/Translate.h"
#include "settings/SetupForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vunt {
namespace {

// Runs on the private X server of xvfb_setup.test.sh, which sets GDK_SCALE (1, then 2).
class GtkSetupLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("VUNT_TEST_XVFB") == nullptr) GTEST_SKIP() << "needs the test's X server";
        ShowDefaults(form);
    }
    SetupForm form;
};

// Where a text is drawn: as wide as it needs, centred in the height of its place.
struct Ink {
    int left, top, right, bottom;
};
Ink InkOf(const SetupDialogLayout::Text& t) {
    const int top = t.y + (t.givenHeight - t.neededHeight) / 2;
    return {t.x, top, t.x + t.neededWidth, top + t.neededHeight};
}
bool Overlap(const Ink& a, const Ink& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every label and check box of layout has the room its text needs, and none covers another.
void ExpectEveryTextFits(const SetupDialogLayout& layout) {
    const char* scale = std::getenv("GDK_SCALE");
    EXPECT_EQ(layout.scale, scale != nullptr ? std::atoi(scale) : 1);
    ASSERT_EQ(layout.texts.size(), 40u + 16u); // the static texts and the check boxes
    for (const auto& t : layout.texts) {
        EXPECT_LE(t.neededWidth, t.givenWidth) << t.text;
        EXPECT_LE(t.neededHeight, t.givenHeight) << t.text;
    }
    for (std::size_t i = 0; i < layout.texts.size(); ++i) {
        for (std::size_t j = i + 1; j < layout.texts.size(); ++j) {
            EXPECT_FALSE(Overlap(InkOf(layout.texts[i]), InkOf(layout.texts[j])))
                << layout.texts[i].text << " and " << layout.texts[j].text;
        }
    }
}

bool Shows(const SetupDialogLayout& layout, const std::string& text) {
    return std::any_of(layout.texts.begin(), layout.texts.end(),
                       [&](const SetupDialogLayout::Text& t) { return t.text == text; });
}

TEST_F(GtkSetupLayout, EveryTextFitsItsPlaceAndNoneCoversAnother) {
    SetupDialogLayout layout;
    ASSERT_TRUE(LayOutSetupDialog(form, layout));
    ExpectEveryTextFits(layout);
    EXPECT_TRUE(Shows(layout, "DORODOROChange"));
}

// The English catalog's texts are longer than some of the template's: the dialog grows to fit.
TEST_F(GtkSetupLayout, InEnglishEveryTextFitsToo) {
    ASSERT_TRUE(UseBuiltInCatalog("en"));
    SetupDialogLayout layout;
    const bool laidOut = LayOutSetupDialog(form, layout);
    ClearCatalog();
    ASSERT_TRUE(laidOut);
    ExpectEveryTextFits(layout);
    EXPECT_TRUE(Shows(layout, "Melt"));
    EXPECT_TRUE(Shows(layout, "1 - 30: higher is rarer, 0: never"));
    EXPECT_FALSE(Shows(layout, "DORODOROChange"));
}

TEST_F(GtkSetupLayout, ThePasswordBoxShowsThatOneIsSetNotItsValue) {
    SetupDialogLayout layout;
    ASSERT_TRUE(LayOutSetupDialog(form, layout));
    EXPECT_EQ(layout.passwordText, "");
    EXPECT_EQ(layout.passwordHint, ""); // none set
    form.storedPassword = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2g";
    ASSERT_TRUE(LayOutSetupDialog(form, layout));
    EXPECT_EQ(layout.passwordText, "");
    EXPECT_EQ(layout.passwordHint, "(set)");
}

} // namespace
} // namespace vunt
