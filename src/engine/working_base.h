// The working copy's two lists held in memory, with the lookups that reply selection and
// learning need.
#pragma once

#include "common/text_file.h"

namespace pvx {

class WorkingBase {
 public:
  Lines sentences;
  Lines keywords;
};

}  // namespace pvx
