#include "landscape/delaunay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Delaunay {

double Distance2(const Point2d& a, const Point2d& b) {
  const double dx = a.x - b.x;
  const double dz = a.z - b.z;
  return dx * dx + dz * dz;
}

double Distance(const Point2d& a, const Point2d& b) { return std::sqrt(Distance2(a, b)); }

double TriArea(const Point2d& a, const Point2d& b, const Point2d& c) {
  return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

bool InCircle(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d) {
  return (a.x * a.x + a.z * a.z) * TriArea(b, c, d) - (b.x * b.x + b.z * b.z) * TriArea(a, c, d) +
             (c.x * c.x + c.z * c.z) * TriArea(a, b, d) - (d.x * d.x + d.z * d.z) * TriArea(a, b, c) >
         0;
}

QuadEdge::QuadEdge() {
  for (int i = 0; i < 4; ++i) edges_[i].rotation_ = i;
  edges_[0].next_ = &edges_[0];
  edges_[1].next_ = &edges_[3];
  edges_[2].next_ = &edges_[2];
  edges_[3].next_ = &edges_[1];
}

void Splice(Edge* a, Edge* b) {
  Edge* const alpha = a->Onext()->Rot();
  Edge* const beta = b->Onext()->Rot();
  Edge* const t1 = b->Onext();
  Edge* const t2 = a->Onext();
  Edge* const t3 = beta->Onext();
  Edge* const t4 = alpha->Onext();
  a->next_ = t1;
  b->next_ = t2;
  alpha->next_ = t3;
  beta->next_ = t4;
}

bool RightOf(const Point2d& x, Edge* e) { return TriArea(x, e->Dest(), e->Org()) > 0; }

namespace delaunay {

bool Coincide(const Point2d& a, const Point2d& b) { return Distance2(a, b) < kTolerance * kTolerance; }

}  // namespace delaunay

bool OnEdge(const Point2d& x, Edge* e) {
  const double toOrigin = Distance(x, e->Org());
  const double toDestination = Distance(x, e->Dest());
  if (toOrigin < kTolerance || toDestination < kTolerance) return true;
  const double length = Distance(e->Org(), e->Dest());
  if (toOrigin > length || toDestination > length) return false;
  // The distance from x to the edge's line.
  return std::fabs(TriArea(e->Org(), e->Dest(), x)) / length < kTolerance;
}

Subdivision::Subdivision(const Point2d& a, const Point2d& b, const Point2d& c, int maxLocateSteps)
    : maxLocateSteps_(maxLocateSteps) {
  // Counter-clockwise, whatever order the corners come in.
  const bool clockwise = TriArea(a, b, c) < 0;
  const Point2d* const pa = NewPoint(a);
  const Point2d* const pb = NewPoint(clockwise ? c : b);
  const Point2d* const pc = NewPoint(clockwise ? b : c);
  Edge* const ea = MakeEdge();
  ea->EndPoints(pa, pb);
  Edge* const eb = MakeEdge();
  Splice(ea->Sym(), eb);
  eb->EndPoints(pb, pc);
  Edge* const ec = MakeEdge();
  Splice(eb->Sym(), ec);
  ec->EndPoints(pc, pa);
  Splice(ec->Sym(), ea);
  startingEdge_ = ea;
}

Edge* Subdivision::MakeEdge() { return edges_.emplace_back().Primary(); }

const Point2d* Subdivision::NewPoint(const Point2d& p) { return &points_.emplace_back(p); }

Edge* Subdivision::Connect(Edge* a, Edge* b) {
  Edge* const e = MakeEdge();
  Splice(e, a->Lnext());
  Splice(e->Sym(), b);
  e->EndPoints(&a->Dest(), &b->Org());
  return e;
}

void Subdivision::Swap(Edge* e) {
  Edge* const a = e->Oprev();
  Edge* const b = e->Sym()->Oprev();
  Splice(e, a);
  Splice(e->Sym(), b);
  Splice(e, a->Lnext());
  Splice(e->Sym(), b->Lnext());
  e->EndPoints(&a->Dest(), &b->Dest());
}

void Subdivision::DeleteEdge(Edge* e) {
  Splice(e, e->Oprev());
  Splice(e->Sym(), e->Sym()->Oprev());
  e->EndPoints(nullptr, nullptr);
}

void Subdivision::ExpectSites(double x0, double z0, double x1, double z1, size_t count) {
  const double extent = std::max(x1 - x0, z1 - z0);
  if (!(extent > 0) || !std::isfinite(extent) || count < 16) return;
  // About two sites per bucket.
  bucketSide_ = static_cast<int>(std::clamp(std::sqrt(static_cast<double>(count) / 2), 1.0, 2048.0));
  bucketX0_ = x0;
  bucketZ0_ = z0;
  bucketScale_ = bucketSide_ / extent;
  buckets_.assign(static_cast<size_t>(bucketSide_) * static_cast<size_t>(bucketSide_), nullptr);
}

int Subdivision::Bucket(const Point2d& x) const {
  if (buckets_.empty()) return -1;
  const double u = (x.x - bucketX0_) * bucketScale_;
  const double v = (x.z - bucketZ0_) * bucketScale_;
  if (!(u >= 0 && v >= 0 && u < bucketSide_ && v < bucketSide_)) return -1;
  return static_cast<int>(v) * bucketSide_ + static_cast<int>(u);
}

Edge* Subdivision::WalkStart(const Point2d& x) const {
  const int bucket = Bucket(x);
  if (bucket < 0) return startingEdge_;
  const int bx = bucket % bucketSide_;
  const int bz = bucket / bucketSide_;
  for (int ring = 0; ring <= 2; ++ring) {
    for (int dz = -ring; dz <= ring; ++dz) {
      for (int dx = -ring; dx <= ring; ++dx) {
        if (std::max(std::abs(dx), std::abs(dz)) != ring) continue;
        const int cx = bx + dx;
        const int cz = bz + dz;
        if (cx < 0 || cz < 0 || cx >= bucketSide_ || cz >= bucketSide_) continue;
        Edge* const hint = buckets_[static_cast<size_t>(cz * bucketSide_ + cx)];
        if (hint != nullptr && !hint->Deleted()) return hint;
      }
    }
  }
  return startingEdge_;
}

Edge* Subdivision::Locate(const Point2d& x) {
  Edge* e = WalkStart(x);
  for (int step = 0; step < maxLocateSteps_; ++step) {
    if (delaunay::Coincide(x, e->Org()) || delaunay::Coincide(x, e->Dest())) return e;
    if (RightOf(x, e)) {
      e = e->Sym();
    } else if (!RightOf(x, e->Onext())) {
      e = e->Onext();
    } else if (!RightOf(x, e->Dprev())) {
      e = e->Dprev();
    } else {
      return e;
    }
  }
  return nullptr;
}

float Subdivision::NearestUnlocated(const Point2d& x) const {
  double nearest = std::numeric_limits<double>::max();
  for (const Point2d& site : unlocated_) nearest = std::min(nearest, Distance(x, site));
  return static_cast<float>(std::min(nearest, static_cast<double>(std::numeric_limits<float>::max())));
}

float Subdivision::NearestByScan(const Point2d& x) const {
  double nearest = std::numeric_limits<double>::max();
  for (const Point2d& site : points_) nearest = std::min(nearest, Distance(x, site));
  return std::min(static_cast<float>(std::min(nearest, static_cast<double>(std::numeric_limits<float>::max()))),
                  NearestUnlocated(x));
}

float Subdivision::InsertSite(const Point2d& x) {
  Edge* e = Locate(x);
  if (e == nullptr) {
    const float nearest = NearestByScan(x);
    unlocated_.push_back(x);
    return nearest;
  }
  // The third corner of the triangle too: a walk may stop on an edge
  // facing a site x nearly coincides with.
  if (delaunay::Coincide(x, e->Org()) || delaunay::Coincide(x, e->Dest()) || delaunay::Coincide(x, e->Onext()->Dest())) return 0;
  if (OnEdge(x, e)) {
    e = e->Oprev();
    DeleteEdge(e->Onext());
  }
  // Connect x to the corners of the triangle (or quadrilateral) holding it.
  Edge* base = MakeEdge();
  const Point2d* const site = NewPoint(x);
  base->EndPoints(&e->Org(), site);
  Splice(base, e);
  startingEdge_ = base;
  const int bucket = Bucket(x);
  if (bucket >= 0) buckets_[static_cast<size_t>(bucket)] = base->Sym();
  do {
    base = Connect(e, base->Sym());
    e = base->Oprev();
  } while (e->Lnext() != startingEdge_);

  // Restore the Delaunay property edge by edge around x; every corner
  // that x becomes a neighbour of is seen as some e's origin.
  double nearest2 = std::numeric_limits<double>::max();
  for (int step = 0;; ++step) {
    if (step == kMaxLocateSteps) {
      // The flips went round in circles: x is in the triangulation, but
      // its neighbours may not all have been met.
      nearest2 = std::numeric_limits<double>::max();
      for (const Point2d& other : points_) {
        if (&other != site) nearest2 = std::min(nearest2, Distance2(x, other));
      }
      break;
    }
    nearest2 = std::min(nearest2, Distance2(x, e->Org()));
    Edge* const t = e->Oprev();
    if (RightOf(t->Dest(), e) && InCircle(e->Org(), t->Dest(), e->Dest(), x)) {
      Swap(e);
      e = e->Oprev();
    } else if (e->Onext() == startingEdge_) {
      break;
    } else {
      e = e->Onext()->Lprev();
    }
  }
  const double nearest = std::sqrt(nearest2);
  const float found = static_cast<float>(std::min(nearest, static_cast<double>(std::numeric_limits<float>::max())));
  return std::min(found, NearestUnlocated(x));
}

}  // namespace Delaunay
