// The XML reader on Windows: the system's XmlLite. MinGW-w64 has its
// header but no import library, so CreateXmlReader is taken from
// xmllite.dll when the first document is read. Names and texts come back
// in UTF-16 and are handed on in UTF-8.
#include "xml_reader.h"

#include <windows.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <cstdio>
#include <vector>

#include "win32_text.h"

namespace kartuvo::platform {
namespace {

using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// IID_IXmlReader, written out: the header only declares it.
const GUID kXmlReaderInterface = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

CreateXmlReaderFunction createXmlReader() {
  static CreateXmlReaderFunction create = [] {
    HMODULE library = ::LoadLibraryW(L"xmllite.dll");
    if (!library) return CreateXmlReaderFunction(nullptr);
    return reinterpret_cast<CreateXmlReaderFunction>(
        reinterpret_cast<void*>(::GetProcAddress(library, "CreateXmlReader")));
  }();
  return create;
}

// A COM object released on every way out.
template <typename Interface>
struct Held {
  Interface* object = nullptr;
  ~Held() {
    if (object) object->Release();
  }
};

std::string problemOf(HRESULT result) {
  char text[64];
  std::snprintf(text, sizeof text, "not well-formed (XmlLite error 0x%08lX)", static_cast<unsigned long>(result));
  return text;
}

std::string valueOf(IXmlReader* reader) {
  const WCHAR* value = nullptr;
  UINT length = 0;
  if (FAILED(reader->GetValue(&value, &length)) || !value) return std::string();
  return narrowName(value, static_cast<int>(length));
}

std::string nameOf(IXmlReader* reader) {
  const WCHAR* name = nullptr;
  UINT length = 0;
  if (FAILED(reader->GetQualifiedName(&name, &length)) || !name) return std::string();
  return narrowName(name, static_cast<int>(length));
}

// An element's start, with its attributes, handed to the events; an empty
// element's end at once after it.
void passElementStart(IXmlReader* reader, const XmlEvents& events, std::vector<std::string>& attributeTexts,
                      std::vector<XmlAttribute>& attributes) {
  std::string name = nameOf(reader);
  bool empty = reader->IsEmptyElement();
  attributeTexts.clear();
  for (HRESULT at = reader->MoveToFirstAttribute(); at == S_OK; at = reader->MoveToNextAttribute()) {
    attributeTexts.push_back(nameOf(reader));
    attributeTexts.push_back(valueOf(reader));
  }
  reader->MoveToElement();
  attributes.clear();
  for (std::size_t i = 0; i + 1 < attributeTexts.size(); i += 2) {
    attributes.push_back({attributeTexts[i], attributeTexts[i + 1]});
  }
  if (events.elementStart) events.elementStart(events.context, name, attributes.data(), attributes.size());
  if (empty && events.elementEnd) events.elementEnd(events.context, name);
}

}  // namespace

XmlOutcome readXml(std::string_view document, const XmlEvents& events) {
  XmlOutcome outcome;
  auto fail = [&](std::string problem, IXmlReader* reader) {
    outcome.wellFormed = false;
    outcome.problem = std::move(problem);
    UINT line = 0;
    if (reader && SUCCEEDED(reader->GetLineNumber(&line))) outcome.line = line;
    return outcome;
  };
  CreateXmlReaderFunction create = createXmlReader();
  if (!create) return fail("xmllite.dll cannot be loaded", nullptr);
  Held<IXmlReader> reader;
  if (FAILED(create(kXmlReaderInterface, reinterpret_cast<void**>(&reader.object), nullptr))) {
    return fail("XmlLite cannot make a reader", nullptr);
  }
  // The database names its DTD in a DOCTYPE line, which XmlLite refuses
  // unless it is told to parse it (the DTD file itself is not read).
  reader.object->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Parse);
  Held<IStream> stream;
  stream.object = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(document.data()),
                                      static_cast<UINT>(document.size()));
  if (!stream.object) return fail("out of memory", nullptr);
  if (FAILED(reader.object->SetInput(stream.object))) return fail("XmlLite cannot read the text", nullptr);

  std::vector<std::string> attributeTexts;
  std::vector<XmlAttribute> attributes;
  XmlNodeType type = XmlNodeType_None;
  HRESULT result = S_OK;
  bool anyElement = false;
  while ((result = reader.object->Read(&type)) == S_OK) {
    if (events.line) {
      UINT line = 0;
      if (SUCCEEDED(reader.object->GetLineNumber(&line))) *events.line = line;
    }
    switch (type) {
      case XmlNodeType_Element:
        anyElement = true;
        passElementStart(reader.object, events, attributeTexts, attributes);
        break;
      case XmlNodeType_EndElement:
        if (events.elementEnd) events.elementEnd(events.context, nameOf(reader.object));
        break;
      case XmlNodeType_Text:
      case XmlNodeType_CDATA:
      case XmlNodeType_Whitespace:
        if (events.text) {
          std::string text = valueOf(reader.object);
          events.text(events.context, text);
        }
        break;
      default:
        break;
    }
  }
  if (FAILED(result)) return fail(problemOf(result), reader.object);
  // XmlLite takes a text without any element as an empty document.
  if (!anyElement) return fail("no element found", reader.object);
  return outcome;
}

}  // namespace kartuvo::platform
