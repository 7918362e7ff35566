// -AUTO end to end: the images of inbox/ that the software database knows
// added under the names their titles give, without a prompt; --names FILE;
// --dry-run; and -RENAME afterwards filing them. Each test writes a small
// software database whose SHA-1s are those of its own images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inbox_support.h"
#include "support/e2e.h"

namespace kartuvo::testing {
namespace {

using Files = std::map<std::string, std::string>;

// One <dump> of a <software>: the image's SHA-1 and what else it says
// (<original>, <remark>), as openMSX's file writes them.
struct Dump {
  std::string image;
  std::string extra;
};
struct Software {
  std::string title;
  std::vector<Dump> dumps;
};

std::string softwareDatabaseXml(const std::vector<Software>& software) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<softwaredb timestamp=\"1\">\n";
  for (const Software& entry : software) {
    xml += "<software>\n  <title xml:lang=\"en\">" + entry.title +
           "</title>\n  <company>ASCII</company>\n  <year>1986</year>\n  <country>JP</country>\n";
    for (const Dump& dump : entry.dumps)
      xml += "  <dump>" + dump.extra + "<megarom><type>ASCII8</type><hash>" + sha1Hex(dump.image) +
             "</hash></megarom></dump>\n";
    xml += "</software>\n";
  }
  return xml + "</softwaredb>\n";
}

const std::string kOriginal = "<original value=\"true\">Original</original>";
const std::string kBad = "<original value=\"false\">Bad</original>";
std::string remark(const std::string& text) { return "<remark><text lang=\"en\">" + text + "</text></remark>"; }

// A catalogue folder with its software database beside it (outside the
// folder, so the folder's files are the catalogue's alone).
struct AutoCatalogue {
  TempDir dir;
  TempDir elsewhere;
  explicit AutoCatalogue(bool english, const std::vector<Software>& software) {
    dir.makeCatalogue(english);
    dir.makeFolder("inbox");
    elsewhere.write("softwaredb.xml", softwareDatabaseXml(software));
  }
  RunOptions options() const {
    RunOptions options = inboxOptions();
    options.env["KARTUVO_SOFTWAREDB"] = elsewhere.at("softwaredb.xml");
    return options;
  }
  RunResult run(const std::vector<std::string>& args) const { return runKartuvo(dir, args, options()); }
};

std::string autoCounts(bool english, unsigned named, unsigned left) {
  std::string n = " " + std::to_string(named) + " ", l = " " + std::to_string(left) + " ";
  if (english) return "\nJob done\n" + n + "named ROMS\n" + l + "ROMS left for -ADD\n";
  return "\nProceso terminado\n" + n + "ROMS nombradas\n" + l + "ROMS pendientes para -ADD\n";
}

std::string leftLine(bool english, const std::string& shown, const char* englishWhy, const char* spanishWhy) {
  return "ROM " + shown + (english ? englishWhy : spanishWhy) + "\n";
}
std::string notInDatabase(bool english, const std::string& shown) {
  return leftLine(english, shown, " is not in the software database; left for -ADD",
                  " no esta en la base de datos de software; queda para -ADD");
}
std::string badDump(bool english, const std::string& shown) {
  return leftLine(english, shown, " is a bad dump; left for -ADD", " es un volcado defectuoso; queda para -ADD");
}
std::string refusedLine(bool english, const std::string& shown) {
  return leftLine(english, shown, " got no name from the names file; left for -ADD",
                  " no ha recibido nombre del fichero de nombres; queda para -ADD");
}
std::string found(bool english, const std::string& stored) {
  return stored + (english ? " found ...\n" : " encontrada ...\n");
}

const std::string kDryRunLine = "kartuvo: dry run: nothing was written\n";

// The images of the first tests and what the database says of them.
struct Inbox {
  std::string a = imageBytes(16384, 11), b = imageBytes(16384, 12), c = imageBytes(16384, 13);
  std::string d = imageBytes(16384, 14), e = imageBytes(16384, 15), f = imageBytes(16384, 16);
  std::string g = imageBytes(16384, 17), h = imageBytes(16384, 18), i = imageBytes(16384, 19);
  std::string j = imageBytes(16384, 20), k = imageBytes(16384, 21), v = k;
  Inbox() { v[9000] = static_cast<char>(v[9000] ^ 0x20); }  // k's signature, other bytes
  std::vector<Software> software() const {
    return {{"Hydlide II (Shine of Darkness)", {{a, kBad}, {b, remark("Translated")}, {c, kOriginal}}},
            {"Se\xC3\xB1or \xE6\x97\xA5\xE6\x9C\xAC game", {{d, ""}}},
            {"Zanac: Ex, v1.2 + &quot;A&quot;/B", {{f, ""}}},
            {"The Castle of the Very Long Name That Never Ends Here", {{g, ""}}},
            {"Knightmare", {{h, remark("[b1]")}, {i, ""}, {j, ""}}},
            {"Old Game", {{k, ""}, {v, remark("Hack")}}}};
  }
  std::vector<std::pair<std::string, const std::string*>> files() const {
    return {{"a.rom", &a}, {"b.rom", &b}, {"c.rom", &c}, {"d.rom", &d}, {"e.rom", &e}, {"f.rom", &f},
            {"g.rom", &g}, {"h.rom", &h}, {"i.rom", &i}, {"j.rom", &j}, {"k.rom", &k}, {"v.rom", &v}};
  }
};

// What the database gives each image, in the order -AUTO names them: the
// original first, then the dumps without a remark in inbox/ order, then
// the rest. A title is cut to 48 bytes; a taken one gets a number (no
// remark) or its remark.
struct Named {
  const char* file;
  std::string stored;
  std::string shown;
};
std::vector<Named> expectedNames() {
  return {{"c.rom", "Hydlide_II~Shine_of_Darkness~", "Hydlide II (Shine of Darkness)"},
          {"d.rom", "Se\xA4or____game", "Se\xA4or    game"},
          {"f.rom", "Zanac__Ex__v1_2____A__B", "Zanac  Ex  v1 2    A  B"},
          {"g.rom", "The_Castle_of_the_Very_Long_Name_That_Never_Ends", "The Castle of the Very Long Name That Never Ends"},
          {"i.rom", "Knightmare", "Knightmare"},
          {"j.rom", "Knightmare_2", "Knightmare 2"},
          {"b.rom", "Hydlide_II~Shine_of_Darkness~~Translated~", "Hydlide II (Shine of Darkness) (Translated)"},
          {"v.rom", "Old_Game~Hack~", "Old Game (Hack)"}};
}

TEST(AutoNames, NamesWhatTheSoftwareDatabaseKnowsAndDryRunSaysTheSame) {
  const Inbox inbox;
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    AutoCatalogue catalogue(english, inbox.software());
    const TempDir& dir = catalogue.dir;
    // k.rom is known: its record "Old_Game" holds its SHA-1. v.rom has its
    // signature and other bytes: a variant, which the catalogue does not know.
    const std::string database = record(signatureOf(inbox.k), "Old_Game");
    const std::string hashes = hashLine(inbox.k, "Old_Game");
    // A torn last line and a scratch file of an ended run: a dry run leaves
    // both, the real run cuts the one and sweeps the other.
    const std::string torn = hashLine(inbox.a, "Torn").substr(0, 50);
    dir.write("system/msx.dat", database);
    dir.write("system/hashes.txt", hashes + torn);
    dir.write("list.txt.999999.1.kartuvo-new", "left by a killed run");
    std::vector<Listed> listed;
    std::vector<std::string> shortNames;
    for (const auto& [name, bytes] : inbox.files()) {
      putImage(dir, name, *bytes);
      listed.push_back({name.substr(0, 1), name, bytes->size()});
      shortNames.push_back(std::string(1, static_cast<char>(name[0] - 'a' + 'A')));
    }
    for (Listed& image : listed) image.shortName[0] = static_cast<char>(image.shortName[0] - 'a' + 'A');

    std::string named;
    std::string databaseAfter = database;
    std::string hashesAfter = hashes;
    for (const Named& n : expectedNames()) {
      named += "inbox/" + std::string(n.file) + " => " + n.shown + "\n";
      const std::string* bytes = nullptr;
      for (const auto& [name, image] : inbox.files())
        if (name == n.file) bytes = image;
      databaseAfter += record(signatureOf(*bytes), n.stored);
      hashesAfter += hashLine(*bytes, n.stored);
    }
    const std::string screen = scanScreen(english, 1, 12) + found(english, "Old_Game") + named +
                               badDump(english, "A.rom") + notInDatabase(english, "E.rom") +
                               badDump(english, "H.rom") + autoCounts(english, 8, 3);

    const Files before = dir.snapshot();
    RunResult dry = catalogue.run({"-AUTO", "--dry-run"});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.out, crlf(screen + closingSummary(english, 9)));
    EXPECT_EQ(dry.err, kDryRunLine);
    EXPECT_EQ(dir.snapshot(), before);

