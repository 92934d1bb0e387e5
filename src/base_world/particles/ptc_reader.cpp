/*
 * Turns the bytes of a particle effect into a tree of property containers. The entry point checks
 * the size, peeks at the first bytes to choose a form and rewinds, so each reader starts at the
 * effect's beginning. The container form builds its objects through a callback given to the text
 * loader. The keyword form is a line-driven state machine: a statement changes the effect or the
 * current emitter, while a curve header makes the lines after it points until the announced number
 * is reached. Finished curves are copied into the emitter's key arrays, the colour channels first
 * being merged into one.
 */
#include "src/base_world/particles/ptc_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/base_world/particles/particle_curves.h"
#include "src/base_world/particles/particle_seams.h"
#include "src/base_world/particles/particle_system.h"
#include "src/system/containers/container_text.h"
#include "src/system/containers/property_set.h"
#include "src/system/cparser.h"
#include "src/system/engine_log.h"
#include "src/system/local_string.h"
#include "src/system/log_print.h"

namespace zrn {
namespace ptc_reader {

constexpr char kCurrentFormMark[] = "EffectDef";
// The literal takes 10 bytes with its closing zero, so the length is 9; the zero must stay out
// because no file has it after the mark.
constexpr uint32_t kMarkLength = sizeof kCurrentFormMark - 1;

// Refuses every #include: a mod's effect names no other file.
bool NoIncludes(const char*) {
  return false;
}

// 2 and 3 are the positions of the format and of its first argument; they must move with the
// parameters if one is inserted before them.
void ReportToLog(const char* fileName, const char* format, ...) VORN_PRINTF(2, 3);
void ReportToLog(const char* fileName, const char* format, ...) {
  // A longer message is cut at 511 characters, since vsnprintf bounds the write and still ends the
  // text with a zero.
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  EngineLog(kLogError, kParticleLogChannel, "%s: error: %s", fileName, message);
}

// The current form: container text whose objects are made of the particle
// system's classes.
ContainerPtr ReadContainerForm(ParticleSystem& system, CInputStream& stream, const char* fileName,
                               CParseErrorHandler* errors) {
  ContainerPtr root;
  // Counts the emitters asked for, including those turned down, across the whole parse and at
  // whatever depth they stand.
  uint32_t emitors = 0;
  bool tooMany = false;
  ContainerSerializeInputAdapter loader(
      [&](uint32_t depth, const char* name, const char* className,
          const ResourceName&) -> BaseContainer* {
        const ReflectedClass* const reflected = system.FindClass(className != nullptr ? className : "");
        // Null tells the loader that no container is made, so text naming a class the system
        // doesn't know adds nothing to the tree.
        if (reflected == nullptr) return nullptr;
        // The class test comes first so that other objects don't count. With the limit of 1,024,
        // the 1,024th emitter is still made and the 1,025th gets null.
        if (reflected == &system.EmitorClass() && ++emitors > kMaxParticleFileEmitors) {
          // One message is enough: a file with 5,000 emitters would otherwise write 3,976 lines to
          // the log.
          if (!tooMany)
            ReportToLog(fileName, "more than %u emitters; the rest are left out",
                        kMaxParticleFileEmitors);
          tooMany = true;
          return nullptr;
        }
        auto* const made = new PropertySet(reflected, name != nullptr ? name : "");
        // Only the first object at depth 0 becomes the root; a later one at that depth is still
        // handed to the loader but doesn't replace it. The root takes a reference of its own,
        // apart from the one the returned pointer carries.
        if (depth == 0 && root == nullptr) {
          made->AddRef();
          root.reset(made);
        }
        return made;
      });
  loader.SetErrorHandler(errors);
  BaseContainer::ParseText(loader, stream, fileName);
  // The root may be of any class the system knows, an emitter for instance; only an effect counts
  // as a result, so anything else is released and the caller gets null.
  if (root != nullptr && root->Class() != &system.EffectClass()) root.reset();
  return root;
}

// Curve slots of the keyword form.
enum Slot : int32_t {
  kSlotStretch = 0,
  kSlotColorR, kSlotColorG, kSlotColorB, kSlotAlpha,
  kSlotColorRMast, kSlotColorGMast, kSlotColorBMast, kSlotAlphaMast,
  kSlotSize, kSlotSizeMast, kSlotRotationSpeed, kSlotRotationSpeedMast, kSlotBRateMast,
  kSlotCount
};

struct CurveKeyword {
  const char* keyword;
  Slot slot;
};

// Two keywords may share a slot, as the stretch pair does; the later curve then replaces the
// points of the earlier one. Statements refer to rows by position, which is worked out at run
// time, so rows can be added or moved freely.
constexpr CurveKeyword kCurveKeywords[] = {
    {"Stretch", kSlotStretch},
    {"StretchMast", kSlotStretch},
    {"ColorR", kSlotColorR},
    {"ColorG", kSlotColorG},
    {"ColorB", kSlotColorB},
    {"Alpha", kSlotAlpha},
    {"ColorRMast", kSlotColorRMast},
    {"ColorGMast", kSlotColorGMast},
    {"ColorBMast", kSlotColorBMast},
    {"AlphaMast", kSlotAlphaMast},
    {"Size", kSlotSize},
    {"SizeMast", kSlotSizeMast},
    {"RotationSpeed", kSlotRotationSpeed},
    {"RotationSpeedMast", kSlotRotationSpeedMast},
    {"BRateMast", kSlotBRateMast},
};

using P = EmitorProperty;

// The scalar property a completed slot feeds; kCount for none.
EmitorProperty ScalarProperty(int32_t slot) {
  switch (slot) {
    case kSlotAlpha: return P::kAlpha;
    case kSlotAlphaMast: return P::kAlphaMast;
    case kSlotSize: return P::kSize;
    case kSlotSizeMast: return P::kSizeMast;
    case kSlotRotationSpeed: return P::kRotationSpeed;
    case kSlotRotationSpeedMast: return P::kRotationSpeedMast;
    case kSlotBRateMast: return P::kBRateMast;
    default: return P::kCount;
  }
}

// The kind chooses both the conversion and the type with which ReadValue asks for the property's
// storage, so it must agree with the type the property is declared with. The By32 and swapped
// kinds divide by 32: a written 64 is stored as 2.
enum class ValueKind { kFloat, kFloatBy32, kInt, kBool, kVector, kVectorSwapped };

struct ValueKeyword {
  const char* keyword;
  EmitorProperty property;
  ValueKind kind;
};

constexpr ValueKeyword kValueKeywords[] = {
    {"ShapeSize", P::kShapeSize, ValueKind::kVectorSwapped},
    {"Offset", P::kOffset, ValueKind::kVectorSwapped},
    {"ConeAngle", P::kConeAngle, ValueKind::kVector},
    {"Angles", P::kAngles, ValueKind::kVector},
    {"Velocity", P::kVelocity, ValueKind::kFloatBy32},
    {"VelocityRND", P::kVelocityRnd, ValueKind::kFloatBy32},
    {"SizeMultiplier", P::kSizeMultiplier, ValueKind::kFloatBy32},
    {"StretchMultiplier", P::kStretchMultiplier, ValueKind::kFloatBy32},
    {"RotMultiplier", P::kRotMultiplier, ValueKind::kFloat},
    {"AirResistance", P::kAirResistance, ValueKind::kFloat},
    {"AirResistanceRND", P::kAirResistanceRnd, ValueKind::kFloat},
    {"GravityMultiply", P::kGravityMultiply, ValueKind::kFloat},
    {"GravityMultiplyRND", P::kGravityMultiplyRnd, ValueKind::kFloat},
    {"BirthRate", P::kBirthRate, ValueKind::kFloat},
    {"BirthRateRND", P::kBirthRateRnd, ValueKind::kFloat},
    {"BirthRateVel", P::kBirthRateVel, ValueKind::kFloat},
    {"LifeTime", P::kLifeTime, ValueKind::kFloat},
    {"LifeTimeRND", P::kLifeTimeRnd, ValueKind::kFloat},
    {"Spring", P::kSpring, ValueKind::kFloat},
    {"Restitution", P::kRestitution, ValueKind::kFloat},
    {"LifetimeShortening", P::kLifetimeShortening, ValueKind::kFloat},
    {"EffectTime", P::kEffectTime, ValueKind::kFloat},
    {"AnimFPS", P::kAnimFps, ValueKind::kFloat},
    {"MaxNum", P::kMaxNum, ValueKind::kInt},
    {"LOD", P::kLod, ValueKind::kInt},
    {"RandomRotDir", P::kRandomRotDir, ValueKind::kBool},
    {"PointSprites", P::kPointSprites, ValueKind::kBool},
    {"LifetimeByAnim", P::kLifetimeByAnim, ValueKind::kBool},
    {"RandomAngle", P::kRandomAngle, ValueKind::kBool},
    {"AnimOnce", P::kAnimOnce, ValueKind::kBool},
    {"VelAngle", P::kVelAngle, ValueKind::kBool},
    {"Repeat", P::kRepeat, ValueKind::kBool},
    {"Sort", P::kSort, ValueKind::kBool},
    {"Wind", P::kWind, ValueKind::kBool},
    {"RandFrame", P::kRandomFrame, ValueKind::kBool},
};

// These get statements of their own that do nothing; their values are neither read nor checked.
constexpr const char* kIgnoredKeywords[] = {"Fluid",      "TilesX",        "TilesY",
                                            "Lighting",   "KillOldest",    "KillShapeType",
                                            "KillShapeSize"};

// What a statement's keyword asks for.
struct Statement {
  enum Kind { kVelAffection, kEmitorDef, kShader, kShapeType, kCollisions, kValue, kIgnored, kCurve };
  std::string name;  // lower case
  Kind kind;
  int32_t detail;  // the value keyword's or the curve keyword's position in its table
};

// Every keyword once, sorted by its lower-case name: a line's keyword is
// found by halving instead of a comparison with each.
const std::vector<Statement>& Statements() {
  // Built at the first call and never changed afterwards, so the pointers FindStatement gives out
  // stay valid.
  static const std::vector<Statement> statements = [] {
    std::vector<Statement> all;
    const auto add = [&](const char* name, Statement::Kind kind, int32_t detail) {
      std::string lower(name);
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which a plain char above 127 can be.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      all.push_back(Statement{lower, kind, detail});
    };
    add("VelAffection", Statement::kVelAffection, 0);
    add("EmitorDef", Statement::kEmitorDef, 0);
    add("Shader", Statement::kShader, 0);
    add("ShapeType", Statement::kShapeType, 0);
    add("Collisions", Statement::kCollisions, 0);
    for (size_t i = 0; i < std::size(kValueKeywords); ++i)
      add(kValueKeywords[i].keyword, Statement::kValue, static_cast<int32_t>(i));
    for (const char* ignored : kIgnoredKeywords) add(ignored, Statement::kIgnored, 0);
    for (size_t i = 0; i < std::size(kCurveKeywords); ++i)
      add(kCurveKeywords[i].keyword, Statement::kCurve, static_cast<int32_t>(i));
    // The order must be the one FindStatement searches by: plain comparison of the lower-case
    // names.
    std::sort(all.begin(), all.end(),
              [](const Statement& a, const Statement& b) { return a.name < b.name; });
    return all;
  }();
  return statements;
}

// The statement of the keyword, ignoring case; null for none.
const Statement* FindStatement(const char* keyword) {
  char lower[32];
  size_t length = 0;
  for (; keyword[length] != 0; ++length) {
    // Up to 31 characters fit. The longest keywords in the tables have 18, so a new one beyond 31
    // would need a larger buffer to be found at all.
    if (length + 1 == sizeof lower) return nullptr;  // longer than every keyword
    lower[length] = static_cast<char>(std::tolower(static_cast<unsigned char>(keyword[length])));
  }
  const std::string_view key(lower, length);
  const std::vector<Statement>& statements = Statements();
  const auto found = std::lower_bound(
      statements.begin(), statements.end(), key,
      [](const Statement& statement, std::string_view name) { return statement.name < name; });
  // lower_bound gives the first name not below the key, which may be a different one: "velo" lands
  // on "velocity". The equality test turns such a near miss, and an empty keyword, into null.
  return found != statements.end() && found->name == key ? &*found : nullptr;
}

// The older form's reader: one statement a line, curves as point lists.
class KeywordReader {
 public:
  KeywordReader(ParticleSystem& system, CParser& parser) : system_(system), parser_(parser) {}

