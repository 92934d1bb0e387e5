#include "server/server_start.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "ai/agent/ai_noise_system.h"
#include "animation/animation_start_up.h"
#include "animation/authored/anim_graph.h"
#include "app/addons/addon_banks.h"
#include "app/app_driver.h"
#include "app/freeze_watchdog.h"
#include "app/game_config_tables.h"
#include "app/server_loop.h"
#include "app/server_start_up.h"
#include "app/startup_data.h"
#include "bindings/commands/handlers/ai_team_commands.h"
#include "bindings/commands/handlers/chat_radio_commands.h"
#include "bindings/commands/handlers/economy_area_lookup.h"
#include "bindings/commands/handlers/economy_mission_models.h"
#include "bindings/commands/handlers/economy_mission_surface.h"
#include "bindings/commands/handlers/economy_mission_world.h"
#include "bindings/commands/handlers/entity_animation_sources.h"
#include "bindings/commands/handlers/entity_variable_space.h"
#include "bindings/commands/handlers/landscape_script_heights.h"
#include "bindings/commands/handlers/line_script.h"
#include "bindings/commands/handlers/location_commands.h"
#include "bindings/commands/handlers/mission_fsm.h"
#include "bindings/commands/handlers/namespace_commands.h"
#include "bindings/commands/handlers/near_queries.h"
#include "bindings/commands/handlers/object_command_seams.h"
#include "bindings/commands/handlers/player_handler_slots.h"
#include "bindings/commands/handlers/quillon_calls.h"
#include "bindings/commands/handlers/script_economy_debug.h"
#include "bindings/commands/handlers/script_move_notices.h"
#include "bindings/commands/handlers/script_shots.h"
#include "bindings/commands/handlers/value_transfer.h"
#include "bindings/commands/handlers/world_object_classes.h"
#include "bindings/commands/handlers/world_object_links.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/handlers/world_script_radio.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "bindings/commands/registry/server_interpreter.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/world_scheduled_scripts.h"
#include "bindings/scripting/action_menu_context.h"
#include "bindings/scripting/entity_action_services.h"
#include "bindings/scripting/entity_ai_inventory_operations.h"
#include "bindings/scripting/entity_recipe_link.h"
#include "bindings/scripting/entity_store_scripts.h"
#include "bindings/scripting/entity_sync_links.h"
#include "bindings/scripting/game_defines.h"
#include "bindings/scripting/game_descriptors.h"
#include "bindings/scripting/game_engine_link.h"
#include "bindings/scripting/game_launcher_network.h"
#include "bindings/scripting/game_mission_session.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/game_script_host.h"
#include "bindings/scripting/game_script_link.h"
#include "bindings/scripting/human_script_factory.h"
#include "bindings/scripting/inventory_operations.h"
#include "bindings/scripting/inventory_request_executor.h"
#include "bindings/scripting/man_death_report_world.h"
#include "bindings/scripting/object_script_links.h"
#include "bindings/scripting/person_hands.h"
#include "bindings/scripting/person_move_scripts.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_action_callback.h"
#include "bindings/scripting/script_inventory_actions.h"
#include "bindings/scripting/script_person_items.h"
#include "bindings/scripting/script_player_camera.h"
#include "bindings/scripting/script_rpc.h"
#include "bindings/scripting/soldier_script_factory.h"
#include "bindings/scripting/subscription_client_game.h"
#include "bindings/scripting/vorn_player_script_calls.h"
#include "bindings/scripting/vorn_player_script_factory.h"
#include "bindings/scripting/weapon_operations.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "economy/cargo_contents_notice.h"
#include "economy/economy_model_bounds.h"
#include "economy/economy_nav_mesh.h"
#include "economy/economy_players.h"
#include "economy/economy_start_up.h"
#include "economy/world_entity_store.h"
#include "effects/destruction_effects.h"
#include "effects/effect_destruction_entities.h"
#include "effects/effect_messages.h"
#include "effects/effects_world.h"
#include "effects/entity_effects.h"
#include "effects/explosion_entities.h"
#include "effects/smoke/weapon_fire_sources.h"
#include "engine/engine_model_link.h"
#include "engine/engine_state_interpolator.h"
#include "engine/null_engine/null_drawing_link.h"
#include "entities/animation_links.h"
#include "entities/entity.h"
#include "entities/entity_events.h"
#include "entities/entity_messages.h"
#include "entities/entity_network_link.h"
#include "entities/entity_object_values.h"
#include "entities/entity_script_events.h"
#include "entities/entity_world.h"
#include "entities/lights/light_point_entity.h"
#include "entities/network_person_players.h"
#include "entities/pas_devices.h"
#include "entities/person.h"
#include "entities/person_identity.h"
#include "entities/type_user_actions.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/script_link/script_link.h"
#include "game/characters/actions/action_context_factory.h"
#include "game/characters/actions/man_hands_sync.h"
#include "game/characters/actions/man_magazine_use.h"
#include "game/characters/actions/man_person_actions.h"
#include "game/characters/character_types.h"
#include "game/characters/heads/lip_sync.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "game/characters/man/character_start_up.h"
#include "game/characters/man/close_range_melee.h"
#include "game/characters/man/man_animation_graph.h"
#include "game/characters/man/man_head_object.h"
#include "game/characters/man/man_voice_relay.h"
#include "game/characters/man/resource_character_anim.h"
#include "game/characters/network/man_messages.h"
#include "game/characters/player/vorn_player_messages.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_action_steps.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "game/characters/soldier/soldier_pilots.h"
#include "game/events/game_events.h"
#include "game/inventory/book_and_compass_items.h"
#include "game/inventory/character_item_records.h"
#include "game/inventory/crew_position_inventory.h"
#include "game/inventory/drop_position.h"
#include "game/inventory/equipment_item_types.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/item_radio.h"
#include "game/inventory/item_transmitter.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/magazine_type.h"
#include "game/inventory/map_and_watch_items.h"
#include "game/inventory/person_inventory.h"
#include "game/inventory/recipe_requests.h"
#include "game/inventory/recipes.h"
#include "game/inventory/world_inventory_access.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "game/weapons/fire_requests.h"
#include "game/weapons/hit_history.h"
#include "game/weapons/item_grenade.h"
#include "game/weapons/item_megaphone.h"
#include "game/weapons/placed_explosive.h"
#include "game/weapons/shot_messages.h"
#include "game/weapons/shot_path_damage.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_messages.h"
#include "game/weapons/weapon_type.h"
#include "input/options/engine_video_target.h"
#include "input/options/game_options.h"
#include "input/options/scene_options_target.h"
#include "input/options/sound_system_target.h"
#include "input/options/video_option_presets.h"
#include "input/options/video_options.h"
#include "landscape/delayed_message_world.h"
#include "landscape/explosion_messages.h"
#include "landscape/landscape.h"
#include "landscape/landscape_queue_preload.h"
#include "landscape/landscape_start_up.h"
#include "landscape/landscape_surface_height.h"
#include "landscape/network_explosion_world.h"
#include "landscape/road_net.h"
#include "landscape/terrain_synthesizer.h"
#include "materials/material_script_scope.h"
#include "materials/material_start_up.h"
#include "materials/renderer_material_link.h"
#include "materials/terrain/terrain_entity.h"
#include "missions/global_alive_implementation.h"
#include "missions/map_grid.h"
#include "missions/menu_data.h"
#include "missions/mission_location.h"
#include "missions/mission_radio_sounds.h"
#include "missions/mission_resources.h"
#include "missions/mission_vehicle_network.h"
#include "missions/mission_world_progress.h"
#include "missions/mission_world_save.h"
#include "missions/missions_host.h"
#include "missions/progress.h"
#include "missions/saved_character_record.h"
#include "missions/start_scripts.h"
#include "missions/tasks/identity.h"
#include "missions/user_profile.h"
#include "missions/vehicle_creation.h"
#include "missions/world_mission_persons.h"
#include "modelanim/moves/move_animations.h"
#include "modelanim/moves/moves_load_waits.h"
#include "modelanim/skeletal/animation_bank.h"
#include "modelanim/skeletal/animation_cache.h"
#include "models/bullet_shape_makers.h"
#include "models/frame_duration_predictor.h"
#include "models/shape_bank.h"
#include "models/skeleton_pivot_models.h"
#include "navmesh/world_link/world_navigation_impl.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/server/disabled_chat_channels.h"
#include "network/server/server_network_link.h"
#include "objects/collision_buffer.h"
#include "objects/engine_switches.h"
#include "objects/manager_object_network.h"
#include "objects/object_actions.h"
#include "objects/object_link.h"
#include "objects/object_scripts.h"
#include "objects/sound_scene.h"
#include "persistence/ai_gameplay/ai_gameplay_world.h"
#include "persistence/ai_gameplay/person_target_looks.h"
#include "persistence/ai_gameplay/world_ai_perception.h"
#include "persistence/character_storage_start_up.h"
#include "persistence/hive.h"
#include "persistence/hive_db_loader.h"
#include "persistence/player_spawn_choice.h"
#include "persistence/world_player_characters.h"
#include "platform/process.h"
#include "resources/animation_link.h"
#include "resources/meshes/mesh_instance.h"
#include "resources/meshes/mesh_object.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resources_start_up.h"
#include "scene/scene.h"
#include "scene/scene_model_views.h"
#include "scene/scene_thunderbolt_light.h"
#include "server/character_population.h"
#include "server/custom_face_folders.h"
#include "server/input_links.h"
#include "server/material_links.h"
#include "server/mission_description_link.h"
#include "server/particle_links.h"
#include "server/profile_readers.h"
#include "server/script_action_links.h"
#include "server/script_material_scope.h"
#include "server/session_voice_listener.h"
#include "server/sound_links.h"
#include "server/static_object_faces.h"
#include "server/weapon_chamber_faces.h"
#include "server/widget_links.h"
#include "server/world_setup_links.h"
#include "services/platform/offline_game_server_api.h"
#include "services/platform/platform_server_session.h"
#include "services/telemetry/statistics_link.h"
#include "sound/world/engine_world_sounds.h"
#include "src/base_world/base_world_start_up.h"
#include "src/physics/physics_start_up.h"
#include "src/postprocess/post_process_manager.h"
#include "src/render/debug_shapes.h"
#include "src/render/render_start_up.h"
#include "src/script/debugger/script_break_wait_handler.h"
#include "src/script/debugger/script_debugger_link.h"
#include "src/script/engine/engine_natives.h"
#include "src/script/host/engine_script_host.h"
#include "src/system/engine.h"
#include "src/system/system_info.h"
#include "static_objects/effect_things.h"
#include "static_objects/fireplace.h"
#include "static_objects/flag_carrier.h"
#include "static_objects/static_object_creation.h"
#include "static_objects/static_transmitter.h"
#include "static_objects/street_lamp.h"
#include "textures/env_texture_source.h"
#include "textures/tex_material.h"
#include "textures/texture_header_manager.h"
#include "ui/chat/chat.h"
#include "ui/chat/chat_links.h"
#include "ui/chat/world_chat_surroundings.h"
#include "ui/ingame/action_manager.h"
#include "ui/ingame/cursor_output_client_game.h"
#include "ui/ingame/game_action_manager.h"
#include "ui/ingame/process_in_game_ui_world.h"
#include "ui/menus/network_menu_links.h"
#include "ui/menus/ui_scripted_menu.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/fsm/ai_task_type.h"
#include "unitai/fsm/brain_fsm.h"
#include "unitai/kb/kb_parameters.h"
#include "unitai/kb/kb_talk_topics_link.h"
#include "unitai/kb/man_conversation_links.h"
#include "unitai/radio/radio_message_text.h"
#include "unitai/radio/radio_words.h"
#include "unitai/radio/vehicle_channel.h"
#include "unitai/unit_crew_brains.h"
#include "unitai/unit_soldier_answers.h"
#include "vehicles/aircraft/aircraft_flight_start.h"
#include "vehicles/aircraft/airplane_messages.h"
#include "vehicles/aircraft/airplane_type.h"
#include "vehicles/aircraft/helicopter_messages.h"
#include "vehicles/aircraft/helicopter_type.h"
#include "vehicles/aircraft/parachute_messages.h"
#include "vehicles/aircraft/parachute_type.h"
#include "vehicles/aircraft/sea_gull_messages.h"
#include "vehicles/aircraft/sea_gull_type.h"
#include "vehicles/ground/car.h"
#include "vehicles/ground/car_messages.h"
#include "vehicles/ground/car_type.h"
#include "vehicles/ground/tank_messages.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/ground/tank_or_car_messages.h"
#include "vehicles/ground/tank_type.h"
#include "vehicles/motorcycle/motorcycle_messages.h"
#include "vehicles/motorcycle/motorcycle_type.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_messages.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret_heat_firing.h"
#include "vehicles/turret/turret_messages.h"
#include "vehicles/vehicle_player_lines.h"
#include "vehicles/vehicle_world.h"
#include "vehicles/water/ship_messages.h"
#include "vehicles/water/ship_type.h"
#include "vehicles/world_link/man_crew_person.h"
#include "vehicles/world_link/man_crew_view.h"
#include "vehicles/world_link/man_driver_controls.h"
#include "vehicles/world_link/vehicle_camera_shakes.h"
#include "vehicles/world_link/vehicle_person_seats.h"
#include "vehicles/world_link/vehicle_render_target_services.h"
#include "vehicles/world_link/vehicle_sound_enclosures.h"
#include "vehicles/world_link/vehicle_turret_post_effects.h"
#include "voice/relay/relay_voice_system.h"
#include "weather/outside_terrain.h"
#include "weather/simulated_weather.h"
#include "weather/sky/mat_sky_kit.h"
#include "weather/sky/sky_weather_module.h"
#include "weather/weather_client_game.h"
#include "weather/world_weather_state.h"
#include "widgets/scripted_widget_event_handler.h"
#include "widgets/widget_font_material.h"
#include "widgets/widgets_start_up.h"
#include "world/airfields.h"
#include "world/camera_effects.h"
#include "world/custom_radio_channels.h"
#include "world/data_file_sampling.h"
#include "world/game_globals.h"
#include "world/person_seats.h"
#include "world/radio_channel_world.h"
#include "world/unit_world_radio.h"
#include "world/world.h"
#include "world/world_input_steppable.h"
#include "world/world_link/world_link.h"
#include "world/world_link/world_mission_host.h"
#include "world/world_menu_list.h"
#include "world/world_navigation.h"
#include "world/world_network.h"
#include "world/world_object_actions.h"
#include "world/world_player_actions.h"
#include "world/world_players.h"
#include "world/world_script_host.h"
#include "world/world_track_scene.h"
#include "world/world_unit_brains.h"
#include "world/world_video_source.h"

