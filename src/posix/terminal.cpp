#include "terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace kartuvo::platform {

namespace {

// Kept at file level because a signal handler receives nothing but the signal number.
termios savedTerminal;
// Set only after savedTerminal is filled, so the handler cannot apply settings that were never
// read.
volatile sig_atomic_t terminalSaved = 0;
struct sigaction previousActions[NSIG];

// A signal that ends the program must not leave the terminal raw.
void restoreAndReraise(int signalNumber) {
  // The signal is blocked while its own handler runs, so the one raised below is delivered on
  // return and meets the previous action, which by default ends the process with the right signal
  // status.
  if (terminalSaved) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  ::sigaction(signalNumber, &previousActions[signalNumber], nullptr);
  ::raise(signalNumber);
}

// A resize of the terminal, noted by the SIGWINCH handler for the key wait.
volatile sig_atomic_t resized = 0;
bool resizeCaught = false;       // the handler is in place (a RawMode lives)
sigset_t maskOutsideRawMode;     // the signal mask before SIGWINCH was blocked
sigset_t maskWhileWaiting;       // the same, with SIGWINCH let through
struct sigaction previousResizeAction;

void noteResize(int) { resized = 1; }

// The terminal the user types at when standard output is not a terminal.
int controllingTerminal() {
  // -2 means not tried yet and -1 means there is none. Either outcome is kept, so /dev/tty is
  // opened at most once.
  static int fd = -2;
  if (fd == -2) {
    fd = ::open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && ::isatty(STDIN_FILENO) == 1) fd = STDIN_FILENO;
  }
  return fd;
}

// Every signal whose default action ends the process.
constexpr int kFatalSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGINT,  SIGABRT,   SIGSEGV, SIGBUS,
                                 SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,  SIGALRM,   SIGUSR1, SIGUSR2,
                                 SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM};

}  // namespace

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
// True for a pipe, a socket or a terminal, where something takes the output as it comes; false for
// a regular file or /dev/null. When fstat fails the answer is true.
bool standardOutputIsRead() {
  struct stat st;
  if (::fstat(STDOUT_FILENO, &st) != 0) return true;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || ::isatty(STDOUT_FILENO) == 1;
}

bool localeIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  // Compared before the locale is set back, since a later setlocale may overwrite the string that
  // nl_langinfo returned.
  bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

bool coloursDisabled() {
  const char* value = std::getenv("NO_COLOR");
  return value && *value;
}

namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
  // A write may take only part of the data, so the loop goes on from the first byte not yet
  // written.
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int writeStandardOutput(const char* data, std::size_t size) {
  return writeAll(STDOUT_FILENO, data, size) ? 0 : errno;
}

bool writeStandardError(const char* data, std::size_t size) { return writeAll(STDERR_FILENO, data, size); }

void writeControllingTerminal(const char* data, std::size_t size) {
  int fd = controllingTerminal();
  if (fd < 0) return;
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    // Failures are dropped here, and a write that takes nothing ends the loop instead of repeating
    // for ever.
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// 0 means the width is not known.
int terminalColumns() {
  int fd = ::isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : controllingTerminal();
  winsize size{};
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

long readStandardInput(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

long readStandardInputNow(char* buffer, std::size_t size) {
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    int n = ::poll(&ready, 1, 0);
    if (n == 0) return kInputWouldWait;
    if (n > 0) break;
    if (errno != EINTR) return -1;
  }
  // Readable, or the writer is gone (POLLHUP): the read does not wait.
  return readStandardInput(buffer, size);
}

RawMode::RawMode() {
  if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
  termios raw = savedTerminal;
  // Without ICRNL the Enter key arrives as CR, and without ISIG Ctrl-C arrives as byte 3 instead
  // of a signal. Output flags are left alone, so line ends still print as before.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // A read waits for at least one byte and has no time limit of its own; limits are left to
  // pselect.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  terminalSaved = 1;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = restoreAndReraise;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kFatalSignals) {
    ::sigaction(signalNumber, &action, &previousActions[signalNumber]);
    // A signal the program was started with ignored (nohup) ends nothing;
    // catching it would only restore the terminal under a running prompt.
    if (previousActions[signalNumber].sa_handler == SIG_IGN)
      ::sigaction(signalNumber, &previousActions[signalNumber], nullptr);
  }
  // Keys typed ahead stay queued for the prompt that reads them.
  if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) {
    terminalSaved = 0;
    for (int signalNumber : kFatalSignals) ::sigaction(signalNumber, &previousActions[signalNumber], nullptr);
    return;
  }
  active = true;
  // A resize is caught only inside the key wait: blocked here, let through
  // by pselect, so it always ends a wait and never a write.
  resized = 0;
  struct sigaction onResize;
  std::memset(&onResize, 0, sizeof onResize);
  onResize.sa_handler = noteResize;
  sigemptyset(&onResize.sa_mask);
  sigset_t resize;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  ::sigprocmask(SIG_BLOCK, &resize, &maskOutsideRawMode);
  // Taken from the mask before the block, so other signals blocked by then stay blocked during the
  // wait.
  maskWhileWaiting = maskOutsideRawMode;
  sigdelset(&maskWhileWaiting, SIGWINCH);
  ::sigaction(SIGWINCH, &onResize, &previousResizeAction);
  resizeCaught = true;
}

