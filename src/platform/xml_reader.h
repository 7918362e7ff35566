// Reading an XML document as a stream of events: an element starts (with
// its attributes), text, an element ends. The system's library does the
// parsing (expat on POSIX systems, XmlLite on Windows); every name and text
// reaches the caller in UTF-8, entities and character references already
// replaced, so a walk over a document is written once for every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kartuvo::platform {

struct XmlAttribute {
  std::string_view name;
  std::string_view value;
};

// What the reader calls; `context` is handed back to each. Text may come in
// several pieces for one run of characters (around an entity, at the end of
// a buffer); comments, processing instructions and the DOCTYPE are not
// passed on. A CDATA section's text is passed on like other text.
struct XmlEvents {
  void* context = nullptr;
  void (*elementStart)(void* context, std::string_view name, const XmlAttribute* attributes,
                       std::size_t attributeCount) = nullptr;
  void (*elementEnd)(void* context, std::string_view name) = nullptr;
  void (*text)(void* context, std::string_view text) = nullptr;
  // The line the reader is at (1 for the first), for the caller's own
  // messages about what it was given; set while an event is being handled.
  std::uint64_t* line = nullptr;
};

struct XmlOutcome {
  bool wellFormed = true;
  std::string problem;     // when not: the parser's reason ("mismatched tag")
  std::uint64_t line = 0;  // and the line where it found it
};

// Reads the whole document. Events up to the first fault are delivered; the
// outcome says whether the document was well-formed to its end. An external
// DTD that the document names is neither read nor needed.
XmlOutcome readXml(std::string_view document, const XmlEvents& events);

}  // namespace kartuvo::platform
