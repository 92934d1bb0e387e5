/*
 * Implements the marker commands over one process-wide marker list, with optional sending to the
 * other computers. Creation goes through CreateMarkerHere, changes through ChangeScriptMarker and
 * most reads through ReadScriptMarker, so lookup by cut name and the handling of missing markers
 * sit in a few places. Setters check and convert their values before looking for the marker, then
 * apply the change and, in the shared form, send the result. Sending goes through the installed
 * ScriptMarkerNetwork and happens only once the client's state is past a threshold. The map-click
 * commands merely store their values, and the grid command turns a place into text.
 */
#include "bindings/commands/handlers/marker_commands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "bindings/commands/handlers/broadcast_text.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "missions/map_grid.h"
#include "missions/records/mission_marker.h"
#include "missions/records/template_enumerations.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "world/mission_markers.h"

namespace marker_commands {
namespace {

// Null means that the default network in TheScriptMarkerNetwork is used. The pointer is only
// borrowed: nothing here deletes it.
ScriptMarkerNetwork* installedMarkerNetwork = nullptr;

// The client sends markers once it holds the mission.
constexpr int32_t kMarkerSilentState = 7;
constexpr int32_t kMarkerChannel = 0;
// The result of MarkerShapeCode for a name that is not in the table. It is stored in the marker
// like any other code.
constexpr int32_t kUnknownMarkerShape = std::numeric_limits<int32_t>::min();

// Separates the plain commands, which send the marker after changing it, from the Local ones,
// which stop at this computer's list.
enum class MarkerScope { kLocal, kShared };

// Expects a name that is already cut; the overload below does the cutting for names straight from
// a script. Null when FindNoCase gives a negative index.
MissionMarker* FindScriptMarker(const char* name) {
  MissionMarkers& markers = TheMissionMarkers();
  const int index = markers.FindNoCase(name);
  return index >= 0 ? &markers.KeepingName(index) : nullptr;
}

// Names are kept cut, so the name as a script wrote it is cut the same way
// before it is looked for.
MissionMarker* FindScriptMarker(const GameValue& name) {
  return FindScriptMarker(CutBroadcastText(name.GetString()).CStr());
}

// The comparison is strict: in state 7 nothing is sent, from state 8 on the marker goes out. A
// change made earlier stays in the local list and is not queued here.
void SendScriptMarker(const MissionMarker& marker) {
  ScriptMarkerNetwork& network = TheScriptMarkerNetwork();
  if (network.ComponentState() > kMarkerSilentState) network.MarkerCreate(marker);
}

void ReportMarkerLimitOnce() {
  static std::atomic<bool> reported{false};
  // The plain load spares later calls the atomic write. If several threads pass it together,
  // exchange returns false to just one of them, so the line is logged once per process. Relaxed
  // order is enough because the flag guards no other data.
  if (reported.load(std::memory_order_relaxed) || reported.exchange(true)) return;
  LstF("createMarker: at most %d markers exist; no more are created", kMaxScriptMarkers);
}

// Reports GEN and returns false for NaN or an infinity; callers then return before they touch a
// marker.
bool MarkerNumberFinite(GameState& state, float value) {
  if (std::isfinite(value)) return true;
  state.SetError(EvalGen);
  return false;
}

int32_t MarkerShapeCode(const char* name) {
  // The table has no length: a row with an empty name ends it. The first row that matches without
  // regard to case wins.
  for (const EnumName* row = GetMarkerShapeNames(); !row->name.IsEmpty(); ++row) {
    if (StrICmp(row->name.CStr(), name) == 0) return row->value;
  }
  return kUnknownMarkerShape;
}

// The reverse of MarkerShapeCode. A code with no row, as an unknown shape name may leave behind,
// reads as an empty text.
const char* MarkerShapeName(int32_t code) {
  for (const EnumName* row = GetMarkerShapeNames(); !row->name.IsEmpty(); ++row) {
    if (row->value == code) return row->name.CStr();
  }
  return "";
}

// Applies the change to the first marker with the name and, for the plain
// form, sends it; nothing at all for a name no marker has.
template <class Change>
GameValue ChangeScriptMarker(const GameValue& name, MarkerScope scope, Change change) {
  MissionMarker* const marker = FindScriptMarker(name);
  if (marker == nullptr) return {};
  // The change must come before the sending, since the message is filled from the marker as it
  // then stands. The whole marker is sent, so earlier Local changes travel along: after
  // SetMarkerTextLocal, a SetMarkerColor on the same marker also sends the local text.
  change(*marker);
  if (scope == MarkerScope::kShared) SendScriptMarker(*marker);
  return {};
}

// Nil means the array itself was wrong, and an empty string means no marker could be made from it.
// The list is touched only after all checks have passed.
GameValue CreateMarkerHere(GameState& state, const GameValue& operand) {
  const GameArrayType& items = operand.GetArray();
  if (!CheckArraySize(state, items, 2) || !CheckType(state, items[0], GameString)) return {};
  Vector3 position;
  if (!GetWorldPosFromValue(state, position, items[1])) return GameValue("");
  if (!std::isfinite(position.x) || !std::isfinite(position.y) ||
      !std::isfinite(position.z)) {
    state.SetError(EvalGen);
    return GameValue("");
  }
  // Cut before the search, so that names are compared in the form in which they are kept. Two long
  // names that differ only beyond the cut count as the same name, and the second is refused.
  const RString name = CutBroadcastText(items[0].GetString());
  if (FindScriptMarker(name.CStr()) != nullptr) return GameValue("");
  MissionMarkers& markers = TheMissionMarkers();
  // Comes after the name test, so a taken name in a full list does not log the limit.
  if (markers.Size() >= kMaxScriptMarkers) {
    ReportMarkerLimitOnce();
    return GameValue("");
  }
  MissionMarker marker;
  marker.name = name;
  marker.position = position;
  markers.Add(marker);
  // Gives back the name as written, which may be longer than the kept one. It still finds the
  // marker, because lookups cut it the same way.
  return items[0];
}

GameValue SetMarkerAlphaIn(GameState& state, const GameValue& name, const GameValue& alpha, MarkerScope scope) {
  const float value = alpha.GetScalar();
  // Checked before the lookup, so a bad number reports GEN even if no marker has the name.
  if (!MarkerNumberFinite(state, value)) return {};
  return ChangeScriptMarker(name, scope, [value](MissionMarker& marker) {
    // Limits alpha to 0 through 1: 1.7 becomes 1, -0.5 becomes 0 and 0.25 stays. Negative zero
    // takes the second branch and is stored as plain 0.
    marker.alpha = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
  });
}

GameValue SetMarkerBrushIn(const GameValue& name, const GameValue& brush, MarkerScope scope) {
  const RString fill = CutBroadcastText(brush.GetString());
  // Capturing by reference is enough here and in the other setters, as ChangeScriptMarker runs the
  // change before it returns and does not keep it.
  return ChangeScriptMarker(name, scope, [&fill](MissionMarker& marker) {
    marker.fillName = fill;
    // Has to follow the assignment, or it would run with the previous name. InitColor and InitIcon
    // are placed after their names for the same reason.
    marker.InitBrush();
  });
}

GameValue SetMarkerColorIn(const GameValue& name, const GameValue& color, MarkerScope scope) {
  const RString colorName = CutBroadcastText(color.GetString());
  return ChangeScriptMarker(name, scope, [&colorName](MissionMarker& marker) {
    marker.colorName = colorName;
    marker.InitColor();
  });
}

GameValue SetMarkerDirIn(GameState& state, const GameValue& name, const GameValue& degrees, MarkerScope scope) {
  const float angle = degrees.GetScalar();
  if (!MarkerNumberFinite(state, angle)) return {};
  // The angle is not wrapped to one turn: 450 is stored as 450, and MarkerDir returns it so.
  return ChangeScriptMarker(name, scope, [angle](MissionMarker& marker) { marker.angle = angle; });
}

GameValue SetMarkerPosIn(GameState& state, const GameValue& name, const GameValue& position, MarkerScope scope) {
  Vector3 point;
  if (!GetWorldPosFromValue(state, point, position)) return {};
  // The chain stops at the first coordinate that is not finite, so GEN is set once. The height is
  // stored and sent with the marker although MarkerPos does not report it.
  if (!MarkerNumberFinite(state, point.x) || !MarkerNumberFinite(state, point.y) ||
      !MarkerNumberFinite(state, point.z))
    return {};
  return ChangeScriptMarker(name, scope, [&point](MissionMarker& marker) { marker.position = point; });
}

GameValue SetMarkerShapeIn(const GameValue& name, const GameValue& shape, MarkerScope scope) {
  // The script's text is used only for the lookup and is not kept, so it needs no cutting.
  const int32_t code = MarkerShapeCode(shape.GetString().CStr());
  return ChangeScriptMarker(name, scope, [code](MissionMarker& marker) { marker.markerType = code; });
}

GameValue SetMarkerSizeIn(GameState& state, const GameValue& name, const GameValue& size, MarkerScope scope) {
  const GameArrayType& items = size.GetArray();
  // Tests the types directly instead of through CheckType, so a wrong element type gives GEN just
  // as a wrong count does. Any finite pair passes, negative numbers included.
  if (items.Size() != 2 || items[0].GetType() != GameScalar || items[1].GetType() != GameScalar) {
    state.SetError(EvalGen);
    return {};
  }
  const float a = items[0].GetScalar();
  const float b = items[1].GetScalar();
  if (!MarkerNumberFinite(state, a) || !MarkerNumberFinite(state, b)) return {};
  return ChangeScriptMarker(name, scope, [a, b](MissionMarker& marker) {
    marker.a = a;
    marker.b = b;
  });
}

GameValue SetMarkerTextIn(const GameValue& name, const GameValue& text, MarkerScope scope) {
  const RString label = CutBroadcastText(text.GetString());
  return ChangeScriptMarker(name, scope, [&label](MissionMarker& marker) { marker.text = label; });
}

GameValue SetMarkerTypeIn(const GameValue& name, const GameValue& type, MarkerScope scope) {
  const RString typeName = CutBroadcastText(type.GetString());
  return ChangeScriptMarker(name, scope, [&typeName](MissionMarker& marker) {
    marker.type = typeName;
    marker.InitIcon();
  });
}

// `missing` is what the script gets when no marker has the name. It is an ordinary value, so a
// script can't tell a missing marker from one that really holds it, such as an empty text.
template <class Read>
GameValue ReadScriptMarker(const GameValue& name, GameValue missing, Read read) {
  const MissionMarker* const marker = FindScriptMarker(name);
  if (marker == nullptr) return missing;
  return read(*marker);
}

GameValue MarkerPair(float first, float second) {
  GameArrayType items;
  items.Add(GameValue(first));
  items.Add(GameValue(second));
  return GameValue(std::move(items));
}

}  // namespace
}  // namespace marker_commands

