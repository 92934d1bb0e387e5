// Random sequences of wave operations (play and commit, stop, skips,
// advances, repeat counts, loop regions, positions, frequencies,
// obstruction, unload, restart) on waves of small generated files, on a
// sound system without a device or with a device that takes every call.
// The first byte picks the device and the file; each further pair of bytes
// is an operation and its argument.
//
// Invariants: no crash; a terminated wave stays terminated until an
// operation that restarts it; a looping wave's position stays within its
// data once it is past its delay.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "fuzz/support/fuzz_entry.h"
#include "sound/jobs/audio_job_manager.h"
#include "sound/system/output_sound_system.h"
#include "sound/waves/file_wave.h"
#include "sound/waves/output_wave.h"

namespace wave_state_fuzz {
namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// A source voice that takes every call and plays nothing.
class QuietVoice final : public Sound::OutputVoice {
 public:
  bool SetVolume(float, uint32_t) override { return true; }
  bool SetEffectChain(std::span<const Sound::EffectDescriptor>) override { return true; }
  bool SetFilterParameters(const Sound::OutputFilter&, uint32_t) override { return true; }
  uint32_t SetOutputMatrix(Sound::OutputVoice*, uint32_t, uint32_t, const float*,
                           uint32_t) override {
    return 0;
  }
  void DestroyVoice() override {}
  uint32_t QueuedBuffers() const override { return queued_; }
  uint32_t InputChannels() const override { return 2; }
  uint32_t SubmitSourceBuffer(const Sound::OutputBuffer&) override {
    ++queued_;
    return 0;
  }
  uint32_t Start(uint32_t) override { return 0; }
  uint32_t Stop(uint32_t) override { return 0; }
  uint32_t FlushSourceBuffers() override {
    queued_ = 0;
    return 0;
  }
  bool SetFrequencyRatio(float, uint32_t) override { return true; }
  bool SetOutputVoices(Sound::OutputVoice*, uint32_t) override { return true; }
  // Lets the device "play" a buffer.
  void PlayOne() {
    if (queued_ > 0) --queued_;
  }

 private:
  uint32_t queued_ = 0;
};

class QuietDevice final : public Sound::OutputDevice {
 public:
  void Release() override {}
  std::unique_ptr<Sound::OutputVoice> CreateSourceVoice(const Sound::SourceVoiceRequest&,
                                                        uint32_t&) override {
    return std::make_unique<QuietVoice>();
  }
  std::unique_ptr<Sound::CaptureDevice> CreateCaptureDevice() override { return nullptr; }
};

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 16-bit PCM WAV file of that many frames.
std::string WriteWav(const std::filesystem::path& path, uint16_t channels, uint32_t rate,
                     uint32_t frames) {
  const uint32_t align = channels * 2u;
  const uint32_t size = frames * align;
  std::vector<uint8_t> file;
  for (const char c : std::string("RIFF")) file.push_back(static_cast<uint8_t>(c));
  PutLittle(file, 36 + size, 4);
  for (const char c : std::string("WAVEfmt ")) file.push_back(static_cast<uint8_t>(c));
  PutLittle(file, 16, 4);
  PutLittle(file, 1, 2);
  PutLittle(file, channels, 2);
  PutLittle(file, rate, 4);
  PutLittle(file, rate * align, 4);
  PutLittle(file, align, 2);
  PutLittle(file, 16, 2);
  for (const char c : std::string("data")) file.push_back(static_cast<uint8_t>(c));
  PutLittle(file, size, 4);
  for (uint32_t i = 0; i < size; ++i) file.push_back(static_cast<uint8_t>(i * 7));
  if (FILE* const out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
  return path.string();
}

const std::vector<std::string>& Files() {
  static const std::vector<std::string> files = [] {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wave_state_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return std::vector<std::string>{
        WriteWav(dir / "short.wav", 1, 8000, 400),
        WriteWav(dir / "stereo.wav", 2, 11025, 2000),
        // Beyond the whole-load size: streamed in parts.
        WriteWav(dir / "long.wav", 1, 22050, 160000),
        (dir / "missing.wav").string(),
    };
  }();
  return files;
}

// Kept to the process's end and never destroyed: the caches it empties on
// destruction are gone by the time static objects are.
OutputSoundSystem& System() {
  static OutputSoundSystem* const system = [] {
    Sound::OutputSoundSystemSetup setup;
    setup.profilePath = [] { return std::string(); };
    auto* const made = new OutputSoundSystem(setup);
    made->AddRef();
    made->SetMasterVolume(10.0f);
    return made;
  }();
  return *system;
}

// The device is attached or taken away between inputs; voices sending to
// the output live as long as the process.
void UseDevice(bool on) {
  static std::unique_ptr<Sound::OutputVoice> output = std::make_unique<QuietVoice>();
  OutputSoundSystem& system = System();
  if (on == (system.GetOutputDevice() != nullptr)) return;
  system.AttachDevice(on ? std::make_unique<QuietDevice>() : nullptr);
  for (auto& slot : system.OutputVoices().slots) slot = on ? output.get() : nullptr;
  system.OutputVoices().masteringDetails.inputChannels = 2;
  system.SetOutputSpeakerLayout(on ? 2u : 0u);
}

// Lets the audio jobs answer (bounded), committing in between and waiting
// for the jobs each commit started.
void Settle(OutputSoundSystem& system, Sound::OutputWave& wave) {
  for (int i = 0; i < 200 && !wave.LoadHeader(); ++i) {
    system.Commit();
    Sound::Internal::Threading::GetAudioJobManager().WaitUntilIdle();
  }
}

}  // namespace
}  // namespace wave_state_fuzz

