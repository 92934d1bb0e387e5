/*
 * Keeps one user's statistics consent in a JSON document whose "users" object maps user ids to
 * entries. The constructor builds the path, loads the entry and then runs the revision check,
 * which may write the file straight away. Load copies the entry into the members, while SetEnabled
 * changes the members and leaves the writing to Save. Save parses the file again and merges the
 * entry into that fresh document, so other users' entries are carried over. Load and Save hold the
 * lock during their file work; ReadFile and FindUser take no lock themselves.
 */
#include "services/telemetry/statistics_user_file.h"

#include <utility>

#include "core/diagnostics.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "services/statistics/stats_services/stats_json.h"

namespace {

constexpr const char* kStatsFolderName = "Vorn";
constexpr const char* kStatsFileName = "stats.Vorn.json";

// Leaves `value` untouched when the member is absent or not a 32-bit integer, so callers keep what
// they had.
bool ReadStatsInt(const rapidjson::Value& object, const char* name, int32_t& value) {
  const auto member = object.FindMember(name);
  if (member == object.MemberEnd() || !member->value.IsInt()) return false;
  value = member->value.GetInt();
  return true;
}

// Each field is taken on its own: a missing one, or a reason or source of 3 or more, leaves that
// field of the record as it was.
void ReadStatsChange(const rapidjson::Value& object, StatsChangeRecord& record) {
  int32_t value = 0;
  if (ReadStatsInt(object, "statsChangeRev", value)) record.revision = value;
  if (ReadStatsInt(object, "statsChangeReason", value) && value < 3) record.reason = value;
  if (ReadStatsInt(object, "statsChangeSource", value) && value < 3) record.source = value;
}

// The member as an object, replaced by (or appended as) an empty one when
// it is not.
rapidjson::Value& StatsObjectMember(rapidjson::Value& object, const char* name,
                                    rapidjson::Document::AllocatorType& allocator) {
  auto member = object.FindMember(name);
  if (member == object.MemberEnd()) {
    object.AddMember(rapidjson::Value(name, allocator), rapidjson::Value(rapidjson::kObjectType),
                     allocator);
    // AddMember may move the object's member storage, so the new member is looked up by name
    // instead of through the old iterator. For the same reason a returned reference holds only
    // until the next member is added to `object`.
    return object[name];
  }
  if (!member->value.IsObject()) member->value.SetObject();
  return member->value;
}

// Overwrites in place when the member exists, whatever its type was, so repeated saves do not pile
// up duplicate names.
void SetStatsInt(rapidjson::Value& object, const char* name, int32_t value,
                 rapidjson::Document::AllocatorType& allocator) {
  auto member = object.FindMember(name);
  if (member != object.MemberEnd()) {
    member->value.SetInt(value);
  } else {
    object.AddMember(rapidjson::Value(name, allocator), rapidjson::Value(value), allocator);
  }
}

void WriteStatsChange(rapidjson::Value& object, const StatsChangeRecord& record,
                      rapidjson::Document::AllocatorType& allocator) {
  SetStatsInt(object, "statsChangeRev", record.revision, allocator);
  SetStatsInt(object, "statsChangeReason", record.reason, allocator);
  SetStatsInt(object, "statsChangeSource", record.source, allocator);
}

}  // namespace

StatisticsUserFile::StatisticsUserFile(std::string userId, bool fileAccess,
                                       const std::string& profileFolder)
    : userId_(std::move(userId)), fileAccess_(fileAccess) {
  std::string folder = profileFolder;
  // Adds the separator only where it is needed: "p" and "p/" both lead to
  // "p/Vorn/stats.Vorn.json".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  folder += kStatsFolderName;
  path_ = folder + "/" + kStatsFileName;
  if (!fileAccess_) return;
  platform::CreateFolderPath(folder);
  // The check runs only after a load that returned true; a missing or unparsable file is not
  // written here.
  if (Load()) CheckRevision();
}

