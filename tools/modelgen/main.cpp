// streetline_modelgen MODELS.yaml OUTDIR: writes OUTDIR/<name>.glb for every model the designer's
// list names (people, outfits, vehicles, guns, buildings, props), from its colours and sizes (a
// build step; the game reads the files through assets.yaml's `models:`).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Builders.h"

namespace modelgen {

// Returns the material's index in this model, which the builders hand to Mesh::with to choose
// where shapes go. An index means nothing in another Model.
int mat(Model& m, const std::string& name, std::array<float, 4> c, float roughness, float metallic,
        std::array<float, 3> emissive) {
    Material x;
    x.name = name;
    x.color = c;
    x.roughness = roughness;
    x.metallic = metallic;
    x.emissive = emissive;
    return m.addMaterial(x);
}

// A missing key gives the fallback, but a key with a bad value is an error, so a typing mistake in
// a value isn't hidden by a default. The code relies on fail() not returning, since the value is
// read right after it.
float number(const yaml::Node& e, const char* key, float otherwise) {
    if (!e.isMapping() || !e.has(key)) return otherwise;
    const auto v = e.get(key).asDouble();
    if (!v) e.get(key).fail(std::string(key) + ": expected a number");
    return static_cast<float>(*v);
}

// Parts are fractions, not bytes: [0.8, 0.15, 0.12] is accepted and [204, 38, 31] is refused.
std::array<float, 4> colour(const yaml::Node& e, const char* key, std::array<float, 4> otherwise) {
    if (!e.isMapping() || !e.has(key)) return otherwise;
    const yaml::Node c = e.get(key);
    if (!c.isSequence() || (c.size() != 3 && c.size() != 4))
        c.fail(std::string(key) + ": expected [r, g, b] or [r, g, b, a]");
    // Starting from ones makes a three-part colour opaque, as the loop then leaves the fourth part
    // at 1.
    std::array<float, 4> out{1, 1, 1, 1};
    for (size_t i = 0; i < c.size(); ++i) {
        const auto v = c[i].asDouble();
        if (!v || *v < 0 || *v > 1) c[i].fail(std::string(key) + ": each part is 0 to 1");
        out[i] = static_cast<float>(*v);
    }
    return out;
}

// Accepts any scalar, so an unquoted number comes back as its text. Whether the word is a known
// one is left to the caller.
std::string text(const yaml::Node& e, const char* key, const std::string& otherwise) {
    if (!e.isMapping() || !e.has(key)) return otherwise;
    if (!e.get(key).isScalar()) e.get(key).fail(std::string(key) + ": expected a word");
    return std::string(e.get(key).scalar());
}

}  // namespace modelgen

// Returns 2 for wrong usage, 1 for a failure and 0 on success. The first error ends the run, and
// models written before it stay on disk.
int main(int argc, char** argv) {
    using namespace modelgen;
    if (argc != 3) {
        std::cerr << "usage: streetline_modelgen MODELS.yaml OUTDIR\n";
        return 2;
    }
    try {
        const yaml::Document doc = yaml::parseFile(argv[1]);
        const yaml::Node top = doc.root();
        std::filesystem::create_directories(argv[2]);
        // Fetched ahead of the loop, so the clips section may stand anywhere in the list; people
        // and outfits both receive it.
        const yaml::Node clips = top.get("clips");
        int written = 0;
        for (auto [section, list] : top.entries()) {
            const std::string kind(section.scalar());
            if (kind == "clips") continue;
            if (!list.isSequence()) list.fail(kind + ": expected a list of models");
            for (yaml::Node entry : list) {
                const yaml::Node name = entry.get("name");
                if (!name.isScalar()) entry.fail("every model needs a name");
                const std::string n(name.scalar());
                // The name becomes the file name, so slashes and dots are refused and the file
                // stays directly inside OUTDIR: "police_car" passes, "Police-car" does not. All
                // sections share that folder, so a name used twice leaves just the later model's
                // file.
                if (n.empty() ||
                    n.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
                    name.fail("a model's name is lower-case letters, digits and _");
                // A fresh model for each entry, so material, mesh and node indices never carry
                // over.
                Model m;
                if (kind == "people")
                    m = buildPerson(entry, clips);
                else if (kind == "outfits")
                    m = buildOutfits(entry, clips);
                else if (kind == "vehicles")
                    m = buildVehicle(entry);
                else if (kind == "guns")
                    m = buildGun(entry);
                else if (kind == "buildings")
                    m = buildBuilding(entry);
                else if (kind == "props")
                    m = buildProp(entry);
                else
                    section.fail("unknown kind of model \"" + kind + "\"");
                const std::string path = std::string(argv[2]) + "/" + n + ".glb";
                // The whole file is built in memory before the output is opened, so an exception
                // here leaves an earlier file of that name untouched.
                const std::string bytes = writeGlb(m);
                // Binary mode matters on Windows, where text mode would expand newline bytes and
                // corrupt the data.
                std::ofstream out(path, std::ios::binary);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                // A failed open also leaves the stream in a failed state and makes the write do
                // nothing, so this one test covers both.
                if (!out) {
                    std::cerr << "streetline_modelgen: cannot write " << path << '\n';
                    return 1;
                }
                ++written;
            }
        }
        std::cout << "streetline_modelgen: " << written << " models in " << argv[2] << '\n';
    } catch (const yaml::Error& e) {
        // Mistakes in the list are reported as file:line:column, a form many editors can jump to.
        // Other exceptions, such as a folder that can't be created, carry no position and go to
        // the handler below.
        std::cerr << e.file() << ':' << e.line() << ':' << e.column() << ": " << e.message() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "streetline_modelgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
