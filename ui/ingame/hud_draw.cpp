// The HUD's drawing: the connection-lost text, the vehicle status, the task
// and custom markers, the weapon cursor and the aim cursor with the target's
// information, all through the drawing engine's 2D calls in screen pixels.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/fonts/font.h"
#include "engine/geometry.h"
#include "entities/person.h"
#include "entities/target.h"
#include "objects/object.h"
#include "objects/object_link.h"
#include "textures/core_data.h"
#include "textures/texture.h"
#include "ui/ingame/in_game_ui.h"
#include "ui/ingame/in_game_ui_world.h"
#include "unitai/ai_brain.h"

namespace hud_draw {
namespace {

// Turns whole cycles into radians for BlinkColor and maps a heading onto the compass strip.
constexpr float kTwoPi = 6.28318531f;
constexpr int32_t kCoreAim = 9;
constexpr int32_t kCoreWeapon = 10;
constexpr int32_t kCoreOutArrow = 16;
constexpr int32_t kSideCivilian = 3;
constexpr size_t kConnectionLostChars = 256;
// The 2D interface's second blending mode, which style 2 selects.
constexpr uint32_t kSecondBlendingMode = 0x1000u;
// A fraction of the screen width: at 1920 pixels the gap is about 0.6 pixel.
constexpr float kEdgeTextGap = 0.0003f;

// DrawMarker uses the enumerator's value as an index into its table of arrow turns, so the order
// here and the order there must change together.
enum class Edge { kNone, kLeft, kRight, kTop, kBottom };

// The alpha byte scaled, halves rounded up: k = 1 keeps it whole.
uint32_t AlphaTimes(uint32_t color, float k) {
  const float alpha = static_cast<float>(color >> 24);
  // Alpha 0xFF with k = 0.5 gives floor(128.0) = 128. The clamp matters because callers pass
  // factors that may lie outside 0 to 1, and an oversized value would otherwise not fit the byte.
  const float scaled = std::clamp(std::floor(alpha * k + 0.5f), 0.0f, 255.0f);
  return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(scaled) << 24);
}

// Keeps the alpha and drops the colour, so that a shadow fades together with the image it belongs
// to.
uint32_t Black(uint32_t color) {
  return color & 0xFF000000u;
}

// The screen and the 2D factors one draw call works with.
struct Screen {
  // Held by reference while the sizes are copied once. Each draw method builds its own Screen, so
  // a changed resolution or interface scale is picked up by the next call.
  Engine& engine;
  float width;
  float height;
  // Widths are divided by this factor and heights by the vertical one, which stays 1, so only the
  // horizontal measure is corrected for the screen's shape.
  float horizontal;
  float vertical;
  float uiScale;

  explicit Screen(Engine& e)
      : engine(e),
        width(static_cast<float>(e.Width2D())),
        height(static_cast<float>(e.Height2D())),
        horizontal(e.AspectCorrection()),
        vertical(1.0f),
        uiScale(TheGameUISettings().uiScale) {}

