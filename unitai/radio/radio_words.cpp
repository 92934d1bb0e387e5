/*
 * Turns a configured radio sentence into words to speak and text to show. SelectSentenceVariant
 * draws a variant by weight, following names from one sentence to another; BuildSentenceWords and
 * FormatSentenceText then walk its words and its text, handing each %N reference to the matching
 * parameter. A position parameter goes back through the same two functions with a protocol clause,
 * so sentence building nests. The state kept here between calls is the installed grid function;
 * camera and map locations are read afresh when a position is composed.
 */
#include "unitai/radio/radio_words.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <utility>

#include "banks/stringtable/stringtable_set.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/math/vector3.h"
#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "exprscript/game_value.h"
#include "exprscript/game_var_space.h"
#include "exprscript/simple_expression.h"
#include "missions/locations/world_locations.h"
#include "missions/records/location.h"
#include "unitai/ai_brain.h"
#include "unitai/ai_team_member.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/radio/radio_channel.h"

namespace radio_words {
namespace {

constexpr const char* kDigits[] = {"zero2", "one2", "two2",   "three2", "four2",
                                   "five2", "six2", "seven2", "eight2", "nine2"};
constexpr const char* kLetters[] = {"alpha",  "bravo",   "charlie", "delta",  "echo",    "foxtrot", "golf",
                                    "hotel",  "india",   "juliet",  "kilo",   "lima",    "mike",    "november",
                                    "oscar",  "papa",    "quebec",  "romeo",  "sierra",  "tango",   "uniform",
                                    "victor", "whiskey", "xray",    "yankee", "zulu"};
// Runs parallel to kConditionValues: a compiled expression gets both tables with one count, so an
// entry moved in one must move in the other.
constexpr const char* kConditionNames[kSentenceConditionCount] = {
    "GroupCompactness",   "DistanceToUnit", "DistanceToSender", "DistanceToGroup",
    "DistanceToLocation", "GroupCoreRadius", "UnitDistanceFactor", "InsideLocation",
    "MoveToObject",       "DistanceToRecipients", "RecipientsRadius"};
// These are constants, so a weight expression gives the same result for every message; one that is
// just GroupCoreRadius weighs 0, one that is just DistanceToUnit weighs 1.
constexpr float kConditionValues[kSentenceConditionCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f,
                                                             0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
constexpr size_t kMaxFormattedText = 2047;

// The word of a spelled character; null for none, with `silent` telling
// punctuation from an unknown character.
const char* SpelledWord(char c, bool& silent) {
  silent = false;
  const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= '0' && lower <= '9') return kDigits[lower - '0'];
  if (lower >= 'a' && lower <= 'z') return kLetters[lower - 'a'];
  // strchr also finds the terminating zero of its string, hence the extra test that keeps '\0'
  // from counting as punctuation.
  silent = std::strchr("!(),-.:;?", lower) != nullptr && lower != '\0';
  return nullptr;
}

// "%N" or "%N.M" at text[at] (the '%'); false without digits. `end` is the
// first character after the reference.
bool ParseReference(const char* text, size_t at, int32_t& index, int32_t& subtype, size_t& end) {
  size_t i = at + 1;
  if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  int64_t n = 0;
  while (std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Past seven digits the value stops growing but the digits are still consumed, so a long
    // number fits int32_t and leaves no stray digits in the text.
    if (n < 1000000) n = n * 10 + (text[i] - '0');
    ++i;
  }
  int64_t m = 1;
  // A dot counts only with a digit behind it: "%1.2" gives index 1, subtype 2, while "%3." gives
  // index 3, subtype 1 and leaves the dot as ordinary text.
  if (text[i] == '.' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
    ++i;
    m = 0;
    while (std::isdigit(static_cast<unsigned char>(text[i]))) {
      if (m < 1000000) m = m * 10 + (text[i] - '0');
      ++i;
    }
  }
  index = static_cast<int32_t>(n);
  subtype = static_cast<int32_t>(m);
  end = i;
  return true;
}

// References count from 1, so %1 is params[0]; %0 or a number past the list gives null, which both
// callers skip.
const SentenceParam* ParamAt(const SentenceParams& params, int32_t index) {
  if (index < 1 || static_cast<size_t>(index) > params.size()) return nullptr;
  return params[static_cast<size_t>(index - 1)].Get();
}

// Goes through wide characters because towupper works on whole characters, not on the bytes of a
// multibyte one. The result depends on the current C locale.
RString Upper(const std::string& text) {
  std::mbstate_t state{};
  std::wstring wide;
  const char* at = text.c_str();
  const char* const end = at + text.size();
  while (at < end) {
    wchar_t c = 0;
    const size_t used = std::mbrtowc(&c, at, static_cast<size_t>(end - at), &state);
    if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
      // Not UTF-8 in the current locale: the byte as it is.
      c = static_cast<unsigned char>(*at);
      // After a failed or incomplete sequence the conversion state can't be used further;
      // resetting it lets decoding resume at the next byte.
      state = std::mbstate_t{};
      wide.push_back(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))));
      ++at;
      continue;
    }
    if (used == 0) break;
    wide.push_back(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))));
    at += used;
  }
  std::string out;
  std::mbstate_t back{};
  char buffer[MB_LEN_MAX];
  for (const wchar_t c : wide) {
    const size_t made = std::wcrtomb(buffer, c, &back);
    // A character the locale can't encode is written as its low byte, which carries the raw bytes
    // taken over above back out as single bytes.
    if (made == static_cast<size_t>(-1)) {
      out.push_back(static_cast<char>(c & 0xff));
      back = std::mbstate_t{};
    } else {
      out.append(buffer, made);
    }
  }
  return RString(out.c_str());
}

