/*
 * Turns a spawn set into a flat byte image and back, and moves that image between memory and disk.
 * Both saving functions encode the whole set and hand the bytes to ReplaceFile; they differ in how
 * they find the disk path and in the first word of their log lines. Loading reads the file into
 * one buffer and lets ParsePlayerSpawnData decode it into locals, so the set's parameters and
 * areas change only after the last area has been accepted. Encoder and parser must change
 * together, field by field in the same order.
 */
#include "persistence/player_spawn_file.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "core/diagnostics.h"
#include "economy/mission_paths.h"
#include "platform/file.h"
#include "platform/system_error.h"

namespace {

// PlayerSpawnParams has nine values, but the file carries the first six; the last three, the
// weights, are neither written nor touched by a load.
constexpr int32_t kStoredParameterCount = 6;
// Score RMS, threshold index and point count.
constexpr size_t kAreaHeaderBytes = 12;
// x, y, z and the score.
constexpr size_t kPointBytes = 16;

class Writer {
 public:
  void Int32(int32_t value) { Raw(&value, sizeof value); }
  void Int16(int16_t value) { Raw(&value, sizeof value); }
  void Float(float value) { Raw(&value, sizeof value); }
  void Text(std::string_view text) { Raw(text.data(), text.size()); }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  // The layout is little-endian, as the machines the server runs on.
  void Raw(const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
  }
  std::vector<uint8_t> bytes_;
};

// Borrows the bytes, which must outlive the reader.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // offset_ never passes the end, as Read advances by what it took and Text checks first, so the
  // subtraction cannot wrap.
  size_t Left() const { return bytes_.size() - offset_; }
  // Past the end a read gives bytes of 0xFF, so a cut file reads -1.
  template <typename T>
  T Read() {
    // With two bytes 01 00 left, an int32 comes out as 0xFFFF0001 and the reader stands at its
    // end. A float made wholly of padding is NaN, which the callers' isfinite tests catch.
    unsigned char raw[sizeof(T)];
    std::memset(raw, 0xFF, sizeof raw);
    const size_t take = Left() < sizeof raw ? Left() : sizeof raw;
    if (take > 0) std::memcpy(raw, bytes_.data() + offset_, take);
    offset_ += take;
    T value;
    std::memcpy(&value, raw, sizeof value);
    return value;
  }
  bool Text(std::string& text, size_t length) {
    if (length > Left()) return false;
    text.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
    offset_ += length;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
};

void RejectFormat(std::string_view shown) {
  LstF("!!! Failed to load Spawn data file \"%.*s\" - Invalid format!",
       static_cast<int>(shown.size()), shown.data());
}

// On false the area may be half filled; the parser then drops the whole list it belongs to.
bool ReadArea(Reader& reader, PlayerSpawnArea& area) {
  area.scoreRms = reader.Read<float>();
  area.thresholdIndex = reader.Read<int32_t>();
  const int32_t count = reader.Read<int32_t>();
  if (!std::isfinite(area.scoreRms)) return false;
  // An area without points is valid: the generator leaves one in the set when no sample survives.
  if (count <= 0) return true;
  // Both limits come before the resize, so a count from the file cannot ask for more memory than
  // its bytes justify. With 160 bytes left, ten points of 16 bytes pass and eleven fail.
  if (static_cast<uint64_t>(count) > kMaxSpawnAreaPoints ||
      static_cast<uint64_t>(count) * kPointBytes > reader.Left()) {
    return false;
  }
  area.points.resize(static_cast<size_t>(count));
  // All positions come before all scores, matching the encoder's two loops.
  for (Vector3& point : area.points) {
    point.x = reader.Read<float>();
    point.y = reader.Read<float>();
    point.z = reader.Read<float>();
    if (!point.IsFinite()) return false;
  }
  area.scores.resize(static_cast<size_t>(count));
  for (float& score : area.scores) {
    score = reader.Read<float>();
    if (!std::isfinite(score)) return false;
  }
  return true;
}

// A mission path's disk form; any other engine path as it is.
std::optional<std::string> DiskFormOf(std::string_view path) {
  // An empty result travels on as a file that is not open, so the callers report it with the line
  // for a failed open.
  if (path.starts_with(kMissionsPrefix)) return MissionDiskPath(path);
  return std::string(path);
}

// Replaces the file at the disk path with the bytes: every write and the
// close are checked, and a failure keeps the old file and logs one line
// (its first word the caller's).
bool ReplaceFile(const std::optional<std::string>& disk, const std::vector<uint8_t>& bytes,
                 const char* lead, const std::string& enginePath) {
  const std::string name = MissionDisplayPath(enginePath);
  platform::WritableFile file =
      disk ? platform::WritableFile::Open(*disk, platform::WritableFile::Mode::Replace)
           : platform::WritableFile();
  if (!file.IsOpen()) {
    LstF("%s Failed to save spawn data to file \"%s\" - failed to open the file.", lead,
         name.c_str());
    return false;
  }
  if (file.Write(bytes.data(), bytes.size()) != bytes.size()) {
    // The error is read before the file is abandoned, so the line names what made the write fail.
    const uint32_t error = file.Error();
    file.Abandon();
    LstF("%s Failed to save spawn data to file \"%s\" - %s", lead, name.c_str(),
         platform::SystemErrorDescription(error));
    return false;
  }
  if (!file.Close()) {
    LstF("%s Failed to save spawn data to file \"%s\" - %s", lead, name.c_str(),
         platform::SystemErrorDescription(file.Error()));
    return false;
  }
  return true;
}

}  // namespace