StatisticsUserFile::FileRead StatisticsUserFile::ReadFile(std::string& text) const {
  platform::ReadOnlyFile file = platform::ReadOnlyFile::Open(path_);
  if (!file.IsOpen()) return FileRead::Missing;
  if (file.Size() > kStatsUserFileByteLimit) return FileRead::TooLarge;
  text.resize(file.Size());
  // Cuts the text to the count ReadAt returned, so a short read leaves no zero padding for the
  // parser.
  text.resize(file.ReadAt(text.data(), 0, text.size()));
  return FileRead::Read;
}

rapidjson::Value* StatisticsUserFile::FindUser(rapidjson::Value& users) const {
  size_t looked = 0;
  for (auto& member : users.GetObject()) {
    // The count goes up before the test, so with a limit of 10000 the 10000th entry is still
    // compared and the 10001st ends the search.
    if (++looked > kStatsUserFileUserLimit) break;
    // Compares by length and bytes, not as a C string, so an id holding a zero byte is matched
    // whole.
    if (member.name.GetStringLength() == userId_.size() &&
        userId_.compare(0, userId_.size(), member.name.GetString(), member.name.GetStringLength()) == 0) {
      return &member.value;
    }
  }
  return nullptr;
}

bool StatisticsUserFile::Load() {
  if (userId_.empty() || !fileAccess_) return false;
  platform::ScopedLock locked(lock_);
  std::string text;
  const FileRead read = ReadFile(text);
  if (read == FileRead::TooLarge) {
    LstF("Statistics consent file %s is larger than %llu bytes and was not read", path_.c_str(),
         static_cast<unsigned long long>(kStatsUserFileByteLimit));
    return false;
  }
  // The defaults are set only after the size check, which is what keeps the state in memory when
  // the file is too large. A missing or malformed file leaves the user enabled and new.
  enabled_ = true;
  isNewUser_ = true;
  if (read == FileRead::Missing) return false;
  rapidjson::Document document;
  if (!StatisticsLib::ParseStatsJson(text, document) || !document.IsObject()) return false;
  const auto users = document.FindMember("users");
  if (users == document.MemberEnd() || !users->value.IsObject()) return false;
  rapidjson::Value* const entry = FindUser(users->value);
  // A well-formed file without this user counts as loaded, but isNewUser_ stays true and
  // CheckRevision then does nothing.
  if (entry == nullptr) return true;
  isNewUser_ = false;
  return ReadUser(*entry);
}

bool StatisticsUserFile::ReadUser(const rapidjson::Value& entry) {
  if (!entry.IsObject()) return false;
  const auto enabled = entry.FindMember("statsEnabled");
  if (enabled != entry.MemberEnd() && enabled->value.IsBool()) enabled_ = enabled->value.GetBool();
  const auto history = entry.FindMember("statsHistory");
  // The history is optional: without it fileRevision_ keeps its value, which is -1 on the first
  // load and marks the entry for CheckRevision.
  if (history == entry.MemberEnd() || !history->value.IsObject()) return true;
  const rapidjson::Value& records = history->value;
  int32_t revision = 0;
  if (ReadStatsInt(records, "statsRevision", revision)) fileRevision_ = revision;
  // Inside the history these two names hold change records, unlike the entry's own "statsEnabled",
  // which is a bool.
  for (const auto& [name, record] :
       {std::pair{"statsEnabled", &enabledChange_}, std::pair{"statsDisabled", &disabledChange_}}) {
    const auto found = records.FindMember(name);
    if (found != records.MemberEnd() && found->value.IsObject()) ReadStatsChange(found->value, *record);
  }
  return true;
}

// Upgrades a known user whose entry gave no revision. An entry with only "statsEnabled": false
// ends up enabled, with the enabled change recorded as revision 142963, source 1, reason 1. An
// enabled user needs the direct Save, because SetEnabled(true, 1) would return early without
// writing the revision.
void StatisticsUserFile::CheckRevision() {
  if (!fileAccess_ || isNewUser_ || fileRevision_ != -1) return;
  if (enabled_) {
    Save();
  } else {
    SetEnabled(true, 1);
  }
}