  // A textured rectangle in pixels; the corners' texture coordinates in
  // the order top-left, top-right, bottom-left, bottom-right.
  void Quad(const Texture* texture, uint32_t color, int32_t style, const Rect2D& rect,
            const float (&u)[4], const float (&v)[4]) const {
    Draw2DFullParams params;
    params.texture = texture;
    // Style 1 is handled below by a second draw; any other style adds nothing here.
    if (style == 2) params.flags |= kSecondBlendingMode;
    std::copy(std::begin(u), std::end(u), std::begin(params.u));
    std::copy(std::begin(v), std::end(v), std::begin(params.v));
    // The shadow is the same quad in black, one pixel right and down. It goes first so that the
    // image covers it.
    if (style == 1) {
      std::fill(std::begin(params.colors), std::end(params.colors), Black(color));
      engine.Draw2DFull(params, {rect.x + 1.0f, rect.y + 1.0f, rect.w, rect.h}, kUnclippedRect);
    }
    std::fill(std::begin(params.colors), std::end(params.colors), color);
    engine.Draw2DFull(params, rect, kUnclippedRect);
  }
  // The plain case of Quad: the whole texture, upright, with coordinates in the corner order that
  // Quad expects.
  void Image(const Texture* texture, uint32_t color, int32_t style, const Rect2D& rect) const {
    Quad(texture, color, style, rect, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
  }
  // An image turned about its centre (texture coordinates rotated).
  void Turned(const Texture* texture, uint32_t color, int32_t style, const Rect2D& rect,
              float angle) const {
    // The rectangle stays where it is and only the texture coordinates turn, about the texture's
    // middle at (0.5, 0.5). An angle of 0 gives exactly the coordinates Image uses.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    float u[4];
    float v[4];
    // Offsets from the centre in Quad's corner order; another order would mirror or twist the
    // picture.
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
      u[i] = 0.5f + corners[i][0] * c - corners[i][1] * s;
      v[i] = 0.5f + corners[i][0] * s + corners[i][1] * c;
    }
    Quad(texture, color, style, rect, u, v);
  }
  TextAttributes Text(const InGameUIFont& font, uint32_t color, int32_t style) const {
    TextAttributes attributes;
    attributes.font = font.font.Get();
    attributes.size = font.size;
    attributes.color = color;
    // The style number of the images goes straight into the text's shadow setting, so one
    // configured value serves both.
    attributes.shadow = style;
    return attributes;
  }
  // Measured with colour and shadow 0. Callers treat the result as a fraction of the screen width,
  // the same unit as the x that Write takes.
  float TextWidth(const InGameUIFont& font, const char* text) const {
    return engine.GetTextWidth(Text(font, 0, 0), text);
  }
  // At a place in screen fractions, snapped to a pixel centre.
  void Write(const InGameUIFont& font, uint32_t color, int32_t style, float x, float y,
             const char* text) const {
    // At a width of 1920, x = 0.3333 is 639.9, which rounds to 640 and is drawn at 640.5.
    const PixelPoint at{std::rint(x * width) + 0.5f, std::rint(y * height) + 0.5f};
    engine.DrawTextScaled(at, kUnclippedRect, Text(font, color, style), text);
  }
};

// A number put in for the first whole-number conversion of the text; other
// conversions are kept as written, so a configured text cannot read beyond
// the one value given.
std::string FormatOneNumber(const char* format, int32_t value) {
  // With the value 7, "%d of %d, 5%%" becomes "7 of %d, 5%": the first conversion is replaced, the
  // second stays as text and the doubled sign collapses to one.
  std::string out;
  bool used = false;
  // The size test keeps an overlong configured text from growing past 255 characters.
  for (const char* p = format; *p != '\0' && out.size() < kConnectionLostChars - 1; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    // Reading one ahead stays inside the string: after a final '%' this is the terminating zero,
    // which falls through to the last branch.
    const char next = p[1];
    if (next == '%') {
      out += '%';
      ++p;
    } else if (!used && (next == 'd' || next == 'i' || next == 'u')) {
      out += std::to_string(value);
      used = true;
      ++p;
    } else {
      // Only the sign is written; the characters after it follow as ordinary text in the next
      // passes.
      out += '%';
    }
  }
  // A number is appended whole, so it can carry the text past the limit that the loop tested
  // beforehand.
  if (out.size() > kConnectionLostChars - 1) out.resize(kConnectionLostChars - 1);
  return out;
}

Vector3 ReferencePosition(const AIBrain& unit) {
  // Without an entity the world's origin is used, and distances are then counted from there.
  // DrawHUD has already returned in that case.
  const Object* const entity = unit.GetVehicleOrPerson();
  return entity != nullptr ? entity->StoredVisualState().Position() : Vector3(0.0f, 0.0f, 0.0f);
}

// The camera-space point of a camera-relative one: x right, y up, z depth.
Vector3 CameraSpace(const Camera& camera, const Vector3& relative) {
  // Only the rotation is applied. The camera's position must already be subtracted, as the callers
  // of DrawMarker do, or the argument must be a pure direction.
  return camera.Orientation().Transform(relative);
}

}  // namespace
}  // namespace hud_draw

namespace hd = hud_draw;

PackedColor BlinkColor(PackedColor a, PackedColor b, float phase) {
  // The phase counts whole cycles; taking off its integer part keeps the sine's argument small as
  // game time grows. x is the share of the first colour: phase 0.25 gives a alone, 0.75 gives b
  // alone, and 0 an even mix.
  const float x = (std::sin((phase - std::rint(phase - 0.5f)) * hd::kTwoPi) + 1.0f) * 0.5f;
  uint32_t out = 0;
  // Blends the four bytes one by one, alpha included, so two colours of different opacity also
  // blink in opacity.
  for (int shift = 0; shift < 32; shift += 8) {
    const float first = static_cast<float>((a.value >> shift) & 0xFFu);
    const float second = static_cast<float>((b.value >> shift) & 0xFFu);
    const float channel = std::min(255.0f, std::rint(first * x + second * (1.0f - x)));
    out |= static_cast<uint32_t>(std::max(0.0f, channel)) << shift;
  }
  return PackedColor(out);
}

