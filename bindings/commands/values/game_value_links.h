#pragma once
// What the game's script values need of the things they refer to, while
// those things live in layers that do not exist yet: the world objects and
// their network ids, the AI's targets and team members, and the World's
// scheduled scripts. Each seam answers "not present" until its layer
// installs the real one; a stand-in that is asked for something it cannot
// give says so once in the report log.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/links/llink.h"
#include "core/strings/rstring.h"

class EntityAI;
class GameValue;
class GameVarSpace;
class Object;
class ParamArchive;
class ScriptVM;

// The network identity of an object: who created it and its number there.
struct ScriptNetworkId {
  int32_t creator = 0;
  int64_t id = 0;

  bool IsNull() const { return creator == 0 && id == 0; }
  friend bool operator==(const ScriptNetworkId&, const ScriptNetworkId&) = default;
};

// Who sent a value the network delivered, given by the receiving side as
// the context object of the value's archive (null: the process itself).
// An id a remote client sent may name only an object that client may see.
struct ScriptValueSender {
  int32_t player = 0;
  bool remote = false;
};

// A world object as a script value sees it. Links to it read null once it
// is gone.
class ScriptObject : public RemoveLLinks {
 public:
  virtual RString GetDebugName() const = 0;
  virtual ScriptNetworkId GetNetworkId() const = 0;
  // The world object it stands for while that lives; null for the values
  // of other things and once the object is gone.
  virtual Object* WorldObject() const { return nullptr; }
  // The same when that object is an AI entity, else null. Commands on AI
  // entities ask it on every call: a value that knows its object's kind
  // answers without asking the object.
  virtual EntityAI* WorldEntityAI() const;
};

// An AI target: the object it stands for, and its saved reference.
class ScriptTarget : public RemoveLLinks {
 public:
  // Null once the object is gone.
  virtual ScriptObject* GetObject() const = 0;
  virtual LSError Serialize(ParamArchive& archive) = 0;
};

// An AI agent or team.
class ScriptTeamMember : public RemoveLLinks {
 public:
  virtual RString GetDebugText() const = 0;
  virtual LSError Serialize(ParamArchive& archive) = 0;
  // The member's own variables, the first space of its chain; null for none.
  virtual GameVarSpace* Variables() { return nullptr; }
};

// Objects, targets and team members as saved games and network messages
// name them.
class GameObjectLinks {
 public:
  virtual ~GameObjectLinks() = default;
  // The object of a network id, found through the loading archive's context
  // object (a ScriptValueSender or null); null when nothing has that id.
  virtual ScriptObject* FindByNetworkId(const ParamArchive& archive, const ScriptNetworkId& id);
  // Saves or loads an object as the archive's entity link under the name.
  virtual LSError SerializeEntityLink(ParamArchive& archive, const char* name,
                                      LLink<ScriptObject>& link, int minVersion);
  // The target or team member a saved reference (the class just opened)
  // names; null when it names nothing.
  virtual ScriptTarget* LoadTarget(ParamArchive& reference);
  virtual ScriptTeamMember* LoadTeamMember(ParamArchive& reference);
};

// The World's scheduled scripts, in the order the World keeps them.
class ScheduledScriptList {
 public:
  virtual ~ScheduledScriptList() = default;
  // The stand-in holds none.
  virtual int Count() const;
  // Null outside the list.
  virtual ScriptVM* At(int index) const { return nullptr; }
  // Takes a new script, to run from the scheduler's next turn on; the
  // stand-in drops it and notes that.
  virtual void Add(ScriptVM* script);
};

// The installed seams; never null. Installing null puts the stand-in back;
// each returns the previous one.
GameObjectLinks& TheGameObjectLinks();
GameObjectLinks* InstallGameObjectLinks(GameObjectLinks* links);
ScheduledScriptList& TheScheduledScriptList();
ScheduledScriptList* InstallScheduledScriptList(ScheduledScriptList* list);