bool StatisticsUserFile::SetEnabled(bool on, int32_t reason) {
  if (on == enabled_) return true;
  enabled_ = on;
  StatsChangeRecord& record = on ? enabledChange_ : disabledChange_;
  // The order follows StatsChangeRecord: revision, source, reason. The record for the opposite
  // direction keeps its last change.
  record = {kStatsFileRevision, 1, reason};
  // The members are already changed here, so a failed save returns false but the new state still
  // holds in memory.
  return fileAccess_ ? Save() : true;
}

void StatisticsUserFile::WriteUser(rapidjson::Value& entry,
                                   rapidjson::Document::AllocatorType& allocator) const {
  if (!entry.IsObject()) entry.SetObject();
  const auto enabled = entry.FindMember("statsEnabled");
  if (enabled != entry.MemberEnd()) {
    enabled->value.SetBool(enabled_);
  } else {
    entry.AddMember("statsEnabled", rapidjson::Value(enabled_), allocator);
  }
  // Taken after "statsEnabled" was added to the entry, since adding another member to the entry
  // could leave this reference dangling.
  rapidjson::Value& history = StatsObjectMember(entry, "statsHistory", allocator);
  SetStatsInt(history, "statsRevision", kStatsFileRevision, allocator);
  // Each record is filled before the next member is added to the history, so the reference to it
  // is not used after a move.
  WriteStatsChange(StatsObjectMember(history, "statsEnabled", allocator), enabledChange_, allocator);
  WriteStatsChange(StatsObjectMember(history, "statsDisabled", allocator), disabledChange_, allocator);
}

bool StatisticsUserFile::Save() {
  if (userId_.empty() || !fileAccess_) return false;
  platform::ScopedLock locked(lock_);
  std::string text;
  rapidjson::Document document;
  switch (ReadFile(text)) {
    case FileRead::TooLarge:
      // Writing it anew would drop every other user's entry.
      LstF("Statistics consent file %s is larger than %llu bytes: not written", path_.c_str(),
           static_cast<unsigned long long>(kStatsUserFileByteLimit));
      return false;
    case FileRead::Read:
      StatisticsLib::ParseStatsJson(text, document);
      break;
    case FileRead::Missing:
      break;
  }
  rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
  // Covers a missing file, where the document is still null, as well as a root that is not an
  // object.
  if (!document.IsObject()) document.SetObject();
  auto users = document.FindMember("users");
  if (users == document.MemberEnd()) {
    document.AddMember("users", rapidjson::Value(rapidjson::kObjectType), allocator);
    // Adding the member may have moved the storage, so the iterator is fetched again.
    users = document.FindMember("users");
  }
  // A "users" member of another type is left alone and the file stays as it is.
  if (!users->value.IsObject()) return false;
  if (rapidjson::Value* found = FindUser(users->value)) {
    WriteUser(*found, allocator);
  } else if (users->value.MemberCount() >= kStatsUserFileUserLimit) {
    // The user may be among the entries not looked at: a second entry
    // under the same id would be written.
    LstF("Statistics consent file %s holds more than %zu users: not written", path_.c_str(),
         kStatsUserFileUserLimit);
    return false;
  } else {
    rapidjson::Value entry(rapidjson::kObjectType);
    WriteUser(entry, allocator);
    // The id is copied into the document's allocator, and AddMember moves `entry`, which is null
    // afterwards.
    users->value.AddMember(
        rapidjson::Value(userId_.data(), static_cast<rapidjson::SizeType>(userId_.size()), allocator),
        entry, allocator);
  }
  const std::string written = StatisticsLib::WriteStatsJsonPretty(document);
  platform::WritableFile file = platform::WritableFile::Open(path_, platform::WritableFile::Mode::Replace);
  if (!file.IsOpen()) return false;
  // A short write abandons the new file instead of closing it, so a cut-off document does not take
  // the old one's place.
  if (file.Write(written.data(), written.size()) != written.size()) {
    file.Abandon();
    return false;
  }
  return file.Close();
}
