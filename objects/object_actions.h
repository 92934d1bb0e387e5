#pragma once
// Scripted actions that map objects and terrain surfaces offer without a
// simulated entity: "CfgObjectActions" and "CfgSurfaceActions" attach
// action classes to model names. Both are read once at start-up into a
// table keyed by the lower-cased model name; an object offers the actions
// of its model whose condition holds, and the chosen one's statement runs.
// The actions carry the action type 97 and are told apart by their index
// in the model's list.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "exprscript/game_instruction.h"
#include "exprscript/game_value.h"
#include "network/manager/input_steppable.h"

class GameDataNamespace;
class Object;
class ParamEntry;

inline constexpr int32_t kObjectActionType = 97;

struct ObjectActionRecord {
  RString name;
  RString displayName;
  RString condition;
  RString statement;
  GameInstructionList compiledCondition;
  GameInstructionList compiledStatement;
  float priority = 0.0f;
  bool showWindow = false;
  bool hideOnUse = false;
  AutoArray<RString> memoryPoints;

  // The class's own name, "displayName", "condition", "statement",
  // "priority", "showWindow", "hideOnUse" and "memoryPoints"; the two texts
  // compiled in the given namespace (a text that does not compile is
  // reported and tests or runs nothing).
  void Load(const ParamEntry& action, GameDataNamespace* space);
};

using ObjectActionList = std::vector<ObjectActionRecord>;

// Lower-cased model names to their action lists: open addressing with the
// keys "::NULL::" (empty) and "::ZOMBIE::" (erased), the hash
// h = h * 33 + byte, linear probing, a load of at most one half and sizes
// from the hash-prime list.
class ObjectActionTable {
 public:
  ObjectActionTable();
  // The list of the lower-cased model name; null when it has none.
  const ObjectActionList* Find(const char* lowerModel) const;
  // Stores the list under the key (replacing an older one); a sentinel
  // key is refused (false).
  bool Insert(const RString& lowerModel, std::unique_ptr<ObjectActionList> list);
  // Takes the key out; false when it was not there.
  bool Erase(const char* lowerModel);
  int32_t Count() const { return live_; }
  // hash = hash * 33 + byte over the text, from 0, in unsigned 32 bits.
  static uint32_t Hash(const char* key);
  int32_t Size() const { return static_cast<int32_t>(keys_.size()); }
  void Clear();

  // Every class member of the class: its "model" lower-cased, and each of
  // its class members appended as a record to that model's list.
  void Load(const ParamEntry& actions, GameDataNamespace* space);

 private:
  int32_t SlotOf(const char* key) const;
  void Grow();
  static uint64_t HashAndLength(const char* key);

  std::vector<RString> keys_;
  std::vector<std::unique_ptr<ObjectActionList>> values_;
  // Each slot's key length (high half) and full hash, compared before the
  // texts.
  std::vector<uint64_t> signatures_;
  int32_t live_ = 0;
  int32_t erased_ = 0;
  int32_t threshold_ = 0;
};

// The two program-wide tables, filled once at start-up and kept to exit.
ObjectActionTable& TheObjectActions();
ObjectActionTable& TheSurfaceActions();
// Fills both from "CfgObjectActions" and "CfgSurfaceActions" of the
// configuration (a missing class leaves its table empty).
void LoadObjectActionTables(const ParamEntry& config, GameDataNamespace* space);

// What actions need of the layers above: the script value of an object,
// the item in a person's hands and the person's action and gesture
// answers, and the mission namespace the texts are compiled and run in.
// The stand-in gives nil, nil, true, true and the default namespace.
class ObjectActionScripts {
 public:
  virtual ~ObjectActionScripts() = default;
  virtual GameValue ObjectValue(Object* object) const { return GameValue(); }
  virtual GameValue InHands(Object* person) const { return GameValue(); }
  virtual bool CanUseActions(Object* person) const { return true; }
  virtual bool CanUseGestures(Object* person) const { return true; }
  virtual GameDataNamespace* MissionNamespace() const { return nullptr; }
};
const ObjectActionScripts& TheObjectActionScripts();
// Installs one (null: the stand-in) and returns the previous.
const ObjectActionScripts* InstallObjectActionScripts(const ObjectActionScripts* scripts);