AITeamMember* MemberOf(Object* object) {
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  PersonBrain* const brain = static_cast<Person*>(object)->Brain();
  AIBrain* const unit = brain != nullptr ? brain->Unit() : nullptr;
  return unit != nullptr ? unit->GetTeamMember() : nullptr;
}

ParamEntryPtr Select(const RadioMessage& message, const ParamEntryPtr& sentence, const ParamEntryPtr& protocol,
                     float r, int hops);

// Holds the pointer in a function-local static and returns a reference, so InstallRadioGridText
// can swap it in place.
RadioGridText& GridText() {
  static RadioGridText gridText = nullptr;
  return gridText;
}

// Past this distance from either side a position is given as its grid.
constexpr float kNearPositionSquared = 400.0f * 400.0f;
constexpr float kNearestPlaceReach = 400.0f;

AIBrain* UnitOf(Object* object) {
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  PersonBrain* const brain = static_cast<Person*>(object)->Brain();
  return brain != nullptr ? brain->Unit() : nullptr;
}

// The entity that stands for the unit: the vehicle it sits in, else its
// person.
Object* UnitEntityOf(Object* object) {
  AIBrain* const unit = UnitOf(object);
  return unit != nullptr ? unit->GetVehicleOrPerson() : nullptr;
}

// The listener's frame when the camera's object is a unit's (the local
// player's); none otherwise.
bool ListenerFrame(Matrix4& frame) {
  Object* const camera = CurrentEntityWorld().GetCameraObject();
  if (camera == nullptr || UnitOf(camera) == nullptr) return false;
  frame = camera->GetTransform();
  return true;
}

// The frame is filled only when ListenerFrame succeeds, so null is passed otherwise and the
// direction becomes 12 o'clock.
void AddListenerClock(SentenceParams& params, const Vector3& position) {
  Matrix4 frame;
  const bool listener = ListenerFrame(frame);
  AddClockDirection(params, position, listener ? &frame : nullptr);
}

// The clause's words into the list (when given) and its text.
void SayClause(const ParamEntryPtr& clause, const SentenceParams& params, RadioWordList* list,
               const RadioPauses& pauses, RString* text) {
  // The clause writes straight into the outer sentence's list. Its "speech" therefore needs a "%q"
  // at its end, or its own "xmit" lands in the middle of the sentence, and a "wordsClass" in it
  // replaces the one set before.
  if (list != nullptr) BuildSentenceWords(*list, clause, params, pauses);
  if (text != nullptr) {
    const ParamEntryPtr entry = clause->FindEntry("text");
    *text = FormatSentenceText(entry && !entry->IsClass() && !entry->IsArray() ? entry->GetValueString() : RString(),
                               params);
  }
}

