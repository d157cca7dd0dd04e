// streetline_clipgen ASSETS.yaml OUTDIR: writes OUTDIR/<clip>.wav for every audio clip the asset
// list names, at its listed length (a build step; the desktop front end plays them).
#include <filesystem>
#include <iostream>
#include <string>

#include "desktop/ClipSynth.h"
#include "engine/yaml/Yaml.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: streetline_clipgen ASSETS.yaml OUTDIR\n";
        return 2;
    }
    try {
        const engine::yaml::Document doc = engine::yaml::parseFile(argv[1]);
        std::filesystem::create_directories(argv[2]);
        int written = 0;
        for (engine::yaml::Node clip : doc.root().get("audioClips")) {
            const engine::yaml::Node name = clip.get("name");
            const auto length = clip.get("length").asDouble();
            if (!name.isScalar() || !length) continue;  // the content check reports such entries
            const std::string n(name.scalar());
            if (n.find('/') != std::string::npos || n.find("..") != std::string::npos) continue;
            const std::string path = std::string(argv[2]) + "/" + n + ".wav";
            if (!desktop::writeWav(path, desktop::synthesize(n, static_cast<float>(*length)))) {
                std::cerr << "streetline_clipgen: cannot write " << path << '\n';
                return 1;
            }
            ++written;
        }
        std::cout << "streetline_clipgen: " << written << " clips in " << argv[2] << '\n';
    } catch (const std::exception& e) {
        std::cerr << "streetline_clipgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
