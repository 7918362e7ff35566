/*
 * Runs the built program as a child process inside a temporary folder and hands tests its output
 * and exit status. A run goes to its end with input from a file, is held open on pipes, or sits at
 * a pseudo-terminal; in each case the argument vector is built before the fork, and the child sets
 * its folder and environment before execv. The parent then collects output against a deadline. The
 * Wine setup, read once, and the copies of the programs are shared between runs. Further helpers
 * build the texts, records and hash lines that tests expect, or read such data back.
 */
#include "support/e2e.h"

#include <gcrypt.h>
#include <zlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef KARTUVO_BINARY
// Used only when the build does not define the path. execv takes it as a path and does not search
// PATH.
#define KARTUVO_BINARY "kartuvo"
#endif
#ifndef KARTUVO_FAULTY_BINARY
#define KARTUVO_FAULTY_BINARY "kartuvo_faulty"
#endif

namespace fs = std::filesystem;

namespace kartuvo::testing {

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array. The folder it
  // makes is open to its owner alone; the chmod below lets the runs under another user work in it.
  char pattern[] = "/tmp/kartuvo-test-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path = pattern;
  ::chmod(path.c_str(), 0777);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Give back write permission first so that read-only files of a test go too.
  for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // The iterator enters a folder only when it is incremented, after this line has given the
    // folder its permissions back, so a locked folder can be walked and emptied too.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path, ignored);
}

// Missing parents are created as well, but only the last folder is opened to everyone; chmod is
// used because, unlike a creation mode, it is not cut by the umask.
void TempDir::makeFolder(const std::string& relative) const {
  fs::create_directories(at(relative));
  ::chmod(at(relative).c_str(), 0777);
}

void TempDir::write(const std::string& relative, const std::string& content) const {
  std::ofstream out(at(relative), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  ::chmod(at(relative).c_str(), 0666);
}

// A file that cannot be opened reads as an empty string, the same as an empty file; use exists to
// tell them apart.
std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(at(relative), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool TempDir::isLink(const std::string& relative) const {
  struct stat st;
  return ::lstat(at(relative).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// lstat looks at the entry itself, so a link whose target is gone still exists here.
bool TempDir::exists(const std::string& relative) const {
  struct stat st;
  return ::lstat(at(relative).c_str(), &st) == 0;
}

std::map<std::string, std::string> TempDir::snapshot() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    std::string name = fs::relative(entry.path(), path).string();
    // Folders carry a trailing slash and no contents, so an empty folder shows up in a comparison
    // and cannot be confused with an empty file. A link to a folder is listed like a folder, but
    // the iterator does not enter it.
    if (entry.is_directory()) files[name + "/"] = "";
    else files[name] = read(name);
  }
  return files;
}

std::vector<std::string> scratchFiles(const TempDir& dir) {
  // Only files can match this ending, since snapshot puts a slash after the names of folders.
  static const std::string kEnd = ".kartuvo-new";
  std::vector<std::string> found;
  for (const auto& [name, contents] : dir.snapshot())
    if (name.size() > kEnd.size() && name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) == 0)
      found.push_back(name);
  return found;
}

// A folder that cannot be opened gives an empty set, just as an empty folder does.
std::set<std::string> entriesOf(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
  }
  return names;
}

void TempDir::makeCatalogue(bool english) const {
  makeFolder("system");
  write("system/lang.dat", english ? "ENGLISH\r\n" : "SPANISH\r\n");
}

// The working folder belongs to the whole process, so while this object lives, relative paths in
// every thread start in the temporary folder.
InTempFolder::InTempFolder() {
  char here[4096];
  if (::getcwd(here, sizeof here)) previous = here;
  if (::chdir(dir.path.c_str()) != 0) throw std::runtime_error("chdir failed");
}

InTempFolder::~InTempFolder() {
  // This body runs before the members are destroyed, so the process has left the folder by the
  // time `dir` removes it. If the way back fails, the remaining tests would run in the wrong
  // folder, hence the abort.
  if (!previous.empty() && ::chdir(previous.c_str()) != 0) std::abort();
}

namespace {

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadlineIn(int timeoutMs) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs); }

