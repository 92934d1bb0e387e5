#pragma once
// The mission identity every person carries (skills, diary, tasks, what it
// has said to whom) belongs to the missions layer above this one: the
// person only holds and saves it. The composition root installs the maker;
// without one a person carries none.

#include <memory>

class SerializeClass;

using PersonIdentityFactory = std::unique_ptr<SerializeClass> (*)();
// Installs one (null: none again) and returns the previous.
PersonIdentityFactory InstallPersonIdentityFactory(PersonIdentityFactory factory);
// The installed factory's identity for a person being made; null without one.
std::unique_ptr<SerializeClass> MakePersonIdentity();