    RunResult real = catalogue.run({"-auto"});
    EXPECT_EQ(real.status, 0);
    EXPECT_EQ(real.out, dry.out);
    EXPECT_EQ(real.err, "");
    Files after = catalogueFiles(english, databaseAfter, listingText(listed), imageList(shortNames));
    after["system/hashes.txt"] = hashesAfter;
    after["inbox/"] = "";
    for (const auto& [name, bytes] : inbox.files()) after["inbox/" + name] = *bytes;
    EXPECT_EQ(dir.snapshot(), after);
  }
}

// A name is taken when a record holds it (in any letter case) or its target
// file is in know/ already; the next candidate is tried.
TEST(AutoNames, TakenNamesGoOnToTheNextCandidate) {
  const std::string one = imageBytes(16384, 31), two = imageBytes(16384, 32);
  const struct {
    const char* what;
    std::string database;  // records before the run
    Files know;
    std::string oneName, twoName;
  } cases[] = {
      {"free", "", {}, "Penguin_Adventure", "Penguin_Adventure~Demo~"},
      {"a record holds the title", record(std::string(64, 'x'), "PENGUIN_ADVENTURE"), {},
       "Penguin_Adventure_2", "Penguin_Adventure~Demo~"},
      {"the title's file is in know/", "", {{"Penguin_Adventure.rom", "another image"}},
       "Penguin_Adventure_2", "Penguin_Adventure~Demo~"},
      {"title and remark taken", record(std::string(64, 'y'), "Penguin_Adventure~Demo~"),
       {{"Penguin_Adventure.rom", "another image"}}, "Penguin_Adventure_2", "Penguin_Adventure_3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AutoCatalogue catalogue(true, {{"Penguin Adventure", {{one, kOriginal}, {two, remark("Demo")}}}});
    catalogue.dir.write("system/msx.dat", c.database);
    catalogue.dir.makeFolder("know");
    for (const auto& [name, bytes] : c.know) catalogue.dir.write("know/" + name, bytes);
    putImage(catalogue.dir, "one.rom", one);
    putImage(catalogue.dir, "two.rom", two);
    RunResult run = catalogue.run({"-AUTO"});
    unsigned records = static_cast<unsigned>(c.database.size() / 112);
    auto shown = [](std::string stored) {
      for (char& ch : stored) ch = ch == '_' ? ' ' : ch;
      std::size_t tilde = stored.find('~');
      if (tilde != std::string::npos) stored = stored.substr(0, tilde) + " (" + stored.substr(tilde + 1, stored.size() - tilde - 2) + ")";
      return stored;
    };
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, crlf(scanScreen(true, records, 2) + "inbox/one.rom => " + shown(c.oneName) + "\n" +
                            "inbox/two.rom => " + shown(c.twoName) + "\n" + autoCounts(true, 2, 0) +
                            closingSummary(true, records + 2)));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(catalogue.dir.read("system/msx.dat"),
              c.database + record(signatureOf(one), c.oneName) + record(signatureOf(two), c.twoName));
  }
}

