// The internet radio against a station on 127.0.0.1 serving an Ogg file:
// shared transfers, the exact name rule, the idle rule, a hung-up station,
// the address policy and the worker thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sound/radio/internet_radio_system.h"
#include "sound/submix/output_submix.h"
#include "sound/system/source_voice_cache.h"
#include "tests/sound/radio/local_station.h"
#include "tests/sound/support/recording_output_device.h"
#include "tests/sound/waves/wave_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/voice/support/sound_writer.h"
#include "voice/streams/open_wave_stream.h"

namespace {

using Sound::InternetRadioSetup;
using Sound::InternetRadioSystem2;
using Sound::RadioStream2;
using Sound::RadioUrlVerdict;
using sound_test::LocalStation;

// Reads the name of every thread in this process from Linux's /proc, not just the radio's. A
// multiset keeps duplicates, so a caller can compare the count of one name before and after an
// action.
std::multiset<std::string> RadioThreadNames() {
  std::multiset<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  return names;
}

// Four seconds of seeded noise, which Vorbis cannot squeeze below the
// buffer's opening threshold.
std::vector<uint8_t> StationOgg() {
  // The fixed seed yields the same samples at each call, so the file a test measures matches the
  // one the fixture's station serves.
  std::mt19937 random(356);
  std::uniform_int_distribution<int> sample(-12000, 12000);
  std::vector<int16_t> samples(4 * 22050);
  for (int16_t& value : samples) value = static_cast<int16_t>(sample(random));
  return voice_test::OggFile(samples, 1, 22050);
}

// Joins a radio to a local station. The radio's idle rule reads radioMs_, which moves only when a
// test changes it, while the transfers run in real time on other threads and are awaited with
// WaitForRadio().
class RadioTest : public sound_test::WaveTest {
 protected:
  explicit RadioTest(bool holdOpen = true) : station_(StationOgg(), holdOpen) {
    manualClock_ = true;
    InternetRadioSetup setup;
    setup.internetMedia = true;
    setup.nowMs = [this] { return radioMs_; };
    radio_ = new InternetRadioSystem2(setup);
  }
  ~RadioTest() override {
    // The station hangs up first, because a held connection otherwise sits in its wait for up to a
    // minute. The radio is then released before the voice cache is shut down; the streams and
    // waves a test held as locals are already gone by this point.
    station_.HangUp();
    radio_ = nullptr;
    Sound::Internal::GetSourceVoiceCache().Shutdown();
  }

  // Looks again after each pass of the radio's worker, for at most 20 s.
  template <class Condition>
  bool WaitForRadio(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      // The pass count is taken before the condition is tried. A pass that ends between the two
      // then differs from the count waited on, instead of being slept through. The condition is
      // tried before the deadline, so it gets at least one look.
      const uint32_t seen = radio_->Passes();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > until || !radio_->WaitForPass(seen)) return false;
    }
  }

  LocalStation station_;
  uint32_t radioMs_ = 1000;
  // The radio's clock callback captures the fixture, so the radio must not outlive it.
  Ref<InternetRadioSystem2> radio_;
};

// Here the station closes each connection as soon as the file is sent, so a transfer ends without
// any call to HangUp().
class HungUpStationTest : public RadioTest {
 protected:
  HungUpStationTest() : RadioTest(false) {}
};

