// What the autotest command puts into a node: each keyword reads its own
// elements; an element of the wrong type is skipped, and the first one is
// named in the outcome for the script's type error.

#include <initializer_list>

#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_tracker.h"
#include "economy/log_with_flags.h"

namespace autotest_arguments {

// Typed access to the command's elements. Element 0 is the keyword, so values start at 1. A read
// that fails leaves its target alone, which lets the node's defaults stand. Both references are
// borrowed, so a reader must not outlive the call it is made in.
class ElementReader {
 public:
  ElementReader(const std::vector<AutoTestArgument>& elements, AutoTestOutcome& outcome)
      : elements_(elements), outcome_(outcome) {}

  size_t Size() const { return elements_.size(); }
  bool Number(size_t index, float& value) {
    if (!Is(index, AutoTestArgument::kNumber)) return false;
    value = elements_[index].number;
    return true;
  }
  // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
  bool Integer(size_t index, int32_t& value) {
    float number = 0.0f;
    if (!Number(index, number)) return false;
    value = Truncate(number);
    return true;
  }
  bool Text(size_t index, std::string& value) {
    if (!Is(index, AutoTestArgument::kString)) return false;
    value = elements_[index].text;
    return true;
  }
  // Whether every listed element is there with its kind; each one that is
  // not is reported.
  bool All(std::initializer_list<std::pair<size_t, AutoTestArgument::Kind>> wanted) {
    bool all = true;
    // Is stands before the && so that it runs for each listed element, even after one has failed.
    for (const auto& [index, kind] : wanted) all = Is(index, kind) && all;
    return all;
  }
  // No check of bounds or kind here or in TextAt: call them only once All has succeeded for the
  // index.
  float NumberAt(size_t index) const { return elements_[index].number; }
  const std::string& TextAt(size_t index) const { return elements_[index].text; }
  // A number read without a type check: anything else counts as 0.
  float UncheckedNumber(size_t index) const {
    return index < elements_.size() && elements_[index].kind == AutoTestArgument::kNumber
               ? elements_[index].number
               : 0.0f;
  }
  // A missing element leaves the node's timing as it was, while a given 0 or negative number turns
  // repeating off.
  void Delay(size_t index, AutoTest& node) {
    float seconds = 0.0f;
    if (Number(index, seconds)) node.SetDelay(seconds);
  }

