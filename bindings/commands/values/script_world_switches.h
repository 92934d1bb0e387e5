#pragma once
// What two game commands read and set in layers that do not exist yet: the
// World's cinema-border switch (showCinemaBorder) and the sizes of the
// entity types (sizeOf: twice the bounding radius of a type's model). Each
// seam answers "not present" until its layer installs the real one.

#include <atomic>

// The cinema-border switch. The stand-in keeps it itself, on at first;
// nothing draws the borders on a server.
class ScriptCinemaBorder {
 public:
  virtual ~ScriptCinemaBorder() = default;
  virtual void SetShown(bool shown) { shown_.store(shown, std::memory_order_relaxed); }
  virtual bool Shown() const { return shown_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> shown_{true};
};

// The size of an entity type by its name: twice its model's bounding
// radius; 0 for a type that does not exist or has no model. Until the type
// bank exists the stand-in knows no type (and says so once in the report).
class ScriptTypeSizes {
 public:
  virtual ~ScriptTypeSizes() = default;
  virtual float SizeOf(const char* typeName);
};

// The installed seams; never null. Installing null puts the stand-in back;
// each returns the previous one.
ScriptCinemaBorder& TheScriptCinemaBorder();
ScriptCinemaBorder* InstallScriptCinemaBorder(ScriptCinemaBorder* border);
ScriptTypeSizes& TheScriptTypeSizes();
ScriptTypeSizes* InstallScriptTypeSizes(ScriptTypeSizes* sizes);