// The whole road: a fresh catalogue, an inbox the database knows, then
// kartuvo -AUTO && kartuvo -RENAME: the images are filed under their names.
TEST(AutoNames, AutoThenRenameFilesTheImages) {
  const std::string alpha = imageBytes(16384, 41), beta = imageBytes(32768, 42), other = imageBytes(8192, 43);
  AutoCatalogue catalogue(true, {{"Alpha Quest", {{alpha, ""}}}, {"Beta [Part 2]", {{beta, ""}}}});
  putImage(catalogue.dir, "Alpha Quest (1986).rom", alpha);
  putImage(catalogue.dir, "beta.rom", beta);
  putImage(catalogue.dir, "other.rom", other);
  RunResult added = catalogue.run({"-AUTO"});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.out, crlf(scanScreen(true, 0, 3) + "inbox/Alpha Quest (1986).rom => Alpha Quest\n" +
                            "inbox/beta.rom => Beta (Part 2)\n" +
                            notInDatabase(true, "OTHER.rom") + autoCounts(true, 2, 1) + closingSummary(true, 2)));
  RunResult renamed = catalogue.run({"-RENAME"});
  EXPECT_EQ(renamed.status, 0);
  EXPECT_EQ(renamed.err, "");
  EXPECT_EQ(catalogue.dir.read("know/Alpha_Quest.rom"), alpha);
  EXPECT_EQ(catalogue.dir.read("know/Beta~Part_2~.rom"), beta);
  EXPECT_EQ(entriesOf(catalogue.dir.at("inbox")), std::set<std::string>{"other.rom"});
  EXPECT_EQ(catalogue.dir.read("knowroms.txt").find("Alpha Quest\r\n") != std::string::npos, true);
}


