// Recorded radio sounds said instead of words: a player's own sound found
// only inside his own folder, a "CfgRadio" sound with its title for a unit
// or the headquarters, and what the channel shows and waits for.

#include "unitai/radio/radio_wave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/time.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/unitai/radio/fake_sound_scene.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/radio/radio_channel.h"
#include "unitai/radio/radio_message_text.h"

namespace radio_wave_test {
namespace {

using vehicles_test::VehicleTest;

// Answers the lookups of ResolveRadioWave with three outcomes to tell apart: "Alarm" has a file
// and a title, "Quiet" a title and no file, and another name is not found. It also supplies the
// two roots from which the path of a player's own sound is built.
class FakeSounds final : public RadioWaveSounds {
 public:
  bool FindRadioSound(const RString& name, Sound& sound) const override {
    if (name == RString("Alarm")) {
      sound.file = "sound/alarm.wss";
      sound.volume = 0.5f;
      sound.frequency = 0.9f;
      sound.title = "Alarm!";
      return true;
    }
    // True with the file left empty means a sound that is known but has nothing to play, so its
    // title is still shown and the channel waits the duration it was given.
    if (name == RString("Quiet")) {
      sound.title = "(silence)";
      return true;
    }
    return false;
  }
  // The root ends in a backslash while the expected path is
  // "/profiles/Users/Admin/sound/hello.ogg", so the cases also hold the join to a single forward
  // slash before "sound".
  std::string ProfileFolder() const override { return "/profiles/Users/Admin\\"; }
  std::string PlayersRoot() const override { return "/srv/tmp"; }
};

// The chat lines the channel adds.
class RecordingWorld final : public RadioChannelWorld {
 public:
  // The world is replaced for the lifetime of this object. The destructor puts the previous one
  // back, so nested worlds have to be destroyed in the reverse order of their creation.
  RecordingWorld() : previous_(InstallRadioChannelWorld(this)) {}
  ~RecordingWorld() override { InstallRadioChannelWorld(previous_); }
  bool SentencesEnabled() const override { return sentences; }
  void AddChatLine(int32_t kind, AIBrain* speaker, const RString& text, bool) override {
    // Keeps whether there was a speaker, not who it was. A unit's line reads "5 unit: Alarm!" and
    // a named sender's "5 Crossroad: Alarm!", so the expected text also tells which of the two
    // methods the channel called.
    lines.push_back(std::to_string(kind) + (speaker != nullptr ? " unit: " : " nobody: ") + text.CStr());
  }
  void AddSenderChatLine(int32_t kind, const RString& senderName, const RString& text) override {
    lines.push_back(std::to_string(kind) + " " + senderName.CStr() + ": " + text.CStr());
  }
  std::vector<std::string> lines;
  bool sentences = false;

 private:
  RadioChannelWorld* previous_;
};

class RadioWaveTest : public VehicleTest {
 protected:
  RadioWaveTest()
      : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)),
        previousSounds_(InstallRadioWaveSounds(&sounds_)) {
    UseVehicles("");
    entities_test::ParseConfig(GlobalConfig(),
                               "class CfgHQIdentities { class Base { name = \"Crossroad\"; speaker = \"\"; pitch = 1.1; }; };"
                               "class RadioChannels { class Placed { sound3D = 1; }; };"
                               "class CfgRadio { class Alarm { sound[] = {\"alarm\", 1, 1}; title = \"Alarm!\"; }; };");
  }
  ~RadioWaveTest() override {
    GlobalConfig().Clear();
    InstallRadioWaveSounds(previousSounds_);
    InstallPersonBrainFactory(previousFactory_);
  }

  // Asks the resolver directly, without a channel or a scene. An empty player name selects the
  // profile folder, a given one the folder of that name under the players' root.
  RadioWave Resolve(const char* wave, bool hasUnit = true, const char* identity = "", const char* player = "") {
    return ResolveRadioWave(GlobalConfig(), RString(wave), hasUnit, RString(identity), RString(player), sounds_);
  }

  // Declared before previousSounds_, whose initializer installs the address of this member:
  // members are initialized in the order of their declaration, so the object exists by then.
  FakeSounds sounds_;

 private:
  PersonBrainFactory previousFactory_;
  const RadioWaveSounds* previousSounds_;
};

