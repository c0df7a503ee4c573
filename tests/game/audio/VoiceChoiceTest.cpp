/*
 * Tests the choice of the next voice as a plain function of the setting and the last voice,
 * without a manager or a sound device.
 */
#include <gtest/gtest.h>

#include "common/util/Random.h"
#include "game/audio/VoiceManager.h"

namespace quill {
namespace {

TEST(VoiceChoiceTest, BothAlternatesRoundByRoundOtherSettingsStand) {
    EXPECT_EQ(VoiceManager::NextVoice(VoiceType::Both, VoiceType::Female), VoiceType::Male);
    EXPECT_EQ(VoiceManager::NextVoice(VoiceType::Both, VoiceType::Male), VoiceType::Female);
    for (VoiceType v : {VoiceType::Male, VoiceType::Female, VoiceType::Mute}) {
        EXPECT_EQ(VoiceManager::NextVoice(v, VoiceType::Male), v);
    }
    Random::Seed(4);
    bool male = false, female = false;
    for (int i = 0; i < 50; ++i) {
        // Mute as the last voice leaves nothing to alternate from, so each of the 50 calls draws
        // afresh and both voices must appear.
        VoiceType v = VoiceManager::NextVoice(VoiceType::Both, VoiceType::Mute);
        male |= v == VoiceType::Male;
        female |= v == VoiceType::Female;
        ASSERT_TRUE(v == VoiceType::Male || v == VoiceType::Female);
    }
    EXPECT_TRUE(male && female);
}

}  // namespace
}  // namespace quill
