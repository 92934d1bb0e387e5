/*
 * Turns a CfgCloudlets class into a source type whose numeric settings are mostly compiled
 * expressions, and keeps the results in a bank for reuse. The constructor reads the class through
 * a small reader, which compiles each expression against the variable names of the key's kind and
 * logs those that fail without stopping. The evaluation functions run the compiled code later,
 * with the values of one particular owner. The names used at compilation and the values given at
 * evaluation must therefore belong to the same kind.
 */
#include "effects/particles/particle_source_type.h"

#include <cctype>
#include <string>

#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "effects/particles/particle_type.h"
#include "entities/effect_variables.h"

// Names compare without regard to case, so "Smoke" and "smoke" of one kind are the same key, while
// the same name under two kinds makes two keys.
bool ParticleSourceKey::operator==(const ParticleSourceKey& other) const {
  return kind == other.kind && StrICmp(name.CStr(), other.name.CStr()) == 0;
}

// Has to ignore case just as the equality does; otherwise equal keys could hash differently and a
// lookup would miss a type that is present.
size_t ParticleSourceKeyHash::operator()(const ParticleSourceKey& key) const {
  // FNV-1a over the case-folded name, then the kind.
  size_t hash = 14695981039346656037ull;
  // A null name hashes like an empty one. The cast to unsigned char below keeps bytes above 127
  // from being sign-extended into the upper bits of the hash.
  for (const char* c = key.name.CStr(); c != nullptr && *c != 0; ++c) {
    hash = (hash ^ static_cast<unsigned char>(FoldAsciiCase(*c))) * 1099511628211ull;
  }
  return (hash ^ static_cast<size_t>(static_cast<uint32_t>(key.kind))) * 1099511628211ull;
}

namespace {

// On failure the code is reset to a freshly constructed one, so nothing half compiled or left from
// earlier use stays behind.
bool CompileParticleText(SimpleExpressionCode& code, const RString& text, int32_t kind) {
  if (!CompileSimpleExpression(code, text.CStr(), EffectVariableNames(kind), EffectVariableCount(kind))) {
    code = SimpleExpressionCode();
    return false;
  }
  return true;
}

bool CompileParticleItem(SimpleExpressionCode& code, const IParamArrayValue& item, int32_t kind) {
  // An element that is itself an array has no single text to compile, so it fails in the same way
  // as bad text.
  if (item.IsArrayValue()) {
    code = SimpleExpressionCode();
    return false;
  }
  return CompileParticleText(code, item.GetValueRaw(), kind);
}

}  // namespace

bool CompileScalarExpression(SimpleExpressionCode& code, const ParamEntry& entry, int32_t kind) {
  if (entry.IsArray() || entry.IsClass()) {
    code = SimpleExpressionCode();
    return false;
  }
  return CompileParticleText(code, entry.GetValueRaw(), kind);
}

// An entry of the wrong shape makes all three components the constant 0. With the right shape, a
// component that fails to compile is reset alone and the others keep their code.
bool CompileVectorExpression(VectorExpression& code, const ParamEntry& entry, int32_t kind) {
  if (!entry.IsArray() || entry.GetSize() != 3) {
    for (SimpleExpressionCode& each : code) each.SetConstant(0.0f);
    return false;
  }
  bool ok = true;
  // The compile call stands before "&& ok" so that it runs for each component. With the operands
  // swapped, a failure in the first would leave the second and third uncompiled.
  for (int i = 0; i < 3; ++i) ok = CompileParticleItem(code[i], entry.GetItem(i), kind) && ok;
  return ok;
}

// Accepts three or four components. Any other shape, including an entry that is no array, gives
// the constant 1 in all four channels, which is opaque white.
bool CompileColorExpression(ColorExpression& code, const ParamEntry& entry, int32_t kind) {
  const int size = entry.IsArray() ? entry.GetSize() : 0;
  if (size != 3 && size != 4) {
    for (SimpleExpressionCode& each : code) each.SetConstant(1.0f);
    return false;
  }
  bool ok = true;
  for (int i = 0; i < size; ++i) ok = CompileParticleItem(code[i], entry.GetItem(i), kind) && ok;
  // Three components leave alpha unset by the loop, so it becomes opaque: {1, 0.5, 0} yields 1,
  // 0.5, 0, 1.
  if (size == 3) code[3].SetConstant(1.0f);
  return ok;
}