namespace {

// Maps and watches see the running World: its name for the map, its date
// clock for the watch.
class WorldMapAndWatchServices final : public ManagerMapAndWatchServices {
 public:
  using ManagerMapAndWatchServices::ManagerMapAndWatchServices;
  std::string WorldName() const override { return TheGameGlobals().worldName.CStr(); }
  WatchClockTime ClockTime() const override {
    const Clock& clock = TheGameGlobals().dateClock;
    return WatchClockTime{clock.TimeInYear(), clock.TimeOfDay(), clock.Year()};
  }
};

// The drop search's lines against the Landscape's objects: the nearest
// object the segment meets, none without a Landscape.
class LandscapeDropLines final : public IDropLineQuery {
 public:
  std::optional<Crossing> FirstCrossed(const Vector3& from, const Vector3& to, float radius,
                                       const Object* ignore, const Object* alsoIgnore) override {
    const Landscape* const landscape = ServerLandscape();
    if (landscape == nullptr) return std::nullopt;
    CollisionBuffer hits;
    const Landscape::FilterIgnoreTwo filter(ignore, alsoIgnore);
    landscape->ObjectCollisionLine(0.0f, hits, filter, from, to, radius, IntersectionLevel::Geom,
                                   IntersectionLevel::View, 0);
    std::optional<Crossing> nearest;
    float nearestDistance = 0.0f;
    for (int32_t i = 0; i < hits.Size(); ++i) {
      if (hits[i].object == nullptr) continue;
      const float distance = (hits[i].position - from).SquaredSize();
      if (nearest.has_value() && distance >= nearestDistance) continue;
      nearest = Crossing{hits[i].object, hits[i].position};
      nearestDistance = distance;
    }
    return nearest;
  }
};

// callFunction and callMethod reach the game's modules: the game object's
// mission module, else the game scripts' module.
class GameQuillonModules final : public QuillonCallModules {
 public:
  zrn::ScriptModule* GameModule() override {
    const game::CGame* const current = game::GetGame();
    return current != nullptr ? current->MissionModule() : nullptr;
  }
  // The World's script module: the mission's, else the game's.
  zrn::ScriptModule* WorldModule() override { return TheWorldScriptHost().ScriptModule(); }
};

// The missions' init line scripts, run by the line-script runner among the
// World's scripts.
class WorldInitLineScripts final : public MissionLineScripts {
 public:
  void Start(const char* name, const GameValue& argument, int32_t maxLines) override {
    World* const world = GetWorld();
    if (world == nullptr) return;
    world->AddScript(new LineScript(name, argument, world->MissionNamespace(), maxLines), true);
  }
};

// Clock hands of models turn with the game clock's time of day.
class GameClockForAnimations final : public AnimationClock {
 public:
  float TimeOfDay() const override { return TheGameGlobals().clock.TimeOfDay(); }
};

// Whether the engine parameters ask for the newer character, for doors
// simulated as physics objects and for the legacy helicopter model.
class EngineParameterSwitches final : public EngineSwitches {
 public:
  bool UseNewChar() const override { return Set("newchar"); }
  bool UsePhysDoors() const override { return Set("physDoors"); }
  bool UseOldHeli() const override { return Set("oldheli"); }

