#pragma once
// The head-up display of the player's own unit: the action manager's menu
// with its default action, the per-frame HUD step with the cursor and the
// free group camera, and the HUD drawing through the engine's 2D calls.
//
// There is one, made by the World's set-up and kept across landscape
// switches. On the dedicated server it is built, configured, initialised and
// destroyed, but the World never steps or draws it: there is no local game
// view. Its configuration is outside input and reads as the configuration
// layer does (a missing key reported once, read as empty).

#include <cstdint>
#include <memory>
#include <vector>

#include "config/readers/sound_pars.h"
#include "core/links/llink.h"
#include "core/time.h"
#include "entities/target.h"
#include "ui/ingame/action_manager.h"
#include "ui/ingame/action_menu.h"
#include "ui/ingame/in_game_ui_config.h"
#include "world/abstract_ui.h"

class Engine;
class EntityAI;
class ParamEntry;
struct Draw2DParams;

// One line of the HUD's text lists: a text, a value and a kind.
struct TextLine {
  RString text;
  float value = 0.0f;
  int32_t kind = 0;
};

// A text drawn beside a marker: its vertical place in marker heights and
// whether it stands beside the marker instead of under it.
struct MarkerTextLine {
  RString text;
  float position = 0.0f;
  bool beside = false;
};

// How DrawMarker draws one marker.
struct MarkerStyle {
  const Texture* texture = nullptr;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  // Above -0.1 the size takes the cursor's "activeMinimum".
  float sizeScale = 0.0f;
  PackedColor color;
  int32_t style = 0;
  bool onCompass = false;
  bool keepOnEdge = false;
  bool fadeNearCentre = false;
  PackedColor textColor;
  std::vector<MarkerTextLine> lines;
};

// The colours of a target's name by the side it stands on.
namespace side_colors {
inline constexpr uint32_t kCivilian = 0xFFCCCCCCu;
inline constexpr uint32_t kFriendly = 0xFF33CC33u;
inline constexpr uint32_t kEnemy = 0xFFCC3333u;
inline constexpr uint32_t kOther = 0xFFCCCC33u;
}  // namespace side_colors

// A blend of a and b by a sine of the phase: phase 0.25 gives a, 0.75 b.
PackedColor BlinkColor(PackedColor a, PackedColor b, float phase);

class InGameUI final : public ActionManager, public AbstractUI {
 public:
  // Reads "CfgInGameUI", "RscInGameUI" and the action display table of
  // "CfgActions" from the root; the engine (null: none) resolves fonts.
  InGameUI(const ParamEntry& root, Engine* engine);
  ~InGameUI() override;

  // The action manager's reset: the menu's and the gathered entries
  // emptied, every switch on.
  void ClearActions() override { Init(); }

