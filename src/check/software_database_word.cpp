#include "software_database_word.h"

namespace kartuvo {

// No reader of the software database is in the program yet: every image is
// one the database does not describe.
std::optional<std::string> softwareDatabaseWord(const platform::ImageHash&) { return std::nullopt; }

}  // namespace kartuvo
