#include "filed_image.h"

#include <cstdint>

#include "image_signature.h"
#include "name_rules.h"
#include "files.h"
#include "command_interpreter.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace filed_image_sites;  // the location codes, sites.def

constexpr ImageSignatureSites kSampling{kSiteOpenImage, kSiteReadSample, kSiteCloseImage};

platform::PathKind kindOf(const std::string& path) {
  platform::PathKind kind = platform::PathKind::Missing;
  if (int error = platform::pathKind(path, kind)) failRunErrno(error, path, kSiteLookAtFile);
  return kind;
}

// A regular file (or a link to one) with the record's signature; `hash`
// gets its hashes from the same read.
bool holdsImage(const std::string& path, platform::PathKind kind, const SignatureBytes& signature,
                platform::ImageHash& hash) {
  if (kind != platform::PathKind::File) return false;
  ImageIdentity found;
  if (!readImageIdentity(path, found, kSampling) || found.signature != signature) return false;
  hash = found.hash;
  return true;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::uint64_t deviceA = 0, inodeA = 0, deviceB = 0, inodeB = 0;
  return platform::fileIdentity(a, deviceA, inodeA) == 0 && platform::fileIdentity(b, deviceB, inodeB) == 0 &&
         deviceA == deviceB && inodeA == inodeB;
}

}  // namespace

FiledImageRename planFiledImageRename(const SignatureBytes& signature, const platform::ImageHash* held,
                                      const std::string& oldStored, const std::string& newStored) {
  FiledImageRename plan;
  plan.from = "know\\" + targetFileName(oldStored);
  plan.to = "know\\" + targetFileName(newStored);
  plan.shownFrom = hostFileOf(plan.from);
  plan.shownTo = hostFileOf(plan.to);
  plan.oldFiled = holdsImage(plan.shownFrom, kindOf(plan.shownFrom), signature, plan.oldHash);
  // Two names that make one file name (a name from another program, whose
  // blank the file name writes as "_") leave the file where it is.
  if (plan.shownFrom == plan.shownTo) return plan;
  platform::PathKind newKind = kindOf(plan.shownTo);
  if (newKind == platform::PathKind::Missing) {
    plan.move = plan.oldFiled;
    return plan;
  }
  if (plan.oldFiled && sameFile(plan.shownFrom, plan.shownTo)) {
    plan.move = true;
    return plan;
  }
  bool sameSignature = holdsImage(plan.shownTo, newKind, signature, plan.newHash);
  if (held != nullptr) plan.newIsOwn = sameSignature && plan.newHash.sha1 == held->sha1;
  else plan.newIsOwn = sameSignature && !plan.oldFiled;
  plan.taken = !plan.newIsOwn;
  return plan;
}

}  // namespace kartuvo
