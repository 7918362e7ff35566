#include "sites.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace kartuvo {
namespace {

struct Entry {
  const char* group;
  const char* name;
  Site site;
};

const Entry kTable[] = {
#define KARTUVO_SITE(group, name, segment, offset) {#group, #name, {segment, offset}},
#include "sites.def"
#undef KARTUVO_SITE
};

// A report names one step: no code belongs to two places, and a segment is
// one module's (a group keeps to its own segment, and no other group uses it).
TEST(LocationCodes, EachCodeNamesOneStep) {
  std::map<std::string, std::string> placeOfCode;
  std::map<std::string, std::uint16_t> segmentOfGroup;
  std::map<std::uint16_t, std::string> groupOfSegment;
  for (const Entry& entry : kTable) {
    std::string place = std::string(entry.group) + "::" + entry.name;
    std::string code = siteCode(entry.site);
    auto [taken, fresh] = placeOfCode.emplace(code, place);
    EXPECT_TRUE(fresh) << code << " is both " << taken->second << " and " << place;
    EXPECT_NE(entry.site.offset, 0) << place;
    auto [segment, firstOfGroup] = segmentOfGroup.emplace(entry.group, entry.site.segment);
    EXPECT_EQ(segment->second, entry.site.segment) << place;
    auto [group, firstOfSegment] = groupOfSegment.emplace(entry.site.segment, entry.group);
    EXPECT_EQ(group->second, entry.group) << code;
  }
}

}  // namespace
}  // namespace kartuvo
