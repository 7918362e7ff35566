// The terminal and the process: standard streams, raw keyboard mode, the
// clock and the way the program ends. Nothing above this layer calls the
// operating system for these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kartuvo::platform {

bool standardInputIsTerminal();
bool standardOutputIsTerminal();
// Standard output goes where a reader may wait for it while the program
// runs (a terminal, a pipe, a socket), not into a file or a device such as
// /dev/null.
bool standardOutputIsRead();
// True when the locale's character set is UTF-8 (decides the output coding).
bool localeIsUtf8();
// True when NO_COLOR is set to a non-empty value.
bool coloursDisabled();

// Writes all bytes to standard output; 0, or the errno of the write that
// failed when the output is gone (a full disk, a reader that went away).
[[nodiscard]] int writeStandardOutput(const char* data, std::size_t size);
// Writes all bytes to standard error, whatever became of standard output;
// false when standard error is gone too.
bool writeStandardError(const char* data, std::size_t size);
// Writes to the terminal the user types at, when standard output is not it:
// the controlling terminal (/dev/tty), or standard input's terminal when
// there is none to open.
void writeControllingTerminal(const char* data, std::size_t size);
// The columns of the terminal the user sees (standard output's, else the one
// the user types at), from TIOCGWINSZ; 0 when no terminal tells.
int terminalColumns();

// Reads what standard input has, up to `size` bytes. Returns the count, 0 at
// the end of the input, -1 on an error.
long readStandardInput(char* buffer, std::size_t size);
// The same without waiting: what standard input has right now (a file's
// bytes, what a pipe holds). Returns the count, 0 at the end of the input,
// -1 on an error, kInputWouldWait when a writer is there but has sent
// nothing more yet.
inline constexpr long kInputWouldWait = -2;
long readStandardInputNow(char* buffer, std::size_t size);

// Puts the keyboard terminal (standard input) into raw mode for as long as
// the object lives; the terminal is restored on every way out, a fatal signal
// included. Keys typed ahead are kept for the next reader in both switches.
struct RawMode {
  RawMode();
  ~RawMode();
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  bool active = false;
};

// Reads one key byte in raw mode, waiting at most `timeoutMs` (-1: forever).
// Returns 1 with a byte, 0 on timeout, -1 at the end of the input. A resize
// of the terminal does not end the wait.
[[nodiscard]] int readKeyByte(unsigned char& byte, int timeoutMs);

// The same wait, which also ends when the terminal was resized (SIGWINCH,
// caught while a RawMode lives: its handler only sets a flag, and the signal
// is let through only during the wait, so a resize is never missed between
// two reads). The flag is cleared by the call that reports it.
enum class KeyWait : std::uint8_t { Byte, Timeout, Resized, Ended };
KeyWait waitForKeyByte(unsigned char& byte, int timeoutMs);
// Drops the keys typed ahead.
void discardTypeAhead();
void sleepMilliseconds(int ms);
// A monotonic clock in milliseconds, for throttling screen updates.
std::int64_t monotonicMilliseconds();
// This process's number, which the names of its scratch files carry.
long processId();

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
};
LocalTime localNow();
// The local date and time of a moment in seconds since the epoch (a file's
// modification time), with the summer time of that day; hundredths 0.
LocalTime localTimeOf(std::int64_t seconds);

// A closed pipe on standard output then fails the write instead of ending
// the process.
void ignoreBrokenPipe();

// Opens every one of the standard descriptors 0, 1 and 2 that the program was
// started without on /dev/null (0 for reading, 1 and 2 for writing), so that
// no file the run opens later gets its number and takes the console's bytes
// or is read as the user's answers. Must come before anything is opened.
// False when /dev/null cannot be opened.
bool openMissingStandardStreams();

// A write past the file size limit (ulimit -f) then fails with EFBIG, which
// the run reports as a full disk, instead of ending the process halfway. Raw
// mode leaves a signal that is ignored alone, so this holds at prompts too.
void ignoreFileSizeLimitSignal();

// Ends the process with the status; output must have been flushed first.
[[noreturn]] void exitProcess(int status);

}  // namespace kartuvo::platform
