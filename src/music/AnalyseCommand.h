#pragma once
// `velmora --analyse FILE...`: each file decoded as the game decodes songs and analysed, one JSON
// line per file, in the order given:
//
//   {"file":"a.ogg","bpm":123.7,"firstBeat":1.3,"seconds":180.0,"confidence":0.95,"analysisSeconds":0.35}
//
// Seconds and tempo as decimals (tempo in beats per minute, to 0.0001; times to the millisecond),
// `analysisSeconds` the decoding and analysis together. A file with no steady beat has `bpm` and
// `firstBeat` null and "problem":"no steady beat found"; one that cannot be read or decoded,
// or is empty, silent or too short, has only "file" and "error" (the reason). File names are
// shown as valid UTF-8 (other bytes as U+FFFD).
//
// Exit status: 0 when every file was analysed and given a tempo, 1 when any was not (skipped or
// no steady beat), 2 when no file was given.

#include <filesystem>
#include <ostream>
#include <vector>

namespace music {

int analyseFiles(const std::vector<std::filesystem::path>& files, std::ostream& out);

}  // namespace music