TEST_F(RadioTest, TwoRadiosOnOneStationShareOneTransferAndTheWaveGoesToBothSubmixes) {
  ASSERT_TRUE(station_.Running());
  // The station keeps the connection open after the last byte, so the stream has to open from the
  // amount received and not from the end of the transfer. The file must therefore be larger than
  // the threshold.
  ASSERT_GT(StationOgg().size(), static_cast<size_t>(RadioStream2::kOpenThreshold));
  const std::string url = station_.Url("/radio.ogg");
  const Ref<RadioStream2> first = radio_->OpenStream(url);
  const Ref<RadioStream2> second = radio_->OpenStream(url);
  ASSERT_FALSE(first.IsNull());
  EXPECT_EQ(first.Get(), second.Get());
  ASSERT_TRUE(WaitForRadio([&] { return first->IsOpen(); }));
  // Two opens led to a single request, which shows that the second was served from the list of
  // running streams.
  EXPECT_EQ(station_.Requests(), std::vector<std::string>{"/radio.ogg"});
  EXPECT_EQ(radio_->StreamCount(), 1u);

  // The sound named by the station's address plays the download.
  Ref<WaveStream> decoded;
  ASSERT_TRUE(radio_->OpenWaveStream(url, decoded));
  std::vector<uint8_t> pcm(4096);
  EXPECT_TRUE(WaitForRadio([&] { return decoded->GetData(pcm.data(), 0, 4096) > 0; }));

  auto device = std::make_unique<sound_test::RecordingOutputDevice>();
  sound_test::RecordingOutputDevice* const recording = device.get();
  system_->AttachDevice(std::move(device));
  system_->OutputVoices().masteringDetails.inputChannels = 2;
  const Ref<AbstractSubmix> left = system_->CreateSubmix(2, 44100);
  const Ref<AbstractSubmix> right = system_->CreateSubmix(2, 44100);
  const Ref<Sound::OutputWave> inLeft = FileWave(MonoWav("l.wav", 0.1, 22050));
  const Ref<Sound::OutputWave> inRight = FileWave(MonoWav("r.wav", 0.1, 22050));
  left->AddWave(inLeft.Get(), false);
  right->AddWave(inRight.Get(), false);
  first->AddListener(left.Get());
  second->AddListener(right.Get());
  // Both names refer to the same stream, so this adds the left submix a second time. Three calls
  // leave two listeners: a repeated listener is not counted again.
  second->AddListener(left.Get());
  EXPECT_EQ(first->ListenerCount(), 2u);

  const Ref<Sound::OutputWave> wave = FileWave(InternedString(url.c_str()));
  ASSERT_FALSE(wave.IsNull());
  // The sends are looked at after an Update(), which follows the setting of the wave and each
  // change of listeners. They list the source voices in the order in which the listeners were
  // added.
  first->SetWave(wave.Get());
  radio_->Update(true);
  EXPECT_EQ(first->Sends(),
            (std::vector<Sound::OutputVoice*>{left->GetSourceVoice(), right->GetSourceVoice()}));
  EXPECT_TRUE(wave->Has(Sound::OutputWave::kCustomOutput));
  (void)recording;

  // One removal is enough although the left submix was added twice, since additions are not
  // counted for each user.
  first->RemoveListener(left.Get());
  radio_->Update(true);
  EXPECT_EQ(first->Sends(), std::vector<Sound::OutputVoice*>{right->GetSourceVoice()});
}

TEST_F(RadioTest, ANameDifferingInCaseIsAnotherStation) {
  const Ref<RadioStream2> lower = radio_->OpenStream(station_.Url("/radio.ogg"));
  const Ref<RadioStream2> upper = radio_->OpenStream(station_.Url("/Radio.ogg"));
  ASSERT_FALSE(lower.IsNull());
  ASSERT_FALSE(upper.IsNull());
  EXPECT_NE(lower.Get(), upper.Get());
  // Only the number of requests is compared, as the two transfers may reach the station in either
  // order.
  EXPECT_TRUE(WaitForRadio([&] { return station_.Requests().size() == 2; }));
  EXPECT_EQ(radio_->StreamCount(), 2u);
}