using namespace marker_commands;

// Resolved at each use and not in the constructor, so an object built without a manager works with
// whichever one the process has at the time of the call.
NetworkManager& ScriptMarkerNetwork::Manager() {
  return manager_ != nullptr ? *manager_ : GetNetworkManager();
}

int32_t ScriptMarkerNetwork::ComponentState() {
  return NetworkManagerForwarding::Of(Manager()).GetClientState();
}

void ScriptMarkerNetwork::MarkerCreate(const MissionMarker& marker) {
  const Ref<NetworkMessageMarker> record(new NetworkMessageMarker);
  // Works on a copy because TransferMsg is called on a non-const object, while the caller's marker
  // must stay as it is.
  MissionMarker sent = marker;
  sent.TransferMsg(*record, true);
  // The Ref above holds the record for the whole of this call.
  NetworkManagerForwarding::Of(Manager()).Send([&record](ClientSenders& senders) {
    return senders.CreateMarker(kMarkerChannel, nullptr, {}, NetworkMessageRef(record.Get()));
  });
}

void ScriptMarkerNetwork::MarkerDelete(const char* name) {
  NetworkManagerForwarding::Of(Manager()).Send(
      [name](ClientSenders& senders) { return senders.DeleteMarker(name); });
}

ScriptMarkerNetwork& TheScriptMarkerNetwork() {
  // Built on first use and kept for the life of the process; an installed network merely hides it.
  static ScriptMarkerNetwork process;
  return installedMarkerNetwork != nullptr ? *installedMarkerNetwork : process;
}

