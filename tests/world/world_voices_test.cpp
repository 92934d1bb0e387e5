/*
 * Checks which voices the world hands to a callback when it walks its public address receivers and
 * its transmitters. Devices are registered with a World, while a table installed as the voice
 * system says what voice each one has, so the tests can set the two sides apart. A walk passes
 * over devices without a usable voice, goes on while the callback returns false and ends at the
 * first true. The free functions do the same on the current world and answer true when there is
 * none.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_voices.h"

namespace world_voices_test {
namespace {

// A small number dressed up as a pointer. It is compared by address and must not be dereferenced,
// since no record lies behind it.
VoiceRecord* VoiceAt(uintptr_t tag) { return reinterpret_cast<VoiceRecord*>(tag); }
uintptr_t TagOf(const VoiceRecord& voice) { return reinterpret_cast<uintptr_t>(&voice); }

// Voices the test hands out per device.
class TableVoices final : public WorldVoices {
 public:
  // Puts this table in place of the installed voices and keeps the former ones for the destructor
  // to put back. The maps are declared before previous_, so they already exist when the table
  // becomes reachable.
  TableVoices() : previous_(InstallWorldVoices(this)) {}
  ~TableVoices() override { InstallWorldVoices(previous_); }
  std::optional<PublicAddressVoice> OfPublicAddress(const Entity& receiver) override {
    const auto found = publicAddress.find(&receiver);
    // A device missing from the table has no answer at all, which is different from an entry whose
    // voice pointer is null.
    return found != publicAddress.end() ? std::optional(found->second) : std::nullopt;
  }
  std::optional<TransmitterVoiceState> OfTransmitter(const Entity& transmitter) override {
    const auto found = transmitters.find(&transmitter);
    return found != transmitters.end() ? std::optional(found->second) : std::nullopt;
  }
  std::map<const Entity*, PublicAddressVoice> publicAddress;
  std::map<const Entity*, TransmitterVoiceState> transmitters;

 private:
  WorldVoices* previous_;
};

class WorldVoicesTest : public testing::Test {
 protected:
  // The fixture keeps a reference of its own to each device, so the raw pointers used as map keys
  // stay valid for the whole test.
  Ref<vorn::test::TestEntity> Device() {
    devices_.emplace_back(new vorn::test::TestEntity);
    return devices_.back();
  }
  vorn::test::WorldSeams seams_;
  TableVoices voices_;
  std::vector<Ref<vorn::test::TestEntity>> devices_;
};

TEST_F(WorldVoicesTest, PublicAddressReceiversWithAVoiceAreHandedOverInOrderUntilOneIsTaken) {
  World world(nullptr, false, &seams_.clock);
  const Ref<Entity> silent = Device();
  const Ref<Entity> first = Device();
  const Ref<Entity> second = Device();
  // The order of activation is the order the walk is expected to follow.
  for (Entity* receiver : {silent.Get(), first.Get(), second.Get()}) world.SetPASReceiverActive(*receiver, true);
  // This receiver is known to the voice system but has a null voice, so the walk must step over it
  // without stopping.
  voices_.publicAddress[silent.Get()] = PublicAddressVoice{nullptr, 1, 1};
  voices_.publicAddress[first.Get()] = PublicAddressVoice{VoiceAt(0x10), 3, 7};
  voices_.publicAddress[second.Get()] = PublicAddressVoice{VoiceAt(0x20), 4, 8};

  std::vector<std::string> seen;
  // Returning false means "not taken", which lets the walk go on to the next receiver.
  const auto record = [&seen](VoiceRecord& voice, int32_t channel, int32_t owner) {
    seen.push_back(std::to_string(TagOf(voice)) + "/" + std::to_string(channel) + "/" + std::to_string(owner));
    return false;
  };
  EXPECT_FALSE(world.ForEachPublicAddress(record));
  // Voice address, channel and owner: the tag 0x10 prints as 16, hence "16/3/7" for the first
  // receiver with a voice.
  EXPECT_EQ(seen, (std::vector<std::string>{"16/3/7", "32/4/8"}));

  seen.clear();
  // The free function finds the world by itself. The silent receiver is still skipped, so the
  // first one taken is again 16.
  EXPECT_TRUE(ForEachPublicAddress([&](VoiceRecord& voice, int32_t channel, int32_t owner) {
    record(voice, channel, owner);
    return true;
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"16/3/7"})) << "the first taken ends the walk";
}

TEST_F(WorldVoicesTest, OnlyReceivingTransmittersWhoseVoicePlaysAreHandedOver) {
  World world(nullptr, false, &seams_.clock);
  TransmitterView receiving;
  receiving.on = true;
  receiving.nearCamera = true;
  receiving.receiveEnabled = true;
  const Ref<Entity> playing = Device();
  const Ref<Entity> switchedOff = Device();
  const Ref<Entity> deaf = Device();
  const Ref<Entity> far = Device();
  const Ref<Entity> voiceless = Device();
  const Ref<Entity> last = Device();
  // All six are registered with the same receiving view, so whatever sets them apart later comes
  // from the voice table alone.
  for (Entity* transmitter : {playing.Get(), switchedOff.Get(), deaf.Get(), far.Get(), voiceless.Get(), last.Get()}) {
    world.UpdateTransmitter(*transmitter, receiving);
  }
  // Stops here if one is not listed, because its absence from the result below would then prove
  // nothing.
  ASSERT_EQ(world.Transmitters().Size(), 6u);
  // The voice system's state of each as the walk reads it.
  voices_.transmitters[playing.Get()] = TransmitterVoiceState{VoiceAt(0x10), 5, true, true, true};
  // The middle four entries each break a single condition: one of the three flags is false, or the
  // voice is null.
  voices_.transmitters[switchedOff.Get()] =
      TransmitterVoiceState{VoiceAt(0x20), 6, false, true, true};
  voices_.transmitters[deaf.Get()] = TransmitterVoiceState{VoiceAt(0x30), 7, true, false, true};
  voices_.transmitters[far.Get()] = TransmitterVoiceState{VoiceAt(0x40), 8, true, true, false};
  voices_.transmitters[voiceless.Get()] = TransmitterVoiceState{nullptr, 9, true, true, true};
  voices_.transmitters[last.Get()] = TransmitterVoiceState{VoiceAt(0x50), 10, true, true, true};

  std::vector<int32_t> channels;
  // The callback takes nothing, so the walk has to reach the end. Channel 10 in the result shows
  // that the four rejected ones before it did not end the walk.
  EXPECT_FALSE(ForEachTransmitter([&channels](VoiceRecord&, int32_t channel) {
    channels.push_back(channel);
    return false;
  }));
  EXPECT_EQ(channels, (std::vector<int32_t>{5, 10}));
}

TEST_F(WorldVoicesTest, WithoutAWorldBothWalksAnswerTrue) {
  // The worlds of the other tests are locals of their bodies, so none may be left when this one
  // starts.
  ASSERT_EQ(GetWorld(), nullptr);
  int calls = 0;
  // The callback would return true as well, so the answer alone is ambiguous; the count of 0 shows
  // that it came from the missing world.
  EXPECT_TRUE(ForEachPublicAddress([&calls](VoiceRecord&, int32_t, int32_t) { return ++calls > 0; }));
  EXPECT_TRUE(ForEachTransmitter([&calls](VoiceRecord&, int32_t) { return ++calls > 0; }));
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace world_voices_test
