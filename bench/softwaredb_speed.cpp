// The time it takes to read the MSX software database into the program's
// table: the file read, parsed by the system's XML library and sorted by
// SHA-1, as a run does it, with the file in the page cache (one unmeasured
// round reads it in first).
//
//   kartuvo_softwaredb_speed FILE [ROUNDS]
//
// Prints the number of entries and, when the file is damaged, what is
// wrong; then the median and the best of ROUNDS rounds (11 unless given).
// With ROUNDS 0 it prints the table instead, one entry a line (SHA-1,
// title, company, year, country, mapper, remark and the marks "original"
// and "bad", separated by TAB), so that the Windows build's reading can be
// checked against the Linux build's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "software_database.h"

namespace {

void printTable(const kartuvo::SoftwareDatabase& database) {
  for (const kartuvo::SoftwareEntry& entry : database.entries) {
    std::string line = kartuvo::sha1Hex(entry.sha1);
    for (const std::string* field :
         {&entry.title, &entry.company, &entry.year, &entry.country, &entry.mapper, &entry.remark}) {
      line += '\t';
      line += *field;
    }
    line += entry.original ? "\toriginal" : "\t-";
    line += entry.bad ? "\tbad\n" : "\t-\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: kartuvo_softwaredb_speed FILE [ROUNDS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 11;
  kartuvo::SoftwareDatabase database = kartuvo::readSoftwareDatabase(path);
  if (rounds <= 0) {
    printTable(database);
    if (!database.problem.empty()) std::printf("problem: %s\n", database.problem.c_str());
    return 0;
  }
  std::printf("%zu entries\n", database.entries.size());
  if (!database.problem.empty()) std::printf("problem: %s\n", database.problem.c_str());
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    kartuvo::SoftwareDatabase again = kartuvo::readSoftwareDatabase(path);
    std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    if (again.entries.size() != database.entries.size()) {
      std::fprintf(stderr, "kartuvo_softwaredb_speed: %s: the table changed between rounds\n", path.c_str());
      return 1;
    }
    times.push_back(elapsed.count());
  }
  std::sort(times.begin(), times.end());
  std::printf("read, parsed and sorted: median %.2f ms, best %.2f ms, %d rounds\n", times[times.size() / 2],
              times.front(), rounds);
  return 0;
}
