#pragma once
// The World's entity containers: lists that own their entities by
// reference and take them out only at their clean-up, the four precision
// lists of a distributed container, the pointer-keyed sleeping sets and the
// id index the World finds entities by.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "entities/entity.h"

class EntitiesDistributed;
class Landscape;

// A step function of the entity layer the passes drive a list with: the
// time to add and the precision class of the list.
using EntityStep = void (Entity::*)(float deltaT, int32_t precision);

// The entities of the containers the World's id search covers, by the id
// they had when they joined. An entity counts once however many of those
// containers hold it; entities without an id (0 or a static map object's
// negative one) are not filed.
class EntityIdIndex {
 public:
  void Enter(Entity& entity);
  void Leave(Entity& entity);
  // The one entity filed under the id, or null when none is or when
  // several are (several then says so; the caller searches the containers
  // in order).
  Entity* FindSole(int64_t id, bool& several) const;
  // Room for that many more entities without growing on the way.
  void Reserve(size_t more);
  // Asks for the table line where the entity would be filed: the slots of
  // a large index lie anywhere in memory, and a run of entries otherwise
  // waits on each one's line in turn. Changes nothing.
  void PrefetchSlotOf(const Entity& entity) const;
  // For a clear of every container the index covers: each entity is
  // unfiled as the clear first meets it, before any is released, and the
  // index is then dropped whole. The clear then needs no search of the
  // table per entity, whose slots lie anywhere in memory.
  static void Unfile(Entity& entity) { Forget(entity); }
  void Drop();

 private:
  // Open addressing over a power-of-two table: key 0 marks a free slot and
  // -1 a removed one (neither is ever filed). The value is the holder of the
  // id, null while several hold it (those are listed in shared_).
  struct Slot {
    int64_t id = 0;
    Entity* entity = nullptr;
  };
  static constexpr int64_t kFree = 0;
  static constexpr int64_t kRemoved = -1;
  static void Forget(Entity& entity);
  Slot* Lookup(int64_t id) const;
  Slot& Place(int64_t id);
  // The id's slot, or a new one (its entity null) when it has none; one
  // walk of the probe chain either way.
  Slot& FindOrPlace(int64_t id, bool& placed);
  void Grow(size_t entries);

  std::vector<Slot> slots_;
  size_t used_ = 0;
  size_t removed_ = 0;
  std::unordered_map<int64_t, std::vector<Entity*>> shared_;
};

// Asks, for writing, for every line of the entity's own part and the
// allocator's headers on both sides of it: for walks whose work on each
// entity (its release, the last pass of a load) reaches members across the
// whole object.
void PrefetchWholeEntity(const Entity& entity);

// Releases the entities first to last, the array left empty. The entities
// must not reach the array from their destructors (it is the caller's own).
void ReleaseEntitiesInOrder(std::vector<Ref<Entity>>& entities);

class EntityList {
 public:
  // A clean-up queue of this size allocates nothing.
  static constexpr int kInlineQueue = 32;
  using Queue = AutoArray<Ref<Entity>, MemAllocLocal<Ref<Entity>, kInlineQueue>>;

  // A list the id index covers gives it; precision is the class of the
  // owner's list it is.
  EntityList(EntitiesDistributed* owner, int precision, EntityIdIndex* index);
  ~EntityList();
  EntityList(const EntityList&) = delete;
  EntityList& operator=(const EntityList&) = delete;

  int Size() const { return static_cast<int>(entities_.size()); }
  bool Empty() const { return entities_.empty(); }
  Entity* operator[](int index) const { return entities_[static_cast<size_t>(index)].Get(); }
  // The entity at the index and, when there is one that far ahead, a fetch
  // of the pass state of the entity a few places on: the lists' entities
  // lie anywhere in memory, and a walk would otherwise wait on each.
  static constexpr int kPrefetchAhead = 8;
  Entity* StepAt(int index) const {
    const size_t ahead = static_cast<size_t>(index) + kPrefetchAhead;
    if (ahead < entities_.size()) entities_[ahead]->PrefetchPassState();
    return entities_[static_cast<size_t>(index)].Get();
  }
  const Ref<Entity>* begin() const { return entities_.data(); }
  const Ref<Entity>* end() const { return entities_.data() + entities_.size(); }
  // An entity is in the list exactly when its list link names it.
  bool Contains(const Entity& entity) const { return entity.List() == this; }
  EntitiesDistributed* Owner() const { return owner_; }
  int Precision() const { return precision_; }
  const Queue& ToMoveOutOrDelete() const { return toMoveOutOrDelete_; }
  bool IsQueued(const Entity& entity) const { return entity.ListBookkeeping().queued && entity.List() == this; }

  // Joins the list: refused with "Entity listed twice." when it is in it
  // already; otherwise its pre-simulation hook runs, it is appended, queued
  // at once when deleted already, and filed in the object grid.
  bool Add(Entity& entity, Landscape* grid);
  // Appends without the duplicate test, the hook and the grid; a deleted
  // entity is queued at once.
  void AddEntity(Entity& entity);
  // Waits for the next clean-up; once only.
  void QueueMoveOutOrDelete(Entity& entity);
  // Asks for the lines of the entity that joining and leaving the lists
  // read and write (its start with the type's table and the id, its list
  // link, its bookkeeping), for a run over entities that lie anywhere.
  static void PrefetchListedState(const Entity& entity) {
    const char* const bytes = reinterpret_cast<const char*>(&entity);
    __builtin_prefetch(bytes, 1);
    __builtin_prefetch(bytes + 64, 1);
    entity.PrefetchPassState();
    __builtin_prefetch(&entity.ListBookkeeping(), 1);
  }

