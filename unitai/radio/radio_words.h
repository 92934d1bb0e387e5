#pragma once
// What a radio sentence is made of: the words to speak with the pause
// after each, the parameters a sentence refers to as %N or %N.M, the
// choice among a sentence's weighted variants, and the display text.

#include <cstdint>
#include <utility>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/links/llink.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "objects/object_link.h"


// A channel's silences, in seconds.
struct RadioPauses {
  float afterWord = 0.0f;
  float inNumber = 0.0f;
  float afterNumber = 0.0f;
  float inUnitList = 0.0f;
  float afterUnitList = 0.0f;
};

struct RadioWord {
  RString word;
  float pause = 0.0f;
};

// The words of one transmission; capped (a sentence is outside input).
class RadioWordList {
 public:
  static constexpr size_t kMaxWords = 256;

  // False, adding nothing, once the list is full.
  bool Add(const RString& word, float pause);
  const std::vector<RadioWord>& Words() const { return words_; }
  bool Empty() const { return words_.empty(); }
  const RString& WordsClass() const { return wordsClass_; }
  void SetWordsClass(const RString& wordsClass) { wordsClass_ = wordsClass; }

 private:
  std::vector<RadioWord> words_;
  RString wordsClass_;
};

// One word per character of the text (lower-cased): digits and letters by
// their spoken names, punctuation silently skipped, any other character
// skipped with the report line "Character". The last word takes lastPause,
// the others the channel's pause in a number.
void SpellText(RadioWordList& list, const RString& text, float lastPause, const RadioPauses& pauses);

// What a sentence's %N refers to.
class SentenceParam : public RefCount {
 public:
  virtual void AddSpeech(RadioWordList& list, const RadioPauses& pauses, int32_t subtype) const = 0;
  // False when the subtype gives no text.
  virtual bool GetText(int32_t subtype, RString& out) const = 0;
};

class SentenceParamText final : public SentenceParam {
 public:
  explicit SentenceParamText(RString text) : text_(std::move(text)) {}
  void AddSpeech(RadioWordList& list, const RadioPauses& pauses, int32_t subtype) const override;
  bool GetText(int32_t subtype, RString& out) const override;

 private:
  RString text_;
};

class SentenceParamWordText final : public SentenceParam {
 public:
  SentenceParamWordText(RString word, RString text) : word_(std::move(word)), text_(std::move(text)) {}
  void AddSpeech(RadioWordList& list, const RadioPauses& pauses, int32_t subtype) const override;
  bool GetText(int32_t subtype, RString& out) const override;

 private:
  RString word_;
  RString text_;
};

// A team member by its person: subtype 1 its short call sign, 2 its call
// sign (the words of "callSignShortSpeech" / "callSignSpeech").
class SentenceParamTeamMember final : public SentenceParam {
 public:
  explicit SentenceParamTeamMember(Object* person) : person_(person) {}
  void AddSpeech(RadioWordList& list, const RadioPauses& pauses, int32_t subtype) const override;
  bool GetText(int32_t subtype, RString& out) const override;

 private:
  ObjectLink person_;
};

using SentenceParams = std::vector<Ref<SentenceParam>>;

// The map grid text of a world position ("B07", "045123"): installed by
// the composition root, empty without it.
using RadioGridText = RString (*)(const Vector3& position);
RadioGridText InstallRadioGridText(RadioGridText gridText);

// A script value a sentence speaks of, said by A (the speaking side) to B
// (the addressed side). Subtype 1 speaks a position: far from either side
// (over 400 m) as its map grid, spelled; near, through the speaker's
// protocol clause "ClausePositionNear" (the nearest named place and its
// clock direction) or "ClausePosition" (clock direction and distance in
// tens of metres). A value that is no position, a side without a unit, a
// missing protocol or clause, or another subtype say nothing.
class SentenceParamGameValue final : public SentenceParam {
 public:
  SentenceParamGameValue(GameValue value, Object* a, Object* b);
  void AddSpeech(RadioWordList& list, const RadioPauses& pauses, int32_t subtype) const override;
  bool GetText(int32_t subtype, RString& out) const override;

 private:
  // The words (into `list` when given) and the text (into `text`); false
  // when the value says nothing.
  bool Compose(RadioWordList* list, const RadioPauses& pauses, RString* text) const;

  GameValue value_;
  ObjectLink a_;
  ObjectLink b_;
};

// A named map place near a position, as a position parameter speaks it.
struct RadioNearPlace {
  RString word;
  RString text;
  Vector3 position;
};
// The place nearest the position within a quarter of the listener's
// distance to it (5 to 100 m), the listener being the camera's object;
// none without a listener, past 400 m from it, or without a place that has
// a text and a spoken word.
bool FindNearestLocation(const Vector3& position, RadioNearPlace& place);

// The clock hour (0 to 12) of a position seen from the listener's frame
// (the local player's entity); without a listener every position is
// straight ahead, 12.
int32_t ClockHour(const Vector3& position, const Matrix4* listener);
// Appends the clock word of that hour ("at12", "at1" ... "at11", "at12")
// with its localized text.
void AddClockDirection(SentenceParams& params, const Vector3& position, const Matrix4* listener);

// The condition variables weight expressions may name, and the values
// every message gives them.
inline constexpr int kSentenceConditionCount = 11;
const char* const* SentenceConditionNames();
const float* SentenceConditionValues();

// The variant of the sentence class for the draw r in [0, 1): a subclass
// named in "versions", or another sentence of the protocol named in
// "sentences" (itself resolved with a new draw, at most kMaxSentenceHops
// deep, as sentences may name each other), chosen by the weights of their
// expressions; null without either, for an odd or too long array
// (kMaxSentenceVariants pairs), a weight sum at or below 0 or an empty
// name.
inline constexpr int kMaxSentenceVariants = 256;
inline constexpr int kMaxSentenceHops = 8;
class RadioMessage;
ParamEntryPtr SelectSentenceVariant(const RadioMessage& message, const ParamEntryPtr& sentence,
                                    const ParamEntryPtr& protocol, float r);

// The variant's "speech" words with the parameters' words in place of
// their references, ended by "xmit" unless a "%q" stops it.
void BuildSentenceWords(RadioWordList& list, const ParamEntryPtr& variant, const SentenceParams& params,
                        const RadioPauses& pauses);
// The text with each %N / %N.M replaced by that parameter's text, at most
// 2047 characters, in capitals.
RString FormatSentenceText(const RString& text, const SentenceParams& params);
