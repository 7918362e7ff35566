// The order in which -AUTO names the images of one run, so that a good dump
// gets the plain title and the others its remark or a number: the dumps the
// database marks as the original first, then those without a remark, then
// the rest, each group in the order of inbox/. Images the database does not
// know, and dumps it marks as bad, are not named at all.
#pragma once

#include <cstddef>
#include <vector>

#include "software_database.h"

namespace kartuvo {

// `images` holds, in inbox/ order, each image's entry or null; the result
// holds the positions of the images to name, in naming order.
std::vector<std::size_t> autoNamingOrder(const std::vector<const SoftwareEntry*>& images);

}  // namespace kartuvo
