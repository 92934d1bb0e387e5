// Arbitrary entity records, referring to a small table of entities, loaded
// into entities of that table in an order the input chooses. Loading must
// fail or succeed cleanly and leave a hierarchy without loops whose lists
// and parents agree; updating, flagging, deleting and freeing the entities
// afterwards must touch no freed memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/diagnostics.h"
#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/base_world/base_world.h"
#include "src/base_world/entity.h"
#include "src/system/serialize_adapters.h"

namespace entity_deserialize_fuzz {

namespace {

constexpr size_t kTable = 6;
// Bytes at the start of the input that choose which entity loads each
// record.
constexpr size_t kOrderBytes = 12;

class FuzzedEntity final : public zrn::Entity {
 public:
  Matrix4 GetTransform() const override { return world_; }
  void SetWorldTransform(const Matrix4& world) override { world_ = world; }
  void SetWorldOrigin(const Vector3& origin) override { world_.position = origin; }

 private:
  Matrix4 world_ = kIdentityMatrix4;
};

class KeptEntities final : public zrn::EntityIterator {
 public:
  explicit KeptEntities(std::vector<zrn::Entity*> entities) : entities_(std::move(entities)) {}
  zrn::Entity* Next() override {
    return next_ < entities_.size() ? entities_[next_++] : nullptr;
  }

 private:
  std::vector<zrn::Entity*> entities_;
  size_t next_ = 0;
};

class FuzzWorld final : public zrn::BaseWorld {
 public:
  std::unique_ptr<zrn::EntityIterator> CreateEntityIterator() override {
    return std::make_unique<KeptEntities>(kept);
  }
  // A removed or deleted entity is no longer the world's to yield.
  void OnEntityChanged(zrn::Entity& entity, bool removing) override {
    if (removing) std::erase(kept, &entity);
  }
  std::vector<zrn::Entity*> kept;
};

// The table's TOC: entries 1 to kTable are entities, the next one an object
// of another type.
std::vector<zrn::SerializeTocEntry> Toc() {
  std::vector<zrn::SerializeTocEntry> toc;
  for (uint32_t n = 0; n <= kTable; ++n) {
    zrn::SerializeTocEntry entry;
    entry.type = n < kTable ? zrn::Entity::kReferenceTag : 0x4D455449;
    entry.id = n + 1;
    entry.stored = true;
    toc.push_back(entry);
  }
  return toc;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

// Every parent chain ends within the table, and every list holds exactly
// the entities that name its owner as their parent.
void CheckHierarchy(const std::vector<FuzzedEntity*>& table) {
  for (const FuzzedEntity* entity : table) {
    size_t steps = 0;
    for (const zrn::Entity* link = entity->Parent(); link != nullptr; link = link->Parent())
      Check(++steps <= kTable);
    size_t children = 0;
    for (const zrn::Entity* child = entity->FirstChild(); child != nullptr;
         child = child->NextSibling()) {
      Check(child->Parent() == entity);
      Check(++children <= kTable);
    }
    if (const zrn::Entity* parent = entity->Parent()) {
      bool listed = false;
      for (const zrn::Entity* child = parent->FirstChild(); child != nullptr;
           child = child->NextSibling()) {
        listed = listed || child == entity;
      }
      Check(listed);
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(entity_deserialize_fuzz, TestOneInput)(const uint8_t* data,
                                                                      size_t size) {
  static const bool silenced = (SetLogsSilenced(true), true);
  static_cast<void>(silenced);
  if (size < kOrderBytes) return 0;
  FuzzWorld world;
  std::vector<FuzzedEntity*> table;
  for (size_t n = 0; n < kTable; ++n) {
    table.push_back(new FuzzedEntity());
    table.back()->SetId(static_cast<int64_t>(n % 3));
    world.kept.push_back(table.back());
    world.AddEntity(*table.back(), n % 2 == 0 ? "even" : "");
  }

  zrn::CBufferInputStream stream(data + kOrderBytes, size - kOrderBytes);
  zrn::SerializeInputAdapter in(stream);
  in.SetToc(Toc());
  for (uint32_t n = 0; n < kTable; ++n) in.SetCreatedObject(n, static_cast<zrn::Instance*>(table[n]));
  for (size_t step = 0; step < kOrderBytes; ++step) {
    if (!table[data[step] % kTable]->Deserialize(in)) break;
    CheckHierarchy(table);
  }

  // Everything an entity does with its hierarchy and its world afterwards.
  for (FuzzedEntity* entity : table) {
    entity->Update();
    entity->SetFlags(zrn::EntityFlags::kActive | zrn::EntityFlags::kUser1, true);
    entity->SetEventMask(zrn::EntityEvents::kNotVisible);
  }
  const uint8_t doomed = data[0];
  for (size_t n = 0; n < kTable; ++n) {
    if ((doomed >> n & 1) != 0) table[n]->Delete();
  }
  CheckHierarchy(table);
  world.FlushPendingRemovals();
  world.DeleteAllEntities();
  Check(world.EntityCount() == 0);
  Check(world.ActiveList().empty() && world.NotVisibleList().empty());
  return 0;
}

}  // namespace entity_deserialize_fuzz