// Hands back the previous pointer so that a caller can put it back later. The new object must stay
// alive for as long as it is installed.
ScriptMarkerNetwork* InstallScriptMarkerNetwork(ScriptMarkerNetwork* network) {
  ScriptMarkerNetwork* const previous = installedMarkerNetwork;
  installedMarkerNetwork = network;
  return previous;
}

MapClickHandler& TheMapClickHandler() {
  static MapClickHandler handler;
  return handler;
}

GameValue CreateMarkerLocal(GameState* state, const GameValue& operand) {
  return CreateMarkerHere(*state, operand);
}

GameValue CreateMarker(GameState* state, const GameValue& operand) {
  // Success is judged by the growth of the list, because the returned text can't show it: a marker
  // named "" gives back "", which is also the answer to a refused one.
  const int before = TheMissionMarkers().Size();
  const GameValue created = CreateMarkerHere(*state, operand);
  // A nil from CreateMarkerHere becomes an empty string, so this form returns a string in either
  // case.
  const RString name = created.IsNilOrEmpty() ? RString("") : created.GetString();
  // A marker is made only under a name no other has: the new one, last in
  // the list, is the one of that name.
  const MissionMarkers& markers = TheMissionMarkers();
  if (markers.Size() > before) SendScriptMarker(markers[markers.Size() - 1]);
  return GameValue(name);
}