bool EvaluateVectorExpression(const VectorExpression& code, Vector3& out, const float* values, int count) {
  // Each result goes into its own local so that all the components are evaluated before the
  // results are combined. One chained "&&" over the calls would skip y and z after a failing x.
  const bool x = EvaluateSimpleExpression(code[0], out.x, values, count);
  const bool y = EvaluateSimpleExpression(code[1], out.y, values, count);
  const bool z = EvaluateSimpleExpression(code[2], out.z, values, count);
  return x && y && z;
}

bool EvaluateColorExpression(const ColorExpression& code, Color& out, const float* values, int count) {
  const bool r = EvaluateSimpleExpression(code[0], out.r, values, count);
  const bool g = EvaluateSimpleExpression(code[1], out.g, values, count);
  const bool b = EvaluateSimpleExpression(code[2], out.b, values, count);
  const bool a = EvaluateSimpleExpression(code[3], out.a, values, count);
  return r && g && b && a;
}

namespace {

// Reads one class's values in the order of the type's fields.
class ParticleSourceTypeReader {
 public:
  // Holds a reference to the class entry, so the entry must stay alive while the reader is used;
  // the constructor below keeps it in cls.
  ParticleSourceTypeReader(const ParamEntry& cls, int32_t kind) : cls_(cls), kind_(kind) {}

  RString Text(const char* name) const { return cls_.GetEntry(name)->GetValueText(); }
  float Number(const char* name) const { return cls_.GetEntry(name)->GetFloat(); }
  // Optional settings go through FindEntry: the fallback applies only when the entry is absent, so
  // a 0 that is present wins over it. Text and Number take no fallback and are used for settings
  // the class is expected to have.
  int32_t Int(const char* name, int32_t fallback) const {
    const ParamEntryPtr found = cls_.FindEntry(name);
    return found ? found->GetInt() : fallback;
  }
  bool Bool(const char* name, bool fallback) const {
    const ParamEntryPtr found = cls_.FindEntry(name);
    return found ? found->GetBool() : fallback;
  }

  void Scalar(SimpleExpressionCode& code, const char* name) const {
    const ParamEntryPtr entry = cls_.GetEntry(name);
    if (!CompileScalarExpression(code, *entry, kind_)) Failed(*entry);
  }
  void Vector(VectorExpression& code, const char* name) const {
    const ParamEntryPtr entry = cls_.GetEntry(name);
    if (!CompileVectorExpression(code, *entry, kind_)) Failed(*entry);
  }
  void Colour(ColorExpression& code, const char* name) const {
    const ParamEntryPtr entry = cls_.GetEntry(name);
    if (!CompileColorExpression(code, *entry, kind_)) Failed(*entry);
  }
  // A value that is no array counts as size 0 and gives an empty list. A failing element keeps its
  // slot, so with a bad second element of three the list still has three entries and the third
  // stays at index 2.
  void Scalars(std::vector<SimpleExpressionCode>& codes, const char* name) const {
    const ParamEntryPtr entry = cls_.GetEntry(name);
    const int size = entry->IsArray() ? entry->GetSize() : 0;
    codes.assign(static_cast<size_t>(size), SimpleExpressionCode());
    for (int i = 0; i < size; ++i) {
      if (!CompileParticleItem(codes[static_cast<size_t>(i)], entry->GetItem(i), kind_)) FailedElement(*entry, i);
    }
  }
  void Colours(std::vector<ColorExpression>& codes, const char* name) const {
    const ParamEntryPtr entry = cls_.GetEntry(name);
    const int size = entry->IsArray() ? entry->GetSize() : 0;
    codes.assign(static_cast<size_t>(size), ColorExpression());
    for (int i = 0; i < size; ++i) {
      if (!CompileColourItem(codes[static_cast<size_t>(i)], entry->GetItem(i))) FailedElement(*entry, i);
    }
  }

 private:
  // Applies the rules of CompileColorExpression to a colour nested inside a list, where the colour
  // is an array element and not an entry of its own.
  bool CompileColourItem(ColorExpression& code, const IParamArrayValue& item) const {
    const int size = item.IsArrayValue() ? item.GetItemCount() : 0;
    if (size != 3 && size != 4) {
      for (SimpleExpressionCode& each : code) each.SetConstant(1.0f);
      return false;
    }
    bool ok = true;
    for (int i = 0; i < size; ++i) ok = CompileParticleItem(code[i], *item.GetItem(i), kind_) && ok;
    if (size == 3) code[3].SetConstant(1.0f);
    return ok;
  }
  static void Failed(const ParamEntry& entry) {
    LstF("Error during compilation of %s", entry.GetContext().CStr());
  }
  // The index in the message counts from 0.
  static void FailedElement(const ParamEntry& entry, int index) {
    LstF("Error during compilation of element %d of %s", index, entry.GetContext().CStr());
  }

