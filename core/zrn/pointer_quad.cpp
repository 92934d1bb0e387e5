/*
 * Clears four raw pointers without releasing whatever they pointed to.
 */
#include "core/zrn/pointer_quad.h"

namespace zrn {

void InitPointerQuad(PointerQuad& record) {
  for (void*& item : record.items) item = nullptr;
}

}  // namespace zrn
