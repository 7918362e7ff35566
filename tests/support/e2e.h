// Helpers for end-to-end tests: a fresh catalogue folder, the built program
// run inside it with its standard streams redirected or on a pseudo-terminal,
// and whole-file reads for byte-for-byte comparisons.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kartuvo::testing {

// A fresh empty folder under /tmp, removed with everything in it at the end.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string at(const std::string& relative) const { return path + "/" + relative; }
  void makeFolder(const std::string& relative) const;       // with parents
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;      // whole file; "" when missing
  bool exists(const std::string& relative) const;
  bool isLink(const std::string& relative) const;           // a symbolic link itself
  // Every file below the folder, relative names, sorted, with their bytes.
  std::map<std::string, std::string> snapshot() const;
  // system/ with a language file; `english` picks the language.
  void makeCatalogue(bool english) const;
};

// The replacement files (names ending in ".kartuvo-new") left anywhere below
// the folder; a run that ended, however it ended, leaves none.
std::vector<std::string> scratchFiles(const TempDir& dir);

// The names of the entries of a folder (any path), "." and ".." aside; none
// when it cannot be read.
std::set<std::string> entriesOf(const std::string& folder);

// For unit tests that work on relative names: a fresh TempDir that is the
// current folder while the object lives.
struct InTempFolder {
  TempDir dir;
  std::string previous;
  InTempFolder();
  ~InTempFolder();
};

struct RunResult {
  std::string out;  // the whole standard output
  std::string err;  // the whole standard error
  int status = -1;  // exit status, or 128 + signal
  bool timedOut = false;  // killed for running past RunOptions::timeoutMs
};

struct RunOptions {
  std::string input;                      // standard input bytes
  std::map<std::string, std::string> env; // added to the environment
  bool faulty = false;                    // run the build with KARTUVO_FAULTS
  std::string faults;                     // the fault plan, when faulty
  bool asNobody = false;                  // drop to uid/gid 65534 first (needs root; a
                                          // test checks whyNobodyCannotRun first)
  std::string outputFile;                 // standard output into this file, not captured
                                          // ("/dev/full": an output that takes nothing)
  std::vector<int> closedStreams;         // of 0, 1, 2: started without these descriptors
  std::uint64_t fileSizeLimit = 0;        // RLIMIT_FSIZE in bytes (ulimit -f); 0: none
  std::uint64_t memoryLimit = 0;          // RLIMIT_AS in bytes; 0: none
  // Symbolic links (name, what it leads to) that the started process makes
  // in the folder just before the program begins, "{pid}" in a name standing
  // for its process id: names the run itself would pick.
  std::vector<std::pair<std::string, std::string>> linksAtStart;
  int timeoutMs = 120000;                 // a run still going after this is killed and
                                          // fails its test (saying so), instead of
                                          // stalling the suite
};

// Runs the program in `dir` with the arguments; standard input from a file,
// standard output and standard error captured.
RunResult runKartuvo(const TempDir& dir, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// Why the program cannot be run as uid/gid 65534 on `dir` here (not root,
// that user not available, the folder out of its reach); "" when it can.
// Tests that use RunOptions::asNobody skip with this reason.
std::string whyNobodyCannotRun(const TempDir& dir);

// The program started in `dir` with its standard input on a pipe that the
// test writes to and keeps open, so that the run can be held at a prompt
// while something else happens; standard output is captured.
struct HeldRun {
  int pid = -1;
  int input = -1;   // the test's end of the standard input pipe
  int output = -1;  // the test's end of the standard output pipe
  std::string out;  // everything the program wrote so far
  // asNobody: as RunOptions::asNobody (whyNobodyCannotRun first).
  HeldRun(const TempDir& dir, const std::vector<std::string>& args, bool asNobody = false);
  ~HeldRun();
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;
  // Reads output until `text` appears (true) or the time runs out (false).
  bool waitFor(const std::string& text, int timeoutMs = 5000);
  void send(const std::string& bytes);
  // Closes the input, reads the rest of the output and waits for the end;
  // a run still going after `timeoutMs` is killed and fails the test.
  RunResult finish(int timeoutMs = 120000);
  std::vector<std::string> arguments;
};

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  std::map<std::string, std::string> env;  // added to the environment
  std::string outputFile;  // standard output into this file; standard input, standard
                           // error and the controlling terminal stay on the terminal
  bool faulty = false;     // run the build with KARTUVO_FAULTS (set in env)
  bool windowsConsole = false;  // the Windows build under Wine, in the console Wine
                                // draws on the terminal (windowsBuildUnderWine() first)
};

