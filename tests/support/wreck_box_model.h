#pragma once
// The box-shaped wreck the wreck tests and benchmark step: 2 x 1 x 4 m and
// 1,000 kg, with eight land-contact points round its base (0.5 m under its
// centre).

namespace vorn::test {

inline constexpr const char* kWreckBoxModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -0.5, -2], "max": [1, 0.5, 2], "selection": "body"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -0.5, -2], "max": [1, 0.5, 2], "selection": "component01"}],
     "mass": 1000.0},
    {"resolution": "landcontact", "points": {"contact": [[1, -0.5, 2], [-1, -0.5, 2], [1, -0.5, -2], [-1, -0.5, -2],
                                                         [1, -0.5, 0], [-1, -0.5, 0], [0, -0.5, 2], [0, -0.5, -2]]}},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

}  // namespace vorn::test
