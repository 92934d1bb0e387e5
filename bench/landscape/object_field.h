#pragma once
// The object-grid benchmarks' field: a Landscape of square cells each
// filled with objects of one model at random places, and Boost.Geometry's
// R-tree over the same objects' boxes seen from above, the peer both
// benchmarks measure against.

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <random>
#include <utility>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"

namespace object_field {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using TreePoint = bg::model::point<float, 2, bg::cs::cartesian>;
using TreeBox = bg::model::box<TreePoint>;
using TreeEntry = std::pair<TreeBox, int>;

struct ObjectField {
  // perCell objects of the model (a box of the half size from above) in
  // each of cells by cells cells of the size; the draws continue in random.
  ObjectField(int cells, float cellSize, int perCell, Ref<LODShape> shape, float half, unsigned seed)
      : landscape(CreateLandscape(nullptr, nullptr)), model(std::move(shape)), random(seed) {
    landscape->SetDimensions(cells, cells, cells, cells, cellSize);
    std::uniform_real_distribution<float> inCell(0.0f, cellSize);
    std::vector<TreeEntry> entries;
    for (int z = 0; z < cells; ++z) {
      for (int x = 0; x < cells; ++x) {
        for (int i = 0; i < perCell; ++i) {
          const float px = x * cellSize + inCell(random);
          const float pz = z * cellSize + inCell(random);
          Ref<Object> object(new PlainStaticObject(model.Get(), {static_cast<int32_t>(objects.size()), 0}));
          Matrix4 transform;
          transform.SetIdentity();
          transform.position = Vector3(px, 0.0f, pz);
          object->SetTransform(transform);
          landscape->AddObjectToCell(*object, x, z, true);
          entries.emplace_back(TreeBox(TreePoint(px - half, pz - half), TreePoint(px + half, pz + half)),
                               static_cast<int>(objects.size()));
          objects.push_back(std::move(object));
        }
        if (ObjectListFull* const list = landscape->_objectGrid.Get(x, z)) list->RecomputeBounds();
      }
    }
    tree = bgi::rtree<TreeEntry, bgi::rstar<16>>(entries.begin(), entries.end());
  }
  ~ObjectField() {
    objects.clear();
    zrn::ForgetWorld(landscape.get());
    landscape.reset();
    model = nullptr;
    GShapeBank().ClearCaches();
  }

  LandscapeHandle landscape;
  Ref<LODShape> model;
  std::vector<Ref<Object>> objects;
  bgi::rtree<TreeEntry, bgi::rstar<16>> tree;
  std::mt19937 random;
};

}  // namespace object_field
