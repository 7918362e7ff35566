// The folders of a catalogue: -ENGLISH and -SPANISH start one where there is
// none yet, and -RENAME makes the folder it files the images in. A folder
// that exists under another letter case (SYSTEM/ from a FAT disk) is there
// already; a new one gets the lower-case name and the umask's permissions.
#pragma once

namespace kartuvo {

// Makes system/, inbox/ and know/ where they are missing, system/ first.
// Where something that is no folder has the name system, nothing is made,
// and the language step then fails on it as it always did.
void makeCatalogueFolders();
// Makes know/ where it is missing.
void makeKnownFolder();

}  // namespace kartuvo
