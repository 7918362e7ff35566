// The XML reader on POSIX systems: expat, which reads UTF-8 and gives
// UTF-8. Text is handed on only while the caller's walk is inside an
// element, which is all of it; expat does the rest.
#include "xml_reader.h"

#include <expat.h>

#include <algorithm>
#include <vector>

namespace kartuvo::platform {
namespace {

struct ExpatWalk {
  XML_Parser parser = nullptr;
  const XmlEvents* events = nullptr;
  std::vector<XmlAttribute> attributes;
};

void noteLine(ExpatWalk& walk) {
  if (walk.events->line) *walk.events->line = XML_GetCurrentLineNumber(walk.parser);
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& walk = *static_cast<ExpatWalk*>(data);
  noteLine(walk);
  walk.attributes.clear();
  for (const XML_Char** pair = attributes; pair[0] != nullptr; pair += 2) {
    walk.attributes.push_back({pair[0], pair[1]});
  }
  if (walk.events->elementStart) {
    walk.events->elementStart(walk.events->context, name, walk.attributes.data(), walk.attributes.size());
  }
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
  auto& walk = *static_cast<ExpatWalk*>(data);
  noteLine(walk);
  if (walk.events->elementEnd) walk.events->elementEnd(walk.events->context, name);
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
  auto& walk = *static_cast<ExpatWalk*>(data);
  if (walk.events->text) {
    noteLine(walk);
    walk.events->text(walk.events->context, std::string_view(text, static_cast<std::size_t>(length)));
  }
}

// The parser, freed on every way out.
struct ParserHandle {
  XML_Parser parser;
  ~ParserHandle() {
    if (parser) XML_ParserFree(parser);
  }
};

}  // namespace

XmlOutcome readXml(std::string_view document, const XmlEvents& events) {
  XmlOutcome outcome;
  ParserHandle handle{XML_ParserCreate("UTF-8")};
  if (!handle.parser) {
    outcome.wellFormed = false;
    outcome.problem = "out of memory";
    return outcome;
  }
  ExpatWalk walk{handle.parser, &events, {}};
  XML_SetUserData(handle.parser, &walk);
  XML_SetElementHandler(handle.parser, onStart, onEnd);
  XML_SetCharacterDataHandler(handle.parser, onText);
  // Fed in pieces that an int can count, whatever the document's size.
  constexpr std::size_t kPiece = 1 << 30;
  std::size_t at = 0;
  do {
    std::size_t size = std::min(kPiece, document.size() - at);
    bool last = at + size == document.size();
    if (XML_Parse(handle.parser, document.data() + at, static_cast<int>(size), last) == XML_STATUS_ERROR) {
      outcome.wellFormed = false;
      outcome.problem = XML_ErrorString(XML_GetErrorCode(handle.parser));
      outcome.line = XML_GetCurrentLineNumber(handle.parser);
      return outcome;
    }
    at += size;
  } while (at < document.size());
  return outcome;
}

}  // namespace kartuvo::platform