// The protocol's sentence of that name through a new draw.
ParamEntryPtr ResolveSentence(const RadioMessage& message, const ParamEntryPtr& protocol, const RString& name,
                              int hops) {
  // Sentences may name each other in a circle; the hop count, raised by one per resolved name,
  // ends such a chain with null.
  if (!protocol || hops >= kMaxSentenceHops) return ParamEntryPtr();
  const ParamEntryPtr sentence = protocol->FindEntry(name.CStr());
  if (!sentence || !sentence->IsClass()) return ParamEntryPtr();
  // A fresh random number is needed because the caller's draw has already been spent on choosing
  // this name.
  return Select(message, sentence, protocol, RandomFloat(), hops + 1);
}

// Works on a flat array of pairs, name then weight expression. "versions" wins when both arrays
// exist; its names are subclasses of this sentence, while names in "sentences" go through
// ResolveSentence and back into this function.
ParamEntryPtr Select(const RadioMessage& message, const ParamEntryPtr& sentence, const ParamEntryPtr& protocol,
                     float r, int hops) {
  bool versions = true;
  ParamEntryPtr variants = sentence->FindEntry("versions");
  if (!variants || !variants->IsArray()) {
    versions = false;
    variants = sentence->FindEntry("sentences");
    if (!variants || !variants->IsArray()) return ParamEntryPtr();
  }
  const int size = variants->GetSize();
  if (size % 2 != 0) {
    LstF("Sentence %s - size of variants should be even", sentence->GetName().CStr());
    return ParamEntryPtr();
  }
  if (size / 2 > kMaxSentenceVariants) {
    LstF("Sentence %s - more than %d variants", sentence->GetName().CStr(), kMaxSentenceVariants);
    return ParamEntryPtr();
  }
  std::vector<float> weights(static_cast<size_t>(size / 2), 0.0f);
  float sum = 0.0f;
  for (int i = 0; i < size / 2; ++i) {
    const RString expression = variants->GetItem(2 * i + 1).GetValue();
    SimpleExpressionCode code;
    // A variant whose expression fails to compile keeps weight 0 and its slot, so the indices of
    // weights and pairs stay aligned and the other variants can still be drawn.
    if (!CompileSimpleExpression(code, expression.CStr(), kConditionNames, kSentenceConditionCount)) {
      LstF("Error in expression %s - sentence %s", expression.CStr(), sentence->GetName().CStr());
      continue;
    }
    float weight = 0.0f;
    if (!EvaluateSimpleExpression(code, weight, kConditionValues, kSentenceConditionCount)) weight = 0.0f;
    weights[static_cast<size_t>(i)] = weight;
    sum += weight;
  }
  // Written as a negated comparison so that a NaN sum is refused as well.
  if (!(sum > 0.0f)) return ParamEntryPtr();
  // The draw is scaled to the sum and the weights are taken off it in order. With weights 1 and 3,
  // r = 0.2 gives 0.8, which the first weight uses up, so variant 0 is chosen; r = 0.5 gives 2, of
  // which 1 is left, so the last one is.
  float rest = r * sum;
  int chosen = size / 2 - 1;
  // The last variant is not tested but is the default, so a remainder left by float rounding still
  // ends on a valid index.
  for (int i = 0; i < size / 2 - 1; ++i) {
    rest -= weights[static_cast<size_t>(i)];
    if (rest <= 0.0f) {
      chosen = i;
      break;
    }
  }
  const RString name = variants->GetItem(2 * chosen).GetValue();
  if (name.IsEmpty()) return ParamEntryPtr();
  if (!versions) return ResolveSentence(message, protocol, name, hops);
  ParamEntryPtr variant = sentence->FindEntry(name.CStr());
  return variant && variant->IsClass() ? variant : ParamEntryPtr();
}

}  // namespace
}  // namespace radio_words

bool RadioWordList::Add(const RString& word, float pause) {
  if (words_.size() >= kMaxWords) return false;
  words_.push_back({word, pause});
  return true;
}