// A name starting with '#' counts as found even when it is refused; the refusal shows as an empty
// file. The title outlives it, being the text after '#' without its last extension:
// "#take.two.WAV" gives "take.two", and the refused "#../Eve/sound/x.ogg" still gives
// "../Eve/sound/x".
TEST_F(RadioWaveTest, APlayersOwnSoundIsOnlyEverAFileOfHisOwnSoundFolder) {
  struct Case {
    const char* wave;
    const char* player;
    const char* file;
    const char* title;
  };
  const Case cases[] = {
      {"#hello.ogg", "", "/profiles/Users/Admin/sound/hello.ogg", "hello"},
      {"#Alarm Call.wss", "Jo Doe", "/srv/tmp/players/Jo%20Doe/sound/Alarm Call.wss", "Alarm Call"},
      {"#take.two.WAV", "Jo", "/srv/tmp/players/Jo/sound/take.two.WAV", "take.two"},
      // Names a client may not steer: out of the folder, into another
      // player's, a drive, or no sound at all.
      {"#..\\..\\server.cfg.ogg", "Jo", "", "..\\..\\server.cfg"},
      {"#../Eve/sound/x.ogg", "Jo", "", "../Eve/sound/x"},
      {"#c:boot.wav", "Jo", "", "c:boot"},
      {"#script.sqf", "Jo", "", "script"},
      {"#noextension", "Jo", "", "noextension"},
      {"#", "Jo", "", ""},
  };
  for (const Case& each : cases) {
    const RadioWave wave = Resolve(each.wave, true, "", each.player);
    EXPECT_TRUE(wave.found) << each.wave;
    EXPECT_TRUE(wave.playerSound) << each.wave;
    EXPECT_EQ(wave.sound.file, each.file) << each.wave;
    EXPECT_STREQ(wave.title.CStr(), each.title) << each.wave;
    EXPECT_FLOAT_EQ(wave.sound.volume, 1.0f) << each.wave;
    EXPECT_FLOAT_EQ(wave.sound.distance, 0.0f) << each.wave;
  }
  // The player name is escaped for the file system.
  EXPECT_EQ(Resolve("#a.ogg", true, "", "../Eve").sound.file, "/srv/tmp/players/%2e%2e%2fEve/sound/a.ogg");
  // The title is cut before its extension goes.
  const RadioWave longName = Resolve(("#" + std::string(300, 'x') + ".ogg").c_str());
  // The 300 letters outrun the limit, so what is left after the cut is letters alone and no part
  // of ".ogg" shows.
  EXPECT_EQ(std::string(longName.title.CStr()), std::string(kMaxRadioWaveTitle, 'x'));
}

// The identity counts only without a unit: "Base" is passed in both of the first calls, yet the
// sender name stays empty for the unit and becomes "Crossroad" for the headquarters. An identity
// the config lacks gives an empty name.
TEST_F(RadioWaveTest, ARadioSoundHasItsTitleAndWithoutAUnitTheHeadquartersName) {
  const RadioWave forUnit = Resolve("Alarm", true, "Base");
  EXPECT_TRUE(forUnit.found);
  EXPECT_FALSE(forUnit.playerSound);
  EXPECT_EQ(forUnit.sound.file, "sound/alarm.wss");
  EXPECT_FLOAT_EQ(forUnit.sound.volume, 0.5f);
  EXPECT_STREQ(forUnit.title.CStr(), "Alarm!");
  EXPECT_STREQ(forUnit.senderName.CStr(), "") << "a unit says it under its own name";

  EXPECT_STREQ(Resolve("Alarm", false, "Base").senderName.CStr(), "Crossroad");
  EXPECT_STREQ(Resolve("Alarm", false, "Nobody").senderName.CStr(), "");
  EXPECT_FALSE(Resolve("Missing").found);
  EXPECT_TRUE(Resolve("Missing").sound.file.empty());
}

// Whether there is a file decides the pause, not whether the sound was found: "Quiet" is found and
// "Missing" is not, and both wait the 3 s passed in, while "Alarm" waits 0. A refused player's
// sound has lost its file, so it shows its title and waits too.
TEST_F(RadioWaveTest, TheChannelShowsTheTitleAndWaitsTheDurationOnlyWithoutAFile) {
  struct Case {
    const char* what;
    const char* wave;
    bool withUnit;
    const char* identity;
    std::vector<std::string> lines;
    float pause;
  };
  const Case cases[] = {
      {"the headquarters' sound", "Alarm", false, "Base", {"5 Crossroad: Alarm!"}, 0.0f},
      {"a unit's sound", "Alarm", true, "", {"5 unit: Alarm!"}, 0.0f},
      {"a sound without a file", "Quiet", true, "", {"5 unit: (silence)"}, 3.0f},
      {"a sound nobody has", "Missing", true, "", {}, 3.0f},
      {"a player's sound", "#hi.ogg", true, "", {"5 unit: hi"}, 0.0f},
      {"a player's refused sound", "#../x.ogg", true, "", {"5 unit: ../x"}, 3.0f},
      {"neither unit nor identity", "Alarm", false, "", {}, -1.0f},
  };
  const Ref<Person> person = MakePerson();
  for (const Case& each : cases) {
    const RecordingWorld world;
    ResetLstFThrottle();
    RadioChannel channel(RadioChannel::kDirectKind, ParamEntryPtr());
    channel.TransmitWave(RString(each.wave), each.withUnit ? UnitOfPerson(*person) : nullptr, RString(each.identity),
                         RString(""), 3.0f);
    EXPECT_EQ(world.lines, each.lines) << each.what;
    // The case with neither unit nor identity carries -1, which leaves its pause unchecked; for it
    // the test states just that no line is shown.
    if (each.pause >= 0.0f) {
      EXPECT_FLOAT_EQ(channel.PauseTimer(), each.pause) << each.what;
    }
  }
}