  // Works once per reader, because the effect is moved out at the end. The parser must already
  // stand on the first line, since a line is read before the first advance. A failure stops the
  // loop but keeps the effect; only a refusal drops it.
  ContainerPtr Read() {
    effect_.reset(new PropertySet(&system_.EffectClass()));
    do {
      ReadLine();
    } while (success_ && parser_.NextLine(false));
    if (refused_) effect_.reset();
    return std::move(effect_);
  }

 private:
  void ReadLine() {
    // Inside a curve the line is a point whatever it begins with, so a statement there fails as a
    // missing number instead of being looked up.
    if (expected_ > 0) {
      ReadPoint();
      return;
    }
    const CParserToken* token = parser_.Token();
    // A line without a token changes nothing, and reading goes on with the next.
    if (token == nullptr) return;
    // A leading "$" is optional: the keyword is then the token after it, and a "$" alone on its
    // line is skipped.
    if (std::strcmp(token->text, "$") == 0) {
      if (!parser_.NextToken(false)) return;
      token = parser_.Token();
    }
    const Statement* const statement = FindStatement(token->text);
    // This and EmitorDef are handled before the emitter test because they act on the effect itself
    // and may come before the first emitter.
    if (statement != nullptr && statement->kind == Statement::kVelAffection) {
      float value = 0;
      if (ReadFloat(value))
        *effect_->GetRef<kPropertyFloat>(system_.EffectClass().Index(EffectProperty::kVelAffect)) =
            value;
      return;
    }
    if (statement != nullptr && statement->kind == Statement::kEmitorDef) {
      NewEmitor();
      return;
    }
    // This test precedes the one for unknown keywords, so before the first emitter even an unknown
    // or ignored keyword is an error that ends the reading; after it, the same line is passed
    // over.
    if (emitor_ == nullptr) {
      ParserError(parser_, "Out of sequence");
      success_ = false;
      return;
    }
    if (statement == nullptr) return;  // an unknown statement is ignored
    switch (statement->kind) {
      case Statement::kShader:
        ReadShader();
        return;
      case Statement::kShapeType: {
        int32_t value = 0;
        if (!ReadInt(value)) return;
        // Every number other than 0, 1 and 2, negatives included, gives the ellipse.
        const int32_t shape = value == 0   ? kShapePoint
                              : value == 1 ? kShapeBox
                              : value == 2 ? kShapeSphere
                                           : kShapeEllipse;
        *emitor_->GetRef<kPropertyInt>(Index(P::kShapeType)) = shape;
        return;
      }
      case Statement::kCollisions: {
        bool on = false;
        // Only a true value writes; false leaves the restitution as it was. As both statements set
        // the same property, the later of Collisions and Restitution in the file wins.
        if (ReadBool(on) && on) *emitor_->GetRef<kPropertyFloat>(Index(P::kRestitution)) = 0.7f;
        return;
      }
      case Statement::kValue:
        ReadValue(kValueKeywords[statement->detail]);
        return;
      case Statement::kCurve:
        StartCurve(kCurveKeywords[statement->detail].slot);
        return;
      default:
        return;  // ignored with the rest of its line
    }
  }

