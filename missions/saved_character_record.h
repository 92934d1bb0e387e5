#pragma once
// One character of the profile's list of characters played before: the
// server it belongs to (records are matched by it), that server's host and
// port, the character's type, two flags its caller sets, the character's
// persistence record and its script variables. Its stream form (version 2
// only): three stream strings (name, server, host), int32 port, a byte for
// the second flag and one for the first, the type, int32 length and the
// persistence bytes, then a keyed archive of version 1 holding the class
// "Variables" (the variable table) in its stream form.
//
// Stream strings: a 16-bit little-endian length, then the bytes; length 0
// for an empty (null) text. The records are outside input (the profile's
// file): a text longer than 8,191 bytes, a length past the record or an
// archive that does not read refuses the record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exprscript/game_variable.h"
#include "missions/menu_data.h"

void AppendStreamString(std::vector<uint8_t>& out, const std::string& text);
// False for a length past the bytes or above 8,191.
bool ReadStreamString(MenuDataReader& in, std::string& text);

class SavedCharacterRecord final : public MenuCharacterRecord {
 public:
  static constexpr int32_t kStreamVersion = 2;
  static constexpr size_t kMaxStreamString = 8191;
  static constexpr int32_t kInitialPersistenceBytes = 5000;

  // Named "character%i" by a process-wide count of records alive.
  SavedCharacterRecord();
  explicit SavedCharacterRecord(std::string name);
  ~SavedCharacterRecord() override;
  SavedCharacterRecord(const SavedCharacterRecord&) = delete;
  SavedCharacterRecord& operator=(const SavedCharacterRecord&) = delete;

  // The host before the first ":" and the decimal port after it; a text
  // without ":" gives an empty host and port 0. The character writes its
  // persistence record into a buffer of 5,000 bytes to start with.
  void Set(const std::string& server, const std::string& hostAndPort, const Entity* character, bool firstFlag,
           bool secondFlag);

  // Reads nothing and answers false unless the version is 2.
  bool Load(MenuDataReader& in, int32_t version) override;
  void Save(std::vector<uint8_t>& out) const override;
  std::string Identifier() const override { return server_; }
  void Fill(const MenuCharacterUpdate& update) override;
  // A new entity of the stored type with its persistence record read; the
  // caller holds its one reference. Null when either fails.
  Entity* CreatePerson() override;

  const std::string& Name() const { return name_; }
  const std::string& CharacterType() const { return characterType_; }
  const std::string& Host() const { return host_; }
  int32_t Port() const { return port_; }
  bool FirstFlag() const { return firstFlag_; }
  bool SecondFlag() const { return secondFlag_; }
  const std::vector<uint8_t>& Persistence() const { return persistence_; }
  GameVarTable& Variables() { return variables_; }
  static int32_t LiveCount();

 private:
  std::string name_;
  std::string characterType_;
  std::string server_;
  std::string host_;
  int32_t port_ = 0;
  bool firstFlag_ = false;
  bool secondFlag_ = false;
  std::vector<uint8_t> persistence_;
  GameVarTable variables_;
};

// Makes SavedCharacterRecords for the profile's list.
class SavedCharacterRecords final : public MenuCharacterRecords {
 public:
  std::unique_ptr<MenuCharacterRecord> Create(const std::string& namespaceName) override;
};
