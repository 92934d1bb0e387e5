#pragma once
// The tables that turn a simulation word (case ignored) into what is made
// of it: the objects a type creates and the type class a configuration
// class gets. A row whose class belongs to a layer not yet built is known
// but empty: it answers null and says so once in the report log; the layer
// that builds the class registers the row.

#include <map>
#include <string>

#include "config/param_entry_ptr.h"
#include "core/strings/rstring.h"
#include "objects/object.h"

class EntityType;

using EntityFactory = Object* (*)(EntityType& type, bool flag, const CreationRecord& record);

class EntityCreationTable {
 public:
  explicit EntityCreationTable(const char* name) : name_(name) {}
  // A null factory marks a row whose class is not present.
  void Register(const char* word, EntityFactory factory);
  void Unregister(const char* word);
  // False when the word has no row; else out is the object (null for a row
  // without a class, reported once).
  bool Create(EntityType& type, bool flag, const CreationRecord& record, Object*& out) const;

 private:
  const char* name_;
  std::map<std::string, EntityFactory> rows_;
};

// EntityType::CreateObject, EntityPlainType::CreateEntity and
// EntityInternalType::CreateEntity.
EntityCreationTable& ObjectCreationRows();
EntityCreationTable& PlainCreationRows();
EntityCreationTable& InternalCreationRows();

// The type class of a configuration class.
class VehicleTypeBank;
using TypeMaker = EntityType* (*)(VehicleTypeBank& bank, const ParamEntryPtr& entry, const RString& shapeName);

class TypeClassTable {
 public:
  explicit TypeClassTable(const char* name) : name_(name) {}
  struct Row {
    TypeMaker make = nullptr;  // null: the class is not present (a maker may answer null too, silently)
    bool load = true;          // whether the new type reads its configuration
  };
  void Register(const char* word, TypeMaker make, bool load = true);
  void Unregister(const char* word);
  // Null when the word has no row.
  const Row* Find(const char* word) const;
  const char* Name() const { return name_; }

 private:
  const char* name_;
  std::map<std::string, Row> rows_;
};

// The CfgVehicles and CfgNonAIVehicles simulations.
TypeClassTable& VehicleTypeClasses();
TypeClassTable& NonAIVehicleTypeClasses();

// The word lowered, for the table keys.
std::string LowerWord(const char* word);