  int32_t Index(EmitorProperty property) const { return system_.EmitorClass().Index(property); }

  // Makes the emitter that the following statements fill, named by the quoted string. On failure
  // the emitters already in the array stay part of the result.
  void NewEmitor() {
    if (!parser_.NextToken(true) || !parser_.ExpectType(kTokenQuotedString)) {
      success_ = false;
      return;
    }
    PropertyArray* const emitors = effect_->GetArrayRef<kPropertyObject>(
        system_.EffectClass().Index(EffectProperty::kEmitors));
    if (emitors == nullptr) {
      success_ = false;
      return;
    }
    // Checked before anything is created, so nothing has to be released when the limit is hit.
    if (emitors->count >= kMaxParticleFileEmitors) {
      ParserError(parser_, "More than %u emitters", kMaxParticleFileEmitors);
      success_ = false;
      return;
    }
    auto* const emitor = new PropertySet(&system_.EmitorClass(), parser_.Token()->text);
    // The array takes the creation's reference.
    *static_cast<const Item**>(PropertyArrayAppend(*emitors, kPropertyArray + kPropertyObject)) =
        emitor;
    // The raw pointer outlives later appends: the array may move its slots, but not the emitter
    // they point to.
    emitor_ = emitor;
  }

  void ReadShader() {
    if (!parser_.NextToken(true) || !parser_.ExpectType(kTokenQuotedString)) {
      success_ = false;
      return;
    }
    LocalString path(parser_.Token()->text);
    // Whatever extension the file gives, the name stored is that of a material with the extension
    // emat.
    path.SetExtension("emat");
    const ResourceNameRef** const block = emitor_->GetRef<kPropertyResourceName>(Index(P::kMaterial));
    // The slot owns a reference to its name, so a second Shader statement must let the first one
    // go before overwriting it.
    if (*block != nullptr) (*block)->Release();
    *block = ResourceNameRef::FromName(path.Chars());
  }

