// The signature of an image file: 64 bytes sampled at offsets 255, 1023, 2047
// and 8191, 16 each, which is what a record pairs with its name. Both the
// images that arrive in inbox/ and those filed in know/ are known by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "failure.h"
#include "image_hash.h"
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

// The first bytes of an image that hold every sample: the last one ends
// with byte 8,207.
inline constexpr std::size_t kSignatureSpan = 8207;

// The signature from an image's first kSignatureSpan bytes (zero bytes
// past the end of a shorter image).
SignatureBytes signatureOfHead(const std::uint8_t* head);

// Where an image holds the "AB" that starts an MSX cartridge's header: at
// its first byte, or at 0x4000 (an image whose first 16 KiB are a page
// below the cartridge's own). Told to the person who names an image the
// software database does not know.
enum class CartridgeHeader : std::uint8_t { None, AtStart, At4000 };

// The bytes of an image's start that hold every sample and both places of
// the cartridge header.
inline constexpr std::size_t kIdentityHeadSpan = 0x4002;
// The header of an image from its first kIdentityHeadSpan bytes (zero bytes
// past the end of a shorter image, which never read as "AB").
CartridgeHeader cartridgeHeaderOfHead(const std::uint8_t* head);

// An image read whole, once: its signature, its whole-file hashes and where
// its cartridge header is.
struct ImageIdentity {
  SignatureBytes signature{};
  platform::ImageHash hash;
  CartridgeHeader header = CartridgeHeader::None;
};

// What the reading of an image makes of something in a file's place (a
// folder, a FIFO, a device, a socket): a failure that ends the run, or no
// image there (a file of know/ that is no image is passed over).
enum class NotAFile { Fails, CountsAsAbsent };

// Reads the image at `path` once from its first byte to its end, for its
// hashes and, from the same read, its signature. False when there is no
// such file; any other failure ends the run. The opening looks at what it
// opened, so nothing waits on a FIFO or a device.
[[nodiscard]] bool readImageIdentity(const std::string& path, ImageIdentity& identity,
                                     const ImageSignatureSites& sites, NotAFile notAFile = NotAFile::Fails);

}  // namespace kartuvo