// "B07" gives "bravo", "zero2", "seven2": the first two followed by the inNumber pause, the last
// by lastPause.
void SpellText(RadioWordList& list, const RString& text, float lastPause, const RadioPauses& pauses) {
  const char* const chars = text.CStr();
  const size_t length = std::strlen(chars);
  for (size_t i = 0; i < length; ++i) {
    bool silent = false;
    const char* const word = radio_words::SpelledWord(chars[i], silent);
    if (word == nullptr) {
      if (!silent) LstF("Character");
      continue;
    }
    list.Add(RString(word), i + 1 == length ? lastPause : pauses.inNumber);
  }
}

void SentenceParamText::AddSpeech(RadioWordList& list, const RadioPauses& pauses, int32_t) const {
  SpellText(list, text_, pauses.afterWord, pauses);
}

bool SentenceParamText::GetText(int32_t, RString& out) const {
  out = text_;
  return true;
}

// The word goes out as one entry and is not spelled, unlike the text of SentenceParamText; the
// display text is held separately.
void SentenceParamWordText::AddSpeech(RadioWordList& list, const RadioPauses& pauses, int32_t) const {
  list.Add(word_, pauses.afterWord);
}

bool SentenceParamWordText::GetText(int32_t, RString& out) const {
  out = text_;
  return true;
}

// Speech comes from the member's script variables, while GetText asks the member itself for its
// call sign. Without a member, or when the variable is missing or no array, nothing is spoken.
void SentenceParamTeamMember::AddSpeech(RadioWordList& list, const RadioPauses& pauses, int32_t subtype) const {
  if (subtype != 1 && subtype != 2) return;
  const AITeamMember* const member = radio_words::MemberOf(person_.Get());
  const GameVarSpace* const vars = member != nullptr ? member->GetVars() : nullptr;
  GameValue value;
  if (vars == nullptr || !vars->VarGet(subtype == 1 ? "callSignShortSpeech" : "callSignSpeech", value)) return;
  if (value.GetType() != GameArray) return;
  const GameArrayType& words = value.GetArray();
  for (int i = 0; i < words.Size(); ++i) {
    const RString* const word = words[i].GetStringText();
    // Array elements that give no string are passed over, and the rest are still spoken.
    if (word != nullptr) list.Add(*word, pauses.afterWord);
  }
}

bool SentenceParamTeamMember::GetText(int32_t subtype, RString& out) const {
  if (subtype != 1 && subtype != 2) return false;
  const AITeamMember* const member = radio_words::MemberOf(person_.Get());
  // A person without a team member gives empty text and still true, so the reference simply
  // disappears from the sentence.
  out = member == nullptr ? RString() : subtype == 1 ? member->GetCallSignShort() : member->GetCallSign();
  return true;
}

// Returns the function installed before, so a caller can put it back later; null uninstalls.
RadioGridText InstallRadioGridText(RadioGridText gridText) {
  return std::exchange(radio_words::GridText(), gridText);
}

SentenceParamGameValue::SentenceParamGameValue(GameValue value, Object* a, Object* b)
    : value_(std::move(value)), a_(a), b_(b) {}

void SentenceParamGameValue::AddSpeech(RadioWordList& list, const RadioPauses& pauses, int32_t subtype) const {
  if (subtype == 1) Compose(&list, pauses, nullptr);
}

bool SentenceParamGameValue::GetText(int32_t subtype, RString& out) const {
  // The default pauses are never heard here, since no word list is given.
  return subtype == 1 && Compose(nullptr, RadioPauses{}, &out);
}

