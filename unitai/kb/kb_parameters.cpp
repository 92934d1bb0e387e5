/*
 * Turns menu texts and script values into the written and spoken form of amounts, times, sides,
 * entities and places. KBMessageTemplateExt picks the parameter class from an argument's
 * configured type, and the phrases are read from configuration when the parameter is built.
 * Amounts, times and places walk their phrases in configuration order and take the first whose
 * name, read as a limit, admits the value, so the order of the classes decides the result. Day
 * time and side conversions come through the installed KBGameValues, whose callbacks are checked
 * for null before use. A conversion that returns false may already have written part of the
 * argument.
 */
#include "unitai/kb/kb_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "core/random/integer_hash.h"
#include "missions/locations/world_locations.h"
#include "missions/records/location.h"
#include "exprscript/game_type.h"

namespace kb_parameters {
namespace {

// The one set of callbacks is shared by the whole program and built on first use, so it does not
// depend on the order of static initialisation.
KBGameValues& Installed() {
  static KBGameValues values;
  return values;
}

// The caller sets the name. The value is kept as given, so the message holds the exact number or
// array and not the limit of the phrase that matched.
bool SetFromPhrase(KBArgument& argument, const KBPhrase& phrase, const GameValue& value) {
  argument.value = value;
  argument.text = phrase.text;
  argument.speech = phrase.speech;
  return true;
}

bool FromPhraseName(KBArgument& argument, const std::vector<KBPhrase>& phrases, const RString& text) {
  for (const KBPhrase& phrase : phrases) {
    // Here the phrase name is a key and not a limit: the text "5" finds the class "5", while "3"
    // finds nothing unless a class has that name. The value becomes the text itself, as a string.
    if (KBSameName(phrase.name, text.CStr())) return SetFromPhrase(argument, phrase, GameValue(text));
  }
  return false;
}

// A name that does not start with a number reads as 0.
float NumberOfName(const char* name) { return static_cast<float>(std::atof(name)); }

}  // namespace
}  // namespace kb_parameters

KBGameValues InstallKBGameValues(const KBGameValues& values) {
  // Copied before the overwrite, so the caller can install the returned set again to restore the
  // earlier state.
  const KBGameValues previous = kb_parameters::Installed();
  kb_parameters::Installed() = values;
  return previous;
}

const KBGameValues& TheKBGameValues() { return kb_parameters::Installed(); }

// The position in the list is the side's number, which also indexes the texts and speech of
// KBParameterSide, so reordering the names would change what each number means.
int32_t KBSideFromName(const char* name) {
  static const char* const kNames[] = {"EAST", "WEST", "GUER", "CIV"};
  for (int32_t i = 0; i < 4; ++i) {
    if (strcasecmp(name, kNames[i]) == 0) return i;
  }
  return -1;
}

std::vector<KBPhrase> KBPhrasesOf(const ParamEntryPtr& owner) {
  std::vector<KBPhrase> phrases;
  for (int i = 0; i < owner->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = owner->GetEntryByIndex(i);
    if (!entry->IsClass()) continue;
    // The phrases keep their configuration order, which the limit searches rely on: a wide limit
    // placed before a narrow one would hide it.
    phrases.push_back(KBPhrase{entry->GetName(), entry->GetEntry("text")->GetValueString(),
                               KBStringsOf(entry->GetEntry("speech"))});
  }
  return phrases;
}

bool KBParameterAmount::ArgumentFromText(KBArgument& argument, const RString& text) const {
  argument.name = Name();
  return kb_parameters::FromPhraseName(argument, phrases_, text);
}

