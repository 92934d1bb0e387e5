#pragma once
// The program's recoil curves by class name of "CfgRecoils", each read
// once on first use and kept for the program's life, and the start of a
// recoil on an armed entity.

#include "core/ref_count.h"
#include "entities/recoil_function.h"

class EntityAIFull;
struct Vector3;

class RecoilBank {
 public:
  // The curve of that name; one that no class describes is made all the
  // same (a curve without keys).
  static Ref<RecoilFunction> Get(const char* name);
};

// A stronger running recoil is never cut short by a weaker one; a curve
// already finished at its start starts nothing.
void StartEntityRecoil(EntityAIFull& entity, const char* name, float factor, const Vector3& modifier);
