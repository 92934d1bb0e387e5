#pragma once
// What a character needs of the pipe bombs it placed: whether an entity is
// one, who placed it and setting it off. The pipe bombs' own answer is the
// default; tests install their own.

class Entity;
class Object;

class ManPipeBombs {
 public:
  virtual ~ManPipeBombs() = default;
  virtual bool IsPipeBomb(const Entity& entity) const;
  // The character that placed it; null when not known.
  virtual const Object* PlacedBy(const Entity& bomb) const;
  // Sets the bomb's trigger flag.
  virtual void Trigger(Entity& bomb);
};
ManPipeBombs& CurrentManPipeBombs();
// Null goes back to the stand-in; the previous is returned.
ManPipeBombs* InstallManPipeBombs(ManPipeBombs* bombs);
