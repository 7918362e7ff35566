/*
 * Turns the XML text of a software database into a table sorted by SHA-1. The reader calls
 * onStart, onText and onEnd, which share one Walk: its stack of open tags tells where the reading
 * stands, and text goes to the field that the innermost tag stands for. Dumps wait until their
 * software closes; finishSoftware then checks their hashes and copies the shared facts in. After
 * the reading, sortAndDropRepeats fills the table, and findSoftware relies on its order. Faults in
 * single dumps do not stop the reading but are gathered for the one text in `problem`.
 */
#include "software_database.h"

#include <algorithm>
#include <numeric>

#include "hex.h"
#include "xml_reader.h"

namespace kartuvo {
namespace {

// The elements the walk looks at, by where they stand; every other one is
// Other, and its text is not kept.
enum class Tag : std::uint8_t {
  Root, Software, Title, Company, Year, Country, Dump, Original, Rom, Megarom, Hash, Type, Remark, RemarkText, Other
};

// The parent decides what a name means: <remark> counts under a dump and under its rom or megarom,
// <title> only directly under a software. Nothing under Other is recognised, so a whole unknown
// subtree stays Other.
Tag tagOf(std::string_view name, Tag parent) {
  switch (parent) {
    case Tag::Root:
      if (name == "software") return Tag::Software;
      break;
    case Tag::Software:
      if (name == "title") return Tag::Title;
      if (name == "company") return Tag::Company;
      if (name == "year") return Tag::Year;
      if (name == "country") return Tag::Country;
      if (name == "dump") return Tag::Dump;
      break;
    case Tag::Dump:
      if (name == "original") return Tag::Original;
      if (name == "rom") return Tag::Rom;
      if (name == "megarom") return Tag::Megarom;
      if (name == "remark") return Tag::Remark;
      break;
    case Tag::Rom:
    case Tag::Megarom:
      if (name == "hash") return Tag::Hash;
      if (name == "type") return Tag::Type;
      if (name == "remark") return Tag::Remark;
      break;
    case Tag::Remark:
      if (name == "text") return Tag::RemarkText;
      break;
    default:
      break;
  }
  return Tag::Other;
}

// A dump as it is read; it gets its software's facts when the software
// ends, so that a <title> written after the dumps still counts.
struct PendingDump {
  SoftwareEntry entry;
  std::string hash;
  std::string originalValue;
  std::string originalText;
  std::uint64_t line = 0;
  bool remarkTextSeen = false;  // of several <text>s in a remark the first is taken
};

struct Problem {
  std::uint64_t line = 0;
  std::string what;
};

struct Walk {
  std::uint64_t line = 0;
  bool started = false;
  bool isDatabase = false;
  std::string rootName;
  std::vector<Tag> open;
  SoftwareEntry software;  // title, company, year and country of the open one
  std::vector<PendingDump> dumps;
  std::vector<SoftwareEntry> entries;  // in the file's order
  std::vector<std::uint64_t> lines;    // the line of each entry's dump
  std::vector<Problem> problems;
  // Points into `software` or the last of `dumps`, or is null to drop the text. A new dump may
  // move the vector's elements, so onStart and onEnd set it afresh each time.
  std::string* text = nullptr;  // where the text of the open element goes
};

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void trimInPlace(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && isXmlBlank(text[end - 1])) --end;
  std::size_t start = 0;
  while (start < end && isXmlBlank(text[start])) ++start;
  if (start != 0 || end != text.size()) text = text.substr(start, end - start);
}

// The dump cases need an element in `dumps`; tagOf gives these tags only below a Dump, whose start
// has added one.
std::string* textOf(Walk& walk, Tag tag) {
  switch (tag) {
    case Tag::Title: return &walk.software.title;
    case Tag::Company: return &walk.software.company;
    case Tag::Year: return &walk.software.year;
    case Tag::Country: return &walk.software.country;
    case Tag::Original: return &walk.dumps.back().originalText;
    case Tag::Hash: return &walk.dumps.back().hash;
    case Tag::Type: return &walk.dumps.back().entry.mapper;
    case Tag::Remark:
    case Tag::RemarkText: return &walk.dumps.back().entry.remark;
    default: return nullptr;
  }
}

// Runs when a software closes, or after the document broke off inside one. `entries` and `lines`
// grow together, so one index serves both. Clearing the dumps and facts at the end keeps them from
// carrying over to the next software.
void finishSoftware(Walk& walk) {
  trimInPlace(walk.software.title);
  trimInPlace(walk.software.company);
  trimInPlace(walk.software.year);
  trimInPlace(walk.software.country);
  for (PendingDump& dump : walk.dumps) {
    trimInPlace(dump.hash);
    if (dump.hash.empty()) {
      walk.problems.push_back({dump.line, "a dump without a SHA-1, passed over"});
      continue;
    }
    SoftwareEntry& entry = dump.entry;
    if (!parseSha1(dump.hash, entry.sha1)) {
      walk.problems.push_back({dump.line, "a dump whose SHA-1 is not 40 hex digits, passed over"});
      continue;
    }
    entry.title = walk.software.title;
    entry.company = walk.software.company;
    entry.year = walk.software.year;
    entry.country = walk.software.country;
    trimInPlace(entry.mapper);
    trimInPlace(entry.remark);
    trimInPlace(dump.originalText);
    entry.original = dump.originalValue == "true";
    // Either mark is enough: the value "false" with the text "Bad", or "[b" in the remark, as in
    // "[b]". A dump with the value "true" and such a remark is thus both original and bad.
    entry.bad = (dump.originalValue == "false" && dump.originalText == "Bad") ||
                entry.remark.find("[b") != std::string::npos;
    walk.entries.push_back(std::move(entry));
    walk.lines.push_back(dump.line);
  }
  walk.dumps.clear();
  walk.software = SoftwareEntry{};
}

void onStart(void* context, std::string_view name, const platform::XmlAttribute* attributes, std::size_t count) {
  Walk& walk = *static_cast<Walk*>(context);
  if (!walk.started) {
    walk.started = true;
    walk.rootName = name;
    walk.isDatabase = name == "softwaredb";
    // Under a root of another name every element becomes Other, so nothing is collected and no
    // callback reaches into the empty `dumps`.
    walk.open.push_back(walk.isDatabase ? Tag::Root : Tag::Other);
    walk.text = nullptr;
    return;
  }
  Tag tag = tagOf(name, walk.open.back());
  switch (tag) {
    case Tag::Dump:
      walk.dumps.emplace_back();
      walk.dumps.back().line = walk.line;
      break;
    case Tag::Original:
      for (std::size_t i = 0; i < count; ++i) {
        if (attributes[i].name == "value") walk.dumps.back().originalValue = attributes[i].value;
      }
      break;
    case Tag::RemarkText:
      // A further <text> is pushed as Other, so its text is dropped. The flag belongs to the dump,
      // so the first one counts across all its remarks.
      if (walk.dumps.back().remarkTextSeen) tag = Tag::Other;
      walk.dumps.back().remarkTextSeen = true;
      break;
    default:
      break;
  }
  walk.open.push_back(tag);
  walk.text = textOf(walk, tag);
}

void onEnd(void* context, std::string_view) {
  Walk& walk = *static_cast<Walk*>(context);
  Tag tag = walk.open.back();
  walk.open.pop_back();
  if (tag == Tag::Software) finishSoftware(walk);
  // Text after a child belongs to the parent again: blanks after a <text> join the remark and are
  // trimmed later. This must follow finishSoftware, which empties `dumps`.
  walk.text = walk.open.empty() ? nullptr : textOf(walk, walk.open.back());
}

void onText(void* context, std::string_view text) {
  Walk& walk = *static_cast<Walk*>(context);
  // Appended, since an element's text can arrive in pieces, with child elements between them.
  if (walk.text) walk.text->append(text);
}

std::string lineText(std::uint64_t line) { return "line " + std::to_string(line); }

std::string dumpsUsed(std::size_t count) {
  return count == 1 ? std::string("the 1 dump read before it is used")
                    : "the " + std::to_string(count) + " dumps read before it are used";
}

// The entries sorted by SHA-1, the first of each SHA-1 in the file kept.
void sortAndDropRepeats(Walk& walk, std::vector<SoftwareEntry>& out) {
  std::vector<std::size_t> order(walk.entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return walk.entries[a].sha1 < walk.entries[b].sha1; });
  out.reserve(order.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    SoftwareEntry& entry = walk.entries[order[i]];
    if (i > 0 && entry.sha1 == walk.entries[order[kept]].sha1) {
      walk.problems.push_back({walk.lines[order[i]], "SHA-1 " + sha1Hex(entry.sha1) + " again (first on " +
                                                         lineText(walk.lines[order[kept]]) + "), passed over"});
      continue;
    }
    kept = i;
    out.push_back(std::move(entry));
  }
}