// A gradient through three colours: intact up to 0.1, half damage at 0.4, full damage from 0.9.
// Both halves meet in the half-damage colour at 0.4, so there is no jump.
PackedColor InGameUI::DamageColor(float damage) const {
  const TankDirectionConfig& tank = config_.tankDirection;
  if (damage >= 0.9f) return tank.colorFullDamage;
  if (damage <= 0.1f) return tank.color;
  PackedColor from = tank.color;
  PackedColor to = tank.colorHalfDamage;
  // Maps 0.1 to 0.4 onto 0 to 1: damage 0.25 gives t = 0.5.
  float t = (damage - 0.1f) / 0.3f;
  if (damage >= 0.4f) {
    from = tank.colorHalfDamage;
    to = tank.colorFullDamage;
    // Maps 0.4 to 0.9 onto 0 to 1: damage 0.65 gives t = 0.5.
    t = (damage - 0.4f) * 2.0f;
  }
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float first = static_cast<float>((from.value >> shift) & 0xFFu);
    const float second = static_cast<float>((to.value >> shift) & 0xFFu);
    const float channel = std::clamp(std::rint(first * (1.0f - t) + second * t), 0.0f, 255.0f);
    out |= static_cast<uint32_t>(channel) << shift;
  }
  return PackedColor(out);
}

// Projects a point given relative to the camera, or just a direction, and draws an image with text
// lines there. Position and size are kept as screen fractions until the rectangle is made, with
// left and top naming the marker's upper left corner.
void InGameUI::DrawMarker(const Camera& camera, const Vector3& point, MarkerStyle style) {
  Engine* const engine = GetDrawingEngine();
  if (engine == nullptr) return;
  const hd::Screen screen(*engine);
  const CursorConfig& cursor = config_.cursor;
  // 1.
  const float s = style.sizeScale > -0.1f ? cursor.activeMinimum : 1.0f;
  const float w = style.width / screen.horizontal * screen.uiScale;
  // The factor 0.75 applies to height and vertical offset alike. The weapon cursor's 0.10666667
  // becomes 0.08, the same fraction as its width at scale 1.
  const float h = style.height * 0.75f / screen.vertical * screen.uiScale;
  const float offsetX = style.offsetX / screen.horizontal;
  const float offsetY = style.offsetY * 0.75f / screen.vertical;
  const float W = s * w;
  const float H = s * h;
  // 2.
  Vector3 local = hd::CameraSpace(camera, point);
  // 3.
  if (style.onCompass) {
    // The heading relative to the view: 0 straight ahead, positive to the right. The strip spans a
    // full circle, so a point at a right angle lies a quarter of the strip's width from its
    // middle.
    const float a = std::atan2(local.x, local.z);
    const InGameUIRect& strip = config_.compass;
    // Half the strip's height in pixels. The image ends at the strip's top edge, since its own
    // height is taken off there.
    const float height = strip.height * screen.height * 0.5f;
    const Rect2D rect{
        std::rint((strip.width * 0.5f + strip.left + strip.width * a / hd::kTwoPi) * screen.width),
        std::rint(strip.top * screen.height - height),
        height * 0.75f * screen.width / screen.height, height};
    // Drawn before the off-screen return below, so the compass shows points outside the view too,
    // and without the fade near the centre.
    screen.Image(style.texture, style.color.value, style.style, rect);
  }
  // 4.
  float left = 0.0f;
  float top = 0.0f;
  hd::Edge edge = hd::Edge::kNone;
  // Projects a point onto the screen, clamps the marker inside it and notes the border it met. The
  // depth must be above zero, because both coordinates are divided by it.
  const auto place = [&](const Vector3& at) {
    edge = hd::Edge::kNone;
    // The projection runs from -1 to 1 across the view. For 0.5 and W = 0.1, left is (0.5 + 1 -
    // 0.1) / 2 = 0.7, which puts the marker's middle at 0.75.
    left = (at.x / at.z * camera.InvLeft() + 1.0f - W) * 0.5f;
    top = (1.0f - at.y / at.z * camera.InvTop() - H) * 0.5f;
    if (left < 0.0f) left = 0.0f, edge = hd::Edge::kLeft;
    if (left > 1.0f - W) left = 1.0f - W, edge = hd::Edge::kRight;
    // The vertical tests come last and overwrite the edge, so a marker in a corner counts as top
    // or bottom.
    if (top < 0.0f) top = 0.0f, edge = hd::Edge::kTop;
    if (top > 1.0f - H) top = 1.0f - H, edge = hd::Edge::kBottom;
  };
  bool onScreen = false;
  if (local.z > 0.0f) {
    place(local);
    onScreen = edge == hd::Edge::kNone;
  } else {
    // Behind: turned about the vertical axis onto the side of the view.
    const float half = std::atan(camera.Left());
    // Which side the point is on decides the border it is moved to; exactly behind counts as right
    // if the angle comes out positive.
    const float angle = std::atan2(local.x, local.z);
    // With half = 40 degrees, a point at 120 is turned by 80 and ends at 40, just on the right
    // border. A point at -120 ends at -40 on the left.
    const float turn = (angle >= 0.0f ? angle - half : angle + half);
    const float c = std::cos(turn);
    const float sn = std::sin(turn);
    local = Vector3(local.x * c - local.z * sn, local.y, local.x * sn + local.z * c);
    // Straight above or below the camera the turned depth is zero, and place would divide by it.
    if (local.z <= 0.0f) local.z = 1.0e-3f;
    place(local);
    // A point behind must not pass for a visible one. The edge is needed below to choose the
    // arrow's turn and the side for the text.
    if (edge == hd::Edge::kNone) edge = angle >= 0.0f ? hd::Edge::kRight : hd::Edge::kLeft;
  }
  if (!onScreen && !style.keepOnEdge) return;
  // 5.
  uint32_t color = style.color.value;
  uint32_t textColor = style.textColor.value;
  // Dims a marker near the middle of the view so that it doesn't cover what the player looks at.
  // With the corner 0.3 from the centre, k is 5 * 0.09 = 0.45; from about 0.447 on it is full, and
  // missionFade is the lower bound.
  if (style.fadeNearCentre) {
    const float dx = left - 0.5f;
    const float dy = top - 0.5f;
    const float k = std::min(1.0f, std::max(cursor.missionFade, 5.0f * (dx * dx + dy * dy)));
    color = hd::AlphaTimes(color, k);
    textColor = hd::AlphaTimes(textColor, k);
  }
  // 6. and 7.
  Rect2D rect{left * screen.width, top * screen.height, W * screen.width, H * screen.height};
  // The configured offset moves only the image of a visible marker. The edge arrow stays where the
  // clamp put it, and the text is placed from left and top without the offset.
  if (onScreen) {
    rect.x += offsetX * s * screen.width;
    rect.y += offsetY * s * screen.height;
    screen.Image(style.texture, color, style.style, rect);
  } else {
    // One entry for each Edge value, in that order. The first is not reached, because a marker
    // that is not on screen has an edge by now.
    const float turns[] = {0.0f, -1.5707964f, 1.5707964f, 0.0f, 3.1415927f};
    screen.Turned(CoreTexture(hd::kCoreOutArrow), color, style.style, rect,
                  turns[static_cast<int>(edge)]);
  }
  // 8.
  const InGameUIFont& font = cursor.font;
  const float lineHeight = font.size;
  const float n = static_cast<float>(style.lines.size());
  for (size_t i = 0; i < style.lines.size(); ++i) {
    const MarkerTextLine& line = style.lines[i];
    // Measured per line, since centring and the right border both depend on the line's own width.
    const float width = screen.TextWidth(font, line.text.CStr());
    const float index = static_cast<float>(i);
    // The position for a visible marker: either starting at its right side or centred on it. The
    // top and bottom borders keep this x and replace only y.
    float x = line.beside ? left + W : left + W * 0.5f - width * 0.5f;
    float y = top + line.position * H;
    switch (edge) {
      case hd::Edge::kRight:
        x = left - width - hd::kEdgeTextGap;
        y = top + H * 0.5f + (index - 1.0f) * lineHeight;
        break;
      case hd::Edge::kLeft:
        x = left + W + hd::kEdgeTextGap;
        y = top + H * 0.5f + (index - 1.0f) * lineHeight;
        break;
      case hd::Edge::kTop:
        y = top + H + index * lineHeight;
        break;
      case hd::Edge::kBottom:
        // Stacks the lines upwards so that the last ends at the marker's top: two lines of 0.02
        // start at top - 0.04 and top - 0.02.
        y = top - (n - index) * lineHeight;
        break;
      case hd::Edge::kNone:
        break;
    }
    screen.Write(font, textColor, style.style, x, y, line.text.CStr());
  }
}

