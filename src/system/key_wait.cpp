// readKeyByte over each system's waitForKeyByte: a resize does not end the wait.
#include "terminal.h"

namespace kartuvo::platform {

int readKeyByte(unsigned char& byte, int timeoutMs) {
  for (;;) {
    switch (waitForKeyByte(byte, timeoutMs)) {
      case KeyWait::Byte: return 1;
      case KeyWait::Timeout: return 0;
      case KeyWait::Resized: continue;
      case KeyWait::Ended: return -1;
    }
  }
}

}  // namespace kartuvo::platform
