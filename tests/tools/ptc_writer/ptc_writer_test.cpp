/*
 * Checks that a particle effect's text description can be written as a current form and a keyword
 * form that mean the same. The stored samples are compared with freshly written text, then both
 * forms are read through one particle system and their containers compared, and an effect is built
 * from the result. A second test feeds in descriptions that must be refused, either because they
 * are malformed or because one form would not read back as described.
 */
#include "tools/ptc_writer/ptc_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/zrn/input_stream.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_system.h"
#include "src/base_world/particles/ptc_reader.h"
#include "tests/support/source_tree.h"
#include "tools/container_text/container_text_writer.h"

namespace {

// The stream reads from the caller's text, which must stay alive during the call. Both forms are
// read under the same file name, so the name cannot account for a difference between them.
zrn::ContainerPtr Read(zrn::ParticleSystem& system, const std::string& text) {
  zrn::CBufferInputStream stream(text.data(), text.size());
  return zrn::ReadParticleEffectFile(system, stream, "sample.ptc");
}

struct Sample {
  const char* name;
  uint32_t emitors;
};

TEST(PtcSamples, BothFormsOfEachSampleReadToEqualContainersAndBuild) {
  for (const Sample sample : {Sample{"smoke", 1}, Sample{"sparks", 2}}) {
    const std::string base = sample.name;
    const std::string current = vorn::test::ReadSourceFile("data/sample/particles/" + base + ".ptc");
    const std::string keywords =
        vorn::test::ReadSourceFile("data/sample/particles/" + base + "_keywords.ptc");
    ASSERT_FALSE(current.empty()) << base;
    // rfind with position 0 can match only at the start, which makes it a prefix test. Checking
    // that one file has the prefix and the other lacks it catches two samples that were swapped or
    // are copies of each other.
    ASSERT_EQ(current.rfind("EffectDef", 0), 0u) << base;
    ASSERT_NE(keywords.rfind("EffectDef", 0), 0u) << base;

    std::string writtenCurrent;
    std::string writtenKeywords;
    std::string error;
    ASSERT_TRUE(ptc_writer::WriteBothForms(
        vorn::test::ReadSourceFile("data/sample/source/particles/" + base + ".txt"),
        writtenCurrent, writtenKeywords, error))
        << error;
    EXPECT_EQ(writtenCurrent, current) << base << ": written again from its description";
    EXPECT_EQ(writtenKeywords, keywords) << base;

    zrn::ParticleSystem system;
    const zrn::ContainerPtr fromCurrent = Read(system, current);
    const zrn::ContainerPtr fromKeywords = Read(system, keywords);
    ASSERT_NE(fromCurrent, nullptr);
    ASSERT_NE(fromKeywords, nullptr);
    std::string difference;
    EXPECT_TRUE(container_text::SameContents(*fromCurrent, *fromKeywords, &difference))
        << base << ": " << difference;
    zrn::ParticleEffect effect(system, base + ".ptc");
    // One build is enough for both forms, since the comparison above expects their containers to
    // be equal.
    effect.Build(*fromKeywords);
    EXPECT_EQ(effect.EmitorCount(), sample.emitors) << base;
  }
}

TEST(PtcWriter, DescriptionsWhoseFormsWouldDifferAreRefused) {
  struct Case {
    const char* what;
    const char* description;
    const char* error;
  };
  const Case cases[] = {
      {"no keyword form of a cone", "emitter a\nShapeType Cone\n", "shape 4 has no keyword form"},
      {"a constant curve of two keys collapses in the keyword form",
       "emitter a\nAlpha 0 0.5 1 0.5\n", "the keyword form reads back differently"},
      {"more fraction digits than the property keeps", "emitter a\nVelocity 0.0625\n",
       "the current form reads back differently"},
      {"an unknown property", "emitter a\n\nSpeed 3\n", "line 3: no property Speed"},
      {"a value before any emitter", "Velocity 3\n", "line 1: a value before the first emitter"},
      {"keys cut short", "emitter a\nColor 0 1 1\n", "line 2: Color needs keys of 4 numbers"},
  };
  for (const Case& c : cases) {
    std::string current;
    std::string keywords;
    std::string error;
    EXPECT_FALSE(ptc_writer::WriteBothForms(c.description, current, keywords, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
