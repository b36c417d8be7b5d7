// The effect table against the settings field table: ids in order, one probability field each.
#include "effects/Compose.h"
#include "effects/EffectRun.h"
#include "effects/EffectTable.h"
#include "settings/SettingsFields.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

// Holds the effect table to the settings field table by position: the effect at place i must have
// index i and field number 24 + i, so the second one sits on field 25, under the same name. The
// second test then goes from settings to the masks the effects run with.
TEST(EffectTable, EachEffectIsItsProbabilityFieldInFileOrder) {
    ASSERT_EQ(EffectTable().size(), kEffectCount);
    for (std::size_t i = 0; i < kEffectCount; ++i) {
        const EffectInfo& e = EffectTable()[i];
        EXPECT_EQ(EffectIndex(e.id), i);
        EXPECT_EQ(e.fieldNumber, 24 + static_cast<int>(i));
        const SettingsField* field = FindSettingsField(e.fieldNumber);
        // Stops here because the next checks read through the pointer.
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->name, e.name);
        EXPECT_EQ(field->encoding, FieldEncoding::Byte) << e.name;
    }
    EXPECT_EQ(EffectEntry(EffectId::TPartition2).family, EffectFamily::Partition);
    EXPECT_EQ(EffectEntry(EffectId::expansion2).family, EffectFamily::Expansion);
}

TEST(EffectTable, MasksComeFromEachEffectsOwnField) {
    Settings s = DefaultSettings();
    // A value of 3 gives the mask 7, which is 2^3 - 1, and 0 gives 0; ROGO2 keeps its default.
    s.MOTYAP = 3;
    s.SpreadA1 = 0;
    ResetCompose();
    ApplyComposeSettings(s, true);
    EXPECT_EQ(EffectRuns.EffectMask[EffectIndex(EffectId::MOTYAP)], 7);
    EXPECT_EQ(EffectRuns.EffectMask[EffectIndex(EffectId::SpreadA1)], 0);
    EXPECT_EQ(EffectRuns.EffectMask[EffectIndex(EffectId::ROGO2)], 16383);
    EXPECT_TRUE(Compose.Auto_Word);
    ApplyComposeSettings(s, false);
    EXPECT_FALSE(Compose.Auto_Word) << "no text to type";
    ResetCompose();
}

} // namespace
} // namespace vunt
