/*
 * Runs the player's interface in each simulation step: the group camera, the action menu, the
 * target under the cursor and the hint sounds. SimulateHUD leads: it turns the camera offsets into
 * a cursor direction, lets ProcessActions handle keys and menu, and then searches along the cursor
 * for a target, which the drawing code reads later. CamGroupActions supplies the offsets and acts
 * only in the group view, as the last SimulateHUD recorded it. Game state and input come through
 * TheInGameUIWorld, which falls back to a default world until one is installed.
 */
#include "ui/ingame/in_game_ui.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <string>

#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/profiler/profiler.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "entities/target_minimal.h"
#include "entities/ui_action_type_infos.h"
#include "input/input.h"
#include "input/user_action_table.h"
#include "landscape/landscape.h"
#include "objects/object.h"
#include "objects/object_link.h"
#include "objects/sound_scene.h"
#include "sound/definitions/abstract_wave.h"
#include "sound/definitions/sound_enums.h"
#include "textures/texture.h"
#include "ui/ingame/in_game_ui_world.h"
#include "unitai/ai_brain.h"

namespace in_game_ui {
namespace {

const InGameUIWorld gStandInWorld;
// Does not own the world; null selects the default object above.
std::atomic<const InGameUIWorld*> gWorld{nullptr};
DummyInput gNoInput;

// The hint plays in the scene's music kind.
constexpr Sound::WaveKind kHintSoundKind = Sound::WaveMusic;
// In halves of the view: the group cursor may go three quarters of the way from the centre to a
// border before the camera itself turns.
constexpr float kOffsetLimit = 0.75f;
// In radians, this is -72 degrees.
constexpr float kLowestDive = -1.2566371f;
constexpr float kCameraClearance = 0.1f;
constexpr float kCursorRayReach = 5.0f;
// The cosine of 45 degrees, so that a diagonal look key turns as fast as a straight one and not
// 1.41 times as fast.
constexpr float kLookDiagonal = 0.70710677f;
constexpr float kPi = 3.14159265f;

int32_t FindShortcut(const char* name) {
  return FindUserAction(name);
}

bool Fired(const char* action) {
  return TheInGameUIWorld().Input().GetActionDown(FindUserAction(action), true, false);
}

float Held(const char* action) {
  return TheInGameUIWorld().Input().GetAction(FindUserAction(action), true, false);
}

// One signed value for an opposing pair of actions, looked up by name.
float Axis(const char* positive, const char* negative) {
  return GetActionAxis(TheInGameUIWorld().Input(), 0, FindUserAction(positive),
                       FindUserAction(negative), true);
}

AIBrain* CameraUnit() {
  return TheActionManagerWorld().CameraUnit();
}

}  // namespace
}  // namespace in_game_ui

namespace igu = in_game_ui;

ActionQueries& InGameUIWorld::Input() const {
  return igu::gNoInput;
}

RString InGameUIWorld::FormatDistance(const AIBrain&, float metres) const {
  // Rounds to the nearest metre: 12.6 gives "13 m".
  const std::string text = std::to_string(static_cast<int>(std::lround(metres))) + " m";
  return RString(text.c_str());
}

const InGameUIWorld& TheInGameUIWorld() {
  // Acquire pairs with the exchange in InstallInGameUIWorld, so a reader that sees the new pointer
  // also sees the finished object behind it.
  const InGameUIWorld* const world = igu::gWorld.load(std::memory_order_acquire);
  return world != nullptr ? *world : igu::gStandInWorld;
}

const InGameUIWorld* InstallInGameUIWorld(const InGameUIWorld* world) {
  // Hands back the previous world so that the caller can restore it; null returns to the default.
  // An installed world must outlive its use, since only the pointer is kept.
  return igu::gWorld.exchange(world, std::memory_order_acq_rel);
}

