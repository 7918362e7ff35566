// The lines -CHECK prints: one per finding, and its counts at the end.
// Every text is a pair, Spanish and English; file names of know/ are shown
// as the file system holds them, record names in their display form.
#pragma once

#include <optional>
#include <string>

#include "run_state.h"

namespace kartuvo {

struct CheckCounts {
  unsigned checked = 0;   // images of know/ read whole
  unsigned changed = 0;   // not the bytes (or not the signature) of their record
  unsigned unnamed = 0;   // named by no record
  unsigned missing = 0;   // records with an SHA-1 and no image anywhere
  unsigned waiting = 0;   // records whose image is still in inbox/
  unsigned learned = 0;   // records that learned their filed image's SHA-1
  unsigned renamed = 0;   // interrupted renames finished
};

// The heading before the images are read; at a terminal the progress dots
// follow it on its line, so it is ended by endCheckHeading.
void printCheckHeading(const RunState& run);
void endCheckHeading(const RunState& run);

// `fileName` is a file of know/; `word` what the software database says of
// the bytes found, if anything.
void reportChangedImage(const RunState& run, const std::string& fileName, bool sameSignature,
                        const std::optional<std::string>& word);
// `holder` is the stored name of the record that holds the image's SHA-1.
void reportUnnamedImage(const RunState& run, const std::string& fileName, const std::optional<std::string>& holder);
// `targetName` is the record's target file name (code page 437).
void reportMissingImage(const RunState& run, const std::string& targetName);
void reportWaitingImage(const RunState& run, const std::string& targetName);
// A rename that could not be finished: `error` is EEXIST for a file that
// took the target's place meanwhile, else the system's error.
void reportRenameNotFinished(const RunState& run, const std::string& fileName, int error);

void printCheckCounts(const RunState& run, const CheckCounts& counts);

}  // namespace kartuvo
