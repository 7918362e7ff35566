#include "terminal.h"

#include <windows.h>

#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include "terminal_sequences.h"
#include "win32_text.h"

namespace kartuvo::platform {

namespace {

HANDLE standardHandle(DWORD which) { return ::GetStdHandle(which); }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// The console the user types at when standard output is not it.
HANDLE consoleOutput() {
  static HANDLE console = nullptr;
  if (!console) {
    console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (!isConsole(console)) console = INVALID_HANDLE_VALUE;
  }
  return console;
}

bool writeAll(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD wrote = 0;
    DWORD chunk = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
    if (!::WriteFile(handle, data, chunk, &wrote, nullptr)) return false;
    if (wrote == 0) return false;
    data += wrote;
    size -= wrote;
  }
  return true;
}

// ---- The console screen -----------------------------------------------------
//
// The console layer speaks ANSI: colours (SGR), the cursor's place, clearing
// (the list in terminal_sequences.h). A Windows console is driven through its
// own functions instead, so the sequences the program writes are read by the
// sequence reader and carried out here, and the text between them is code
// page 437 shown as UTF-16 whatever the console's code page.

struct ScreenWriter {
  SequenceReader reader;     // keeps a sequence cut by the end of a write
  WORD normal = 0;           // the attributes the console had: colour 7
  bool normalKnown = false;

  void text(HANDLE console, const char* data, std::size_t size) {
    if (size == 0) return;
    int length = ::MultiByteToWideChar(437, 0, data, static_cast<int>(size), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(437, 0, data, static_cast<int>(size), wide.data(), length);
    DWORD wrote = 0;
    ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &wrote, nullptr);
  }

  void rememberNormal(HANDLE console) {
    if (normalKnown) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    normal = ::GetConsoleScreenBufferInfo(console, &info) ? info.wAttributes
                                                          : FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
    normalKnown = true;
  }

  // One piece of the output read by the sequence reader, carried out on
  // the console. DOS colour numbers are the console's attribute bits.
  void carryOut(HANDLE console, const ConsolePiece& piece) {
    if (piece.step == ConsoleStep::Text) {
      text(console, piece.text.data(), piece.text.size());
      return;
    }
    rememberNormal(console);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(console, &info)) return;
    const SMALL_RECT window = info.srWindow;
    COORD cursor = info.dwCursorPosition;
    switch (piece.step) {
      case ConsoleStep::NormalColour: ::SetConsoleTextAttribute(console, normal); return;
      case ConsoleStep::Colour:
        ::SetConsoleTextAttribute(console, static_cast<WORD>((info.wAttributes & ~0x0F) | (piece.colour & 0x0F)));
        return;
      case ConsoleStep::CursorTo: {
        COORD place{static_cast<SHORT>(window.Left + piece.column - 1), static_cast<SHORT>(window.Top + piece.row - 1)};
        ::SetConsoleCursorPosition(console, place);
        return;
      }
      case ConsoleStep::CursorUp:
        cursor.Y = static_cast<SHORT>(std::max<int>(window.Top, cursor.Y - piece.count));
        ::SetConsoleCursorPosition(console, cursor);
        return;
      case ConsoleStep::CursorRight:
        cursor.X = static_cast<SHORT>(std::min<int>(info.dwSize.X - 1, cursor.X + piece.count));
        ::SetConsoleCursorPosition(console, cursor);
        return;
      case ConsoleStep::EraseBelow:
      case ConsoleStep::EraseWindow: {
        COORD from = piece.step == ConsoleStep::EraseWindow ? COORD{0, window.Top} : cursor;
        DWORD count = static_cast<DWORD>((window.Bottom - from.Y + 1) * info.dwSize.X - from.X);
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(console, L' ', count, from, &done);
        ::FillConsoleOutputAttribute(console, info.wAttributes, count, from, &done);
        return;
      }
      case ConsoleStep::EraseRight: {
        DWORD count = static_cast<DWORD>(info.dwSize.X - cursor.X), done = 0;
        ::FillConsoleOutputCharacterW(console, L' ', count, cursor, &done);
        ::FillConsoleOutputAttribute(console, info.wAttributes, count, cursor, &done);
        return;
      }
      default: return;  // nothing else is written
    }
  }

  void write(HANDLE console, const char* data, std::size_t size) {
    for (const ConsolePiece& piece : reader.read(std::string_view(data, size))) carryOut(console, piece);
  }
};

ScreenWriter screen;

// ---- The keyboard -----------------------------------------------------------

DWORD savedInputMode = 0;
bool inputModeSaved = false;
std::mutex keysLock;
std::deque<unsigned char> keys;  // bytes of keys read but not handed out yet
HANDLE breakEvent = nullptr;     // set by the control handler: Ctrl+C or Ctrl+Break

