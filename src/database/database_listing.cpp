/*
 * Defines a command that returns at once, its run state unread.
 */
#include "database/database_listing.h"

namespace kartuvo {

void runDatabaseListing(const RunState&) {}

}  // namespace kartuvo