  // Stores one quoted value in the current emitter. When the text can't be read, the property
  // keeps its earlier value and the reading ends.
  void ReadValue(const ValueKeyword& value) {
    const int32_t index = Index(value.property);
    switch (value.kind) {
      case ValueKind::kFloat:
      case ValueKind::kFloatBy32: {
        float number = 0;
        if (!ReadFloat(number)) return;
        *emitor_->GetRef<kPropertyFloat>(index) =
            value.kind == ValueKind::kFloatBy32 ? number / 32 : number;
        return;
      }
      case ValueKind::kInt: {
        int32_t number = 0;
        if (ReadInt(number)) *emitor_->GetRef<kPropertyInt>(index) = number;
        return;
      }
      case ValueKind::kBool: {
        bool on = false;
        if (ReadBool(on)) *emitor_->GetRef<kPropertyBool>(index) = on ? 1 : 0;
        return;
      }
      case ValueKind::kVector:
      case ValueKind::kVectorSwapped: {
        PropertyVector3 vector{};
        if (!ReadVector(vector)) return;
        // The second and third components change places as they are scaled: 32, 64, 96 is stored
        // as 1, 3, 2. The braces build the new vector before the assignment, so no component is
        // overwritten before it is read.
        if (value.kind == ValueKind::kVectorSwapped)
          vector = {vector[0] / 32, vector[2] / 32, vector[1] / 32};
        *emitor_->GetRef<kPropertyVector3>(index) = vector;
        return;
      }
    }
  }

