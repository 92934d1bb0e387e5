/*
 * Keeps the one process-wide pointer to the installed effects factory and falls back to a null
 * factory, so a caller gets a usable reference whether or not a layer has installed its own.
 */
#include "entities/entity_effects_link.h"

#include "core/diagnostics.h"

namespace entity_effects_link {
namespace {

NullEntityEffectsFactory& NullFactory() {
  static NullEntityEffectsFactory factory;
  return factory;
}

std::atomic<EntityEffectsFactory*>& InstalledFactory() {
  static std::atomic<EntityEffectsFactory*> installed{nullptr};
  return installed;
}

}  // namespace
}  // namespace entity_effects_link

std::unique_ptr<EntityEffectsLink> NullEntityEffectsFactory::Create(const ParamEntryPtr&, int32_t) {
  // exchange answers the old value, so of several threads arriving together one alone writes the
  // line.
  if (!reported_.exchange(true)) LstF("Entity effects: no effects layer, configured effects are not made");
  return nullptr;
}

EntityEffectsFactory& CurrentEntityEffectsFactory() {
  EntityEffectsFactory* const installed = entity_effects_link::InstalledFactory().load(std::memory_order_acquire);
  return installed != nullptr ? *installed : entity_effects_link::NullFactory();
}

EntityEffectsFactory* InstallEntityEffectsFactory(EntityEffectsFactory* factory) {
  // The pointer is kept but not owned: the factory must outlive its installation.
  return entity_effects_link::InstalledFactory().exchange(factory, std::memory_order_acq_rel);
}
