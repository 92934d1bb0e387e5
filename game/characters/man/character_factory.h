#pragma once
// What makes the object of a character type once no script class does: the
// soldier and the player's and light AI's characters, installed by their
// layers. Until one is installed nothing is made, said once in the report
// log.

#include "objects/object.h"

class ManType;

class CharacterFactory {
 public:
  virtual ~CharacterFactory() = default;
  // The new character of the type; the result carries no reference.
  virtual Object* CreateCharacter(ManType& type, bool flag, const CreationRecord& record) = 0;
};

// Null without a factory.
Object* CreateCharacterObject(ManType& type, bool flag, const CreationRecord& record);
// Null goes back to making nothing; the previous factory is returned.
CharacterFactory* InstallCharacterFactory(CharacterFactory* factory);
