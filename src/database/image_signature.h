// The signature of an image file: 64 bytes sampled at offsets 255, 1023, 2047
// and 8191, 16 each, which is what a record pairs with its name. Both the
// images that arrive in inbox/ and those filed in know/ are known by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "failure.h"
#include "rom_database.h"

namespace kartuvo {

// Where a failed step of the sampling ends the run: each caller reads its
// own folder and names its own steps.
struct ImageSignatureSites {
  Site open, read, close;
};

// Samples the image at `path` (a path on this system), opened for reading
// only, never created. False when there is no such file; bytes the image does
// not have are zero bytes. Any other failure ends the run.
[[nodiscard]] bool readImageSignature(const std::string& path, SignatureBytes& signature,
                                      const ImageSignatureSites& sites);

// The bytes of an image's start that hold its four samples: a file read
// whole (to hash it) gives its signature from these.
inline constexpr std::size_t kSignatureHeadSize = 8191 + 16;
// The signature sampled from the first kSignatureHeadSize bytes of an image
// (zero bytes where the image is shorter).
SignatureBytes signatureOfHead(const std::uint8_t* head);

}  // namespace kartuvo
