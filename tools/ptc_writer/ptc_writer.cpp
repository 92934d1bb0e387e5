/*
 * Builds a particle effect in memory from a line-based description, writes it in two text forms
 * and checks both by reading them back. WriteBothForms drives this: ReadDescription fills an
 * effect with its emitters, two writers turn that effect into text, and the texts go through one
 * reader for comparison. The keyword form is led by two tables that pair properties with keywords,
 * while material and colours are handled apart. Failures come back as false or nullptr with a
 * reason in the error string.
 */
#include "tools/ptc_writer/ptc_writer.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/base_world/particles/particle_curves.h"
#include "src/base_world/particles/particle_system.h"
#include "src/base_world/particles/ptc_reader.h"
#include "src/system/containers/property_set.h"
#include "src/system/cparser.h"
#include "tools/container_text/container_text_writer.h"

namespace ptc_writer {
namespace {

using zrn::BaseContainer;
using zrn::EmitorProperty;
using zrn::PropertyArray;

// Nine significant digits are enough for a float to read back as the same value; 0.1f becomes
// 0.100000001. Fewer digits could make the read-back comparison fail.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Joins the words after the first with single spaces, so the spacing of the description is not
// kept: a name followed by 0, 90 and 0 gives "0 90 0".
std::string Rest(const std::vector<std::string>& words) {
  std::string rest;
  for (size_t i = 1; i < words.size(); ++i) rest += (i > 1 ? " " : "") + words[i];
  return rest;
}

// Tries three routes in turn: a key array takes plain numbers, a value that matches one of the
// property's named choices is stored as that choice's integer, and the rest is left to
// SetFromText. False comes with a reason in why; a word that std::stof cannot convert throws
// instead, and ReadDescription catches it.
bool SetValue(zrn::PropertySet& emitor, const std::vector<std::string>& words, std::string& why) {
  const int32_t index = emitor.FindIndex(words[0]);
  if (index < 0) {
    why = "no property " + words[0];
    return false;
  }
  const zrn::BaseVariableDef& definition = *emitor.Definition(index);
  const std::string value = Rest(words);
  if (zrn::IsPropertyArrayCode(definition.Type())) {
    const int32_t code = definition.Type();
    const uint32_t components = code == zrn::kPropertyArray + zrn::kPropertyVector2 ? 2 : 4;
    std::vector<float> numbers;
    // The numbers are converted and counted before the property is touched, so a bad line appends
    // no keys. For a two-number property, 0 1 1 0 gives the keys (0, 1) and (1, 0), while three
    // numbers are refused.
    for (size_t i = 1; i < words.size(); ++i) numbers.push_back(std::stof(words[i]));
    if (numbers.empty() || numbers.size() % components != 0) {
      why = words[0] + " needs keys of " + std::to_string(components) + " numbers";
      return false;
    }
    PropertyArray& keys = *static_cast<PropertyArray*>(emitor.OwnValueRef(index));
    for (size_t i = 0; i < numbers.size(); i += components) {
      auto* const key = static_cast<float*>(zrn::PropertyArrayAppend(keys, code));
      for (uint32_t c = 0; c < components; ++c) key[c] = numbers[i + c];
    }
    return true;
  }
  int32_t choice = 0;
  // Choices come before the general text route, so a choice can be written by name in the
  // description.
  if (definition.FindChoice(value, choice)) {
    *emitor.GetRef<zrn::kPropertyInt>(index) = choice;
    return true;
  }
  emitor.SetFromText(index, value.c_str());
  return true;
}

// Both forms pass through this one call with the same name, so the reader has to tell them apart
// by their text.
zrn::ContainerPtr ReadBack(zrn::ParticleSystem& system, const std::string& text) {
  zrn::CBufferInputStream stream(text.data(), text.size());
  return zrn::ReadParticleEffectFile(system, stream, "written.ptc");
}

// What the keyword form's reader stores for a file's value.
struct Keyword {
  EmitorProperty property;
  const char* keyword;
  // The form picks the conversion that undoes what the reader does to the file's value. Where the
  // reader stores a 32nd of the number, the writer multiplies by 32. That is exact for a float
  // short of overflow or the tiniest values, so the round trip loses nothing.
  enum Form { kNumber, kBy32, kVector, kSwappedBy32, kBool, kInt, kShape } form;
};

// The row order is the order of the lines in the output. Keywords are spelt out because they need
// not match the property's name, as RandFrame shows. A property with neither a row here nor code
// in WriteEmitor is left out of the text, and it falls to the comparison in WriteBothForms to
// notice.
constexpr Keyword kKeywords[] = {
    {EmitorProperty::kShapeType, "ShapeType", Keyword::kShape},
    {EmitorProperty::kShapeSize, "ShapeSize", Keyword::kSwappedBy32},
    {EmitorProperty::kConeAngle, "ConeAngle", Keyword::kVector},
    {EmitorProperty::kLod, "LOD", Keyword::kInt},
    {EmitorProperty::kSort, "Sort", Keyword::kBool},
    {EmitorProperty::kPointSprites, "PointSprites", Keyword::kBool},
    {EmitorProperty::kOffset, "Offset", Keyword::kSwappedBy32},
    {EmitorProperty::kAngles, "Angles", Keyword::kVector},
    {EmitorProperty::kVelocity, "Velocity", Keyword::kBy32},
    {EmitorProperty::kVelocityRnd, "VelocityRND", Keyword::kBy32},
    {EmitorProperty::kAirResistance, "AirResistance", Keyword::kNumber},
    {EmitorProperty::kAirResistanceRnd, "AirResistanceRND", Keyword::kNumber},
    {EmitorProperty::kGravityMultiply, "GravityMultiply", Keyword::kNumber},
    {EmitorProperty::kGravityMultiplyRnd, "GravityMultiplyRND", Keyword::kNumber},
    {EmitorProperty::kRestitution, "Restitution", Keyword::kNumber},
    {EmitorProperty::kSpring, "Spring", Keyword::kNumber},
    {EmitorProperty::kWind, "Wind", Keyword::kBool},
    {EmitorProperty::kRandomRotDir, "RandomRotDir", Keyword::kBool},
    {EmitorProperty::kRotMultiplier, "RotMultiplier", Keyword::kNumber},
    {EmitorProperty::kSizeMultiplier, "SizeMultiplier", Keyword::kBy32},
    {EmitorProperty::kStretchMultiplier, "StretchMultiplier", Keyword::kBy32},
    {EmitorProperty::kVelAngle, "VelAngle", Keyword::kBool},
    {EmitorProperty::kRandomAngle, "RandomAngle", Keyword::kBool},
    {EmitorProperty::kAnimOnce, "AnimOnce", Keyword::kBool},
    {EmitorProperty::kRandomFrame, "RandFrame", Keyword::kBool},
    {EmitorProperty::kAnimFps, "AnimFPS", Keyword::kNumber},
    {EmitorProperty::kMaxNum, "MaxNum", Keyword::kInt},
    {EmitorProperty::kBirthRate, "BirthRate", Keyword::kNumber},
    {EmitorProperty::kBirthRateRnd, "BirthRateRND", Keyword::kNumber},
    {EmitorProperty::kBirthRateVel, "BirthRateVel", Keyword::kNumber},
    {EmitorProperty::kLifeTime, "LifeTime", Keyword::kNumber},
    {EmitorProperty::kLifeTimeRnd, "LifeTimeRND", Keyword::kNumber},
    {EmitorProperty::kLifetimeByAnim, "LifetimeByAnim", Keyword::kBool},
    {EmitorProperty::kLifetimeShortening, "LifetimeShortening", Keyword::kNumber},
    {EmitorProperty::kEffectTime, "EffectTime", Keyword::kNumber},
    {EmitorProperty::kRepeat, "Repeat", Keyword::kBool},
};

struct CurveKeyword {
  EmitorProperty property;
  const char* keyword;
};

// These properties hold keys of two numbers and are written as a count line followed by one line
// per key, so they need no form.
constexpr CurveKeyword kCurves[] = {
    {EmitorProperty::kAlpha, "Alpha"},
    {EmitorProperty::kSize, "Size"},
    {EmitorProperty::kRotationSpeed, "RotationSpeed"},
    {EmitorProperty::kAlphaMast, "AlphaMast"},
    {EmitorProperty::kRotationSpeedMast, "RotationSpeedMast"},
    {EmitorProperty::kSizeMast, "SizeMast"},
    {EmitorProperty::kBRateMast, "BRateMast"},
};

void Quoted(std::string& out, const char* keyword, const std::string& value) {
  out += keyword;
  out += " \"" + value + "\"\n";
}

// Writes the definition line first and then just the properties the emitter has itself, so unset
// ones are not turned into explicit values. It fails only on a shape without a keyword form, and
// out then keeps the lines written so far.
bool WriteEmitor(const BaseContainer& emitor, const zrn::ParticleEmitorClass& reflected,
                 std::string& out, std::string& error) {
  Quoted(out, "EmitorDef", emitor.Name());
  const auto has = [&](EmitorProperty property) {
    return emitor.HasOwnProperty(reflected.Index(property));
  };
  if (has(EmitorProperty::kMaterial))
    Quoted(out, "Shader", emitor.GetResourceName(reflected.Index(EmitorProperty::kMaterial)).Name());
  for (const Keyword& keyword : kKeywords) {
    const int32_t index = reflected.Index(keyword.property);
    if (!emitor.HasOwnProperty(index)) continue;
    switch (keyword.form) {
      case Keyword::kNumber:
        Quoted(out, keyword.keyword, Number(emitor.GetFloat(index)));
        break;
      case Keyword::kBy32:
        Quoted(out, keyword.keyword, Number(emitor.GetFloat(index) * 32));
        break;
      case Keyword::kBool:
        Quoted(out, keyword.keyword, emitor.GetBool(index) ? "1" : "0");
        break;
      case Keyword::kInt:
        Quoted(out, keyword.keyword, std::to_string(emitor.GetInt(index)));
        break;
      case Keyword::kVector: {
        const zrn::PropertyVector3 v = emitor.GetVector3(index);
        Quoted(out, keyword.keyword, Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]));
        break;
      }
      case Keyword::kSwappedBy32: {
        const zrn::PropertyVector3 v = emitor.GetVector3(index);
        // The second and third components change places as well: a stored (1, 2, 3) is written as
        // "32 96 64".
        Quoted(out, keyword.keyword,
               Number(v[0] * 32) + " " + Number(v[2] * 32) + " " + Number(v[1] * 32));
        break;
      }
      case Keyword::kShape: {
        const int32_t shape = emitor.GetInt(index);
        // The keyword form has its own shape numbers, so the stored one cannot be written as it
        // is. Other shapes stop the writing rather than being replaced by a near match.
        const char* const old = shape == zrn::kShapePoint    ? "0"
                                : shape == zrn::kShapeBox    ? "1"
                                : shape == zrn::kShapeSphere ? "2"
                                : shape == zrn::kShapeEllipse ? "3"
                                                              : nullptr;
        if (old == nullptr) {
          error = "emitter " + emitor.Name() + ": shape " + std::to_string(shape) +
                  " has no keyword form";
          return false;
        }
        Quoted(out, keyword.keyword, old);
        break;
      }
    }
  }
  for (const CurveKeyword& curve : kCurves) {
    const int32_t index = reflected.Index(curve.property);
    if (!emitor.HasOwnProperty(index)) continue;
    const std::span<const zrn::CurveKey2> keys = zrn::CurveKeys2(emitor.GetVector2Array(index));
    // The count has to equal the number of key lines that follow. Keys (0, 1) and (1, 0) under
    // Alpha give "Alpha 2", "0 1" and "1 0".
    out += std::string(curve.keyword) + " " + std::to_string(keys.size()) + "\n";
    for (const zrn::CurveKey2& key : keys) out += Number(key[0]) + " " + Number(key[1]) + "\n";
  }
  const std::pair<EmitorProperty, const char*> colours[] = {
      {EmitorProperty::kColor, ""}, {EmitorProperty::kColorMast, "Mast"}};
  for (const auto& [property, suffix] : colours) {
    const int32_t index = reflected.Index(property);
    if (!emitor.HasOwnProperty(index)) continue;
    const std::span<const zrn::CurveKey4> keys = zrn::CurveKeys4(emitor.GetVector4Array(index));
    const char* const names[] = {"ColorR", "ColorG", "ColorB"};
    // One key of four numbers is split over three curves that each repeat its first number. The
    // key (0.5, 1, 0.25, 0) gives "0.5 1" under ColorR, "0.5 0.25" under ColorG and "0.5 0" under
    // ColorB; kColorMast does the same under ColorRMast and so on.
    for (int c = 0; c < 3; ++c) {
      out += std::string(names[c]) + suffix + " " + std::to_string(keys.size()) + "\n";
      for (const zrn::CurveKey4& key : keys) out += Number(key[0]) + " " + Number(key[c + 1]) + "\n";
    }
  }
  return true;
}

}  // namespace

