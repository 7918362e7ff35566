/*
 * Writes bytes as hex by table lookup, high half first, and reads them back in the same order,
 * with -1 from hexValue marking a character that is no digit.
 */
#include "hex.h"

namespace kartuvo {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void appendHex(std::string& out, const void* bytes, std::size_t size) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    out += kDigits[b[i] >> 4];
    out += kDigits[b[i] & 0x0F];
  }
}

bool readHex(std::string_view digits, void* bytes, std::size_t size) {
  // This test keeps both digit indexes below inside the view; with size 0 only empty text passes.
  if (digits.size() != 2 * size) return false;
  auto* b = static_cast<unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    int high = hexValue(digits[2 * i]);
    int low = hexValue(digits[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    b[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

}  // namespace kartuvo
