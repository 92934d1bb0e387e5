#pragma once
// What the script machine asks of the world. The world plugs its own hooks
// in when it exists; until then the default answers "not present".

class ScriptWorldHooks {
 public:
  virtual ~ScriptWorldHooks() = default;
  // The world's native wait flag of that condition (0: "InitScript"); the
  // default answers unset and says so in the report log the first time.
  virtual bool NativeFlag(int condition);
};

// The hooks in use; never null.
ScriptWorldHooks& TheScriptWorldHooks();
// Plugs the world's hooks in (null: the default again). The hooks must
// outlive their use.
void SetScriptWorldHooks(ScriptWorldHooks* hooks);