// Ctrl+C and Ctrl+Break at a prompt are keys: byte 3, as on a raw terminal.
// Closing the console ends the run with the console's mode restored.
BOOL WINAPI onControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    {
      std::lock_guard<std::mutex> hold(keysLock);
      keys.push_back(3);
    }
    ::SetEvent(breakEvent);
    return TRUE;
  }
  if (inputModeSaved) ::SetConsoleMode(standardHandle(STD_INPUT_HANDLE), savedInputMode);
  return FALSE;
}

void queue(const char* bytes) {
  std::lock_guard<std::mutex> hold(keysLock);
  for (; *bytes; ++bytes) keys.push_back(static_cast<unsigned char>(*bytes));
}

// The bytes a terminal would send for a key, as the line editor reads them.
void translateKey(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return;
  bool control = key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
  bool alt = key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
  for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat) {
    switch (key.wVirtualKeyCode) {
      case VK_HOME: queue("\x1b[H"); continue;
      case VK_END: queue(control ? "\x1b[1;5F" : "\x1b[F"); continue;
      case VK_INSERT: queue("\x1b[2~"); continue;
      case VK_DELETE: queue("\x1b[3~"); continue;
      case VK_LEFT: queue(control ? "\x1b[1;5D" : "\x1b[D"); continue;
      case VK_RIGHT: queue(control ? "\x1b[1;5C" : "\x1b[C"); continue;
      case VK_UP: queue("\x1b[A"); continue;
      case VK_DOWN: queue("\x1b[B"); continue;
      case VK_PRIOR: queue("\x1b[5~"); continue;
      case VK_NEXT: queue("\x1b[6~"); continue;
      default: break;
    }
    wchar_t ch = key.uChar.UnicodeChar;
    if (ch == 0) return;  // Shift, Ctrl, a function key
    char byte = 0;
    BOOL lost = FALSE;
    int made = ::WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, &ch, 1, &byte, 1, nullptr, &lost);
    if (made != 1 || lost) {
      // A character code page 437 does not have.
      DWORD wrote = 0;
      ::WriteConsoleW(consoleOutput(), L"\a", 1, &wrote, nullptr);
      return;
    }
    char typed[3] = {0, 0, 0};
    std::size_t at = 0;
    if (alt && !control) typed[at++] = '\x1b';  // Alt with a key: ESC first, as terminals send it
    typed[at] = byte;
    if (byte == 0) return;
    queue(typed);
  }
}

bool takeQueued(unsigned char& byte) {
  std::lock_guard<std::mutex> hold(keysLock);
  if (keys.empty()) return false;
  byte = keys.front();
  keys.pop_front();
  return true;
}

}  // namespace

bool standardInputIsTerminal() { return isConsole(standardHandle(STD_INPUT_HANDLE)); }
bool standardOutputIsTerminal() { return isConsole(standardHandle(STD_OUTPUT_HANDLE)); }

// A pipe or the console; not a file, nor NUL or another device.
bool standardOutputIsRead() {
  HANDLE out = standardHandle(STD_OUTPUT_HANDLE);
  switch (::GetFileType(out)) {
    case FILE_TYPE_PIPE: return true;
    case FILE_TYPE_DISK: return false;
    case FILE_TYPE_CHAR: return isConsole(out);
    default: return true;
  }
}

// Output to the console goes out as UTF-16 from code page 437, so the program
// itself writes code page 437 there.
bool localeIsUtf8() { return false; }

bool coloursDisabled() {
  const char* value = std::getenv("NO_COLOR");
  return value && *value;
}

int writeStandardOutput(const char* data, std::size_t size) {
  HANDLE out = standardHandle(STD_OUTPUT_HANDLE);
  if (isConsole(out)) {
    screen.write(out, data, size);
    return 0;
  }
  return writeAll(out, data, size) ? 0 : lastErrno();
}

bool writeStandardError(const char* data, std::size_t size) {
  HANDLE err = standardHandle(STD_ERROR_HANDLE);
  if (isConsole(err)) {
    // The diagnostics name paths, which are UTF-8.
    std::wstring wide = wideText(std::string(data, size));
    std::wstring lines;
    for (wchar_t ch : wide) {
      if (ch == L'\n') lines += L'\r';
      lines += ch;
    }
    DWORD wrote = 0;
    return ::WriteConsoleW(err, lines.data(), static_cast<DWORD>(lines.size()), &wrote, nullptr);
  }
  return writeAll(err, data, size);
}

void writeControllingTerminal(const char* data, std::size_t size) {
  HANDLE console = consoleOutput();
  if (console != INVALID_HANDLE_VALUE) screen.write(console, data, size);
}