  // ---- curves ----

  void StartCurve(Slot slot) {
    int32_t count = 0;
    if (!ReadCount(count)) return;
    // The lists have fixed room and ReadPoint doesn't test it, so this check is what keeps the
    // writes in bounds. A count of 32 passes and 33 refuses the file.
    if (count < 0 || count > static_cast<int32_t>(PointList::kCapacity)) {
      ParserError(parser_, "A curve of %d points; a curve holds 0 to %u", count,
                  PointList::kCapacity);
      success_ = false;
      refused_ = true;
      return;
    }
    slot_ = slot;
    // The stretch slot is emptied too, so that its points never pile up
    // beyond the list's room.
    lists_[slot].count = 0;
    // From here the coming lines are points. With a count of 0 the next line is a statement again,
    // and CompleteCurve isn't called for this slot.
    expected_ = static_cast<uint32_t>(count);
  }

  void ReadPoint() {
    float time = 0;
    float value = 0;
    // The time is the line's current token, so only the value needs an advance. A bad number
    // leaves the curve unfinished, and its earlier points never reach the emitter.
    if (!ReadNumber(false, time) || !ReadNumber(true, value)) return;
    PointList& list = lists_[slot_];
    list.points[list.count++] = MakeKey(time, value);
    if (list.count == expected_) {
      // Cleared first, which returns ReadLine to statements.
      expected_ = 0;
      CompleteCurve(slot_);
    }
  }