  static int32_t Truncate(float number) {
    // Script numbers are outside input: saturate instead of overflowing.
    if (!(number == number)) return 0;
    // 2147483520 is the largest float below 2^31. The next one up, 2147483648, does not fit an
    // int32_t, and casting it would be undefined behaviour. The lower bound is itself a valid
    // int32_t, so catching it there changes nothing.
    if (number >= 2147483520.0f) return INT32_MAX;
    if (number <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(number);
  }

 private:
  // The one place where type errors are recorded. A missing element is false but no error, since
  // trailing elements are optional.
  bool Is(size_t index, AutoTestArgument::Kind kind) {
    if (index >= elements_.size()) return false;
    if (elements_[index].kind == kind) return true;
    // Only the first mismatch is kept: when a "spawn" has text at both 2 and 4, the outcome names
    // element 2 and expects a number.
    if (outcome_.wrongElement < 0) {
      outcome_.wrongElement = static_cast<int32_t>(index);
      outcome_.expected = kind;
    }
    return false;
  }

  const std::vector<AutoTestArgument>& elements_;
  AutoTestOutcome& outcome_;
};

constexpr auto kNumber = AutoTestArgument::kNumber;
constexpr auto kString = AutoTestArgument::kString;

// "category:", "tag:" or "all:" then a word, else a plain class name.
void ReadMapFilter(const std::string& filter, AutoTest& node) {
  // The order must follow AutoTestFilterKind from kFilterEvery on, because the index is added to
  // it: "animal" at 3 gives 4 + 3 = 7, kFilterAnimal. A word added here needs its enumerator and
  // the loop's bound changed too.
  static constexpr const char* kEveryKindWords[] = {
      "*",     "loot",  "infected",    "animal",       "vehicle",
      "player", "proxy", "proxystatic", "proxydynamic", "proxyabandoned"};
  std::string name;
  if (filter.find("category:") != std::string::npos) {
    node.filterKind = kFilterCategory;
    // 9 is the length of "category:", so "category:tools" gives "tools"; "tag:" and "all:" have 4.
    // With nothing after the prefix the name is empty and the filter becomes invalid below.
    name = filter.size() > 9 ? filter.substr(9) : std::string();
  } else if (filter.find("tag:") != std::string::npos) {
    node.filterKind = kFilterTag;
    name = filter.size() > 4 ? filter.substr(4) : std::string();
  } else if (filter.find("all:") != std::string::npos) {
    name = filter.size() > 4 ? filter.substr(4) : std::string();
    // Stays so when the word after "all:" is not in the list; the word still becomes the node's
    // name.
    node.filterKind = kFilterNone;
    for (int32_t i = 0; i < 10; ++i) {
      if (name == kEveryKindWords[i]) node.filterKind = kFilterEvery + i;
    }
  } else {
    node.filterKind = kFilterName;
    name = filter;
  }
  if (name.empty()) {
    node.filterKind = kFilterInvalid;
  } else {
    node.name = name;
  }
}

// The projection's cells are allocated from it: keep it in reason.
constexpr int32_t kMaxResolution = 4096;

// Reads the elements by keyword id. Values that only make sense together are tested with All
// first, so a bad element leaves none of that set stored; optional ones are read one by one. Map
// positions come as x and z, with y left at 0. Most keywords only fill the node for Dispatch to
// use later, but a few act right here.
void Fill(CentralEconomy& economy, EconomyDebug& debug, ElementReader& in, AutoTest& node) {
  const int32_t id = node.keyword->id;
  switch (id) {
    case 3:  // export
      // The size test comes first, so a command that is too short is passed over without a type
      // error.
      if (in.Size() >= 4 && in.All({{1, kNumber}, {2, kNumber}, {3, kNumber}})) {
        node.position = Vector3(in.NumberAt(1), 0.0f, in.NumberAt(2));
        node.value = in.NumberAt(3);
        // These settings change while the command is read, before Dispatch runs the node's export.
        CentralEconomySettings& settings = GetCentralEconomySettings();
        settings.rebuildFromConfiguration = true;
        settings.debugAreaCentre = node.position;
        settings.debugAreaRadius = node.value;
        settings.exportCentre = node.position;
        settings.exportRadius = node.value;
      }
      break;
    case 5:   // lifetime
    case 12:  // timeshift
    case 21:  // close_proxy
    case 26:  // mark_close_proxy
    case 27:  // mark_coincide_proxy
      in.Number(1, node.value);
      break;
    case 7:  // msgtest
      in.Delay(1, node);
      break;
    case 8:   // dynevent
    case 9:   // loot
    case 10:  // grouptest
      if (in.Size() >= 4 && in.All({{1, kNumber}, {2, kNumber}, {3, kString}})) {
        node.position = Vector3(in.NumberAt(1), 0.0f, in.NumberAt(2));
        node.name = in.TextAt(3);
      }
      // Element 4 has two uses: "dynevent" takes it as the angle, "loot" as the circle's radius.
      // It is stored as both, and element 6, when given, then replaces the angle. So 5, 3, 90 from
      // element 4 on means value 5, count 3 and angle 90, while 5 alone sets value and angle to 5.
      if (in.Number(4, node.value)) node.angle = node.value;
      in.Integer(5, node.count);
      in.Number(6, node.angle);
      break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:  // spawn_dynamic ... spawn_buildings
      if (in.Size() >= 5 &&
          in.All({{1, kNumber}, {2, kNumber}, {3, kNumber}, {4, kNumber}})) {
        node.position = Vector3(in.NumberAt(1), 0.0f, in.NumberAt(2));
        node.value = in.NumberAt(3);
        node.angle = in.NumberAt(4);
      }
      // The area is taken only from a command of exactly 8 elements. Otherwise this leaves width
      // and depth alone, and at their default of 0 LayoutSpawn works in lines instead of a grid.
      // Wrong types count as 0 here and are not reported.
      if (in.Size() == 8) {
        node.areaWidth = in.UncheckedNumber(5);
        node.areaDepth = in.UncheckedNumber(6);
        node.maxCount = ElementReader::Truncate(in.UncheckedNumber(7));
      }
      break;
    case 18:  // spawn
      if (in.Size() >= 6 && in.All({{1, kNumber},
                                    {2, kNumber},
                                    {3, kNumber},
                                    {4, kNumber},
                                    {5, kString}})) {
        node.position = Vector3(in.NumberAt(1), 0.0f, in.NumberAt(2));
        node.value = in.NumberAt(3);
        node.count = ElementReader::Truncate(in.NumberAt(4));
        node.name = in.TextAt(5);
      }
      break;
    case 19:  // avoidance_invert acts at once, on every request
      economy.Tracker().ToggleAvoidance();
      break;
    case 20:  // spawn_analyze
      in.Text(1, node.name);
      break;
    case 22:  // building_status
      if (in.Size() >= 5 && in.All({{1, kNumber}, {2, kNumber}, {3, kNumber}, {4, kString}})) {
        node.position = Vector3(in.NumberAt(1), 0.0f, in.NumberAt(2));
        node.SetDelay(in.NumberAt(3));
        node.name = in.TextAt(4);
      }
      break;
    case 23:  // new_proxy_checks
      debug.markProxies = 0;
      break;
    case 24:  // new_restock
      // Takes effect here, as keyword 23 does; Dispatch has no case for either and only counts the
      // execution.
      debug.startRestockOnInit = 1;
      break;
    case 25:  // mark_surface_proxy
      // Elements left out stay 0, which Dispatch replaces with its own defaults of 50 and 0.005.
      in.Integer(1, node.count);
      in.Number(2, node.value);
      break;
    case 29:  // log
      in.Text(1, node.name);
      in.Delay(2, node);
      break;
    case 30:  // observe
      in.Text(1, node.name);
      in.Delay(2, node);
      in.Text(3, node.target);
      break;
    case 31: {  // map
      std::string filter;
      if (in.Text(1, filter)) ReadMapFilter(filter, node);
      in.Delay(2, node);
      int32_t resolution = 0;
      // 0 or less falls back to 1024 and 10000 is cut to 4096. Without the element the node keeps
      // its resolution.
      if (in.Integer(3, resolution))
        node.resolution = resolution < 1 ? 1024 : std::min(resolution, kMaxResolution);
      break;
    }
    case 32:  // output
      // The listing's name decides what the later elements mean, so it has to be read first.
      in.Text(1, node.name);
      if (node.name == "building") {
        in.Number(2, node.value);
        // x and z are taken together or not at all.
        if (in.Size() >= 4 && in.All({{2, kNumber}, {3, kNumber}}))
          node.position = Vector3(in.NumberAt(2), 0.0f, in.NumberAt(3));
        in.Text(4, node.target);
        in.Delay(5, node);
      } else if (node.name == "suspicious") {
        in.Delay(2, node);
      } else if (node.name == "declosepoint") {
        in.Number(2, node.value);
      }
      break;
    default:  // the keywords without elements
      break;
  }
}

}  // namespace autotest_arguments

// Finds the keyword, queues a node for it and fills that node from the elements. An unknown name
// or a full queue is only logged; the outcome then reports no wrong element.
AutoTestOutcome EconomyDebug::AutoTestCommand(CentralEconomy& economy,
                                              const std::vector<AutoTestArgument>& arguments) {
  AutoTestOutcome outcome;
  if (arguments.empty() || arguments[0].kind != AutoTestArgument::kString ||
      arguments[0].text.empty()) {
    LogWithFlags(1, "[autotest:Error] Uknown or Empty name !?");
    return outcome;
  }
  const std::string& name = arguments[0].text;
  const int32_t id = FindKeyword(name);
  if (id == kUnknownKeyword) {
    LogWithFlags(1, "[autotest:Error] Name \"%s\" will be ignored...", name.c_str());
    return outcome;
  }
  // The node is queued before its elements are read, so a type error does not withdraw it: it
  // stays with whatever could be read, and the outcome names the element. Fill relies on the
  // node's keyword being set by now.
  AutoTest* const node = AddNode(id);
  if (node == nullptr) {
    LogWithFlags(1, "[autotest:Error] %zu AutoTests queued, \"%s\" will be ignored...",
                 kMaxQueuedNodes, name.c_str());
    return outcome;
  }
  autotest_arguments::ElementReader reader(arguments, outcome);
  autotest_arguments::Fill(economy, *this, reader, *node);
  LogWithFlags(1, "[autotest:Enabled] %s", name.c_str());
  return outcome;
}
