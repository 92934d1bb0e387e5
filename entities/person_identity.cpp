/*
 * Keeps one process-wide identity maker in an atomic pointer, so a person can be given an identity
 * without this code knowing the concrete type behind SerializeClass.
 */
#include "entities/person_identity.h"

#include <atomic>

#include "config/serialize_class.h"

namespace person_identity {
namespace {

std::atomic<PersonIdentityFactory> gFactory{nullptr};

}  // namespace
}  // namespace person_identity

PersonIdentityFactory InstallPersonIdentityFactory(PersonIdentityFactory factory) {
  return person_identity::gFactory.exchange(factory);
}

std::unique_ptr<SerializeClass> MakePersonIdentity() {
  const PersonIdentityFactory factory = person_identity::gFactory.load();
  return factory != nullptr ? factory() : nullptr;
}
