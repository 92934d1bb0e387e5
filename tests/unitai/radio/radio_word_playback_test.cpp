// The words of a transmission played through the sound scene: in turn,
// with their pauses, the message delivered by the word after "xmit" when
// it starts, the noise loop and the radio effect, the copy of a word at
// its living speaker and his lip movement, the deadline from the word's
// length, recorded sounds, and a scene that makes no wave leaving nothing
// to wait for.

#include "unitai/radio/radio_word_playback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/person.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tests/unitai/radio/fake_sound_scene.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/radio/radio_channel.h"

namespace radio_word_playback_test {
namespace {

using radio_test::FakeSoundScene;
using radio_test::StartedWave;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Keeps the channel kind of each delivery in order. An empty list means the message was not
// delivered, and a second entry would show that it was delivered twice.
class CountingMessage final : public RadioMessage {
 public:
  const char* TypeName() const override { return "Counting"; }
  void OnTransmitted(int32_t kind) override { kinds.push_back(kind); }
  std::vector<int32_t> kinds;
};

// Whose mouth was moved, with which file and pitch.
class RecordingLips final : public RadioLipMovement {
 public:
  struct Moved {
    const Person* person;
    std::string file;
    float pitch;
  };
  void Start(Person& person, const RString& file, float pitch) const override {
    moved.push_back({&person, file.CStr(), pitch});
  }
  // Mutable because Start is const in the interface. The list belongs to the fixture's one
  // recorder, so tests that loop over cases clear it between them.
  mutable std::vector<Moved> moved;
};

// The walls between the listener and a speaker, as a World would answer.
class WalledWorld final : public RadioChannelWorld {
 public:
  WalledWorld() : previous_(InstallRadioChannelWorld(this)) {}
  ~WalledWorld() override { InstallRadioChannelWorld(previous_); }
  // The two values differ, so a caller that swapped obstruction and occlusion would fail the
  // checks on the copied word.
  void GetSoundObstruction(const Person&, float& obstruction, float& occlusion) const override {
    obstruction = 0.6f;
    occlusion = 0.3f;
  }

