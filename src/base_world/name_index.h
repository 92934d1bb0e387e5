#pragma once
// The world's index of entities by name: open addressing over a table of a
// prime number of records, each empty, used or deleted. A text hashes as
// h = h * 37 + c over its (signed) characters; probing starts at h mod n and
// steps by (2h + 1) mod n, which visits every record of a prime table. The
// table grows or is rebuilt before used and deleted records together fill
// half of it, so a probe always meets an empty record and ends.

#include <cstdint>
#include <vector>

namespace zrn {

class Entity;

class EntityNameIndex {
 public:
  static uint32_t Hash(const char* text);

  // Maps name to entity. The index keeps the pointer, not the text: the
  // caller keeps the text until Remove. A name already present takes the new
  // entity and text.
  void Insert(const char* name, Entity* entity);
  // Marks the record of name deleted when it maps to entity.
  void Remove(const char* name, const Entity* entity);
  Entity* Find(const char* name) const;
  void Clear();

  uint32_t UsedCount() const { return used_; }
  uint32_t DeletedCount() const { return deleted_; }
  uint32_t TableSize() const { return static_cast<uint32_t>(records_.size()); }

 private:
  enum class State : uint32_t { kEmpty = 0, kUsed = 1, kDeleted = 2 };
  struct Record {
    uint32_t hash = 0;
    State state = State::kEmpty;
    const char* key = nullptr;
    Entity* value = nullptr;
  };

  // The used record of name, or null.
  const Record* Lookup(const char* name, uint32_t hash) const;
  void Rebuild(uint32_t size);

  std::vector<Record> records_;
  uint32_t used_ = 0;
  uint32_t deleted_ = 0;
};

}  // namespace zrn
