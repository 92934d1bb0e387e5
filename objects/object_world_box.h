#pragma once
// The box an object covers in the world, for the reach tests of requests
// that name two objects.

#include "objects/object.h"

// The object's collision box with its eight corners carried as the object
// is placed; for an object without one, the cube of its radius about its
// position.
ObjectBox ObjectWorldBox(const Object& object);

// The world box grown, where it falls short, to hold the object's position
// widened by `margin` on every axis: how far the object reaches.
ObjectBox ObjectReachBox(const Object& object, float margin);

// Whether two boxes share a point (touching counts).
bool ObjectBoxesMeet(const ObjectBox& a, const ObjectBox& b);