extern "C" int VORN_FUZZ_ENTRY(wave_state_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace wave_state_fuzz;
  if (size < 1) return 0;
  UseDevice((data[0] & 0x80) != 0);
  OutputSoundSystem& system = System();
  const std::string& file = Files()[data[0] % Files().size()];
  const Ref<AbstractWave> made = system.CreateWave(file.c_str(), (data[0] & 0x40) != 0, false);
  if (made.IsNull()) return 0;
  auto& wave = static_cast<Sound::OutputWave&>(*made);
  Settle(system, wave);
  for (size_t at = 1; at + 1 < size && at < 1 + 2 * 64; at += 2) {
    const uint8_t op = data[at] % 16;
    const uint8_t arg = data[at + 1];
    const float seconds = (static_cast<float>(arg) - 128.0f) / 32.0f;
    const bool wasTerminated = wave.IsTerminated();
    bool restarts = false;
    switch (op) {
      case 0:
        wave.Play();
        system.Commit();
        break;
      case 1:
        wave.Stop();
        break;
      case 2:
        wave.Skip(seconds);
        break;
      case 3:
        wave.Advance(static_cast<float>(arg) / 64.0f);
        break;
      case 4:
        wave.SetRepeatCount(arg % 4);
        restarts = true;
        break;
      case 5:
        wave.SetLoopRegion(arg, arg * 3);
        break;
      case 6:
        wave.SetPosition(Vector3(seconds * 10.0f, 0.0f, static_cast<float>(arg)),
                         Vector3(seconds, 0.0f, 0.0f), (arg & 1) != 0);
        break;
      case 7:
        wave.Unload();
        break;
      case 8:
        wave.Restart();
        restarts = true;
        break;
      case 9:
        wave.SetFrequency(seconds);
        break;
      case 10:
        wave.SetObstruction(static_cast<float>(arg) / 255.0f, static_cast<float>(arg & 15) / 15.0f,
                            seconds);
        break;
      case 11:
        wave.Update();
        break;
      case 12:
        if (auto* const voice = static_cast<QuietVoice*>(wave.GetSourceVoice())) voice->PlayOne();
        system.Commit();
        break;
      case 13:
        wave.SetStopLoopTime(seconds);
        restarts = true;
        break;
      case 14:
        wave.SetMaxDistance(static_cast<float>(arg));
        wave.EstimateLoudness();
        wave.GetPlayPosition();
        break;
      default:
        wave.SetRadio((arg & 1) != 0);
        restarts = true;
        break;
    }
    if (wasTerminated && !restarts) Check(wave.IsTerminated());
    const Sound::AudioHeader& header = wave.Header();
    if (wave.Has(Sound::OutputWave::kLooping) && wave.Has(Sound::OutputWave::kHeaderLoaded) &&
        !wave.IsTerminated() && header.dataSize > 0 && wave.Position() >= 0)
      Check(wave.Position() < static_cast<int32_t>(header.dataSize));
  }
  made->Unload();
  // No job is left running when the input ends: after the last one the
  // process exits, and a header load still in flight would read the file
  // layer's tables as exit destroys them.
  system.Commit();
  Sound::Internal::Threading::GetAudioJobManager().WaitUntilIdle();
  return 0;
}
