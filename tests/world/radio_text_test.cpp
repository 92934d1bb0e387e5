/*
 * Checks the texts and the switching of the radio. The first half expands macros in radio texts
 * and call signs from a sender, a channel and the string table. The second half decides from
 * activity, membership and the player's state which channels are on, with recorders in place of
 * the real switches, and ends with the member ids the server routes by. String tables and custom
 * channels are shared by the whole process, so the fixtures reset them before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/stringtable/stringtable_set.h"
#include "banks/streams/input_stream.h"
#include "entities/entity.h"
#include "world/custom_radio_channels.h"
#include "world/radio_text.h"
#include "world/world.h"
#include "tests/world/world_fixture.h"

namespace radio_text_test {
namespace {

// Gives each test a small string table, untouched channels and one sender whose facts can be
// copied and changed.
class RadioTextTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string texts =
        "\"LANGUAGE\",\"English\"\n\"STR_WEST\",\"BLUFOR\"\n\"STR_EAST\",\"OPFOR\"\n\"STR_CIVILIAN\",\"Civilian\"\n"
        "\"STR_RADIO_HELLO\",\"Hello\"\n";
    QIStrStream in(texts.data(), static_cast<int32_t>(texts.size()));
    ASSERT_TRUE(TheStringtables().Load("radio_text_test", in, 1.0f, true, StringtableForm::Text));
    ResetCustomChannels();
    // Side 1 takes its text from STR_WEST, hence the BLUFOR in the expected results.
    adams_.side = 1;
    adams_.personName = "Adams";
    // Too large for 32 bits, so a narrowed id would show up in the text.
    adams_.objectId = 1234567890123;
  }
  void TearDown() override {
    TheStringtables().Unload("radio_text_test");
    ResetCustomChannels();
  }
  RadioSenderFacts adams_;
};

TEST_F(RadioTextTest, MacrosExpandByATable) {
  // Index 2 is labelled CUSTOM3, as labels count from one.
  CustomChannel& channel = CustomChannels()[2];
  RadioSenderFacts driver = adams_;
  driver.vehicleName = "Truck";
  driver.vehiclePosition = "Driver";
  struct Case {
    const char* text;
    const char* expanded;
  };
  // Macro names ignore case, and a doubled percent sign gives one. An unknown macro vanishes up to
  // the first character that can't belong to a name, which leaves the "!". A dollar sign looks the
  // rest up in the string table. The last row reads from the left: "%%" gives "%", then the name,
  // then "%%" again.
  const Case cases[] = {
      {"%UNIT_SIDE %UNIT_NAME", "BLUFOR Adams"},
      {"100%% sure", "100% sure"},
      {"%unit_ref", "Unit1234567890123"},
      {"[%Channel_Label]", "[CUSTOM3]"},
      {"%NO_SUCH_MACRO!", "!"},
      {"%$STR_RADIO_HELLO, %UNIT_NAME", "Hello, Adams"},
      {"%UNIT_VEH_NAME/%UNIT_VEH_POSITION", "Truck/Driver"},
      {"plain text", "plain text"},
      {"ends with %", "ends with "},
      {"%%%UNIT_NAME%%", "%Adams%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandRadioText(c.text, &channel, &driver), c.expanded) << c.text;
}

TEST_F(RadioTextTest, AnUnknownSideOrNoSenderGivesAQuestionMarkAndNoUnitText) {
  RadioSenderFacts other = adams_;
  // No side text belongs to 4, so the question mark takes its place.
  other.side = 4;
  EXPECT_EQ(ExpandRadioText("%UNIT_SIDE", nullptr, &other), "?");
  EXPECT_EQ(ExpandRadioText("%UNIT_SIDE|%UNIT_NAME|%CHANNEL_LABEL|%UNIT_REF", nullptr,
                            static_cast<const RadioSenderFacts*>(nullptr)),
            "?|||");
}

TEST_F(RadioTextTest, TheCallSignIsTheSideWithoutOneAndExpandsForTheSender) {
  CustomChannel& channel = CustomChannels()[0];
  // The call sign is still empty after the reset, so the sender's side is used.
  EXPECT_EQ(FormatCallSign(channel, &adams_), "BLUFOR");
  channel.callSign = "%UNIT_NAME of %CHANNEL_LABEL";
  EXPECT_EQ(FormatCallSign(channel, &adams_), "Adams of CUSTOM1");
}

// Scripts and clients' messages write call signs: the expansion stays
// bounded and never splits a character.
TEST_F(RadioTextTest, TheExpandedTextIsCutAtACharacterBoundaryAndLongNamesExpandToNothing) {
  RadioSenderFacts longName = adams_;
  longName.personName = std::string(300, 'x');
  std::string manyMacros;
  for (int i = 0; i < 10; ++i) manyMacros += "%UNIT_NAME";
  // Ten names of 300 characters would make 3000, so the limit holds for the sum of the expansions,
  // not just for the text passed in.
  EXPECT_EQ(ExpandRadioText(manyMacros, nullptr, &longName).size(), kMaxExpandedRadioText);

  // Two-byte characters from an odd offset: the cut falls before a whole one.
  const std::string umlauts = "a" + [] {
    std::string text;
    for (int i = 0; i < 600; ++i) text += "\xC3\xA4";
    return text;
  }();
  const std::string cut = ExpandRadioText(umlauts, nullptr, &adams_);
  // One byte for the "a" and two for each umlaut always make an odd length. The limit is even, so
  // its last byte stays unused rather than holding half a character.
  EXPECT_EQ(cut.size(), kMaxExpandedRadioText - 1);
  // 0xA4 is the second byte of the umlaut, so the last character is whole.
  EXPECT_EQ(static_cast<unsigned char>(cut.back()), 0xA4);

  // A name of exactly the greatest length is still read as a name. It is unknown and expands to
  // nothing.
  EXPECT_EQ(ExpandRadioText("%" + std::string(kMaxRadioMacroName, 'A') + "|", nullptr, &adams_), "|");
  // Underscores belong to the name, which makes it 9 characters longer than the limit. It must not
  // be taken for UNIT_NAME by its beginning, or "Adams" would appear.
  EXPECT_EQ(ExpandRadioText("%UNIT_NAME" + std::string(kMaxRadioMacroName, '_') + "|", nullptr, &adams_), "|")
      << "a name of more than 64 characters is no macro";
}

// --- channel availability and the channel switches -------------------------------------------

class RecordingSwitches final : public IRadioChannelSwitches {
 public:
  void SetGlobalActive(bool on) override { global = on; }
  void SetVehicleActive(uintptr_t channel, bool on) override { vehicle.push_back({channel, on}); }
  // The index is not checked, so callers must pass 0 to kCount - 1.
  void SetCustomActive(int32_t index, bool on) override { custom[static_cast<size_t>(index)] = on; }

  bool global = false;
  std::vector<std::pair<uintptr_t, bool>> vehicle;
  std::array<bool, CustomChannel::kCount> custom{};
};

class CustomChannelsTest : public testing::Test {
 protected:
  void SetUp() override { ResetCustomChannels(); }
  // Runs before the two entities are destroyed, so the channels drop their members while these
  // still exist.
  void TearDown() override { ResetCustomChannels(); }
  Entity player_{nullptr, nullptr, CreationRecord{}};
  Entity other_{nullptr, nullptr, CreationRecord{}};
};

TEST_F(CustomChannelsTest, AChannelIsAvailableOnlyActiveWithThePlayerAmongItsMembers) {
  CustomChannel& first = CustomChannels()[0];
  first.active = true;
  // The numbers 6 to 15 stand for the custom channels 0 to 9, so 6 asks about the first.
  EXPECT_FALSE(CustomChannelAvailable(6, &player_)) << "active without members";
  first.units.emplace_back(&other_);
  EXPECT_FALSE(CustomChannelAvailable(6, &player_));
  first.units.emplace_back(&player_);
  EXPECT_TRUE(CustomChannelAvailable(6, &player_));
  EXPECT_TRUE(first.IsMember(player_));
  first.active = false;
  EXPECT_FALSE(CustomChannelAvailable(6, &player_));
  for (const int32_t outside : {5, 16, -1}) EXPECT_FALSE(CustomChannelAvailable(outside, &player_)) << outside;
}

TEST_F(CustomChannelsTest, TheRadioIsOffWithoutEnableRadioOrALiveUnitOutsideSinglePlayer) {
  // The player belongs to each active channel, so the custom switches depend on the radio as a
  // whole.
  for (CustomChannel& channel : CustomChannels()) {
    channel.active = true;
    channel.units.emplace_back(&player_);
  }
  struct Case {
    bool enableRadio;
    int32_t mode;
    bool hasUnit;
    int32_t life;
    bool on;
  };
  // Mode 0 needs no unit. Mode 1 needs one whose life state is 0, 2 or 3; with 1 or 4 the radio is
  // off. The missing enableRadio overrules the rest.
  const Case cases[] = {{false, 0, true, 0, false}, {true, 0, false, 0, true},  {true, 1, false, 0, false},
                        {true, 1, true, 1, false},  {true, 1, true, 2, true},   {true, 1, true, 3, true},
                        {true, 1, true, 4, false},  {true, 1, true, 0, true}};
  for (const Case& c : cases) {
    // The switcher remembers the linked vehicle channel, so each case starts with a new one.
    RadioChannelSwitcher switcher;
    RecordingSwitches switches;
    RadioChannelInputs inputs;
    inputs.enableRadio = c.enableRadio;
    inputs.mode = c.mode;
    inputs.realPlayerHasUnit = c.hasUnit;
    inputs.realPlayerLifeState = c.life;
    inputs.playerOn = &player_;
    switcher.Update(inputs, switches);
    EXPECT_EQ(switches.global, c.on) << c.enableRadio << " " << c.mode << " " << c.hasUnit << " " << c.life;
    for (const bool custom : switches.custom) EXPECT_EQ(custom, c.on);
  }
}

TEST_F(CustomChannelsTest, TheVehicleChannelFollowsTheCameraUnitAndNeverGoesOnInTheIntro) {
  RadioChannelSwitcher switcher;
  RecordingSwitches switches;
  RadioChannelInputs inputs;
  inputs.candidateVehicleChannel = 11;
  switcher.Update(inputs, switches);
  inputs.candidateVehicleChannel = 22;
  switcher.Update(inputs, switches);
  inputs.candidateVehicleChannel = 0;
  switcher.Update(inputs, switches);
  // Going from 11 to 22 switches the old channel off before the new one on, so two vehicles are
  // never heard together. Candidate 0 means no vehicle and only switches 22 off.
  const std::vector<std::pair<uintptr_t, bool>> expected = {{11, true}, {11, false}, {22, true}, {22, false}};
  EXPECT_EQ(switches.vehicle, expected);
  EXPECT_EQ(switcher.LinkedVehicleChannel(), 0u);

  RecordingSwitches intro;
  inputs.mode = RadioChannelSwitcher::kIntroMode;
  inputs.realPlayerHasUnit = true;
  inputs.candidateVehicleChannel = 33;
  // The switcher has nothing linked by now, so even an off call for 33 would be an error. The
  // global channel still goes on.
  switcher.Update(inputs, intro);
  EXPECT_TRUE(intro.global);
  EXPECT_TRUE(intro.vehicle.empty());
}

// The World's radio as the channel update reaches it.
class RecordingWorldRadio final : public IWorldRadio {
 public:
  // Installing hands back the radio that was there, and the destructor restores it, so nested
  // recorders must end in reverse order. The switches are declared first and are ready before the
  // World can call them.
  RecordingWorldRadio() : previous_(InstallWorldRadio(this)) {}
  ~RecordingWorldRadio() override { InstallWorldRadio(previous_); }
  void SetGlobalActive(bool on) override { switches.SetGlobalActive(on); }
  void SetVehicleActive(uintptr_t channel, bool on) override { switches.SetVehicleActive(channel, on); }
  void SetCustomActive(int32_t index, bool on) override { switches.SetCustomActive(index, on); }
  // Reports a unit with life state 0, which keeps the radio on and leaves membership to decide.
  bool RealPlayerUnit(const Entity*, int32_t& lifeState) const override {
    lifeState = 0;
    return true;
  }
  uintptr_t CameraUnitVehicleChannel() const override { return 0; }
  RecordingSwitches switches;

 private:
  IWorldRadio* previous_;
};

TEST_F(CustomChannelsTest, ChangingThePlayedEntitySwitchesTheCustomChannelsAtOnce) {
  vorn::test::WorldSeams seams;
  // Installed before the World is made and, as a local, removed after it is gone.
  RecordingWorldRadio radio;
  World world(nullptr, false, &seams.clock);
  CustomChannel& first = CustomChannels()[0];
  first.active = true;
  first.units.emplace_back(&player_);
  // No simulation step follows: the call itself has to update the switches.
  world.SetPlayerOn(&player_);
  EXPECT_TRUE(radio.switches.custom[0]);
  EXPECT_FALSE(radio.switches.custom[1]);
  // The World's own channels are heard as they are switched.
  EXPECT_TRUE(world.GlobalRadio().IsAudible());
  EXPECT_TRUE(world.GetCustomRadio(0).IsAudible());
  EXPECT_FALSE(world.GetCustomRadio(1).IsAudible());
  world.SetPlayerOn(&other_);
  EXPECT_FALSE(radio.switches.custom[0]);
  EXPECT_FALSE(world.GetCustomRadio(0).IsAudible());
  world.SetPlayerOn(nullptr);
}

// The network server routes a custom channel's chat to its members.
TEST_F(CustomChannelsTest, TheServerLearnsTheNetworkIdsOfAChannelsLiveMembers) {
  // This reference alone keeps the entity alive. Once it is cleared, the channel still has the
  // entry, but it leads to nothing.
  Ref<Entity> gone(new Entity(nullptr, nullptr, CreationRecord{}));
  player_.SetNetworkId(NetworkId(3, 41));
  other_.SetNetworkId(NetworkId(4, 7));
  CustomChannel& third = CustomChannels()[2];
  third.units.emplace_back(&player_);
  third.units.emplace_back(gone.Get());
  third.units.emplace_back(&other_);
  gone = nullptr;
  WorldRadioChannels channels;
  // Takes the index from zero, not the channel number from 6 used by CustomChannelAvailable.
  const std::optional<std::vector<NetworkId>> units = channels.ChannelUnits(2);
  ASSERT_TRUE(units.has_value());
  // The ids keep the members' order and close the gap left by the lost one.
  EXPECT_EQ(*units, (std::vector<NetworkId>{NetworkId(3, 41), NetworkId(4, 7)}));
  // A valid channel without members gives an empty list, an index outside 0..9 no list at all.
  // Callers have to tell the two apart.
  EXPECT_EQ(channels.ChannelUnits(0), std::optional<std::vector<NetworkId>>(std::vector<NetworkId>{}));
  EXPECT_FALSE(channels.ChannelUnits(10).has_value());
  EXPECT_FALSE(channels.ChannelUnits(-1).has_value());
}

TEST_F(CustomChannelsTest, AMemberThatIsGoneNoLongerMakesAChannelAvailable) {
  Ref<Entity> gone(new Entity(nullptr, nullptr, CreationRecord{}));
  CustomChannel& first = CustomChannels()[0];
  first.active = true;
  first.units.emplace_back(gone.Get());
  EXPECT_TRUE(CustomChannelAvailable(6, gone.Get()));
  gone = nullptr;
  // The entry that has lost its entity must not match another one.
  EXPECT_FALSE(CustomChannelAvailable(6, &player_));
}

TEST(CustomRadioIndex, IndexesOutsideTheTenChannelsGiveTheFirst) {
  for (const int32_t valid : {0, 9}) EXPECT_EQ(CustomRadioIndex(valid), valid);
  // Out of range gives 0 and is not clamped: 10 becomes 0, not 9. The smallest int is written as a
  // difference because 2147483648 does not fit an int literal.
  for (const int32_t invalid : {10, -1, -2147483647 - 1}) EXPECT_EQ(CustomRadioIndex(invalid), 0) << invalid;
}

}  // namespace
}  // namespace radio_text_test
