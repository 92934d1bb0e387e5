#pragma once
// The lip sync of a spoken sentence: the ".lip" text file beside the sound
// file lists, over time, which of the head's 8 visemes the mouth shows, and
// the player walks those frames as the sentence plays and yields the pair
// of visemes the mouth blends between. The file is looked up where the
// sound lies; whether it exists is asked of the file server without
// waiting, so that a frame never blocks on the disk.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "banks/fileserver/future_value.h"
#include "core/ref_count.h"

// What is known of a ".lip" file before it is read.
enum class LipFileState : int32_t { kExists = 0, kMissing = 1, kUnknown = 2 };

// Where ".lip" files are looked up: the mounted banks first, then the disk
// through the file server.
class LipFileSource {
 public:
  virtual ~LipFileSource() = default;
  // The path is an entry of a mounted data bank.
  virtual bool InBank(const std::string& path) const = 0;
  // In a bank or on disk, asked at once.
  virtual bool Exists(const std::string& path) const = 0;
  // A job that answers non-zero once it found the file.
  virtual Ref<FutureValue<uint32_t>> RequestExists(const std::string& path) = 0;
  // The file's bytes, at most `limit` of them; false when it cannot be
  // read.
  virtual bool Read(const std::string& path, size_t limit, std::string& bytes) const = 0;
  // Whether the file's whole content is loaded for a read that does not
  // wait; asks for it when it is not.
  virtual bool Preload(const std::string& path) = 0;
};
// The process's banks first, then the disk through the file server: the
// server's source.
class BankLipFiles final : public LipFileSource {
 public:
  bool InBank(const std::string& path) const override;
  bool Exists(const std::string& path) const override;
  Ref<FutureValue<uint32_t>> RequestExists(const std::string& path) override;
  bool Read(const std::string& path, size_t limit, std::string& bytes) const override;
  bool Preload(const std::string& path) override;
};

// The installed source, or the banks and file server of the process when
// none is; never null.
LipFileSource& CurrentLipFileSource();
// Null goes back to the process's own; the previous is returned.
LipFileSource* InstallLipFileSource(LipFileSource* source);

// The ".lip" path of a sound file: the extension of its file name replaced
// by ".lip", or ".lip" appended to a name without one; at most 255
// characters.
std::string LipFilePath(std::string_view soundFile);

struct LipSyncFrame {
  // When the viseme ends, in seconds of the sentence.
  float time = 0.0f;
  int32_t viseme = 0;
};

class LipSyncInfo {
 public:
  static constexpr int32_t kVisemeCount = 8;
  // A file's frames beyond this many are dropped.
  static constexpr int32_t kMaxFrames = 65536;
  // The longest line read; the rest of a longer one is skipped.
  static constexpr int32_t kMaxLineLength = 255;
  // A ".lip" file larger than this is not read (more than the frame cap's
  // lines can hold).
  static constexpr size_t kMaxFileBytes = size_t{kMaxFrames} * 2 * (kMaxLineLength + 2);

  // Reads the frames and the frame duration from the text, in file order.
  // A viseme outside the 8 is taken as 0 and a time that is no finite
  // number drops its line; both are told in the report log with the file
  // name and the line.
  void ReadText(std::string_view text, const char* fileName);

  // Reads the ".lip" file of the sound at the speed: false (no lip sync)
  // for no sound or a file known to be missing; true otherwise, with no
  // frames when an unknown file turned out missing.
  bool AttachWave(const char* soundFile, LipFileState knownState, float speed, LipFileSource& files);
  // True when the file needs no waiting: known missing, or its content is
  // loaded.
  static bool AttachWaveReady(const char* soundFile, LipFileState knownState, LipFileSource& files);

  // The sentence advances; true once every frame has passed (at once
  // without frames).
  bool Advance(float deltaT);
  // The mouth goes from viseme a to viseme b: the blend falls from 1 to 0
  // over the current frame; -1 once the frames are over.
  float GetVisemeBlend(int32_t& a, int32_t& b) const;

  const std::vector<LipSyncFrame>& Frames() const { return frames_; }
  float Speed() const { return speed_; }
  float FrameDuration() const { return frameDuration_; }
  float FrameRate() const { return frameRate_; }

 private:
  std::vector<LipSyncFrame> frames_;
  int32_t currentIndex_ = 0;
  float speed_ = 1.0f;
  float time_ = 0.0f;
  float frameDuration_ = 0.11f;
  float frameRate_ = 1.0f / 0.11f;
};
