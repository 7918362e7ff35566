// Shared pieces of the INBOX end-to-end tests: the listing and the image
// list a scan leaves, the files of a catalogue folder after it, the closing
// summary, the environment of a run; the images, their signatures and the
// scan's screen come from support/rom_images.h.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/rom_images.h"

namespace kartuvo::testing {

// The closing summary that ends every normal run.
// (with LF line ends, like the other pieces here).
inline std::string closingSummary(bool english, unsigned records) {
  return lf(testing::closingSummary(std::string(english ? "ROMS on database:" : "ROMS en la base de datos:") +
                                    " " + std::to_string(records) + " "));
}

// The lines of the image list for these short base names.
inline std::string imageList(const std::vector<std::string>& shortNames) {
  std::string list;
  for (const std::string& name : shortNames) {
    std::string line = name;
    line.resize(8, ' ');
    list += line + "\r\n";
  }
  return list;
}

// One image as the listing shows it.
struct Listed {
  std::string shortName;
  std::string realName;
  std::size_t size = 0;
};

// system/temp.txt for these images, all with the time kImageTime (the runs
// get TZ=UTC, so it shows as 12-11-00  9:05p).
inline std::string listingText(const std::vector<Listed>& images) {
  std::string text = " Volume in drive C has no label\r\n Directory of inbox\r\n\r\n";
  std::size_t total = 0;
  char line[512];
  for (const Listed& image : images) {
    std::snprintf(line, sizeof line, "%-8s ROM %12zu 12-11-00  9:05p %s\r\n", image.shortName.c_str(),
                  image.size, image.realName.c_str());
    text += line;
    total += image.size;
  }
  std::snprintf(line, sizeof line, "%9zu file(s) %14zu bytes\r\n", images.size(), total);
  return text + line;
}

// The files of a catalogue folder after a scan: the language file, the
// database and the two scratch files. Tests add inbox/, know/ and the rest.
inline std::map<std::string, std::string> catalogueFiles(bool english, const std::string& database,
                                                        const std::string& listing,
                                                        const std::string& images) {
  return {{"system/", ""},
          {"system/lang.dat", english ? "ENGLISH\r\n" : "SPANISH\r\n"},
          {"system/msx.dat", database},
          {"system/temp.txt", listing},
          {"system/roms.txt", images}};
}

// The environment of every INBOX run: the listing's times in UTC.
inline RunOptions inboxOptions(const std::string& input = "") {
  RunOptions options;
  options.input = input;
  options.env["TZ"] = "UTC";
  return options;
}

// What -RENAME prints: the line a done move prints (real names shown, then
// the empty line after each moved image), the lines of a variant it leaves
// in inbox/, and its closing counts.
inline std::string moved(const std::string& from, const std::string& to) {
  return "inbox/" + from + " => know/" + to + " [ok]\n\n";
}

inline std::string variantLines(bool english, const std::string& imageFile, const std::string& resembled) {
  if (english)
    return "ROM " + imageFile + " resembles " + resembled + " but differs\nUse KARTUVO -ADD to add ROM to database\n\n";
  return "ROM " + imageFile + " se parece a " + resembled +
         " pero es distinta\nUsa KARTUVO -ADD para a\xA4" "adirla a la base de datos\n\n";
}

inline std::string counts(bool english, unsigned renamed, unsigned unknownCount, unsigned failed = 0) {
  std::string text = english ? "\nJob done\n" : "\nProceso terminado\n";
  text += " " + std::to_string(renamed) + (english ? " renamed ROMS\n" : " ROMS renombradas\n");
  text += " " + std::to_string(unknownCount) + (english ? " unknow ROMS\n" : " ROMS desconocidas\n");
  if (failed > 0) text += " " + std::to_string(failed) + (english ? " ROMS not moved\n" : " ROMS no movidas\n");
  return text;
}


}  // namespace kartuvo::testing