void InGameUI::DrawMarkers(const Camera& camera, AIBrain& unit, bool showAll, bool onCompass) {
  const InGameUIWorld& world = TheInGameUIWorld();
  const CursorConfig& cursor = config_.cursor;
  // 1.
  const bool permanent = showAll || world.DifficultyFlag("HUDPerm");
  // Either flag lets the markers show. The permanent one also keeps the current task's marker at
  // full strength after its time has run out.
  const bool visible = showAll || world.DifficultyFlag("HUD");
  if (!permanent && !visible) return;
  // 2.
  const float now = static_cast<float>(GlobalGameTime.Milliseconds()) * 0.001f;
  const PackedColor blink =
      BlinkColor(cursor.missionColor1, cursor.missionColor2, now * cursor.blinkRate);
  // Distances shown to the player count from the unit's entity, while markers are placed relative
  // to the camera's eye. In an outside view the two points differ.
  const Vector3 from = hd::ReferencePosition(unit);
  const Vector3 eye = camera.Position();
  const auto distance = [&](const Vector3& to) {
    return world.FormatDistance(unit, (to - from).Size());
  };
  // Holds what the task and custom markers have in common, so they differ only in image, colours
  // and text.
  const auto marker = [&](const Texture* texture, PackedColor color, PackedColor textColor,
                          std::vector<MarkerTextLine> lines) {
    MarkerStyle style;
    style.texture = texture;
    style.width = cursor.activeWidth;
    style.height = cursor.activeHeight;
    // Screen y grows downwards, so the negative offset lifts the image by half its configured
    // height.
    style.offsetY = -cursor.activeHeight * 0.5f;
    style.onCompass = onCompass;
    style.style = cursor.shadow;
    style.keepOnEdge = true;
    style.fadeNearCentre = true;
    // Zero lies above DrawMarker's limit of -0.1 and so selects the configured activeMinimum as
    // scale.
    style.sizeScale = 0.0f;
    style.color = color;
    style.textColor = textColor;
    style.lines = std::move(lines);
    return style;
  };
  // 3.
  for (const HudTask& task : world.Tasks(unit)) {
    // The numbers place each line in marker heights from the top: the title starts half-way down,
    // the distance a fifth of a height below the image.
    DrawMarker(camera, task.destination - eye,
               marker(cursor.mission.Get(), blink, blink,
                      {{task.text, 0.5f, false}, {distance(task.destination), 1.2f, false}}));
  }
  // 4.
  if (const std::optional<Vector3> mark = world.CustomMark(unit); mark.has_value()) {
    DrawMarker(camera, *mark - eye,
               marker(cursor.customMark.Get(), cursor.customMarkColor, cursor.customMarkColor,
                      {{distance(*mark), 0.5f, false}}));
  }
  // 5.
  const std::optional<HudTask> current = world.CurrentTask(unit);
  // The dimmed marker needs a current task, and one in state 3, 4 or 5 gets none.
  if (!current.has_value() || current->state == 3 || current->state == 4 || current->state == 5)
    return;
  const float e = cursor.dimmCmdEndTime;
  const float s = cursor.dimmCmdStartTime;
  if (e <= 0.0f && !permanent) return;
  // Full strength while the start is not negative, then the end's share of the whole span: s = -1
  // and e = 3 give 0.75, s = -1 and e = 1 give 0.5.
  const float f = s >= 0.0f ? 1.0f : e / (e - s);
  // In permanent mode only the image keeps full alpha; the text's strength still follows f.
  const PackedColor color(hd::AlphaTimes(blink.value, permanent ? 1.0f : f));
  PackedColor text(hd::AlphaTimes(blink.value, f));
  std::vector<MarkerTextLine> lines;
  // Above three quarters both title and distance are shown. Below that only the distance remains,
  // at a fixed 0.75 alpha so that it stays readable while the image fades on.
  if (f > 0.75f) {
    lines = {{current->text, 0.5f, false}, {distance(current->destination), 1.2f, false}};
  } else {
    lines = {{distance(current->destination), 0.5f, false}};
    text = PackedColor(hd::AlphaTimes(blink.value, 0.75f));
  }
  DrawMarker(camera, current->destination - eye,
             marker(cursor.mission.Get(), color, text, std::move(lines)));
}

