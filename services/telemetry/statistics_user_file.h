#pragma once
// Whether statistics are on for a user, and when and why that last
// changed, kept per user id in one JSON file of the profile folder shared by
// every user of the machine ("Vorn/stats.Vorn.json"). Without file access
// (the dedicated server) the state lives in memory only.

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "platform/sync.h"

inline constexpr int32_t kStatsFileRevision = 142963;
// A larger file is not read; the state in memory stays as it is.
inline constexpr uint64_t kStatsUserFileByteLimit = 1024 * 1024;
// Only this many user entries are looked at; later ones are kept as they are.
inline constexpr size_t kStatsUserFileUserLimit = 10000;

struct StatsChangeRecord {
  int32_t revision = -1;
  // 1: the program recorded the change.
  int32_t source = 0;
  // 1: switched back on by the revision check; 2: switched by the client.
  int32_t reason = 0;
  friend bool operator==(const StatsChangeRecord&, const StatsChangeRecord&) = default;
};

class StatisticsUserFile {
 public:
  // With file access the file is read at once (and a known user whose entry
  // predates the revision is upgraded); the folder "Vorn" is made in
  // `profileFolder` when missing.
  StatisticsUserFile(std::string userId, bool fileAccess, const std::string& profileFolder);
  StatisticsUserFile(const StatisticsUserFile&) = delete;
  StatisticsUserFile& operator=(const StatisticsUserFile&) = delete;

  bool IsEnabled() const { return enabled_; }
  bool IsNewUser() const { return isNewUser_; }
  const StatsChangeRecord& EnabledChange() const { return enabledChange_; }
  const StatsChangeRecord& DisabledChange() const { return disabledChange_; }
  const std::string& Path() const { return path_; }

  // Records the change and saves it; true when nothing changed.
  bool SetEnabled(bool on, int32_t reason);
  bool Load();
  // Writes the user's entry into the file, keeping every other member; the
  // new file replaces the old one only once it is wholly on disk.
  bool Save();
  void CheckRevision();

 private:
  enum class FileRead { Missing, TooLarge, Read };
  FileRead ReadFile(std::string& text) const;
  bool ReadUser(const rapidjson::Value& entry);
  void WriteUser(rapidjson::Value& entry, rapidjson::Document::AllocatorType& allocator) const;
  // The user's entry among the first entries of "users", or null.
  rapidjson::Value* FindUser(rapidjson::Value& users) const;

  std::string userId_;
  bool fileAccess_;
  std::string path_;
  bool enabled_ = true;
  StatsChangeRecord enabledChange_;
  StatsChangeRecord disabledChange_;
  int32_t fileRevision_ = -1;
  bool isNewUser_ = true;
  platform::CriticalSection lock_;
};
