/*
 * Keeps an ordered list of topics and derives messages, wording, speech, handlers and menus from
 * them. Lookups go through FindTopic, which tries the own list and then the parent bases;
 * sentences and special words come from the topic's KBTopicDefinition. A message info refers to
 * its topic by name, so the topic is searched again on later calls and the answer is empty once it
 * cannot be found. ApplySpecials rewrites arguments in place, so it belongs after they are set and
 * before text or speech is requested. Loading takes two passes over the same objects: the first
 * creates them, the second completes handlers and messages.
 */
#include "unitai/kb/kb_center.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/game_type.h"
#include "exprscript/game_value_archive.h"
#include "unitai/kb/kb_menu.h"
#include "unitai/kb/kb_topic_definition.h"

namespace kb_center {
namespace {

// A key saved only when it holds something; absent it reads as empty.
LSError OptionalString(ParamArchive& archive, const char* name, RString& value) {
  if (archive.IsSaving() && value.IsEmpty()) return LSOK;
  if (archive.IsLoading() && !archive.Exists(name)) {
    value = RString();
    return LSOK;
  }
  return archive.SerializeString(name, value, 1);
}

// A nil value is not written. Loading has no such shortcut: the call goes through in both passes,
// because a script value needs the second one as well.
LSError OptionalValue(ParamArchive& archive, const char* name, GameValue& value) {
  if (archive.IsSaving() && value.IsNull()) return LSOK;
  return SerializeValueMember(archive, name, value);
}

// Passes null through, so a failed FindTopic can be handed in directly. The const is cast away
// because KBTopicDefinition::Of takes a mutable topic.
KBTopicDefinition* DefinitionOf(const KBTopic* topic) {
  return topic != nullptr ? &KBTopicDefinition::Of(*const_cast<KBTopic*>(topic)) : nullptr;
}

// The cast matters where char is signed: a byte such as 0xC3 would be negative there, count as
// less than 32 and split a word in the middle of a non-ASCII letter.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// Each separator ends a word, even an empty one, so "a  b" with two spaces gives "a", "", "b". The
// result has at least one element, which is "" for an empty text; callers have to skip the empty
// words.
std::vector<std::string> WordsOf(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* c = text; *c != 0; ++c) {
    if (IsSeparator(*c)) {
      words.push_back(word);
      word.clear();
    } else {
      word += *c;
    }
  }
  words.push_back(word);
  return words;
}

bool Listed(const std::vector<RString>& words, const std::string& word) {
  for (const RString& listed : words) {
    if (KBSameName(listed, word.c_str())) return true;
  }
  return false;
}

// Judges by the first letter, with the topic's two lists as exceptions. If "unit" is listed in
// StartWithConsonant it gives false in spite of its u, and if "hour" is listed in StartWithVocal
// it gives true in spite of its h. Only the lowercase vowels count as vowel letters; a word with
// another first character, or an empty one, is decided by the StartWithVocal list.
bool StartsWithVowelSound(const KBTopicDefinition& topic, const std::string& word) {
  const char first = word.empty() ? 0 : word[0];
  const bool vowelLetter = first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u';
  if (vowelLetter) return !Listed(topic.StartWithConsonant(), word);
  return Listed(topic.StartWithVocal(), word);
}

// The word after the argument's placeholder that decides its special word;
// empty when the placeholder does not occur or nothing follows it.
std::string FollowingWord(const KBMessage& message, const KBArgument& argument) {
  const std::vector<std::string> words = WordsOf(message.Template()->text.CStr());
  const std::string placeholder = std::string("%") + argument.name.CStr();
  size_t at = 0;
  while (at < words.size() && !KBSameName(RString(words[at].c_str()), placeholder.c_str())) ++at;
  // When the placeholder was not found, at equals words.size(), so this loop does not run and the
  // empty string is returned.
  for (size_t i = at + 1; i < words.size(); ++i) {
    std::string word = words[i];
    // The next word may itself be a placeholder, and then the first word of that argument's text
    // decides. In "%Art %Target." the name is cut at the full stop, so "Target" is looked up; with
    // the text "old truck" the answer is "old". A name that matches no argument leaves the word as
    // it stands.
    if (!word.empty() && word[0] == '%') {
      size_t end = 1;
      while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) != 0 || word[end] == '_')) ++end;
      if (const KBArgument* const named = FindArgument(message.Arguments(), word.substr(1, end - 1).c_str())) {
        const std::vector<std::string> own = WordsOf(named->text.CStr());
        word = own.empty() ? std::string() : own[0];
      }
    }
    // Skips the empty words left by repeated separators, and also arguments whose text is empty or
    // starts with a separator, so the search moves on to the next word that would be seen.
    if (!word.empty()) return word;
  }
  return std::string();
}

}  // namespace
}  // namespace kb_center

