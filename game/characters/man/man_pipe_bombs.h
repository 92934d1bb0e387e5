#pragma once
// What a character needs of the pipe bombs it placed: whether an entity is
// one, who placed it and setting it off. The explosives layer installs the
// answer; until then no entity is a pipe bomb.

class EntityAI;
class Object;

class ManPipeBombs {
 public:
  virtual ~ManPipeBombs() = default;
  virtual bool IsPipeBomb(const EntityAI& entity) const { return false; }
  // The character that placed it; null when not known.
  virtual const Object* PlacedBy(const EntityAI& bomb) const { return nullptr; }
  // Sets the bomb's trigger flag.
  virtual void Trigger(EntityAI& bomb) {}
};
ManPipeBombs& CurrentManPipeBombs();
// Null goes back to the stand-in; the previous is returned.
ManPipeBombs* InstallManPipeBombs(ManPipeBombs* bombs);
