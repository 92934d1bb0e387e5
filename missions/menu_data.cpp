#include "missions/menu_data.h"

#include <algorithm>
#include <cstring>

#include "app/product_file.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "missions/user_profile.h"
#include "platform/file.h"
#include "src/system/engine.h"
#include "src/system/file_system.h"
#include "world/world.h"
#include "world/world_script_host.h"

namespace {

constexpr int32_t kRecordEndPlaceholder = -1;
// Each record takes at least its end offset.
constexpr size_t kSmallestRecord = sizeof(int32_t);
constexpr size_t kHeaderSize = 3 * sizeof(int32_t);

// Counts the records made in this process, each naming its namespace.
int32_t recordCounter = 0;

class StandInRecord final : public MenuCharacterRecord {
 public:
  bool Load(MenuDataReader&, int32_t) override { return false; }
  void Save(std::vector<uint8_t>&) const override {}
  std::string Identifier() const override { return identifier_; }
  void Fill(const MenuCharacterUpdate& update) override { identifier_ = update.identifier; }
  Entity* CreatePerson() override { return nullptr; }

 private:
  std::string identifier_;
};

MenuCharacterRecords& StandInRecords() {
  static MenuCharacterRecords standIn;
  return standIn;
}

MenuCharacterRecords* installedRecords = nullptr;

std::string FileName() { return "chars." + GetExtensionProfile(); }

class SavesMenuDataFile final : public MenuDataFile {
 public:
  std::optional<std::vector<uint8_t>> Read() override {
    zrn::FileSystem* const fileSystem = zrn::GetEngineFileSystem();
    if (fileSystem == nullptr) return std::nullopt;
    void* buffer = nullptr;
    uint32_t size = 0;
    if (!fileSystem->LoadFile(Path().c_str(), &buffer, &size, false)) return std::nullopt;
    const auto* const bytes = static_cast<const uint8_t*>(buffer);
    // Copied so that the engine's buffer can go back at once to the file system that allocated it.
    std::vector<uint8_t> contents(bytes, bytes + size);
    fileSystem->FreeFileBuffer(buffer);
    return contents;
  }

  bool Write(const std::vector<uint8_t>& bytes) override {
    zrn::FileSystem* const fileSystem = zrn::GetEngineFileSystem();
    std::string physical;
    if (fileSystem == nullptr || !fileSystem->ResolvePath(Path().c_str(), physical, false)) return false;
    // Written under a temporary name and moved into place when complete, so
    // a crash never leaves half a list.
    platform::WritableFile file = platform::WritableFile::Open(physical, platform::WritableFile::Mode::Replace);
    if (!file.IsOpen()) return false;
    if (file.Write(bytes.data(), bytes.size()) != bytes.size()) {
      // A short write is given up here, so the incomplete bytes do not take the place of the
      // earlier list.
      file.Abandon();
      return false;
    }
    return file.Close();
  }

 private:
  static std::string Path() { return "$saves:" + FileName(); }
};

}  // namespace

bool MenuDataReader::ReadInt32(int32_t& value) {
  uint8_t bytes[4];
  if (!ReadBytes(bytes, sizeof bytes)) return false;
  // Assembled by shifts, so the result does not depend on the machine's byte order: 01 02 00 00
  // reads as 513. The unsigned casts keep the top byte from being shifted into a sign bit.
  value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  return true;
}

bool MenuDataReader::ReadBytes(void* destination, size_t count) {
  // Compared with what is left instead of adding to the position, so a huge count cannot wrap
  // round; a failed read leaves the position alone.
  if (count > Remaining()) return false;
  if (count > 0) std::memcpy(destination, data_ + position_, count);
  position_ += count;
  return true;
}

MenuDataReader MenuDataReader::Slice(size_t end) const {
  // The end is counted in this reader's data, not from its position; one before the position gives
  // an empty slice.
  const size_t limit = std::clamp(end, position_, size_);
  return MenuDataReader(data_ + position_, limit - position_);
}

void AppendInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

std::unique_ptr<MenuCharacterRecord> MenuCharacterRecords::Create(const std::string&) {
  return std::make_unique<StandInRecord>();
}

MenuCharacterRecords& TheMenuCharacterRecords() {
  return installedRecords != nullptr ? *installedRecords : StandInRecords();
}

// Returns the factory it replaces, so a caller can put that one back later.
MenuCharacterRecords* InstallMenuCharacterRecords(MenuCharacterRecords* records) {
  MenuCharacterRecords* const previous = installedRecords;
  installedRecords = records;
  return previous;
}

std::unique_ptr<MenuDataFile> MakeSavesMenuDataFile() { return std::make_unique<SavesMenuDataFile>(); }

MenuData::MenuData(std::unique_ptr<MenuDataFile> file) : file_(std::move(file)) {}
MenuData::~MenuData() = default;

std::unique_ptr<MenuCharacterRecord> MenuData::NewRecord() {
  // The number advances for each record made, including one whose loading then fails, so later
  // records do not reuse its name before the counter wraps.
  return TheMenuCharacterRecords().Create("character" + std::to_string(recordCounter++));
}

void MenuData::Load(bool characterMenuEnabled) {
  if (loaded_) return;
  const std::optional<std::vector<uint8_t>> bytes = file_ != nullptr ? file_->Read() : std::nullopt;
  if (!bytes) {
    // A file that could not be read counts as loaded too, so it is not tried again until the list
    // is cleared.
    loaded_ = true;
    return;
  }
  LoadBytes(*bytes, characterMenuEnabled);
}