InGameUI::InGameUI(const ParamEntry& root, Engine* engine)
    // 1. and 2.
    : menu_(root.GetEntry("CfgInGameUI"), engine) {
  // 3.
  ResetCursorDirection();
  // Init runs right after this and before config_ is read, so nothing that Init calls may depend
  // on the configuration.
  camera_ = FreeCamera{};
  // 4.
  Init();
  // 5.
  hintTime_ = GlobalGameTime;
  // 6.
  config_ = ReadInGameUIConfig(root, engine);
  throwScale_ = 1.0f;
  const ParamEntryPtr actions = root.GetEntry("CfgActions");
  // A missing CfgActions is passed on as null instead of as an error entry.
  LoadUIActionTypeInfos(actions->IsError() ? nullptr : actions.GetPointer(), &igu::FindShortcut);
}

InGameUI::~InGameUI() = default;

void InGameUI::Init() {
  ActionManager::ClearActions();
  ShowHud(true);
  ShowCursor(true);
  SetActionsEnabled(true);
  menu_.ClearEntries();
  interfaceFlag_ = false;
}

void InGameUI::ClearTextLines() {
  firstTextLines_.clear();
  textLines_.clear();
}

// Drops the targets and the menu but, unlike Init, leaves the switches for HUD, cursor and actions
// as they are.
void InGameUI::ResetTargets() {
  cursorTargetRecord_ = nullptr;
  interfaceFlag_ = false;
  ActionManager::ClearActions();
  menu_.ClearEntries();
}

void InGameUI::ForgetObject(Object* object) {
  const Target* const record = cursorTargetRecord_.Get();
  // The record goes only if it stands for this very object, while the cursor direction is reset in
  // each case, even for null.
  if (record != nullptr && object != nullptr && record->IdExact().Get() == object)
    cursorTargetRecord_ = nullptr;
  ResetCursorDirection();
}

void InGameUI::PreloadVehicleImages() {
  const TankDirectionConfig& tank = config_.tankDirection;
  for (const Ref<Texture>* image : {&tank.hull, &tank.engine, &tank.leftTrack, &tank.rightTrack,
                                    &tank.turret, &tank.gun, &tank.obsTurret}) {
    // Skips empty references and images that are ready, so repeated calls request only what is
    // still lacking.
    if (*image != nullptr && !(*image)->ReadyForArea(0.0f, 0.0f, false))
      (*image)->RequestForPreload(0.0f, 0.0f, 0);
  }
}

bool InGameUI::IsCrewHudShown() const {
  return false;
}

void InGameUI::PlayHint() {
  const SoundPars& sound = config_.hintSound;
  if (sound.name.IsEmpty()) return;
  SoundScene& scene = CurrentSoundScene();
  AbstractWave* const wave =
      scene.OpenWave2DOnce(sound.name.CStr(), sound.volume, sound.frequency, false);
  if (wave == nullptr) return;
  // The kind is set before the scene gets the wave, so it starts out in the right group.
  wave->SetKind(igu::kHintSoundKind);
  scene.AddWave(wave);
}

void InGameUI::ShowHint(const void* hint, bool playSound) {
  // The time restarts even without a hint or a sound.
  hintTime_ = GlobalGameTime;
  if (hint != nullptr && playSound) PlayHint();
}

void InGameUI::ShowTaskHint(const RString& text, bool playSound) {
  hintTime_ = GlobalGameTime;
  if (!text.IsEmpty() && playSound) PlayHint();
}

Vector3 InGameUI::GetCameraDirection() const {
  Matrix3 dive;
  dive.SetRotationX(camera_.dive);
  Matrix3 heading;
  heading.SetRotationY(camera_.heading);
  // Tilts the forward axis first, then turns it about the vertical. The result's length is the
  // zoom, which is why LiftCameraAboveGround only multiplies it by the pivot's distance.
  return heading * (dive * Vector3(0.0f, 0.0f, 1.0f)) * camera_.zoom;
}

