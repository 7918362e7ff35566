// Bytes as hex digits and back: the SHA-1s, signatures and name fields of
// system/hashes.txt and the SHA-1s of the software database.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kartuvo {

// Two lower-case hex digits a byte, appended to `out`.
void appendHex(std::string& out, const void* bytes, std::size_t size);

// Exactly 2 x size hex digits (either case) into `size` bytes; false, with
// `bytes` undefined, for any other text.
[[nodiscard]] bool readHex(std::string_view digits, void* bytes, std::size_t size);

}  // namespace kartuvo