bool KBParameterAmount::ArgumentFromValue(KBArgument& argument, const GameValue& value) const {
  argument.name = Name();
  if (value.GetType() != GameScalar) return false;
  const float amount = value.GetScalar();
  for (const KBPhrase& phrase : phrases_) {
    const char* const name = phrase.name.CStr();
    // A name starting with "N" has no limit and takes whatever reaches it, so it belongs last.
    // With phrases "1", "5" and "N", an amount of 3 fails 1 and takes "5", while 9 takes "N".
    // Without an "N" phrase, an amount above every limit is refused.
    if (name[0] == 'N' || amount <= kb_parameters::NumberOfName(name)) {
      return kb_parameters::SetFromPhrase(argument, phrase, value);
    }
  }
  return false;
}

bool KBParameterTime::ArgumentFromText(KBArgument& argument, const RString& text) const {
  argument.name = Name();
  return kb_parameters::FromPhraseName(argument, phrases_, text);
}

bool KBParameterTime::ArgumentFromValue(KBArgument& argument, const GameValue& value) const {
  argument.name = Name();
  if (value.GetType() != GameArray || value.GetArray().Size() != 2) return false;
  const float t = value.GetArray()[1].GetScalar();
  const KBGameValues& game = TheKBGameValues();
  const float dayFraction = game.dayFraction != nullptr ? game.dayFraction() : 0.0f;
  // The factor is one over 86400, which turns seconds into days. Adding a half before rounding to
  // nearest in effect rounds up, so the count steps where t passes the day fraction: at 0.5, t =
  // 3600 gives 0.04 and day 0, while t = 50000 gives 0.58 and day 1.
  const float days = std::nearbyint(t * 1.1574074e-5f - dayFraction + 0.5f);
  for (const KBPhrase& phrase : phrases_) {
    const char* const name = phrase.name.CStr();
    bool matches = false;
    if (name[0] == 'N') {
      matches = true;
    } else if (name[0] == 'D') {
      // "D" phrases limit the day count and plain numbers limit the seconds. Both kinds share one
      // list, so "3600" before "D0" takes the last hour first and leaves the rest of day 0 to
      // "D0".
      matches = days <= kb_parameters::NumberOfName(name + 1);
    } else {
      matches = t <= kb_parameters::NumberOfName(name);
    }
    if (matches) return kb_parameters::SetFromPhrase(argument, phrase, value);
  }
  return false;
}

KBParameterSide::KBParameterSide(RString name, const ParamEntryPtr& config) : KBParameter(std::move(name)) {
  for (int i = 0; i < config->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = config->GetEntryByIndex(i);
    // Entries that are not classes, and classes not named after a side, are skipped. A side
    // without a class keeps an empty text and no speech, yet still converts.
    const int32_t side = entry->IsClass() ? KBSideFromName(entry->GetName().CStr()) : -1;
    if (side < 0) continue;
    texts_[side] = entry->GetEntry("text")->GetValueString();
    speech_[side] = KBStringsOf(entry->GetEntry("speech"));
  }
}

bool KBParameterSide::FromNumber(KBArgument& argument, int32_t side, const GameValue& value) const {
  // Guards the arrays, since the number may come from the installed callback.
  if (side < 0 || side > 3) return false;
  argument.value = value;
  argument.text = texts_[side];
  argument.speech = speech_[side];
  return true;
}

bool KBParameterSide::ArgumentFromText(KBArgument& argument, const RString& text) const {
  argument.name = Name();
  const int32_t side = KBSideFromName(text.CStr());
  if (side < 0) return false;
  const KBGameValues& game = TheKBGameValues();
  // Without the callback the choice still succeeds, with its text and speech but an empty value.
  return FromNumber(argument, side, game.sideValue != nullptr ? game.sideValue(side) : GameValue());
}

bool KBParameterSide::ArgumentFromValue(KBArgument& argument, const GameValue& value) const {
  argument.name = Name();
  const KBGameValues& game = TheKBGameValues();
  int32_t side = -1;
  // A script value can be read as a side only through the callback, so without one every value is
  // refused.
  if (game.sideNumber == nullptr || !game.sideNumber(value, side)) return false;
  return FromNumber(argument, side, value);
}

