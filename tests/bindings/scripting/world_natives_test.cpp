// The World project's item and object natives over native objects that
// implement their interfaces: transmitter channels and flags, the static
// transmitter's announcements, magazines only where authoritative, radio
// stations wrapping at both ends, the broadcaster's switch, and the
// neutral answers for objects without the interface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bindings/scripting/world_natives.h"
#include "src/script/vm/script_types.h"

namespace game {
namespace {

// Carries a real TransmitterState, so the channel arithmetic under test is the genuine one and the
// two notifications are merely counted. Being both a script instance and a TransmitterObject, it
// can be handed to a native as the plain object.
class FakeTransmitter final : public zrn::Instance, public TransmitterObject {
 public:
  FakeTransmitter() : zrn::Instance(nullptr) {}
  ::TransmitterState& Transmitter() override { return state; }
  void MarkTransmitterDirty() override { ++dirty; }
  void AnnounceTransmitter() override { ++announced; }
  ::TransmitterState state{::TransmitterState::kDefaultRange};
  int dirty = 0;
  int announced = 0;
};

// The limit of 0 to 30 sits in the setter, which lets the tests show that the object bounds the
// count and not its caller. The count starts at 12, so an untouched magazine can be told from a
// changed one.
class FakeMagazine final : public zrn::Instance, public MagazineObject {
 public:
  FakeMagazine() : zrn::Instance(nullptr) {}
  int32_t AmmoCount() const override { return count; }
  void SetAmmoCount(int32_t value) override { count = std::clamp(value, 0, 30); }
  void SendAmmoState() override { ++sent; }
  int32_t count = 12;
  int sent = 0;
};

// TuneToStation stores its argument unchecked, so a wrapped station can only come from the calling
// code. The tuned counter tells a radio left alone from one tuned to the station it already had.
class FakeRadio final : public zrn::Instance, public RadioObject {
 public:
  FakeRadio() : zrn::Instance(nullptr) {}
  int32_t StationCount() const override { return stations; }
  int32_t Station() const override { return station; }
  void TuneToStation(int32_t value) override { station = value; ++tuned; }
  int32_t stations = 3;
  int32_t station = 0;
  int tuned = 0;
};

// The second state starts true while the switch starts off, so that clearing it is visible.
class FakeBroadcaster final : public zrn::Instance, public BroadcasterObject {
 public:
  FakeBroadcaster() : zrn::Instance(nullptr) {}
  bool IsOn() const override { return on; }
  void SetOn(bool value) override { on = value; }
  void ClearSecondState() override { secondState = false; }
  void StopPlayback() override { ++stopped; }
  void Announce() override { ++announced; }
  bool on = false;
  bool secondState = true;
  int stopped = 0;
  int announced = 0;
};

// Makes a result slot whose type word is set before the call; the tests then read the matching
// member, value.f for a float and value.i for an int.
zrn::Variable Result(zrn::ScriptKind kind) {
  zrn::Variable result;
  result.type = zrn::MakeTypeWord(kind, 0);
  return result;
}

TEST(TransmitterChannels, FrequenciesFollowTheLowThreeBitsOfTheIndex) {
  const float table[] = {87.8f, 89.5f, 91.3f, 91.9f, 94.6f, 96.6f, 99.7f, 102.5f};
  // The range passes more than two full turns on either side of zero. The C++ remainder keeps the
  // sign of its left operand, so -1 % 8 is -1; adding 8 and taking the remainder again gives 7,
  // the same as the low three bits of -1.
  for (int32_t channel = -17; channel <= 17; ++channel)
    EXPECT_FLOAT_EQ(TransmitterChannelFrequency(channel), table[((channel % 8) + 8) % 8]) << channel;

  FakeTransmitter transmitter;
  zrn::Variable result = Result(zrn::kKindFloat);
  transmitter.state.SetChannel(7);
  ItemTransmitterSetNextChannel(&transmitter, nullptr, &result);
  EXPECT_EQ(transmitter.state.Channel(), 8) << "the index is not wrapped";
  TransmitterGetTunedFrequency(&transmitter, nullptr, &result);
  EXPECT_FLOAT_EQ(result.value.f, 87.8f);
  // Stepping back from 0 stores -1, whose low three bits are 7, hence the last frequency of the
  // table.
  transmitter.state.SetChannel(0);
  ItemTransmitterSetPrevChannel(&transmitter, nullptr, &result);
  EXPECT_EQ(transmitter.state.Channel(), -1);
  EXPECT_FLOAT_EQ(transmitter.state.Frequency(), 102.5f);
  // One mark for each of the two steps. SetChannel is called on the state directly and so bypasses
  // the counter, and reading the frequency marks nothing.
  EXPECT_EQ(transmitter.dirty, 2);
  EXPECT_EQ(transmitter.announced, 0) << "an item transmitter is not announced";

  // Stepping past the ends of the index is defined.
  transmitter.state.SetChannel(2147483647);
  // Signed overflow is undefined in C++, so the step has to wrap by other means. The result is the
  // lowest int32_t, whose low three bits are 0, hence 87.8.
  ItemTransmitterSetNextChannel(&transmitter, nullptr, &result);
  EXPECT_EQ(transmitter.state.Channel(), -2147483647 - 1);
  EXPECT_FLOAT_EQ(transmitter.state.Frequency(), 87.8f);
}

TEST(TransmitterChannels, TheStaticTransmitterIsAnnouncedWhenItsChannelOrSwitchChanges) {
  FakeTransmitter transmitter;
  zrn::Variable result = Result(zrn::kKindInt);
  // The same fake serves both kinds of native, so the announcement comes from the native called
  // and not from the object.
  StaticTransmitterSetNextChannel(&transmitter, nullptr, &result);
  StaticTransmitterSetPrevChannel(&transmitter, nullptr, &result);
  EXPECT_EQ(transmitter.announced, 2);
  int32_t on = 1;
  // Arguments are passed as an array of pointers to the values. A later write to `on` therefore
  // reaches the next call without rebuilding the array.
  void* arguments[] = {&on};
  StaticTransmitterSwitchOn(&transmitter, arguments, &result);
  EXPECT_TRUE(transmitter.state.IsOn());
  EXPECT_EQ(transmitter.announced, 3);
  EXPECT_EQ(transmitter.dirty, 3);
  StaticTransmitterIsOn(&transmitter, nullptr, &result);
  EXPECT_EQ(result.value.i, 1);

  // The two flags are stored and marked, not announced.
  TransmitterEnableBroadcast(&transmitter, arguments, &result);
  on = 0;
  TransmitterEnableReceive(&transmitter, arguments, &result);
  EXPECT_EQ(transmitter.dirty, 5);
  EXPECT_EQ(transmitter.announced, 3);
  TransmitterIsBroadcasting(&transmitter, nullptr, &result);
  EXPECT_EQ(result.value.i, 1);
  TransmitterIsReceiving(&transmitter, nullptr, &result);
  EXPECT_EQ(result.value.i, 0);
}

TEST(MagazineAmmo, IsSetOnlyWhereThisProcessIsAuthoritative) {
  FakeMagazine magazine;
  // 20 lies within the magazine's range, so a count still at 12 means the call was refused and not
  // clamped.
  SetMagazineAmmo(magazine, 20, false);
  EXPECT_EQ(magazine.count, 12) << "a client changes nothing";
  EXPECT_EQ(magazine.sent, 0);
  SetMagazineAmmo(magazine, 99, true);
  EXPECT_EQ(magazine.count, 30) << "clamped by the magazine";
  EXPECT_EQ(magazine.sent, 1);

  // The native on this process, a server without a client.
  int32_t count = 5;
  void* arguments[] = {&count};
  zrn::Variable result = Result(zrn::kKindInt);
  // The native takes no authority argument, unlike SetMagazineAmmo, and works the answer out
  // itself. 5 differs from the 30 left above, so reading it back proves the write.
  MagazineSetAmmoCount(&magazine, arguments, &result);
  MagazineGetAmmoCount(&magazine, nullptr, &result);
  EXPECT_EQ(result.value.i, 5);
}

TEST(RadioStations, WrapAtBothEnds) {
  struct Case {
    int32_t stations;
    int32_t from;
    int32_t step;
    int32_t to;  // -9: not tuned
  };
  // The last two rows start outside the range and separate going to the nearer end from plain
  // modulo: 7 + 1 gives 0 where 8 % 3 would be 2, and -4 - 1 gives 2 where -5 modulo 3 would be 1.
  const Case cases[] = {
      {3, 0, 1, 1}, {3, 2, 1, 0}, {3, 0, -1, 2}, {3, 2, -1, 1}, {1, 0, 1, 0}, {1, 0, -1, 0},
      {0, 0, 1, -9}, {3, 7, 1, 0}, {3, -4, -1, 2},
  };
  for (const Case& c : cases) {
    FakeRadio radio;
    radio.stations = c.stations;
    radio.station = c.from;
    TuneRadio(radio, c.step);
    if (c.to == -9) {
      // The station would read 0 whether or not it was tuned, so the call counter is checked
      // instead.
      EXPECT_EQ(radio.tuned, 0);
    } else {
      EXPECT_EQ(radio.station, c.to) << c.stations << " from " << c.from << " by " << c.step;
    }
  }
  FakeRadio radio;
  RadioTunePrev(&radio, nullptr, nullptr);
  EXPECT_EQ(radio.station, 2);
  RadioTuneNext(&radio, nullptr, nullptr);
  EXPECT_EQ(radio.station, 0);
}

TEST(Broadcaster, SwitchingOffClearsItsStateAndStopsPlaybackAwayFromTheServer) {
  FakeBroadcaster broadcaster;
  SwitchBroadcaster(broadcaster, true, true);
  EXPECT_TRUE(broadcaster.on);
  EXPECT_TRUE(broadcaster.secondState);
  EXPECT_EQ(broadcaster.announced, 1);
  SwitchBroadcaster(broadcaster, false, true);
  EXPECT_FALSE(broadcaster.on);
  EXPECT_FALSE(broadcaster.secondState);
  EXPECT_EQ(broadcaster.stopped, 0) << "the dedicated server plays nothing";
  // The broadcaster is already off, yet it is announced again and its playback stopped: an
  // unchanged switch is no reason to return early. That makes three announcements for three calls.
  SwitchBroadcaster(broadcaster, false, false);
  EXPECT_EQ(broadcaster.stopped, 1);
  EXPECT_EQ(broadcaster.announced, 3);
}

TEST(WorldNativeStandIns, AnObjectWithoutTheInterfaceGetsNeutralAnswers) {
  zrn::Instance plain(nullptr);
  zrn::Variable number = Result(zrn::kKindFloat);
  // Each result slot is filled with a nonzero value first, so a native that returned without
  // writing its answer would fail here.
  number.value.f = 5.0f;
  TransmitterGetTunedFrequency(&plain, nullptr, &number);
  EXPECT_EQ(number.value.f, 0.0f);
  zrn::Variable flag = Result(zrn::kKindInt);
  flag.value.i = 1;
  BroadcasterIsOn(&plain, nullptr, &flag);
  EXPECT_EQ(flag.value.i, 0);
  zrn::Variable count = Result(zrn::kKindInt);
  count.value.i = 7;
  WeaponGetMuzzlesCount(&plain, nullptr, &count);
  EXPECT_EQ(count.value.i, 0);
  int32_t value = 3;
  void* arguments[] = {&value};
  // The setters have no answer to give; they only have to return without trouble for an object
  // lacking the interface, here even with a null result.
  MagazineSetAmmoCount(&plain, arguments, nullptr);
  StaticTransmitterSetNextChannel(&plain, nullptr, nullptr);
  RadioTuneNext(&plain, nullptr, nullptr);
}

}  // namespace
}  // namespace game
