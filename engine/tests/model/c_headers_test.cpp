// The public C headers compiled as C agree with the engine's C++ view of
// them: the same record sizes and the same field offsets.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "c_layouts.h"
#include "tesmira/files.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/records.h"
#include "tesmira/report.h"
#include "tesmira/simulation.h"
#include "tesmira/structures.h"

extern "C" const TCLayout* CHeaderLayouts(std::size_t* count);
extern "C" std::size_t CHeaderRequestCopy(void);

namespace {

#define CXX_SIZE(T) {#T, sizeof(T)},
#define CXX_OFFSET(T, f) {#T "." #f, offsetof(T, f)},
const TCLayout kCxxLayouts[] = {TESMIRA_C_LAYOUTS(CXX_SIZE, CXX_OFFSET)};

TEST(CHeaders, CSeesTheLayoutsTheEngineUses) {
  std::size_t count = 0;
  const TCLayout* c = CHeaderLayouts(&count);
  ASSERT_EQ(count, std::size(kCxxLayouts));
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_STREQ(c[i].what, kCxxLayouts[i].what);
    EXPECT_EQ(c[i].value, kCxxLayouts[i].value) << c[i].what;
  }
  EXPECT_EQ(CHeaderRequestCopy(), sizeof(TRunRequest));
}

}  // namespace
