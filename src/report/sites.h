// The location codes of the fatal error report, by name: each place that can
// end a run with the report takes its code from here. The table is
// sites.def, which says where each code is raised.
#pragma once

#include "failure.h"

namespace kartuvo {

#define KARTUVO_SITE(group, name, segment, offset) \
  namespace group {                                \
  inline constexpr Site name{segment, offset};     \
  }
#include "sites.def"
#undef KARTUVO_SITE

}  // namespace kartuvo
