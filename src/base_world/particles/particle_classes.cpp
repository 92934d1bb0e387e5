/*
 * Builds the reflected descriptions of particle effects and their emitters. The emitter's come
 * from one constant table: the constructor walks it in order, opens a category where its first
 * property turns up, adds a variable for each row and parses the row's default text into floats.
 * The effect has just two variables and adds them directly. Both constructors store the index
 * AddVariable returns under the property's enum value, so the table's order and the enum's order
 * need not agree.
 */
#include "src/base_world/particles/particle_classes.h"

namespace zrn {

const TypeInfo ParticleEffectClass::kTypeInfo{"ParticleEffectClass"};
const TypeInfo ParticleEmitorClass::kTypeInfo{"ParticleEmitorClass"};

namespace particle_classes {

// One row of the emitter table. The texts are string literals and are handed on as plain pointers;
// null stands for a text the row does not have.
struct Definition {
  // Selects the entry of indices_ and defaultKeys_ that the row fills, so each property may appear
  // in one row only.
  EmitorProperty property;
  int32_t type;
  const char* name;
  // Used twice: passed to the variable as its default and parsed into defaultKeys_. The numbers
  // are separated by spaces, as many as one value of the type has, such as "360 0 20" for a
  // vector.
  const char* defaultText;
  const char* editor;
  // The form depends on the editor: two numbers for an edit box such as "0 10000", three for the
  // slider, and a resource type for the name picker. Check boxes, vectors and graphs have none.
  const char* range;
  const char* caption;
};

constexpr int32_t kFloat = kPropertyFloat;
constexpr int32_t kVector = kPropertyVector3;
constexpr int32_t kInt = kPropertyInt;
constexpr int32_t kBool = kPropertyBool;
// Array types are the array constant plus the element type. An element of a plain curve has two
// floats and one of a colour curve four, which is why their defaults read "1 1" and "1 1 1 1".
constexpr int32_t kCurve = kPropertyArray + kPropertyVector2;
constexpr int32_t kColorCurve = kPropertyArray + kPropertyVector4;

// A category has no end of its own: it runs from its first property to the row before the next
// category's first one.
struct Category {
  const char* name;
  EmitorProperty first;
};

// These must stand in the order in which their first properties occur in kEmitorDefinitions. The
// constructor waits for one category at a time, so an entry out of order would never match and
// would hold back all those after it.
constexpr Category kCategories[] = {
    {"General", EmitorProperty::kMaterial},      {"Transformation", EmitorProperty::kOffset},
    {"Physics", EmitorProperty::kVelocity},      {"Animation", EmitorProperty::kRandomRotDir},
    {"Lifetime", EmitorProperty::kMaxNum},       {"Effect time", EmitorProperty::kEffectTime},
};

using P = EmitorProperty;
// Row order decides the order in which variables are added and the category each row falls under.
// A new property therefore belongs inside its category's block: a row placed before kOffset counts
// as General, one placed right after it as Transformation. Moving the row that opens a category
// moves the category's start with it.
constexpr Definition kEmitorDefinitions[] = {
    {P::kMaterial, kPropertyResourceName, "Material", nullptr, "resourceNamePicker", "emat",
     "Particle material"},
    {P::kShapeType, kInt, "ShapeType", "2", "combobox", "1 7", "Shape type"},
    {P::kShapeSize, kVector, "ShapeSize", "0 0 0", "vector", nullptr, "Size of emitor shape"},
    {P::kConeAngle, kVector, "ConeAngle", "360 0 20", "vector", nullptr, "Cone angles"},
    {P::kLod, kInt, "LOD", "0", "slider", "0 4 1", "LOD"},
    {P::kSort, kBool, "Sort", "0", "checkbox", nullptr, ""},
    {P::kPointSprites, kBool, "PointSprites", "0", "checkbox", nullptr, ""},
    {P::kOffset, kVector, "Offset", "0 0 0", "vector", nullptr, "Offset of emitor shape"},
    {P::kAngles, kVector, "Angles", "0 0 0", "vector", nullptr, "Orientation of emitor shape"},
    {P::kVelocity, kFloat, "Velocity", "2", "editbox", "0 10000", "Velocity"},
    {P::kVelocityRnd, kFloat, "VelocityRND", "0", "editbox", "0 10000", "Velocity random"},
    {P::kAirResistance, kFloat, "AirResistance", "0", "editbox", "0 1000", "Air resistance"},
    {P::kAirResistanceRnd, kFloat, "AirResistanceRND", "0", "editbox", "0 1000",
     "Air resistance random"},
    {P::kGravityMultiply, kFloat, "GravityMultiply", "0", "editbox", "0 1000",
     "Gravity multiplier"},
    {P::kGravityMultiplyRnd, kFloat, "GravityMultiplyRND", "0", "editbox", "0 1000",
     "Gravity multiplier random"},
    {P::kRestitution, kFloat, "Restitution", "0", "editbox", "0 10",
     "Physical restitution. If > 0, then it's colliding"},
    {P::kSpring, kFloat, "Spring", "0", "editbox", "0 100000", ""},
    {P::kWind, kBool, "Wind", "0", "checkbox", nullptr, ""},
    {P::kRandomRotDir, kBool, "RandomRotDir", "0", "checkbox", nullptr, "Random rotation"},
    {P::kRotMultiplier, kFloat, "RotMultiplier", "0", "editbox", "-1000 1000",
     "Rotation multiplier in degrees per second"},
    {P::kSizeMultiplier, kFloat, "SizeMultiplier", "1", "editbox", "0 1000", "Size in meters"},
    {P::kStretchMultiplier, kFloat, "StretchMultiplier", "1", "editbox", "0 1000",
     "Stretch factor"},
    {P::kVelAngle, kBool, "VelAngle", "0", "checkbox", nullptr, "Angle by velocity vector"},
    {P::kRandomAngle, kBool, "RandomAngle", "0", "checkbox", nullptr, "Random angle"},
    {P::kAnimOnce, kBool, "AnimOnce", "0", "checkbox", nullptr, "Do not loop animation"},
    {P::kRandomFrame, kBool, "RandomFrame", "0", "checkbox", nullptr, "Random anim frame"},
    {P::kAnimFps, kFloat, "AnimFPS", "0", "editbox", "0 100000", "Number of frames per second"},
    {P::kColor, kColorCurve, "Color", "1 1 1 1", "graph", nullptr, "Color graph"},
    {P::kAlpha, kCurve, "Alpha", "1 1", "graph", nullptr, "Alpha graph"},
    {P::kRotationSpeed, kCurve, "RotationSpeed", "0 1", "graph", nullptr, "Rotation speed graph"},
    {P::kSize, kCurve, "Size", "1 1", "graph", nullptr, "Size graph"},
    {P::kMaxNum, kInt, "MaxNum", "10", "editbox", "1 5000", "Maximum number of particles"},
    {P::kBirthRate, kFloat, "BirthRate", "2", "editbox", "0 100000",
     "Number of particles per second"},
    {P::kBirthRateRnd, kFloat, "BirthRateRND", "0", "editbox", "0 100000",
     "Random factor of BirtRate"},
    {P::kBirthRateVel, kFloat, "BirthRateVel", "0", "editbox", "0 100000", "BirtRate by velocity"},
    {P::kLifeTime, kFloat, "LifeTime", "3", "editbox", "0 100000", "Lifetime of particle"},
    {P::kLifeTimeRnd, kFloat, "LifeTimeRND", "0", "editbox", "0 100000",
     "Random factor of LifeTime"},
    {P::kLifetimeByAnim, kBool, "LifetimeByAnim", "0", "checkbox", nullptr,
     "Lifetime determined by texture anim"},
    {P::kLifetimeShortening, kFloat, "LifetimeShortening", "0.9", "editbox", "0 1",
     "Lifetime shortening after collision"},
    {P::kEffectTime, kFloat, "EffectTime", "10", "editbox", nullptr, "Time of effect"},
    {P::kRepeat, kBool, "Repeat", "1", "checkbox", nullptr, ""},
    {P::kColorMast, kColorCurve, "ColorMast", "1 1 1 1", "graph", nullptr, "Color master graph"},
    {P::kAlphaMast, kCurve, "AlphaMast", "1 1", "graph", nullptr, "Alpha master graph"},
    {P::kRotationSpeedMast, kCurve, "RotationSpeedMast", "1 1", "graph", nullptr,
     "Rotation speed master graph"},
    {P::kSizeMast, kCurve, "SizeMast", "1 1", "graph", nullptr, "Size master graph"},
    {P::kBRateMast, kCurve, "BRateMast", "1 1", "graph", nullptr, "Birthrate master graph"},
};
// Catches an enumerator added without a row, or the reverse. It compares counts only: one property
// listed twice and another left out would still pass, and the missing one's index would never be
// stored.
static_assert(std::size(kEmitorDefinitions) == static_cast<size_t>(EmitorProperty::kCount));

// The array is passed on without its length, so the row of nulls marks its end and must stay last.
constexpr PropertyChoice kShapeChoices[] = {
    {"Box", "Box shape", kShapeBox},          {"Point", "Point shape", kShapePoint},
    {"Cone", "Cone shape", kShapeCone},       {"Sphere", "Sphere shape", kShapeSphere},
    {"Ellipse", "Ellipse shape", kShapeEllipse}, {"OnSphere", "OnSphere shape", kShapeOnSphere},
    {nullptr, nullptr, 0},
};

// Floats are written with three fraction digits, the spring constant with
// six: it is usually tiny.
uint8_t PrecisionOf(const Definition& definition) {
  if (definition.property == EmitorProperty::kSpring) return 6;
  // The whole type is compared, so vectors and curves get 0 like integers and flags, although
  // their elements are floats.
  return definition.type == kFloat ? 3 : 0;
}

}  // namespace particle_classes

ParticleEffectClass::ParticleEffectClass() : ReflectedClass("EffectDef") {
  indices_[static_cast<int32_t>(EffectProperty::kVelAffect)] =
      AddVariable(BaseVariableDef(kPropertyFloat, "VelAffect", 3, "0", "editbox", "0 10000",
                                  "Affection by emitor velocity", nullptr, 0));
  // An array of objects has no default text, and neither a range nor a caption is given.
  indices_[static_cast<int32_t>(EffectProperty::kEmitors)] = AddVariable(BaseVariableDef(
      kPropertyArray + kPropertyObject, "Emitors", 0, nullptr, "object", nullptr, nullptr, nullptr,
      0));
}

ParticleEmitorClass::ParticleEmitorClass() : ReflectedClass("EmitorDef") {
  using particle_classes::kCategories;
  size_t category = 0;
  for (const particle_classes::Definition& definition : particle_classes::kEmitorDefinitions) {
    // The bounds test must come first: once the sixth category is open, category is 6 and
    // kCategories[6] would lie past the end. At kOffset category is 1, so "Transformation" is set
    // and the search moves on to kVelocity. The category is set before the row's own variable is
    // added, so that the opening property is part of it.
    if (category < std::size(kCategories) && kCategories[category].first == definition.property)
      SetCategory(kCategories[category++].name);
    // Only the shape type picks from a fixed list; every other property passes null here.
    const PropertyChoice* const choices =
        definition.property == EmitorProperty::kShapeType ? particle_classes::kShapeChoices
                                                          : nullptr;
    indices_[static_cast<int32_t>(definition.property)] = AddVariable(BaseVariableDef(
        definition.type, definition.name, particle_classes::PrecisionOf(definition),
        definition.defaultText, definition.editor, definition.range, definition.caption, choices,
        0));
    // Four is the most numbers any default in the table has, as in the colour curves' "1 1 1 1";
    // most rows have fewer.
    ReadPropertyFloats(definition.defaultText,
                       defaultKeys_[static_cast<int32_t>(definition.property)].data(), 4);
  }
}

}  // namespace zrn
