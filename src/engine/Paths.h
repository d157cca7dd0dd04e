#pragma once
// Where the game's files are: beside an installed executable (<prefix>/share/streetline) or, for
// the executable of a build folder, in the source tree and the build folder.
#include <string>

namespace engine {

// The running executable's path (from /proc/self/exe), empty when it cannot be read.
std::string executablePath();
// <prefix>/share/streetline for an executable in <prefix>/bin (whether or not it exists; the
// folders as installed, relative to each other).
std::string installedDataFolder();
// True when the running executable lies in the build folder it was built in (or its path cannot
// be read, as before there was an install): only then are the source tree and the build folder's
// generated files used.
bool runningFromBuildTree();

// The content folder the game reads when --content does not say: $STREETLINE_CONTENT, else the
// installed data folder when it holds a scene list, else (in the build folder only) the source
// tree's content. Empty when none applies.
std::string findContentFolder();
// Where the generated sound clips are besides the content's own audio/: the build folder's for
// its executable, otherwise the installed data folder's audio/.
std::string generatedAudioFolder();
// Where the generated models are (build/models for the build folder's executable, otherwise the
// installed data folder's models/, which also holds the content's own models/).
std::string generatedModelsFolder();

}  // namespace engine