// One offered action: the menu record, the record's priority and the
// memory-level points of the names the model has.
struct ObjectActionOffer {
  OfferedAction offered;
  float priority = 0.0f;
  std::vector<int32_t> memoryPoints;
};

// The index an object action carries in its parameters (4 bytes, little
// endian); -1 for parameters that hold none.
int32_t ObjectActionIndex(const InputAction& action);
InputAction MakeObjectAction(const Object& object, int32_t index);

// The actions of the object's model whose condition holds now for the
// person (null: none), in the list's order.
void GetObjectActions(Object& object, Object* person, std::vector<ObjectActionOffer>& out);
// The display name twice for an object action within the model's list;
// false otherwise ("Unknown action %d" for another type).
bool GetObjectActionTexts(const Object& object, const InputAction& action,
                          AutoArray<RString>& texts);
// Runs the action's statement for the person; false when nothing ran (no
// model, an index outside the list, another type: "%s (%s): Unknown action
// %d, target %s").
bool ExecuteObjectAction(Object& object, const InputAction& action, Object* person);
// What the object's script class offers through its method
// "OnGetActions", asked with an action-menu context for the collector and
// the person. The script layer installs it; until then nothing is called.
class ObjectActionMenus {
 public:
  virtual ~ObjectActionMenus() = default;
  virtual void OnGetActions(Object& object, Object* person,
                            std::vector<ObjectActionOffer>& out) const {}
};
// Installs one (null: the stand-in) and returns the previous.
const ObjectActionMenus* InstallObjectActionMenus(const ObjectActionMenus* menus);
// The script's offers of the object appended to out.
void ObjectOnGetActions(Object& object, Object* person, std::vector<ObjectActionOffer>& out);

// Whether the action may run now: within the model's list and its
// condition true for the person.
bool ObjectActionAllowed(Object& object, const InputAction& action, Object* person);

// Where a player's request for an object action finds its target, the
// player's person and whether that person reaches the target. The stand-in
// knows no target and cannot tell, so every request is refused until the
// World answers.
class ObjectActionRequestWorld {
 public:
  virtual ~ObjectActionRequestWorld() = default;
  virtual Object* Target(const NetworkId& target) const { return nullptr; }
  virtual std::optional<bool> CanReach(int32_t player, const NetworkId& target) const {
    return std::nullopt;
  }
  // The player's person, the action's owner; null when not known, and the
  // entity that was handed the request stands for it.
  virtual Object* PersonOf(int32_t player) const { return nullptr; }
};
const ObjectActionRequestWorld& TheObjectActionRequestWorld();
// Installs one (null: the stand-in) and returns the previous.
const ObjectActionRequestWorld* InstallObjectActionRequestWorld(
    const ObjectActionRequestWorld* world);

// A player's request for an object action runs only when its target
// exists and the player's person reaches it (an answer of "cannot tell"
// refuses), its index is within the model's list and its condition holds
// for the person at that moment; every refusal is counted. The action is
// judged and run for the player's person, the owner of the action, also
// when the request comes through the vehicle the person rides in. A
// surface action's request is judged likewise (surface_actions.h).
class ObjectActionRequests {
 public:
  // True when the action ran. `actor` is the entity the player's input
  // steps (the person, or its vehicle).
  bool Start(int32_t player, const InputAction& action, Object* actor);
  int64_t Refused() const { return refused_.load(std::memory_order_relaxed); }

 private:
  // A surface action runs only for a person on foot (the actor is the
  // person), at a place within reach over the ground, while it holds.
  bool StartSurface(int32_t player, const InputAction& action, Object& person,
                    const Object* actor);
  bool Refuse(int32_t player, const InputAction& action, const char* why);
  std::atomic<int64_t> refused_{0};
};
ObjectActionRequests& TheObjectActionRequests();