void InGameUI::DrawConnectionLost(Engine& engine, const Camera& camera, AIBrain& unit) {
  const InGameUIWorld& world = TheInGameUIWorld();
  if (!world.ConnectionLost()) return;
  // The camera's object is the unit's person here; the switch asks about
  // the entity it controls instead.
  const Object* const subject = HudSubjectIsControlled()
                                    ? unit.GetVehicleOrPerson()
                                    : static_cast<const Object*>(unit.GetPerson());
  const RString format = world.Localize("STR_MP_NO_MESSAGE");
  const std::string text = hd::FormatOneNumber(format.CStr(), world.ConnectionLostValue(subject));
  const ConnectionLostConfig& lost = config_.connectionLost;
  const hd::Screen screen(engine);
  // Width and rectangle are both screen fractions, so half the difference centres the text: 0.4
  // wide at 0.3 with a text of 0.1 starts at 0.45.
  const float width = screen.TextWidth(lost.font, text.c_str());
  screen.Write(lost.font, lost.color.value, lost.shadow,
               lost.rect.left + (lost.rect.width - width) * 0.5f,
               lost.rect.top + (lost.rect.height - lost.font.size) * 0.5f, text.c_str());
}

void InGameUI::DrawWeaponCursor(const Camera& camera, WorldCameraType cameraType, AIBrain& unit,
                                bool crewCursor) {
  const InGameUIWorld& world = TheInGameUIWorld();
  const std::optional<HudWeaponCursor> weapon = world.WeaponCursor(unit, cameraType);
  // Both conditions must hold: there is a weapon cursor to draw, and either the crew position or
  // the difficulty allows it.
  if (!weapon.has_value() || !(crewCursor || world.DifficultyFlag("WeaponCursor"))) return;
  MarkerStyle style;
  if (weapon->look.has_value()) {
    style.texture = weapon->look->texture;
    style.color = weapon->look->color;
    style.style = weapon->look->style;
  } else {
    style.texture = CoreTexture(hd::kCoreWeapon);
    style.color = config_.cursor.color;
    style.style = 2;
  }
  // Below DrawMarker's limit of -0.1, so the cursor keeps its full size instead of the configured
  // minimum.
  style.sizeScale = -1.0f;
  // throwScale_ rests at 1. SimulateHUD sets it from a throw's charge and FadeThrowCursor leads it
  // back, so the cursor grows or shrinks with the throw.
  style.width = throwScale_ * 0.08f;
  style.height = throwScale_ * 0.10666667f;
  DrawMarker(camera, weapon->aimPoint - camera.Position(), std::move(style));
}

