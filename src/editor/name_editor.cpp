#include "name_editor.h"

#include <cstdint>
#include <string>
#include <cstring>
#include <string_view>
#include <vector>

#include "record_index.h"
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

// The name fields of the whole database in the records' bytes as the file
// holds them (read once, kept up to date by the renames), with an index of
// record numbers by same-name key over them, so that the duplicate test of
// a new name is one look-up instead of a walk over every record, and no
// name is copied.
struct NameBook {
  std::vector<unsigned char> records;  // 112 bytes a record
  RecordIndex byName;                  // every record, record number = index + 1

  char* field(std::size_t index) {
    return reinterpret_cast<char*>(records.data() + index * kRecordSize + kSignatureSize);
  }
  const char* field(std::size_t index) const {
    return reinterpret_cast<const char*>(records.data() + index * kRecordSize + kSignatureSize);
  }
  std::size_t hashOf(std::uint32_t n) const { return sameNameHash(field(n - 1)); }

  void take(std::vector<unsigned char> bytes, std::size_t count) {
    records = std::move(bytes);
    // Records the file no longer holds read as zero bytes.
    records.resize(count * kRecordSize, 0);
    prepareIndex(byName, count);
    auto hash = [this](std::uint32_t n) { return hashOf(n); };
    for (std::size_t n = 1; n <= count; ++n) addRecord(byName, static_cast<std::uint32_t>(n), hash);
  }

  // Whether a record other than `index` already has this name.
  bool heldByAnother(const NameField& name, std::size_t index) const {
    return findRecord(byName, sameNameHash(name.data()), [&](std::uint32_t n) {
             return n != index + 1 && sameNameFields(field(n - 1), name.data());
           }) != 0;
  }

  void rename(std::size_t index, const NameField& name) {
    auto hash = [this](std::uint32_t n) { return hashOf(n); };
    std::uint32_t n = static_cast<std::uint32_t>(index) + 1;
    removeRecord(byName, n, hashOf(n), hash);
    std::memcpy(field(index), name.data(), kNameSize);
    addRecord(byName, n, hash);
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

// The search text occurs in the matching form of the name field as a run of
// consecutive bytes; an empty search text occurs in every name. The matching
// form is made in place, no string per record.
bool holdsSearchText(std::string_view field, const std::string& search) {
  std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return search.empty();
  std::size_t last = field.find_last_not_of(' ');
  char matching[kNameSize];
  std::size_t size = 0;
  for (std::size_t i = first; i <= last; ++i) {
    char c = upperCaseAscii(field[i]);
    matching[size++] = c == ' ' || c == '~' ? '_' : c;
  }
  return std::string_view(matching, size).find(search) != std::string_view::npos;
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
  book.take(readAllRecordBytes(db, kSiteWalkRead), count);
  for (std::size_t index = 0; index < count; ++index) {
    screen.printText(".");
    // Records before this one may have been renamed, but never this one yet,
    // so the book holds what the file holds here.
    std::string_view field(book.field(index), kNameSize);
    if (!holdsSearchText(field, search)) continue;
    std::string currentName = trimBlanks(field);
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
