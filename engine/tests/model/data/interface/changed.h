// A header whose interface differs from the stored list.
#pragma once
#include <stdint.h>

#include "tesmira/api.h"

// Kept as stored.
TESMIRA_API int32_t Kept(const char* text, int32_t size);
// Declared otherwise than stored.
TESMIRA_API bool Changed(int32_t k, void** root);
// Not stored.
TESMIRA_API int32_t Added(void);