KBCenter::~KBCenter() = default;

void KBCenter::AddTopic(const Ref<KBTopic>& topic) {
  if (!topic) return;
  KBTopicDefinition::Of(*topic);
  // Removal comes before the limit check so that a full base can still replace a topic: 1024
  // topics become 1023 and the new one fits. A replaced topic moves to the end of the order, which
  // changes the indexes used by TopicAt.
  RemoveTopic(topic->name.CStr());
  if (static_cast<int32_t>(topics_.size()) >= kMaxTopics) {
    LstF("Topic %s: a knowledge base holds at most %d topics, not added", topic->name.CStr(), kMaxTopics);
    return;
  }
  topics_.push_back(topic);
}

// Stops at the first match, which is enough because AddTopic keeps names unique. An unknown name
// changes nothing.
void KBCenter::RemoveTopic(const char* name) {
  for (auto it = topics_.begin(); it != topics_.end(); ++it) {
    if (KBSameName((*it)->name, name)) {
      topics_.erase(it);
      return;
    }
  }
}

KBTopic* KBCenter::FindTopic(const char* name, KBParents parents) const {
  for (const Ref<KBTopic>& topic : topics_) {
    if (KBSameName(topic->name, name)) return topic.Get();
  }
  // Recursion hands the remaining parents to the first one, so the nearest base wins when a name
  // occurs in several. A null first parent ends the search.
  if (parents.empty() || parents.front() == nullptr) return nullptr;
  return parents.front()->FindTopic(name, parents.subspan(1));
}

int32_t KBCenter::TopicCount(KBParents parents) const {
  int32_t count = TopicCount();
  for (const KBCenter* parent : parents) {
    if (parent != nullptr) count += parent->TopicCount();
  }
  return count;
}

// Counts through the same sequence as TopicCount(parents), skipping null parents in the same way,
// so indexes from 0 to that count minus one are valid. With 3 own topics and a first parent
// holding 2, index 4 becomes 4 - 3 = 1, the parent's second topic. A negative index goes straight
// to the error line.
KBTopic* KBCenter::TopicAt(KBParents parents, int32_t index) const {
  if (index >= 0) {
    if (index < TopicCount()) return topics_[static_cast<size_t>(index)].Get();
    index -= TopicCount();
    for (const KBCenter* parent : parents) {
      if (parent == nullptr) continue;
      if (index < parent->TopicCount()) return parent->topics_[static_cast<size_t>(index)].Get();
      index -= parent->TopicCount();
    }
  }
  ErrF("Topic index of out range");
  return nullptr;
}

Ref<KBMessageInfo> KBCenter::CreateMessage(const char* topicName, const GameValue& value, KBParents parents) const {
  const KBTopicDefinition* const topic = kb_center::DefinitionOf(FindTopic(topicName, parents));
  if (topic == nullptr) return Ref<KBMessageInfo>();
  Ref<KBMessageTemplate> sentence;
  if (value.GetType() == GameString) {
    sentence = topic->FindTemplate(value.GetString().CStr());
  } else if (value.GetType() == GameArray && value.GetArray().Size() >= 1) {
    // The first item must name an existing sentence, which serves as the base of the derived one.
    // Missing items are allowed: ["id"] alone derives it with an empty text and no speech.
    const GameArrayType& items = value.GetArray();
    if (const KBMessageTemplate* const named = topic->FindTemplate(items[0].GetString().CStr())) {
      const RString text = items.Size() > 1 ? items[1].GetString() : RString();
      sentence = topic->DeriveTemplate(*named, text, items.Size() > 2 ? KBStringsOf(items[2]) : std::vector<RString>());
    }
  }
  if (!sentence) return Ref<KBMessageInfo>();
  // The info stores the name as the caller gave it, not the topic or the base it was found in.
  // Later calls therefore need parents through which that name can still be found.
  return Ref<KBMessageInfo>(new KBMessageInfo(RString(topicName), new KBMessage(sentence)));
}

RString KBCenter::GetHandlerAI(const KBMessageInfo& info, KBParents parents) const {
  const KBTopic* const topic = FindTopic(info.TopicName().CStr(), parents);
  return topic != nullptr ? topic->handlerAI : RString();
}

