#pragma once
// A map marker: a named icon, rectangle or ellipse with a text, a colour, a
// fill brush and a size. The same record is a mission's marker, the world's
// and the body of the "Marker" message; its colour, icon, brush, size and
// shadow are derived from CfgMarkers, CfgMarkerColors and CfgMarkerBrushes
// by every holder, and never travel.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "textures/texture.h"

class NetworkMarkerRecord;
class NetworkMessageContext;
class ParamArchive;

struct MissionMarker {
  // The icon of an "ICON" marker with a type: picture, size, shadow (1
  // when its class has none) and, for the colour "Default", the class's
  // colour.
  void InitIcon();
  // From CfgMarkerColors >> colorName, except an "ICON" marker of the colour
  // "Default", which takes its CfgMarkers class's (none without a type).
  void InitColor();
  // The brush picture and its drawBorder, from CfgMarkerBrushes >> fillName.
  void InitBrush();
  void InitDrawing() {
    InitIcon();
    InitColor();
    InitBrush();
  }

  // Saves or loads the marker; a first-pass load then derives its drawing
  // values, so a saved drawBorder survives only when the brush agrees.
  LSError Serialize(ParamArchive& archive);
  // Copies the twelve travelling fields into the record or out of it; a
  // received marker then derives its drawing values. The message type of a
  // marker is 96.
  int32_t TransferMsg(NetworkMarkerRecord& record, bool sending);
  int32_t TransferMsg(NetworkMessageContext& context);

  Vector3 position;
  RString name = "";
  RString text = "";
  int32_t markerType = 0;
  RString type = "";
  RString colorName = "Default";
  PackedColor color{0xFF000000u};
  float alpha = 1.0f;
  Ref<Texture> icon;
  RString fillName = "Solid";
  Ref<Texture> brush;
  float size = 24.0f;
  float a = 1.0f;
  float b = 1.0f;
  float angle = 0.0f;
  bool drawBorder = false;
  // Set only by the icon derivation.
  int32_t shadow = 0;
};

// Marker identity on the server: names equal byte for byte.
bool MarkerNameMatch(const char* first, const char* second);
// Whether the "Marker" message names the marker.
bool MarkerMessageNameEquals(const NetworkMarkerRecord& message, const char* name);