// Draws the parts one over another in a fixed order. The result is true only when the aim cursor
// was placed on the screen; each early or skipped path gives false.
bool InGameUI::DrawHUD(const Camera& camera, WorldCameraType cameraType) {
  Engine* const engine = GetDrawingEngine();
  // 1.
  AIBrain* const unit = TheActionManagerWorld().CameraUnit();
  // The methods called below take the engine and the unit by reference, so both are checked once
  // here.
  if (engine == nullptr || unit == nullptr || unit->GetVehicleOrPerson() == nullptr) return false;
  // 2. No vehicle type gives its crew positions' flags yet.
  const bool crewHud = false;
  const bool crewCursor = false;
  // 3.
  DrawConnectionLost(*engine, camera, *unit);
  // 4.
  if (VehicleStatusShown() && !vehicleStatusHidden_) DrawVehicleStatus(camera, *unit);
  // 5.
  if (IsCursorShown() && ActionsEnabled()) {
    // With crewHud false, the difficulty flags alone decide whether markers appear, and none is
    // put on the compass.
    DrawMarkers(camera, *unit, crewHud, crewHud && CompassMarkersShown());
    DrawWeaponCursor(camera, cameraType, *unit, crewCursor);
  }
  // 6.
  if (crewCursor || TheInGameUIWorld().DifficultyFlag("WeaponCursor"))
    return DrawCursorAndTarget(camera, cameraType, *unit);
  return false;
}

void InGameUI::DrawTargetInfo(Engine& engine, float x, float y, AIBrain& unit,
                              const Target& target) {
  const InGameUIWorld& world = TheInGameUIWorld();
  // Difficulty indices from 2 upwards show neither distance nor name.
  if (world.DifficultyIndex() >= 2) return;
  const hd::Screen screen(engine);
  const CursorConfig& cursor = config_.cursor;
  const Object* const object = target.IdExact().Get();
  const Object* const controlled = unit.GetVehicleOrPerson();
  // 2.
  if (object != nullptr && controlled != nullptr) {
    // Measured between the two stored visual positions, so the number agrees with what is drawn.
    const float metres =
        (object->StoredVisualState().Position() - controlled->StoredVisualState().Position())
            .Size();
    screen.Write(cursor.font, config_.colorText.value, cursor.infoTextShadow, x, y,
                 world.FormatDistance(unit, metres).CStr());
    // Moves on only when a distance was written; otherwise the name takes the first row.
    y += cursor.font.size;
  }
  // 3.
  int32_t side = hd::kSideCivilian;
  // With enemy tags on, the side comes from the target record and a destroyed target counts as
  // civilian. Otherwise the world is asked for the object's side, and civilian stays if it has no
  // answer.
  if (world.DifficultyFlag("EnemyTag")) {
    side = target.IsDestroyed() ? hd::kSideCivilian : target.GetSide();
  } else if (const std::optional<int32_t> own = world.ObjectSide(target); own.has_value()) {
    side = *own;
  }
  uint32_t color = side_colors::kOther;
  // Civilian is settled first, so a target without a known side never reaches the friend and enemy
  // tests. A side that is neither keeps the colour set above.
  if (side == hd::kSideCivilian) {
    color = side_colors::kCivilian;
  } else if (world.IsFriendly(unit, side)) {
    color = side_colors::kFriendly;
  } else if (world.IsEnemy(unit, side)) {
    color = side_colors::kEnemy;
  }
  // 4.
  screen.Write(cursor.font, color, cursor.infoTextShadow, x, y, world.TargetName(target).CStr());
}

