/*
 * Writes the held items as an array of object links and, on reading, rebuilds the list through the
 * caller's clear and add. Reading gathers the links first and looks up their objects afterwards,
 * so add is not called while the archive array is being walked.
 */
#include "vehicles/held_items_archive.h"

#include <cstddef>
#include <vector>

#include "entities/archive_defaults.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "vehicles/held_items.h"

LSError SerializeHeldItems(ParamArchive& archive, const char* name, NetworkObjectKind kind, const HeldItems& held,
                           const std::function<void(EntityAI&)>& add, const std::function<void()>& clear) {
  if (archive.IsSaving()) {
    return SerializeRecordArray(
        archive, name, held.Size(), name, [](int32_t) {},
        [&held](ParamArchive& item, int32_t index) {
          ObjectLink link(held.Get(index));
          return SerializeLink(item, "item", link);
        });
  }
  // Other loading passes leave the present list as it is, clear included.
  if (archive.GetPass() != 2) return LSOK;
  clear();
  std::vector<ObjectLink> links;
  const LSError error = SerializeRecordArray(
      archive, name, 0, name, [&links](int32_t count) { links.resize(static_cast<size_t>(count)); },
      [&links](ParamArchive& item, int32_t index) {
        if (static_cast<size_t>(index) >= links.size()) return LSOK;
        return SerializeLink(item, "item", links[static_cast<size_t>(index)]);
      });
  // Runs after a read error as well: the links that did resolve are added before the error is
  // returned.
  for (const ObjectLink& link : links) {
    if (Object* const object = link.Get(); object != nullptr && object->IsKindOf(kind)) {
      add(static_cast<EntityAI&>(*object));
    }
  }
  return error;
}
