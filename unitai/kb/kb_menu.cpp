/*
 * Builds the answering menu of a topic from config classes and walks the player through it.
 * Reading gives a tree in which a class with a "sentence" entry becomes a selectable sentence and
 * other classes become subtopics. A sentence with arguments is filled in by stepping: Child
 * returns a changed copy for the chosen index, and the caller goes on from that copy. GetText
 * words the current state, and CreateMessage yields a message only from a state in which no
 * argument is being edited.
 */
#include "unitai/kb/kb_menu.h"

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "unitai/kb/kb_topic_definition.h"

namespace kb_menu {
namespace {

std::vector<int32_t> ShortcutsOf(const ParamEntryPtr& owner) {
  std::vector<int32_t> shortcuts;
  const ParamEntryPtr entry = owner->FindEntry("shortcuts");
  if (!entry || !entry->IsArray()) return shortcuts;
  for (int i = 0; i < entry->GetSize(); ++i) shortcuts.push_back(entry->GetItem(i).GetInt());
  return shortcuts;
}

// An entry of the wrong kind, a class or an array, is treated like a missing one and gives an
// empty text.
RString OptionalText(const ParamEntryPtr& owner, const char* key) {
  const ParamEntryPtr entry = owner->FindEntry(key);
  return entry && !entry->IsClass() && !entry->IsArray() ? entry->GetValueString() : RString();
}

void ReportTooDeep(const ParamEntryPtr& entry) {
  LstF("%s: conversation menu classes nest deeper than %d; the deeper ones are dropped",
       entry->GetContext().CStr(), kMaxKBMenuDepth);
}

}  // namespace
}  // namespace kb_menu

Ref<KBUIArgument> KBUIArgument::FromClass(const ParamEntryPtr& entry, KBUIArgument* parent, int32_t depth) {
  Ref<KBUIArgument> node = new KBUIArgument(entry->GetEntry("value")->GetValueString(), parent);
  for (int i = 0; i < entry->GetEntryCount(); ++i) {
    const ParamEntryPtr child = entry->GetEntryByIndex(i);
    if (!child->IsClass()) continue;
    // A node at depth kMaxKBMenuDepth - 1 keeps no children. Leaving the loop gives one report for
    // this node, not one for each of its child classes.
    if (depth + 1 >= kMaxKBMenuDepth) {
      kb_menu::ReportTooDeep(child);
      break;
    }
    node->children.push_back(FromClass(child, node.Get(), depth + 1));
  }
  return node;
}

Ref<KBUINode> KBUIRoot::Child(int32_t index) const {
  if (index < 0 || index >= ChildCount()) return Ref<KBUINode>();
  return items[static_cast<size_t>(index)];
}

void KBUIRoot::ReadItems(const ParamEntryPtr& entry, const KBTopicDefinition& topic, int32_t depth,
                         const RString& where) {
  for (int i = 0; i < entry->GetEntryCount(); ++i) {
    const ParamEntryPtr item = entry->GetEntryByIndex(i);
    if (!item->IsClass()) continue;
    // Tested before the depth limit because a sentence opens no further menu level.
    if (item->FindEntry("sentence")) {
      items.push_back(Ref<KBUINode>(KBUISentence::FromClass(item, topic).Get()));
      continue;
    }
    if (depth + 1 >= kMaxKBMenuDepth) {
      kb_menu::ReportTooDeep(item);
      break;
    }
    Ref<KBUISubtopic> subtopic = new KBUISubtopic;
    subtopic->show = item->GetEntry("show")->GetValueString();
    subtopic->text = item->GetEntry("text")->GetValueString();
    subtopic->shortcuts = kb_menu::ShortcutsOf(item);
    subtopic->ReadItems(item, topic, depth + 1, where);
    items.push_back(Ref<KBUINode>(subtopic.Get()));
  }
}

