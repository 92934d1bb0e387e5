// The ".lip" reader and the lip-sync player.

#include "game/characters/heads/lip_sync.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "banks/bank_registry.h"
#include "banks/fileserver/file_functions.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"

namespace lip_sync {
namespace {

// Finds the ".lip" text that belongs to a sound, parses it into timed viseme frames and plays them
// as a blend between neighbouring visemes. AttachWave reads the file through a LipFileSource and
// hands the text to ReadText; Advance then moves the clock and the current frame, from which
// GetVisemeBlend computes its answer without changing state. AttachWaveReady may be polled
// beforehand so that the read finds its content loaded. The source is the installed one or,
// without one, the process-wide BankLipFiles, picked through one atomic pointer.
constexpr size_t kMaxPathLength = 255;
constexpr int32_t kPreloadPriority = 0;

BankLipFiles gProcessLipFiles;
std::atomic<LipFileSource*> gInstalledLipFiles{nullptr};

// The cast matters: isspace is undefined for a negative char, which bytes above 127 can be.
const char* SkipSpaces(const char* at) {
  while (*at != 0 && std::isspace(static_cast<unsigned char>(*at))) ++at;
  return at;
}

// "%f, %d": a number, a comma right after it, then an integer.
bool ParseFrameLine(const char* line, float& time, long& viseme) {
  char* end = nullptr;
  time = std::strtof(line, &end);
  // "0.25, 3" gives 0.25 and 3, since strtol skips the blank after the comma; "0.25 , 3" is
  // refused. Text after the integer is ignored.
  if (end == line || *end != ',') return false;
  const char* const number = end + 1;
  viseme = std::strtol(number, &end, 10);
  return end != number;
}

// "frame = %f".
bool ParseFrameDurationLine(const char* line, float& duration) {
  static constexpr char kKey[] = "frame";
  // The key must start the line; blanks are skipped only around the equals sign, so "frames = 1"
  // fails at the "s".
  if (std::strncmp(line, kKey, sizeof kKey - 1) != 0) return false;
  const char* at = SkipSpaces(line + sizeof kKey - 1);
  if (*at != '=') return false;
  at = SkipSpaces(at + 1);
  char* end = nullptr;
  duration = std::strtof(at, &end);
  return end != at;
}

}  // namespace
}  // namespace lip_sync

bool BankLipFiles::InBank(const std::string& path) const { return FindFileInBanks(path.c_str()); }

bool BankLipFiles::Exists(const std::string& path) const { return FileExists(path.c_str()); }

Ref<FutureValue<uint32_t>> BankLipFiles::RequestExists(const std::string& path) {
  // Zero reads as "not found", so without a file server the caller still gets a job to ask.
  if (GFileServerFunctions == nullptr) return Ref<FutureValue<uint32_t>>(new FutureValue<uint32_t>(0u));
  return GFileServerFunctions->RequestFileTime(path.c_str());
}

bool BankLipFiles::Read(const std::string& path, size_t limit, std::string& bytes) const {
  QIFStreamB stream;
  stream.AutoOpen(path.c_str());
  if (stream.IsFail()) return false;
  // Capped before the buffer is sized, so a huge file costs at most `limit` bytes of memory.
  const uint64_t size = std::min<uint64_t>(stream.GetDataSize(), limit);
  bytes.resize(static_cast<size_t>(size));
  const uint64_t read = size > 0 ? stream.Read(bytes.data(), size) : 0;
  // A short read would otherwise leave zero bytes at the end of the text.
  bytes.resize(static_cast<size_t>(read));
  return true;
}

bool BankLipFiles::Preload(const std::string& path) {
  QIFStreamB stream;
  stream.AutoOpen(path.c_str());
  // A file that cannot be opened counts as ready; answering false would keep a polling caller
  // waiting for it.
  if (stream.IsFail()) return true;
  return stream.PreloadBuffer(nullptr, nullptr, lip_sync::kPreloadPriority, 0, stream.GetDataSize());
}

LipFileSource& CurrentLipFileSource() {
  // Acquire pairs with the exchange in InstallLipFileSource, so a source set up before it was
  // installed is seen complete here. The pointer is not owned: the source must outlive its use.
  LipFileSource* const installed = lip_sync::gInstalledLipFiles.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : lip_sync::gProcessLipFiles;
}

LipFileSource* InstallLipFileSource(LipFileSource* source) {
  return lip_sync::gInstalledLipFiles.exchange(source, std::memory_order_acq_rel);
}

std::string LipFilePath(std::string_view soundFile) {
  std::string path(soundFile.substr(0, std::min(soundFile.size(), lip_sync::kMaxPathLength)));
  // Only a dot in the file name itself starts its extension.
  const size_t nameStart = path.find_last_of("\\/:");
  // In "snd/v1.2/hello" the last dot is at 6 and the last separator at 8, so nothing is cut and
  // ".lip" is appended.
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart)) path.resize(dot);
  path += ".lip";
  if (path.size() > lip_sync::kMaxPathLength) path.resize(lip_sync::kMaxPathLength);
  return path;
}

