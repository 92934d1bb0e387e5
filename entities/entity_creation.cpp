/*
 * Turns a type's simulation word into an object through tables of factories, one table each for
 * object, plain and internal types. Words are lowered both when registered and when looked up, so
 * case never decides a match. The same word can have a factory in one table and a null row in
 * another, as "animator" does, so the choice of table matters.
 */
#include "entities/entity_creation.h"

#include <cctype>

#include "entities/camera_holder.h"
#include "entities/dyn_sound_source.h"
#include "entities/entity_animator.h"
#include "entities/entity_type.h"
#include "entities/entity_type_links.h"
#include "objects/object_variants.h"

// Lowers A to Z only, whatever the locale: "particlesourceZrn" is kept as "particlesourcezrn". A
// null word becomes the empty word.
std::string LowerWord(const char* word) {
  std::string lowered(word != nullptr ? word : "");
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// Registering a word again replaces its row, including a null one.
void EntityCreationTable::Register(const char* word, EntityFactory factory) { rows_[LowerWord(word)] = factory; }

void EntityCreationTable::Unregister(const char* word) { rows_.erase(LowerWord(word)); }

// False means the word has no row. True means the word is known, not that an object was made: a
// row with a null factory is reported and leaves out null, so callers must test both.
bool EntityCreationTable::Create(EntityType& type, bool flag, const CreationRecord& record, Object*& out) const {
  out = nullptr;
  const auto row = rows_.find(LowerWord(type.GetSimulationName().CStr()));
  if (row == rows_.end()) return false;
  if (row->second == nullptr) {
    ReportAbsentOnce(name_, row->first.c_str());
    return true;
  }
  out = row->second(type, flag, record);
  return true;
}

void TypeClassTable::Register(const char* word, TypeMaker make, bool load) { rows_[LowerWord(word)] = Row{make, load}; }

void TypeClassTable::Unregister(const char* word) { rows_.erase(LowerWord(word)); }

// The result points into the table and must not be used after its word is unregistered.
const TypeClassTable::Row* TypeClassTable::Find(const char* word) const {
  const auto row = rows_.find(LowerWord(word));
  return row != rows_.end() ? &row->second : nullptr;
}

namespace {

// Drops the caller's record and passes an empty one; the variant below hands the record on.
Object* TypedWithModel(EntityType& type, bool, const CreationRecord&) {
  return new ObjectTyped(type.GetShape(), &type, CreationRecord{});
}
Object* TypedWithModelAndId(EntityType& type, bool, const CreationRecord& record) {
  return new ObjectTyped(type.GetShape(), &type, record);
}
Object* TypedWithoutModel(EntityType& type, bool, const CreationRecord&) {
  return new ObjectTyped(nullptr, &type, CreationRecord{});
}

// Null rows keep a known word without a factory apart from an unknown one in Create.
void MarkAbsent(EntityCreationTable& table, std::initializer_list<const char*> words) {
  for (const char* word : words) table.Register(word, nullptr);
}

EntityCreationTable MakeObjectRows() {
  EntityCreationTable table("Objects of this simulation");
  MarkAbsent(table, {"particlesource", "particlesourceZrn", "animator"});
  table.Register("proxyinventory", TypedWithModelAndId);
  return table;
}

EntityCreationTable MakePlainRows() {
  EntityCreationTable table("Plain objects of this simulation");
  MarkAbsent(table, {"smokesource", "explosion", "crater", "crateronvehicle", "slop", "lightpoint", "smoke",
                     "objectdestructed", "destructioneffects"});
  table.Register("camera", MakeCameraVehicle);
  table.Register("camconstruct", MakeCameraConstruct);
  table.Register("dynamicsound", MakeDynSoundSource);
  for (const char* word : {"alwaysshow", "proxyprojectile", "scud"}) table.Register(word, TypedWithModel);
  table.Register("alwayshide", TypedWithoutModel);
  return table;
}

EntityCreationTable MakeInternalRows() {
  EntityCreationTable table("Internal objects of this simulation");
  MarkAbsent(table, {"smokesource", "explosion", "crater", "crateronvehicle", "smoke",
                     "objectdestructed", "destructioneffects", "particlesourceZrn", "particlesource", "slop",
                     "lightpoint"});
  table.Register("animator", MakeEntityAnimator);
  table.Register("dynamicsound", MakeDynSoundSource);
  return table;
}

}  // namespace

// Built on the first call, so code that registers during static initialization already finds the
// built-in rows and can replace them.
EntityCreationTable& ObjectCreationRows() {
  static EntityCreationTable table = MakeObjectRows();
  return table;
}
EntityCreationTable& PlainCreationRows() {
  static EntityCreationTable table = MakePlainRows();
  return table;
}
EntityCreationTable& InternalCreationRows() {
  static EntityCreationTable table = MakeInternalRows();
  return table;
}