GameValue DeleteMarkerLocal(GameState*, const GameValue& name) {
  MissionMarkers& markers = TheMissionMarkers();
  const int index = markers.FindNoCase(CutBroadcastText(name.GetString()).CStr());
  if (index >= 0) markers.Delete(index);
  return {};
}

GameValue DeleteMarker(GameState*, const GameValue& name) {
  MissionMarkers& markers = TheMissionMarkers();
  const int index = markers.FindNoCase(CutBroadcastText(name.GetString()).CStr());
  if (index < 0) return {};
  // The other computers are told the name the marker had, as kept.
  const RString removed = markers[index].name;
  markers.Delete(index);
  ScriptMarkerNetwork& network = TheScriptMarkerNetwork();
  // The same threshold as in SendScriptMarker. The marker is gone from the local list even when no
  // message is sent.
  if (network.ComponentState() > kMarkerSilentState) network.MarkerDelete(removed.CStr());
  return {};
}

GameValue MarkerAlpha(GameState*, const GameValue& name) {
  return ReadScriptMarker(name, GameValue(1.0f),
                    [](const MissionMarker& marker) { return GameValue(marker.alpha); });
}

GameValue MarkerBrush(GameState*, const GameValue& name) {
  return ReadScriptMarker(name, GameValue(""),
                    [](const MissionMarker& marker) { return GameValue(marker.fillName); });
}

GameValue MarkerColor(GameState*, const GameValue& name) {
  return ReadScriptMarker(name, GameValue(""),
                    [](const MissionMarker& marker) { return GameValue(marker.colorName); });
}

GameValue MarkerDir(GameState*, const GameValue& name) {
  return ReadScriptMarker(name, GameValue(0.0f),
                    [](const MissionMarker& marker) { return GameValue(marker.angle); });
}

GameValue MarkerPos(GameState*, const GameValue& name) {
  const MissionMarker* const marker = FindScriptMarker(name);
  // A missing marker goes the same way as a found one, so both results are built by ScriptPosition
  // and have the same form.
  const Vector3 position = marker != nullptr ? marker->position : Vector3(0, 0, 0);
  // The height is never reported: a marker lies on the map.
  return ScriptPosition(Vector3(position.x, 0.0f, position.z));
}

GameValue MarkerShape(GameState*, const GameValue& name) {
  return ReadScriptMarker(name, GameValue(""), [](const MissionMarker& marker) {
    return GameValue(MarkerShapeName(marker.markerType));
  });
}

GameValue MarkerSize(GameState*, const GameValue& name) {
  return ReadScriptMarker(name, MarkerPair(0.0f, 0.0f),
                    [](const MissionMarker& marker) { return MarkerPair(marker.a, marker.b); });
}

GameValue MarkerText(GameState*, const GameValue& name) {
  return ReadScriptMarker(name, GameValue(""),
                    [](const MissionMarker& marker) { return GameValue(marker.text); });
}

GameValue MarkerType(GameState*, const GameValue& name) {
  return ReadScriptMarker(name, GameValue(""),
                    [](const MissionMarker& marker) { return GameValue(marker.type); });
}