std::string moreProblems(std::size_t count) {
  if (count == 0) return std::string();
  return count == 1 ? std::string(" (and 1 more problem)") : " (and " + std::to_string(count) + " more problems)";
}

}  // namespace

SoftwareDatabase parseSoftwareDatabase(std::string_view document) {
  Walk walk;
  platform::XmlEvents events;
  events.context = &walk;
  events.elementStart = onStart;
  events.elementEnd = onEnd;
  events.text = onText;
  events.line = &walk.line;
  platform::XmlOutcome outcome = platform::readXml(document, events);

  SoftwareDatabase database;
  if (walk.started && !walk.isDatabase) {
    database.problem = "not a software database (its first element is <" + walk.rootName + ">, not <softwaredb>)";
    return database;
  }
  // A document that breaks off in the middle of a software keeps the dumps
  // of it that were read whole.
  if (!outcome.wellFormed && std::find(walk.open.begin(), walk.open.end(), Tag::Software) != walk.open.end()) {
    // The dump still open is the last one and incomplete, so it goes before finishSoftware can
    // take it for a whole one.
    if (std::find(walk.open.begin(), walk.open.end(), Tag::Dump) != walk.open.end()) walk.dumps.pop_back();
    finishSoftware(walk);
  }
  sortAndDropRepeats(walk, database.entries);
  if (!outcome.wellFormed) {
    database.problem = "not well-formed XML at " + lineText(outcome.line) + " (" + outcome.problem + "); " +
                       dumpsUsed(database.entries.size()) + moreProblems(walk.problems.size());
    if (database.entries.empty()) {
      database.problem = "not well-formed XML at " + lineText(outcome.line) + " (" + outcome.problem + ")";
    }
  } else if (!walk.problems.empty()) {
    // Repeats are added after the other problems and in SHA-1 order, so the list need not be in
    // line order and the lowest line has to be searched for.
    auto first = std::min_element(walk.problems.begin(), walk.problems.end(),
                                  [](const Problem& a, const Problem& b) { return a.line < b.line; });
    database.problem = lineText(first->line) + ": " + first->what + moreProblems(walk.problems.size() - 1);
  }
  return database;
}

// lower_bound gives the first entry not below the key, which may be a higher one, hence the
// equality test. The pointer leads into `database` and holds only while its entries stay
// unchanged.
const SoftwareEntry* findSoftware(const SoftwareDatabase& database, const Sha1& sha1) {
  auto found = std::lower_bound(database.entries.begin(), database.entries.end(), sha1,
                                [](const SoftwareEntry& entry, const Sha1& key) { return entry.sha1 < key; });
  if (found == database.entries.end() || found->sha1 != sha1) return nullptr;
  return &*found;
}

bool parseSha1(std::string_view hex, Sha1& out) { return readHex(hex, out.data(), out.size()); }

std::string sha1Hex(const Sha1& sha1) {
  std::string hex;
  appendHex(hex, sha1.data(), sha1.size());
  return hex;
}

}  // namespace kartuvo