// The fixed part takes 65 bytes: version 4, text length 2, text 27, parameter count 4, six floats
// 24 and area count 4. Each area adds 12 bytes and 16 per point.
std::vector<uint8_t> EncodePlayerSpawnSet(const PlayerSpawnSet& set) {
  Writer writer;
  writer.Int32(kPlayerSpawnFileVersion);
  writer.Int16(static_cast<int16_t>(kPlayerSpawnFileMagic.size()));
  writer.Text(kPlayerSpawnFileMagic);
  writer.Int32(kStoredParameterCount);
  for (int i = 0; i < kStoredParameterCount; ++i) writer.Float(set.spawnParams[static_cast<size_t>(i)]);
  writer.Int32(static_cast<int32_t>(set.areas.size()));
  for (const PlayerSpawnArea& area : set.areas) {
    writer.Float(area.scoreRms);
    writer.Int32(area.thresholdIndex);
    writer.Int32(static_cast<int32_t>(area.points.size()));
    for (const Vector3& point : area.points) {
      writer.Float(point.x);
      writer.Float(point.y);
      writer.Float(point.z);
    }
    for (size_t i = 0; i < area.points.size(); ++i) {
      // The point count serves for the scores too, so a short score list is filled up with 0;
      // otherwise the parser would read the next area's header as scores.
      writer.Float(i < area.scores.size() ? area.scores[i] : 0.0f);
    }
  }
  // Bytes() returns a reference, so without the move the return would copy the buffer.
  return std::move(writer.Bytes());
}

bool ParsePlayerSpawnData(std::span<const uint8_t> bytes, PlayerSpawnSet& set,
                          std::string_view shown) {
  Reader reader(bytes);
  const int32_t version = reader.Read<int32_t>();
  // An empty file reads as version -1 and gets this line, not the one for a bad format.
  if (version != kPlayerSpawnFileVersion) {
    LstF("!!! Failed to load Spawn data file \"%.*s\" - version %d, expected %d... Please "
         "regenerate!",
         static_cast<int>(shown.size()), shown.data(), version, kPlayerSpawnFileVersion);
    return false;
  }
  const int16_t magicLength = reader.Read<int16_t>();
  std::string magic;
  // A negative length is refused before the cast, which would turn -1 into the largest size_t.
  const bool magicRead = magicLength >= 0 && reader.Text(magic, static_cast<size_t>(magicLength));
  const int32_t parameterCount = reader.Read<int32_t>();
  if (!magicRead || magic != kPlayerSpawnFileMagic || parameterCount != kStoredParameterCount) {
    RejectFormat(shown);
    return false;
  }
  // Starts from the set's own values, so the three weights that are not stored survive the
  // assignment at the end.
  PlayerSpawnParams params = set.spawnParams;
  for (int i = 0; i < kStoredParameterCount; ++i) {
    params[static_cast<size_t>(i)] = reader.Read<float>();
    if (!std::isfinite(params[static_cast<size_t>(i)])) {
      RejectFormat(shown);
      return false;
    }
  }
  const int32_t areaCount = reader.Read<int32_t>();
  std::vector<PlayerSpawnArea> areas;
  if (areaCount > 0) {
    // Every area takes at least its header.
    if (static_cast<uint64_t>(areaCount) * kAreaHeaderBytes > reader.Left()) {
      RejectFormat(shown);
      return false;
    }
    areas.resize(static_cast<size_t>(areaCount));
    for (PlayerSpawnArea& area : areas) {
      if (!ReadArea(reader, area)) {
        RejectFormat(shown);
        return false;
      }
    }
  }
  // Nothing can be refused from here on. Parameters are overwritten but areas appended, so loading
  // a file twice into one set doubles its areas.
  set.spawnParams = params;
  for (PlayerSpawnArea& area : areas) set.areas.push_back(std::move(area));
  return true;
}

bool WritePlayerSpawnFile(const PlayerSpawnSet& set, std::string_view path) {
  return ReplaceFile(DiskFormOf(path), EncodePlayerSpawnSet(set), "!!!", std::string(path));
}

bool SavePlayerSpawnCache(const PlayerSpawnSet& set) {
  const MissionFileRecord target =
      CreateMissionFolder() ? OpenMissionFile(kPlayerSpawnCacheFile, true) : MissionFileRecord{};
  if (!target.found) {
    LstF("ERROR : could not create mission folder, save spawnpoints for players failed!");
    return false;
  }
  return ReplaceFile(MissionDiskPath(target.path), EncodePlayerSpawnSet(set), "ERROR :",
                     target.path);
}

bool LoadPlayerSpawnFile(PlayerSpawnSet& set, std::string_view path) {
  const std::string name = MissionDisplayPath(path);
  const std::optional<std::string> disk = DiskFormOf(path);
  const platform::ReadOnlyFile file =
      disk ? platform::ReadOnlyFile::Open(*disk) : platform::ReadOnlyFile();
  if (!file.IsOpen()) {
    LstF("!!! Failed to load spawn data from file \"%s\" - failed to open the file.", name.c_str());
    return false;
  }
  if (file.Size() > kMaxPlayerSpawnFileBytes) {
    // Refused before the buffer is allocated. The file did open, so the result is true though
    // nothing was loaded.
    RejectFormat(name);
    return true;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
  // A read may deliver fewer bytes than the size promised; shrinking the buffer shows the parser
  // the real end instead of zeros.
  bytes.resize(static_cast<size_t>(file.ReadAt(bytes.data(), 0, bytes.size())));
  // The parser's answer is not passed on, so a caller that must know whether areas came in has to
  // look at the set.
  ParsePlayerSpawnData(bytes, set, name);
  return true;
}

bool LoadNamedPlayerSpawnFile(PlayerSpawnSet& set, std::string_view path) {
  // The name stays in the set even when the load then fails.
  set.fileName = std::string(path);
  return LoadPlayerSpawnFile(set, path);
}