// --names FILE: each line names an image by its file; a refused line goes to
// standard error with its number and why, its image is left for -ADD (the
// database does not name it), and the run exits with status 1. The database
// names the images no line named.
TEST(AutoNames, NamesFileLinesComeFirstAndRefusedOnesAreReported) {
  const std::string a = imageBytes(16384, 51), b = imageBytes(16384, 52), c = imageBytes(16384, 53),
                    d = imageBytes(16384, 54), e = imageBytes(16384, 55), f = imageBytes(16384, 56),
                    g = imageBytes(16384, 57), h = imageBytes(16384, 58), k = imageBytes(16384, 59),
                    x = imageBytes(16384, 60);
  AutoCatalogue catalogue(true, {{"Alpha", {{a, ""}}}, {"Beta", {{b, ""}}}, {"Delta", {{d, ""}}}, {"Hotel", {{h, ""}}}});
  const TempDir& dir = catalogue.dir;
  dir.write("system/msx.dat", record(signatureOf(k), "Old"));
  dir.write("system/hashes.txt", hashLine(k, "Old"));
  dir.makeFolder("know");
  dir.write("know/Taken_File.rom", "another image");
  const std::vector<std::pair<std::string, const std::string*>> files = {
      {"a.rom", &a}, {"b.rom", &b}, {"c.rom", &c}, {"d.rom", &d}, {"e\xC3\xA4.rom", &e},
      {"f.rom", &f}, {"g.rom", &g}, {"h.rom", &h}, {"k.rom", &k}, {"x y.rom", &x}};
  for (const auto& [name, bytes] : files) putImage(dir, name, *bytes);
  const struct {
    std::string line;  // without its line end
    std::string why;   // "": not refused
  } lines[] = {
      {"# names for the inbox", ""},
      {"", ""},
      {"c.rom\tMy Game, \"One\"", ""},
      {"x y.rom\t  Spaced File ", ""},
      {"nothere.rom\tNope", "no file \"nothere.rom\" in inbox/"},
      {"k.rom\tNew Old", "\"k.rom\" is already in the catalogue, as \"Old\""},
      {"a.rom\t" + std::string(49, 'A'), "a name holds at most 48 bytes (this one has 49 once cleaned)"},
      {"b.rom\told", "\"old\" is already in the catalogue"},
      {"d.rom\tTaken File", "\"know/Taken_File.rom\" is there already"},
      {"c.rom\tMy Game, \"One\"", ""},  // the same line again is no failure
      {"x y.rom\tOther", "line 4 named \"x y.rom\" already, as \"Spaced_File\""},
      {"e\x84.rom\tG\x81nter", ""},  // code page 437
      {"f.rom\tmy game, \"one\"", "\"my_game___one_\" was given on line 3"},
      {"no tab here", "no tab between the file name and the name"},
      {"g.rom\tCRLF Name\r", ""},
      {"\tNo File", "no file name before the tab"},
  };
  std::string text, refusals;
  unsigned number = 0;
  for (const auto& l : lines) {
    text += l.line + "\n";
    ++number;
    if (!l.why.empty()) refusals += "kartuvo: my names.txt:" + std::to_string(number) + ": " + l.why + "\n";
  }
  dir.write("my names.txt", text);
  const std::string screen =
      scanScreen(true, 1, 10) + found(true, "Old") + "inbox/c.rom => My Game   One \n" +
      "inbox/x y.rom => Spaced File\n" + "inbox/e\x84.rom => G\x81nter\n" + "inbox/g.rom => CRLF Name\n" +
      "inbox/h.rom => Hotel\n" + refusedLine(true, "A.rom") + refusedLine(true, "B.rom") +
      refusedLine(true, "D.rom") + refusedLine(true, "F.rom") + autoCounts(true, 5, 4) + closingSummary(true, 6);

  const Files before = dir.snapshot();
  RunResult dry = catalogue.run({"-AUTO", "--dry-run", "--names=my names.txt"});
  EXPECT_EQ(dry.status, 1);
  EXPECT_EQ(dry.out, crlf(screen));
  EXPECT_EQ(dry.err, refusals + kDryRunLine);
  EXPECT_EQ(dir.snapshot(), before);

  RunResult real = catalogue.run({"-AUTO", "--names", "my names.txt"});
  EXPECT_EQ(real.status, 1);
  EXPECT_EQ(real.out, crlf(screen));
  EXPECT_EQ(real.err, refusals);
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(k), "Old") + record(signatureOf(c), "My_Game___One_") +
                                            record(signatureOf(x), "Spaced_File") +
                                            record(signatureOf(e), "G\x81nter") + record(signatureOf(g), "CRLF_Name") +
                                            record(signatureOf(h), "Hotel"));
  EXPECT_EQ(dir.read("system/hashes.txt"), hashLine(k, "Old") + hashLine(c, "My_Game___One_") +
                                               hashLine(x, "Spaced_File") + hashLine(e, "G\x81nter") +
                                               hashLine(g, "CRLF_Name") + hashLine(h, "Hotel"));
}