// Goes line by line: an effect line sets VelAffect, an emitter line starts a new emitter, and
// other lines set a property of the latest emitter. The first bad line ends the reading with
// nullptr. The effect uses classes taken from system, so system must outlive it.
zrn::ContainerPtr ReadDescription(zrn::ParticleSystem& system, std::string_view text,
                                  std::string& error) {
  zrn::ContainerPtr effect(new zrn::PropertySet(&system.EffectClass()));
  zrn::PropertySet* emitor = nullptr;
  std::istringstream lines{std::string(text)};
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    // Text from # on is dropped; without a # find returns npos and the whole line is kept. Blank
    // and comment lines are skipped but still counted, so the number in an error matches the text.
    const std::vector<std::string> words = Words(line.substr(0, line.find('#')));
    if (words.empty()) continue;
    std::string why;
    if (words[0] == "effect" && words.size() == 2) {
      effect->SetFromText(effect->FindIndex("VelAffect"), words[1].c_str());
      continue;
    }
    if (words[0] == "emitter" && words.size() == 2) {
      // The new emitter goes into the effect's array at once, still empty. emitor keeps pointing
      // at it, so the lines that follow fill it in place.
      emitor = new zrn::PropertySet(&system.EmitorClass(), words[1]);
      *static_cast<const zrn::Item**>(zrn::PropertyArrayAppend(
          *effect->GetArrayRef<zrn::kPropertyObject>(effect->FindIndex("Emitors")),
          zrn::kPropertyArray + zrn::kPropertyObject)) = emitor;
      continue;
    }
    if (emitor == nullptr) {
      why = "a value before the first emitter";
    } else if (words.size() < 2) {
      why = words[0] + " without a value";
    } else {
      try {
        if (SetValue(*emitor, words, why)) continue;
      } catch (const std::exception&) {
        why = "not a number in " + words[0];
      }
    }
    // Reached only on failure, since each line that succeeds has already continued the loop.
    error = "line " + std::to_string(number) + ": " + why;
    return nullptr;
  }
  return effect;
}

