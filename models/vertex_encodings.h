#pragma once
// Compact vertex attributes: a unit normal packed into one 32-bit word
// (10 bits a component, the stored value being the negated component times
// 511), and the mirror operations that turn a model by 180 degrees about
// its vertical axis.

#include <cstdint>

#include "core/math/vector3.h"

uint32_t PackNormal101010(const Vector3& normal);
Vector3 UnpackNormal101010(uint32_t packed);

// The normal with x and z negated, packed again.
uint32_t MirrorPackedNormal(uint32_t packed);
// The box (minimum, maximum) turned about the vertical axis: x and z negated
// and swapped between the two corners.
void MirrorBox(Vector3& minimum, Vector3& maximum);