GameValue KBCenter::GetHandlerPlayer(const KBMessageInfo& info, KBParents parents) const {
  const KBTopic* const topic = FindTopic(info.TopicName().CStr(), parents);
  return topic != nullptr ? topic->handlerPlayer : GameValue();
}

RString KBCenter::GetMessageText(const KBMessageInfo& info, KBParents parents) const {
  // The topic is only checked for existence here; the words come from the message's own template,
  // which may be a derived one.
  if (FindTopic(info.TopicName().CStr(), parents) == nullptr || !info.Message()) return RString();
  const KBMessage& message = *info.Message();
  return FormatKBText(message.Template()->text.CStr(), message.Arguments(), KBArgumentOwnText);
}

std::vector<RString> KBCenter::GetMessageSpeech(const KBMessageInfo& info, KBParents parents) const {
  if (FindTopic(info.TopicName().CStr(), parents) == nullptr || !info.Message()) return {};
  const KBMessage& message = *info.Message();
  return ExpandKBSpeech(message.Template()->speech, message.Arguments());
}

void KBCenter::ApplySpecials(KBMessageInfo& info, KBParents parents) const {
  const KBTopicDefinition* const topic = kb_center::DefinitionOf(FindTopic(info.TopicName().CStr(), parents));
  if (topic == nullptr || !info.Message()) return;
  KBMessage& message = *info.Message();
  std::vector<KBArgument>& arguments = message.Arguments();
  // Runs from the last argument to the first, so that a special word followed by another one sees
  // the final wording. With "%A %B" and both arguments special, B is replaced first and A is then
  // matched to B's new first word instead of to its "#name".
  for (size_t i = arguments.size(); i-- > 0;) {
    KBArgument& argument = arguments[i];
    if (argument.text.CStr()[0] != '#') continue;
    const KBSpecialWord* special = nullptr;
    for (const KBSpecialWord& word : topic->Specials()) {
      if (KBSameName(word.name, argument.text.CStr() + 1)) {
        special = &word;
        break;
      }
    }
    if (special == nullptr) continue;
    const std::string following = kb_center::FollowingWord(message, argument);
    // With no following word there is nothing to agree with, so the argument keeps its "#name"
    // text. The same happens above when the topic does not list the special word.
    if (following.empty()) continue;
    if (kb_center::StartsWithVowelSound(*topic, following)) {
      argument.text = special->textBeforeVocal;
      argument.speech = special->speechBeforeVocal;
    } else {
      argument.text = special->textBeforeConsonant;
      argument.speech = special->speechBeforeConsonant;
    }
  }
}

// Gives -1 when the info has no message yet, otherwise whatever SetArgument returns.
int32_t KBCenter::SetMessageArgument(KBMessageInfo& info, const GameValue& argument) {
  return info.Message() ? info.Message()->SetArgument(argument) : -1;
}

Ref<KBUINodeInfo> KBCenter::CreateMenuInfo(const KBMessageInfo* info, KBParents parents) const {
  if (info == nullptr) return Ref<KBUINodeInfo>();
  KBTopic* const topic = FindTopic(info->TopicName().CStr(), parents);
  if (topic == nullptr) return Ref<KBUINodeInfo>();
  const KBTopicDefinition& definition = KBTopicDefinition::Of(*topic);
  // The default menu stands unless a responding menu carries the name of the message's sentence;
  // the first such menu wins. An info without a message, or a sentence without a name, keeps the
  // default.
  Ref<KBUIRoot> root = definition.DefaultMenu();
  const KBMessageTemplate* const sentence = info->Message() ? info->Message()->Template().Get() : nullptr;
  if (sentence != nullptr && !sentence->name.IsEmpty()) {
    for (const Ref<KBUIRespondingRoot>& responding : definition.RespondingMenus()) {
      if (KBSameName(responding->name, sentence->name.CStr())) {
        root = responding;
        break;
      }
    }
  }
  return Ref<KBUINodeInfo>(new KBUINodeInfo(Ref<KBTopic>(topic), root));
}

int32_t ReadKBItemCount(ParamArchive& list, int32_t cap) {
  if (!list.Exists("items")) return 0;
  // Counts are plain values, which the archive reads in its first pass.
  const int32_t pass = list.GetPass();
  list.SetPass(1);
  int32_t items = 0;
  const LSError read = list.SerializeInt("items", items, 1);
  // The pass is restored before the result is checked, so a failed read does not leave the
  // caller's list in the wrong pass.
  list.SetPass(pass);
  if (read != LSOK) return 0;
  // A stored count of 5000 with a cap of 1024 and 12 entries present gives 12, and a negative
  // count gives 0. The entries include "items" itself, so the result is an upper bound and callers
  // still have to skip items that do not open.
  return std::clamp(items, 0, std::min(cap, list.GetEntryCount()));
}