std::string WriteCurrentForm(const zrn::BaseContainer& effect) {
  std::string out;
  container_text::WriteContainer(out, effect);
  return out;
}

// The effect's class must be a ParticleEffectClass, as the cast is not checked. VelAffection is
// written whether or not the effect sets it, unlike the emitter properties. An effect without an
// emitter array gives that line alone.
bool WriteKeywordForm(const zrn::BaseContainer& effect, std::string& out, std::string& error) {
  const auto* const reflected = static_cast<const zrn::ParticleEffectClass*>(effect.Class());
  out.clear();
  Quoted(out, "VelAffection",
         Number(effect.GetFloat(reflected->Index(zrn::EffectProperty::kVelAffect))));
  const PropertyArray* const emitors =
      effect.GetArray<zrn::kPropertyObject>(reflected->Index(zrn::EffectProperty::kEmitors));
  // This system just supplies the emitter class for looking up indices, which must agree with
  // those of the class the emitters were made with.
  zrn::ParticleSystem system;
  for (uint32_t i = 0; emitors != nullptr && i < emitors->count; ++i) {
    const auto* const emitor = static_cast<const BaseContainer*>(*static_cast<const zrn::Item* const*>(
        zrn::PropertyArrayElement(*emitors, zrn::kPropertyArray + zrn::kPropertyObject, i)));
    if (emitor == nullptr) continue;
    if (!WriteEmitor(*emitor, system.EmitorClass(), out, error)) return false;
  }
  return true;
}

// The checks form a chain: the current form is compared with the described effect, then the
// keyword form with what the current form read back as. current and keywords may already hold text
// when this returns false, so the caller should use them only on true.
bool WriteBothForms(std::string_view description, std::string& current, std::string& keywords,
                    std::string& error) {
  // Declared before the containers so that it is destroyed after them, as their classes come from
  // it.
  zrn::ParticleSystem system;
  const zrn::ContainerPtr effect = ReadDescription(system, description, error);
  if (effect == nullptr) return false;
  current = WriteCurrentForm(*effect);
  if (!WriteKeywordForm(*effect, keywords, error)) return false;
  const zrn::ContainerPtr fromCurrent = ReadBack(system, current);
  const zrn::ContainerPtr fromKeywords = ReadBack(system, keywords);
  std::string difference;
  if (fromCurrent == nullptr || !container_text::SameContents(*effect, *fromCurrent, &difference)) {
    error = "the current form reads back differently: " + difference;
    return false;
  }
  if (fromKeywords == nullptr ||
      !container_text::SameContents(*fromCurrent, *fromKeywords, &difference)) {
    error = "the keyword form reads back differently: " + difference;
    return false;
  }
  return true;
}

}  // namespace ptc_writer
