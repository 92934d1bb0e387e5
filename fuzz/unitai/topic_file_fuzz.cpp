// Reads arbitrary text as a conversation topic file, as a game topic, then
// says every sentence with every argument set from a number, a text and a
// phrase name, and walks every menu a few steps deep. A definition holds
// no more than its caps, and nothing the text holds may reach the fatal
// funnel, recurse without end or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "unitai/kb/kb_center.h"
#include "unitai/kb/kb_menu.h"
#include "unitai/kb/kb_topic_definition.h"

namespace topic_file_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class NoFatalErrors final : public AppFrameFunctions {
 public:
  void ErrorMessage(const char*, va_list) override { std::abort(); }
  void ErrorMessageLevel(int level, const char*, va_list) override {
    if (level > 3) std::abort();
  }
};

int32_t ArgumentDepth(const KBUIArgument& node) {
  int32_t deepest = 0;
  for (const Ref<KBUIArgument>& child : node.children) {
    Check(child->parent == &node);
    deepest = std::max(deepest, ArgumentDepth(*child));
  }
  return deepest + 1;
}

// Steps through a node's children, a bounded number of steps in all.
void Walk(const KBUINode& node, int32_t depth, int32_t& steps) {
  if (depth > 2 * kMaxKBMenuDepth + 8 || steps <= 0) return;
  node.GetText();
  node.CreateMessage();
  const int32_t count = node.ChildCount();
  Check(count >= 0);
  Check(!node.Child(count));
  for (int32_t i = 0; i < count && steps > 0; ++i) {
    --steps;
    const Ref<KBUINode> child = node.Child(i);
    Check(static_cast<bool>(child));
    Walk(*child, depth + 1, steps);
  }
}

void Exercise(KBTopic& topic) {
  KBCenter base;
  base.AddTopic(Ref<KBTopic>(&topic));
  const KBTopicDefinition& definition = KBTopicDefinition::Of(topic);
  Check(definition.Templates().size() <= static_cast<size_t>(KBTopicDefinition::kMaxTemplates));
  for (const Ref<KBMessageTemplate>& sentence : definition.Templates()) {
    Check(sentence->text.GetLength() <= KBTopicDefinition::kMaxSentenceText);
    const Ref<KBMessageInfo> info = base.CreateMessage(topic.name.CStr(), GameValue(sentence->name), {});
    Check(static_cast<bool>(info));
    for (const Ref<KBParameter>& parameter : sentence->parameters) {
      for (const GameValue& value : {GameValue(2.0f), GameValue("#special"), GameValue(parameter->Name())}) {
        GameArrayType pair;
        pair.Add(GameValue(parameter->Name()));
        pair.Add(value);
        KBCenter::SetMessageArgument(*info, GameValue(std::move(pair)));
      }
      std::vector<RString> values;
      parameter->ListValues(values);
      KBArgument argument;
      parameter->ArgumentFromText(argument, RString("N"));
    }
    base.ApplySpecials(*info, {});
    base.GetMessageText(*info, {});
    base.GetMessageSpeech(*info, {});
    const Ref<KBUINodeInfo> menu = base.CreateMenuInfo(info.Get(), {});
    if (menu && menu->root) {
      int32_t steps = 512;
      Walk(*menu->root, 0, steps);
    }
  }
  for (const Ref<KBUIRespondingRoot>& root : definition.RespondingMenus()) {
    int32_t steps = 512;
    Walk(*root, 0, steps);
  }
}

}  // namespace

}  // namespace topic_file_fuzz

extern "C" int VORN_FUZZ_ENTRY(topic_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace topic_file_fuzz;
  NoFatalErrors funnels;
  AppFrameFunctions* const previous = InstallFrameFunctions(&funnels);
  {
    Ref<KBTopic> topic = new KBTopicExt;
    topic->Load(RString("fuzzTopic"), RString("fuzz.bikb"), RString(), GameValue());
    topic->contents = KBTopicDefinition::FromText(
        std::string_view(reinterpret_cast<const char*>(data), size), true, RString("fuzz.bikb")).Get();
    Exercise(*topic);
    for (const char* name : {"a", "b"}) {
      const KBUIArgument* const tree = KBTopicDefinition::Of(*topic).FindMenuArgument(name);
      if (tree != nullptr) Check(ArgumentDepth(*tree) <= kMaxKBMenuDepth);
    }
  }
  InstallFrameFunctions(previous);
  return 0;
}