// True when the redirected runs run the Windows build under Wine
// (KARTUVO_TEST_WINE is set, see tests/wine.cmake).
bool windowsBuildUnderWine();

// The program on a pseudo-terminal (80 x 25 unless told), for interactive tests.
struct PtySession {
  int master = -1;
  int pid = -1;
  std::string screen;  // everything the program wrote to the terminal so far
  PtySession(const TempDir& dir, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env = {});
  PtySession(const TempDir& dir, const std::vector<std::string>& args, const PtyOptions& options);
  ~PtySession();
  void send(const std::string& keys);
  // Gives the terminal a new size; the program gets SIGWINCH.
  void resize(int rows, int columns);
  // Reads output until `text` appears (true) or the time runs out (false).
  bool waitFor(const std::string& text, int timeoutMs = 5000);
  // Reads until the program ends; returns the exit status, or -1 when it is
  // still running after `timeoutMs` (the session's end kills it).
  int waitExit(int timeoutMs = 5000);
  // The terminal settings seen on the slave side, as raw bytes, for
  // before/after comparisons.
  std::string terminalSettings() const;
};

// The closing summary that ends every normal run, CR LF line ends, with its
// last line (the record count) given; the banner is its lines before that.
std::string closingSummary(const std::string& countLine);
std::string closingBanner();
// The fatal error report's lines, as printed after the run's own output.
std::string fatalReport(const std::string& text, const std::string& site);
// The line on standard error after a fatal error report:
// "kartuvo: subject: detail" and a line feed.
std::string diagnosticLine(const std::string& subject, const std::string& detail);
// The line that follows it where the folder is no catalogue folder yet.
std::string startCatalogueLine();
// A database record: a signature of varied bytes (zero, CR, LF and Ctrl-Z
// among them) picked by `number`, then the name field as given, filled with
// blanks or cut to 48 bytes.
std::string recordBytes(int number, const std::string& field);
// A 48-byte name field: the name filled with blanks or cut to 48 bytes.
std::string nameField(const std::string& name);
// The line of system/hashes.txt that pairs a record (its 64 signature bytes
// and its 48-byte name field) with the whole image: SHA-1, CRC-32, size,
// signature and name field, hex in lower case, separated by TABs, CR LF.
std::string hashFileLine(const std::string& image, const std::string& signature, const std::string& field);
// The SHA-1 of the bytes, 40 hex digits in lower case.
std::string sha1Hex(const std::string& bytes);
// What system/hashes.txt (`hashes`) gives the records of a database
// (`database`): the SHA-1 in hex by each record's 112 bytes, from its last
// whole line (a torn last line and lines of no record do not count; a line
// belongs to the first record with its signature and name field).
std::map<std::string, std::string> heldHashes(const std::string& database, const std::string& hashes);
// Records 1, 2, ... with these name fields.
std::string databaseBytes(const std::vector<std::string>& fields);

// Seconds since the epoch of a local date and time.
std::int64_t localMoment(int year, int month, int day, int hour, int minute);
// Sets a file's access and modification times (of a link itself, not what it
// points to); false when that fails.
bool setModified(const std::string& path, std::int64_t seconds);

// Text with every CR LF written as \n, for readable expected outputs.
std::string lf(const std::string& crlf);
// The reverse: every \n in a literal becomes CR LF.
std::string crlf(const std::string& text);
// A file's bytes from a C++ literal with embedded NULs.
std::string bytes(const char* data, std::size_t size);

}  // namespace kartuvo::testing
