#pragma once
// The game's argument kinds of conversation sentences: amounts, times and
// sides chosen from configured phrases, entities named by their type. A
// sentence of a topic of the configuration (or of a topic file read as a
// game topic) knows them; any other type is the plain kind.

#include <cstdint>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "unitai/kb/kb_message.h"

class Object;

// What conversations need of the game above the units: side and object
// values of the scripts and the time of day. Until the game installs its
// answers there are no side values (a side converts to nothing), handlers
// see nil persons and the day stands at midnight.
struct KBGameValues {
  // The side number (0 east, 1 west, 2 resistance, 3 civilian, others
  // above) of a script side value; false for any other value.
  bool (*sideNumber)(const GameValue& value, int32_t& number) = nullptr;
  // The script side value of the number; nil when there is none.
  GameValue (*sideValue)(int32_t number) = nullptr;
  // The game clock's time of day as a fraction of a day, 0 to 1.
  float (*dayFraction)() = nullptr;
  // The script value of an object (a handler's "_this" and "_from"); nil
  // without an answer.
  GameValue (*objectValue)(Object* object) = nullptr;
};
// Installs the answers (all null: the stand-in) and returns the old ones.
KBGameValues InstallKBGameValues(const KBGameValues& values);
const KBGameValues& TheKBGameValues();

// The side number of a name: EAST 0, WEST 1, GUER 2, CIV 3 (case ignored);
// -1 for any other name.
int32_t KBSideFromName(const char* name);

struct KBPhrase {
  RString name;
  RString text;
  std::vector<RString> speech;
};
// The phrase classes of a class, in order.
std::vector<KBPhrase> KBPhrasesOf(const ParamEntryPtr& owner);

class KBParameterAmount final : public KBParameter {
 public:
  KBParameterAmount(RString name, std::vector<KBPhrase> phrases) : KBParameter(std::move(name)), phrases_(std::move(phrases)) {}
  bool ArgumentFromText(KBArgument& argument, const RString& text) const override;
  // The first phrase whose name starts with "N", or whose number the value
  // does not exceed.
  bool ArgumentFromValue(KBArgument& argument, const GameValue& value) const override;

 private:
  std::vector<KBPhrase> phrases_;
};

class KBParameterTime final : public KBParameter {
 public:
  KBParameterTime(RString name, std::vector<KBPhrase> phrases) : KBParameter(std::move(name)), phrases_(std::move(phrases)) {}
  bool ArgumentFromText(KBArgument& argument, const RString& text) const override;
  // [from, t]: "N..." always matches, "Dk" when t falls within k days from
  // now, a number when t does not exceed it.
  bool ArgumentFromValue(KBArgument& argument, const GameValue& value) const override;

 private:
  std::vector<KBPhrase> phrases_;
};

class KBParameterSide final : public KBParameter {
 public:
  KBParameterSide(RString name, const ParamEntryPtr& config);
  bool ArgumentFromText(KBArgument& argument, const RString& text) const override;
  bool ArgumentFromValue(KBArgument& argument, const GameValue& value) const override;

 private:
  bool FromNumber(KBArgument& argument, int32_t side, const GameValue& value) const;

  RString texts_[4];
  std::vector<RString> speech_[4];
};

// An entity named by its class ("*" before it for many), or "$" for the
// queried one, written and spoken from its type's texts.
class KBParameterEntity final : public KBParameter {
 public:
  KBParameterEntity(RString name, const ParamEntryPtr& config);
  bool ArgumentFromText(KBArgument& argument, const RString& text) const override;
  // A text value is taken as the text; anything else as an empty one.
  bool ArgumentFromValue(KBArgument& argument, const GameValue& value) const override;

 private:
  RString textQueried_[2];
  std::vector<RString> speechQueried_[2];
  RString variant_;
};

// A place: the map's named locations for the menu; from a value
// [[x, z], radius, marker] a phrase by distance (and, far off, the
// direction) from the speaker ("."), the queried place ("$") or the
// nearest location.
class KBParameterPlace final : public KBParameter {
 public:
  KBParameterPlace(RString name, const ParamEntryPtr& config);
  void ListValues(std::vector<RString>& values) const override;
  bool ArgumentFromText(KBArgument& argument, const RString& text) const override;
  bool ArgumentFromValue(KBArgument& argument, const GameValue& value) const override;

 private:
  struct Direction {
    float angle;
    RString text;
    std::vector<RString> speech;
  };
  const Direction* NearestDirection(float angle) const;

  std::vector<KBPhrase> phrases_;
  std::vector<KBPhrase> phrasesSpecial_;
  std::vector<Direction> directions_;
  RString textThis_;
  std::vector<RString> speechThis_;
  RString textQueried_;
  std::vector<RString> speechQueried_;
  RString variant_;
};

// A sentence that knows the game's argument kinds.
class KBMessageTemplateExt final : public KBMessageTemplate {
 public:
  Ref<KBParameter> CreateParameter(const ParamEntryPtr& argument, const ParamEntryPtr& topicArguments) const override;
};
