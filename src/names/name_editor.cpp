/*
 * Returns at once, leaving the run state and all names untouched.
 */
#include "names/name_editor.h"

namespace kartuvo {

void runNameEditor(const RunState&) {}

}  // namespace kartuvo
