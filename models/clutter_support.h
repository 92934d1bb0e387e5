#pragma once
// Support routines of the ground-clutter cache: parking a cache item in
// its idle list with its memory estimate, the bilinear blend that gives
// each instance a terrain vector, and the two walks over the material bank
// (a callback walk, and the resolution of every surface's clutter names).

#include <functional>

#include "core/math/vector3.h"
#include "models/clutter_cache_link.h"

// Parks an item that is in no list at the newest end of the idle list with
// its memory estimate, which the list keeps and takes off again when the
// item leaves; the list holds one reference to it.
void AddToIdleList(FramedIdleList<clutter_link::GroundClutterCacheItem>& list,
                   clutter_link::GroundClutterCacheItem& item);

// c00 at (0, 0), c10 at (1, 0), c01 at (0, 1), c11 at (1, 1): the blend at
// (u, v) in single precision, summed in that order, neither clamped nor
// normalised.
Vector3& BilinearBlend(Vector3& out, const Vector3& c00, const Vector3& c01, const Vector3& c10, const Vector3& c11,
                       float u, float v);

// Called with a material (null for a link whose material is gone) and the
// map it was found in (null for the idle list); true ends the walk.
using MaterialVisit = std::function<bool(TexMaterial* material, const clutter_link::MaterialBankView* map)>;

// The name map's links bucket by bucket; true at the first visit that says
// true, false without a bucket table or at the end.
bool ForEachInMap(const clutter_link::MaterialBankView& bank, const MaterialVisit& visit);
// The name map, then the idle list newest first; true as soon as a visit
// says true.
bool ForEachMaterial(const clutter_link::MaterialBankView& bank, const MaterialVisit& visit);

// Every material of the map and then of the idle list (a material in both
// twice): loaded when it is not yet, and its surface's clutter names
// resolved against the landscape's clutter types. Always false.
bool ResolveSurfaceClutter(const clutter_link::MaterialBankView& bank, clutter_link::ClutterIndexResolver& landscape);
// The map's half of it.
bool ResolveSurfaceClutterInMap(const clutter_link::MaterialBankView& bank,
                                clutter_link::ClutterIndexResolver& landscape);
