#include "name_editor.h"

#include <cstdint>
#include <string>
#include <cstring>
#include <string_view>
#include <vector>

#include "filed_image.h"
#include "hash_file.h"
#include "record_index.h"
#include "rom_database.h"
#include "command_interpreter.h"
#include "console.h"
#include "line_input.h"
#include "notice.h"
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
  SignatureBytes signature(std::size_t index) const {
    SignatureBytes bytes;
    std::memcpy(bytes.data(), records.data() + index * kRecordSize, kSignatureSize);
    return bytes;
  }

  void take(std::vector<unsigned char> bytes, std::size_t count) {
    records = std::move(bytes);
    // Records the file no longer holds read as zero bytes.
    records.resize(count * kRecordSize, 0);
    prepareIndex(byName, count);
    auto hash = [this](std::uint32_t n) { return hashOf(n); };
    for (std::size_t n = 1; n <= count; ++n) addRecord(byName, static_cast<std::uint32_t>(n), hash);
  }

  // The number of a record other than `index` that already has this name,
  // 0 when none has.
  std::uint32_t heldByAnother(const NameField& name, std::size_t index) const {
    return findRecord(byName, sameNameHash(name.data()), [&](std::uint32_t n) {
      return n != index + 1 && sameNameFields(field(n - 1), name.data());
    });
  }

  // The record holds no line of its own when an earlier record has both its
  // signature and its name field: a line belongs to the first of them.
  bool isTwin(std::size_t index) const {
    const unsigned char* own = records.data() + index * kRecordSize;
    for (std::size_t k = 0; k < index; ++k) {
      if (std::memcmp(records.data() + k * kRecordSize, own, kRecordSize) == 0) return true;
    }
    return false;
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
  Console& screen = run.console;
  for (;;) {
    screen.printLine("");
    screen.printLine(pick(run, kSearchInstruction));
    typed = promptLine(run.console, kPrompt, false);
    if (typed.size() > kNameSize) tellWhy(run.console, tooLongReason("a search text", typed));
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

void printDuplicateLines(const RunState& run) {
  Console& screen = run.console;
  screen.printLine(pick(run, kDuplicateFirst));
  screen.printLine(pick(run, kDuplicateSecond));
  screen.printLine("");
}

// The rename of a record that the dialogue settled: its name typed anew,
// its signature, its line (if it has one) and its image filed in know/.
struct RecordRename {
  std::size_t index;
  SignatureBytes signature;
  NameField oldField, newField;
  const HashLine* line;
  FiledImageRename filed;
  bool twin;  // an earlier record has its signature and name field: no line is its
};

// The line under the new name first, then the image, then the name, then
// the old name's line goes: wherever a run is stopped, the record has its
// line and no other's, and a rename stopped between the image and the name
// is found again by the next run (filed_image.h). An image that cannot be
// renamed leaves the record its name, and `filesNotRenamed` counts it.
void carryOutRename(const RunState& run, const RomDatabase& db, NameBook& book, HashFile& hashes,
                    RecordRename& rename, const std::string& currentName, unsigned& filesNotRenamed) {
  Console& screen = run.console;
  // A record without a line whose image is filed learns it first.
  if (rename.line == nullptr && !rename.twin && (rename.filed.oldFiled || rename.filed.newIsOwn)) {
    const platform::ImageHash& learned = rename.filed.oldFiled ? rename.filed.oldHash : rename.filed.newHash;
    (void)appendHashLine(hashes, HashLine{learned, rename.signature, rename.oldField});
    rename.line = findHashLine(hashes.table, rename.signature, rename.oldField);
  }
  AppendedHashLine moved{};
  bool appended = false;
  if (rename.line != nullptr) {
    moved = appendHashLine(hashes, HashLine{rename.line->hash, rename.signature, rename.newField});
    appended = true;
  } else if (eraseHashLine(hashes.table, rename.signature, rename.newField)) {
    // A line of the new name without its record, left by a stopped run,
    // is not this record's.
    rewriteHashFile(hashes);
  }
  if (rename.filed.move) {
    CommandOutcome outcome = runCommand(MoveCommand{rename.filed.from, rename.filed.to}, ShortNameTable{});
    if (outcome.result != CommandResult::Done) {
      if (appended) takeBackHashLine(hashes, moved);
      ++filesNotRenamed;
      std::string why = outcome.result == CommandResult::DifferentTargetExists
                            ? rename.filed.shownTo + " already exists"
                            : systemErrorText(outcome.error);
      tellWhy(screen, rename.filed.shownFrom + " cannot be renamed to " + rename.filed.shownTo + ": " + why + "; " +
              quotedName(currentName) + " keeps its name");
      return;
    }
    screen.printFileSystemText(outcome.movedLine);
    screen.endLine();
  }
  // Straight to the file: a run stopped later keeps this rename.
  writeNameFieldAt(db, namePosition(rename.index + 1), rename.newField, kSiteWriteName);
  book.rename(rename.index, rename.newField);
  if (appended && eraseHashLine(hashes.table, rename.signature, rename.oldField)) rewriteHashFile(hashes);
}

// The rename dialogue of one record. Returns false when the user asked to
// end the walk with the exit word. An image of the record that is filed in
// know/ is renamed with it, first: when that cannot be done, the record
// keeps its name and `filesNotRenamed` counts it.
bool renameDialogue(const RunState& run, const RomDatabase& db, NameBook& book, HashFile& hashes,
                    std::size_t index, const std::string& currentName, unsigned& filesNotRenamed) {
  Console& screen = run.console;
  for (;;) {
    screen.printLine("");
    screen.printText(pick(run, kRenameRequest));
    screen.setColour(kHighlightColour);
    screen.printText(currentName);
    screen.setColour(kNormalColour);
    screen.printLine(pick(run, kRenameHint));
    std::string typed = promptLine(run.console, kPrompt, false);
    TypedNameAnswer answer = judgeTypedName(forbiddenCharacters(), typed);
    switch (answer.verdict) {
      case TypedNameVerdict::Quit:
        return false;
      case TypedNameVerdict::TooLong:
        tellWhy(run.console, tooLongReason("a name", typed));
        continue;
      case TypedNameVerdict::Empty:
        return true;
      case TypedNameVerdict::Name:
        break;
    }
    // The record itself is left out of the test, so that a name can be given
    // another letter case or be typed again unchanged.
    if (std::uint32_t holder = book.heldByAnother(answer.field, index)) {
      printDuplicateLines(run);
      tellWhy(run.console, takenReason(trimBlanks(std::string_view(book.field(holder - 1), kNameSize))));
      continue;
    }
    std::string newName = trimNameField(answer.field);
    SignatureBytes signature = book.signature(index);
    NameField oldField;
    std::memcpy(oldField.data(), book.field(index), kNameSize);
    // The name typed again as it is changes nothing, in know/ or in the lines.
    if (answer.field == oldField) return true;
    bool twin = book.isTwin(index);
    const HashLine* line = twin ? nullptr : findHashLine(hashes.table, signature, oldField);
    FiledImageRename filed =
        planFiledImageRename(signature, line != nullptr ? &line->hash : nullptr, currentName, newName);
    if (filed.taken) {
      // A file in know/ under the new name is another image: the name is
      // taken as if a record held it, and nothing is written.
      printDuplicateLines(run);
      tellWhy(run.console, quotedName(newName) + " is taken: " + filed.shownTo + " already exists");
      continue;
    }
    RecordRename rename{index, signature, oldField, answer.field, line, filed, twin};
    carryOutRename(run, db, book, hashes, rename, currentName, filesNotRenamed);
    return true;
  }
}

}  // namespace

unsigned runNameEditor(const RunState& run) {
  Console& screen = run.console;
  // The count is taken once; the walk and every duplicate test use it.
  RomDatabase db;
  open(db, kDatabasePath, kSiteCountOpen);
  std::uint64_t count = recordCount(db, kSiteCount);
  close(db, kSiteCountClose);
  screen.printText(pick(run, kCountLabel));
  screen.printNumber(count);
  screen.endLine();
  // A database that cannot take a new name says so before anything is
  // asked, with the report its first write would give. Without a record
  // there is nothing to rename, so nothing to refuse.
  if (count > 0 && db.access == platform::Access::ReadOnly) failRunRefused(db, kSiteWriteName);
  HashFile hashes{run.console};
  refuseHashFileThroughLink(hashes);
  loadHashFile(hashes);
  if (count > 0) prepareHashFileForAppending(hashes);

  unsigned filesNotRenamed = 0;
  std::string typed;
  if (!askSearchText(run, typed)) return filesNotRenamed;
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
    bool goOn = renameDialogue(run, db, book, hashes, index, currentName, filesNotRenamed);
    screen.printLine("");
    screen.printText(pick(run, kSearching));
    if (!goOn) break;
  }
  close(db, kSiteWalkClose);
  syncHashFile(hashes);
  closeHashFile(hashes);
  screen.printLine("");
  screen.printLine("");
  screen.printLine(pick(run, kDone));
  return filesNotRenamed;
}

}  // namespace kartuvo