RawMode::~RawMode() {
  if (!active) return;
  if (resizeCaught) {
    ::sigaction(SIGWINCH, &previousResizeAction, nullptr);
    ::sigprocmask(SIG_SETMASK, &maskOutsideRawMode, nullptr);
    resizeCaught = false;
  }
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTerminal);
  // Cleared only after the settings are back: a fatal signal arriving earlier still restores them.
  terminalSaved = 0;
  for (int signalNumber : kFatalSignals) ::sigaction(signalNumber, &previousActions[signalNumber], nullptr);
}

// A negative timeout waits without limit; 1500 gives 1 s and 500000000 ns. After an interruption
// by a signal other than a resize, the full timeout starts again.
KeyWait waitForKeyByte(unsigned char& byte, int timeoutMs) {
  for (;;) {
    if (resized) {
      resized = 0;
      return KeyWait::Resized;
    }
    fd_set watch;
    FD_ZERO(&watch);
    FD_SET(STDIN_FILENO, &watch);
    timespec wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    int ready = ::pselect(STDIN_FILENO + 1, &watch, nullptr, nullptr, timeoutMs < 0 ? nullptr : &wait,
                          resizeCaught ? &maskWhileWaiting : nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return KeyWait::Ended;
    }
    if (ready == 0) return KeyWait::Timeout;
    ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return KeyWait::Byte;
    if (n < 0 && errno == EINTR) continue;
    return KeyWait::Ended;
  }
}

void discardTypeAhead() { ::tcflush(STDIN_FILENO, TCIFLUSH); }

void sleepMilliseconds(int ms) {
  timespec wait{ms / 1000, (ms % 1000) * 1000000L};
  // nanosleep stores the time still left in its second argument, so an interrupted sleep continues
  // with the rest.
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

long processId() { return static_cast<long>(::getpid()); }

std::int64_t monotonicMilliseconds() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

LocalTime localTimeOf(std::int64_t seconds) {
  time_t moment = static_cast<time_t>(seconds);
  tm parts{};
  LocalTime result;
  if (!::localtime_r(&moment, &parts)) return result;
  // The C library counts years from 1900 and months from 0: 100 and 11 become 2000 and 12. A time
  // it cannot convert gives the default LocalTime.
  result.year = parts.tm_year + 1900;
  result.month = parts.tm_mon + 1;
  result.day = parts.tm_mday;
  result.hour = parts.tm_hour;
  result.minute = parts.tm_min;
  result.second = parts.tm_sec;
  return result;
}

LocalTime localNow() {
  timeval now;
  ::gettimeofday(&now, nullptr);
  LocalTime result = localTimeOf(static_cast<std::int64_t>(now.tv_sec));
  result.hundredths = static_cast<int>(now.tv_usec / 10000);
  return result;
}

void ignoreBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }

bool openMissingStandardStreams() {
  // A closed stream number would go to the next file opened, which would then receive the
  // program's output, so this belongs before any other opening.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, which is fd itself: the ones below it
    // are open by now.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      if (::dup2(opened, fd) < 0) return false;
      ::close(opened);
    }
  }
  return true;
}

void ignoreFileSizeLimitSignal() { ::signal(SIGXFSZ, SIG_IGN); }

// Runs no destructors or exit handlers and flushes no stdio buffers, so a living RawMode is not
// undone.
void exitProcess(int status) { std::_Exit(status); }

}  // namespace kartuvo::platform