  bool DrawHUD(const Camera& camera, WorldCameraType cameraType) override;
  void SimulateHUD(const Camera& camera, WorldCameraType cameraType, float deltaT) override;
  void DrawAimCursor(const Camera& camera, WorldCameraType cameraType) override;
  bool GetInterfaceFlag() const override { return interfaceFlag_; }
  void Init() override;
  void ClearTextLines() override;
  void ResetTargets() override;
  void ForgetObject(Object* object) override;
  void ClearFirstTextLines() override { firstTextLines_.clear(); }
  void PreloadVehicleImages() override;
  Target* GetCursorObject() const override { return cursorTargetRecord_.Get(); }
  // The record of what the cursor search found (null: nothing).
  void SetCursorObject(Target* record) { cursorTargetRecord_ = record; }
  Object* GetCursorTarget() const override { return CursorObject(); }
  Object* GetCursorHitObject() const override { return CursorHitObject(); }
  Vector3 GetCursorPosition() const override { return CursorPosition(); }
  int32_t GetCursorComponent() const override { return CursorComponent(); }
  RString GetCursorSurface() const override { return CursorSurface(); }
  bool IsCrewHudShown() const override;
  bool IsInputBlocked() const override { return false; }
  void ShowHint(const void* hint, bool playSound) override;
  void ShowTaskHint(const RString& text, bool playSound) override;
  void ShowMessage(const RString&) override {}
  Vector3 GetCursorDirection() const override { return ActionManager::GetCursorDirection(); }
  Vector3 GetCameraDirection() const override;
  void ResetCamera() override;
  void CamGroupActions(float deltaT) override;
  void SetCursorDirection(const Vector3& direction) override {
    ActionManager::SetCursorDirection(direction);
  }
  const Texture* GetCueTexture() const override {
    return config_.peripheralVision.cueTexture.Get();
  }
  PackedColor GetCueColor() const override { return config_.peripheralVision.cueColor; }
  PackedColor GetCueEnemyColor() const override { return config_.peripheralVision.cueEnemyColor; }
  PackedColor GetCueFriendlyColor() const override {
    return config_.peripheralVision.cueFriendlyColor;
  }
  const Texture* GetBloodTexture() const override {
    return config_.peripheralVision.bloodTexture.Get();
  }
  PackedColor GetBloodColor() const override { return config_.peripheralVision.bloodColor; }
  int32_t GetCueShadow() const override { return config_.peripheralVision.shadow; }
  const Texture* GetHitZonesTexture() const override { return config_.hitZonesTexture.Get(); }
  int32_t GetHitZonesShadow() const override { return config_.hitZonesShadow; }
  bool IsXboxStyle() const override { return config_.padStyle; }
  void SetActionLists(const std::vector<UIAction>& mine,
                      const std::vector<UIAction>& target) override {
    SetActions(mine, target);
  }

  // The pad style of the HUD.
  bool IsPadStyle() const { return config_.padStyle; }
  // The menu step of one HUD step for the unit.
  void ProcessActions(AIBrain& unit);
  void FadeThrowCursor(float deltaT);
  // Lets the free group camera's values be read and placed.
  struct FreeCamera {
    float heading = 0.0f;
    float dive = 0.0f;
    float zoom = 1.0f;
    float previousDive = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
  };
  FreeCamera& FreeCameraState() { return camera_; }
  float& ThrowCursorScale() { return throwScale_; }
  // The camera type CamGroupActions acts on (the World's current one).
  void SetCameraType(WorldCameraType type) { cameraType_ = type; }

  const InGameUIConfig& Config() const { return config_; }
  ActionMenu& Menu() { return menu_; }
  Time HintTime() const { return hintTime_; }
  bool VehicleStatusHidden() const { return vehicleStatusHidden_; }
  PackedColor DamageColor(float damage) const;

  // The drawing's steps, reachable for their own checks.
  void DrawMarker(const Camera& camera, const Vector3& point, MarkerStyle style);
  void DrawMarkers(const Camera& camera, AIBrain& unit, bool showAll, bool onCompass);
  bool DrawCursorAndTarget(const Camera& camera, WorldCameraType cameraType, AIBrain& unit);
  void DrawVehicleStatus(const Camera& camera, AIBrain& unit);

 private:
  void PlayHint();
  void LiftCameraAboveGround(const Camera& camera, const Object& cameraOn);
  void SearchCursorTarget(const Camera& camera);
  void DrawConnectionLost(Engine& engine, const Camera& camera, AIBrain& unit);
  void DrawWeaponCursor(const Camera& camera, WorldCameraType cameraType, AIBrain& unit,
                        bool crewCursor);
  void DrawTargetInfo(Engine& engine, float x, float y, AIBrain& unit, const Target& target);

  InGameUIConfig config_;
  ActionMenu menu_;
  LLink<Target> cursorTargetRecord_;
  FreeCamera camera_;
  WorldCameraType cameraType_ = WorldCameraType::kInternal;
  float throwScale_ = 1.0f;
  Time hintTime_;
  bool vehicleStatusHidden_ = false;
  bool interfaceFlag_ = false;
  std::vector<TextLine> firstTextLines_;
  std::vector<TextLine> textLines_;
  Ref<Texture> aimTexture_;
  Ref<Texture> weaponTexture_;
  Ref<Texture> outArrowTexture_;
};

// The one in-game UI, from the process's configuration and engine; null
// when it cannot be made.
std::unique_ptr<AbstractUI> CreateInGameUI();