TEST_F(RadioTest, AStreamNobodyHearsIsDroppedFiveSecondsAfterItsFirstSilentUpdate) {
  const std::string url = station_.Url("/radio.ogg");
  const Ref<RadioStream2> stream = radio_->OpenStream(url);
  ASSERT_FALSE(stream.IsNull());
  // As on the server: the world's sound step never runs.
  radio_->Update(false);
  // The first silent update ran at 1000 and starts the count. At 6000 exactly 5000 ms have gone by
  // and the stream still lives; at 6001 it is dropped, so the limit itself is still inside the
  // allowed time.
  radioMs_ += 5000;
  radio_->Update(false);
  EXPECT_TRUE(stream->IsAlive());
  radioMs_ += 1;
  radio_->Update(false);
  EXPECT_FALSE(stream->IsAlive());
  EXPECT_EQ(radio_->StreamCount(), 0u);
  Ref<WaveStream> decoded;
  EXPECT_FALSE(radio_->OpenWaveStream(url, decoded));

  // The old stream is still held here, so its address cannot be reused and the comparison of
  // pointers is meaningful.
  const Ref<RadioStream2> again = radio_->OpenStream(url);
  EXPECT_NE(again.Get(), stream.Get()) << "a dropped station starts anew";
}

// Idle time starts at 1000 and a listener arrives at 5000, which clears it: at 9000 the stream
// lives, 8000 ms after the first silent update. The listener leaves at 9000, a new count starts
// from zero, and at 14001 the stream is dropped.
TEST_F(RadioTest, AListenerHeardWithinTheFiveSecondsKeepsTheStream) {
  const Ref<RadioStream2> stream = radio_->OpenStream(station_.Url("/radio.ogg"));
  ASSERT_FALSE(stream.IsNull());
  auto device = std::make_unique<sound_test::RecordingOutputDevice>();
  system_->AttachDevice(std::move(device));
  const Ref<AbstractSubmix> submix = system_->CreateSubmix(2, 44100);
  radio_->Update(true);  // nobody listens yet: idle from now
  radioMs_ += 4000;
  stream->AddListener(submix.Get());
  radio_->Update(true);
  radioMs_ += 4000;
  radio_->Update(true);
  EXPECT_TRUE(stream->IsAlive());
  stream->RemoveListener(submix.Get());
  radio_->Update(true);
  radioMs_ += 5001;
  radio_->Update(true);
  EXPECT_FALSE(stream->IsAlive());
}

TEST_F(HungUpStationTest, AClosedConnectionEndsTheStreamAndTheNextOpenStartsAnew) {
  const std::string url = station_.Url("/radio.ogg");
  const Ref<RadioStream2> stream = radio_->OpenStream(url);
  ASSERT_FALSE(stream.IsNull());
  // The stream leaves the radio's list when its transfer ends, with no Update() and no step of the
  // clock. The test's reference keeps the object and the bytes it has received.
  ASSERT_TRUE(WaitForRadio([&] { return !stream->IsAlive(); }));
  EXPECT_TRUE(stream->IsOpen()) << "what arrived stays readable";
  EXPECT_EQ(radio_->StreamCount(), 0u);
  const Ref<RadioStream2> fresh = radio_->OpenStream(url);
  ASSERT_FALSE(fresh.IsNull());
  EXPECT_NE(fresh.Get(), stream.Get());
  EXPECT_TRUE(WaitForRadio([&] { return station_.Requests().size() == 2; }));
}

// The limit counts streams that somebody still holds. The vector keeps them alive; the extra
// reference to the first station is a temporary and takes no further place.
TEST_F(RadioTest, AtMostEightStationsDownloadAtOnce) {
  std::vector<Ref<RadioStream2>> streams;
  for (size_t i = 0; i < InternetRadioSystem2::kMaxStreams; ++i) {
    streams.push_back(radio_->OpenStream(station_.Url("/" + std::to_string(i))));
    ASSERT_FALSE(streams.back().IsNull()) << i;
  }
  EXPECT_TRUE(radio_->OpenStream(station_.Url("/one-more")).IsNull());
  EXPECT_FALSE(radio_->OpenStream(station_.Url("/0")).IsNull()) << "a listed one is shared";
  // Dropping the last reference frees the place at once, without an Update() or any idle time in
  // between.
  streams.pop_back();  // its last user lets go
  EXPECT_FALSE(radio_->OpenStream(station_.Url("/one-more")).IsNull());
}