// Where a scene plays sounds, the recording is the transmission: at the
// unit's person on a channel whose sound is placed, else unplaced, in the
// voice of the unit or of the headquarters identity.
TEST_F(RadioWaveTest, ARecordingPlaysAtItsSenderOnlyOnAPlacedChannel) {
  const Ref<Person> person = MakePerson();
  struct Case {
    const char* what;
    const char* channelClass;  // null: none
    bool withUnit;
    bool atPerson;
    float volume;
    float pitch;  // -1: the unit's own
  };
  // Placement needs both a unit and a placed channel. The 0.5 volume FakeSounds gives for "Alarm"
  // is not the one played: it is 0.01 at the person and 1 unplaced, while the sound's frequency of
  // 0.9 is kept in the three cases.
  const Case cases[] = {
      {"a unit on a placed channel", "Placed", true, true, 0.01f, -1.0f},
      {"a unit on a channel not placed", nullptr, true, false, 1.0f, -1.0f},
      {"the headquarters on a placed channel", "Placed", false, false, 1.0f, 1.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    radio_test::FakeSoundScene scene;
    const RecordingWorld world;
    const ParamEntryPtr channels = GlobalConfig().FindEntry("RadioChannels");
    const ParamEntryPtr config = c.channelClass != nullptr ? channels->FindEntry(c.channelClass) : ParamEntryPtr();
    RadioChannel channel(RadioChannel::kDirectKind, config);
    channel.SetAudible(true);
    channel.TransmitWave(RString("Alarm"), c.withUnit ? UnitOfPerson(*person) : nullptr, RString("Base"), RString(""),
                         3.0f);
    ASSERT_EQ(scene.Names(), std::vector<std::string>{"sound/alarm.wss"});
    EXPECT_EQ(scene.waves[0].owner, c.atPerson ? person.Get() : nullptr);
    EXPECT_FLOAT_EQ(scene.waves[0].volume, c.volume);
    EXPECT_FLOAT_EQ(scene.waves[0].frequency, 0.9f);
    EXPECT_TRUE(channel.Playback().Playing());
    // "Base" has an empty speaker name in the config and still has to yield a speaker object here.
    // The voice's pitch is kept apart from the wave's frequency: 1.1 for the headquarters beside
    // 0.9 for the recording.
    ASSERT_TRUE(channel.Playback().CurrentSpeaker().speaker);
    const float pitch = c.pitch >= 0.0f ? c.pitch : UnitOfPerson(*person)->GetRadioSpeaker().pitch;
    EXPECT_FLOAT_EQ(channel.Playback().CurrentSpeaker().pitch, pitch);
  }
}

// The message carries the name of a sound, not a sentence. Audible, it goes out as that wave with
// its title in the chat; inaudible, no line appears even though sentences are enabled, and the
// message's own 2 s are waited instead.
TEST_F(RadioWaveTest, ARadioSoundMessageIsSaidAsItsWaveOnlyWhereItIsHeard) {
  const Ref<Person> person = MakePerson();
  for (const bool audible : {true, false}) {
    RecordingWorld world;
    world.sentences = true;
    RadioChannel channel(RadioChannel::kDirectKind, ParamEntryPtr());
    channel.SetAudible(audible);
    channel.EnqueueMessage(Ref<RadioMessage>(new RadioMessageText(RString("Alarm"), UnitOfPerson(*person), 2.0f)));
    // The global clock is moved by the same 0.1 s that Simulate is given, so both agree on how
    // much time has passed.
    GlobalGameTime += 0.1f;
    channel.Simulate(0.1f, nullptr);
    ASSERT_NE(channel.ActualMessage(), nullptr) << audible;
    const std::vector<std::string> expected = audible ? std::vector<std::string>{"5 unit: Alarm!"}
                                                      : std::vector<std::string>{};
    EXPECT_EQ(world.lines, expected) << audible;
    // Said, a sound to play is not waited for (the server plays none);
    // neither heard nor shown, the message takes its duration.
    EXPECT_FLOAT_EQ(channel.PauseTimer(), audible ? 0.0f : 2.0f) << audible;
  }
}

}  // namespace
}  // namespace radio_wave_test
