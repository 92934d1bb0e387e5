#pragma once
// Every pluggable class of the agent AI (activities, low-level, high-level
// and group behaviours, target systems) is made by name: a factory entry
// carries the registered name, its name hash as the id and two factories,
// one for the data object loaded once from configuration and one for the
// run-time object per agent or group. The AI world keeps one registry per
// kind; templates, agents and groups find classes only through them, by id.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ai/agent/ai_open_map.h"
#include "core/name_hash_crc.h"

namespace zrn {

// Names of classes, slots and templates are mod data: longer ones are
// refused with a report line.
inline constexpr size_t kMaxAINameBytes = 255;

// The id of a name: its 32-bit name hash.
inline int32_t AINameId(const char* name) { return static_cast<int32_t>(CalcNameHash(name)); }

template <typename Object, typename Data>
struct AIFactoryEntry {
  using DataFactory = std::unique_ptr<Data> (*)();
  using ObjectFactory = std::unique_ptr<Object> (*)();

  std::string name;
  int32_t id = 0;
  DataFactory createData = nullptr;
  ObjectFactory createObject = nullptr;

  static AIFactoryEntry Init(std::string name, DataFactory data, ObjectFactory object) {
    AIFactoryEntry entry;
    entry.id = AINameId(name.c_str());
    entry.name = std::move(name);
    entry.createData = data;
    entry.createObject = object;
    return entry;
  }
};

// The two factories of a class pair.
template <typename Base, typename Class>
std::unique_ptr<Base> MakeAIClass() {
  return std::make_unique<Class>();
}

template <typename Object, typename Data>
class AIClassRegistry {
 public:
  using Entry = AIFactoryEntry<Object, Data>;

  // A second registration of an id already present is ignored.
  bool Register(const Entry& entry) { return entries_.Insert(entry.id, entry); }
  const Entry* Find(int32_t id) const { return entries_.Find(id); }

  // Null when the id is not registered.
  std::unique_ptr<Data> CreateData(int32_t id) const {
    const Entry* const entry = entries_.Find(id);
    return entry != nullptr && entry->createData != nullptr ? entry->createData() : nullptr;
  }
  std::unique_ptr<Object> CreateObject(int32_t id) const {
    const Entry* const entry = entries_.Find(id);
    return entry != nullptr && entry->createObject != nullptr ? entry->createObject() : nullptr;
  }

  size_t Count() const { return entries_.Count(); }
  // Over the used slots in slot order; null outside 0 .. Count() - 1.
  const Entry* EntryAt(size_t index) const { return entries_.ValueAt(index); }

 private:
  AIOpenMap<int32_t, Entry, AIIdHash> entries_;
};

}  // namespace zrn
