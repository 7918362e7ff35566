/*
 * Gives callers a command with no effect; its unnamed parameter stays unused.
 */
#include "database/database_sort.h"

namespace kartuvo {

void runDatabaseSort(const RunState&) {}

}  // namespace kartuvo