void InGameUI::ResetCamera() {
  camera_.dive = -0.5f;
  camera_.zoom = 1.0f;
  const AIBrain* const unit = igu::CameraUnit();
  const Object* const on = unit != nullptr ? unit->GetVehicleOrPerson() : nullptr;
  if (on == nullptr) {
    camera_.heading = igu::kPi;
    return;
  }
  const Vector3 forward = on->StoredVisualState().Transform().orientation.Direction();
  // A unit facing along +z gets pi / 2 + pi / 2 = pi, the same as the default above, and
  // GetCameraDirection then points back along -z, behind the unit.
  camera_.heading = std::atan2(forward.z, forward.x) + igu::kPi * 0.5f;
}

void InGameUI::CamGroupActions(float deltaT) {
  if (cameraType_ != WorldCameraType::kGroup) return;
  const ProfilerScope scope("InGameUICamGroupActions", "InGameUI::CamGroupActions");
  // 1.
  camera_.previousDive = camera_.dive;
  // 2.
  const float c = igu::kLookDiagonal;
  // One radian a second for a held key; opposite keys cancel out.
  camera_.heading += deltaT * (igu::Held("LookLeft") + c * igu::Held("LookLeftUp") +
                               c * igu::Held("LookLeftDown") - igu::Held("LookRight") -
                               c * igu::Held("LookRightUp") - c * igu::Held("LookRightDown"));
  camera_.dive -= deltaT * (igu::Held("LookDown") + c * igu::Held("LookLeftDown") +
                            c * igu::Held("LookRightDown") - igu::Held("LookUp") -
                            c * igu::Held("LookRightUp") - c * igu::Held("LookLeftUp"));
  // 3.
  const float u = igu::Held("ZoomOut") - igu::Held("ZoomIn");
  // A factor per time instead of a step, so the speed doesn't depend on the frame rate: one held
  // key covers the range from 0.25 to 4 in about 1.3 seconds.
  if (u != 0.0f) camera_.zoom = std::clamp(camera_.zoom * std::pow(8.0f, u * deltaT), 0.25f, 4.0f);
  // 4.
  camera_.offsetX += 3.0f * deltaT * igu::Axis("AimRight", "AimLeft");
  // Both offsets may pass the limit here. SimulateHUD cuts them back and turns the camera by the
  // excess.
  camera_.offsetY += 3.0f * deltaT * igu::Axis("AimUp", "AimDown");
}

void InGameUI::FadeThrowCursor(float deltaT) {
  if (throwScale_ == 1.0f) return;
  const float step = deltaT * config_.cursor.throwCursorFadeSpeed;
  // The max and min stop the scale at exactly 1, which the equality test above relies on.
  throwScale_ =
      throwScale_ > 1.0f ? std::max(1.0f, throwScale_ - step) : std::min(1.0f, throwScale_ + step);
}

void InGameUI::LiftCameraAboveGround(const Camera& camera, const Object& cameraOn) {
  const InGameUIWorld& world = TheInGameUIWorld();
  const std::optional<InGameUIWorld::CameraPivot> pivot = world.GroupCameraPivot(cameraOn);
  if (!pivot.has_value()) return;
  const Vector3 centre(pivot->x, pivot->y, pivot->z);
  Vector3 point = centre + GetCameraDirection() * pivot->distance;
  const std::optional<float> ground = world.SurfaceHeight(point.x, point.z);
  // An unknown ground height leaves the camera alone, as does a point that already has its
  // clearance.
  if (!ground.has_value() || point.y >= *ground + igu::kCameraClearance) return;
  const float lift = *ground + igu::kCameraClearance - point.y;
  point.y += lift;
  // The lift is turned into an angle seen from the pivot: 1 m at a distance of 10 m changes the
  // dive by about 0.1 radian.
  camera_.dive -= std::atan2(lift, (point - centre).Size());
}