  // The clean-up's walk: `decide` answers for each queued entity (also
  // those queued meanwhile) whether it leaves; those that leave and were in
  // the list are taken out in one compaction, lowering *keepIndex for each
  // taken out before it. Then the queue is released; whatever queues itself
  // while that happens waits for the next clean-up (false then).
  template <class Decide>
  bool CleanUp(Decide&& decide, int* keepIndex);

  // The redistribution of this list: an entity whose class differs moves
  // to the owner's list of that class, unless it waits in this list's
  // queue, where it stays for its clean-up.
  template <class ClassOf>
  void Redistribute(ClassOf&& classOf);

  // Every entity released and unlinked, the queue emptied.
  void Clear();

  // While one lives the list releases no entity: a clean-up waits for the
  // next one, and the entities a clear lets go are released when the last
  // hold ends. A pass holds its list so that an entity outlives its step.
  class StepHold {
   public:
    explicit StepHold(EntityList& list) : list_(list) { ++list_.stepping_; }
    ~StepHold();
    StepHold(const StepHold&) = delete;
    StepHold& operator=(const StepHold&) = delete;

   private:
    EntityList& list_;
  };

 private:
  friend class EntitiesDistributed;
  void Append(Ref<Entity> entity);
  // Moves a listed entity here from another list; the id index is not
  // touched (the entity stays in a searched container).
  void TakeOver(Ref<Entity>&& entity);
  void Compact(int* keepIndex);
  bool ReleaseQueue();

  std::vector<Ref<Entity>> entities_;
  Queue toMoveOutOrDelete_;
  EntitiesDistributed* owner_;
  int precision_;
  EntityIdIndex* index_;
  int stepping_ = 0;
  std::vector<Ref<Entity>> releasedWhileStepping_;
  std::vector<Ref<Entity>> releaseBuffer_;
};

// Four lists by precision class: visible near, visible far, invisible near,
// invisible far.
class EntitiesDistributed {
 public:
  static constexpr int kVisibleNear = 0;
  static constexpr int kVisibleFar = 1;
  static constexpr int kInvisibleNear = 2;
  static constexpr int kInvisibleFar = 3;
  static constexpr int kLists = 4;

  explicit EntitiesDistributed(EntityIdIndex* index);

  EntityList& operator[](int precision) { return *lists_[static_cast<size_t>(precision)]; }
  const EntityList& operator[](int precision) const { return *lists_[static_cast<size_t>(precision)]; }
  int Size() const;

  // Joins the visible-near list; the next redistribution files it.
  bool Add(Entity& entity, Landscape* grid) { return (*this)[kVisibleNear].Add(entity, grid); }
  // Appends to the list of that class; a class outside 0..3 is refused
  // with "Bad precision".
  bool AddToList(int precision, Entity& entity);
  void Clear();

 private:
  std::vector<std::unique_ptr<EntityList>> lists_;
};

// A set of entities keyed by their address, holding a reference to each.
class SleepingSet {
 public:
  bool Insert(Entity& entity);
  bool Remove(Entity& entity);
  bool Contains(const Entity& entity) const { return set_.count(const_cast<Entity*>(&entity)) != 0; }
  int Size() const { return static_cast<int>(set_.size()); }
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const auto& [entity, held] : set_) visit(*entity);
  }
  void Clear() { set_.clear(); }

 private:
  std::unordered_map<Entity*, Ref<Entity>> set_;
};

// --- templates ---------------------------------------------------------------------------------

template <class Decide>
bool EntityList::CleanUp(Decide&& decide, int* keepIndex) {
  if (toMoveOutOrDelete_.Empty() || stepping_ > 0) return true;
  bool anyTakenOut = false;
  for (int i = 0; i < toMoveOutOrDelete_.Size(); ++i) {
    Entity& entity = *toMoveOutOrDelete_[i];
    // A request made again after this decision is queued anew.
    entity.ListBookkeeping().queued = false;
    const bool listedHere = entity.List() == this;
    if (decide(entity) && listedHere) {
      entity.ListBookkeeping().takenOut = true;
      anyTakenOut = true;
    }
  }
  if (anyTakenOut) Compact(keepIndex);
  return ReleaseQueue();
}

template <class ClassOf>
void EntityList::Redistribute(ClassOf&& classOf) {
  size_t kept = 0;
  for (size_t i = 0; i < entities_.size(); ++i) {
    if (i + kPrefetchAhead < entities_.size()) entities_[i + kPrefetchAhead]->PrefetchPassState();
    Ref<Entity>& slot = entities_[i];
    const int precision = classOf(*slot);
    if (precision == precision_ || slot->ListBookkeeping().queued || owner_ == nullptr) {
      if (kept != i) entities_[kept] = std::move(slot);
      ++kept;
      continue;
    }
    (*owner_)[precision].TakeOver(std::move(slot));
  }
  entities_.resize(kept);
}
