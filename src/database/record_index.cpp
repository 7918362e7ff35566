#include "record_index.h"

namespace kartuvo {

void prepareIndex(RecordIndex& index, std::size_t records) {
  // Two thirds full at most with all of them in.
  index.slots.assign(records + records / 2 + 16, 0);
  index.used = 0;
}

}  // namespace kartuvo