 private:
  static bool Set(const char* name) {
    const zrn::Engine* const engine = zrn::GetEngine();
    return engine != nullptr && engine->GetParam(name) != nullptr;
  }
};

// Objects as script values and the World's mission namespace for the
// scripted object actions; the person's hands and action tests come with
// the characters.
class ServerObjectActionScripts final : public ObjectActionScripts {
 public:
  GameValue ObjectValue(Object* object) const override { return GameValueFromWorldObject(object); }
  GameDataNamespace* MissionNamespace() const override {
    return CurrentEntityWorld().GetMissionNamespace();
  }
};

// The slot table is read once the addons' configuration is merged and
// emptied when the application ends.
class SlotConfigTables final : public GameConfigTables {
 public:
  void Load(const ParamFile& global) override { CfgSlotsLoad(global); }
  void Clear() override { GameInventorySlots().Clear(); }
};

// The "IS_" script constants take their ids from the slot table.
class ScriptSlotEnumeration final : public game::InventorySlotEnumeration {
 public:
  int32_t SlotId(std::string_view lowerCaseName) const override {
    return GameInventorySlots().SlotId(std::string(lowerCaseName).c_str());
  }
};

// Scripts tell a crewed vehicle by its class and read a land vehicle's
// engine, fluids and gear and a car's speed.
class TransportKindOperations final : public game::VehicleOperations {
 public:
  bool IsTransport(Entity& vehicle) override {
    return vehicle.IsKindOf(NetworkObjectKind::Transport);
  }
  bool CarSpeed(Entity& vehicle, float& speed) override {
    const auto* const car = dynamic_cast<const Car*>(&vehicle);
    if (car == nullptr) return false;
    speed = car->groundSpeed;
    return true;
  }
  bool EngineRpm(Entity& vehicle, float& rpm) override {
    const TankOrCar* const land = Land(vehicle);
    if (land == nullptr) return false;
    rpm = land->LandState().rpm;
    return true;
  }
  float MinRpm(Entity& vehicle) override {
    return Land(vehicle) != nullptr ? Land(vehicle)->GetMinRPM() : 0.0f;
  }
  float MaxRpm(Entity& vehicle) override {
    return Land(vehicle) != nullptr ? Land(vehicle)->GetMaxRPM() : 0.0f;
  }
  float FluidFraction(Entity& vehicle, Fluid fluid) override {
    const TankOrCar* const land = Land(vehicle);
    if (land == nullptr) return 0.0f;
    switch (fluid) {
      case Fluid::kBrakeFluid:
        return land->GetBrakeFluidFraction();
      case Fluid::kOil:
        return land->GetOilFraction();
      case Fluid::kCoolant:
        return land->GetCoolantFraction();
      case Fluid::kElectricPower:
        return land->GetElectricPowerFraction();
    }
    return 0.0f;
  }
  int32_t EngagedGear(Entity& vehicle) override {
    return Land(vehicle) != nullptr ? Land(vehicle)->GetEngagedGear() : 0;
  }
  // The vehicle's own audibility: its fire's.
  float Audibility(Entity& vehicle) override {
    const auto* const full = dynamic_cast<const EntityAIFull*>(&vehicle);
    return full != nullptr ? full->GetAudibility(0.0f) : 0.0f;
  }
  float MovementNoise(Entity& vehicle) override {
    const auto* const entity = dynamic_cast<const EntityAI*>(&vehicle);
    return entity != nullptr ? entity->GetMovementNoiseFactor() : 0.0f;
  }

 private:
  static const TankOrCar* Land(Entity& vehicle) {
    return vehicle.IsKindOf(NetworkObjectKind::TankOrCar) ? static_cast<const TankOrCar*>(&vehicle)
                                                          : nullptr;
  }
};

// The seats of crewed vehicles as the inventory's crew places (kind 6):
// a move into one seats the person, a move out of one puts it out at its
// get-out point.
class VehicleCrewPlaces final : public CrewPositionInventory {
 public:
  bool CanRemovePerson(const InventoryLocation& location) override {
    Transport* vehicle = nullptr;
    Person* person = nullptr;
    return Resolve(location, vehicle, person) && vehicle->IsCrewMember(*person);
  }
  bool GetIn(const InventoryLocation& location) override {
    Transport* vehicle = nullptr;
    Person* person = nullptr;
    return Resolve(location, vehicle, person) &&
           vehicle->EnterCrewLocation(*person, location.row, location.col);
  }
  bool GetOut(const InventoryLocation& location) override {
    Transport* vehicle = nullptr;
    Person* person = nullptr;
    if (!Resolve(location, vehicle, person)) return false;
    return vehicle->GetOutOfPosition(
        *person, vehicle->GetGetOutPointForUnit(*person).StandingTransform(), true);
  }

 private:
  static bool Resolve(const InventoryLocation& location, Transport*& vehicle, Person*& person) {
    EntityAI* const parent = location.parent.Get();
    EntityAI* const item = location.item.Get();
    if (parent == nullptr || item == nullptr || !parent->IsKindOf(NetworkObjectKind::Transport) ||
        !item->IsKindOf(NetworkObjectKind::Person)) {
      return false;
    }
    vehicle = static_cast<Transport*>(parent);
    person = static_cast<Person*>(item);
    return true;
  }
};

// What the object commands ask of the crew seats.
class VehicleScriptCrewSeats final : public ScriptCrewSeats {
 public:
  Object* VehicleOf(Object& person) override {
    if (!person.IsKindOf(NetworkObjectKind::Person)) return nullptr;
    return SeatedVehicleOf(static_cast<const Person&>(person));
  }
  void GetOut(Object& vehicle, Object& person, const Matrix4& transform) override {
    if (!vehicle.IsKindOf(NetworkObjectKind::Transport) ||
        !person.IsKindOf(NetworkObjectKind::Person))
      return;
    static_cast<Transport&>(vehicle).GetOutOfPosition(static_cast<Person&>(person), transform,
                                                      true);
  }
  void EnableCopilot(Object& vehicle, bool enable) override {
    if (vehicle.IsKindOf(NetworkObjectKind::Transport))
      static_cast<Transport&>(vehicle).EnableCopilots(enable);
  }
};

// A vehicle's refusal goes to the asking person's player alone, as a
// status line.
class ServerVehiclePlayerLines final : public VehiclePlayerLines {
 public:
  void TellPlayer(const Person& person, const char* text) override {
    if (person.HasPlayerId())
      TheScriptChatNetwork().SendStatusChat(person.RemotePlayer(), text, RString());
  }
};

// What the script commands reach of a "#lightpoint" entity: its light's
// colours and brightness and what it follows. One face is bound to the
// entity a command asks about and used at once.
class LightPointScriptFace final : public ScriptLightPoint {
 public:
  void Bind(LightPointEntity& entity) { entity_ = &entity; }
  void AttachTo(Object& object, const Vector3& offset) override {
    entity_->AttachTo(object, offset);
  }
  bool HasLight() const override { return entity_->Light() != nullptr; }
  void SetAmbient(const LightColor& color) override {
    entity_->Light()->SetAmbient(Color(color.r, color.g, color.b, color.a));
  }
  void SetDiffuse(const LightColor& color) override {
    entity_->Light()->SetDiffuse(Color(color.r, color.g, color.b, color.a));
  }
  void SetBrightness(float brightness) override { entity_->Light()->SetBrightness(brightness); }

 private:
  LightPointEntity* entity_ = nullptr;
};

// What the lamp commands reach of a street lamp: its state and its light.
class StreetLampScriptFace final : public ScriptStreetLamp {
 public:
  void Bind(StreetLamp& lamp) { lamp_ = &lamp; }
  int32_t Mode() const override { return static_cast<int32_t>(lamp_->GetLightState()); }
  void SetMode(LampMode mode) override { lamp_->SetLightState(static_cast<LightState>(mode)); }
  void UpdateLightSource() override { lamp_->UpdateLight(lamp_->GetVisualState().Transform()); }
  void OnTimeSkipped() override { lamp_->Refresh(); }

 private:
  StreetLamp* lamp_ = nullptr;
};

// The road commands ask the World's landscape and its road network.
class LandscapeRoadNetwork final : public ScriptRoadNetwork {
 public:
  bool IsOnRoad(const Vector3& point, float horizontal, float vertical) override {
    const Landscape* const landscape = CurrentLandscape();
    return landscape != nullptr && landscape->IsOnRoad(point, horizontal, vertical) != nullptr;
  }
  bool ConnectedRoads(const Object& road, std::vector<Object*>& connected) override {
    connected.clear();
    const Landscape* const landscape = CurrentLandscape();
    std::vector<const RoadPart*> parts;
    if (landscape == nullptr || !landscape->ConnectedRoads(road, parts)) return false;
    for (const RoadPart* const part : parts) {
      const ObjectLink link(part->objectId);
      if (Object* const object = link.Get()) connected.push_back(object);
    }
    return true;
  }

 private:
  static const Landscape* CurrentLandscape() {
    const World* const world = GetWorld();
    return world != nullptr ? world->ObjectLandscape() : nullptr;
  }
};

// The class tests of the world objects the script commands act on.
class ServerWorldObjectClasses final : public ScriptWorldObjectClasses {
 public:
  ScriptStreetLamp* AsStreetLamp(Object& object) override {
    if (typeid(object) != typeid(StreetLamp)) return nullptr;
    streetLamp_.Bind(static_cast<StreetLamp&>(object));
    return &streetLamp_;
  }
  ScriptLightPoint* AsLightPoint(Object& object) override {
    // The entity class is final: its exact type is the class test.
    if (typeid(object) != typeid(LightPointEntity)) return nullptr;
    lightPoint_.Bind(static_cast<LightPointEntity&>(object));
    return &lightPoint_;
  }
  ScriptFireplace* AsFireplace(Object& object) override { return FireplaceFaceOf(object); }
  ScriptDoors* AsDoors(Object& object) override { return DoorsFaceOf(object); }
  ScriptFlagCarrier* AsFlagCarrier(Object& object) override { return FlagCarrierFaceOf(object); }
  ScriptParticleSource* AsParticleSource(Object& object) override {
    return ParticleSourceFaceOf(object);
  }

