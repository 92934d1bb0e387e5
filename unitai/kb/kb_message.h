#pragma once
// A sentence of a conversation topic (its written text and spoken words
// with "%" placeholders, and the kinds of its named arguments) and a
// message being said: a sentence with argument values. The written form
// fills the placeholders through an extractor, so the conversation menu can
// show its pending choice in place of an argument's text.

#include <cstdint>
#include <functional>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/game_value.h"

// One argument of a message: its value and how it is written and spoken.
struct KBArgument {
  RString name;
  GameValue value;
  RString text;
  std::vector<RString> speech;
};

// The kind of one named argument of a sentence. The plain kind takes any
// text as written and any value unchanged.
class KBParameter : public RefCount {
 public:
  explicit KBParameter(RString name) : name_(std::move(name)) {}
  ~KBParameter() override = default;
  KBParameter(const KBParameter&) = delete;
  KBParameter& operator=(const KBParameter&) = delete;

  const RString& Name() const { return name_; }
  // The texts the menu offers as this argument's choices.
  virtual void ListValues(std::vector<RString>& values) const {}
  // The argument a menu choice makes; false when the text fits no value.
  virtual bool ArgumentFromText(KBArgument& argument, const RString& text) const;
  // The argument a script value makes; false when the value fits none.
  virtual bool ArgumentFromValue(KBArgument& argument, const GameValue& value) const;

 private:
  RString name_;
};

// One sentence of a topic.
class KBMessageTemplate : public RefCount {
 public:
  KBMessageTemplate() = default;
  ~KBMessageTemplate() override = default;
  KBMessageTemplate(const KBMessageTemplate&) = delete;
  KBMessageTemplate& operator=(const KBMessageTemplate&) = delete;

  // The kind an argument class names by its "type": the plain kind knows
  // "simple" and reports any other type before taking the plain kind.
  // topicArguments is the topic's own "Arguments" class, which the game
  // kinds read their settings from.
  virtual Ref<KBParameter> CreateParameter(const ParamEntryPtr& argument, const ParamEntryPtr& topicArguments) const;

  // Null when the sentence has no parameter of that name (case ignored).
  const KBParameter* FindParameter(const char* parameterName) const;

  RString name;
  RString text;
  std::vector<RString> speech;
  std::vector<Ref<KBParameter>> parameters;
};

// What an argument puts in place of its placeholder in a written form.
using KBArgumentText = std::function<RString(const KBArgument&)>;

// The first argument of the name (case ignored), or null.
const KBArgument* FindArgument(const std::vector<KBArgument>& arguments, const char* name);

// The written form of a text with "%" placeholders: "%%" is one "%", a
// placeholder is "%" and a run of letters, digits and "_", filled by the
// extractor from the argument of that name (nothing without one); then every
// run of spaces becomes one, none is left before "!", ",", ".", ";" or "?".
RString FormatKBText(const char* text, const std::vector<KBArgument>& arguments, const KBArgumentText& extract);
// The extractor of a message: the argument's own text.
RString KBArgumentOwnText(const KBArgument& argument);

// The spoken words: a word "%name" gives every spoken word of that argument
// (none without one), any other word itself.
std::vector<RString> ExpandKBSpeech(const std::vector<RString>& words, const std::vector<KBArgument>& arguments);

// A sentence being said.
class KBMessage : public RefCount {
 public:
  explicit KBMessage(Ref<KBMessageTemplate> sentence) : template_(std::move(sentence)) {}
  ~KBMessage() override = default;
  KBMessage(const KBMessage&) = delete;
  KBMessage& operator=(const KBMessage&) = delete;

  const Ref<KBMessageTemplate>& Template() const { return template_; }
  const std::vector<KBArgument>& Arguments() const { return arguments_; }
  std::vector<KBArgument>& Arguments() { return arguments_; }

  KBArgument* FindArgument(const char* name);
  // Replaces the argument of that name, else appends it; its index.
  int32_t SetArgument(const RString& name, const GameValue& value, const RString& text,
                      std::vector<RString> speech);
  // A script array: [name, value, text, [speech...]] is stored as given,
  // [name, value] through the sentence's parameter of that name. -1 without
  // a sentence, without such a parameter, when the conversion fails, or for
  // any other array.
  int32_t SetArgument(const GameValue& argument);

 private:
  Ref<KBMessageTemplate> template_;
  std::vector<KBArgument> arguments_;
};

// Text compared without case.
bool KBSameName(const RString& a, const char* b);
// The strings of a script array (other elements are skipped).
std::vector<RString> KBStringsOf(const GameValue& value);
// The strings of a configuration array; nothing for a missing entry.
std::vector<RString> KBStringsOf(const ParamEntryPtr& entry);
// A script array of the strings.
GameValue KBStringsValue(const std::vector<RString>& strings);
