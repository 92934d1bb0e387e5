/*
 * Moves a map marker in and out of archives and network records, and derives its pictures, size,
 * shadow, colour and border from the configuration. Both ways in, a first-pass load and a received
 * record, fill the plain fields first and then run InitDrawing, because the derivation looks its
 * classes up by type, colorName and fillName. The ways out copy the fields as they stand. Pictures
 * come from TheMissionTextures and can be null while the other derived values are set.
 */
#include "missions/records/mission_marker.h"

#include <strings.h>

#include <cstring>

#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "config/readers/color_readers.h"
#include "missions/records/mission_textures.h"
#include "missions/records/template_enumerations.h"
#include "missions/records/template_members.h"
#include "network/formats/network_simple_object.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"

namespace {

// CfgName >> member through the configuration's access: a missing class is
// reported and reads as the empty error class.
ParamEntryPtr ConfigClass(const char* root, const RString& member) {
  return GlobalConfig().GetEntry(root).GetEntry(member.CStr());
}

// An empty name gives a null picture without asking the texture source; any other name is
// normalized before it is passed on.
Ref<Texture> LoadPicture(const RString& configured) {
  if (configured.IsEmpty()) return Ref<Texture>();
  return TheMissionTextures().Load(NormalizeTextureName(configured.CStr()));
}

// Ignores case, so "default" and "DEFAULT" count too.
bool IsDefaultColor(const RString& name) {
  return strcasecmp(name.CStr(), "Default") == 0;
}

}  // namespace

// Other shapes, and an icon without a type, return early and keep the picture, size and shadow
// they had; nothing is reset.
void MissionMarker::InitIcon() {
  if (markerType != static_cast<int32_t>(MarkerShape::Icon) || type.IsEmpty()) return;
  const ParamEntryPtr marker = ConfigClass("CfgMarkers", type);
  icon = LoadPicture(marker.GetEntry("icon")->GetValueString());
  size = marker.GetEntry("size")->GetFloat();
  // FindEntry gives an empty pointer when the class leaves shadow out, which is allowed here; the
  // value is then 1.
  const ParamEntryPtr shadowEntry = marker->FindEntry("shadow");
  shadow = shadowEntry ? shadowEntry->GetInt() : 1;
  if (IsDefaultColor(colorName)) PackedColorFromConfig(*marker.GetEntry("color"), color);
}

// For a rectangle or ellipse "Default" is no special case: it is looked up in CfgMarkerColors like
// any other colour name.
void MissionMarker::InitColor() {
  if (markerType != static_cast<int32_t>(MarkerShape::Icon) || !IsDefaultColor(colorName)) {
    PackedColorFromConfig(*ConfigClass("CfgMarkerColors", colorName).GetEntry("color"), color);
    return;
  }
  if (type.IsEmpty()) return;
  PackedColorFromConfig(*ConfigClass("CfgMarkers", type).GetEntry("color"), color);
}

// Overwrites drawBorder, so it has to run after that field was loaded or received.
void MissionMarker::InitBrush() {
  const ParamEntryPtr brushClass = ConfigClass("CfgMarkerBrushes", fillName);
  brush = LoadPicture(brushClass.GetEntry("texture")->GetValueString());
  drawBorder = brushClass.GetEntry("drawBorder")->GetBool();
}

// The first member that fails ends the call with its error; the members before it are already
// changed and InitDrawing is not reached.
LSError MissionMarker::Serialize(ParamArchive& archive) {
#define VORN_MEMBER(call)                                \
  do {                                                   \
    const LSError member_result = (call);                \
    if (member_result != LSOK) return member_result;     \
  } while (false)
  VORN_MEMBER(SerializePositionMember(archive, "position", position, 1));
  VORN_MEMBER(archive.SerializeString("name", name, 1));
  VORN_MEMBER(SerializeStringMember(archive, "text", text, 1, ""));
  VORN_MEMBER(SerializeMarkerShape(archive, "markerType", markerType, 1, 0));
  VORN_MEMBER(archive.SerializeString("type", type, 1));
  VORN_MEMBER(SerializeStringMember(archive, "colorName", colorName, 1, "Default"));
  VORN_MEMBER(SerializeFloatMember(archive, "alpha", alpha, 1, 1.0));
  VORN_MEMBER(SerializeStringMember(archive, "fillName", fillName, 1, "Solid"));
  VORN_MEMBER(SerializeFloatMember(archive, "a", a, 1, 1.0));
  VORN_MEMBER(SerializeFloatMember(archive, "b", b, 1, 1.0));
  VORN_MEMBER(SerializeFloatMember(archive, "angle", angle, 1, 0.0));
  VORN_MEMBER(SerializeBoolMember(archive, "drawBorder", drawBorder, 1, false));
#undef VORN_MEMBER
  if (archive.IsLoading() && archive.GetPass() == 1) InitDrawing();
  return LSOK;
}

int32_t MissionMarker::TransferMsg(NetworkMarkerRecord& record, bool sending) {
  if (sending) {
    record.position = position;
    record.name = name;
    record.text = text;
    record.markerType = markerType;
    record.type = type;
    record.colorName = colorName;
    record.alpha = alpha;
    record.fillName = fillName;
    record.a = a;
    record.b = b;
    record.angle = angle;
    record.drawBorder = drawBorder;
    return kNetworkTransferOk;
  }
  position = record.position;
  name = record.name;
  text = record.text;
  markerType = record.markerType;
  type = record.type;
  colorName = record.colorName;
  alpha = record.alpha;
  fillName = record.fillName;
  a = record.a;
  b = record.b;
  angle = record.angle;
  drawBorder = record.drawBorder;
  // Needs type, colorName and fillName from the record, so it comes last.
  InitDrawing();
  return kNetworkTransferOk;
}

// A null record or one of another kind is refused before any field is touched, since dynamic_cast
// gives null for both.
int32_t MissionMarker::TransferMsg(NetworkMessageContext& context) {
  auto* const record = dynamic_cast<NetworkMarkerRecord*>(context.Record());
  if (record == nullptr) return kNetworkTransferBadRecord;
  return TransferMsg(*record, context.IsSending());
}

// Null counts as an empty name, so two nulls match. Case matters: "Alpha" and "alpha" are
// different markers.
bool MarkerNameMatch(const char* first, const char* second) {
  return std::strcmp(first != nullptr ? first : "", second != nullptr ? second : "") == 0;
}

bool MarkerMessageNameEquals(const NetworkMarkerRecord& message, const char* name) {
  return MarkerNameMatch(message.name.CStr(), name);
}