bool InGameUI::DrawCursorAndTarget(const Camera& camera, WorldCameraType cameraType,
                                   AIBrain& unit) {
  Engine* const engine = GetDrawingEngine();
  if (engine == nullptr) return false;
  const InGameUIWorld& world = TheInGameUIWorld();
  const hd::Screen screen(*engine);
  const CursorConfig& cursor = config_.cursor;
  // 1. and 2.
  const std::optional<HudCursorLook> look = world.CursorLook(unit);
  const float size = world.CursorSizeFactor(unit) * screen.uiScale;
  // A factor on the alpha: 0 hides the cursor's image, while the target's information and the
  // direction indicator are still drawn.
  const float d = world.WeaponCanAim(unit, cameraType) ? 1.0f : 0.0f;
  // 3.
  if (!IsCursorShown() || !ActionsEnabled() || world.CrosshairDisabled()) return false;
  // The record that SimulateHUD's search left; it is null when nothing suitable was under the
  // cursor.
  const Target* const target = cursorTargetRecord_.Get();
  bool showInfo = false;
  if (target != nullptr && world.ShowsTargetInfo(*target) &&
      target->GetSide() != hd::kSideCivilian) {
    showInfo = world.IsFriendly(unit, target->GetSide()) ? world.DifficultyFlag("FriendlyTag")
                                                         : world.DifficultyFlag("EnemyTag");
  }
  // Maps an aiming spread of 0.005 to 0.055 onto 0 to 1: 0.03 gives 0.5.
  const float spread = std::clamp((world.AimingSpread(unit) - 0.005f) * 20.0f, 0.0f, 1.0f);
  uint32_t color = look.has_value() ? look->color.value : cursor.color.value;
  // Fades the cursor towards alphaFactor as the aim widens: a factor of 0.4 at half spread gives 1
  // - 0.6 * 0.5 = 0.7. Without a look it does not fade.
  const float c =
      look.has_value() ? std::clamp(1.0f - (1.0f - look->alphaFactor) * spread, 0.0f, 1.0f) : 1.0f;
  const int32_t style = look.has_value() ? look->style : cursor.shadow;
  color = hd::AlphaTimes(color, d * c);
  const Texture* const texture =
      look.has_value() && look->texture != nullptr ? look->texture : CoreTexture(hd::kCoreAim);
  // DrawCursorSprite: 1.
  const Vector3 local = hd::CameraSpace(camera, GetCursorDirection());
  bool onScreen = false;
  // Rejects directions behind the view and depths so small that the division would blow up.
  if (local.z >= 1.0e-6f) {
    const float px = local.x / local.z * camera.InvLeft();
    const float py = local.y / local.z * camera.InvTop();
    // The limit is ten half-screens from the centre, far wider than the visible area, so a true
    // result does not prove that the cursor can be seen.
    onScreen = std::fabs(px) < 10.0f && std::fabs(py) < 10.0f;
    if (onScreen) {
      // 2.
      const float width = size * 64.0f / (800.0f * screen.horizontal);
      // At size 1 this is 64 / 800 = 0.08 of the screen height.
      const float height = size * 64.0f / (800.0f * screen.vertical);
      const float x = (px + 1.0f) * 0.5f - width * 0.5f;
      const float y = (1.0f - py) * 0.5f - height * 0.5f;
      const Rect2D rect{std::rint(x * screen.width), std::rint(y * screen.height),
                        std::rint(width * screen.width), std::rint(height * screen.height)};
      // 3. DrawComponents.
      if ((color >> 24) != 0) {
        const std::vector<float> none;
        const std::vector<float>& pieces = look.has_value() ? look->components : none;
        // A cursor in pieces needs at least one full group of six numbers. With no spread the
        // pieces would sit in their places anyway, so the whole image is drawn at once.
        if (pieces.size() < 6 || spread == 0.0f) {
          screen.Image(texture, color, style, rect);
        } else {
          // Testing i + 6 leaves out an incomplete group at the end instead of reading past it.
          for (size_t i = 0; i + 6 <= pieces.size(); i += 6) {
            const float* p = &pieces[i];
            // The first four numbers are a piece's left, top, right and bottom as fractions of the
            // image. The last two are its shift in pixels at full spread: -8 at spread 0.5 moves
            // it 4 pixels left.
            const Rect2D piece{rect.x + rect.w * p[0] + spread * p[4],
                               rect.y + rect.h * p[1] + spread * p[5], (p[2] - p[0]) * rect.w,
                               (p[3] - p[1]) * rect.h};
            screen.Quad(texture, color, style, piece, {p[0], p[2], p[0], p[2]},
                        {p[1], p[1], p[3], p[3]});
          }
        }
      }
      // 4.
      const bool hud = world.DifficultyFlag("HUD") || world.DifficultyFlag("HUDPerm");
      // showInfo is set only for a non-null target, which makes the dereference valid. The text
      // starts at the cursor's right side, level with its top.
      if (showInfo && hud && CastToEntityAI(target->IdExact().Get()) != nullptr)
        DrawTargetInfo(*engine, x + width, y, unit, *target);
    }
  }
  // 6.
  const Vector3 indicator = world.DirectionIndicator(unit, cameraType);
  // An indicator of length 0.1 or less is not drawn. Above that its length is the marker's
  // opacity, so the length must be read before the direction is normalised.
  if (indicator.SquaredSize() > 0.01f) {
    MarkerStyle marker;
    marker.texture = cursor.mission.Get();
    marker.color = PackedColor(hd::AlphaTimes(cursor.color.value, indicator.Size()));
    marker.width = cursor.activeWidth;
    marker.height = cursor.activeHeight;
    marker.offsetY = -cursor.activeHeight * 0.5f;
    marker.keepOnEdge = true;
    Vector3 direction = indicator;
    direction.NormalizeFast();
    DrawMarker(camera, direction, std::move(marker));
  }
  return onScreen;
}

