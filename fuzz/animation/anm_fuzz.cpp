// Reads arbitrary bytes as an "anm" clip over a small skeleton, once from
// the bytes and once as the resource reads its file (keeping the file's
// block), binds it again and samples every track at a few times, including
// before the first and past the last frame, then collects the events of a
// few windows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"

namespace anm_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

struct Context {
  Context() {
    zrn::SetEngineLogSink(&DropLine);
    system.LoadSkeletonsFromText(
        "skeletons.anim.xml",
        "<s><skeleton name='a'><bone name='pelvis'/><bone name='head' index='7'/>"
        "<bone name='entityposition' movement='1'/></skeleton>"
        "<skeleton name='b'><bone name='tail'/><bone name='pelvis'/></skeleton></s>");
    zrn::SetCurrentAnimationSystem(&system);
  }
  zrn::AnimCore core{nullptr, 0};
  zrn::AnimationSystem system;
};

Context& Shared() {
  static Context context;
  return context;
}

void Exercise(Context& context, zrn::Animation& clip) {
  clip.BindTracks(&context.system);
  float pose[zrn::kAnimSampleFloats];
  for (const zrn::AnimTrack& track : clip.Tracks()) {
    zrn::AnimKeyHint hint;
    for (const float time : {-1.5f, 0.0f, 0.5f, 3.25f, 100.0f, 70000.0f}) {
      const auto frame = static_cast<int32_t>(time);
      track.Sample(pose, frame, frame + 1, time);
      track.SampleFull(pose, frame, frame + 1, time, hint);
      track.SampleRotation(pose, frame, frame, time);
    }
    track.FirstKey(pose);
    track.LastKey(pose);
  }
  std::vector<zrn::AnimFiredEvent> fired;
  for (const float time : {0.0f, 0.3f, 1.0f}) clip.CollectEvents(time, 0.25f, fired);
  clip.FindLastEventTime(context.core.FindName("step"));
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(anm_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  Context& context = Shared();
  const auto copied = zrn::CountedRef<zrn::Animation>::Adopt(new zrn::Animation());
  if (copied->Load(data, size, &context.system, &context.core)) Exercise(context, *copied);
  const auto kept = zrn::CountedRef<zrn::Animation>::Adopt(new zrn::Animation());
  zrn::CBufferInputStream stream(data, size);
  if (kept->LoadFromStream(stream)) Exercise(context, *kept);
  return 0;
}

}  // namespace anm_fuzz
