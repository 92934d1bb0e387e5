// Speech between two headless clients through the running server: A speaks
// three seconds of a speech-like signal through its recorder and speex to
// B; B's replayer orders and decodes what the server relays, and B writes
// what it heard to a WAV file. The server
// relays without ever starting the clients' voice callback thread.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tests/voice/support/sound_writer.h"
#include "tools/headless_client/headless_client.h"
#include "tools/headless_client/headless_speech.h"
#include "voice/streams/wave_format.h"

namespace voice_speech_process_test {

using namespace server_process_test;

constexpr int32_t kRate = 8000;
constexpr size_t kSpoken = 3 * kRate;
// A packet lasts a quarter of a second at 8000 Hz.
constexpr size_t kPacketSamples = kRate / 4;
constexpr size_t kWindow = kRate / 20;

uint16_t SpeechRunPort() { return static_cast<uint16_t>(24000 + (::getpid() % 1500) * 24 + 14); }

// The loudness of each 50 ms of the signal.
std::vector<double> Envelope(std::span<const int16_t> samples, size_t windows) {
  std::vector<double> envelope;
  for (size_t window = 0; window < windows; ++window) {
    double sum = 0.0;
    for (size_t i = window * kWindow; i < (window + 1) * kWindow && i < samples.size(); ++i)
      sum += static_cast<double>(samples[i]) * samples[i];
    envelope.push_back(std::sqrt(sum / kWindow));
  }
  return envelope;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double meanA = 0.0;
  double meanB = 0.0;
  for (size_t i = 0; i < n; ++i) {
    meanA += a[i] / static_cast<double>(n);
    meanB += b[i] / static_cast<double>(n);
  }
  double product = 0.0;
  double squaresA = 0.0;
  double squaresB = 0.0;
  for (size_t i = 0; i < n; ++i) {
    product += (a[i] - meanA) * (b[i] - meanB);
    squaresA += (a[i] - meanA) * (a[i] - meanA);
    squaresB += (b[i] - meanB) * (b[i] - meanB);
  }
  return product / std::sqrt(squaresA * squaresB);
}

// Threads of the process whose kernel name starts with `name`.
size_t ThreadsNamed(pid_t pid, const std::string& name) {
  size_t count = 0;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm.rfind(name, 0) == 0) ++count;
  }
  return count;
}

TEST(VoiceSpeechProcess, ThreeSecondsSpokenByAReachBOrderedAndDecoded) {
  TempDir dir;
  CopySample(dir);
  const uint16_t runPort = SpeechRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(runPort));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, std::chrono::seconds(60));
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  UseOwnClientPort(static_cast<uint16_t>(runPort + 6));
  const std::filesystem::path report = ReportLog(dir);
  {
    HeadlessClient speakerClient(ClientNamed("Speaker", "76561190000000313"));
    HeadlessClient listenerClient(ClientNamed("Listener", "76561190000000314"));
    ASSERT_EQ(speakerClient.Connect("127.0.0.1", *port), 0);
    ASSERT_EQ(listenerClient.Connect("127.0.0.1", *port), 0);
    const auto pumpBoth = [&] {
      speakerClient.PumpFrame();
      listenerClient.PumpFrame();
    };
    ASSERT_TRUE(PumpBothUntilPlaying(speakerClient, listenerClient, std::chrono::seconds(60)))
        << TempDir::Read(report);

    HeadlessSpeech speaker(speakerClient);
    HeadlessSpeech listener(listenerClient);
    // The listener hears before the speaker announces its codec: the server
    // relays the announcement at once, and one that arrives before the
    // listener's voice is up is gone (the speaker repeats it only minutes
    // later).
    ASSERT_TRUE(listener.Start());
    ASSERT_TRUE(speaker.Start());
    const int32_t speakerId = speaker.PlayerId();
    // The speaker's announcement reaches the listener once the server lists
    // them in each other's voice channel.
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          return listener.HasReplayerFor(speakerId);
        },
        std::chrono::seconds(30)))
        << TempDir::Read(report);
    EXPECT_EQ(listener.HeardRate(speakerId), kRate);

    speaker.SpeakTo({listener.PlayerId()});
    const std::vector<int16_t> signal = SpeechLikeSignal(kRate, kSpoken);
    constexpr size_t kChunk = kRate / 40;
    for (size_t at = 0; at < signal.size(); at += kChunk) {
      speaker.Speak(std::span<const int16_t>(signal).subspan(at, std::min(kChunk, signal.size() - at)));
      pumpBoth();
      listener.Hear(speakerId);
    }
    speaker.StopSpeaking();
    EXPECT_EQ(speaker.SpokenSamples(), kSpoken);
    EXPECT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          listener.Hear(speakerId);
          // The speaker's timeline starts at sample 3.
          return listener.Replayers().Get(speakerId)->NextSample() >= 3 + kSpoken;
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(listener.Replayers().DroppedPackets(), 0u);

    const std::vector<int16_t>& heard = listener.Heard(speakerId);
    EXPECT_LE(heard.size(), kSpoken + kPacketSamples);
    EXPECT_GE(heard.size() + kPacketSamples, kSpoken);
    const size_t windows = kSpoken / kWindow;
    const double correlation = Correlation(Envelope(signal, windows), Envelope(heard, windows));
    // A fault catcher, not a quality target: a misordered, shifted or
    // garbled stream loses the syllables' rise and fall.
    EXPECT_GT(correlation, 0.8) << "heard " << heard.size() << " samples";

    // What was heard, as a WAV file of the voice library's sound writer.
    const std::filesystem::path wave = dir.File("heard.wav");
    const std::vector<uint8_t> data = voice_test::SampleBytes(heard);
    voice_test::WriteFile(wave.string(), voice_test::WavFile(data, WaveFormat::Pcm16(1, kRate)));
    const std::string written = TempDir::Read(wave);
    ASSERT_GT(written.size(), data.size());
    EXPECT_EQ(written.substr(written.size() - data.size()), std::string(data.begin(), data.end()));
  }
  EXPECT_EQ(ThreadsNamed(server.Pid(), "VON callback"), 0u) << "the server never runs the clients' voice loop";
  StopClientsAndServer(server);
}

}  // namespace voice_speech_process_test
