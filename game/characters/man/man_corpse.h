#pragma once
// The characters' side of the World's corpse pass: which dead bodies it
// may remove, and how long each has lain dead.

#include <optional>

class Entity;
class Man;

// Game seconds since the human character died: 0 while it lives; the
// first question after its death starts the clock (when nothing stamped
// the death before) and answers 0.
float CorpseAge(Man& man);

// The age of a removable corpse: a human character that is dead or
// destroyed, not an infected or an animal, and not of a "Static" type;
// none for any other entity.
std::optional<float> RemovableCorpseAge(Entity& entity);