TEST(RadioUrlPolicy, OnlyHttpsOrHttpToThisMachineAndOnlyWithInternetMediaOn) {
  struct Case {
    const char* url;
    bool internetMedia;
    RadioUrlVerdict verdict;
  };
  // For plain http the whole host name has to match: a port may follow it, but a longer name that
  // merely begins with localhost is refused, and so is a neighbouring loopback number.
  const Case cases[] = {
      {"https://radio.example/stream.ogg", false, RadioUrlVerdict::kMediaOff},
      {"https://radio.example/stream.ogg", true, RadioUrlVerdict::kAllowed},
      {"http://radio.example/stream.ogg", true, RadioUrlVerdict::kRefusedScheme},
      {"http://127.0.0.1:8000/a.ogg", true, RadioUrlVerdict::kAllowed},
      {"http://localhost/a.ogg", true, RadioUrlVerdict::kAllowed},
      {"http://[::1]:8000/a.ogg", true, RadioUrlVerdict::kAllowed},
      {"http://127.0.0.2/a.ogg", true, RadioUrlVerdict::kRefusedScheme},
      {"http://localhost.radio.example/a.ogg", true, RadioUrlVerdict::kRefusedScheme},
      {"file:///etc/passwd", true, RadioUrlVerdict::kRefusedScheme},
      {"ftp://radio.example/a.ogg", true, RadioUrlVerdict::kRefusedScheme},
      {"not an address", true, RadioUrlVerdict::kMalformed},
      {"", true, RadioUrlVerdict::kMalformed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sound::JudgeRadioUrl(c.url, c.internetMedia), c.verdict) << c.url;
}

TEST(InternetRadio, WithInternetMediaOffNothingOpensAndEachNameIsReportedOnce) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  // A default setup has internet media switched off, which is the state under test.
  const Ref<InternetRadioSystem2> radio = new InternetRadioSystem2(InternetRadioSetup{});
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(radio->OpenStream("https://radio.example/a.ogg").IsNull());
  // Together with the first address this makes 101 different names. The log ends up with exactly
  // kMaxReportedNames lines, so names past that cap are still refused, but silently.
  for (int i = 0; i < 100; ++i) radio->OpenStream("https://radio.example/" + std::to_string(i));
  const std::string first =
      "Internet radio: refused to open \"https://radio.example/a.ogg\": internet media are off "
      "(internetMedia = 0)";
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, first));
  EXPECT_EQ(log.Texts(vorn::test::Slot::LstF).size(), Sound::RadioUrlPolicy::kMaxReportedNames);
  EXPECT_EQ(radio->StreamCount(), 0u);
}

TEST(InternetRadio, TheProgramsSystemRunsItsNamedThreadAndAnswersRemoteSoundNames) {
  // Linux keeps only 15 characters of a thread's name, hence the cut-off text searched for below.
  // Counting against this earlier list allows for threads that already bear the name.
  const std::multiset<std::string> before = RadioThreadNames();
  InternetRadioSystem2::Create();
  ASSERT_NE(InternetRadioSystem2::Instance(), nullptr);
  EXPECT_EQ(RadioThreadNames().count("InternetRadioSy"), before.count("InternetRadioSy") + 1);
  EXPECT_EQ(GetRadioWaveOpener(), InternetRadioSystem2::Instance());
  // No station downloads: a remote name gives no stream, and asks nothing.
  Ref<WaveStream> stream;
  // The call returns true and still leaves the stream null, so a caller has to look at the stream
  // as well as the result.
  EXPECT_TRUE(OpenWaveStream("https://radio.example/a.ogg", stream, false));
  EXPECT_TRUE(stream.IsNull());
  InternetRadioSystem2::Shutdown();
  EXPECT_EQ(InternetRadioSystem2::Instance(), nullptr);
  EXPECT_EQ(GetRadioWaveOpener(), nullptr);
  // The thread has to be gone as soon as Shutdown() returns, so Shutdown() must wait for its end.
  EXPECT_EQ(RadioThreadNames().count("InternetRadioSy"), before.count("InternetRadioSy"));
}

}  // namespace
