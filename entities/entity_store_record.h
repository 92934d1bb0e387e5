#pragma once
// What the two stored forms of an entity's inventory tree need from the
// layers around the entity: the character store record (compact values,
// written for the storage back end and the saved characters of the user
// profile) and the storage record (fixed-width fields, written into the
// economy's storage files). The records themselves are EntityAI's
// (SaveStorage, LoadStorage, CallOnStoreSave, ... in entity_ai.h).
//
// Records are outside input: every length, count and offset is checked
// against the record's end before it is followed, and what cannot be read
// is kept as bytes on its entity and written back by the next save.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class EntityAI;
class ValuePackReader;
class ValuePackWriter;

// Bounds on a stored record; beyond them the record (or the part of it)
// is refused with one line and kept.
struct StoreRecordLimits {
  static constexpr int32_t kMaxDepth = 32;
  static constexpr int32_t kMaxItemsPerCharacter = 4096;
  static constexpr size_t kMaxStringBytes = 64 * 1024;
  static constexpr int32_t kMaxVariables = 1024;
  static constexpr int32_t kMaxAttachments = 256;
  // Class and slot names, and stored variable names.
  static constexpr size_t kMaxClassNameBytes = 63;
  static constexpr size_t kMaxVariableNameBytes = 127;
};

// The class hash of the economy's class table: h = h * 37 + the lower-case
// character, from 0, wrapping at 32 bits.
int32_t StoredClassHash(const char* className);

// Whether the item record at the reader's position (its length field
// first) keeps within the bounds (depth, item count, string lengths, every
// length inside its record); the reader is not moved. One line when not.
bool CharacterItemRecordWithinBounds(const ValuePackReader& in);

// The place fields of a stored child item: cargo row and column (-1 when
// the cargo chooses), quick-bar index and the location name ("cargo",
// "supply", "HND" or a slot name). False for a field of the wrong kind or a
// name longer than a class name may be.
struct StoredItemPlace {
  int32_t row = -1;
  int32_t column = -1;
  int32_t quickBarIndex = -1;
  std::string location;
};
bool ReadStoredItemPlace(ValuePackReader& in, StoredItemPlace& place);

// The script class's own stored data: its methods "OnStoreSave" and
// "OnStoreLoad", each handed a serialization context over the record. The
// scripting layer installs them; the stand-in knows no script methods.
class EntityStoreScripts {
 public:
  virtual ~EntityStoreScripts() = default;
  // OnStoreSave over the compact values; -1 when the class has no such
  // method, else the number of values it wrote.
  virtual int32_t SaveValues(const EntityAI& entity, ValuePackWriter& out) const { return -1; }
  // OnStoreLoad over the compact values; false when the class has none or
  // the method says it could not read its data.
  virtual bool LoadValues(EntityAI& entity, ValuePackReader& in) const { return false; }
  // The same two over the storage stream: whether the method ran and, on
  // reading, whether it read its data.
  virtual bool SaveStream(const EntityAI& entity, ValuePackWriter& out) const { return false; }
  virtual bool LoadStream(EntityAI& entity, ValuePackReader& in) const { return false; }
};
const EntityStoreScripts& CurrentEntityStoreScripts();
// Installing null goes back to the stand-in.
void InstallEntityStoreScripts(const EntityStoreScripts* scripts);

// What the records ask of the layers above the entity. The stand-in lets
// any entity class be made (the inventory layer narrows that to its item
// types), resolves no class hash and knows no script class methods.
class EntityStoreHooks {
 public:
  virtual ~EntityStoreHooks() = default;
  // Whether a stored child record may make an entity of this class: only
  // an inventory item type (the root is the character's own class).
  virtual bool IsStorableItemClass(const char* className) const { return true; }
  // The class name of a class hash; false when no class has it.
  virtual bool ClassNameOfHash(int32_t hash, std::string& className) const { return false; }
  // The hash form writes this hash of the class; false drops the item
  // from the record (a class the economy does not know).
  virtual bool StoredHashOf(const char* className, int32_t& hash) const {
    hash = StoredClassHash(className);
    return true;
  }
  // The script class's own data (see EntityStoreScripts); by default the
  // installed script methods.
  virtual int32_t SaveScriptValues(const EntityAI& entity, ValuePackWriter& out) const {
    return CurrentEntityStoreScripts().SaveValues(entity, out);
  }
  virtual bool LoadScriptValues(EntityAI& entity, ValuePackReader& in) const {
    return CurrentEntityStoreScripts().LoadValues(entity, in);
  }
  virtual bool SaveScriptStream(const EntityAI& entity, ValuePackWriter& out) const {
    return CurrentEntityStoreScripts().SaveStream(entity, out);
  }
  virtual bool LoadScriptStream(EntityAI& entity, ValuePackReader& in) const {
    return CurrentEntityStoreScripts().LoadStream(entity, in);
  }
};
const EntityStoreHooks& CurrentEntityStoreHooks();
// Installing null goes back to the stand-in.
void InstallEntityStoreHooks(const EntityStoreHooks* hooks);

// The economy's side of a storage record: each child is written and read
// as the economy's own item record, nested in its parent's.
class StorageRecordChildren {
 public:
  virtual ~StorageRecordChildren() = default;
  // Writes the item's record with the parent as its parent.
  virtual void WriteChild(ValuePackWriter& out, EntityAI& item, EntityAI& parent) = 0;
  // Restores the record at the reader's position into the parent: the
  // cargo at (row, column), or the attachment slot; a record that makes
  // nothing is the economy's to report. The reader is left at the record's
  // end; false when that end cannot be trusted (the record is damaged).
  virtual bool RestoreInCargo(ValuePackReader& in, EntityAI& parent, int32_t row, int32_t column) = 0;
  virtual bool RestoreInSlot(ValuePackReader& in, EntityAI& parent, int32_t slot) = 0;
  // The same into the parent's proxy cargo at (row, column). The stand-in
  // places nothing and moves past the record.
  virtual bool RestoreInProxyCargo(ValuePackReader& in, EntityAI& parent, int32_t proxy, int32_t row,
                                   int32_t column) {
    return SkipChild(in);
  }
  // The absolute file offset of the reader's position: the records' end
  // offsets are file offsets.
  virtual size_t FileOffset(const ValuePackReader& in) const = 0;
  // Moves past a child record at the reader's position without restoring
  // it; false when its end lies outside the data.
  virtual bool SkipChild(ValuePackReader& in) = 0;
  // Writes a child record kept from an earlier load, its bytes as they
  // were read at the file offset storedAt, at the writer's position. The
  // stand-in writes the bytes as they are; records holding file offsets
  // move those with them.
  virtual void WriteKeptChild(ValuePackWriter& out, std::span<const uint8_t> record, size_t storedAt);
};

// An attachment entry of a storage record that could not be restored (a
// slot the slot table does not know, or more attachments than the cap):
// its slot name and its child record as read at the file offset storedAt.
struct KeptAttachmentEntry {
  std::string slot;
  std::vector<uint8_t> record;
  size_t storedAt = 0;
};

// What a load could not take and the next save writes back.
struct KeptStoreRecords {
  // The character store record: the stored block when it was not readable
  // (bytes from behind the damage to the end of the body), and child
  // records that made no item, each whole.
  bool storedBlockKept = false;
  std::vector<uint8_t> storedBlock;
  int32_t childCount = 0;
  std::vector<uint8_t> childRecords;
  // The storage record: the attachment entries it could not restore, in
  // their order, written back inside the attachment list.
  std::vector<KeptAttachmentEntry> attachments;

  bool Empty() const { return !storedBlockKept && childCount == 0 && attachments.empty(); }
};