void MenuData::LoadBytes(const std::vector<uint8_t>& bytes, bool characterMenuEnabled) {
  loaded_ = true;
  MenuDataReader in(bytes.data(), bytes.size());
  int32_t version = 0;
  // The list is already marked as loaded, so a file refused here leaves it empty without another
  // attempt.
  if (!in.ReadInt32(version) || version != kFileVersion || !characterMenuEnabled) return;
  int32_t lastPlayed = -1;
  int32_t count = 0;
  if (!in.ReadInt32(lastPlayed) || !in.ReadInt32(count)) return;
  // A 40-byte file can hold at most (40 - 12) / 4 = 7 records. The three reads above have proved
  // that the header is there, so the subtraction cannot wrap.
  if (count < 0 || static_cast<size_t>(count) > (bytes.size() - kHeaderSize) / kSmallestRecord) {
    LstF("Character list %s: %d records cannot fit in %zu bytes; the list stays empty", FileName().c_str(),
         count, bytes.size());
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t end = 0;
    // The end must lie beyond the offset just read, so each accepted record moves the reader
    // forward. Records read before a bad offset stay in the list.
    if (!in.ReadInt32(end) || end < 0 || static_cast<size_t>(end) <= in.Position() ||
        static_cast<size_t>(end) > bytes.size()) {
      LstF("Character list %s: record %d does not end inside the file; it and the %d after it are skipped",
           FileName().c_str(), i, count - i - 1);
      break;
    }
    std::unique_ptr<MenuCharacterRecord> record = NewRecord();
    // The slice confines the record to its own bytes, and the seek below goes to its end however
    // much of them it read.
    MenuDataReader own = in.Slice(static_cast<size_t>(end));
    if (record->Load(own, kFileVersion)) records_.push_back(std::move(record));
    in.Seek(static_cast<size_t>(end));
  }
  // With 3 records loaded, a saved index of 5 becomes 2; with none it becomes -1.
  lastPlayed_ = std::max(-1, std::min(lastPlayed, Count() - 1));
}

std::vector<uint8_t> MenuData::SaveBytes() const {
  std::vector<uint8_t> out;
  AppendInt32(out, kFileVersion);
  AppendInt32(out, lastPlayed_);
  AppendInt32(out, Count());
  for (const std::unique_ptr<MenuCharacterRecord>& record : records_) {
    // Kept as an index because appending may reallocate the vector. For the first record it is 12;
    // with a 10-byte body, the end written back there is 12 + 4 + 10 = 26.
    const size_t placeholder = out.size();
    AppendInt32(out, kRecordEndPlaceholder);
    record->Save(out);
    std::vector<uint8_t> end;
    AppendInt32(end, static_cast<int32_t>(out.size()));
    std::copy(end.begin(), end.end(), out.begin() + static_cast<std::ptrdiff_t>(placeholder));
  }
  return out;
}

bool MenuData::Save() {
  if (file_ == nullptr) return false;
  if (file_->Write(SaveBytes())) return true;
  LstF("Character list %s was not saved", FileName().c_str());
  return false;
}

// The first record with the same identifier is refilled in place and keeps its index; otherwise
// the new one goes last. Either way it becomes the last played one.
void MenuData::UpdateCharacter(const MenuCharacterUpdate& update) {
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i]->Identifier() != update.identifier) continue;
    records_[i]->Fill(update);
    lastPlayed_ = static_cast<int32_t>(i);
    return;
  }
  std::unique_ptr<MenuCharacterRecord> record = NewRecord();
  record->Fill(update);
  records_.push_back(std::move(record));
  lastPlayed_ = Count() - 1;
}

void MenuData::Clear() {
  records_.clear();
  // Lets the next load read the file again.
  loaded_ = false;
}

Entity* MenuData::CreateCharacterPerson(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return records_[static_cast<size_t>(index)]->CreatePerson();
}

MenuData& TheMenuData() {
  static MenuData menuData(MakeSavesMenuDataFile());
  return menuData;
}

bool CharacterMenuEnabled() {
  const zrn::Engine* const engine = zrn::GetEngine();
  // The parameter's presence alone turns the menu off, whatever its value; without an engine the
  // menu counts as off.
  return engine != nullptr && engine->GetParam("nocharmenu") == nullptr;
}

void LoadMenuDataOnce() { TheMenuData().Load(CharacterMenuEnabled()); }

void UpdateCurrentCharacter(int32_t value1, int32_t value2) {
  const World* const world = GetWorld();
  if (!TheWorldScriptHost().IsGameClient() || world == nullptr || world->GetPlayerOn() == nullptr) return;
  MenuCharacterUpdate update;
  update.player = world->GetPlayerOn();
  update.value1 = value1;
  update.value2 = value2;
  ParamFile profile;
  // A profile that cannot be parsed or has no such entry leaves the server unset, and the
  // character is still updated and saved.
  if (ParseUserProfile(profile)) {
    if (const ParamEntryPtr server = profile.FindEntry("lastMPServer"))
      update.lastServer = server->GetValueString().CStr();
  }
  TheMenuData().UpdateCharacter(update);
  TheMenuData().Save();
}
