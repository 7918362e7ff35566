#include "name_editor.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "rom_database.h"
#include "console.h"
#include "line_input.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace editor_sites;  // the location codes, sites.def

constexpr const char* kQuitWord = "!q";
constexpr const char* kPrompt = "> ";

constexpr MessagePair kCountLabel{"ROMS en la base de datos:", "ROMS on database:"};
constexpr MessagePair kSearchInstruction{
    "Introduce el nombre a editar de la ROM   ( !q para salir )",
    "Input ROM's name to edit   ( !q to exit )"};
constexpr MessagePair kSearching{"Buscando ", "Searching "};
constexpr MessagePair kRenameRequest{"Teclea un nuevo nombre para la ROM ", "Type a new ROM name for "};
constexpr MessagePair kRenameHint{"o presiona ENTER para continuar sin renombrar la ROM",
                                  "or press ENTER to continue without rename ROM"};
constexpr MessagePair kDuplicateFirst{"Ya existe una ROM con ese nombre en la base de datos",
                                      "This ROM name alredy exist on database"};
constexpr MessagePair kDuplicateSecond{"Dale otro nombre por favor",
                                       "Please enter another name for this ROM"};
constexpr MessagePair kDone{"Terminado", "Done"};

// The name fields of the whole database, as the file holds them, with a count
// of the records under each same-name key, so that the duplicate test of a
// new name is one look-up instead of a walk over every record.
struct NameBook {
  std::vector<NameField> fields;
  std::unordered_map<std::string, std::uint32_t> uses;

  void take(const std::vector<DatabaseRecord>& records, std::size_t count) {
    fields.reserve(count);
    for (const DatabaseRecord& record : records) fields.push_back(record.name);
    // Records the file no longer holds read as zero bytes.
    fields.resize(count, NameField{});
    uses.reserve(fields.size());
    for (const NameField& field : fields) ++uses[sameNameKey(field)];
  }

  // Whether a record other than `index` already has this name.
  bool heldByAnother(const NameField& name, std::size_t index) const {
    std::string key = sameNameKey(name);
    auto found = uses.find(key);
    std::uint32_t others = found == uses.end() ? 0 : found->second;
    if (others > 0 && sameNameKey(fields[index]) == key) --others;
    return others > 0;
  }

  void rename(std::size_t index, const NameField& name) {
    auto old = uses.find(sameNameKey(fields[index]));
    if (--old->second == 0) uses.erase(old);
    fields[index] = name;
    ++uses[sameNameKey(name)];
  }
};

// The search text, typed at the search prompt; empty when the user left with
// the exit word.
bool askSearchText(const RunState& run, std::string& typed) {
  Console& screen = console();
  for (;;) {
    screen.printLine("");
    screen.printLine(pick(run, kSearchInstruction));
    typed = promptLine(kPrompt, false);
    if (typed.empty() || typed.size() > kNameSize) continue;
    return typed != kQuitWord;
  }
}

// The search text occurs in the candidate as a run of consecutive bytes; an
// empty search text occurs in every candidate.
bool holdsSearchText(const std::string& candidate, const std::string& search) {
  return candidate.find(search) != std::string::npos;
}

// The rename dialogue of one record. Returns false when the user asked to
// end the walk with the exit word.
bool renameDialogue(const RunState& run, const RomDatabase& db, NameBook& book, std::size_t index,
                    const std::string& currentName) {
  Console& screen = console();
  for (;;) {
    screen.printLine("");
    screen.printText(pick(run, kRenameRequest));
    screen.setColour(kHighlightColour);
    screen.printText(currentName);
    screen.setColour(kNormalColour);
    screen.printLine(pick(run, kRenameHint));
    TypedNameAnswer answer = judgeTypedName(forbiddenCharacters(), promptLine(kPrompt, false));
    switch (answer.verdict) {
      case TypedNameVerdict::Quit:
        return false;
      case TypedNameVerdict::TooLong:
        continue;
      case TypedNameVerdict::Empty:
        return true;
      case TypedNameVerdict::Name:
        break;
    }
    // The record itself is left out of the test, so that a name can be given
    // another letter case or be typed again unchanged.
    if (book.heldByAnother(answer.field, index)) {
      screen.printLine(pick(run, kDuplicateFirst));
      screen.printLine(pick(run, kDuplicateSecond));
      screen.printLine("");
      continue;
    }
    // Straight to the file: a run stopped later keeps this rename.
    writeNameFieldAt(db, namePosition(index + 1), answer.field, kSiteWriteName);
    book.rename(index, answer.field);
    return true;
  }
}

}  // namespace

void runNameEditor(const RunState& run) {
  Console& screen = console();
  // The count is taken once; the walk and every duplicate test use it.
  RomDatabase db;
  open(db, kDatabasePath, kSiteCountOpen);
  std::uint64_t count = recordCount(db, kSiteCount);
  close(db, kSiteCountClose);
  screen.printText(pick(run, kCountLabel));
  screen.printNumber(count);
  screen.endLine();

  std::string typed;
  if (!askSearchText(run, typed)) return;
  std::string search = toMatchingForm(typed);

  screen.printLine("");
  screen.printText(pick(run, kSearching));
  open(db, kDatabasePath, kSiteWalkOpen);
  NameBook book;
  book.take(readAllRecords(db, kSiteWalkRead), count);
  for (std::size_t index = 0; index < count; ++index) {
    screen.printText(".");
    // Records before this one may have been renamed, but never this one yet,
    // so the book holds what the file holds here.
    std::string currentName = trimNameField(book.fields[index]);
    if (!holdsSearchText(toMatchingForm(currentName), search)) continue;
    bool goOn = renameDialogue(run, db, book, index, currentName);
    screen.printLine("");
    screen.printText(pick(run, kSearching));
    if (!goOn) break;
  }
  close(db, kSiteWalkClose);
  screen.printLine("");
  screen.printLine("");
  screen.printLine(pick(run, kDone));
}

}  // namespace kartuvo
