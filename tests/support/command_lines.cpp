// DOS command lines parsed into the interpreter's commands (command_lines.h).
#include "support/command_lines.h"

#include <string_view>
#include <vector>

#include "ascii.h"
#include "cp437.h"
#include "failure.h"
#include "file_work.h"
#include "files.h"
#include "sites.h"

namespace kartuvo::testing {

namespace {

using namespace interpreter_sites;  // the location codes, sites.def

// The bound is inclusive: a line of exactly 124 bytes is still parsed, one of 125 is refused.
constexpr std::size_t kLongestCommandLine = 124;
constexpr const char* kInboxPattern = "inbox\\*.rom";

// `text` holds a quoted word without its quotes, so `quoted` is what still tells "copy" in quotes,
// which can only be a file name, from the bare command word.
struct Word {
  std::string text;
  bool quoted = false;
  bool redirection = false;  // the ">" that sends the listing to a file
};

[[noreturn]] void failCommand(const std::string& commandLine, Site site, const char* detail) {
  failRun(ErrorNumber::IllegalFunctionCall, site, {"command line \"" + cp437ToUtf8(commandLine) + "\"", detail});
}

// Words are separated by blanks. A word in double quotes runs to the next
// quote and is taken literally; an unquoted word may hold none of the signs
// that an interpreter would read as a redirection, a pipe, a command
// separator or a quote. A ">" that starts a word is the redirection of the
// listing. False for a line that breaks these rules.
bool splitWords(const std::string& line, std::vector<Word>& words) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    Word word;
    // Only the sign itself is consumed, so `>system\temp.txt` and `> system\temp.txt` both give
    // two words: the redirection, then the path.
    if (line[i] == '>') {
      word.text = ">";
      word.redirection = true;
      ++i;
    } else if (line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      // Two quotes side by side give an empty word here; it counts as a word, and isPath refuses
      // it later.
      word.text = line.substr(i + 1, close - i - 1);
      word.quoted = true;
      i = close + 1;
      // A closing quote must end its word. Without this test `"a"b` would silently become two
      // words.
      if (i < line.size() && line[i] != ' ') return false;
    } else {
      while (i < line.size() && line[i] != ' ') {
        char ch = line[i];
        // This also refuses a ">" inside a word: `inbox\*.rom>list` fails, because the redirection
        // has to start a word of its own.
        if (ch == '"' || ch == '<' || ch == '>' || ch == '|' || ch == '&') return false;
        word.text += ch;
        ++i;
      }
    }
    words.push_back(std::move(word));
  }
  return true;
}

// Quoting turns a word into a literal name, so a quoted switch or command name does not match,
// whatever its text.
bool isKeyword(const Word& word, std::string_view keyword) {
  return !word.quoted && !word.redirection && equalIgnoringCase(word.text, keyword);
}

bool isPath(const Word& word) { return !word.redirection && !word.text.empty(); }

InterpreterCommand parseCopy(const std::string& line, const std::vector<Word>& words) {
  if (words.size() != 3 || !isPath(words[1]) || !isPath(words[2]))
    failCommand(line, kSiteBadCopy, "copy takes a file and the name of its copy");
  return CopyCommand{words[1].text, words[2].text};
}

InterpreterCommand parseDir(const std::string& line, const std::vector<Word>& words) {
  // `dir inbox\*.rom >system\temp.txt` makes four words: dir, the pattern, ">" and the path. The
  // count is tested first, so the indexes that follow are in range. The pattern is compared as
  // plain text and may be quoted, which is why isKeyword is not used for it.
  if (words.size() != 4 || words[1].redirection || !equalIgnoringCase(words[1].text, kInboxPattern) ||
      !words[2].redirection || !isPath(words[3]))
    failCommand(line, kSiteBadDir, "dir takes inbox\\*.rom, > and the listing file");
  return ListingCommand{words[3].text};
}