void InGameUI::SearchCursorTarget(const Camera& camera) {
  const Landscape* const landscape = TheActionManagerWorld().CursorLandscape();
  const Vector3 direction = GetCursorDirection();
  const Vector3& origin = camera.Position();
  // The full reach applies when there is no landscape to shorten it.
  float reach = igu::kCursorRayReach;
  if (landscape != nullptr) {
    // The ground or the sea within 5 m limits the search; over the sea
    // the ground alone gives the distance.
    Vector3 hit;
    bool water = false;
    reach = landscape->IntersectWithGroundOrWaterEx(&hit, &water, origin, direction, 0.0f,
                                                    igu::kCursorRayReach);
    if (water) {
      Vector3 ground;
      reach = landscape->IntersectWithGround(&ground, origin, direction, igu::kCursorRayReach);
    }
  }
  UpdateCursorTarget(direction, camera.Transform(), reach);
  Object* const found = CursorObject();
  // Only entities have a target record. Anything else leaves the record as the caller cleared it.
  if (found != nullptr && found->IsKindOf(NetworkObjectKind::Entity))
    cursorTargetRecord_ = &MinimalTargetOf(static_cast<Entity&>(*found));
}

void InGameUI::SimulateHUD(const Camera& camera, WorldCameraType cameraType, float deltaT) {
  // Stored before the early returns, because CamGroupActions reads it even when there is no unit.
  cameraType_ = cameraType;
  // 1. and 2.
  FadeThrowCursor(deltaT);
  if (igu::Fired("Help")) hintTime_ = GlobalGameTime;
  // 3.
  AIBrain* const unit = igu::CameraUnit();
  if (unit == nullptr) return;
  const int32_t life = unit->GetLifeState();
  // Life state 1 and those from 4 up end the step here, so the menu and the last target stay
  // unchanged.
  if (life >= 4 || life == 1) return;
  const InGameUIWorld& world = TheInGameUIWorld();
  Person* const person = unit->GetPerson();
  const bool playerControlled = person != nullptr && world.PlayerEntity() == person;
  // 4.
  Object* const controlled = unit->GetVehicleOrPerson();
  if (controlled == nullptr) return;
  // 5.
  if (cameraType == WorldCameraType::kGroup) {
    // Kept from before the clamp, to find how far the offsets went past the limit.
    const float x0 = camera_.offsetX;
    const float y0 = camera_.offsetY;
    camera_.offsetX = std::clamp(camera_.offsetX, -igu::kOffsetLimit, igu::kOffsetLimit);
    camera_.offsetY = std::clamp(camera_.offsetY, -igu::kOffsetLimit, igu::kOffsetLimit);
    const Matrix3& axes = camera.Orientation();
    // The offsets are shares of the half view, scaled by its extent at unit depth, so 0 points at
    // the centre and 1 at a border.
    Vector3 direction = axes.Direction() + axes.Aside() * (camera.Left() * camera_.offsetX) +
                        axes.Up() * (camera.Top() * camera_.offsetY);
    direction.NormalizeFast();
    SetCursorDirection(direction);
    // The camera takes half of the excess: an offset of 0.95 is cut to 0.75 and the heading
    // changes by 0.1.
    camera_.heading -= 0.5f * (x0 - camera_.offsetX);
    camera_.dive += 0.5f * (y0 - camera_.offsetY);
    // previousDive is what CamGroupActions saved before reading the keys, so the ground is tested
    // only when the dive has changed.
    if (camera_.dive != camera_.previousDive) LiftCameraAboveGround(camera, *controlled);
    camera_.dive = std::max(camera_.dive, igu::kLowestDive);
  }
  // 6. No type offers the vehicle-status display yet.
  vehicleStatusHidden_ = true;
  // 7.
  if (playerControlled && !world.CameraEffectRunning()) ProcessActions(*unit);
  // 8. and 9.
  cursorTargetRecord_ = nullptr;
  // Comes after the menu's turn, so the menu above was gathered before this step's search.
  SearchCursorTarget(camera);
  // 10.
  const float charge = world.ThrowCharge(*controlled);
  // Without a charge the scale is left to FadeThrowCursor. With limits of 0.5 and 1.5, a charge of
  // 0.5 gives 1.0.
  if (charge > 0.0f)
    throwScale_ =
        config_.cursor.throwCursorMinScale +
        (config_.cursor.throwCursorMaxScale - config_.cursor.throwCursorMinScale) * charge;
}

