#pragma once
// The remaining natives whose handlers are bindings: the vehicle gauges of
// "Transport" and "TankOrCar", the date, longitude and sky values of the
// script "World" object, and the vertices of model levels ("LOD") and
// their selections ("Selection"). An index outside a level's or a
// selection's range answers zero with a script machine error naming the
// native.

#include <cstdint>

#include "core/math/vector3.h"
#include "src/script/vm/script_types.h"

class Entity;
class NamedSelection;
class Shape;

namespace game {

// Kilometres per hour: a car's own signed speed, else the absolute forward
// speed of the vehicle's current visual state.
float SpeedometerValue(Entity& vehicle);
// The vertex index at that position of the selection; 0 (with the error)
// outside it.
int32_t SelectionVertexIndex(const NamedSelection& selection, int32_t index);
// The position of that vertex of the level; zero (with the error) outside
// its vertices.
Vector3 LevelVertexPosition(const Shape& level, int32_t index);

void TransportAudible(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TransportGetRPM(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TransportGetSpeedometerValue(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TankOrCarGetMinRPM(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TankOrCarGetMaxRPM(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TankOrCarGetEngagedGear(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TankOrCarGetBrakeFluidFraction(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TankOrCarGetOilFraction(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TankOrCarGetCoolantFraction(zrn::Instance* self, void** arguments, zrn::Variable* result);
void TankOrCarGetElectricPowerFraction(zrn::Instance* self, void** arguments, zrn::Variable* result);
void WorldGetDate(zrn::Instance* self, void** arguments, zrn::Variable* result);
void WorldGetLongitude(zrn::Instance* self, void** arguments, zrn::Variable* result);
void WorldGetLatitude(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (year, month, day, hour, minute): the World's game clocks set to that
// date, as the World sets them (month and day counted from 1).
void WorldSetDate(zrn::Instance* self, void** arguments, zrn::Variable* result);
void WorldGetMoonIntensity(zrn::Instance* self, void** arguments, zrn::Variable* result);
void WorldGetSunOrMoon(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (out array of persons): emptied, then the World's player persons in its
// order, each a tracked reference; an array of other elements is left alone.
void WorldGetPlayerList(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (name): the World's material of that name (".emat" added without an
// extension), a plain reference; null when none loads.
void WorldGetMaterial(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (camera, slot, effect name, material path): the effect bound to the
// camera's slot on the newer world with the material file path + ".emat";
// a path longer than 250 characters is refused with a script machine error.
void WorldSetCameraPostProcessEffect(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (object, effect name, position, infinite): the named camera effect made
// for the object becomes the World's; an effect that cannot be made (an
// unknown name) clears the World's.
void WorldSetCameraEffect(zrn::Instance* self, void** arguments, zrn::Variable* result);
// A model's selection answers its own point count; one a script made, the
// count it was given.
void SelectionGetVertexCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
void SelectionGetLODVertexIndex(zrn::Instance* self, void** arguments, zrn::Variable* result);
void LevelGetVertexPosition(zrn::Instance* self, void** arguments, zrn::Variable* result);
// A model selection's name; the empty text for one without.
void SelectionGetName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void LevelGetSelectionCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The level's named selections, in order, into a script array of plain
// class references (the level keeps them); false without such an array.
void LevelGetSelections(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (object): the level's name within the object's model; "Error" for a
// level of another model.
void LevelGetName(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
