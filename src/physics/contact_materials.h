#pragma once
// The material of each side of a contact point, found when Bullet adds the
// point: a compound child's by its shape, a mesh triangle's by its material
// run, a terrain triangle's by its cell, any other shape's by the material
// slot it carries. The point keeps both as material slots, and its
// friction and restitution are the two materials' combination.

#include <cstdint>

class btManifoldPoint;

namespace zrn {

class ContactMaterial;
class PhysicsMaterial;

// Sets Bullet's contact-added callback; once per process.
void InstallContactMaterialCallback();

// The materials the point was given when it was added, without references
// (null for a side without one).
void PointMaterials(const btManifoldPoint& point, PhysicsMaterial*& first, PhysicsMaterial*& second);

}  // namespace zrn