Ref<KBUISentence> KBUISentence::FromClass(const ParamEntryPtr& entry, const KBTopicDefinition& topic) {
  Ref<KBUISentence> node = new KBUISentence;
  node->show = entry->GetEntry("show")->GetValueString();
  node->text = entry->GetEntry("text")->GetValueString();
  node->shortcuts = kb_menu::ShortcutsOf(entry);
  node->sentence = Ref<KBMessageTemplate>(topic.FindTemplate(entry->GetEntry("sentence")->GetValueString().CStr()));
  // The menu's own text takes precedence; the sentence's text is used when that is empty and the
  // sentence was found.
  if (node->text.IsEmpty() && node->sentence) node->text = node->sentence->text;
  const ParamEntryPtr arguments = entry->GetEntry("Arguments");
  for (int i = 0; i < arguments->GetEntryCount(); ++i) {
    const ParamEntryPtr argument = arguments->GetEntryByIndex(i);
    if (!argument->IsClass()) continue;
    ArgumentItem item;
    item.name = argument->GetName();
    item.defaultText = kb_menu::OptionalText(argument, "default");
    item.text = kb_menu::OptionalText(argument, "text");
    item.speech = KBStringsOf(argument->FindEntry("speech"));
    if (const ParamEntryPtr config = argument->FindEntry("config"); config && !config->IsClass()) {
      // A "config" value selects a tree of choices defined in the topic. Without it a flat list is
      // made below: an unnamed root with one child for each value the sentence's parameter lists,
      // or no children if the sentence or parameter is not found.
      item.node = Ref<KBUIArgument>(topic.FindMenuArgument(config->GetValueString().CStr()));
    } else {
      item.node = new KBUIArgument(RString(), nullptr);
      const KBParameter* const parameter = node->sentence ? node->sentence->FindParameter(item.name.CStr()) : nullptr;
      if (parameter != nullptr) {
        std::vector<RString> values;
        parameter->ListValues(values);
        for (const RString& value : values) item.node->children.push_back(new KBUIArgument(value, item.node.Get()));
      }
    }
    node->argumentItems.push_back(std::move(item));
  }
  // A sentence with arguments starts out editing the first one, so CreateMessage gives nothing
  // until the finished child has been taken.
  if (!node->argumentItems.empty()) {
    node->current = 0;
    node->kind = KBUIKind::Pending;
  }
  return node;
}

// Steps through the menu work on copies, so going back to an earlier node finds it unchanged. The
// argument items are copied while the value trees behind them are shared; a step replaces the
// item's node and leaves the tree itself alone.
Ref<KBUISentence> KBUISentence::Copy(KBUIKind newKind) const {
  Ref<KBUISentence> copy = new KBUISentence;
  copy->show = show;
  copy->text = text;
  copy->shortcuts = shortcuts;
  copy->sentence = sentence;
  copy->argumentItems = argumentItems;
  copy->current = current;
  copy->kind = newKind;
  return copy;
}

// Counts the choices in the order Child decodes them, so the two must be changed together. With 3
// arguments and a current node that has 4 values and a parent, there are 1 + 4 + 1 + 1 + 1 = 8:
// index 0 finishes, 1 to 4 choose a value, 5 goes up, 6 is the previous argument and 7 the next.
// With 2 arguments one switch is enough, since previous and next are the same.
int32_t KBUISentence::ChildCount() const {
  if (current < 0 || current >= static_cast<int32_t>(argumentItems.size())) return 0;
  const int32_t arguments = static_cast<int32_t>(argumentItems.size());
  const KBUIArgument* const node = argumentItems[static_cast<size_t>(current)].node.Get();
  int32_t count = 1;
  if (node != nullptr) {
    count += static_cast<int32_t>(node->children.size());
    if (node->parent != nullptr) ++count;
  }
  if (arguments > 1) ++count;
  if (arguments > 2) ++count;
  return count;
}