// A names file that cannot be read stops the run before the scan, with the
// report for the failure and the file's name on standard error.
TEST(AutoNames, ANamesFileThatCannotBeReadStopsTheRun) {
  AutoCatalogue catalogue(true, {});
  putImage(catalogue.dir, "a.rom", imageBytes(16384, 61));
  const Files before = catalogue.dir.snapshot();
  RunResult run = catalogue.run({"-AUTO", "--names", "no such file.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, fatalReport("File not found", "0307:0001"));
  EXPECT_EQ(run.err, diagnosticLine("no such file.txt", "No such file or directory"));
  EXPECT_EQ(catalogue.dir.snapshot(), before);
}

// Without a software database no image can be named: each is left for
// -ADD, and standard error says why, once.
TEST(AutoNames, WithoutASoftwareDatabaseStandardErrorSaysWhy) {
  AutoCatalogue catalogue(true, {});
  putImage(catalogue.dir, "a.rom", imageBytes(16384, 62));
  putImage(catalogue.dir, "b.rom", imageBytes(16384, 63));
  RunOptions options = catalogue.options();
  options.env["KARTUVO_SOFTWAREDB"] = "";
  RunResult run = runKartuvo(catalogue.dir, {"-AUTO"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 2) + notInDatabase(true, "A.rom") + notInDatabase(true, "B.rom") +
                          autoCounts(true, 0, 2)) +
                         closingSummary("ROMS on database: 0 "));
  EXPECT_EQ(run.err,
            "kartuvo: no MSX software database found (install openmsx-data, or set KARTUVO_SOFTWAREDB to its "
            "softwaredb.xml)\n");
}

// Long options -AUTO does not take, and --names without its file, are a
// tail that names no command: the help screen, exit status 2, nothing made.
TEST(AutoNames, MistypedOptionsAreUnknownCommands) {
  const std::vector<std::vector<std::string>> tails = {
      {"-AUTO", "--bogus"},           {"-AUTO", "--names"},       {"-AUTO", "--dry-run", "--names"},
      {"-AUTO", "--names", "a", "--names", "b"}, {"-AUTO", "--DRY-RUN"}, {"-AUTO --dry-run"},
      {"-AUTO", "dry-run"},           {"-AUTO", ""},              {"-AUTOS"},
      {"-AUTO", "--names", ""},       {"-AUTO", "--names="},
  };
  for (const auto& tail : tails) {
    std::string joined;
    for (const std::string& word : tail) joined += (joined.empty() ? "" : " ") + word;
    SCOPED_TRACE(joined);
    AutoCatalogue catalogue(true, {});
    catalogue.dir.write("system/msx.dat", "");  // which the help screen would make
    const Files before = catalogue.dir.snapshot();
    RunResult run = catalogue.run(tail);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "kartuvo: unknown command: " + joined + "\n");
    EXPECT_NE(run.out.find("-AUTO            ADD the ROMS the software database knows\r\n"), std::string::npos);
    EXPECT_EQ(catalogue.dir.snapshot(), before);
  }
}

}  // namespace
}  // namespace kartuvo::testing
