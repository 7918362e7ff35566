#include "title_names.h"

#include <algorithm>

#include "cp437.h"
#include "name_rules.h"

namespace kartuvo {
namespace {

constexpr std::size_t kShortestCutTitle = 16;

bool opensPart(char c) { return c == '(' || c == '['; }
bool isBracket(char c) { return c == '(' || c == ')' || c == '[' || c == ']'; }

// The title cut so that `rest` fits after it in a name field.
std::string fitted(const std::string& title, const std::string& rest) {
  std::size_t room = kNameSize > rest.size() ? kNameSize - rest.size() : 0;
  if (title.size() <= room) return title + rest;
  std::string cut = title.substr(0, room);
  // An opening "~" whose part the cut took away would show as a lone " (".
  if (!cut.empty() && cut.back() == '~' && std::count(cut.begin(), cut.end(), '~') % 2 == 1) cut.pop_back();
  return cut + rest;
}

}  // namespace

std::string cleanCp437Title(std::string_view title) {
  std::string stepped;
  stepped.reserve(title.size());
  for (std::size_t i = 0; i < title.size(); ++i) {
    char c = title[i];
    if (c == ' ') {
      std::size_t next = i;
      while (next < title.size() && title[next] == ' ') ++next;
      if (next < title.size() && opensPart(title[next])) {
        i = next - 1;
        continue;
      }
    }
    stepped += isBracket(c) ? '~' : c;
  }
  return cleanTypedName(forbiddenCharacters(), stepped);
}

std::string cleanTitle(std::string_view utf8Title) {
  // A character code page 437 lacks comes back as "?", which the cleaning
  // makes "_".
  return cleanCp437Title(utf8ToCp437(utf8Title));
}

std::string titleNameCandidate(std::string_view utf8Title, std::string_view utf8Remark, unsigned index) {
  std::string title = cleanTitle(utf8Title);
  if (index == 0) return fitted(title, std::string());
  // The remark's " (" loses its blank and its "(" like any other.
  std::string remark = utf8Remark.empty() ? std::string() : cleanTitle(" (" + std::string(utf8Remark) + ")");
  bool remarkOffered = !remark.empty() && remark.size() + kShortestCutTitle <= kNameSize;
  if (remarkOffered && index == 1) return fitted(title, remark);
  unsigned number = index + (remarkOffered ? 0u : 1u);
  return fitted(title, cleanTitle(" " + std::to_string(number)));
}

std::string freeTitleName(std::string_view utf8Title, std::string_view utf8Remark,
                          const std::function<bool(const std::string& storedForm)>& taken) {
  for (unsigned index = 0;; ++index) {
    std::string candidate = titleNameCandidate(utf8Title, utf8Remark, index);
    if (!candidate.empty() && !taken(candidate)) return candidate;
  }
}

}  // namespace kartuvo