void InGameUI::DrawAimCursor(const Camera& camera, WorldCameraType cameraType) {
  Engine* const engine = GetDrawingEngine();
  if (engine == nullptr || !IsCursorShown() || !ActionsEnabled()) return;
  const Vector3 local = hd::CameraSpace(camera, GetCursorDirection());
  if (local.z <= 0.0f) return;
  const hd::Screen screen(*engine);
  const float px = (local.x / local.z * camera.InvLeft() + 1.0f) * 0.5f;
  const float py = (1.0f - local.y / local.z * camera.InvTop()) * 0.5f;
  // Centred on the projected point. At 800 by 600 the rectangle is 32 by 32 pixels.
  const Rect2D rect{(px - 0.02f) * screen.width, (py - 0.026666667f) * screen.height,
                    0.04f * screen.width, 0.053333335f * screen.height};
  screen.Image(CoreTexture(hd::kCoreAim), config_.cursor.color.value, 1, rect);
}

void InGameUI::DrawVehicleStatus(const Camera& camera, AIBrain& unit) {
  Engine* const engine = GetDrawingEngine();
  const Object* const vehicle = unit.GetVehicleOrPerson();
  if (engine == nullptr || vehicle == nullptr) return;
  const InGameUIWorld& world = TheInGameUIWorld();
  const hd::Screen screen(*engine);
  TankDirectionConfig& tank = config_.tankDirection;
  // 1.
  tank.shadow = 2;
  // 2. Without a gun's weapon context the gun and observer follow the hull.
  const Vector3 hull =
      hd::CameraSpace(camera, vehicle->StoredVisualState().Transform().orientation.Direction());
  // The heading of the hull relative to the view: 0 when the vehicle faces the way the camera
  // looks.
  const float hullAngle = std::atan2(hull.x, hull.z);
  const Vector3 gun = hull;
  const float gunAngle = hullAngle;
  // 3.
  const InGameUIRect& box = tank.rect;
  // A rectangle of the given share of the box, centred and then shifted by screen fractions: share
  // 0.67 of a box 0.1 wide is 0.067, with 0.0165 left free on both sides.
  const auto square = [&](float share, float shiftX, float shiftY) {
    const float w = share * box.width;
    const float h = share * box.height;
    return Rect2D{(box.left + (box.width - w) * 0.5f + shiftX) * screen.width,
                  (box.top + (box.height - h) * 0.5f + shiftY) * screen.height, w * screen.width,
                  h * screen.height};
  };
  const Rect2D body = square(0.67f, 0.0f, 0.0f);
  // Each part is tinted by the damage of its own hit index, so one picture shows the vehicle's
  // heading and its condition.
  const auto part = [&](const Ref<Texture>& image, int32_t hit, float angle, const Rect2D& rect) {
    screen.Turned(image.Get(), DamageColor(world.PartDamage(*vehicle, hit)).value, tank.shadow,
                  rect, angle);
  };
  // The hull goes first because the later parts are drawn over it; the observer's turret comes
  // last and ends on top.
  part(tank.hull, 0, hullAngle, body);
  part(tank.engine, 1, hullAngle, body);
  part(tank.leftTrack, 3, hullAngle, body);
  part(tank.rightTrack, 2, hullAngle, body);
  // 4.
  part(tank.turret, 4, gunAngle, body);
  part(tank.gun, 5, gunAngle, body);
  // 5.
  const Rect2D observer = square(0.25f, 0.05f * box.width * std::sin(gunAngle),
                                 -0.05f * box.width * std::cos(gunAngle));
  // It shares index 4, and so its colour, with the turret. Its square sits 5% of the box's width
  // from the middle, straight up at angle 0. A direction of almost no length has no meaningful
  // angle, so 0 is used.
  part(tank.obsTurret, 4, gun.SquaredSize() > 1.0e-6f ? gunAngle : 0.0f, observer);
}