 private:
  LightPointScriptFace lightPoint_;
  StreetLampScriptFace streetLamp_;
};

// Effect entities join the World: effect things its cloudlets, the others
// its vehicles.
class WorldEffectEntities final : public EffectEntityWorld {
 public:
  void AddCloudlet(Entity& entity) override {
    if (World* const world = GetWorld()) world->AddCloudlet(entity);
  }
  void AddVehicle(Entity& entity) override {
    if (World* const world = GetWorld()) world->AddVehicle(entity);
  }
};

// What the crewed vehicles ask of the World: its camera and player, its
// lists and its entity categories.
class WorldVehicleServices final : public VehicleWorld {
 public:
  Entity* CameraUnit() const override {
    return GetWorld() != nullptr ? GetWorld()->GetCameraOn() : nullptr;
  }
  void SwitchCamera(Entity& entity, int32_t cameraType) override {
    World* const world = GetWorld();
    if (world != nullptr)
      world->SwitchCameraTo(&entity, static_cast<WorldCameraType>(cameraType), false);
  }
  int32_t CurrentCameraType() const override {
    const World* const world = GetWorld();
    if (world == nullptr) return kCameraExternal;
    const WorldCameraType type =
        world->CameraTypeBlend() > 0.5f ? world->CurrentCameraType() : world->PreviousCameraType();
    return static_cast<int32_t>(type);
  }
  Entity* PlayerEntity() const override {
    return GetWorld() != nullptr ? GetWorld()->GetPlayerOn() : nullptr;
  }
  Entity* RealPlayer() const override {
    return GetWorld() != nullptr ? GetWorld()->GetRealPlayer() : nullptr;
  }
  bool PlayerSuspended() const override {
    return GetWorld() != nullptr && GetWorld()->PlayerSuspended();
  }
  void AddToVehicleLists(Person& person) override {
    if (World* const world = GetWorld()) world->AddVehicle(person);
  }
  void RemoveFromLists(Person& person) override {
    if (World* const world = GetWorld()) world->MoveOut(person);
  }
  Transport* OtherVehicleHolding(const Person& person, const Transport& except) const override {
    const World* const world = GetWorld();
    return world != nullptr ? FindOtherVehicleHolding(*world, person, except) : nullptr;
  }
  int32_t EntityCategoryId(const char* name) override {
    World* const world = GetWorld();
    return world != nullptr ? world->EntityCategories().Category(name) : 0;
  }
  std::optional<AirfieldView> Airfield(int32_t index) const override {
    const World* const world = GetWorld();
    return world != nullptr ? AirfieldOf(world->Airports(), index) : std::nullopt;
  }
  int32_t BestAirport(const Vector3& position, const Vector3& heading, int32_t side,
                      bool allowShort) const override {
    const World* const world = GetWorld();
    return world != nullptr ? BestAirfield(world->Airports(), position, heading, side, allowShort)
                            : -1;
  }
  int32_t NearestRunway(const Vector3& point) const override {
    const World* const world = GetWorld();
    return world != nullptr ? NearestAirfieldRunway(world->Airports(), point) : -1;
  }
  void GetSoundObstruction(const Transport& vehicle, float& obstruction,
                           float& occlusion) const override {
    if (const World* const world = GetWorld())
      world->GetSoundObstruction(&vehicle, false, obstruction, occlusion);
  }
};

// What the soldier's control asks of the World: whether it suspends its
// real player, the camera type in effect and a running camera effect.
class WorldSoldierAnswers final : public SoldierWorld {
 public:
  bool IsPlayerSuspended() const override {
    return GetWorld() != nullptr && GetWorld()->PlayerSuspended();
  }
  int32_t CameraType() const override {
    World* const world = GetWorld();
    if (world == nullptr) return kInternalCamera;
    const WorldCameraType type =
        world->CameraTypeBlend() > 0.5f ? world->CurrentCameraType() : world->PreviousCameraType();
    return static_cast<int32_t>(type);
  }
  bool CameraEffectRunning() const override {
    World* const world = GetWorld();
    return world != nullptr && !world->CurrentCameraEffect().IsNull();
  }
};

// A player's character tells the network's voice relay where its player
// speaks from, and after its death that it is heard from nowhere.
class NetworkManVoiceRelay final : public ManVoiceRelay {
 public:
  void SetVoicePosition(int32_t player, const Vector3& position, const Vector3& speed) override {
    NetworkManagerForwarding::Of(GetNetworkManager()).SetVoicePosition(player, position, speed);
  }
};

// Wounds are drawn as the user profile's "blood" setting says.
class ProfileManBloodSetting final : public ManBloodSetting {
 public:
  int32_t Blood() const override { return TheAddonWorldState().options.blood; }
};

// A moves type waiting for its animation files keeps the loading screen's
// progress moving and tells the frame prediction that the long frame was a
// load.
// The mission's disabled chat channels are the game's list, which its chat
// reads too.
class GameDisabledChatChannels final : public IDisabledChatChannels {
 public:
  void Disable(int32_t channel) override { game::TheDisabledChatChannels().Disable(channel); }
  bool IsDisabled(int32_t channel) const override {
    return game::TheDisabledChatChannels().IsDisabled(channel);
  }
};

class ProgramMovesLoadWaits final : public MovesLoadWaits {
 public:
  void RefreshProgress() override {
    if (Progress* const progress = CurrentProgress()) progress->Refresh();
  }
  void ResetFrameDuration(float expectedSeconds) override {
    GetFrameDurationPredictor().Reset(expectedSeconds);
  }
};

// The scripts' handles of the world's objects hold the objects' link
// trackers: they go first, so the Landscape's teardown reports only links
// something still holds.
void StopServerScriptsLandscape() {
  ForgetWorldScriptObjects();
  StopServerWorldLandscape();
}

// A mesh of the engine's resources carries the geometry its file gives;
// the older layer's models have theirs built from their levels.
zrn::ObjectGeometry* ServerModelGeometry(zrn::VisualModel& model, int32_t layerMask) {
  if (zrn::ObjectGeometry* const own = zrn::MeshCollisionGeometry(model)) return own;
  return BulletModelGeometry(model, layerMask);
}

// A unit let out of an aircraft in flight gets his side's parachute, made
// in the World where he is and announced to the players.
Transport* MakeWorldParachute(const char* className, const Matrix4& placement) {
  missions::WorldVehicleCreation world;
  Object* const made = missions::CreateVehicle(
      world, placement.position, className, false, true, missions::PlacementSpecial::kNone, false,
      false, placement.orientation.Direction(), placement.orientation.Up(), false, false, false);
  if (made == nullptr) return nullptr;
  if (!made->IsKindOf(NetworkObjectKind::Transport)) {
    LstF("%s is no crewed vehicle: the unit gets no parachute", className);
    if (made->IsKindOf(NetworkObjectKind::Entity)) static_cast<Entity*>(made)->SetDelete();
    return nullptr;
  }
  return static_cast<Transport*>(made);
}

}  // namespace

// The banks' "texHeaders.bin" files fill the texture header cache. A
// file that loose files may override is trusted only for textures its
// bank still holds.
class ServerTextureHeaders final : public TextureHeaderTable {
 public:
  bool AddFile(const std::string& folder, const std::string& file, bool trusted) override {
    return TextureHeaders().Load(file.c_str(), true, !trusted, folder.c_str());
  }
  void Finish() override { TextureHeaders().CheckFiles(); }
};

// What effect entities ask of the World: no camera on the server, and the
// navigation mesh's obstacle update.
class ServerEffectsWorld final : public EffectsWorld {
 public:
  bool HasNavMesh() const override { return TheWorldNavigation().HasNavMesh(); }
  void UpdateNavMeshAround(Object&, const Vector3& boxMin, const Vector3& boxMax) override {
    TheWorldNavigation().UpdateObstacle(boxMin, boxMax);
  }
};

namespace {

// The caller's look after each frame, as the application's loop asks it.
class HookedFrameWatch final : public ServerFrameWatch {
 public:
  explicit HookedFrameWatch(const ServerRunHooks& hooks) : hooks_(hooks) {}
  bool AfterFrame() override { return hooks_.afterFrame(); }

 private:
  const ServerRunHooks& hooks_;
};

// Installs the caller's look for the run, when it gave one.
class ScopedFrameWatch {
 public:
  explicit ScopedFrameWatch(const ServerRunHooks& hooks) : watch_(hooks) {
    if (hooks.afterFrame) InstallServerFrameWatch(&watch_);
  }
  ScopedFrameWatch(const ScopedFrameWatch&) = delete;
  ScopedFrameWatch& operator=(const ScopedFrameWatch&) = delete;
  ~ScopedFrameWatch() { InstallServerFrameWatch(nullptr); }

 private:
  HookedFrameWatch watch_;
};

}  // namespace

