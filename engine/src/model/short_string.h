// Short strings and the compare of names (tesmira/short_string.h), with the
// engine's ASCII helpers.
#pragma once

#include <string_view>

#include "ascii_text.h"
#include "tesmira/short_string.h"