void InGameUI::ProcessActions(AIBrain& unit) {
  const ProfilerScope scope("usrIn", "InGameUI::ProcessActions");
  const InGameUIWorld& world = TheInGameUIWorld();
  // 1.
  if (!CanUseActions(&unit, cameraType_)) {
    menu_.ClearEntries();
    return;
  }
  // 2.
  if (IsInputBlocked()) {
    // Hiding keeps the entries, unlike the clearing above, so their shortcuts remain in the list.
    menu_.Hide();
  } else if (menu_.IsVisible() && menu_.GetSelectedIndex() >= 0 && igu::Fired("MenuBack")) {
    menu_.Hide();
  }
  // 3.
  const bool up = menu_.IsUp();
  // 4.
  if (!IsInputBlocked() && ActionsEnabled()) {
    if (!world.IsGameClient() && !world.ControlHeld()) {
      if (igu::Fired("NextAction")) {
        // The state was read before any key was handled: the first press only brings the menu up,
        // and the next one moves the selection.
        if (up && !menu_.IsCollapsed()) menu_.SelectNext(false);
        if (menu_.GetSelectedIndex() >= 0) menu_.Show(true);
      }
      if (igu::Fired("PrevAction")) {
        if (up && !menu_.IsCollapsed()) menu_.SelectPrevious(false);
        if (menu_.GetSelectedIndex() >= 0) menu_.Show(true);
      }
    }
    if (igu::Fired("Action") && !world.IsGameClient()) {
      // The press that opens the menu performs nothing, so the player sees the entry before
      // choosing it.
      if (!up) {
        menu_.Show(true);
      } else if (menu_.Entries().empty()) {
        menu_.Hide();
      } else if (!world.ConnectionLost()) {
        const int32_t index = menu_.GetSelectedIndex();
        // The -1 test must come first, as the index is then used for the list. An entry with the
        // CancelAction shortcut is left to its own key in the loop below.
        if (index != -1 &&
            menu_.Entries()[static_cast<size_t>(index)].shortcut != FindUserAction("CancelAction"))
          menu_.Perform(index, unit, true, false);
      }
    }
  }
  // 5. A performed entry may change the list: walk by index.
  for (size_t i = 0; i < menu_.Entries().size(); ++i) {
    // Copied by value, since Perform may replace the list that the entry lives in.
    const int32_t shortcut = menu_.Entries()[i].shortcut;
    if (shortcut != -1 && world.Input().GetActionDown(shortcut, true, false))
      menu_.Perform(static_cast<int32_t>(i), unit, true, true);
  }
  // 6. and 7.
  ActionManager::ProcessActions(&unit);
  std::vector<UIAction> gathered = MenuActions();
  // Smaller by the comparison comes first; entries that compare equal may come in either order.
  std::sort(gathered.begin(), gathered.end(),
            [](const UIAction& a, const UIAction& b) { return CompareUIActionPriority(a, b) < 0; });
  // The new list goes in last, so the keys above acted on the entries that were shown to the
  // player.
  menu_.Update(gathered);
}

std::unique_ptr<AbstractUI> CreateInGameUI() {
  // A failed allocation gives an empty pointer instead of an exception, so the caller has to test
  // the result.
  return std::unique_ptr<AbstractUI>(new (std::nothrow)
                                         InGameUI(GlobalConfig(), GetDrawingEngine()));
}
