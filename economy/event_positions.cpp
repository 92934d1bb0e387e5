/*
 * Fills the events' position lists from the mission's XML or from the config's spawn classes,
 * writes them out as XML and looks for events whose positions lie close together. Both sources
 * append through AddPosition, which holds each event to the cap, and notify the spawners only
 * after the last position, so initial spawns see whole lists. The event types must exist before a
 * load, since names FindType does not know are skipped. Nothing here clears earlier positions, so
 * a second load adds to the first.
 */
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "app/command_line.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "economy/dynamic_events.h"
#include "economy/log_with_flags.h"
#include "economy/loot_groups.h"
#include "economy/mission_paths.h"
#include "economy/xml_readers.h"
#include "platform/file.h"

namespace {

constexpr std::string_view kEventSpawnsFile = "cfgEventSpawns.xml";
constexpr const char* kSpawnsClass = "cfgSpawns";

// Appends a position unless the event holds the most it may; one line when
// the first is cut.
void AddPosition(DynamicEventType& type, const DynamicEventPosition& position) {
  if (type.positions.size() >= kMaxEventPositions) {
    if (!type.positionsCut) {
      LogWithFlags(1, "[DynEvent] %s: more than %zu positions, the rest are dropped",
                   type.name.c_str(), kMaxEventPositions);
      type.positionsCut = true;
    }
    return;
  }
  type.positions.push_back(position);
}

// Entries without a name or naming no known event are passed over without a message. An event
// named twice gathers the positions of both entries, in file order up to the cap.
void ReadXmlEvents(const TiXmlElement& root, DynamicEvents& events) {
  for (const TiXmlElement* event = root.FirstChildElement("event"); event != nullptr;
       event = event->NextSiblingElement("event")) {
    const char* const name = event->Attribute("name");
    if (name == nullptr || name[0] == '\0') continue;
    DynamicEventType* const type = events.FindType(name);
    if (type == nullptr) continue;
    for (const TiXmlElement* pos = event->FirstChildElement("pos"); pos != nullptr;
         pos = pos->NextSiblingElement("pos")) {
      DynamicEventPosition position;
      // The fallback of -1 makes a missing coordinate fail the test below, so a pos without x or z
      // is dropped whole, while a coordinate of exactly 0 is kept.
      position.x = ReadAttributeFloat(pos, "x", -1.0f);
      position.z = ReadAttributeFloat(pos, "z", -1.0f);
      // A position must lie on the map's positive side at finite
      // coordinates: NaN and infinities (also those of numbers too large
      // for a float) are refused.
      if (!std::isfinite(position.x) || !std::isfinite(position.z) || position.x < 0.0f ||
          position.z < 0.0f)
        continue;
      // A missing, negative or non-finite angle does not cost the position; it just leaves the
      // angle at the struct's default.
      const float angle = ReadAttributeFloat(pos, "a", -1.0f);
      if (std::isfinite(angle) && angle >= 0.0f) position.angle = angle;
      AddPosition(*type, position);
    }
  }
}

// An absent entry and one that is not a class both give null, so callers need a single test.
const ParamClass* SubclassOf(const ParamEntryPtr& entry) {
  return entry.IsValid() && entry->IsClass() ? entry->GetClassInterface() : nullptr;
}

// A missing or non-numeric item reads as 0 instead of making the whole position invalid.
float NumberAt(const IParamArrayValue& element, int index) {
  const IParamArrayValue* const item = element.GetItem(index);
  if (item == nullptr || !(item->IsIntValue() || item->IsFloatValue())) return 0.0f;
  return item->GetFloat();
}

// Each inner array is one position in the order x, z, angle. {100, 200} gives x 100, z 200 and
// angle 0; {100} is too short to hold coordinates and is stored at 0, 0. Elements that are not
// arrays add nothing.
void ReadLocations(const ParamEntry& locations, DynamicEventType& type) {
  for (int i = 0; i < locations.GetSize(); ++i) {
    const IParamArrayValue& element = locations.GetItem(i);
    if (!element.IsArrayValue()) continue;
    DynamicEventPosition position;
    position.x = 0.0f;
    position.z = 0.0f;
    const int count = element.GetItemCount();
    if (count >= 2) {
      position.x = NumberAt(element, 0);
      position.z = NumberAt(element, 1);
    }
    const float angle = count >= 3 ? NumberAt(element, 2) : 0.0f;
    // Here a missing angle becomes an explicit 0, unlike in the XML, where it leaves the default.
    // A negative one leaves the default in both.
    if (angle >= 0.0f) position.angle = angle;
    AddPosition(type, position);
  }
}

// Six decimals are printed, so 12.5 becomes 12.500000. The largest float has 39 digits before the
// point, which with sign, point, decimals and terminator makes 48 characters and fits the buffer.
std::string FloatText(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

}  // namespace

// The secondary spawner is handed the chained event, so a pending mark it sets lands on that event
// and not on this one.
void DynamicEventType::NotifyPositionsLoaded() {
  if (primarySpawner != nullptr) primarySpawner->OnSpawnInitial(*this);
  if (secondarySpawner != nullptr && chainedEvent != nullptr)
    secondarySpawner->OnSpawnInitial(*chainedEvent);
}

// Makes n swaps of two independently drawn indices. Both are drawn before they are compared, so a
// list of n positions takes 2n numbers from the generator, and a list shorter than two takes none.
void DynamicEventType::ShufflePositions(const EventUniform& uniform) {
  const size_t n = positions.size();
  if (n < 2) return;
  for (size_t step = 0; step < n; ++step) {
    const size_t a = LootRandomStart(n, uniform());
    const size_t b = LootRandomStart(n, uniform());
    if (a != b) std::swap(positions[a], positions[b]);
  }
}

void DynamicEvents::NotifyPositionsLoaded() {
  for (const auto& type : types_) type->NotifyPositionsLoaded();
}

void DynamicEvents::ShufflePositions(const EventUniform& uniform) {
  for (const auto& type : types_) type->ShufflePositions(uniform);
}

// True means that the text had a root element, even when no event in it was known.
bool DynamicEvents::LoadEventSpawnsXmlText(const std::string& text) {
  // The TinyXML document owns the elements root points into, so it has to live until ReadXmlEvents
  // is done.
  TiXmlDocument document;
  const TiXmlElement* const root = ParseXmlRoot(document, text, kEventSpawnsFile);
  if (root == nullptr) return false;
  ReadXmlEvents(*root, *this);
  NotifyPositionsLoaded();
  return true;
}

// A missing file or root returns before any event is touched, and the spawners are then not
// notified.
bool DynamicEvents::LoadEventSpawns() {
  const MissionFileRecord file = MissionFileInfo(kEventSpawnsFile);
  if (!file.found) return false;
  TiXmlDocument document;
  const TiXmlElement* const root = LoadXmlRoot(document, file.path);
  if (root == nullptr) return false;
  ReadXmlEvents(*root, *this);
  NotifyPositionsLoaded();
  return true;
}

// Expects a ServerEvents class inside cfgSpawns, with one subclass per event, named after it. A
// missing cfgSpawns is logged, a missing ServerEvents is not; both give false.
bool DynamicEvents::LoadSpawnDefinitions(const ParamClass& config, bool writeXml) {
  const ParamClass* const spawns = SubclassOf(config.FindEntry(kSpawnsClass));
  if (spawns == nullptr) {
    LstF("!!! Failed to load \"%s\" - No spawn definition can be spawned.", kSpawnsClass);
    return false;
  }
  const ParamClass* const serverEvents = SubclassOf(spawns->FindEntry("ServerEvents"));
  if (serverEvents == nullptr) return false;
  for (int i = 0; i < serverEvents->GetEntryCount(); ++i) {
    const ParamClass* const eventClass = SubclassOf(serverEvents->GetEntryByIndex(i));
    if (eventClass == nullptr) continue;
    DynamicEventType* const type = FindType(eventClass->GetName().CStr());
    if (type == nullptr) continue;
    for (int k = 0; k < eventClass->GetEntryCount(); ++k) {
      const ParamEntryPtr entry = eventClass->GetEntryByIndex(k);
      if (!entry.IsValid() || !entry->IsArray()) continue;
      // The comparison is case-sensitive: an array named Locations would be ignored.
      if (std::string_view(entry->GetName().CStr()) != "locations") continue;
      ReadLocations(*entry, *type);
    }
  }
  NotifyPositionsLoaded();
  // The result of the write is not looked at, because the positions are already loaded and usable
  // without the file.
  if (writeXml) WriteEventSpawnsXml();
  return true;
}

bool DynamicEvents::LoadSpawnDefinitions() {
  return LoadSpawnDefinitions(GlobalConfig(),
                              CommandLineParams::FromProcess().Has("createMissionXML"));
}

// LinkEndChild hands each new element to its parent, and the document frees the whole tree at the
// end, so nothing is deleted here. An event without positions still gets its empty element.
std::string DynamicEvents::EventSpawnsXmlText() const {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
  auto* const root = new TiXmlElement("eventposdef");
  document.LinkEndChild(root);
  for (const auto& type : types_) {
    auto* const event = new TiXmlElement("event");
    event->SetAttribute("name", type->name.c_str());
    root->LinkEndChild(event);
    for (const DynamicEventPosition& position : type->positions) {
      auto* const pos = new TiXmlElement("pos");
      pos->SetAttribute("x", FloatText(position.x).c_str());
      pos->SetAttribute("z", FloatText(position.z).c_str());
      // Leaving out a negative angle makes the XML reader keep its default, so a position without
      // a heading has none after being read back.
      if (position.angle >= 0.0f) pos->SetAttribute("a", FloatText(position.angle).c_str());
      event->LinkEndChild(pos);
    }
  }
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.CStr();
}

bool DynamicEvents::WriteEventSpawnsXml() const {
  const MissionFileRecord file = OpenMissionFile(kEventSpawnsFile, true);
  if (!file.found) return false;
  const std::string text = EventSpawnsXmlText();
  platform::WritableFile out =
      platform::WritableFile::Open(file.path, platform::WritableFile::Mode::Replace);
  // The order of the tests matters: nothing is written to a file that did not open, and Close is
  // tried only after a full write. A short write or a failed Close counts as a failure like the
  // rest.
  if (!out.IsOpen() || out.Write(text.data(), text.size()) != text.size() || !out.Close()) {
    out.Abandon();
    LstF("!!! Failed to write \"%s\"", MissionDisplayPath(file.path).c_str());
    return false;
  }
  return true;
}

// Compares squared distances, which spares the square root; a pair exactly at the range does not
// count. With range 5, offsets of 3 and 4 give 25 and are passed over, while 3 and 3 give 18 and
// count. Pairs are counted, so one position near two of the other event's adds 2.
int32_t ClosePosition(const DynamicEventType& a, const DynamicEventType& b, float range) {
  const float rangeSquared = range * range;
  int32_t count = 0;
  for (const DynamicEventPosition& p : a.positions) {
    for (const DynamicEventPosition& q : b.positions) {
      const float dx = p.x - q.x;
      const float dz = p.z - q.z;
      if (dx * dx + dz * dz >= rangeSquared) continue;
      LogWithFlags(1, "[ClosePosition] Event:%s [pos:%0.2f,%0.2f] with Event:%s pos:[%0.2f,%0.2f]",
                   a.name.c_str(), static_cast<double>(p.x), static_cast<double>(p.z),
                   b.name.c_str(), static_cast<double>(q.x), static_cast<double>(q.z));
      ++count;
    }
  }
  return count;
}

// Starting j at i + 1 compares each pair of events once and no event with itself. The total is a
// number of position pairs, not of events.
int32_t DynamicEvents::CheckSimilarPositions(float range) const {
  int32_t total = 0;
  for (size_t i = 0; i < types_.size(); ++i) {
    for (size_t j = i + 1; j < types_.size(); ++j) {
      const int32_t count = ClosePosition(*types_[i], *types_[j], range);
      if (count <= 0) continue;
      LogWithFlags(1, "  !!! Check events %s and %s, they have:%d in range:%0.2f similar positions...",
                   types_[i]->name.c_str(), types_[j]->name.c_str(), count,
                   static_cast<double>(range));
      total += count;
    }
  }
  LogWithFlags(1, "  !!! Check events total: %d point at similar positions...", total);
  return total;
}