  // Called when a slot's last point is in. Scalar curves go straight to the emitter's keys. Red
  // and green only wait in their lists: blue triggers the merge, so it has to come after both, and
  // without it no colour curve is written.
  void CompleteCurve(int32_t slot) {
    const EmitorProperty scalar = ScalarProperty(slot);
    if (scalar != P::kCount) {
      PropertyArray& keys = *emitor_->GetArrayRef<kPropertyVector2>(Index(scalar));
      for (const CurveKey2& point : lists_[slot].Points())
        *static_cast<CurveKey2*>(PropertyArrayAppend(keys, kPropertyArray + kPropertyVector2)) =
            point;
      // A curve that keeps one value needs a single key: points at times 0, 0.5 and 1 that all
      // hold 3 shrink to the first. The count test leaves empty and one-key curves alone.
      if (IsConstantCurve2(CurveKeys2(&keys)) && keys.count > 1) keys.count = 1;
      return;
    }
    if (slot == kSlotColorB) MergeColor(kSlotColorR, P::kColor);
    if (slot == kSlotColorBMast) MergeColor(kSlotColorRMast, P::kColorMast);
  }

  // The red, green and blue lists from first on become one colour curve
  // over the union of their times.
  void MergeColor(int32_t first, EmitorProperty property) {
    // Room for the worst case, three full lists without a shared time: 3 times 32 is 96.
    float times[3 * PointList::kCapacity];
    uint32_t timeCount = 0;
    for (int32_t s = first; s < first + 3; ++s) {
      for (const CurveKey2& point : lists_[s].Points()) {
        uint32_t at = 0;
        // A time already in the array is skipped; otherwise the search leaves in "at" the place
        // that keeps the array sorted. With red at 0 and 1 and green at 0 and 0.5, the 0 is
        // skipped and 0.5 goes to index 1, moving the 1 up to index 2.
        if (SortedArrayFindIndexFloat(times, timeCount, point[0], at)) continue;
        std::memmove(times + at + 1, times + at, (timeCount - at) * sizeof(float));
        times[at] = point[0];
        ++timeCount;
      }
    }
    PropertyArray& keys = *emitor_->GetArrayRef<kPropertyVector4>(Index(property));
    // Each time gives one key with all three channels, so a channel without a point there is
    // evaluated from its own list.
    for (uint32_t i = 0; i < timeCount; ++i) {
      const float t = times[i];
      *static_cast<CurveKey4*>(PropertyArrayAppend(keys, kPropertyArray + kPropertyVector4)) = {
          t, EvalPointList(lists_[first], t), EvalPointList(lists_[first + 1], t),
          EvalPointList(lists_[first + 2], t)};
    }
    if (IsConstantCurve4(CurveKeys4(&keys)) && keys.count > 1) keys.count = 1;
  }

  // ---- value readers: each clears the success flag when it fails ----

