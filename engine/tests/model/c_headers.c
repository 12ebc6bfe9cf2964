/* Every public header of the engine that C callers include, compiled as C
   (the C++ helpers short_string.h, record_checks.h and number_text.h are
   for C++ only): a header that is not C stops the build here. The layouts
   C sees are handed to the C++ side of the test, which compares them with
   the engine's. */
#include <stddef.h>

#include "tesmira/api.h"
#include "tesmira/distributions.h"
#include "tesmira/files.h"
#include "tesmira/formula.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/records.h"
#include "tesmira/report.h"
#include "tesmira/simulation.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "c_layouts.h"

#define C_SIZE(T) {#T, sizeof(T)},
#define C_OFFSET(T, f) {#T "." #f, offsetof(T, f)},

static const TCLayout kCLayouts[] = {TESMIRA_C_LAYOUTS(C_SIZE, C_OFFSET)};

const TCLayout* CHeaderLayouts(size_t* count) {
  *count = sizeof kCLayouts / sizeof kCLayouts[0];
  return kCLayouts;
}

/* A C caller's use of the interface: the default request copied and set,
   a function pointer of the callback type. */
size_t CHeaderRequestCopy(void) {
  TRunRequest request = DefaultRunRequest;
  TSimProgressCallback progress = AlwaysContinue;
  request.progress = progress;
  request.runs = 1;
  return sizeof request;
}
