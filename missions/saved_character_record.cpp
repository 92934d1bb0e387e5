/*
 * Turns one character into a byte record and back, and can make a live entity from it again. Set
 * or Fill takes a snapshot of a character's type and storage bytes; Save writes the fields and
 * then the variable archive, and Load reads them in that same order. CreatePerson needs only the
 * stored type and bytes, so it works on a record that was filled as well as on one that was
 * loaded. All records share one live count, which numbers the ones made without a name.
 */
#include "missions/saved_character_record.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/value_pack.h"
#include "entities/character_record.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "exprscript/game_state.h"

namespace saved_character_record {

// Shared by every record in the process. It is atomic so that records made or destroyed on
// different threads still count correctly.
std::atomic<int32_t> gLiveRecords{0};

// Uses the count as it stands before the new record is added: with no record alive the name is
// "character0", with two alive "character2".
std::string NextName() {
  char name[32];
  std::snprintf(name, sizeof name, "character%d", gLiveRecords.load());
  return name;
}

void AppendBytes(std::vector<uint8_t>& out, const void* bytes, size_t count) {
  const auto* const begin = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), begin, begin + count);
}

// The variables as a keyed archive of version 1 in its stream form.
bool SaveVariables(GameVarTable& variables, std::vector<uint8_t>& out) {
  ParamArchiveSave archive(1);
  // The game state is lent to the archive for this one call. The previous parameter goes back
  // before the result is looked at, so a failure restores it too.
  void* const previous = archive.SetParam(&GlobalGameState(), 0);
  const LSError saved = SerializeVariables(archive, "Variables", variables);
  archive.SetParam(previous, 0);
  if (saved != LSOK) return false;
  QOStrStream stream;
  if (!archive.SaveStream(stream, true)) return false;
  AppendBytes(out, stream.GetData(), static_cast<size_t>(stream.Tell()));
  return true;
}

// Takes all the bytes that remain in the reader, since the archive has no length field of its own.
// It must therefore be the last thing read from a record.
bool LoadVariables(MenuDataReader& in, GameVarTable& variables) {
  std::vector<uint8_t> bytes(in.Remaining());
  if (!bytes.empty() && !in.ReadBytes(bytes.data(), bytes.size())) return false;
  QIStrStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
  ParamArchiveLoad archive;
  if (!archive.LoadStream(stream, true)) return false;
  archive.SetPass(1);
  void* const previous = archive.SetParam(&GlobalGameState(), 0);
  const LSError loaded = SerializeVariables(archive, "Variables", variables);
  archive.SetParam(previous, 0);
  return loaded == LSOK;
}

}  // namespace saved_character_record

