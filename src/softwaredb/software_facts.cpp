#include "software_facts.h"

#include <vector>

#include "cp437.h"

namespace kartuvo {

namespace {

// The file's text on one row: its line ends and tabs would break the
// console's line, and an indented remark would show its indent.
std::string oneRow(const std::string& utf8) {
  std::string row;
  bool blank = false;
  for (char c : utf8) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = !row.empty();
      continue;
    }
    if (blank) row += ' ';
    blank = false;
    row += c;
  }
  return utf8ToCp437(row);
}

}  // namespace

std::string softwareFacts(const RunState& run, const SoftwareEntry& entry) {
  std::string facts = oneRow(entry.title);
  std::string details;
  for (const std::string* field : {&entry.company, &entry.year, &entry.country, &entry.mapper}) {
    std::string text = oneRow(*field);
    if (text.empty()) continue;
    if (!details.empty()) details += ", ";
    details += text;
  }
  auto add = [&](const std::string& part) {
    if (!facts.empty()) facts += ' ';
    facts += part;
  };
  if (!details.empty()) add("(" + details + ")");
  std::string remark = oneRow(entry.remark);
  // A remark in brackets of its own ("[b1]") keeps them alone.
  if (!remark.empty()) add(remark.front() == '[' && remark.back() == ']' ? remark : "[" + remark + "]");
  if (entry.bad && entry.remark.find("[b") == std::string::npos)
    add(pick(run, {"[volcado defectuoso]", "[bad dump]"}));
  return facts;
}

}  // namespace kartuvo