 private:
  RadioChannelWorld* previous_;
};

// A 16-bit mono WAV file of the seconds at 8000 Hz.
void WriteWav(const std::string& path, float seconds) {
  // Samples times two bytes each: 2 s give 16000 samples and 32000 bytes. The cast cuts a fraction
  // of a sample off before the doubling, which keeps the size even.
  const auto dataSize = static_cast<uint32_t>(seconds * 8000.0f) * 2u;
  std::vector<uint8_t> bytes;
  // WAV numbers are little-endian, so the low byte goes first whatever the machine: 8000, which is
  // 0x1F40, is written as 40 1F 00 00.
  const auto put32 = [&bytes](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  const auto put16 = [&bytes](uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  };
  // Copies exactly four characters and no terminator, which is why "fmt " needs its trailing
  // space.
  const auto tag = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: the header is 44 bytes, less those 8 is
  // 36, so a 2 s file states 32036.
  put32(36 + dataSize);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);
  put32(8000);
  // Bytes per second: 8000 samples of one channel at two bytes. A reader gets the length by
  // dividing the data size by it, 32000 / 16000 = 2 s.
  put32(16000);
  put16(2);
  put16(16);
  tag("data");
  put32(dataSize);
  // Zero samples are silence in signed 16-bit PCM; the header is what the deadline test needs.
  bytes.resize(bytes.size() + dataSize, 0);
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when the function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A leading backslash decides how a path is built. "male\" has none and gives
// "voice\male\alpha.wss"; "\single\" and "\sound\static" have one and are taken without the
// "voice\" folder, giving "single\alpha.wss" and "sound\static.wss".
constexpr const char* kConfig =
    "class CfgVoice { class Male { protocol = \"Proto\"; directories[] = {\"male\\\", "
    "\"\\single\\\"}; }; };"
    "class Proto { class Words { alpha[] = {\"alpha\"}; bravo[] = {\"bravo\"}; charlie[] = "
    "{\"charlie\"};"
    "  static[] = {\"\\sound\\static\"}; }; };";

class RadioWordPlaybackTest : public vehicles_test::VehicleTest {
 protected:
  // Logging is switched on because one test reads the logged lines back through recorded_. The
  // earlier setting is saved first and restored by the destructor, so other tests are not
  // affected.
  RadioWordPlaybackTest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(false);
    UseVehicles("");
    entities_test::ParseConfig(config_, kConfig);
    speaker_.speaker = Ref<BasicSpeaker>(new BasicSpeaker(config_, "Male"));
    // Differs from 1 so that the checks can tell waves played at the speaker's pitch, his words,
    // from those that are not, such as the noise at 1.
    speaker_.pitch = 1.2f;
  }
  ~RadioWordPlaybackTest() override { SetLogsSilenced(silenced_); }

  static RadioWordList Words(std::initializer_list<std::pair<const char*, float>> words) {
    RadioWordList list;
    for (const auto& [word, pause] : words) list.Add(RString(word), pause);
    return list;
  }

  RecordingFrameFunctions recorded_;
  bool silenced_;
  ParamFile config_;
  UnitSpeaker speaker_;
  RecordingLips lips_;
  Ref<CountingMessage> message_{new CountingMessage};
};

// Time moves only through Advance, and a word ends only when the test calls Finish on its wave, so
// each step below is exact. The mark is written "XMIT" to show that its case does not matter; it
// makes no wave of its own and attaches the delivery to bravo.
TEST_F(RadioWordPlaybackTest, TheWordsPlayInTurnWithTheirPausesAndTheMarkedWordDeliversWhenItStarts) {
  FakeSoundScene scene;
  RadioWordPlayback playback(RadioChannel::kVehicleKind, "static", lips_);
  playback.SetAudible(true);
  playback.TransmitWords(Words({{"alpha", 0.2f}, {"XMIT", 0.0f}, {"bravo", 0.5f}, {"charlie", 0.005f}}), {}, speaker_,
                         message_);

  // The first word plays at once, non-positional, with the noise looped under it.
  ASSERT_EQ(scene.Names(), (std::vector<std::string>{"voice\\male\\alpha.wss", "sound\\static.wss"}));
  EXPECT_FLOAT_EQ(scene.waves[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(scene.waves[0].frequency, 1.2f);
  EXPECT_EQ(scene.waves[0].owner, nullptr);
  EXPECT_FALSE(scene.waves[0].looped);
  EXPECT_TRUE(scene.waves[1].looped);
  EXPECT_FLOAT_EQ(scene.waves[1].frequency, 1.0f);
  EXPECT_TRUE(message_->kinds.empty());

  playback.Advance(0.5f);  // alpha still sounds
  EXPECT_EQ(scene.waves.size(), 2u);
  scene.Finish(0);
  // The pause is counted from the Advance that notices the end of the wave, not from Finish. After
  // this call 0.2 s are left, the next 0.15 s leaves 0.05, and the 0.1 s after that starts bravo.
  playback.Advance(0.1f);  // alpha done: its 0.2 s pause begins
  EXPECT_FALSE(*scene.waves[0].alive);
  playback.Advance(0.15f);
  EXPECT_EQ(scene.waves.size(), 2u);
  EXPECT_TRUE(message_->kinds.empty());
  playback.Advance(0.1f);  // the pause is over: bravo starts and delivers
  ASSERT_EQ(scene.waves.size(), 3u);
  EXPECT_EQ(scene.waves[2].name, "voice\\male\\bravo.wss");
  EXPECT_EQ(message_->kinds, std::vector<int32_t>{1});
  EXPECT_TRUE(message_->Transmitted());

  scene.Finish(2);
  playback.Advance(0.1f);
  // Bravo's 0.5 s began in the call before, so 0.2 s remain here and the next 0.3 s uses them up.
  playback.Advance(0.3f);
  EXPECT_EQ(scene.waves.size(), 3u);  // still in bravo's 0.5 s pause
  playback.Advance(0.3f);
  ASSERT_EQ(scene.waves.size(), 4u);
  EXPECT_EQ(scene.waves[3].name, "voice\\male\\charlie.wss");

  // A pause of 0.005 s adds no silence: once charlie ends so do the words;
  // the noise is left for the channel to end.
  scene.Finish(3);
  // Finish alone changes nothing in the playback: the end of the last word is seen by the next
  // Advance.
  EXPECT_FALSE(playback.Terminated());
  playback.Advance(0.01f);
  EXPECT_TRUE(playback.Terminated());
  EXPECT_TRUE(playback.SidePlaying());
  playback.PlayClosingWord("charlie");
  EXPECT_FALSE(*scene.waves[1].alive) << "the closing word takes the noise's place";
  ASSERT_EQ(scene.waves.size(), 5u);
  EXPECT_EQ(scene.waves[4].name, "voice\\male\\charlie.wss");
  EXPECT_FALSE(scene.waves[4].looped);
  EXPECT_FLOAT_EQ(scene.waves[4].frequency, 1.0f);
  // Still one entry: neither charlie nor the closing word delivers the message again.
  EXPECT_EQ(message_->kinds, std::vector<int32_t>{1});
}

// The noise and the radio effect are separate decisions. An unheard channel keeps the effect on
// its silenced word but starts no noise; the player's own words, an empty noise word and the
// direct channel have neither.
TEST_F(RadioWordPlaybackTest, TheNoiseTheRadioEffectAndThePlacementFollowTheChannelAndTheSpeaker) {
  const Ref<Person> person = MakePerson();
  struct Case {
    const char* label;
    int32_t kind;
    bool audible;
    bool ownPerson;
    const char* noise;
    bool noisePlays;
    bool radioEffect;
    bool positional;
    float setVolume;  // -1: never changed
  };
  const Case cases[] = {
      {"heard channel", 1, true, false, "static", true, true, false, -1.0f},
      {"unheard channel plays silently", 1, false, false, "static", false, true, false, 0.0f},
      {"the local player's own words", 1, true, true, "static", false, false, false, -1.0f},
      {"no noise word", 1, true, false, "", false, false, false, -1.0f},
      {"direct channel sounds at the person", 5, true, false, "static", false, false, true, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeSoundScene scene;
    // A new message for each case, since the fixture's message_ would carry the deliveries of one
    // case into the next.
    Ref<CountingMessage> message(new CountingMessage);
    RadioWordPlayback playback(c.kind, c.noise, lips_);
    playback.SetAudible(c.audible);
    RadioWordSpeaker who;
    who.person = person.Get();
    who.ownPerson = c.ownPerson;
    playback.TransmitWords(Words({{"xmit", 0.0f}, {"alpha", 0.0f}}), who, speaker_, message);
    // On a radio the word is also copied at its speaker (dropped here: the
    // scene tells no loudness, so the radio is as loud as he is).
    const size_t copies = c.positional ? 0 : 1;
    // The word comes first, then its copy at the speaker, then the noise: 3 waves on the heard
    // channel, 2 when the noise is absent, and 1 on the direct channel, where the word already
    // sounds at the person.
    ASSERT_EQ(scene.waves.size(), 1 + copies + (c.noisePlays ? 1 : 0));
    EXPECT_EQ(playback.NoiseWave() != nullptr, c.noisePlays);
    const StartedWave& word = scene.waves[0];
    EXPECT_EQ(word.owner, c.positional ? person.Get() : nullptr);
    EXPECT_FLOAT_EQ(word.volume, c.positional ? 0.4f : 0.8f);
    EXPECT_FLOAT_EQ(word.distance, c.positional ? 100.0f : 0.0f);
    EXPECT_FLOAT_EQ(*word.setVolume, c.setVolume);
    EXPECT_EQ(*word.radioEffect, c.radioEffect);
    EXPECT_TRUE(*word.alive);
    // Heard or not, the word delivers its message.
    EXPECT_EQ(message->kinds, std::vector<int32_t>{c.kind});
    lips_.moved.clear();
  }
}

TEST_F(RadioWordPlaybackTest, AWordOnARadioIsHeardFromALivingSpeakerWhenHisVoiceIsLouder) {
  const Ref<Person> person = MakePerson();
  WalledWorld walls;
  struct Case {
    const char* label;
    float radioLoudness;
    float placedLoudness;
    bool dead;
    bool copyPlays;
    bool lipsMove;
  };
  const Case cases[] = {
      {"his voice is louder than the radio", 0.2f, 0.5f, false, true, true},
      {"the radio is about as loud", 0.5f, 0.54f, false, false, true},
      {"a dead speaker says nothing himself", 0.2f, 0.5f, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    person->SetDead(c.dead);
    lips_.moved.clear();
    FakeSoundScene scene;
    scene.radioLoudness = c.radioLoudness;
    scene.placedLoudness = c.placedLoudness;
    RadioWordPlayback playback(RadioChannel::kVehicleKind, "", lips_);
    playback.SetAudible(true);
    RadioWordSpeaker who;
    who.person = person.Get();
    playback.TransmitWords(Words({{"alpha", 0.0f}, {"bravo", 0.0f}}), who, speaker_, message_);

    // This reference and copy below point into scene.waves, so they are read before the Advance
    // that starts bravo and adds entries to it.
    const StartedWave& radio = scene.waves.at(0);
    if (c.dead) {
      EXPECT_EQ(scene.waves.size(), 1u) << "no copy is made";
    } else {
      ASSERT_EQ(scene.waves.size(), 2u);
      const StartedWave& copy = scene.waves[1];
      EXPECT_EQ(copy.name, "voice\\male\\alpha.wss");
      EXPECT_EQ(copy.owner, person.Get());
      EXPECT_FLOAT_EQ(copy.volume, 0.4f);
      EXPECT_FLOAT_EQ(copy.frequency, 1.2f);
      EXPECT_FLOAT_EQ(copy.distance, RadioWordPlayback::kSpeakerCopyDistance);
      EXPECT_EQ(*copy.alive, c.copyPlays);
      EXPECT_EQ(*radio.stopped, c.copyPlays) << "the radio gives way to his voice";
      // When his voice wins, the radio wave is silenced as well as stopped, and the copy receives
      // the obstruction and occlusion that WalledWorld reports.
      if (c.copyPlays) {
        EXPECT_FLOAT_EQ(*radio.setVolume, 0.0f);
        EXPECT_FLOAT_EQ(*copy.obstruction, 0.6f);
        EXPECT_FLOAT_EQ(*copy.occlusion, 0.3f);
        EXPECT_EQ(playback.CurrentWave() != nullptr, true);
        // His voice takes the word's turn: the next word waits for it.
        playback.Advance(0.1f);
        EXPECT_EQ(scene.waves.size(), 2u);
        // Wave 1 is the copy. Ending it, not the radio wave, is what lets bravo start, and bravo
        // again makes two waves: the radio at index 2 and its copy at 3.
        scene.Finish(1);
        playback.Advance(0.1f);
        ASSERT_EQ(scene.waves.size(), 4u);
        EXPECT_EQ(scene.waves[2].name, "voice\\male\\bravo.wss");
      }
    }
    if (c.lipsMove) {
      ASSERT_FALSE(lips_.moved.empty());
      EXPECT_EQ(lips_.moved[0].person, person.Get());
      EXPECT_EQ(lips_.moved[0].file, "voice\\male\\alpha.wss");
      EXPECT_FLOAT_EQ(lips_.moved[0].pitch, 1.2f);
    } else {
      EXPECT_TRUE(lips_.moved.empty());
    }
  }
  person->SetDead(false);
}

// On this channel a word makes one wave, placed at the person, so wave indexes match word indexes:
// Finish(1) ends bravo.
TEST_F(RadioWordPlaybackTest, OnTheDirectChannelTheSpeakersMouthMovesWithEachWordAndAGonePersonSaysNoMore) {
  FakeSoundScene scene;
  Ref<Person> person = MakePerson();
  RadioWordPlayback playback(RadioChannel::kDirectKind, "", lips_);
  playback.SetAudible(true);
  RadioWordSpeaker who;
  who.person = person.Get();
  playback.TransmitWords(Words({{"alpha", 0.0f}, {"bravo", 0.0f}, {"charlie", 0.0f}}), who, speaker_, message_);
  ASSERT_EQ(lips_.moved.size(), 1u);
  EXPECT_EQ(lips_.moved[0].file, "voice\\male\\alpha.wss");
  scene.Finish(0);
  playback.Advance(0.1f);
  ASSERT_EQ(lips_.moved.size(), 2u);
  EXPECT_EQ(lips_.moved[1].file, "voice\\male\\bravo.wss");
  // Deleted before his last word, he is not linked any more.
  scene.Finish(1);
  // Drops the test's own reference while charlie is still to come. The playback must not keep the
  // person alive: the next Advance finds him gone, starts no wave, moves no lips and ends the
  // transmission.
  person.Free();
  playback.Advance(0.1f);
  EXPECT_EQ(scene.waves.size(), 2u);
  EXPECT_EQ(lips_.moved.size(), 2u);
  EXPECT_TRUE(playback.Terminated());
}

// The scene's option selects the second entry of the voice's directories, "\single\", in place of
// "male\".
TEST_F(RadioWordPlaybackTest, TheSingleVoiceOptionTakesTheVoicesSecondFolder) {
  FakeSoundScene scene;
  scene.singleVoice = true;
  RadioWordPlayback playback(RadioChannel::kVehicleKind, "", lips_);
  playback.SetAudible(true);
  playback.TransmitWords(Words({{"alpha", 0.0f}}), {}, speaker_, message_);
  EXPECT_EQ(scene.Names(), std::vector<std::string>{"single\\alpha.wss"});
}

// The missing word and the empty one are each logged and passed over within TransmitWords itself,
// so alpha sounds at once, without an Advance. The closing "xmit" has no word to attach to, so the
// message stays undelivered even after both good words have played.
TEST_F(RadioWordPlaybackTest, BadWordsAreSkippedAndAMarkWithNoWordAfterItDeliversNothing) {
  FakeSoundScene scene;
  RadioWordPlayback playback(RadioChannel::kVehicleKind, "", lips_);
  playback.SetAudible(true);
  playback.TransmitWords(Words({{"zulu", 0.0f}, {"", 0.0f}, {"alpha", 0.0f}, {"bravo", 0.0f}, {"xmit", 0.0f}}), {},
                         speaker_, message_);
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Protocol Proto: Missing word zulu"));
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Empty word in sentence 'zulu' '' 'alpha' 'bravo' 'xmit' "));
  // The missing word made no wave, so the next one is the first.
  ASSERT_EQ(scene.Names(), std::vector<std::string>{"voice\\male\\alpha.wss"});
  scene.Finish(0);
  playback.Advance(0.1f);
  ASSERT_EQ(scene.Names(), (std::vector<std::string>{"voice\\male\\alpha.wss", "voice\\male\\bravo.wss"}));
  scene.Finish(1);
  playback.Advance(0.1f);
  EXPECT_TRUE(playback.Terminated());
  EXPECT_TRUE(message_->kinds.empty());
}

// The limit is twice the word's length plus 10 s: 2 × 2 + 10 = 14 for the written file, and 2 × 0
// + 10 = 10 for alpha, whose length cannot be read. Finish is not called here, so time alone ends
// the word.
TEST_F(RadioWordPlaybackTest, AWordThatNeverEndsIsCutTwiceItsLengthAndTenSecondsAfterItStarts) {
  vorn::test::TempDir dir;
  const std::string twoSeconds = dir.File("two.wav").string();
  WriteWav(twoSeconds, 2.0f);
  struct Case {
    const char* label;
    std::string word;
    float deadline;
  };
  const Case cases[] = {
      {"a file whose header tells 2 s", "\\" + twoSeconds, 14.0f},
      {"a file that cannot be read counts no length", "alpha", 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeSoundScene scene;
    RadioWordPlayback playback(RadioChannel::kVehicleKind, "static", lips_);
    playback.SetAudible(true);
    playback.TransmitWords(Words({{c.word.c_str(), 0.0f}, {"bravo", 0.0f}}), {}, speaker_, message_);
    EXPECT_FLOAT_EQ(playback.SecondsToDeadline(), c.deadline);
    // Stops 0.5 s short of the limit; the following 1 s crosses it. Crossing it ends the whole
    // transmission and not just the word, so bravo is dropped with it.
    playback.Advance(c.deadline - 0.5f);
    EXPECT_FALSE(playback.Terminated());
    playback.Advance(1.0f);
    EXPECT_TRUE(playback.Terminated());
    // Ending the transmission releases the word's wave. The noise at index 1 is a separate wave
    // and goes with Stop.
    playback.EndTransmission();
    EXPECT_FALSE(*scene.waves[0].alive);
    EXPECT_EQ(scene.waves.size(), 2u) << "bravo never started";
    playback.Stop();
    EXPECT_FALSE(*scene.waves[1].alive) << "and the noise stops with the rest";
  }
}

// A recording takes its volume and frequency from its own fields, not from the speaker: 0.9 is
// played, not the pitch of 1.2. The lips move when there is a person to place it at.
TEST_F(RadioWordPlaybackTest, ARecordingPlaysAtItsSenderOrUnplacedWithTheNoiseUnderIt) {
  const Ref<Person> person = MakePerson();
  // The cast gives both list elements the type Person*; a plain nullptr beside a pointer would
  // leave the loop's list type undeducible.
  for (Person* at : {static_cast<Person*>(nullptr), person.Get()}) {
    SCOPED_TRACE(at != nullptr ? "placed" : "not placed");
    lips_.moved.clear();
    FakeSoundScene scene;
    RadioWordPlayback playback(RadioChannel::kVehicleKind, "static", lips_);
    playback.SetAudible(true);
    RadioRecording recording;
    recording.file = "sound\\report.ogg";
    recording.volume = at != nullptr ? 0.01f : 1.0f;
    recording.frequency = 0.9f;
    recording.distance = 300.0f;
    recording.at = at;
    playback.TransmitRecording(recording, speaker_);
    ASSERT_EQ(scene.Names(), (std::vector<std::string>{"sound\\report.ogg", "sound\\static.wss"}));
    EXPECT_FLOAT_EQ(scene.waves[0].volume, recording.volume);
    EXPECT_FLOAT_EQ(scene.waves[0].frequency, 0.9f);
    EXPECT_EQ(scene.waves[0].owner, at);
    EXPECT_EQ(scene.waves[1].owner, at) << "the noise sounds where the recording does";
    EXPECT_EQ(lips_.moved.size(), at != nullptr ? 1u : 0u);
    // Not timed by words, the recording may take as long as a first word.
    EXPECT_FLOAT_EQ(playback.SecondsToDeadline(), RadioWordPlayback::kFirstWordDeadline);
    EXPECT_EQ(playback.CurrentSpeaker().speaker, speaker_.speaker);
  }
}

// With no wave to wait for, the words run out inside TransmitWords: the playback has ended before
// an Advance, and the 0.5 s pause after alpha is not served. Alpha never starts, so the mark
// before it delivers nothing, and no lips move.
TEST_F(RadioWordPlaybackTest, AServerSceneMakesNoWaveSoNothingIsWaitedForOrDeliveredByWords) {
  NullSoundScene scene;
  // This scene has to be installed by hand, and taken out again at the end because it is a local
  // object; otherwise later code would be left with a pointer to a destroyed scene.
  InstallSoundScene(&scene);
  const Ref<Person> person = MakePerson();
  RadioWordPlayback playback(RadioChannel::kVehicleKind, "static", lips_);
  playback.SetAudible(true);
  RadioWordSpeaker who;
  who.person = person.Get();
  playback.TransmitWords(Words({{"xmit", 0.0f}, {"alpha", 0.5f}, {"bravo", 0.0f}}), who, speaker_, message_);
  EXPECT_TRUE(playback.Terminated());
  EXPECT_FALSE(playback.Playing());
  EXPECT_EQ(playback.NoiseWave(), nullptr);
  EXPECT_TRUE(message_->kinds.empty());
  EXPECT_TRUE(lips_.moved.empty());
  InstallSoundScene(nullptr);
}

// An empty UnitSpeaker has no voice to look words up in. The noise is withheld too, although the
// channel is audible and has a noise word, and the playback counts as ended at once, so a caller
// does not wait.
TEST_F(RadioWordPlaybackTest, WithoutASpeakerNothingIsSaid) {
  FakeSoundScene scene;
  RadioWordPlayback playback(RadioChannel::kVehicleKind, "static", lips_);
  playback.SetAudible(true);
  playback.TransmitWords(Words({{"alpha", 0.0f}}), {}, UnitSpeaker{}, message_);
  EXPECT_TRUE(scene.waves.empty());
  EXPECT_TRUE(playback.Terminated());
}

}  // namespace
}  // namespace radio_word_playback_test
