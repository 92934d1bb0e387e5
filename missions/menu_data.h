#pragma once
// The main menu's list of characters played before: one record per
// character, the index of the last played one, and the file "chars." +
// profile extension in the saves folder that keeps them. The process keeps
// one list, loaded once when the World is made; the dedicated server loads
// it like any other process but never updates it (that is a game client's).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Entity;

// A bounded little-endian reader over the bytes of the list's file; a read
// past its end fails and leaves the value as it was.
class MenuDataReader {
 public:
  MenuDataReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool ReadInt32(int32_t& value);
  bool ReadBytes(void* destination, size_t count);
  size_t Position() const { return position_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return size_ - position_; }
  // A reader over [Position(), end) of the same bytes.
  MenuDataReader Slice(size_t end) const;
  void Seek(size_t position) { position_ = position < size_ ? position : size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

void AppendInt32(std::vector<uint8_t>& out, int32_t value);

// What the list records of the current player when a mission ends.
struct MenuCharacterUpdate {
  std::string identifier;
  std::string lastServer;
  Entity* player = nullptr;
  int32_t value1 = 0;
  int32_t value2 = 0;
};

// One character of the list. Its fields and their stored form belong to the
// inventory entities; until they exist the stand-in below stores nothing.
class MenuCharacterRecord {
 public:
  virtual ~MenuCharacterRecord() = default;
  // Reads the record from its own bytes; false when they are damaged.
  virtual bool Load(MenuDataReader& in, int32_t version) = 0;
  virtual void Save(std::vector<uint8_t>& out) const = 0;
  virtual std::string Identifier() const = 0;
  virtual void Fill(const MenuCharacterUpdate& update) = 0;
  // A new entity of the stored type with the stored state, or null.
  virtual Entity* CreatePerson() = 0;
};

class MenuCharacterRecords {
 public:
  virtual ~MenuCharacterRecords() = default;
  // A record whose variables live in a namespace of that name.
  virtual std::unique_ptr<MenuCharacterRecord> Create(const std::string& namespaceName);
};
// The installed record kind (never null; the stand-in makes records that
// load nothing and count as damaged). Returns the previous.
MenuCharacterRecords& TheMenuCharacterRecords();
MenuCharacterRecords* InstallMenuCharacterRecords(MenuCharacterRecords* records);

// Where the list's bytes live.
class MenuDataFile {
 public:
  virtual ~MenuDataFile() = default;
  // The whole file, or nothing when it cannot be read.
  virtual std::optional<std::vector<uint8_t>> Read() = 0;
  // Replaces the file, only once every byte is written.
  virtual bool Write(const std::vector<uint8_t>& bytes) = 0;
};
// "$saves:chars." + profile extension, through the engine's file system.
std::unique_ptr<MenuDataFile> MakeSavesMenuDataFile();

class MenuData {
 public:
  static constexpr int32_t kFileVersion = 2;

  explicit MenuData(std::unique_ptr<MenuDataFile> file);
  ~MenuData();
  MenuData(const MenuData&) = delete;
  MenuData& operator=(const MenuData&) = delete;

  // Loads the file on the first call only. With the character menu off
  // nothing of it is read.
  void Load(bool characterMenuEnabled);
  // Loads from bytes (the first call of Load reads them from the file).
  void LoadBytes(const std::vector<uint8_t>& bytes, bool characterMenuEnabled);
  bool Save();
  std::vector<uint8_t> SaveBytes() const;
  // The current player's record refilled, or a new one appended; it
  // becomes the last played.
  void UpdateCharacter(const MenuCharacterUpdate& update);
  void Clear();
  // Null, with nothing touched, for an index outside the list.
  Entity* CreateCharacterPerson(int32_t index);

  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  int32_t LastPlayed() const { return lastPlayed_; }
  bool Loaded() const { return loaded_; }
  const MenuCharacterRecord& Record(int32_t index) const { return *records_[index]; }

 private:
  std::unique_ptr<MenuCharacterRecord> NewRecord();

  std::unique_ptr<MenuDataFile> file_;
  std::vector<std::unique_ptr<MenuCharacterRecord>> records_;
  int32_t lastPlayed_ = -1;
  bool loaded_ = false;
};

// The process's list, over the saves folder's file.
MenuData& TheMenuData();
// Whether the engine lets the character menu show ("nocharmenu" not set).
bool CharacterMenuEnabled();
// The World's creation loads the process's list once.
void LoadMenuDataOnce();
// A game client's update when a mission ends, then the save; nothing on the
// server or without a player.
void UpdateCurrentCharacter(int32_t value1, int32_t value2);