KBParameterEntity::KBParameterEntity(RString name, const ParamEntryPtr& config) : KBParameter(std::move(name)) {
  textQueried_[0] = config->GetEntry("textQueriedSingular")->GetValueString();
  speechQueried_[0] = KBStringsOf(config->GetEntry("speechQueriedSingular"));
  textQueried_[1] = config->GetEntry("textQueriedPlural")->GetValueString();
  speechQueried_[1] = KBStringsOf(config->GetEntry("speechQueriedPlural"));
  variant_ = config->GetEntry("variant")->GetValueString();
}

bool KBParameterEntity::ArgumentFromText(KBArgument& argument, const RString& text) const {
  argument.name = Name();
  if (text.IsEmpty()) return false;
  // The value keeps the whole text, including a leading "*", so converting it again gives the same
  // number and type.
  argument.value = GameValue(text);
  // A leading "*" asks for the plural and the rest is the type name, or "$" for the queried form:
  // "*$" takes the plural queried text at index 1, "$" the singular at index 0.
  const bool plural = text.CStr()[0] == '*';
  const char* const rest = text.CStr() + (plural ? 1 : 0);
  const int number = plural ? 1 : 0;
  if (strcmp(rest, "$") == 0) {
    argument.text = textQueried_[number];
    argument.speech = speechQueried_[number];
    return true;
  }
  // The cast gives null both for no type and for a type of another class, so either one is
  // refused.
  const auto* const type = dynamic_cast<const EntityAIType*>(GVehicleTypeBank().New(rest));
  if (type == nullptr) return false;
  const EntityAITypeTexts& texts = type->Texts();
  argument.text = plural ? texts.textPlural : texts.textSingular;
  // A negative index means the type has no speech for this variant, and its ordinary speech is
  // used. The written text does not depend on the variant.
  const int32_t variant = type->FindSpeechVariant(variant_.CStr());
  const AutoArray<RString>& speech =
      variant >= 0 ? (plural ? texts.speechVariants[static_cast<size_t>(variant)].plural
                             : texts.speechVariants[static_cast<size_t>(variant)].singular)
                   : (plural ? texts.speechPlural : texts.speechSingular);
  argument.speech.assign(speech.begin(), speech.end());
  return true;
}

bool KBParameterEntity::ArgumentFromValue(KBArgument& argument, const GameValue& value) const {
  // A value that is not a string becomes an empty text, which ArgumentFromText refuses.
  return ArgumentFromText(argument, value.GetType() == GameString ? value.GetString() : RString());
}

KBParameterPlace::KBParameterPlace(RString name, const ParamEntryPtr& config) : KBParameter(std::move(name)) {
  phrases_ = KBPhrasesOf(config->GetEntry("Phrases"));
  phrasesSpecial_ = KBPhrasesOf(config->GetEntry("PhrasesSpecial"));
  const ParamEntryPtr directions = config->GetEntry("Directions");
  for (int i = 0; i < directions->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = directions->GetEntryByIndex(i);
    if (!entry->IsClass()) continue;
    // A direction class is named by its angle in degrees, and the factor converts that to radians:
    // "90" becomes about 1.571.
    const float angle = static_cast<float>(std::atof(entry->GetName().CStr()) * 0.017453293005625408);
    directions_.push_back(Direction{angle, entry->GetEntry("text")->GetValueString(), KBStringsOf(entry->GetEntry("speech"))});
  }
  textThis_ = config->GetEntry("textThis")->GetValueString();
  speechThis_ = KBStringsOf(config->GetEntry("speechThis"));
  textQueried_ = config->GetEntry("textQueried")->GetValueString();
  speechQueried_ = KBStringsOf(config->GetEntry("speechQueried"));
  variant_ = config->GetEntry("variant")->GetValueString();
}