void LipSyncInfo::ReadText(std::string_view text, const char* fileName) {
  const char* const name = fileName != nullptr ? fileName : "";
  int32_t lineNumber = 0;
  int32_t badVisemes = 0;
  int32_t firstBadVisemeLine = 0;
  bool toldFrameCap = false;
  char line[kMaxLineLength + 1];
  size_t at = 0;
  while (at < text.size()) {
    ++lineNumber;
    const size_t end = text.find('\n', at);
    const size_t lineEnd = end == std::string_view::npos ? text.size() : end;
    size_t length = lineEnd - at;
    if (length > 0 && text[at + length - 1] == '\r') --length;
    // Leaves room for the terminator in the buffer of kMaxLineLength + 1.
    length = std::min(length, static_cast<size_t>(kMaxLineLength));
    std::memcpy(line, text.data() + at, length);
    line[length] = 0;
    // Moved on before parsing, so that each `continue` below goes to the next line.
    at = end == std::string_view::npos ? text.size() : end + 1;

    float time = 0.0f;
    long viseme = 0;
    float duration = 0.0f;
    if (lip_sync::ParseFrameLine(line, time, viseme)) {
      // strtof accepts "nan" and "inf". Neither would ever compare as passed in Advance, and the
      // sentence would never end.
      if (!std::isfinite(time)) {
        LstF("Lip sync file %s, line %d: the time is no number; the frame is dropped", name, lineNumber);
        continue;
      }
      if (static_cast<int32_t>(frames_.size()) >= kMaxFrames) {
        if (!toldFrameCap) LstF("Lip sync file %s: more than %d frames; the rest are dropped", name, kMaxFrames);
        toldFrameCap = true;
        continue;
      }
      if (viseme < 0 || viseme >= kVisemeCount) {
        // Only the first bad line is remembered; one summary after the loop replaces a message per
        // frame.
        if (badVisemes++ == 0) firstBadVisemeLine = lineNumber;
        viseme = 0;
      }
      frames_.push_back(LipSyncFrame{time, static_cast<int32_t>(viseme)});
    } else if (lip_sync::ParseFrameDurationLine(line, duration)) {
      // Zero must not reach the division below. A refused value leaves the previous duration and
      // rate in place; 0.05 gives a rate of 20.
      if (std::isfinite(duration) && duration > 0.0f) {
        frameDuration_ = duration;
        frameRate_ = 1.0f / duration;
      } else {
        LstF("Lip sync file %s, line %d: the frame duration must be a positive number", name, lineNumber);
      }
    }
  }
  if (badVisemes > 0) {
    LstF("Lip sync file %s, line %d: a viseme outside 0 to %d is taken as 0 (%d such frames)", name,
         firstBadVisemeLine, kVisemeCount - 1, badVisemes);
  }
}

bool LipSyncInfo::AttachWave(const char* soundFile, LipFileState knownState, float speed, LipFileSource& files) {
  const ProfilerScope scope("attWa", "LipSyncInfo::AttachWave");
  speed_ = speed;
  if (soundFile == nullptr) return false;
  if (knownState == LipFileState::kMissing) return false;
  const std::string path = LipFilePath(soundFile);
  // A file known to exist skips the query; an unknown one is asked for at once.
  if (knownState == LipFileState::kExists || files.Exists(path)) {
    std::string bytes;
    if (files.Read(path, kMaxFileBytes, bytes)) ReadText(bytes, path.c_str());
    currentIndex_ = 0;
    time_ = 0.0f;
  }
  return true;
}

bool LipSyncInfo::AttachWaveReady(const char* soundFile, LipFileState knownState, LipFileSource& files) {
  const ProfilerScope scope("attWR", "LipSyncInfo::AttachWaveReady");
  if (soundFile == nullptr || knownState == LipFileState::kMissing) return true;
  const std::string path = LipFilePath(soundFile);
  // An unknown file that turns out missing has nothing to load, so it is ready too.
  if (knownState == LipFileState::kUnknown && !files.Exists(path)) return true;
  return files.Preload(path);
}

bool LipSyncInfo::Advance(float deltaT) {
  // One NaN or infinite step would spoil the accumulated time for good, so it is skipped.
  if (std::isfinite(deltaT)) time_ += deltaT;
  // Frame times are in seconds of the sentence: at speed 1.5, 2 seconds of play reach 3.
  const float t = time_ * speed_;
  const int32_t count = static_cast<int32_t>(frames_.size());
  while (currentIndex_ < count && frames_[static_cast<size_t>(currentIndex_)].time <= t) ++currentIndex_;
  return currentIndex_ >= count;
}

float LipSyncInfo::GetVisemeBlend(int32_t& a, int32_t& b) const {
  a = 0;
  b = 0;
  if (currentIndex_ < 0 || currentIndex_ >= static_cast<int32_t>(frames_.size())) return -1.0f;
  const LipSyncFrame& current = frames_[static_cast<size_t>(currentIndex_)];
  b = std::max(current.viseme, 0);
  // The first frame has no predecessor, so it blends from viseme 0 starting at time 0.
  float previousTime = 0.0f;
  if (currentIndex_ > 0) {
    const LipSyncFrame& previous = frames_[static_cast<size_t>(currentIndex_ - 1)];
    previousTime = previous.time;
    a = std::max(previous.viseme, 0);
  }
  const float t = time_ * speed_;
  // With frames ending at 0.2 and 0.6 and t at 0.3, the span is 0.4 and the blend 0.3 / 0.4 =
  // 0.75, still mostly viseme a.
  const float span = current.time - previousTime;
  // A frame whose time went back has no span to blend over; the mouth
  // then shows its start until the frame is over.
  const float blend = span > 0.0f ? (current.time - t) / span : current.time - t;
  // A negative step can put t before the frame's start, as the index never moves back; the clamp
  // then holds the blend at 1.
  return std::clamp(blend, 0.0f, 1.0f);
}
