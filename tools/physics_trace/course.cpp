#include "tools/physics_trace/course.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "src/physics/bullet_world.h"
#include "src/physics/geometry_element.h"

namespace zrn::course {

namespace {

constexpr float kBodyHeight = kBodyCylinder + 2.0f * kBodyRadius;
constexpr float kCharacterMass = 80.0f;
constexpr float kClearance = 0.04f;
constexpr int32_t kSlopeColumns = 10;

int32_t Column(float x) { return static_cast<int32_t>(x / kCellSize + 0.5f); }

class NoEntities final : public EntityIterator {
 public:
  Entity* Next() override { return nullptr; }
};

const char* const kMaterials =
    "<meq>\n"
    "<rbmaterial name=\"material/default\" friction=\"0.8\" restitution=\"0.1\" />\n"
    "<rbmaterial name=\"material/DEFAULT\" friction=\"0.8\" restitution=\"0.1\" type=\"DEFAULT\" />\n"
    "</meq>\n";

}  // namespace

Vector3 CourseStart(int32_t lane, int32_t row) {
  return Vector3(kStartX - 1.5f * static_cast<float>(row), 0.0f,
                 kFirstLane + kLaneWidth * (static_cast<float>(lane) + 0.5f));
}

float CourseHeight(int32_t column) {
  if (column < Column(kStepStart)) return 0.0f;
  if (column < Column(kSlopeStart)) return kStepHeight;
  if (column < Column(kSlopeStart) + kSlopeColumns) {
    // Rising one cell per cell: 45 degrees.
    return kStepHeight + static_cast<float>(column - Column(kSlopeStart)) * kCellSize;
  }
  if (column < Column(kLedge)) return kPlatformHeight;
  return 0.0f;
}

CourseGrid::CourseGrid(int32_t lanes) : length_(static_cast<int32_t>((kFirstLane * 2.0f + kLaneWidth * lanes) / kCellSize) + 2) {
  samples_.resize(static_cast<size_t>(kGridWidth) * static_cast<size_t>(length_));
  for (int32_t z = 0; z < length_; ++z) {
    for (int32_t x = 0; x < kGridWidth; ++x) samples_[static_cast<size_t>(z * kGridWidth + x)] = CourseHeight(x);
  }
}

float CourseGrid::GetGridSample(int32_t x, int32_t z) const {
  x = std::clamp(x, 0, kGridWidth - 1);
  z = std::clamp(z, 0, length_ - 1);
  return samples_[static_cast<size_t>(z * kGridWidth + x)];
}

LandscapeRectangle CourseGrid::Rectangle() const {
  return {0.0f, static_cast<float>(kGridWidth - 1) * kCellSize, 0.0f, static_cast<float>(length_ - 1) * kCellSize};
}

std::unique_ptr<EntityIterator> CourseWorld::CreateEntityIterator() { return std::make_unique<NoEntities>(); }

bool CourseMaterialTypes::Find(std::string_view name, int32_t& value) const {
  if (name != "MATERIAL_DEFAULT") return false;
  value = 0;
  return true;
}

void CourseMaterialTypes::ForEachConstant(const std::function<void(const std::string&, int32_t)>& visit) const {
  visit("MATERIAL_DEFAULT", 0);
}

Course::Course(int32_t lanes, int32_t rows, bool ray)
    : world_(nullptr),
      grid_(std::make_unique<CourseGrid>(lanes)),
      body_(kBodyRadius, kBodyCylinder),
      sweep_(kBodyRadius, kBodyHeight - kCharacterStep - 2.0f * kClearance - 2.0f * kBodyRadius) {
  manager_.LoadMaterialsFromText("materials.xml", kMaterials);
  world_ = manager_.CreateWorld("");
  world_->SetOwner(&owner_);
  world_->AddLandscape(*grid_, nullptr);

  const float middle = kFirstLane + kLaneWidth * static_cast<float>(lanes) * 0.5f;
  entities_.push_back(std::make_unique<CourseEntity>());
  Matrix4 wallPlace = kIdentityMatrix4;
  wallPlace.orientation.SetRotationY(kWallYaw);
  wallPlace.position = Vector3(kWallX, 1.5f, middle);
  entities_.back()->SetWorldTransform(wallPlace);
  wallShape_ = manager_.CreateBoxShape(Vector3(0.4f, 3.0f, kLaneWidth * static_cast<float>(lanes) + 4.0f));
  GeometryElement wall;
  wall.shape = wallShape_;
  world_->CreateStaticBody(entities_.back().get(), &wall, 1);

  CharacterParameters parameters;
  parameters.shapes = CharacterShapeSet{&sweep_, &body_, kCharacterStep};
  parameters.layerMask = -1;
  parameters.mass = kCharacterMass;
  parameters.leadProbe = true;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t lane = 0; lane < lanes; ++lane) {
      Matrix4 start = kIdentityMatrix4;
      start.position = CourseStart(lane, row);
      entities_.push_back(std::make_unique<CourseEntity>());
      CourseEntity& entity = *entities_.back();
      entity.SetWorldTransform(start);
      PhysicsCharacterCtrl* const character = world_->CreateCharacterController(&entity, start, &parameters, ray);
      if (character != nullptr) characters_.push_back(character);
    }
  }
}

Course::~Course() {
  for (auto& entity : entities_) entity->SetPhysicsController(nullptr);
  if (wallShape_ != nullptr) manager_.DestroyShape(wallShape_);
}

void Course::Frame() {
  for (PhysicsCharacterCtrl* const character : characters_) {
    Matrix4 wanted = character->GetTransform();
    wanted.position.x += kWalkStep;
    character->Move(wanted);
    if (Entity* const owner = character->Owner()) owner->SetWorldTransform(wanted);
  }
  world_->Advance(kFrameTime);
  ++frame_;
}

std::vector<TracePoint> Course::Walk(int32_t frames) {
  std::vector<TracePoint> points;
  points.reserve(static_cast<size_t>(frames) * characters_.size());
  for (int32_t i = 0; i < frames; ++i) {
    Frame();
    for (size_t c = 0; c < characters_.size(); ++c) {
      points.push_back(TracePoint{frame_, static_cast<int32_t>(c), characters_[c]->GetTransform().position,
                                  characters_[c]->IsFalling()});
    }
  }
  return points;
}

std::string FormatTrace(const std::vector<TracePoint>& points) {
  std::string text;
  char line[128];
  for (const TracePoint& point : points) {
    std::snprintf(line, sizeof line, "%" PRId32 " %" PRId32 " %.6f %.6f %.6f %d\n", point.frame, point.character,
                  static_cast<double>(point.feet.x), static_cast<double>(point.feet.y),
                  static_cast<double>(point.feet.z), point.falling ? 1 : 0);
    text += line;
  }
  return text;
}

bool ParseTrace(const std::string& text, std::vector<TracePoint>& points) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    TracePoint point;
    int falling = 0;
    if (std::sscanf(line.c_str(), "%" SCNd32 " %" SCNd32 " %f %f %f %d", &point.frame, &point.character,
                    &point.feet.x, &point.feet.y, &point.feet.z, &falling) != 6) {
      return false;
    }
    point.falling = falling != 0;
    points.push_back(point);
  }
  return true;
}

}  // namespace zrn::course
