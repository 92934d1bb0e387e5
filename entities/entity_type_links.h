#pragma once
// What the entity types need of layers built above or beside them, each
// behind a link with a stand-in until that layer installs its own: whether
// a model's skeleton has bones, the scene's level choice, the World's
// script module, the loading progress and the static-object tables. Every
// stand-in says once, in the report log, that its layer is not present.

#include <cstdint>

#include "core/strings/rstring.h"
#include "objects/object.h"

class EntityType;
class LODShape;
class ParamEntry;

namespace zrn {
class Class;
}  // namespace zrn

class EntityModelLinks {
 public:
  virtual ~EntityModelLinks() = default;
  virtual bool HasSkeletonBones(const LODShape& model) const;
  // The level to draw at the squared distance: -1 while not loaded, 127
  // when no level is needed. The stand-in answers 127.
  virtual int32_t SelectShapeLevel(const LODShape& model, float distance2, float scale);
};

// The World's script module, as far as the types use it.
class EntityScriptModule {
 public:
  virtual ~EntityScriptModule() = default;
  virtual zrn::Class* FindClass(const char* name) = 0;
  virtual bool Derives(const zrn::Class& cls, const zrn::Class& base) const = 0;
  // A new class named name deriving from base, bound to the type.
  virtual zrn::Class* DeriveClass(const char* name, zrn::Class& base, EntityType& type) = 0;
  // An instance with its constructor run, whose native part is made from
  // the flag, the record, the type and the model; its object, or null.
  virtual Object* CreateInstance(zrn::Class& cls, bool flag, const CreationRecord& record, EntityType& type,
                                 LODShape* model) = 0;
  // The object base class the script host registers.
  virtual zrn::Class* ObjectBaseClass() = 0;
};

class EntityHostLinks {
 public:
  virtual ~EntityHostLinks() = default;
  // The module, or null while the World has none (the stand-in).
  virtual EntityScriptModule* ScriptModule() { return nullptr; }
  // Keeps the loading progress display alive, when one is shown.
  virtual void RefreshProgress() {}
  // Forgets every static-object table entry of the type.
  virtual void RemoveStaticObjectEntries(const EntityType& type) {}
};

EntityModelLinks& CurrentEntityModelLinks();
EntityHostLinks& CurrentEntityHostLinks();
// Installing null goes back to the stand-in.
void InstallEntityModelLinks(EntityModelLinks* links);
void InstallEntityHostLinks(EntityHostLinks* links);

// One report line per (what, word) pair, the first time it is met.
void ReportAbsentOnce(const char* what, const char* word);
// Forgets which pairs were reported.
void ForgetAbsentReports();