// Reads both pipes (errFd may be -1: one pipe) to their ends at once, so that
// neither side can block the program while the other is read. A program
// still running at `deadline` is killed (a hang fails its test, not the
// suite) and what it wrote is still read to the end.
void readBoth(int outFd, int errFd, std::string& out, std::string& err, pid_t pid, Deadline deadline,
              bool& timedOut) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {&out, &err};
  // Counts the pipes not yet at their end. poll skips an entry whose descriptor is negative, so
  // both a missing errFd and a finished pipe stay in the array without effect.
  int open = errFd >= 0 ? 2 : 1;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 && !timedOut) {
      ::kill(pid, SIGKILL);
      timedOut = true;
    }
    // After the kill there is no time limit any more: the wait is for the pipes to run dry, which
    // happens once their write ends are closed.
    int ready = ::poll(fds, 2, timedOut ? -1 : static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      // Any event leads to a read, not just POLLIN: a hang-up without data is reported as POLLHUP,
      // and it is the read returning 0 that ends the pipe.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[65536];
      ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[k]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[k].fd = -1;
        --open;
      }
    }
  }
}

// A death by signal is given the way shells do, as 128 plus its number: SIGKILL is 9, so a killed
// run yields 137. -1 means neither case applied.
int decodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Waits for the end of `pid`, killing it at `deadline` (a program that
// closed its output and went on running), and returns its decoded status.
int waitBounded(pid_t pid, Deadline deadline, bool& timedOut) {
  for (;;) {
    int status = 0;
    // If readBoth has already killed the program, `timedOut` comes in true and the wait may block.
    // Otherwise the call returns 0 while the program runs, and the loop looks again every 5 ms
    // until the deadline.
    pid_t done = ::waitpid(pid, &status, timedOut ? 0 : WNOHANG);
    if (done == pid) return decodeStatus(status);
    if (done < 0 && errno != EINTR) return -1;
    if (!timedOut && std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      timedOut = true;
    } else if (!timedOut) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

// A run killed at its bound fails the test that started it, and says so.
void reportKilled(const std::vector<std::string>& args, int timeoutMs) {
  std::string line = "kartuvo";
  for (const std::string& arg : args) line += " " + arg;
  ADD_FAILURE() << line << ": still running after " << timeoutMs
                << " ms, killed with SIGKILL (a hang, or a wait on input that never comes)";
}

// The machine's own MSX software database is not the tests': a run reads
// one only where its test names it (KARTUVO_SOFTWAREDB in its environment).
void noSoftwareDatabase() { ::setenv("KARTUVO_SOFTWAREDB", "", 1); }

void applyEnvironment(const std::map<std::string, std::string>& env) {
  for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
}

// The Windows build under Wine, when KARTUVO_TEST_WINE is set to
// "<wine64 loader>|<kartuvo.exe>|<Wine prefix>" (tests/wine.cmake): the
// redirected runs are then runs of the .exe, and the program named to
// argumentVector is the loader.
struct WineSetup {
  // An empty loader means that no Wine run is wanted; the other helpers test just that field.
  std::string loader, exe, prefix;
};

const WineSetup& wineSetup() {
  // Evaluated at the first call and kept, so later changes to the variable have no effect.
  static const WineSetup setup = [] {
    WineSetup parts;
    const char* value = std::getenv("KARTUVO_TEST_WINE");
    std::string text = value ? value : "";
    std::size_t first = text.find('|'), second = text.find('|', first == std::string::npos ? 0 : first + 1);
    // Fewer than two separators leave all three parts empty. With "w|k.exe|p" they stand at 1 and
    // 7, and the middle part is the 7 - 1 - 1 = 5 characters from 2 on.
    if (first == std::string::npos || second == std::string::npos) return parts;
    parts.loader = text.substr(0, first);
    parts.exe = text.substr(first + 1, second - first - 1);
    parts.prefix = text.substr(second + 1);
    return parts;
  }();
  return setup;
}

std::string wineLoader() { return wineSetup().loader; }

std::string programToRun(const std::string& program) {
  std::string loader = wineLoader();
  return loader.empty() ? program : loader;
}

// In the child that runs the loader: Wine quiet, in its own prefix, without
// a display.
void wineEnvironment(const std::string& program) {
  // Compares the program as well, because a run may start something other than the loader and then
  // keeps its environment unchanged.
  if (wineLoader().empty() || program != wineLoader()) return;
  ::setenv("WINEPREFIX", wineSetup().prefix.c_str(), 1);
  ::setenv("WINEDEBUG", "-all", 1);
  ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  ::unsetenv("DISPLAY");
}

// The faulty twin of the Windows build, beside kartuvo.exe.
std::string faultyWineExe() {
  std::string exe = wineSetup().exe;
  std::size_t slash = exe.rfind('/');
  // Keeps the folder with its slash: for "/b/kartuvo.exe" the slash is at 2 and the first three
  // characters, "/b/", remain. Without a slash the bare file name is used.
  return exe.substr(0, slash == std::string::npos ? 0 : slash + 1) + "kartuvo_faulty.exe";
}

// The returned pointers lead into `storage`, so the caller must keep it alive and unchanged until
// execv. Under the loader, the .exe is put in as the first argument, ahead of the test's own.
std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& args,
                                  std::vector<std::string>& storage, bool faulty = false) {
  storage.clear();
  storage.push_back(program);
  if (!wineLoader().empty() && program == wineLoader()) storage.push_back(faulty ? faultyWineExe() : wineSetup().exe);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Taken only after the last insertion, since a growing vector moves its strings and would leave
  // earlier pointers dangling.
  for (auto& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// A program started at a terminal from an interactive shell gets Ctrl+C and
// Ctrl+\ at their defaults, even when the tests themselves run as a
// background job (which has both ignored); other ignored signals are kept,
// so a test can still start the program the way nohup does.
void terminalSignalsAtTheirDefaults() {
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
  // Blocked signals are inherited through fork and exec just as ignored ones are, so the mask is
  // emptied too.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The user the asNobody runs become: no rights of its own on the tests' files.
constexpr uid_t kNobody = 65534;

// That user may have no way into the build folder (a clone inside a private
// folder), so it runs copies of the programs, kept in a folder of their own
// under /tmp that everyone may read and run, and removed when the tests end.
struct ProgramCopies {
  // Stays empty until the first copy is asked for; the destructor then has nothing to remove.
  std::string folder;
  std::map<std::string, std::string> copies;  // program -> its copy

  ProgramCopies() = default;
  // Copying is ruled out because each object removes its folder when it goes, and a second owner
  // would take it away from the first.
  ProgramCopies(const ProgramCopies&) = delete;
  ProgramCopies& operator=(const ProgramCopies&) = delete;
  ~ProgramCopies() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }

  const std::string& copyOf(const std::string& program) {
    auto found = copies.find(program);
    if (found != copies.end()) return found->second;
    if (folder.empty()) {
      char pattern[] = "/tmp/kartuvo-programs-XXXXXX";
      if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
      folder = pattern;
      ::chmod(folder.c_str(), 0755);
    }
    std::string copy = folder + "/" + fs::path(program).filename().string();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    ::chmod(copy.c_str(), 0755);
    // The reference returned is to the string inside the map; a std::map keeps its elements in
    // place when others are added, so it stays valid.
    return copies[program] = copy;
  }
};

ProgramCopies& programCopies() {
  static ProgramCopies copies;
  return copies;
}

// In a child process: leaves every group of root and becomes uid/gid 65534.
bool becomeNobody() {
  // The order matters: once setuid has given up root, the process may no longer change its groups
  // or its group id.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

}  // namespace

bool windowsBuildUnderWine() { return !wineLoader().empty(); }

// Returns an empty string when such runs are possible, otherwise the reason they are not. The
// answer is found by trying: a child takes on the other user, tests the two accesses and reports
// through its exit status.
std::string whyNobodyCannotRun(const TempDir& dir) {
  if (::geteuid() != 0) return "needs root to run the program as uid/gid 65534";
  const std::string program = programCopies().copyOf(KARTUVO_BINARY);
  pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    // _exit skips the destructors of static objects; a normal exit in the child would remove the
    // folder of program copies that the parent still uses.
    if (!becomeNobody()) ::_exit(1);
    // access judges by the real user id, which setuid changes together with the effective one when
    // root calls it.
    if (::access(program.c_str(), X_OK) != 0) ::_exit(2);
    if (::access(dir.path.c_str(), W_OK | X_OK) != 0) ::_exit(3);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  switch (WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
    case 0: return "";
    case 1: return "uid/gid 65534 cannot be taken here";
    case 2: return "uid 65534 cannot run a program from " + program;
    case 3: return "uid 65534 cannot write into the test folder " + dir.path;
    default: return "the check as uid 65534 did not finish";
  }
}

// Runs the program to its end and returns both outputs and the decoded status. A run that outlives
// options.timeoutMs is killed, marked as timed out and reported as a test failure.
RunResult runKartuvo(const TempDir& dir, const std::vector<std::string>& args, const RunOptions& options) {
  // Standard input comes from a file so that the test never blocks on a pipe.
  // A name of its own, so that runs started together in one folder each
  // read their own input.
  static std::atomic<unsigned> runs{0};
  // The name only extends the folder's own path, as in "<folder>.stdin1", so the file lies beside
  // the test folder and never appears in its snapshot.
  std::string inputPath = dir.path + ".stdin" + std::to_string(++runs);
  {
    // The enclosing block closes the stream, so that the input is written out before the child
    // opens the file.
    std::ofstream in(inputPath, std::ios::binary | std::ios::trunc);
    in.write(options.input.data(), static_cast<std::streamsize>(options.input.size()));
  }
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  if (!wineLoader().empty() && (options.asNobody || !options.closedStreams.empty() || options.fileSizeLimit ||
                                options.memoryLimit || !options.linksAtStart.empty()))
    ADD_FAILURE() << "another user, closed streams, limits and planted links do not reach "
                     "the program under Wine: leave this case out of its cases";
  // Under Wine the program is the loader in either case, and it is argumentVector that picks the
  // faulty .exe.
  std::string program = options.faulty && wineLoader().empty() ? KARTUVO_FAULTY_BINARY : programToRun(KARTUVO_BINARY);
  if (options.asNobody) program = programCopies().copyOf(program);
  std::vector<std::string> storage;
  std::vector<char*> argv = argumentVector(program, args, storage, options.faulty);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open(inputPath.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    if (!options.outputFile.empty()) {
      // Opened before the chdir below, so a relative name counts from the tests' working folder,
      // not from the run's. Standard output no longer goes to the pipe then, and result.out stays
      // empty.
      int out = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Statuses 122 to 127 mark a step that failed before the program started: 122 a link, 123 a
      // limit, 124 this file, 125 the change of user, 126 the folder, 127 the exec.
      if (out < 0) ::_exit(124);
      ::dup2(out, 1);
      ::close(out);
    }
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[0]);
    ::close(errPipe[1]);
    ::close(in);
    // Done after the redirections, which would otherwise open 0, 1 or 2 again.
    for (int fd : options.closedStreams) ::close(fd);
    if (options.fileSizeLimit != 0) {
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(123);
    }
    if (options.memoryLimit != 0) {
      rlimit limit{static_cast<rlim_t>(options.memoryLimit), static_cast<rlim_t>(options.memoryLimit)};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(123);
    }
    if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
    // The pairs are taken by value, so the name can be changed. execv keeps the process id, so the
    // number put in for {pid} is the one the program itself will see. Relative names land in the
    // test folder because of the chdir above.
    for (auto [name, target] : options.linksAtStart) {
      if (std::size_t at = name.find("{pid}"); at != std::string::npos)
        name.replace(at, 5, std::to_string(::getpid()));
      if (::symlink(target.c_str(), name.c_str()) != 0) ::_exit(122);
    }
    ::unsetenv("NO_COLOR");
    ::setenv("LANG", "C.UTF-8", 1);
    noSoftwareDatabase();
    // Follows the defaults, so a test's own values replace them; only the variables set further
    // down cannot be given this way.
    applyEnvironment(options.env);
    if (options.faulty) ::setenv("KARTUVO_FAULTS", options.faults.c_str(), 1);
    else ::unsetenv("KARTUVO_FAULTS");
    // The count file's path as the Windows program names it: Wine shows the
    // Linux root as drive Z:.
    if (const char* count = std::getenv("KARTUVO_OPERATION_COUNT"); count && *count == '/' && program == wineLoader())
      ::setenv("KARTUVO_OPERATION_COUNT", ("Z:" + std::string(count)).c_str(), 1);
    // Left until now because the steps above, such as the limits, the chdir and the links, are to
    // be done with the rights of the tests themselves.
    if (options.asNobody) {
      if (!becomeNobody()) ::_exit(125);
    }
    wineEnvironment(program);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The parent's write ends had to be closed first: while one is open here, its pipe has no end
  // and readBoth would never finish.
  RunResult result;
  // One deadline serves both reading and waiting, so the two together stay within the time
  // allowed.
  Deadline deadline = deadlineIn(options.timeoutMs);
  readBoth(outPipe[0], errPipe[0], result.out, result.err, pid, deadline, result.timedOut);
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  result.status = waitBounded(pid, deadline, result.timedOut);
  ::unlink(inputPath.c_str());
  if (result.timedOut) reportKilled(args, options.timeoutMs);
  return result;
}

// Starts the program with its input held open, so a test can act while it runs. Only standard
// input and output are piped; standard error stays that of the tests.
HeldRun::HeldRun(const TempDir& dir, const std::vector<std::string>& args, bool asNobody) : arguments(args) {
  int inPipe[2], outPipe[2];
  if (::pipe(inPipe) != 0 || ::pipe(outPipe) != 0) throw std::runtime_error("pipe failed");
  std::string program = programToRun(KARTUVO_BINARY);
  if (asNobody) program = programCopies().copyOf(program);
  std::vector<std::string> storage;
  std::vector<char*> argv = argumentVector(program, args, storage);
  pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(inPipe[0], 0);
    ::dup2(outPipe[1], 1);
    // The child must not keep inPipe[1]: holding the write end of its own input, it would never
    // see that input end when the test closes it.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]}) ::close(fd);
    if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
    ::unsetenv("NO_COLOR");
    ::unsetenv("KARTUVO_FAULTS");
    ::setenv("LANG", "C.UTF-8", 1);
    noSoftwareDatabase();
    wineEnvironment(program);
    if (asNobody && !becomeNobody()) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  input = inPipe[1];
  output = outPipe[0];
  // The test's writes must not die of a run that ended early.
  ::signal(SIGPIPE, SIG_IGN);
}

// After finish the pid and both descriptors are -1 and nothing is left to do here; a test that
// stops early leaves no process behind.
HeldRun::~HeldRun() {
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  if (input >= 0) ::close(input);
  if (output >= 0) ::close(output);
}

// Searches everything read since the start, so text that arrived before the call counts at once,
// and waiting twice for the same text does not wait for a second occurrence.
bool HeldRun::waitFor(const std::string& text, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watch{output, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides.
    if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(output, buffer, sizeof buffer);
    if (n <= 0) return out.find(text) != std::string::npos;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// A write may take only part of the bytes, hence the loop. If the program has gone, the write
// fails and the rest is dropped without an error; the test learns of it from the output or the
// status.
void HeldRun::send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(input, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

RunResult HeldRun::finish(int timeoutMs) {
  // Closing the pipe is the end of input for the program, which lets one that reads to the end
  // stop by itself.
  if (input >= 0) ::close(input);
  input = -1;
  RunResult result;
  std::string none;
  Deadline deadline = deadlineIn(timeoutMs);
  // Appends to what waitFor has collected, so the result holds the output of the whole run.
  readBoth(output, -1, out, none, pid, deadline, result.timedOut);
  ::close(output);
  output = -1;
  result.status = waitBounded(pid, deadline, result.timedOut);
  // The process has been waited for and its number may be given to another, so the destructor must
  // not signal it.
  pid = -1;
  result.out = out;
  if (result.timedOut) reportKilled(arguments, timeoutMs);
  return result;
}

PtySession::PtySession(const TempDir& dir, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env)
    : PtySession(dir, args, PtyOptions{25, 80, env, ""}) {}

PtySession::PtySession(const TempDir& dir, const std::vector<std::string>& args, const PtyOptions& options) {
  // Only marks the test as failed and goes on, whereas a console case without the loader has
  // nothing to run and throws.
  if (!wineLoader().empty() && !options.windowsConsole)
    ADD_FAILURE() << "a case at a terminal of the POSIX build does not belong to the cases under Wine";
  if (options.windowsConsole && wineLoader().empty())
    throw std::runtime_error("a Windows console case needs KARTUVO_TEST_WINE");
  winsize size{static_cast<unsigned short>(options.rows), static_cast<unsigned short>(options.columns), 0, 0};
  const std::map<std::string, std::string>& env = options.env;
  std::string program = options.faulty           ? KARTUVO_FAULTY_BINARY
                        : options.windowsConsole ? wineLoader()
                                                 : KARTUVO_BINARY;
  std::vector<std::string> storage;
  std::vector<char*> argv = argumentVector(program, args, storage);
  // The child gets the terminal as its standard input, output and error, with the size already set
  // when it starts. Both outputs therefore arrive mixed on `master`.
  pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    // Takes only standard output away from the terminal; input and error stay on it.
    if (!options.outputFile.empty()) {
      int out = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) ::_exit(124);
      ::dup2(out, 1);
      ::close(out);
    }
    if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
    ::unsetenv("NO_COLOR");
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("TERM", "xterm", 1);
    terminalSignalsAtTheirDefaults();
    noSoftwareDatabase();
    applyEnvironment(env);
    wineEnvironment(program);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
}

PtySession::~PtySession() {
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  if (master >= 0) ::close(master);
}

// The kernel sends SIGWINCH to the terminal's foreground processes when the size really changes.
void PtySession::resize(int rows, int columns) {
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ::ioctl(master, TIOCSWINSZ, &size);
}

// The bytes pass through the terminal as typed keys do: unless the program has switched it off,
// byte 3 raises SIGINT instead of being read.
void PtySession::send(const std::string& keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = ::write(master, keys.data() + done, keys.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

bool PtySession::waitFor(const std::string& text, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (screen.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watch{master, POLLIN, 0};
    if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(master, buffer, sizeof buffer);
    // Once the program's side is closed, Linux reports an error here rather than an end of file;
    // both end the wait.
    if (n <= 0) return screen.find(text) != std::string::npos;
    screen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Keeps reading while it waits, because a program whose output nobody takes would block on the
// full terminal and never exit. On a timeout it returns -1 and leaves the program running; the
// destructor then kills it.
int PtySession::waitExit(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pollfd watch{master, POLLIN, 0};
    if (::poll(&watch, 1, 20) > 0) {
      char buffer[4096];
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) screen.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // Drain what is left on the master side.
      for (;;) {
        pollfd rest{master, POLLIN, 0};
        // Output can still be under way after the exit, so reading goes on until the terminal is
        // silent for 50 ms or closed.
        if (::poll(&rest, 1, 50) <= 0) break;
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        screen.append(buffer, static_cast<std::size_t>(n));
      }
      pid = -1;
      return decodeStatus(status);
    }
    if (std::chrono::steady_clock::now() > deadline) return -1;
  }
}

// Gives the settings as one string, so that a test can compare those before and after a run; it is
// empty when they cannot be read.
std::string PtySession::terminalSettings() const {
  termios settings;
  if (::tcgetattr(master, &settings) != 0) return "";
  // Only the fields a program changes for raw mode.
  std::ostringstream text;
  text << settings.c_iflag << ' ' << settings.c_oflag << ' ' << settings.c_lflag << ' '
       << static_cast<int>(settings.c_cc[VMIN]) << ' ' << static_cast<int>(settings.c_cc[VTIME]);
  return text.str();
}

std::string closingBanner() {
  return crlf("\n\n\nKartuvo 1.4.b.   (11/12/2000)\n"
              "MSX cartridge ROM catalogue keeper\n"
              "Free software under the MIT licence\n"
              "Kartuvo developers\n\n");
}

std::string closingSummary(const std::string& countLine) { return closingBanner() + crlf(countLine + "\n"); }

std::string fatalReport(const std::string& text, const std::string& site) {
  return "\r\n" + text + " in module KARTUVO  at address " + site + "\r\n";
}

std::string diagnosticLine(const std::string& subject, const std::string& detail) {
  return "kartuvo: " + subject + ": " + detail + "\n";
}

std::string startCatalogueLine() {
  return "kartuvo: this folder is not a Kartuvo catalogue yet; start one with: kartuvo -ENGLISH (or -SPANISH)\n";
}

// One record is 112 bytes: 64 computed from the number and 48 of name. Number 1 starts with 37,
// 48, 59 and so on, cut to a byte. As 37 is odd, the first byte differs for any 256 numbers in a
// row, after which the pattern repeats.
std::string recordBytes(int number, const std::string& field) {
  std::string bytes;
  for (int j = 0; j < 64; ++j) bytes += static_cast<char>((number * 37 + j * 11) & 0xFF);
  return bytes + nameField(field);
}

// Cuts a longer name to 48 bytes and pads a shorter one with blanks, so the record length holds
// for every name.
std::string nameField(const std::string& name) {
  std::string field = name.substr(0, 48);
  field.resize(48, ' ');
  return field;
}

std::string databaseBytes(const std::vector<std::string>& fields) {
  std::string bytes;
  // Records are numbered from 1, so the first field goes with recordBytes(1, ...).
  for (std::size_t i = 0; i < fields.size(); ++i) bytes += recordBytes(static_cast<int>(i) + 1, fields[i]);
  return bytes;
}

std::int64_t localMoment(int year, int month, int day, int hour, int minute) {
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // -1 leaves it to mktime to find out whether summer time applies at that moment.
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}

// Sets the access time to the same moment. For a link it is the link's own time that changes, not
// that of its target.
bool setModified(const std::string& path, std::int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string lf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops a carriage return only when a line feed follows directly; "a\r\r\n" becomes "a\r\n",
    // and a lone one is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Expects bare line feeds: text that already has "\r\n" would come out with "\r\r\n".
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// Takes the size explicitly, so zero bytes inside the data do not end the string.
std::string bytes(const char* data, std::size_t size) { return std::string(data, size); }

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes a field of hex digits stands for; false when it is not `size` bytes of hex.
bool unhex(const std::string& field, std::size_t size, std::string& out) {
  if (field.size() != size * 2) return false;
  out.clear();
  for (std::size_t i = 0; i < field.size(); i += 2) {
    int high = hexDigit(field[i]), low = hexDigit(field[i + 1]);
    if (high < 0 || low < 0) return false;
    // "4b" gives 4 * 16 + 11 = 75. On a bad digit further on, `out` is left partly filled, so
    // callers use it only after true.
    out += static_cast<char>(high * 16 + low);
  }
  return true;
}

}  // namespace

std::string sha1Hex(const std::string& bytes) {
  std::string line = hashFileLine(bytes, "", "");
  // The SHA-1 is the first field of the line, 20 bytes as 40 digits.
  return line.substr(0, 40);
}

// Maps each 112-byte record of the database that a hash line describes to that line's SHA-1, in
// hex as written there. Records without a line are simply absent.
std::map<std::string, std::string> heldHashes(const std::string& database, const std::string& hashes) {
  std::set<std::string> records;
  // A partial record at the end is left out.
  for (std::size_t at = 0; at + 112 <= database.size(); at += 112) records.insert(database.substr(at, 112));
  std::map<std::string, std::string> held;
  std::size_t start = 0;
  // Only lines closed by a line feed are looked at; an unfinished last line is ignored.
  for (std::size_t lf = hashes.find('\n'); lf != std::string::npos; start = lf + 1, lf = hashes.find('\n', start)) {
    std::string line = hashes.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    std::string sha1, signature, name;
    // The positions are those hashFileLine writes: SHA-1 first, signature fourth, name fifth.
    // Lines that do not fit are passed over, and the second and third fields are not checked.
    if (fields.size() < 5 || !unhex(fields[0], 20, sha1) || !unhex(fields[3], 64, signature) ||
        !unhex(fields[4], 48, name))
      continue;
    std::string key = signature + name;
    // If several lines describe the same record, the last one wins.
    if (records.count(key) != 0) held[key] = fields[0];
  }
  return held;
}

std::string hashFileLine(const std::string& image, const std::string& signature, const std::string& field) {
  auto hex = [](const void* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
      unsigned byte = static_cast<const unsigned char*>(data)[i];
      // High half first: byte 75 is 4 * 16 + 11 and gives "4b".
      text += digits[byte >> 4];
      text += digits[byte & 15];
    }
    return text;
  };
  // libgcrypt wants this call before its other functions; the static variable makes it happen
  // once.
  static const bool ready = gcry_check_version(nullptr) != nullptr;
  (void)ready;
  unsigned char sha1[20];
  gcry_md_hash_buffer(GCRY_MD_SHA1, sha1, image.data(), image.size());
  uLong sum = ::crc32(0L, reinterpret_cast<const Bytef*>(image.data()), static_cast<uInt>(image.size()));
  // The highest byte goes first, so that the hex digits read as the number itself on any machine.
  unsigned char crc[4] = {static_cast<unsigned char>(sum >> 24), static_cast<unsigned char>(sum >> 16),
                          static_cast<unsigned char>(sum >> 8), static_cast<unsigned char>(sum)};
  return hex(sha1, sizeof sha1) + "\t" + hex(crc, 4) + "\t" + std::to_string(image.size()) + "\t" +
         hex(signature.data(), signature.size()) + "\t" + hex(field.data(), field.size()) + "\r\n";
}

}  // namespace kartuvo::testing