// Speech and text both come through here, so they take the same decisions as long as the world
// hasn't changed between the two calls.
bool SentenceParamGameValue::Compose(RadioWordList* list, const RadioPauses& pauses, RString* text) const {
  Vector3 position;
  if (!ReadScriptPosition(position, value_)) return false;
  const Object* const a = radio_words::UnitEntityOf(a_.Get());
  const Object* const b = radio_words::UnitEntityOf(b_.Get());
  if (a == nullptr || b == nullptr) return false;
  const Vector3 fromA = a->GetNetworkPosition();
  const Vector3 fromB = b->GetNetworkPosition();
  // One far side is enough for the grid: at 300 m from A and 450 m from B, the squares are 90000
  // and 202500 against a limit of 160000, so the grid is given.
  if ((position - fromA).SquaredSize() > radio_words::kNearPositionSquared ||
      (position - fromB).SquaredSize() > radio_words::kNearPositionSquared) {
    const RadioGridText gridText = radio_words::GridText();
    // Without an installed function the grid is empty: no words are added, yet the result is still
    // true.
    const RString grid = gridText != nullptr ? gridText(position) : RString();
    if (list != nullptr) SpellText(*list, grid, pauses.afterWord, pauses);
    if (text != nullptr) *text = grid;
    return true;
  }
  const ParamEntryPtr protocol = RadioProtocolOf(radio_words::UnitOf(a_.Get()));
  if (!protocol) return false;
  RadioNearPlace place;
  if (FindNearestLocation(position, place)) {
    const ParamEntryPtr clause = protocol->FindEntry("ClausePositionNear");
    // Once a named place is found there is no falling back to "ClausePosition"; a protocol lacking
    // this clause says nothing.
    if (!clause || !clause->IsClass()) return false;
    SentenceParams params;
    // The order of the pushes fixes the clause's references: %1 is the place and %2 the clock
    // direction.
    params.push_back(Ref<SentenceParam>(new SentenceParamWordText(place.word, place.text)));
    radio_words::AddListenerClock(params, place.position);
    radio_words::SayClause(clause, params, list, pauses, text);
    return true;
  }
  const ParamEntryPtr clause = protocol->FindEntry("ClausePosition");
  if (!clause || !clause->IsClass()) return false;
  SentenceParams params;
  // In this clause %1 is the clock direction and %2 the distance.
  radio_words::AddListenerClock(params, position);
  const Object* const camera = CurrentEntityWorld().GetCameraObject();
  // Distance is measured from the camera's object even when that is no unit and the direction has
  // defaulted to 12; the speaker's position serves only when there is no camera object.
  const Vector3 listener = camera != nullptr ? camera->GetNetworkPosition() : fromA;
  char tens[24];
  // Rounded to the nearest ten metres: 347 m gives "35", which is then spelled digit by digit.
  std::snprintf(tens, sizeof tens, "%ld",
                std::lround(HorizontalDistance(listener, position) * 0.1f));
  params.push_back(Ref<SentenceParam>(new SentenceParamText(RString(tens))));
  radio_words::SayClause(clause, params, list, pauses, text);
  return true;
}

bool FindNearestLocation(const Vector3& position, RadioNearPlace& place) {
  const Object* const camera = CurrentEntityWorld().GetCameraObject();
  if (camera == nullptr) return false;
  const float reach = camera->GetNetworkPosition().Distance(position);
  if (!(reach <= radio_words::kNearestPlaceReach)) return false;
  // The search radius grows with distance: 200 m away allows places within 50 m, while 12 m away
  // would allow 3 and is raised to 5.
  const float radius = std::clamp(reach * 0.25f, 5.0f, 100.0f);
  const Location* best = nullptr;
  float bestSquared = radius * radius;
  for (const Ref<Location>& location : TheWorldLocations().Items()) {
    // The first speech entry is the word spoken and the text the one shown, so a location lacking
    // either can't serve.
    if (location->text.IsEmpty() || location->speech.empty() || location->speech.front().IsEmpty()) continue;
    const Vector3 at = location->GetPosition();
    const float dx = at.x - position.x;
    const float dz = at.z - position.z;
    // Height is left out, so a place straight above or below counts as distance 0. The strict
    // comparison below keeps the first of two equally near places and excludes one exactly on the
    // radius.
    const float squared = dx * dx + dz * dz;
    if (squared < bestSquared) {
      bestSquared = squared;
      best = location.Get();
    }
  }
  if (best == nullptr) return false;
  place = RadioNearPlace{best->speech.front(), best->text, best->GetPosition()};
  return true;
}

int32_t ClockHour(const Vector3& position, const Matrix4* listener) {
  Vector3 local(0.0f, 0.0f, 1.0f);
  if (listener != nullptr) {
    Matrix4 inverse;
    inverse.SetInvertRotation(*listener);
    // In the listener's own frame z points ahead and x to the right, which is what atan2(x, z)
    // relies on to give 0 ahead and grow clockwise.
    local = inverse.TransformPoint(position);
  }
  // The factor is 12 / (2 * pi), hours per radian. A point due right gives pi / 2 and so 3; one
  // due left gives -3, which becomes 9 below. Straight ahead comes out as 0.
  int32_t hour = static_cast<int32_t>(std::lround(std::atan2(local.x, local.z) * 1.9098593f));
  if (hour < 0) hour += 12;
  return hour;
}