Ref<KBTopic> NewKBTopicOfClass(const char* className) {
  if (KBSameName(RString("KBTopicExt"), className)) return Ref<KBTopic>(new KBTopicExt);
  if (KBSameName(RString("KBTopic"), className)) return Ref<KBTopic>(new KBTopic);
  return Ref<KBTopic>();
}

LSError KBCenter::Serialize(ParamArchive& archive) {
  ParamArchive list;
  if (archive.IsSaving()) {
    if (topics_.empty()) return LSOK;
    if (!archive.OpenSubclass("topics", list)) return LSStructure;
    int32_t items = static_cast<int32_t>(topics_.size());
    list.SerializeInt("items", items, 1);
    for (int32_t i = 0; i < items; ++i) {
      KBTopic& topic = *topics_[static_cast<size_t>(i)];
      ParamArchive item;
      if (!list.OpenSubclass(ItemName(i).text, item)) continue;
      // Stored so that loading can create the same class again through NewKBTopicOfClass, which
      // knows two names. A further topic class has to be added there too.
      RString className(topic.GetClassName());
      item.SerializeString("typeInfoName", className, 1);
      item.SerializeString("name", topic.name, 1);
      kb_center::OptionalString(item, "filename", topic.filename);
      kb_center::OptionalString(item, "handlerAI", topic.handlerAI);
      kb_center::OptionalValue(item, "handlerPlayer", topic.handlerPlayer);
      list.CloseSubclass(item);
    }
    archive.CloseSubclass(list);
    return LSOK;
  }
  if (!archive.Exists("topics") || !archive.OpenSubclass("topics", list)) return LSOK;
  // Topics are made whole in the first pass; their player handlers need
  // the second pass of the values.
  const int32_t count = ReadKBItemCount(list, kMaxTopics);
  // Cleared in the first pass only, since the second pass completes the topics made by the first
  // and finds them by index.
  if (archive.GetPass() == 1) topics_.clear();
  for (int32_t i = 0; i < count && i < kMaxTopics; ++i) {
    ParamArchive item;
    if (!list.OpenSubclass(ItemName(i).text, item)) continue;
    if (archive.GetPass() == 1) {
      RString className;
      kb_center::OptionalString(item, "typeInfoName", className);
      Ref<KBTopic> topic = className.IsEmpty() ? Ref<KBTopic>() : NewKBTopicOfClass(className.CStr());
      if (!topic) {
        ErrF("Error");
        list.CloseSubclass(item);
        // The null entry keeps the later topics at the index of their saved item, which the second
        // pass relies on. If Item1 of three has an unknown class, Item2 still lands at index 2.
        topics_.push_back(Ref<KBTopic>());
        continue;
      }
      RString name, filename, handlerAI;
      kb_center::OptionalString(item, "name", name);
      kb_center::OptionalString(item, "filename", filename);
      kb_center::OptionalString(item, "handlerAI", handlerAI);
      GameValue handlerPlayer;
      SerializeValueMember(item, "handlerPlayer", handlerPlayer);
      topic->Load(name, filename, handlerAI, handlerPlayer);
      KBTopicDefinition::Of(*topic, true);
      topics_.push_back(topic);
    } else if (static_cast<size_t>(i) < topics_.size() && topics_[static_cast<size_t>(i)]) {
      // Only the player handler is read again; the other members were finished in the first pass.
      SerializeValueMember(item, "handlerPlayer", topics_[static_cast<size_t>(i)]->handlerPlayer);
    }
    list.CloseSubclass(item);
  }
  archive.CloseSubclass(list);
  if (archive.GetPass() == 2) {
    // The null entries have done their work once the second pass is over. They must go before any
    // lookup, because FindTopic and RemoveTopic read the name of each entry without a null check.
    std::erase_if(topics_, [](const Ref<KBTopic>& topic) { return !topic; });
  }
  return LSOK;
}

