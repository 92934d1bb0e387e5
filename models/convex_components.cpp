/*
 * Looks up a component by its number and adds up a set's memory, passing over empty slots in both.
 */
#include "models/convex_components.h"

int32_t ConvexComponents::FindComponent(int32_t id) const {
  for (int32_t i = 0; i < components_.Size(); ++i) {
    if (components_[i] && components_[i]->id == id) return i;
  }
  return -1;
}

double ConvexComponents::MemorySize() const {
  double bytes = sizeof(ConvexComponents) + static_cast<double>(sizeof(Ref<ConvexComponent>)) * components_.MaxSize();
  for (const Ref<ConvexComponent>& component : components_) {
    // Two bytes a vertex index, four a face index.
    if (component) bytes += 2.0 * component->vertices.Size() + 4.0 * component->faces.Size();
  }
  return bytes;
}