void AppendStreamString(std::vector<uint8_t>& out, const std::string& text) {
  // A longer text is cut to the limit rather than refused, because ReadStreamString would reject
  // the whole record for a greater length.
  const size_t length = std::min<size_t>(text.size(), SavedCharacterRecord::kMaxStreamString);
  // Low byte first: a length of 300 is written as 44 and 1, as 44 + 1 * 256 = 300.
  const uint8_t field[2] = {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
  saved_character_record::AppendBytes(out, field, 2);
  saved_character_record::AppendBytes(out, text.data(), length);
}

bool ReadStreamString(MenuDataReader& in, std::string& text) {
  uint8_t field[2] = {0, 0};
  if (!in.ReadBytes(field, 2)) return false;
  const size_t length = static_cast<size_t>(field[0]) | (static_cast<size_t>(field[1]) << 8);
  // The length is checked before the text is sized, so a wrong one cannot cause a large
  // allocation.
  if (length > SavedCharacterRecord::kMaxStreamString || length > in.Remaining()) return false;
  text.assign(length, '\0');
  return length == 0 || in.ReadBytes(text.data(), length);
}

// The name is built before the delegated constructor raises the count, so a record does not count
// itself in its own name.
SavedCharacterRecord::SavedCharacterRecord() : SavedCharacterRecord(saved_character_record::NextName()) {}

SavedCharacterRecord::SavedCharacterRecord(std::string name) : name_(std::move(name)) {
  ++saved_character_record::gLiveRecords;
}

SavedCharacterRecord::~SavedCharacterRecord() { --saved_character_record::gLiveRecords; }

int32_t SavedCharacterRecord::LiveCount() { return saved_character_record::gLiveRecords.load(); }

// Replaces everything but the name and the script variables. A null character still sets the
// server, address and flags, and leaves the type and persistence bytes empty.
void SavedCharacterRecord::Set(const std::string& server, const std::string& hostAndPort, const Entity* character,
                               bool firstFlag, bool secondFlag) {
  server_ = server;
  const size_t colon = hostAndPort.find(':');
  if (colon == std::string::npos) {
    host_.clear();
    port_ = 0;
  } else {
    host_ = hostAndPort.substr(0, colon);
    // Reads from just behind the colon: "host:2302" gives port 2302, and a text without digits
    // there gives 0.
    port_ = static_cast<int32_t>(std::strtol(hostAndPort.c_str() + colon + 1, nullptr, 10));
  }
  firstFlag_ = firstFlag;
  secondFlag_ = secondFlag;
  persistence_.clear();
  characterType_.clear();
  if (character == nullptr) return;
  if (const EntityType* const type = character->GetEntityType()) characterType_ = type->GetClassName().CStr();
  if (const auto* const record = dynamic_cast<const ICharacterRecord*>(character)) {
    ValuePackBuffer buffer;
    buffer.Init(kInitialPersistenceBytes);
    ValuePackWriter out(buffer);
    record->WriteStorage(out);
    // Bytes from a writer that failed are dropped, so the record holds either the complete storage
    // or none.
    if (!out.Failed()) persistence_.assign(out.Data(), out.Data() + out.Size());
  }
}

bool SavedCharacterRecord::Load(MenuDataReader& in, int32_t version) {
  if (version != kStreamVersion) return false;
  // Everything is read into locals first and moved into the members only after the last read
  // worked. A refused record thus leaves this object as it was.
  std::string name;
  std::string server;
  std::string host;
  int32_t port = 0;
  uint8_t flags[2] = {0, 0};
  std::string type;
  int32_t length = 0;
  if (!ReadStreamString(in, name) || !ReadStreamString(in, server) || !ReadStreamString(in, host) ||
      !in.ReadInt32(port) || !in.ReadBytes(flags, 2) || !ReadStreamString(in, type) || !in.ReadInt32(length) ||
      length < 0 || static_cast<size_t>(length) > in.Remaining()) {
    return false;
  }
  std::vector<uint8_t> persistence(static_cast<size_t>(length));
  if (length > 0 && !in.ReadBytes(persistence.data(), persistence.size())) return false;
  GameVarTable variables;
  if (!saved_character_record::LoadVariables(in, variables)) return false;
  name_ = std::move(name);
  server_ = std::move(server);
  host_ = std::move(host);
  port_ = port;
  // The second flag comes first in the stream, as Save writes it. Each nonzero byte counts as
  // true.
  secondFlag_ = flags[0] > 0;
  firstFlag_ = flags[1] > 0;
  characterType_ = std::move(type);
  persistence_ = std::move(persistence);
  variables_ = std::move(variables);
  return true;
}

void SavedCharacterRecord::Save(std::vector<uint8_t>& out) const {
  AppendStreamString(out, name_);
  AppendStreamString(out, server_);
  AppendStreamString(out, host_);
  AppendInt32(out, port_);
  const uint8_t flags[2] = {static_cast<uint8_t>(secondFlag_ ? 1 : 0), static_cast<uint8_t>(firstFlag_ ? 1 : 0)};
  saved_character_record::AppendBytes(out, flags, 2);
  AppendStreamString(out, characterType_);
  AppendInt32(out, static_cast<int32_t>(persistence_.size()));
  saved_character_record::AppendBytes(out, persistence_.data(), persistence_.size());
  // The archive's serialization takes the table to write; it is not changed.
  saved_character_record::SaveVariables(const_cast<GameVarTable&>(variables_), out);
}

void SavedCharacterRecord::Fill(const MenuCharacterUpdate& update) {
  Set(update.identifier, update.lastServer, update.player, update.value1 != 0, update.value2 != 0);
}

Entity* SavedCharacterRecord::CreatePerson() {
  if (characterType_.empty()) return nullptr;
  // The reference held here releases the new object on each failing return below. Detach gives
  // that reference to the caller once the storage has been read.
  Object* const made = CurrentEntityWorld().NewVehicle(characterType_.c_str());
  Ref<Object> held(made);
  auto* const record = dynamic_cast<ICharacterRecord*>(made);
  auto* const entity = dynamic_cast<Entity*>(made);
  if (record == nullptr || entity == nullptr) return nullptr;
  ValuePackReader in(persistence_.data(), persistence_.size());
  if (!record->LoadStorage(in, nullptr)) return nullptr;
  held.Detach();
  return entity;
}

std::unique_ptr<MenuCharacterRecord> SavedCharacterRecords::Create(const std::string& namespaceName) {
  return namespaceName.empty() ? std::make_unique<SavedCharacterRecord>()
                               : std::make_unique<SavedCharacterRecord>(namespaceName);
}