void KBParameterPlace::ListValues(std::vector<RString>& values) const {
  struct Ranked {
    float importance;
    float tie;
    RString text;
  };
  std::vector<Ranked> ranked;
  for (const Ref<Location>& location : TheWorldLocations().Items()) {
    // A location with no speech could not be spoken, so it is not offered; ArgumentFromText skips
    // the same ones.
    if (location->speech.empty()) continue;
    const Vector3 position = location->GetPosition();
    // The tie value is seeded from the position rounded to whole units, so it does not depend on
    // where the location stands in the list.
    const int32_t seed = HashMix3(static_cast<int32_t>(std::nearbyint(position.x)),
                                  static_cast<int32_t>(std::nearbyint(position.z)), 0);
    ranked.push_back(Ranked{location->importance, RandomFromSeed(seed), location->text});
  }
  // Most important first, then the higher tie value; locations equal in both keep their world
  // order.
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return a.importance != b.importance ? a.importance > b.importance : a.tie > b.tie;
  });
  for (const Ranked& entry : ranked) values.push_back(entry.text);
}

bool KBParameterPlace::ArgumentFromText(KBArgument& argument, const RString& text) const {
  argument.name = Name();
  for (const Ref<Location>& location : TheWorldLocations().Items()) {
    // The comparison heeds case, because the text is expected exactly as ListValues offered it.
    // Where two locations share a text, the first in the world list wins.
    if (location->speech.empty() || strcmp(location->text.CStr(), text.CStr()) != 0) continue;
    const Vector3 position = location->GetPosition();
    GameArrayType xz;
    xz.Add(GameValue(position.x));
    xz.Add(GameValue(position.z));
    argument.value = GameValue(std::move(xz));
    argument.text = text;
    return true;
  }
  return false;
}

const KBParameterPlace::Direction* KBParameterPlace::NearestDirection(float angle) const {
  const Direction* nearest = nullptr;
  float best = 0.0f;
  for (const Direction& direction : directions_) {
    // The remainder wraps the difference into half a turn either way, so 350 and 0 degrees are 10
    // apart and not 350. On a tie the earlier direction stays.
    const float difference = std::fabs(std::remainder(angle - direction.angle, 6.2831855f));
    if (nearest == nullptr || difference < best) {
      nearest = &direction;
      best = difference;
    }
  }
  return nearest;
}