Ref<KBUINode> KBUISentence::Child(int32_t index) const {
  if (index < 0 || index >= ChildCount()) return Ref<KBUINode>();
  if (index == 0) {
    Ref<KBUISentence> finished = Copy(KBUIKind::Finished);
    // The value -1 marks the sentence as finished: ChildCount becomes 0 and CreateMessage is
    // allowed.
    finished->current = -1;
    return Ref<KBUINode>(finished.Get());
  }
  --index;
  const int32_t arguments = static_cast<int32_t>(argumentItems.size());
  const Ref<KBUIArgument>& node = argumentItems[static_cast<size_t>(current)].node;
  if (node) {
    const int32_t values = static_cast<int32_t>(node->children.size());
    if (index < values) {
      Ref<KBUISentence> chosen = Copy(KBUIKind::Chosen);
      chosen->argumentItems[static_cast<size_t>(current)].node = node->children[static_cast<size_t>(index)];
      return Ref<KBUINode>(chosen.Get());
    }
    index -= values;
    if (node->parent != nullptr) {
      if (index == 0) {
        Ref<KBUISentence> up = Copy(KBUIKind::Up);
        up->argumentItems[static_cast<size_t>(current)].node = Ref<KBUIArgument>(node->parent);
        return Ref<KBUINode>(up.Get());
      }
      --index;
    }
  }
  if (index == 0) {
    Ref<KBUISentence> previous = Copy(KBUIKind::PreviousArgument);
    // Adding the count first keeps the remainder from going negative: from argument 0 of 3 this
    // gives (0 + 3 - 1) % 3 = 2.
    previous->current = (current + arguments - 1) % arguments;
    return Ref<KBUINode>(previous.Get());
  }
  Ref<KBUISentence> next = Copy(KBUIKind::NextArgument);
  next->current = (current + 1) % arguments;
  return Ref<KBUINode>(next.Get());
}

std::vector<KBArgument> KBUISentence::ArgumentsFromChoices() const {
  std::vector<KBArgument> arguments;
  if (!sentence) return arguments;
  for (const ArgumentItem& item : argumentItems) {
    const KBParameter* const parameter = sentence->FindParameter(item.name.CStr());
    if (!item.node || parameter == nullptr) continue;
    KBArgument record;
    parameter->ArgumentFromText(record, item.node->value);
    // Wraps the chosen value in the item's own wording: with the text "near %Place" and the
    // value's text "the church" the argument reads "near the church". An empty value is not
    // wrapped, so GetText can still tell that nothing was chosen and show the default.
    if (!record.text.IsEmpty() && !item.text.IsEmpty()) {
      const std::vector<KBArgument> one{record};
      record.text = FormatKBText(item.text.CStr(), one, KBArgumentOwnText);
      record.speech = ExpandKBSpeech(item.speech, one);
    }
    // When two items yield the same argument name, the later one replaces the earlier in its
    // place, so names stay unique in the result.
    KBArgument* existing = nullptr;
    for (KBArgument& argument : arguments) {
      if (KBSameName(argument.name, record.name.CStr())) existing = &argument;
    }
    if (existing != nullptr) {
      *existing = std::move(record);
    } else {
      arguments.push_back(std::move(record));
    }
  }
  return arguments;
}

RString KBUISentence::GetText() const {
  const std::vector<KBArgument> arguments = ArgumentsFromChoices();
  const ArgumentItem* const pending =
      current >= 0 && current < static_cast<int32_t>(argumentItems.size()) ? &argumentItems[static_cast<size_t>(current)] : nullptr;
  // Only the argument being edited is coloured, and only it falls back to its default text.
  // Without one, as in a finished sentence, the arguments appear with their plain text.
  return FormatKBText(text.CStr(), arguments, [pending](const KBArgument& argument) {
    if (pending == nullptr || !KBSameName(argument.name, pending->name.CStr())) return argument.text;
    const RString& shown = argument.text.IsEmpty() ? pending->defaultText : argument.text;
    return RString::Concat(RString::Concat("<t color=\"#cc9900\">", shown.CStr()).CStr(), "</t>");
  });
}

Ref<KBMessage> KBUISentence::CreateMessage() const {
  // Refuses while an argument is still being edited or when the menu's sentence was not found in
  // the topic; callers have to expect null.
  if (current >= 0 || !sentence) return Ref<KBMessage>();
  Ref<KBMessage> message = new KBMessage(sentence);
  for (KBArgument& argument : ArgumentsFromChoices()) {
    message->SetArgument(argument.name, argument.value, argument.text, std::move(argument.speech));
  }
  return message;
}

KBUINodeInfo::KBUINodeInfo(Ref<KBTopic> topic, Ref<KBUIRoot> root) : topic(std::move(topic)), root(std::move(root)) {}
KBUINodeInfo::~KBUINodeInfo() = default;
