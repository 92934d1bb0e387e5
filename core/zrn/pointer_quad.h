#pragma once
// A record of four pointers that the newer engine's glue passes around
// (the owner and links of a handle); it starts with all four null.

namespace zrn {

struct PointerQuad {
  void* items[4];
};

// Sets all four pointers to null.
void InitPointerQuad(PointerQuad& record);

}  // namespace zrn