InterpreterCommand parseAttrib(const std::string& line, const std::vector<Word>& words) {
  // The two switches may come in either order, but each must appear once: `-h -h` is refused.
  bool switchesRight = words.size() == 4 && ((isKeyword(words[1], "-h") && isKeyword(words[2], "-r")) ||
                                             (isKeyword(words[1], "-r") && isKeyword(words[2], "-h")));
  if (!switchesRight || words[3].redirection || !equalIgnoringCase(words[3].text, kInboxPattern))
    failCommand(line, kSiteBadAttrib, "attrib takes -h -r inbox\\*.rom");
  // Nothing from the line is handed on, since one pattern is the only one accepted.
  return AttribCommand{};
}

InterpreterCommand parseMove(const std::string& line, const std::vector<Word>& words) {
  if (words.size() != 4 || !isKeyword(words[1], "/y") || !isPath(words[2]) || !isPath(words[3]))
    failCommand(line, kSiteBadMove, "MOVE takes /Y, a file and its new name");
  return MoveCommand{words[2].text, words[3].text};
}

// A path that hostPath turns down ends the run just like a malformed line. An error number from
// the copy itself is returned in the outcome instead, so the caller can go on.
CommandOutcome runCopy(const CopyCommand& copy, const std::string& line) {
  std::string from, to;
  if (!hostPath(copy.from, from) || !hostPath(copy.to, to))
    failCommand(line, kSiteBadCopy, "copy takes a file and the name of its copy");
  int error = copyFileReplacing(from, to);
  if (error == 0) return {};
  return {CommandResult::SystemError, error, {}};
}

}  // namespace

InterpreterCommand parseCommandLine(const std::string& commandLine) {
  if (commandLine.size() > kLongestCommandLine)
    failCommand(commandLine, kSiteTooLong, "longer than 124 bytes");
  std::vector<Word> words;
  if (!splitWords(commandLine, words))
    failCommand(commandLine, kSiteBadWords, "a quote, <, >, | or & out of its place");
  constexpr const char* kUnknown = "not one of the commands copy, dir, attrib and MOVE";
  // An empty line, or one of blanks alone, gives no words and must stop here, before words[0] is
  // read.
  if (words.empty()) failCommand(commandLine, kSiteUnknownCommand, kUnknown);
  const Word& command = words[0];
  if (isKeyword(command, "copy")) return parseCopy(commandLine, words);
  if (isKeyword(command, "dir")) return parseDir(commandLine, words);
  if (isKeyword(command, "attrib")) return parseAttrib(commandLine, words);
  if (isKeyword(command, "move")) return parseMove(commandLine, words);
  // failCommand does not return, so this path needs no return value.
  failCommand(commandLine, kSiteUnknownCommand, kUnknown);
}

CommandOutcome runCommandLine(const std::string& commandLine, ShortNameTable& shortNames) {
  // Parsing comes first and ends the run on a bad line, so nothing is carried out for a line that
  // is refused.
  InterpreterCommand command = parseCommandLine(commandLine);
  if (const auto* copy = std::get_if<CopyCommand>(&command)) return runCopy(*copy, commandLine);
  if (const auto* listing = std::get_if<ListingCommand>(&command)) return runCommand(*listing, shortNames);
  if (const auto* move = std::get_if<MoveCommand>(&command)) return runCommand(*move, shortNames);
  // The other three alternatives have been ruled out above, so the variant holds an AttribCommand
  // here.
  return runCommand(std::get<AttribCommand>(command));
}

// Returns 0 or the error number of the first step that failed. The check, the new file and the
// final placing work on `target`, the result of followLinks, and not on `to` itself.
int copyFileReplacing(const std::string& from, const std::string& to) {
  using namespace platform;
  FileHandle source;
  if (int error = openForReading(from, source)) return error;
  std::string target = followLinks(to);
  // This stands before the new file is opened, so a refused target leaves no new file to deal
  // with.
  if (int error = refuseUnwritable(target)) return error;
  NewFile copy;
  if (int error = openNewFileBeside(target, copy)) return error;
  if (int error = copyBytes(source, copy.handle)) return error;
  // Reached only when copyBytes has reported success, so a copy that broke off is not put in the
  // target's place.
  return placeNewFile(copy);
}

}  // namespace kartuvo::testing