int terminalColumns() {
  HANDLE out = standardHandle(STD_OUTPUT_HANDLE);
  if (!isConsole(out)) out = consoleOutput();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(out, &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

long readStandardInput(char* buffer, std::size_t size) {
  DWORD read = 0;
  DWORD chunk = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
  if (::ReadFile(standardHandle(STD_INPUT_HANDLE), buffer, chunk, &read, nullptr)) return static_cast<long>(read);
  // The writer of a pipe went away: the end of the input.
  return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

long readStandardInputNow(char* buffer, std::size_t size) {
  HANDLE in = standardHandle(STD_INPUT_HANDLE);
  switch (::GetFileType(in)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (!::PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr))
        return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
      if (available == 0) return kInputWouldWait;
      return readStandardInput(buffer, size < available ? size : available);
    }
    case FILE_TYPE_DISK:
      return readStandardInput(buffer, size);
    default:
      // A console or a device: nothing is taken that would make the run wait.
      return kInputWouldWait;
  }
}

RawMode::RawMode() {
  HANDLE in = standardHandle(STD_INPUT_HANDLE);
  if (!::GetConsoleMode(in, &savedInputMode)) return;
  if (!breakEvent) breakEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  inputModeSaved = true;
  ::SetConsoleCtrlHandler(onControl, TRUE);
  // No line input, no echo, Ctrl+C as a key; a resize of the window is an event.
  if (!::SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | (savedInputMode & ENABLE_QUICK_EDIT_MODE))) {
    ::SetConsoleCtrlHandler(onControl, FALSE);
    inputModeSaved = false;
    return;
  }
  active = true;
}

RawMode::~RawMode() {
  if (!active) return;
  ::SetConsoleMode(standardHandle(STD_INPUT_HANDLE), savedInputMode);
  inputModeSaved = false;
  ::SetConsoleCtrlHandler(onControl, FALSE);
}

KeyWait waitForKeyByte(unsigned char& byte, int timeoutMs) {
  HANDLE in = standardHandle(STD_INPUT_HANDLE);
  ULONGLONG until = timeoutMs < 0 ? 0 : ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    if (takeQueued(byte)) return KeyWait::Byte;
    DWORD wait = INFINITE;
    if (timeoutMs >= 0) {
      ULONGLONG now = ::GetTickCount64();
      wait = now >= until ? 0 : static_cast<DWORD>(until - now);
    }
    HANDLE both[2] = {in, breakEvent};
    DWORD ready = ::WaitForMultipleObjects(breakEvent ? 2 : 1, both, FALSE, wait);
    if (ready == WAIT_TIMEOUT) return takeQueued(byte) ? KeyWait::Byte : KeyWait::Timeout;
    if (ready == WAIT_OBJECT_0 + 1) continue;  // Ctrl+C or Ctrl+Break queued
    if (ready != WAIT_OBJECT_0) return KeyWait::Ended;
    INPUT_RECORD record;
    DWORD count = 0;
    if (!::ReadConsoleInputW(in, &record, 1, &count)) {
      // Not a console: a byte of whatever the input is.
      DWORD read = 0;
      char ch = 0;
      if (!::ReadFile(in, &ch, 1, &read, nullptr) || read == 0) return KeyWait::Ended;
      byte = static_cast<unsigned char>(ch);
      return KeyWait::Byte;
    }
    if (count == 0) continue;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) return KeyWait::Resized;
    if (record.EventType == KEY_EVENT) translateKey(record.Event.KeyEvent);
  }
}

void discardTypeAhead() {
  HANDLE in = standardHandle(STD_INPUT_HANDLE);
  if (isConsole(in)) ::FlushConsoleInputBuffer(in);
  std::lock_guard<std::mutex> hold(keysLock);
  keys.clear();
}

void sleepMilliseconds(int ms) { ::Sleep(static_cast<DWORD>(ms < 0 ? 0 : ms)); }

long processId() { return static_cast<long>(::GetCurrentProcessId()); }

std::int64_t monotonicMilliseconds() { return static_cast<std::int64_t>(::GetTickCount64()); }

namespace {

LocalTime localTimeFrom(const SYSTEMTIME& time) {
  LocalTime result;
  result.year = time.wYear;
  result.month = time.wMonth;
  result.day = time.wDay;
  result.hour = time.wHour;
  result.minute = time.wMinute;
  result.second = time.wSecond;
  result.hundredths = time.wMilliseconds / 10;
  return result;
}

}  // namespace

LocalTime localNow() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return localTimeFrom(now);
}

LocalTime localTimeOf(std::int64_t seconds) {
  std::uint64_t ticks = static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{}, local{};
  if (!::FileTimeToSystemTime(&utc, &universal) || !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return LocalTime{};
  return localTimeFrom(local);
}

// A pipe whose reader went away fails the write (ERROR_NO_DATA) already.
void ignoreBrokenPipe() {}

bool openMissingStandardStreams() {
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD which : streams) {
    HANDLE handle = ::GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    bool input = which == STD_INPUT_HANDLE;
    HANDLE none = ::CreateFileW(L"NUL", input ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (none == INVALID_HANDLE_VALUE || !::SetStdHandle(which, none)) return false;
  }
  return true;
}

// Windows has no file size limit signal: a write past a quota fails.
void ignoreFileSizeLimitSignal() {}

void exitProcess(int status) { std::_Exit(status); }

}  // namespace kartuvo::platform