bool KBParameterPlace::ArgumentFromValue(KBArgument& argument, const GameValue& value) const {
  argument.name = Name();
  if (value.GetType() != GameArray || value.GetArray().Size() != 3) return false;
  const GameArrayType& items = value.GetArray();
  // The expected form is [[x, z], radius, marker]. The position may have further elements, which
  // are ignored, and a marker that is not a string counts as empty.
  if (items[0].GetType() != GameArray || items[0].GetArray().Size() < 2 || items[1].GetType() != GameScalar) return false;
  const GameArrayType& position = items[0].GetArray();
  if (position[0].GetType() != GameScalar || position[1].GetType() != GameScalar) return false;
  const float radius = items[1].GetScalar();
  const RString marker = items[2].GetType() == GameString ? items[2].GetString() : RString();
  float offsetX = position[0].GetScalar();
  float offsetZ = position[1].GetScalar();
  // Phrases refer to this argument as "%PLACE", and to the one added further down as "%DIRECTION".
  KBArgument place{RString("PLACE"), GameValue(), RString(), {}};
  // The "." and "$" markers use the special phrases and no location. The position is then itself
  // the offset, so its length is the distance measured below.
  const std::vector<KBPhrase>* phrases = &phrasesSpecial_;
  if (marker == ".") {
    place.text = textThis_;
    place.speech = speechThis_;
  } else if (marker == "$") {
    place.text = textQueried_;
    place.speech = speechQueried_;
  } else {
    const Location* nearest = nullptr;
    float best = 0.0f;
    for (const Ref<Location>& location : TheWorldLocations().Items()) {
      const Vector3 at = location->GetPosition();
      // Squared distances order the same way as real ones, so no root is needed here.
      const float d = (at.x - offsetX) * (at.x - offsetX) + (at.z - offsetZ) * (at.z - offsetZ);
      if (nearest == nullptr || d < best) {
        nearest = location.Get();
        best = d;
      }
    }
    if (nearest == nullptr) return false;
    const Vector3 at = nearest->GetPosition();
    // The offsets change meaning here, from the position given to the gap between it and the
    // location, which the distance and angle below are taken from.
    offsetX = at.x - offsetX;
    offsetZ = at.z - offsetZ;
    place.text = nearest->text;
    place.speech = nearest->speech;
    for (const LocationSpeechVariant& variant : nearest->speechVariants) {
      // The location's ordinary speech stays unless a variant matches; if several match, the last
      // one wins.
      if (KBSameName(variant.name, variant_.CStr())) place.speech = variant.speech;
    }
    phrases = &phrases_;
  }
  const float distance = std::sqrt(offsetX * offsetX + offsetZ * offsetZ);
  // A distance equal to the radius already counts as far.
  const bool far = !(distance < radius);
  for (const KBPhrase& phrase : *phrases) {
    const char* name = phrase.name.CStr();
    const bool needsDirection = name[0] == 'D';
    if (needsDirection) {
      // Within the radius a direction would say little, so "D" phrases are passed over. With
      // radius 50 and phrases "100", "D500" and "N", a distance of 30 takes "100", 300 takes
      // "D500" and 900 takes "N".
      if (!far) continue;
      ++name;
    }
    // The "D" has been stripped by now, so "DN" means a direction with no upper limit.
    if (name[0] != 'N' && distance > kb_parameters::NumberOfName(name)) continue;
    std::vector<KBArgument> arguments{place};
    if (needsDirection) {
      // With x as the first argument the angle is 0 along +z and a quarter turn along +x, and the
      // configured angles are compared on that scale. With no directions configured, "%DIRECTION"
      // is filled with nothing.
      if (const Direction* const direction = NearestDirection(std::atan2(offsetX, offsetZ))) {
        arguments.push_back(KBArgument{RString("DIRECTION"), GameValue(), direction->text, direction->speech});
      }
    }
    argument.value = value;
    argument.text = FormatKBText(phrase.text.CStr(), arguments, KBArgumentOwnText);
    argument.speech = ExpandKBSpeech(phrase.speech, arguments);
    return true;
  }
  return false;
}

Ref<KBParameter> KBMessageTemplateExt::CreateParameter(const ParamEntryPtr& argument,
                                                       const ParamEntryPtr& topicArguments) const {
  const RString type = argument->GetEntry("type")->GetValueString();
  const bool amount = KBSameName(type, "amount");
  const bool time = KBSameName(type, "time");
  const bool side = KBSameName(type, "side");
  const bool entity = KBSameName(type, "entity");
  const bool place = KBSameName(type, "place");
  // Other types go to the base class before "config" is read, so a "simple" argument needs no such
  // entry.
  if (!amount && !time && !side && !entity && !place) return KBMessageTemplate::CreateParameter(argument, topicArguments);
  // The argument's "config" entry names a class inside the topic's arguments, so several arguments
  // can share one set of phrases.
  const ParamEntryPtr config = topicArguments->GetEntry(argument->GetEntry("config")->GetValueString().CStr());
  if (entity) return Ref<KBParameter>(new KBParameterEntity(argument->GetName(), config));
  if (place) return Ref<KBParameter>(new KBParameterPlace(argument->GetName(), config));
  if (amount) return Ref<KBParameter>(new KBParameterAmount(argument->GetName(), KBPhrasesOf(config)));
  if (time) return Ref<KBParameter>(new KBParameterTime(argument->GetName(), KBPhrasesOf(config)));
  return Ref<KBParameter>(new KBParameterSide(argument->GetName(), config));
}