  const ParamEntry& cls_;
  int32_t kind_;
};

}  // namespace

ParticleSourceType::ParticleSourceType(const ParticleSourceKey& sourceKey) : key(sourceKey) {
  // An out-of-range kind falls back to 0 before the reader is made, because the kind selects the
  // variable names for compiling. Only this type's copy of the key changes; the bank still files
  // the type under the key that was asked for.
  if (key.kind < 0 || key.kind >= kEffectVariableKinds) key.kind = 0;
  const ParamEntryPtr cloudlets = GlobalConfig().GetEntry("CfgCloudlets");
  const ParamEntryPtr cls = cloudlets->GetEntry(key.name.CStr());
  const ParticleSourceTypeReader read(*cls, key.kind);
  particleShape = NormalizeModelName(read.Text("particleShape").CStr());
  // Tested first because Text reads without a fallback; when the entry is absent, the field keeps
  // its initial value.
  if (cls->FindEntry("particleZrn")) particleZrn = read.Text("particleZrn");
  particleFSNtieth = read.Int("particleFSNtieth", 1);
  particleFSIndex = read.Int("particleFSIndex", 0);
  particleFSFrameCount = read.Int("particleFSFrameCount", 1);
  particleFSLoop = read.Bool("particleFSLoop", true);
  animationName = read.Text("animationName");
  particleType = ParticleKindFromName(read.Text("particleType").CStr());
  onTimerScript = read.Text("onTimerScript");
  beforeDestroyScript = read.Text("beforeDestroyScript");
  onSurface = read.Bool("onSurface", true);
  angleVar = read.Number("angleVar");
  sizeVar = read.Number("sizeVar");
  // From here on the settings are expressions, apart from the plain numbers and texts read above.
  // One that fails to compile is logged and the constructor carries on with the rest.
  read.Scalar(interval, "interval");
  read.Scalar(circleRadius, "circleRadius");
  read.Vector(circleVelocity, "circleVelocity");
  read.Scalar(timerPeriod, "timerPeriod");
  read.Scalar(lifeTime, "lifeTime");
  read.Vector(moveVelocity, "moveVelocity");
  read.Scalar(rotationVelocity, "rotationVelocity");
  read.Scalar(weight, "weight");
  read.Scalar(volume, "volume");
  read.Scalar(rubbing, "rubbing");
  read.Scalar(angle, "angle");
  read.Scalars(size, "size");
  read.Colours(color, "color");
  read.Scalars(animationSpeed, "animationSpeed");
  read.Scalar(randomDirectionPeriod, "randomDirectionPeriod");
  read.Scalar(randomDirectionIntensity, "randomDirectionIntensity");
  read.Scalar(lifeTimeVar, "lifeTimeVar");
  read.Vector(positionVar, "positionVar");
  read.Vector(moveVelocityVar, "moveVelocityVar");
  read.Scalar(rotationVelocityVar, "rotationVelocityVar");
  read.Colour(colorVar, "colorVar");
  read.Scalar(randomDirectionPeriodVar, "randomDirectionPeriodVar");
  read.Scalar(randomDirectionIntensityVar, "randomDirectionIntensityVar");
}

// The index stores positions in types_, not pointers. They stay right as long as types are only
// appended, as New does; removing or reordering entries would require rebuilding the index.
ParticleSourceType* ParticleSourceTypeBank::Find(const ParticleSourceKey& key) const {
  const auto found = index_.find(key);
  return found == index_.end() ? nullptr : types_[found->second].Get();
}

ParticleSourceType* ParticleSourceTypeBank::New(const ParticleSourceKey& key) {
  // Looks again although FindOrNew has just done so, because a direct call with a known key must
  // return the existing type and not add a second one.
  if (ParticleSourceType* const present = Find(key)) return present;
  types_.emplace_back(new ParticleSourceType(key));
  // Has to follow the append, since the position is taken from the new size: the first type gives
  // size 1 and position 0.
  index_.emplace(key, types_.size() - 1);
  return types_.back().Get();
}

ParticleSourceType* ParticleSourceTypeBank::FindOrNew(const ParticleSourceKey& key) {
  if (ParticleSourceType* const found = Find(key)) return found;
  return New(key);
}

ParticleSourceTypeBank& TheParticleSourceTypeBank() {
  // Created on first use and never deleted, so pointers and references into the bank are not cut
  // off by the destruction of static objects at exit.
  static ParticleSourceTypeBank* const bank = new ParticleSourceTypeBank();
  return *bank;
}