void AddClockDirection(SentenceParams& params, const Vector3& position, const Matrix4* listener) {
  const int32_t hour = ClockHour(position, listener);
  // Hour 0 has to become 12 before the word and the string key are built from it, giving "at12"
  // and "STR_WORD_AT12".
  const int32_t named = hour == 0 ? 12 : hour;
  char word[8];
  std::snprintf(word, sizeof word, "at%d", static_cast<int>(named));
  char key[24];
  std::snprintf(key, sizeof key, "STR_WORD_AT%d", static_cast<int>(named));
  params.push_back(Ref<SentenceParam>(new SentenceParamWordText(RString(word), FindLocalizedText(key))));
}

const char* const* SentenceConditionNames() { return radio_words::kConditionNames; }
const float* SentenceConditionValues() { return radio_words::kConditionValues; }

ParamEntryPtr SelectSentenceVariant(const RadioMessage& message, const ParamEntryPtr& sentence,
                                    const ParamEntryPtr& protocol, float r) {
  if (!sentence || !sentence->IsClass()) return ParamEntryPtr();
  // Starts the chain at hop 0; r decides only this first choice, and later ones draw their own
  // numbers.
  return radio_words::Select(message, sentence, protocol, r, 0);
}

void BuildSentenceWords(RadioWordList& list, const ParamEntryPtr& variant, const SentenceParams& params,
                        const RadioPauses& pauses) {
  // A null variant adds nothing, not even "xmit", whereas a variant without a "speech" array still
  // gets the closing word.
  if (!variant) return;
  if (const ParamEntryPtr wordsClass = variant->FindEntry("wordsClass"))
    list.SetWordsClass(wordsClass->GetValueString());
  const ParamEntryPtr speech = variant->FindEntry("speech");
  for (int i = 0; speech && speech->IsArray() && i < speech->GetSize(); ++i) {
    const RString word = speech->GetItem(i).GetValue();
    const char* const text = word.CStr();
    // Empty entries and those starting with an apostrophe are not spoken.
    if (text[0] == '\0' || text[0] == '\'') continue;
    if (text[0] == '%' && text[1] == 'q') return;
    if (text[0] == '%') {
      int32_t index = 0;
      int32_t subtype = 1;
      size_t end = 0;
      // The end position is ignored, so characters after the reference in the same entry are
      // dropped: "%1abc" speaks just parameter 1.
      if (!radio_words::ParseReference(text, 0, index, subtype, end)) continue;
      if (const SentenceParam* const param = radio_words::ParamAt(params, index))
        param->AddSpeech(list, pauses, subtype);
      continue;
    }
    list.Add(word, pauses.afterWord);
  }
  // Added like any other word, so it is refused when the list is already full.
  list.Add(RString("xmit"), 0.0f);
}

RString FormatSentenceText(const RString& text, const SentenceParams& params) {
  const char* const chars = text.CStr();
  std::string out;
  for (size_t i = 0; chars[i] != '\0' && out.size() < radio_words::kMaxFormattedText;) {
    if (chars[i] != '%') {
      out.push_back(chars[i++]);
      continue;
    }
    int32_t index = 0;
    int32_t subtype = 1;
    size_t end = 0;
    // A '%' without a number is dropped and the text after it kept: "50% left" becomes "50 left".
    if (!radio_words::ParseReference(chars, i, index, subtype, end)) {
      ++i;
      continue;
    }
    i = end;
    RString part;
    const SentenceParam* const param = radio_words::ParamAt(params, index);
    if (param == nullptr || !param->GetText(subtype, part)) continue;
    // A parameter's text goes in whole or not at all: at 2040 characters a part of 7 fits and one
    // of 8 is skipped, though shorter pieces after it may still be added.
    if (out.size() + std::strlen(part.CStr()) >= radio_words::kMaxFormattedText + 1) continue;
    out += part.CStr();
  }
  return radio_words::Upper(out);
}
