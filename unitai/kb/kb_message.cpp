/*
 * Fills the written and spoken forms of a sentence from its named arguments, and converts script
 * values into those arguments. A sentence creates its parameters from configuration; when a script
 * sets [name, value] on a message, SetArgument finds the parameter by name, lets it convert the
 * value and stores the result. FormatKBText and ExpandKBSpeech look arguments up by the same
 * caseless name match. The array helpers carry string lists between scripts, configuration and
 * plain vectors.
 */
#include "unitai/kb/kb_message.h"

#include <cctype>
#include <string>
#include <strings.h>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "exprscript/game_type.h"

// A null b compares as the empty string, so it matches an empty name.
bool KBSameName(const RString& a, const char* b) { return strcasecmp(a.CStr(), b != nullptr ? b : "") == 0; }

std::vector<RString> KBStringsOf(const GameValue& value) {
  std::vector<RString> strings;
  if (value.GetType() != GameArray) return strings;
  for (const GameValue& item : value.GetArray()) {
    if (item.GetType() == GameString) strings.push_back(item.GetString());
  }
  return strings;
}

std::vector<RString> KBStringsOf(const ParamEntryPtr& entry) {
  std::vector<RString> strings;
  if (!entry || !entry->IsArray()) return strings;
  const int count = entry->GetSize();
  strings.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) strings.push_back(entry->GetItem(i).GetValue());
  return strings;
}

GameValue KBStringsValue(const std::vector<RString>& strings) {
  GameArrayType items;
  for (const RString& text : strings) items.Add(GameValue(text));
  return GameValue(std::move(items));
}

bool KBParameter::ArgumentFromText(KBArgument& argument, const RString& text) const {
  argument.name = name_;
  // Value and speech are cleared so that an argument being reused keeps nothing from an earlier
  // choice beside its new text.
  argument.value = GameValue();
  argument.text = text;
  argument.speech.clear();
  return true;
}

bool KBParameter::ArgumentFromValue(KBArgument& argument, const GameValue& value) const {
  // The plain kind keeps the value as given and names the argument, so a
  // message set from [name, value] still finds its argument by name.
  argument.name = name_;
  argument.value = value;
  return true;
}

Ref<KBParameter> KBMessageTemplate::CreateParameter(const ParamEntryPtr& argument,
                                                    const ParamEntryPtr& topicArguments) const {
  const RString type = argument->GetEntry("type")->GetValueString();
  if (!KBSameName(type, "simple")) LstF("Unknown argument type: %s", type.CStr());
  // An unknown type is reported above but still yields a plain parameter, so the argument can be
  // found by name.
  return Ref<KBParameter>(new KBParameter(argument->GetName()));
}

const KBParameter* KBMessageTemplate::FindParameter(const char* parameterName) const {
  for (const Ref<KBParameter>& parameter : parameters) {
    if (KBSameName(parameter->Name(), parameterName)) return parameter.Get();
  }
  return nullptr;
}

// The result points into the caller's vector, so growing that vector can leave it dangling.
const KBArgument* FindArgument(const std::vector<KBArgument>& arguments, const char* name) {
  for (const KBArgument& argument : arguments) {
    if (KBSameName(argument.name, name)) return &argument;
  }
  return nullptr;
}

RString KBArgumentOwnText(const KBArgument& argument) { return argument.text; }

namespace kb_message {
namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool TakesNoSpaceBefore(char c) { return c == '!' || c == ',' || c == '.' || c == ';' || c == '?'; }

// Runs of spaces become one; none before a closing mark; a trailing run
// stays as one space.
std::string NormaliseSpaces(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != ' ') {
      out += text[i++];
      continue;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    // The run is dropped and the mark itself is copied on the next round: "Yes  , sir" becomes
    // "Yes, sir".
    if (i < text.size() && TakesNoSpaceBefore(text[i])) continue;
    out += ' ';
  }
  return out;
}

}  // namespace
}  // namespace kb_message

RString FormatKBText(const char* text, const std::vector<KBArgument>& arguments, const KBArgumentText& extract) {
  std::string out;
  const std::string source = text != nullptr ? text : "";
  for (size_t i = 0; i < source.size();) {
    if (source[i] != '%') {
      out += source[i++];
      continue;
    }
    ++i;
    if (i < source.size() && source[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < source.size() && kb_message::IsNameChar(source[i])) ++i;
    // A "%" with no name character after it gives an empty name, which normally finds no argument,
    // so the "%" just disappears.
    const std::string name = source.substr(start, i - start);
    if (const KBArgument* const argument = FindArgument(arguments, name.c_str())) {
      // The inserted text is not scanned again, so a "%" inside an argument's text is written as
      // it stands.
      out += extract(*argument).CStr();
    }
  }
  // Spaces are tidied after filling, because an unfilled placeholder leaves a gap: "Go %X now"
  // without X gives "Go", two spaces and "now", which closes up to "Go now".
  return RString(kb_message::NormaliseSpaces(out).c_str());
}

std::vector<RString> ExpandKBSpeech(const std::vector<RString>& words, const std::vector<KBArgument>& arguments) {
  std::vector<RString> spoken;
  for (const RString& word : words) {
    if (word.CStr()[0] != '%') {
      spoken.push_back(word);
      continue;
    }
    // Everything after the "%" is the name, so unlike in written text a word such as "%X," looks
    // for an argument called "X,".
    if (const KBArgument* const argument = FindArgument(arguments, word.CStr() + 1)) {
      spoken.insert(spoken.end(), argument->speech.begin(), argument->speech.end());
    }
  }
  return spoken;
}

KBArgument* KBMessage::FindArgument(const char* name) {
  for (KBArgument& argument : arguments_) {
    if (KBSameName(argument.name, name)) return &argument;
  }
  return nullptr;
}

int32_t KBMessage::SetArgument(const RString& name, const GameValue& value, const RString& text,
                               std::vector<RString> speech) {
  for (size_t i = 0; i < arguments_.size(); ++i) {
    KBArgument& argument = arguments_[i];
    if (!KBSameName(argument.name, name.CStr())) continue;
    // Replacing in place keeps the argument's index and the spelling of its stored name.
    argument.value = value;
    argument.text = text;
    argument.speech = std::move(speech);
    return static_cast<int32_t>(i);
  }
  arguments_.push_back(KBArgument{name, value, text, std::move(speech)});
  return static_cast<int32_t>(arguments_.size() - 1);
}

int32_t KBMessage::SetArgument(const GameValue& argument) {
  if (argument.GetType() != GameArray) return -1;
  const GameArrayType& items = argument.GetArray();
  if (items.Size() == 4) {
    // The four-element form needs no sentence and skips the parameter's conversion; elements of
    // the speech array that are not strings are dropped.
    return SetArgument(items[0].GetString(), items[1], items[2].GetString(), KBStringsOf(items[3]));
  }
  if (items.Size() != 2 || !template_) return -1;
  const KBParameter* const parameter = template_->FindParameter(items[0].GetString().CStr());
  if (parameter == nullptr) return -1;
  // Starts empty, so text or speech that the parameter does not set stays empty, and a failed
  // conversion leaves the message untouched.
  KBArgument converted;
  if (!parameter->ArgumentFromValue(converted, items[1])) return -1;
  return SetArgument(converted.name, converted.value, converted.text, std::move(converted.speech));
}