  bool Fail() {
    success_ = false;
    return false;
  }
  // The text belongs to the parser's current token, so callers convert it before advancing.
  const char* NextQuoted() {
    if (!parser_.NextToken(true) || !parser_.ExpectType(kTokenQuotedString)) return nullptr;
    return parser_.Token()->text;
  }
  bool ReadBool(bool& value) {
    const char* const text = NextQuoted();
    if (text == nullptr) return Fail();
    value = PropertyIntFromText(text) != 0;
    return true;
  }
  bool ReadFloat(float& value) {
    const char* const text = NextQuoted();
    if (text == nullptr) return Fail();
    // atof gives 0 for text that isn't a number, so a quoted word sets 0 and doesn't end the
    // reading; only a missing or unquoted value does.
    value = static_cast<float>(std::atof(text));
    return true;
  }
  bool ReadInt(int32_t& value) {
    const char* const text = NextQuoted();
    if (text == nullptr) return Fail();
    value = PropertyIntFromText(text);
    return true;
  }
  bool ReadVector(PropertyVector3& value) {
    const char* const text = NextQuoted();
    if (text == nullptr) return Fail();
    ReadPropertyFloats(text, value.data(), 3);
    return true;
  }
  // Unlike statement values, curve numbers are bare number tokens. With next false the current
  // token is used, and RequireToken covers the case that there is none.
  bool ReadNumber(bool next, float& value) {
    if ((next && !parser_.NextToken(true)) || !parser_.RequireToken() ||
        !parser_.ExpectType(kTokenNumber))
      return Fail();
    value = static_cast<float>(std::atof(parser_.Token()->text));
    return true;
  }
  bool ReadCount(int32_t& value) {
    if (!parser_.NextToken(true) || !parser_.ExpectType(kTokenNumber)) return Fail();
    value = PropertyIntFromText(parser_.Token()->text);
    return true;
  }

  ParticleSystem& system_;
  CParser& parser_;
  ContainerPtr effect_;
  PropertySet* emitor_ = nullptr;  // owned by the effect's array
  // Points by slot. A list keeps its points until its slot starts another curve, which is how red
  // and green are still there when blue completes.
  std::array<PointList, kSlotCount> lists_{};
  // Points the open curve must reach; 0 means that the next line is a statement.
  uint32_t expected_ = 0;
  // Meaningful only while expected_ is above 0.
  int32_t slot_ = 0;
  bool success_ = true;
  // Set together with a cleared success_; it turns the partial result into null.
  bool refused_ = false;
};

ContainerPtr ReadKeywordForm(ParticleSystem& system, CInputStream& stream, const char* fileName,
                             CParseErrorHandler* errors) {
  std::string text(stream.Remaining(), '\0');
  // The read may deliver less than the stream announced; the cut keeps the padding zeros away from
  // the parser.
  text.resize(stream.Read(text.data(), text.size()));
  CParser parser;
  // Set before the source is added, so that the filter is in place when the text is parsed.
  parser.SetIncludeFilter(&NoIncludes);
  parser.SetErrorHandler(errors);
  if (parser.AddSource(fileName, text.data(), static_cast<uint32_t>(text.size())) != 0)
    return nullptr;
  if (parser.LineCount() > 0) parser.SetLine(0);
  return KeywordReader(system, parser).Read();
}

}  // namespace ptc_reader

ContainerPtr ReadParticleEffectFile(ParticleSystem& system, CInputStream& stream,
                                    const char* fileName, CParseErrorHandler* errors) {
  // The name is printed with %s, which must not get null.
  if (fileName == nullptr) fileName = "";
  // Tested before any buffer is allocated for the content. A file of exactly 16 MiB passes.
  if (stream.Remaining() > kMaxParticleFileBytes) {
    ptc_reader::ReportToLog(fileName, "the file is larger than %llu bytes",
                            static_cast<unsigned long long>(kMaxParticleFileBytes));
    return nullptr;
  }
  // The effect may begin in the middle of a stream, so the rewind goes to this place and not to 0.
  const uint64_t start = stream.Tell();
  char mark[ptc_reader::kMarkLength] = {};
  const uint32_t read = stream.Read(mark, sizeof mark);
  stream.Seek(start);
  // Fewer than nine bytes can't hold the mark and count as the keyword form. The comparison is
  // exact, so a different case, "effectdef", goes there too.
  if (read == sizeof mark && std::memcmp(mark, ptc_reader::kCurrentFormMark, sizeof mark) == 0)
    return ptc_reader::ReadContainerForm(system, stream, fileName, errors);
  return ptc_reader::ReadKeywordForm(system, stream, fileName, errors);
}

}  // namespace zrn