// From here on, each plain setter and its Local twin call one shared function and differ only in
// the scope they pass. The ones for brush, color, shape, text and type take no state, since their
// helpers report no errors.
GameValue SetMarkerAlpha(GameState* state, const GameValue& name, const GameValue& alpha) {
  return SetMarkerAlphaIn(*state, name, alpha, MarkerScope::kShared);
}
GameValue SetMarkerAlphaLocal(GameState* state, const GameValue& name, const GameValue& alpha) {
  return SetMarkerAlphaIn(*state, name, alpha, MarkerScope::kLocal);
}
GameValue SetMarkerBrush(GameState*, const GameValue& name, const GameValue& brush) {
  return SetMarkerBrushIn(name, brush, MarkerScope::kShared);
}
GameValue SetMarkerBrushLocal(GameState*, const GameValue& name, const GameValue& brush) {
  return SetMarkerBrushIn(name, brush, MarkerScope::kLocal);
}
GameValue SetMarkerColor(GameState*, const GameValue& name, const GameValue& color) {
  return SetMarkerColorIn(name, color, MarkerScope::kShared);
}
GameValue SetMarkerColorLocal(GameState*, const GameValue& name, const GameValue& color) {
  return SetMarkerColorIn(name, color, MarkerScope::kLocal);
}
GameValue SetMarkerDir(GameState* state, const GameValue& name, const GameValue& degrees) {
  return SetMarkerDirIn(*state, name, degrees, MarkerScope::kShared);
}
GameValue SetMarkerDirLocal(GameState* state, const GameValue& name, const GameValue& degrees) {
  return SetMarkerDirIn(*state, name, degrees, MarkerScope::kLocal);
}
GameValue SetMarkerPos(GameState* state, const GameValue& name, const GameValue& position) {
  return SetMarkerPosIn(*state, name, position, MarkerScope::kShared);
}
GameValue SetMarkerPosLocal(GameState* state, const GameValue& name, const GameValue& position) {
  return SetMarkerPosIn(*state, name, position, MarkerScope::kLocal);
}
GameValue SetMarkerShape(GameState*, const GameValue& name, const GameValue& shape) {
  return SetMarkerShapeIn(name, shape, MarkerScope::kShared);
}
GameValue SetMarkerShapeLocal(GameState*, const GameValue& name, const GameValue& shape) {
  return SetMarkerShapeIn(name, shape, MarkerScope::kLocal);
}
GameValue SetMarkerSize(GameState* state, const GameValue& name, const GameValue& size) {
  return SetMarkerSizeIn(*state, name, size, MarkerScope::kShared);
}
GameValue SetMarkerSizeLocal(GameState* state, const GameValue& name, const GameValue& size) {
  return SetMarkerSizeIn(*state, name, size, MarkerScope::kLocal);
}
GameValue SetMarkerText(GameState*, const GameValue& name, const GameValue& text) {
  return SetMarkerTextIn(name, text, MarkerScope::kShared);
}
GameValue SetMarkerTextLocal(GameState*, const GameValue& name, const GameValue& text) {
  return SetMarkerTextIn(name, text, MarkerScope::kLocal);
}
GameValue SetMarkerType(GameState*, const GameValue& name, const GameValue& type) {
  return SetMarkerTypeIn(name, type, MarkerScope::kShared);
}
GameValue SetMarkerTypeLocal(GameState*, const GameValue& name, const GameValue& type) {
  return SetMarkerTypeIn(name, type, MarkerScope::kLocal);
}

GameValue MapGridPositionOf(GameState* state, const GameValue& place) {
  Vector3 position;
  // An object is handled apart so that a null one gives "" at once. The position overload used for
  // it takes no GameState, unlike the one for other values, which may report through it.
  if (place.GetType() == GameObject) {
    if (GameValueToEntityAI(place) == nullptr) return GameValue("");
    if (!GetWorldPosFromValue(position, place)) return GameValue("");
  } else if (!GetWorldPosFromValue(*state, position, place)) {
    return GameValue("");
  }
  std::string reference = MapGridPosition(position);
  // Bounds the length of the text handed to the script; shorter references pass unchanged.
  if (reference.size() > kMaxGridReferenceLength) reference.resize(kMaxGridReferenceLength);
  return GameValue(reference.c_str());
}

GameValue OnMapSingleClick(GameState*, const GameValue& handler) {
  // Replaces both members, so parameters from an earlier registration do not stay behind with the
  // new handler.
  TheMapClickHandler() = {handler, GameValue()};
  return {};
}

GameValue OnMapSingleClickWithParameters(GameState*, const GameValue& parameters,
                                         const GameValue& handler) {
  // The script's left operand is the parameters, but the struct holds the handler first, hence the
  // swapped order.
  TheMapClickHandler() = {handler, parameters};
  return {};
}