namespace kb_center {
namespace {

// Runs once when saving and twice when loading. The first load pass sizes the vector from the
// bounded count, and the second goes over those same elements to complete their script values, so
// the vector must not change in between.
LSError SerializeArguments(ParamArchive& archive, std::vector<KBArgument>& arguments) {
  ParamArchive list;
  if (archive.IsSaving()) {
    if (arguments.empty()) return LSOK;
    if (!archive.OpenSubclass("Arguments", list)) return LSStructure;
    int32_t items = static_cast<int32_t>(arguments.size());
    list.SerializeInt("items", items, 1);
  } else {
    if (!archive.Exists("Arguments") || !archive.OpenSubclass("Arguments", list)) return LSOK;
    const int32_t count = ReadKBItemCount(list, KBTopicDefinition::kMaxTemplates);
    if (archive.GetPass() == 1) arguments.resize(static_cast<size_t>(count));
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    ParamArchive item;
    if (!list.OpenSubclass(ItemName(static_cast<int>(i)).text, item)) continue;
    KBArgument& argument = arguments[i];
    OptionalString(item, "name", argument.name);
    OptionalValue(item, "value", argument.value);
    OptionalString(item, "text", argument.text);
    // Starts from the argument's current words, so a pass in which the archive leaves the array
    // alone hands them back unchanged when they are copied into the argument below.
    AutoArray<RString> speech;
    for (const RString& word : argument.speech) speech.Add(word);
    if (item.IsLoading() && !item.Exists("speech")) {
      speech.Clear();
    } else {
      item.SerializeStringArray("speech", speech, 1);
    }
    argument.speech.assign(speech.begin(), speech.end());
    list.CloseSubclass(item);
  }
  archive.CloseSubclass(list);
  return LSOK;
}

}  // namespace
}  // namespace kb_center

LSError SerializeKBMessageInfo(ParamArchive& archive, const char* name, Ref<KBMessageInfo>& info,
                               const KBMessageLookup& lookup) {
  ParamArchive child;
  if (archive.IsSaving()) {
    if (!info) return LSOK;
    if (!archive.OpenSubclass(name, child)) return LSStructure;
    RString topic = info->TopicName();
    child.SerializeString("topic", topic, 1);
    if (info->Message()) {
      RString sentenceId = info->Message()->Template()->name;
      child.SerializeString("sentenceId", sentenceId, 1);
      kb_center::SerializeArguments(child, info->Message()->Arguments());
    }
    archive.CloseSubclass(child);
    return LSOK;
  }
  if (!archive.Exists(name) || !archive.OpenSubclass(name, child)) return LSOK;
  // Failures are collected here instead of returned at once, because the child class has to be
  // closed on those paths too.
  LSError result = LSOK;
  if (archive.GetPass() == 1) {
    RString topic;
    kb_center::OptionalString(child, "topic", topic);
    // Only the topic name is known at this point. Message() stays null until the second pass, and
    // for good if the base, topic or sentence is not found then.
    info = new KBMessageInfo(topic, Ref<KBMessage>());
  } else if (info) {
    // Plain values are read in the first pass only: the sentence is found
    // once every topic of the unit's bases exists, so it is read now.
    RString sentenceId;
    // The child is switched to pass 1 just for this string and then back, because the enclosing
    // load is already in its second pass, where a plain value would not be read.
    child.SetPass(1);
    kb_center::OptionalString(child, "sentenceId", sentenceId);
    child.SetPass(2);
    const KBTopic* const topic =
        lookup.base != nullptr ? lookup.base->FindTopic(info->TopicName().CStr(), lookup.parents) : nullptr;
    const KBMessageTemplate* const sentence =
        topic != nullptr ? KBTopicDefinition::Of(*const_cast<KBTopic*>(topic)).FindTemplate(sentenceId.CStr()) : nullptr;
    if (lookup.base == nullptr) {
      LstF("No KB found for %s", lookup.unitName.CStr());
      result = LSStructure;
    } else if (topic == nullptr) {
      LstF("Topic %s not found", info->TopicName().CStr());
      result = LSStructure;
    } else if (sentence == nullptr) {
      LstF("Message template %s not found in %s", sentenceId.CStr(), info->TopicName().CStr());
      result = LSStructure;
    } else {
      Ref<KBMessage> message = new KBMessage(Ref<KBMessageTemplate>(const_cast<KBMessageTemplate*>(sentence)));
      // The message did not exist during the first pass of the load, so both argument passes are
      // run here: step 1 sizes the list and reads names, texts and speech, step 2 completes the
      // values. The message is attached to the info only after that.
      for (int32_t step = 1; step <= 2; ++step) {
        child.SetPass(step);
        kb_center::SerializeArguments(child, message->Arguments());
      }
      info->SetMessage(message);
    }
  }
  archive.CloseSubclass(child);
  return result;
}