int RunDedicatedServer(int argc, char** argv, const ServerRunHooks& hooks) {
  // Before any thread starts.
  InitializeHttpTransport();
  // Crash dumps record where the main thread's stack starts.
  const int stackBaseMarker = 0;
  InstallServer(&stackBaseMarker);
  // Long operations keep the process alive through it; the network manager
  // and the file server register their steps with it once they start.
  InstallServerGlobalAlive();
  // The World's clean-up forgets the warnings of the mission that ended.
  InstallMissionWorldProgress();
  InstallMissionWorldSave();
  // A template mission's vehicles go to the clients; a player's person
  // wears the player's identity.
  InstallNetworkMissionVehicleServices();
  // The engine with the game's script layer: its content and the game
  // scripts start with the init script.
  game::InstallGameEngineLink();
  InstallScriptLink(argc, argv);
  // The dedicated server's statistics user id is made from its profile
  // folder and the machine's name.
  InstallStatisticsLink([] {
    return StatisticsMachine{StatisticsUserKind::DedicatedServer, GetCurrentUserDirectory(),
                             zrn::ComputerNameOrUnknown(platform::HostName())};
  });
  // The code configuration classes hold (item conditions, event handlers)
  // compiles as the types load.
  InstallGlobalConfigCodeCompiler();
  game::InstallGameScriptLink();
  // User actions name their shortcut keys by input action name.
  InstallInputActionIndexHook(&game::InputActionIndexByName);
  InstallScriptCommandRegistry();
  InstallLocationObjectFinder();
  // The session server's voice system: the relay with the server's own
  // voice client.
  InstallServerVoiceSystem();
  // A player's own face picture is read where the upload of custom files
  // put it.
  InstallServerCustomFaceFolders();
  // Spoken sounds' ".lip" files come from the mounted banks, then the disk.
  static BankLipFiles lipFiles;
  InstallLipFileSource(&lipFiles);
  static WorldMissionPersons missionPersons;
  InstallMissionPersons(&missionPersons);
  // Every person carries a mission identity: its diary (conversations
  // included), its simple tasks, what it said to whom.
  InstallPersonIdentityFactory(&MakeMissionIdentity);
  // A mission's own kinds of AI task are read from its description.
  InstallTaskMissionConfig(&CurrentMissionDescription);
  InstallRunningMissionDescription();
  // Camera effects read the running mission's classes first and find their
  // flight models as the mission's other resources are found.
  InstallCameraEffectSources(
      {[]() -> ParamFile* { return &CurrentMissionDescription(); }, &FindShapeResource, nullptr});
  // Recorded radio sounds come from the mission's "CfgRadio", players' own
  // from the folder their uploads land in.
  static const MissionRadioWaveSounds radioWaveSounds;
  InstallRadioWaveSounds(&radioWaveSounds);
  // The mission cycle reaches the missions layer and the World through its
  // mission host.
  static MissionsHost missionLoading;
  static WorldMissionHost missions(missionLoading);
  ServerGameServices game;
  game.missions = &missions;
  // Spawn and teleport heights come from the running Landscape's roads and ground.
  static LandscapeSurfaceHeight surfaceHeight;
  game.surfaceHeight = &surfaceHeight;
  // Characters are saved and loaded through the storage layer, which also
  // takes the world frame's storage lock.
  game.storage = &InstallCharacterStorage();
  // A departing player's character is stored through it as alive or dead.
  static WorldPlayerCharacters playerCharacters(*game.storage);
  game.playerCharacters = &playerCharacters;
  // The economy's tracker keeps spawns away from the players that join.
  game.economyPlayers = &TheEconomyPlayerList();
  // New characters start at a point of the mission's spawn areas.
  static PlayerSpawnPicker spawnPicker(ThePlayerSpawnPoints());
  game.spawnPicker = &spawnPicker;
  // The server's event scripts run in its own interpreter.
  static ServerScriptInterpreter serverScripts;
  // The World answers where players' persons stand, draws the files of the
  // periodic signature checks, and drops a departed player's camera object.
  static WorldPersonPositions personPositions;
  game.personPositions = &personPositions;
  // The players' replayed input steps their persons and vehicles and starts
  // their actions; the cursor's menus list what the World's objects offer.
  static WorldInputSteppable inputSteppable;
  game.inputSteppable = &inputSteppable;
  static WorldCheckFilePicker checkFilePicker;
  game.checkFilePicker = &checkFilePicker;
  // A joining player's client starts from the running Landscape's weather.
  static LandscapeWorldWeather worldWeather;
  game.weather = &worldWeather;
  // The custom radio channels' members, for the chat rows that route by channel.
  static WorldRadioChannels radioChannels;
  game.radioChannels = &radioChannels;
  static GameDisabledChatChannels disabledChatChannels;
  game.disabledChatChannels = &disabledChatChannels;
  // Relayed explosion effects weigh by their ammunition.
  static LandscapeDelayedMessageWorld delayedMessages;
  game.delayedMessages = &delayedMessages;
  // Every inventory request is checked against the World's objects before
  // the server's own client carries it out.
  static WorldInventoryAccess inventoryAccess(
      [](const NetworkId& id) { return TheWorldNetwork().FindObject(id); });
  game.inventory = &inventoryAccess;
  // An entity action a player asks for runs only as the entity offers it
  // to that player's own person now.
  static WorldPlayerActions playerActions(
      [](const NetworkId& id) { return TheWorldNetwork().FindObject(id); });
  game.playerActions = &playerActions;
  // A crafting recipe a player asks for runs on the World's objects, only
  // when its condition holds.
  static WorldRecipes recipes(TheRecipeBank(),
                              [](const NetworkId& id) { return TheWorldNetwork().FindObject(id); });
  game.recipes = &recipes;
  // A client's shot is judged by the server's own weapons and, when it
  // passes, fired by the server.
  static WeaponShotAuthority shots(
      [](const NetworkId& id) { return TheWorldNetwork().FindObject(id); });
  game.shots = &shots;
  // A player observes the agents' trails from his unit's selection to his
  // logout.
  game.trackingObservers = &AiGameplayTrackingObservers();
  static game::GameEntityActionServices entityActions;
  InstallEntityActionServices(&entityActions);
  // An entity's crafting action runs the recipe bank's recipe.
  static game::GameEntityRecipeBank entityRecipes;
  InstallEntityRecipeBank(&entityRecipes);
  // The actions the GetActions native posts reach the scripts as script
  // actions standing for the server's records.
  static game::ScriptInventoryActions scriptInventoryActions;
  InstallWorldInventoryActions(&scriptInventoryActions);
  // Entities' script state and synchronised variables travel through the
  // game's script classes and serialization contexts.
  game::InstallEntitySyncLinks();
  static WorldPlayers worldPlayers;
  PlayerServices players;
  players.world = &worldPlayers;
  // A player's respawn and departure act on his character in the World.
  static WorldCharacterOps characterOps;
  players.characters = &characterOps;
  // The player statements the network server runs come from the mission's
  // handler slots.
  static ScriptPlayerStatements playerStatements;
  players.scripts = &playerStatements;
  InstallWorldCameraObjects();
  // The World's path-graph world with the filters of "PathGraphFilters".
  static PathGraphWorldNavigation navigation;
  InstallWorldNavigation(&navigation);
  // House doors tell the mesh when they move.
  static MeshDoorNavigation doorNavigation(navigation);
  InstallDoorNavigation(&doorNavigation);
  ServerServices services;
  services.scripts = &serverScripts;
  // The game-server platform's library is not installed: its offline
  // stand-in has no pipe, so the session skips every platform step. The
  // session also makes the server's ticket checks, which without a pipe
  // refuse players unless allowUnauthenticatedPlayers is on.
  static OfflineGameServerApi gameServerApi;
  static PlatformServerSession platformSession(gameServerApi);
  services.platform = &platformSession;
  InstallServerNetworkLink(players, game, services);
  // The game object's launcher reads the process's network and the game
  // object's chat and call queue; on the server it never moves the server's
  // own client or ends its session.
  InstallGameLauncherNetwork();
  InstallServerWorldLink();
  // Where the characters and vehicles stood over the last second, recorded
  // at each frame's end: a shot aimed on a lagging screen meets them where
  // its shooter saw them.
  static HitHistory hitHistory;
  static RewindShotLineQuery rewoundShots(hitHistory);
  InstallShotLineQuery(&rewoundShots);
  // What a shot crosses on its way to its nearest hit takes its hits.
  static ObjectShotPathDamage shotPathDamage;
  InstallShotPathHitSink(&shotPathDamage);
  InstallServerFrameEndHook([](World& world) {
    hitHistory.BeginFrame(CurrentNetworkGameClock().NowMs());
    world.ForEachEntity(World::kVehicles | World::kSlowVehicles | World::kVerySlowVehicles,
                        [](Entity& entity) {
                          if (entity.IsKindOf(NetworkObjectKind::EntityAIFull))
                            hitHistory.Record(entity);
                        });
    hitHistory.EndFrame();
  });
  // Every World makes its Scene: the camera, the view settings of the
  // player profile, the core models, the main light of the game date and
  // the fog. A thunderbolt's flash lights it as a point light.
  InstallSceneFactory();
  // The models lay road faces on its terrain and read its camera.
  InstallSceneModelViews();
  static SceneThunderboltLight thunderboltLight;
  InstallThunderboltLight(&thunderboltLight);
  static ServerWorldObjectClasses worldObjectClasses;
  InstallScriptWorldObjectClasses(&worldObjectClasses);
  // Script-dropped particles, their scripts and the particle source entities.
  InstallServerParticleLinks();
  // "isOnRoad" and "roadsConnectedTo" answer from the landscape's road network.
  static LandscapeRoadNetwork roadNetwork;
  InstallScriptRoadNetwork(&roadNetwork);
  // Every Landscape holds the real weather.
  InstallWeatherFactory(&NewSimulatedWeather);
  // A world whose "OutsideTerrain" switches synthesis on continues its
  // terrain beyond the grid with synthetic heights.
  static OutsideTerrainSynthesizer outsideTerrain;
  InstallTerrainSynthesizer(&outsideTerrain);
  // The sky follows the weather only where the sky and cloud kit exists,
  // which it does not on the server: this says so once.
  static SkyWeatherModule skyWeather(nullptr, false);
  InstallWeatherModule(&skyWeather);
  // The effect lists of fireplaces and the other owners below the effects.
  static EntityEffectsMaker entityEffects;
  InstallEntityEffectsFactory(&entityEffects);
  // Destroyed objects get the destruction effects of their types, which
  // their attachments set off.
  static EffectDestructionEntities destructionEntities;
  InstallDestructionEntities(&destructionEntities);
  InstallAttachedExplosionFinder(&FindDestructionExplosion);
  RegisterDestructionEffectsCreation();
  RegisterExplosionEntitiesCreation();
  // A completed collapse updates the navigation mesh around its object.
  static ServerEffectsWorld effectsWorld;
  InstallEffectsWorld(&effectsWorld);
  // Weapons states keep real gun smoke, muzzle fire and muzzle light.
  InstallWeaponFireEffectsMaker(&MakeWeaponFireSources);
  InstallUserProfileSettingsLoader(&LoadUserProfileSettings);
  InstallServerProfileReaders();
  // The World loads the main menu's character list when it is made.
  InstallWorldMenuListLoader(&LoadMenuDataOnce);
  InstallLandscapeLifetime(&StartServerWorldLandscape, &StopServerScriptsLandscape);
  // World objects: no object grid yet; the script class "Object" and the
  // entity types' script classes come from the game's scripts.
  InstallObjectLinks();
  // The dedicated server plays no sound: its scene hears and starts nothing.
  static NullSoundScene soundScene;
  InstallSoundScene(&soundScene);
  // The sound system itself runs without an output device.
  InstallServerSoundLinks();
  // The World's bullet sounds and what muffles a sound's source.
  InstallEngineWorldSounds();
  // Video textures read their files through the World's video buffers.
  InstallWorldVideoSource();
  // Map objects that are damaged or set moving register with the server's
  // own client, so that the players near them receive them.
  static ManagerObjectNetwork objectNetwork;
  InstallObjectNetwork(&objectNetwork);
  RegisterEntityMessageFormats();
  RegisterManMessageFormats();
  RegisterLightAIMessageFormats();
  RegisterVornPlayerMessageFormats();
  RegisterInventoryItemMessageFormats();
  RegisterMagazineMessageFormats();
  RegisterWeaponMessageFormats();
  RegisterShotMessageFormats();
  RegisterItemRadioMessageFormats();
  RegisterItemTransmitterMessageFormats();
  RegisterItemGrenadeMessageFormats();
  RegisterStaticTransmitterMessageFormats();
  RegisterPASMessageFormats();
  RegisterFireplaceMessageFormats();
  RegisterFlagMessageFormats();
  RegisterTransportMessageFormats();
  RegisterTankOrCarMessageFormats();
  RegisterCarMessageFormats();
  RegisterShipMessageFormats();
  RegisterAirplaneMessageFormats();
  RegisterHelicopterMessageFormats();
  RegisterParachuteMessageFormats();
  RegisterSeaGullMessageFormats();
  RegisterTankMessageFormats();
  RegisterMotorcycleMessageFormats();
  RegisterTurretMessageFormats();
  // Every client from now on makes entities of their creation messages.
  // Effect entities are the server's own: a received creation of one is
  // dropped.
  RegisterEffectMessageFormats();
  static EffectRemoteFactory remoteEntities(true);
  InstallRemoteObjectFactory(&remoteEntities);
  // A deleted entity is deleted on every client at once.
  static ManagerEntityNetwork entityNetwork(GetNetworkManager());
  InstallEntityNetwork(&entityNetwork);
  // A map or watch used by a player's character is used on that player's
  // client; both read the running World's name and clock.
  static WorldMapAndWatchServices mapAndWatchServices(GetNetworkManager());
  InstallMapAndWatchServices(&mapAndWatchServices);
  // Persons played by connected players wear those players' identities.
  static NetworkPersonPlayers personPlayers(GetNetworkManager());
  SetPersonPlayers(&personPlayers);
  // The server's own client applies the explosions the server's requests
  // let through to the running Landscape.
  static LandscapeClientGame landscapeGame(NoClientGame());
  // Weather messages from the server go to the running Landscape's weather.
  static WeatherClientGame weatherGame(landscapeGame, &ServerLandscapeWeather);
  // A character's variable subscription the server sends is taken up here.
  static game::SubscriptionClientGame subscriptionGame(weatherGame);
  // The server's action lists for the client's player go to its menus.
  static CursorOutputClientGame cursorOutputGame(subscriptionGame);
  InstallClientGame(&cursorOutputGame);
  // What the in-game UI reads of the process: input, difficulty, heights,
  // texts.
  InstallProcessInGameUIWorld();
  // The server's explosions tell the clients of their effects and the AI
  // entities' HitPart handlers of the parts they reach.
  InstallNetworkExplosionWorld();
  // Blasts show their explosion entities.
  static EffectsExplosionWorld effectsExplosions;
  InstallExplosionWorld(&effectsExplosions);
  // Their damage values and names come from the ammunition types of
  // "CfgAmmo", which the type bank makes.
  InstallAmmunition();
  // It also carries out the players' inventory requests the server let through.
  static game::InventoryRequestExecutor inventoryRequests;
  InstallRequestExecutor(&inventoryRequests);
  // The inventory natives answer from the entities' own inventories.
  static game::EntityAIInventoryOperations entityInventories;
  game::InstallInventoryOperations(&entityInventories);
  // The inventory natives and actions reach a person's hands.
  static game::PersonHands personHands;
  game::InstallPersonOperations(&personHands);
  // Their weapon, muzzle and magazine operations are the weapons' own.
  static game::WeaponItemOperations weaponItems;
  game::InstallWeaponOperations(&weaponItems);
  static PersonInventory handsInventory;
  InstallPersonHandsInventory(&handsInventory);
  // A character's limp body starts from the pose its graph delivered.
  static ManAnimationGraph characterGraphs;
  InstallPersonAnimationGraph(&characterGraphs);
  // An AI entity's creation carries where it is in an inventory; a
  // received one moves the entity there.
  static InventoryLocationNetworkTransfer entityLocations;
  InstallEntityAILocationTransfer(&entityLocations);
  // A dropped item lands short of walls and beside the items lying there.
  static LandscapeDropLines dropLines;
  InstallDropLineQuery(&dropLines);
  // A client's login-queue wait preloads around its camera from the Landscape.
  static LandscapeQueuePreloader queuePreloader([] { return ServerLandscape(); });
  InstallQueuePreloader(&queuePreloader);
  InstallEntityNetworkUpdateHook([](Entity& entity) {
    if (zrn::Engine* const engine = zrn::GetEngine())
      engine->BroadcastEvent(game::EntityNetworkUpdateEvent(&entity));
  });
  game::InstallGameObjectScripts();
  InstallEntityObjectValueHook(&GameValueFromWorldObject);
  InstallEntityFromValueHook(&GameValueToWorldObject);
  static const ServerObjectActionScripts objectActionScripts;
  InstallObjectActionScripts(&objectActionScripts);
  // Scripted objects offer their own actions from "OnGetActions".
  static const game::ScriptObjectActionMenus scriptActionMenus;
  InstallObjectActionMenus(&scriptActionMenus);
  // A player's object action finds its target among the World's network
  // objects and needs the player's person within reach of it.
  static const WorldObjectActionRequests objectActionRequests;
  InstallObjectActionRequestWorld(&objectActionRequests);
  static GameClockForAnimations animationClock;
  InstallAnimationClock(&animationClock);
  static EngineParameterSwitches engineSwitches;
  InstallEngineSwitches(&engineSwitches);
  // The clients' script calls reach the game object's "OnRPC" with their sender.
  static game::GameScriptRpcReceiver scriptCalls;
  InstallScriptRpcReceiver(&scriptCalls);
  // The entity types: preloaded once the world is set up, released at
  // shutdown after the scene's caches (road types, the map objects' type
  // answers) that hold them and their models.
  InstallVehicleTypesLifetime([] { GVehicleTypeBank().PreloadTypes(); },
                              [] {
                                ReleaseSceneCaches();
                                VehicleTypeBank& bank = GVehicleTypeBank();
                                bank.ReleaseCache();
                                bank.Clear();
                              });
  // The map's houses become entities of their types; other map objects
  // get the classes of their models.
  InstallStaticObjectCreation();
  static WorldEffectEntities effectEntities;
  InstallEffectEntityWorld(&effectEntities);
  // Buildings answer the near-object queries and their doors the scripts'
  // door animations.
  InstallStaticObjectScriptFaces();
  // Weapons' chambers answer the cartridge commands.
  InstallWeaponChamberScriptFaces();
  RegisterLightPointEntityCreation();
  // Classes of the "inventoryitem" simulation make inventory items, those
  // of "CfgMagazines" magazines and piles with their actions.
  RegisterInventoryItemTypes();
  RegisterMagazineTypes();
  RegisterWeaponTypes();
  InstallGameWeaponItems();
  // A character's received hands changes wait for its animated change.
  InstallCharacterSyncDeferrals();
  RegisterMagazineActions();
  // Garments, optics, suppressors, maps and watches.
  RegisterEquipmentItemTypes();
  // Books, compasses, GPS receivers, radios and worn transmitters.
  RegisterBookCompassAndGPSTypes();
  RegisterItemRadioTypes();
  RegisterItemTransmitterTypes();
  RegisterItemGrenadeTypes();
  RegisterPlacedExplosiveActions();
  RegisterItemMegaphoneTypes();
  // Classes of the "soldier" simulations make character types; the
  // characters' activity classes register before any archive loads.
  RegisterCharacterTypes();
  InstallSoldierFactory();
  // Soldiers are steered by their players' input, look and zoom, and those
  // their AI units lead by the units.
  static WorldSoldierAnswers soldierWorld;
  InstallSoldierWorld(&soldierWorld);
  static UnitSoldierAIUnit soldierUnits;
  InstallSoldierAIUnit(&soldierUnits);
  // Every person is paired with an AI unit; vehicles and the World ask it
  // about its crew seat, its side and its person.
  InstallPersonBrainFactory(&MakeAgentForPerson);
  // A unit let out of an aircraft in flight falls under his side's
  // parachute.
  InstallParachuteMaker(&MakeWorldParachute);
  // A unit's formation machine by its type's name: a configured machine or
  // a state-machine file.
  InstallBrainFSMMaker([](const RString& name, AIBrain& brain) -> std::unique_ptr<FSM> {
    const Person* const person = brain.GetPerson();
    return CreateBrainFSM(person != nullptr ? person->GetEntityType() : nullptr, name);
  });
  static UnitCrewBrains crewBrains;
  InstallCrewBrains(&crewBrains);
  static UnitWorldBrains worldBrains;
  InstallWorldBrains(&worldBrains);
  static SoldierPilots soldierPilots;
  InstallSoldierControl(&soldierPilots);
  static NetworkManVoiceRelay voiceRelay;
  InstallManVoiceRelay(&voiceRelay);
  static ProfileManBloodSetting bloodSetting;
  InstallManBloodSetting(&bloodSetting);
  game::InstallNativeEntityFactory("ManClass", &game::ScriptSoldierFactory());
  // Script "Human" objects are characters on the animation graph.
  game::InstallNativeEntityFactory("HumanClass", &game::ScriptHumanFactory());
  // Script "VornPlayer" objects are player characters.
  game::InstallNativeEntityFactory("VornPlayerClass", &game::ScriptVornPlayerFactory());
  // A script action callback is the callback its command calls.
  game::InstallNativeInstanceFactory("HumanCommandActionCallbackClass",
                                     &game::ScriptActionCallbackFactory());
  // A player's cameras: the script classes and native cameras its type
  // registers by id.
  game::InstallNativeInstanceFactory("VornPlayerCameraClass", &game::PlayerCameraInstanceFactory());
  // A script's "GameOptions" reads and changes the settings through the
  // drawing engine's, the sound system's and the Scene's targets.
  game::InstallNativeInstanceFactory("GameOptionsClass", &game::GameOptionsFactory());
  // A script's "UIScriptedMenu" is the scripted menu's native part; the
  // server has no UI manager to show one.
  game::InstallNativeInstanceFactory("UIScriptedMenuClass", &UIScriptedMenu::Factory());
  static DrawingEngineVideoTarget optionsEngine;
  static SoundSystemOptionsTarget optionsSound;
  static SceneSettingsOptionsTarget optionsScene;
  InstallOptionTargets({&optionsEngine, &optionsSound, &optionsScene});
  InstallVideoOptionsReader(&ReadProcessVideoOptions);
  // The Scene's quality presets are the video options' overall presets.
  static VideoOptionPresets videoPresets;
  InstallVideoPresets(&videoPresets);
  InstallVornPlayerCameraFactory(&game::ScriptVornPlayerCameras());
  // A player character's "CommandHandler" runs in its script class.
  InstallVornPlayerScriptCalls(&game::ScriptVornPlayerScriptCalls());
  // A player type runs the scripts' "VornPlayerTypeCreate" when it is read.
  InstallVornPlayerTypeScripts(&game::ScriptVornPlayerTypeScripts());
  InstallCharacterActionContexts();
  // A soldier's trigger, pressed or held, is its own fire attempt.
  static SoldierActionSteps soldierActionSteps;
  InstallManActionSteps(&soldierActionSteps);
  InstallManPersonActions();
  InstallManMagazineUse();
  // A killed character's report reaches the mission and the chat.
  game::InstallWorldManDeathReport();
  // The expression commands play moves and actions on characters.
  game::InstallCharacterScriptMoves();
  InstallMeleeParsReader(&ReadCharacterCloseRangePars);
  RegisterCharacterStartUp();
  // The crewed vehicles' type classes; they ask the World through its
  // services, and scripts tell them by their class.
  RegisterTransportTypes();
  // The concrete vehicles' words replace the placeholders.
  RegisterCarType();
  RegisterShipType();
  RegisterAirplaneType();
  RegisterHelicopterType();
  RegisterParachuteType();
  RegisterSeaGullType();
  // A mission's "FLY" puts the airplanes and helicopters it makes into
  // flight.
  missions::InstallAircraftFlightStart(&StartAircraftFlight);
  RegisterTankType();
  RegisterMotorcycleType();
  static WorldVehicleServices vehicleWorld;
  InstallVehicleWorld(&vehicleWorld);
  static TransportKindOperations transportKind;
  game::InstallVehicleOperations(&transportKind);
  // The vehicles' seats answer the inventory's crew places, the seats of
  // persons, the object commands' crew seats and the radio's vehicle of a
  // unit.
  static VehicleCrewPlaces crewPlaces;
  InstallCrewPositions(&crewPlaces);
  InstallVehiclePersonSeats();
  InstallVehicleSoundEnclosures();
  InstallVehicleTurretPostEffects();
  // The World's picture-in-picture views are the camera vehicle's screens.
  InstallVehicleRenderTargets();
  // A vehicle's camera sees a seated character from his eye, turned as
  // his head is (only a machine with a camera asks).
  InstallManCrewView();
  // A seated driver's hands and feet hold his vehicle's controls.
  InstallTransportDriverControls();
  // A seated character plays his get-in and seat moves, rides with his
  // vehicle and takes his share of its hits in his own body.
  static ManCrewPerson crewPerson;
  InstallCrewPerson(&crewPerson);
  // A gunner's recoil shakes the World's camera while it shows his view.
  InstallVehicleCameraShakes();
  // A player's steered view tells the voice system where he listens.
  InstallSessionVoiceListener();
  static VehicleScriptCrewSeats scriptCrewSeats;
  InstallScriptCrewSeats(&scriptCrewSeats);
  // A script's move wakes the entity and takes an item out of its holder.
  static GameScriptMoveNotices scriptMoveNotices;
  InstallScriptMoveNotices(&scriptMoveNotices);
  // "createMine" makes its ammunition's projectile.
  static GameScriptShots scriptShots;
  InstallScriptShots(&scriptShots);
  // A primary gunner's turret heats by each shot.
  static TurretHeatFiring turretFiring;
  InstallTurretFiring(&turretFiring);
  // A script's removeAllItems takes a person's devices and untyped items.
  game::InstallWeaponsScriptPersonInventory();
  // The radio commands queue on the World's channels, a seated unit's
  // vehicle channel and a person's direct channel.
  static WorldScriptRadio scriptRadio;
  InstallScriptRadio(&scriptRadio);
  // The World switches its channels by the real player's unit and the
  // vehicle the camera's unit rides, and steps its own.
  static UnitWorldRadio worldRadio;
  InstallWorldRadio(&worldRadio);
  // Every crewed vehicle has its radio channel; saved messages are made
  // again by their kind.
  static UnitVehicleRadio unitVehicleRadio;
  InstallVehicleRadio(&unitVehicleRadio);
  InstallRadioMessageKinds();
  // The radio speaks sentences as the mission allows and shows its texts
  // to the networked players.
  static WorldRadioChannelWorld radioChannelWorld;
  InstallRadioChannelWorld(&radioChannelWorld);
  static WorldTrackScene trackScene;
  InstallTrackScene(&trackScene);
  // A person type's conversation topics make a knowledge base of the units.
  static KBTalkTopicsLink talkTopicsLink;
  InstallTalkTopicsLink(&talkTopicsLink);
  // A character's conversations go through the units' knowledge bases.
  static UnitConversationLinks conversationLinks;
  InstallManUserActionLinks(&conversationLinks);
  InstallTellRecordsLink(&conversationLinks);
  // Conversations' side arguments, handler persons and the day's hour.
  KBGameValues conversationValues;
  conversationValues.sideNumber = [](const GameValue& value, int32_t& number) {
    if (value.GetType() != GameSide || value.GetData() == nullptr) return false;
    number = static_cast<const GameDataSide*>(value.GetData())->GetSide();
    return true;
  };
  conversationValues.sideValue = [](int32_t number) -> GameValue {
    return GameValueExt(static_cast<TargetSide>(number));
  };
  conversationValues.dayFraction = [] { return TheGameGlobals().dateClock.TimeOfDay(); };
  conversationValues.objectValue = [](Object* object) { return GameValueFromWorldObject(object); };
  InstallKBGameValues(conversationValues);
  static ServerVehiclePlayerLines vehicleLines;
  InstallVehiclePlayerLines(&vehicleLines);
  // The attachment slots: read from "CfgSlots", named by the types and the
  // script constants.
  static SlotConfigTables slotTables;
  InstallGameConfigTables(&slotTables);
  InstallInventorySlots(&GameInventorySlots());
  // A character's and a stored object's items are written and read as
  // the inventory's item records, with the script class's own data.
  InstallInventoryCharacterItemRecords();
  game::InstallScriptEntityStoreMethods();
  // The profile's saved characters keep their type, flags, persistence
  // record and variables.
  static SavedCharacterRecords savedCharacters;
  InstallMenuCharacterRecords(&savedCharacters);
  static const ScriptSlotEnumeration scriptSlots;
  game::InstallInventorySlotEnumeration(&scriptSlots);
  InstallNullDrawingLink();
  // The input object: created, stepped and released by the application,
  // asking the World for its camera entity; the language packages load
  // through it.
  InstallServerInputLinks();
  // Remote objects' received states play back through the engine's
  // interpolator.
  InstallStateInterpolators(MakeEngineStateInterpolator);
  // The models ask the process's engine what it shares with them.
  InstallEngineModelLink();
  // The World asks the action types of its setup services.
  InstallServerWorldSetupServices();
  // The scripts' "action" command performs actions of those types.
  InstallServerScriptActionTypes();
  // Every model comes through the one model bank: made now, its caches
  // register with the free-on-demand list and it takes the models' hooks.
  GShapeBank();
  // The material bank likewise: its cache of unused materials registers
  // here, on the main thread, before models load on any other.
  GetMaterialBank();
  // Skeleton pivots come from the memory levels of models of that bank.
  InstallShapeBankPivotModels();
  // The shared animations and their cache, which registers with the
  // free-on-demand list; the World's frame loads the animations used.
  GAnimationRTBank();
  // The moves take their animations from that bank and the banks' files.
  static BankMoveAnimations moveAnimations;
  InstallMoveAnimations(&moveAnimations);
  static ProgramMovesLoadWaits movesLoadWaits;
  InstallMovesLoadWaits(&movesLoadWaits);
  // The World's frame runs the game object's update and script threads.
  game::InstallGameWorldScriptHost();
  // The World's frame ticks the economy; the shutdown destroys it.
  InstallEconomy();
  InstallMissionEconomyWorld();
  // The economy places its spawns on the World's navigation mesh.
  static const NavMeshEconomyQuery economyMesh([] { return TheWorldNavigation().NavMesh(); });
  InstallEconomyNavQuery(&economyMesh);
  // The entities the economy places keep their links and their storage.
  InstallWorldEconomyEntityStore();
  // A cargo's change is a change of the stored world.
  static EconomyCargoContentsNotice cargoContentsNotice;
  InstallCargoContentsListener(&cargoContentsNotice);
  // A class's loot box comes from its model in the shape bank.
  InstallShapeBankModelBounds();
  // The autotest commands queue into the economy's debug object.
  InstallEconomyScriptDebug();
  // "areaFlags" reads the economy's area-flag maps.
  InstallEconomyAreaFlagLookup();
  // The game's AI gameplay module runs with the World's AI step; the
  // economy's herds and infected zones come from its spawner.
  InstallAiGameplay();
  // The noises of characters, weapons and items reach the agents of the
  // AI world through its noise system.
  static zrn::AIWorldNoiseSink aiNoiseSink;
  InstallAINoiseSink(&aiNoiseSink);
  // The agents see and hear the World's entities, players, objects and
  // weather.
  static WorldAIPerception aiPerception;
  zrn::InstallAIPerception(&aiPerception);
  // A person's posture and a player's clothing change how well it is seen.
  static PersonTargetLooks targetLooks;
  zrn::InstallAITargetLooks(&targetLooks);
  // The loot places of the map's buildings are read out of their models
  // and dropped onto the landscape's surfaces.
  InstallMissionEconomyModels();
  InstallMissionEconomySurface();
  static ServerTextureHeaders textureHeaders;
  InstallTextureHeaderTable(&textureHeaders);
  // Material stages showing the world's environment map take the
  // Landscape's.
  InstallEnvTextureSource([]() -> Texture* {
    const Landscape* const landscape = CurrentLandscape();
    return landscape != nullptr ? landscape->EnvTexture() : nullptr;
  });
  // The economy asks the hive (its start-up, data mode, sync and events).
  InstallEconomyHive(&GetHive());
  // The back end's status changes reach every player.
  GetHive().SetStatusBroadcast([](const HiveStatus& status) {
    BroadcastHiveStatus(NetworkManagerForwarding::Of(GetNetworkManager()), status);
  });
  // Saved script values name their script by its place among the World's.
  InstallWorldScheduledScripts();
  // Line scripts and the missions' state machines: the game's script
  // search, the World's steps of both, the machines' saved class.
  static GameScriptSteps scriptSteps;
  InstallLineScripts(&scriptSteps);
  InstallMissionFSMs();
  // The units' state machines are made again from their saved class too.
  InstallUnitFSMs();
  // Units' tasks: saved tasks and links to them are made again by class,
  // and a task's destination becomes a point on the terrain.
  InstallUnitTasks();
  InstallTaskPositionReader(
      [](Vector3& point, const GameValue& value) { return GetWorldPosFromValue(point, value); });
  // A far position in a radio sentence is spoken as its map grid.
  InstallRadioGridText(
      [](const Vector3& position) { return RString(MapGridPosition(position).c_str()); });
  static GameQuillonModules quillonModules;
  InstallQuillonCallModules(&quillonModules);
  // The World's mission start runs the missions' start scripts; the
  // mission's init line scripts go to the line-script runner.
  InstallMissionStartScripts();
  static WorldInitLineScripts initLineScripts;
  InstallMissionLineScripts(&initLineScripts);
  // Script values in messages: the interpreter's types, archived values.
  InstallValueTransfer();
  // Entities' synchronised variables ride in their updates.
  InstallEntityVariableSpace();
  // Public variables are read from the mission namespace.
  InstallMissionNamespaceVariables();
  // Scripts reach the world's objects and measure heights from the Landscape.
  static WorldScriptObjects worldScriptObjects;
  static MissionObjectValues missionObjectValues;
  // Their AI agents and teams as scripts' team members.
  static AITeamMemberValues teamMemberValues;
  // ... and the task types they register.
  static AITeamMemberTasks teamMemberTasks;
  InstallScriptAITasks(&teamMemberTasks);
  static LandscapeScriptHeights landscapeScriptHeights;
  // Script values name the world's objects by their saved ids and network ids.
  InstallWorldGameObjectLinks();
  // "animate" and "animationPhase" set and read the entities' own sources.
  InstallEntityAnimationSources();
  // The engine makes its script context through this factory when it starts.
  // While a script break waits for the debugger (opt-in with "-debugger"),
  // each wait counts as a sign of life for the freeze watchdog.
  static zrn::ScriptBreakWaitHandler watchdogFeeder([] { TheFreezeCheck().Alive(); });
  zrn::SetScriptDebuggerPort(zrn::kDedicatedServerScriptDebuggerPort);
  zrn::InstallEngineScriptContextFactory(&watchdogFeeder);
  // The entity layer and the engine natives lie above the script host.
  zrn::InstallBaseWorld();
  // Every engine world owns the debug shapes made while it is current.
  zrn::InstallWorldShapeCollections();
  zrn::InstallPhysicsManager();
  // The renderer module, without a graphics device: the engine makes it
  // first and destroys it last; textures reach the device through it.
  zrn::InstallRenderer();
  // The engine's resource manager: the resources scripts and entities ask
  // for by name.
  zrn::InstallResourceManager();
  // The animation layer: the animation system module (skeletons and the
  // bone numbering, loaded once the game project's mounts exist), the
  // "anm" clips and the compiled "ag" systems, whose loaders the resource
  // manager registers when made.
  zrn::InstallAnimationSystem();
  zrn::InstallAnimationResourceLoaders(&zrn::MakeAnimationResourceLoader,
                                       &zrn::MakeCompiledAnimationResourceLoader);
  zrn::InstallAnimationLink(&zrn::AnimationLayerLink());
  // The widget toolkit's module with its classes for scripts; nothing is
  // drawn: its render interface has the null back end. Its hardware cursor
  // is the renderer's.
  zrn::InstallWidgetManager(&ServerWidgetCursor(), &ServerWidgetRenderInterface());
  // Script classes extending "ScriptedWidgetEventHandler" get the toolkit's
  // event handler as their native part.
  zrn::InstallScriptedWidgetEventHandlers();
  // The material system, made right after the resource manager, with the
  // material classes that exist. It asks the engine's (deviceless) renderer
  // for its classes' shaders and declarations and is destroyed before it.
  zrn::InstallMaterialSystem(&zrn::MakeRendererMaterialLink);
  InstallServerMaterialLinks();
  // Texts of the font material are drawn by their own widget fonts.
  zrn::InstallWidgetFontRenderer();
  // A terrain entity's body reads its height map (the sample world has
  // none: its ground is the landscape's).
  zrn::InstallTerrainEntities();
  // The post-process manager module and the effects' material classes.
  zrn::InstallPostProcessManager();
  zrn::InstallSkyKitMaterialClasses();
  // Material files' script references read the script context's classes
  // and globals.
  zrn::InstallMaterialScriptScope(&ServerMaterialScriptScope());
  // Authored graphs write their sub-files only below the profile folder.
  zrn::SetAnimGraphWriteRoot(
      [] { return std::filesystem::path(UserProfilePath()).parent_path().string(); });
  // The meshes ("xob") the resource manager loads.
  zrn::InstallMeshResourceLoader(&zrn::MakeMeshResourceLoader);
  zrn::InstallMeshInstanceFactory(&zrn::MeshInstanceFactory());
  // Character types with an "AnimSystem" take their mesh object and graph
  // from the resource manager.
  static ResourceCharacterAnimResources characterAnimResources;
  InstallCharacterAnimResources(&characterAnimResources);
  // Infected and animals far from every player sleep; old human corpses
  // no player is near are removed.
  static CharacterPopulation characterPopulation;
  InstallWorldPopulation(&characterPopulation);
  // The models' collision shapes, and the geometry the script natives build
  // a model's body from, come from the physics layer's builders.
  static BulletShapeMakers modelShapeMakers;
  InstallModelPhysicsLink(&modelShapeMakers);
  zrn::InstallModelGeometrySource(&ServerModelGeometry);
  zrn::InstallEngineNatives();
  // The chat list, its channels and the chat of every layer below: kick
  // notices, received chat, the scripts' lines and the game object's.
  static WorldChatPlayer chatPlayer;
  static NetworkManagerChat chatNetwork;
  static Chat chat(chatPlayer, chatNetwork);
  InstallChat(chat);
  // The game module's action menu, gathered from the World's camera and
  // network.
  static const WorldActionManagerWorld actionManagerWorld;
  InstallActionManagerWorld(&actionManagerWorld);
  static GameActionManager gameActionManager;
  game::InstallScriptActionManager(&gameActionManager);
  // The login-queue screen and the server browser read the network
  // manager's client: none on the server, so they would read -1.
  static NetworkLoginQueueClient loginQueueClient;
  InstallLoginQueueClient(&loginQueueClient);
  static NetworkServerBrowserGame serverBrowserGame;
  InstallServerBrowserGame(&serverBrowserGame);
  int exitCode = 0;
  {
    const ScopedFrameWatch frameWatch(hooks);
    exitCode = RunApplication(MakeStartupRecord(argc, argv));
  }
  game::InstallScriptActionManager(nullptr);
  InstallServerBrowserGame(nullptr);
  InstallLoginQueueClient(nullptr);
  UninstallChat();
  // The uses noted last are dropped unloaded before the animations go.
  GAnimationRTCache().DropPending();
  Man::ReleaseBanks();
  GAnimationRTBank().Clear();
  GShapeBank().ClearCaches();
  GetMaterialBank().FreeAll();
  return exitCode;
}
