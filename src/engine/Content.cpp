/*
 * Turns a folder of YAML files into a scene list, a layer table and a set of named assets, then
 * hands out parsed documents and asset pointers on request. load reads scenes.yaml first and
 * assets.yaml second, and both go through document, which keeps what it parsed. Relative paths are
 * checked by resolve before they are opened, while shared templates and scene parts are looked up
 * by bare name. Model files are read by the asset lookups, so finding an asset can fail on a bad
 * file. Mistakes in a list are raised at the YAML node that holds them.
 */
#include "engine/Content.h"

#include <filesystem>
#include <stdexcept>

#include "engine/Paths.h"
#include "engine/Values.h"
#include "engine/render/ModelFile.h"
#include "platform/render/Model.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Names become parts of file paths, and an embedded NUL would cut the path short where the system
// takes it as a C string.
bool validName(std::string_view n) {
    return !n.empty() && n.find('\0') == std::string_view::npos;
}
}  // namespace

// These layers exist without any scenes.yaml. load writes into the same table, so a listed layer
// of the same name replaces the number here.
Content::Content(std::string root) : root_(std::move(root)) {
    layers_ = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
}

Content::~Content() = default;

std::string Content::defaultRoot() {
    std::string root = findContentFolder();
    if (root.empty())
        throw std::runtime_error(
            "no content folder: " + installedDataFolder() +
            " holds no scenes.yaml and STREETLINE_CONTENT is not set (give --content DIR)");
    return root;
}

std::shared_ptr<Content> Content::empty(const std::string& root) {
    // The constructor is private, so std::make_shared cannot reach it. No model folders are set
    // here: finding a model is refused until setModelFolders names some.
    return std::shared_ptr<Content>(new Content(root));
}

std::shared_ptr<Content> Content::load(const std::string& root) {
    auto c = std::shared_ptr<Content>(new Content(root));
    // Set before the assets are read, because a field in assets.yaml that refers to a model
    // already reads that model's file.
    c->modelFolders_ = {generatedModelsFolder(), (fs::path(root) / "models").string()};
    // With an error code the file system queries answer false instead of throwing.
    std::error_code ec;
    if (!fs::is_directory(root, ec)) throw yaml::Error(root, 0, 0, "the content folder does not exist");
    if (fs::exists(fs::path(root) / "scenes.yaml", ec)) {
        const yaml::Document& doc = c->document("scenes.yaml");
        const yaml::Node top = doc.root();
        if (!top.isMapping()) top.fail("scenes.yaml: expected a mapping with `scenes:`");
        for (auto [key, value] : top.entries()) {
            if (key.scalar() == "scenes") {
                if (!value.isSequence()) value.fail("scenes: expected a list of scenes");
                for (yaml::Node item : value) {
                    SceneEntry e;
                    if (item.isScalar()) {
                        e.name = std::string(item.scalar());
                    } else if (item.isMapping()) {
                        for (auto [k, v] : item.entries()) {
                            if (k.scalar() == "name" && v.isScalar())
                                e.name = std::string(v.scalar());
                            else if (k.scalar() == "file" && v.isScalar())
                                e.file = std::string(v.scalar());
                            else if (k.scalar() == "aliases" && v.isSequence()) {
                                for (yaml::Node a : v) {
                                    if (!a.isScalar() || !validName(a.scalar()))
                                        a.fail("aliases: expected names");
                                    e.aliases.emplace_back(a.scalar());
                                }
                            } else {
                                // Reached for a known key with the wrong kind of value too, since
                                // each branch above tests key and kind together.
                                k.fail("scene entry: unknown or malformed key \"" + std::string(k.scalar()) +
                                       "\"");
                            }
                        }
                    } else {
                        item.fail("scenes: expected a name or {name, aliases, file}");
                    }
                    if (!validName(e.name)) item.fail("scenes: a scene needs a name");
                    // A plain entry `Menu` therefore means scenes/Menu.yaml.
                    if (e.file.empty()) e.file = "scenes/" + e.name + ".yaml";
                    try {
                        // Called only for its check, so that a bad path is told at this entry.
                        // e.file stays relative because document takes relative paths and uses
                        // them as its keys.
                        c->resolve(e.file);
                    } catch (const std::exception& ex) {
                        item.fail(ex.what());
                    }
                    // A scene file that cannot be read is told at the entry that names it.
                    c->listedAt_.emplace(e.file, Listed{doc.fileName(), item.mark(), e.name});
                    // sceneIndex_ holds names and aliases alike, so a name may not repeat an
                    // earlier alias either. These checks must come before addScene, which
                    // overwrites index entries and takes e's contents.
                    if (c->sceneIndex_.count(e.name)) item.fail("scenes: \"" + e.name + "\" is listed twice");
                    for (const auto& a : e.aliases)
                        if (c->sceneIndex_.count(a) || a == e.name)
                            item.fail("scenes: \"" + a + "\" is listed twice");
                    c->addScene(std::move(e));
                }
            } else if (key.scalar() == "layers") {
                if (!value.isMapping()) value.fail("layers: expected {name: number}");
                for (auto [k, v] : value.entries()) {
                    auto n = v.asInt();
                    // The range is checked before the cast to int, so a huge number cannot wrap
                    // round into 0 to 31.
                    if (!n || *n < 0 || *n > 31) v.fail("layers: a layer number is 0 to 31");
                    c->layers_[std::string(k.scalar())] = static_cast<int>(*n);
                }
            } else {
                key.fail("scenes.yaml: unknown key \"" + std::string(key.scalar()) + "\"");
            }
        }
    }
    if (fs::exists(fs::path(root) / "assets.yaml", ec)) c->loadAssets(c->document("assets.yaml"));
    return c;
}

// Makes no check for duplicates: a name or alias already known is pointed at the new entry, while
// the old one stays in scenes_ and keeps its index.
void Content::addScene(SceneEntry entry) {
    // The index is the position the entry is about to take: with two scenes present the new one
    // gets 2. It is stored under the name and aliases before the move empties them.
    const int index = static_cast<int>(scenes_.size());
    sceneIndex_[entry.name] = index;
    for (const auto& a : entry.aliases) sceneIndex_[a] = index;
    scenes_.push_back(std::move(entry));
}

std::optional<int> Content::indexOf(std::string_view nameOrAlias) const {
    auto it = sceneIndex_.find(std::string(nameOrAlias));
    if (it == sceneIndex_.end()) return std::nullopt;
    return it->second;
}

// Works in two passes: the first creates and names the assets, the second fills their fields. If
// it throws, the assets created so far stay in this content; load drops the whole content in that
// case.
void Content::loadAssets(const yaml::Document& doc) {
    const yaml::Node top = doc.root();
    if (top.isNullScalar()) return;
    if (!top.isMapping()) top.fail("assets: expected a mapping of asset lists");
    auto& reg = platform::Registry::instance();
    struct Pending {
        // Borrowed: assets_ owns the object, and its address holds when that vector grows.
        platform::Asset* asset;
        const platform::TypeInfo* type;
        yaml::Node node;
    };
    std::vector<Pending> pending;
    for (auto [key, list] : top.entries()) {
        const platform::TypeInfo* type = nullptr;
        for (const platform::TypeInfo* t : reg.types())
            if (t->typeKind == platform::TypeKind::Asset && t->assetSection == key.scalar()) type = t;
        if (!type) key.fail("assets: unknown asset list \"" + std::string(key.scalar()) + "\"");
        if (!list.isSequence()) list.fail(std::string(key.scalar()) + ": expected a list");
        for (yaml::Node item : list) {
            // An item is a mapping with fields or just a name. A bare name gives an asset as its
            // type creates it, which the second pass does not visit.
            yaml::Node name = item.isMapping() ? item.get("name") : item;
            if (!name.isScalar() || !validName(name.scalar()))
                item.fail(type->name + ": every asset needs a name");
            // Only assets of the same type clash. A texture and a material may share a name, as
            // findAsset tells them apart by type.
            bool listed = false;
            if (auto same = assetsByName_.find(std::string(name.scalar())); same != assetsByName_.end())
                for (const platform::Asset* other : same->second) listed |= &other->type() == type;
            if (listed) name.fail(type->name + " \"" + std::string(name.scalar()) + "\" is listed twice");
            auto* a = static_cast<platform::Asset*>(type->create());
            // Ownership passes to assets_ at once, with a deleter that hands the object back to
            // its type, the counterpart of create. assetsByName_ holds plain pointers.
            assets_.emplace_back(a, [](platform::Asset* p) { p->type().destroy(p); });
            a->name_ = std::string(name.scalar());
            a->type_ = type;
            assetsByName_[a->name_].push_back(a);
            if (item.isMapping()) pending.push_back({a, type, item});
        }
    }
    // Fields once every asset exists, so a material can name a texture listed after it.
    ReadContext ctx;
    ctx.ref = [this](const yaml::Node& n, const platform::TypeDesc& d) -> platform::Object* {
        if (d.refTarget != platform::RefTarget::Asset) n.fail("assets can only refer to other assets");
        platform::Asset* a = nullptr;
        try {
            a = findAsset(n.scalar(), d.accepts);
        } catch (const ModelRefused& e) {
            // Raised again at the referring node, so the message has a place in the asset list.
            n.fail(e.what());
        }
        if (!a) n.fail("no asset \"" + std::string(n.scalar()) + "\" of type " + d.name);
        return a;
    };
    ctx.templ = [](const yaml::Node& n) -> platform::Template { n.fail("assets cannot name templates"); };
    for (const Pending& p : pending) {
        for (auto [key, value] : p.node.entries()) {
            if (key.scalar() == "name") continue;
            const platform::FieldInfo* f = p.type->field(key.scalar());
            if (!f) key.fail(p.type->name + " has no field \"" + std::string(key.scalar()) + "\"");
            // ctx is shared by all fields, so this is set anew for each; otherwise one field's
            // permission would carry over to the next.
            ctx.allowNonFinite = f->nonFinite;
            readValue(*f->type, value, f->address(static_cast<platform::Object*>(p.asset)), ctx,
                      p.type->name + "." + f->name);
        }
        // Runs after the asset's last field, so that it sees the values together.
        validateRead(*p.type, *p.asset, p.node);
    }
}

// Tries the assets of that name in listed order and returns the first accepted. An unknown name
// and a name of the wrong kind both give nullptr, but a model whose file is refused throws.
platform::Asset* Content::findAsset(std::string_view name, bool (*accepts)(platform::Object*)) const {
    auto it = assetsByName_.find(std::string(name));
    if (it == assetsByName_.end()) return nullptr;
    for (platform::Asset* a : it->second)
        if (accepts(a)) {
            loadModel(*a);
            return a;
        }
    return nullptr;
}

// Does nothing for other assets or for a model already read. It is const because lookups call it,
// which is why modelsRead_ is mutable.
void Content::loadModel(platform::Asset& asset) const {
    auto* model = dynamic_cast<platform::Model*>(&asset);
    if (!model || modelsRead_.count(model)) return;
    const std::string what = "model \"" + model->name() + "\": ";
    std::error_code ec;
    std::string path;
    for (const std::string& folder : modelFolders_) {
        // An empty folder would make the path relative to the working directory.
        if (folder.empty()) continue;
        const fs::path p = fs::path(folder) / model->file;
        if (!model->file.empty() && fs::is_regular_file(p, ec)) {
            // The first folder that has the file wins, so a generated model hides one of the same
            // file name in the content's models/.
            path = p.string();
            break;
        }
    }
    if (path.empty()) {
        std::string where;
        for (const std::string& folder : modelFolders_)
            if (!folder.empty()) where += (where.empty() ? "" : " or ") + folder;
        throw ModelRefused(what + "no file " + model->file + " in " + where);
    }
    try {
        loadModelFile(path, *model);
    } catch (const ModelRefused& e) {
        throw ModelRefused(what + e.what());
    }
    // Marked only after success, so a refused model is tried again at its next lookup. Presence of
    // the key is what counts, not the value.
    modelsRead_[model] = true;
}

// Compares the type itself, so an asset of a derived type is not found here; the overload above
// leaves that choice to `accepts`.
platform::Asset* Content::findAsset(std::string_view name, const platform::TypeInfo& type) const {
    auto it = assetsByName_.find(std::string(name));
    if (it == assetsByName_.end()) return nullptr;
    for (platform::Asset* a : it->second)
        if (&a->type() == &type) {
            loadModel(*a);
            return a;
        }
    return nullptr;
}

std::string Content::resolve(std::string_view relativePath) const {
    const fs::path rel(relativePath);
    // Joining an absolute path to the root would replace the root, so it is refused first.
    if (relativePath.empty() || rel.is_absolute())
        throw std::invalid_argument("\"" + std::string(relativePath) +
                                    "\" is not a path inside the content folder");
    // Any `..` part is refused, even in `a/../b`, which would stay inside.
    for (const auto& part : rel)
        if (part == "..")
            throw std::invalid_argument("\"" + std::string(relativePath) + "\" leaves the content folder");
    const fs::path full = fs::path(root_) / rel;
    // Symbolic links must not lead outside either.
    std::error_code ec;
    // weakly_canonical accepts paths whose last parts do not exist, so a missing file is left for
    // the opening step to report.
    const fs::path canonicalRoot = fs::weakly_canonical(root_, ec);
    const fs::path canonicalFull = fs::weakly_canonical(full, ec);
    if (!ec) {
        // Compares part by part rather than as text: with the root /data/content, the path
        // /data/content2/x differs at the second folder, though its text begins the same. The walk
        // has to use up the root's parts; an empty last part, as a trailing slash leaves, does not
        // count.
        auto r = canonicalRoot.begin();
        auto f = canonicalFull.begin();
        for (; r != canonicalRoot.end() && f != canonicalFull.end(); ++r, ++f)
            if (*r != *f) break;
        if (r != canonicalRoot.end() && !r->empty())
            throw std::invalid_argument("\"" + std::string(relativePath) + "\" leaves the content folder");
    }
    return full.string();
}

// The key is the path as given, so two spellings of one file are parsed separately. Documents are
// held by pointer and stay put when others are added, so returned references remain valid. A
// failure is not stored, and the next call tries again.
const yaml::Document& Content::document(const std::string& relativePath) {
    auto it = documents_.find(relativePath);
    if (it != documents_.end()) return *it->second;
    std::string full;
    std::unique_ptr<yaml::Document> doc;
    try {
        try {
            full = resolve(relativePath);
        } catch (const std::exception& e) {
            throw yaml::Error(relativePath, 0, 0, e.what());
        }
        doc = std::make_unique<yaml::Document>(yaml::parseFile(full));
    } catch (const yaml::Error& e) {
        // A file that could not be read at all has no place of its own: the scene list's entry
        // that named it is the place.
        auto listed = listedAt_.find(relativePath);
        // An error with a line of its own passes unchanged. Where several scenes name one file,
        // the first entry listed is the one told.
        if (e.line() != 0 || listed == listedAt_.end()) throw;
        const Listed& l = listed->second;
        throw yaml::Error(l.list, l.at.line, l.at.column,
                          "scene \"" + l.scene + "\": " + relativePath + ": " + e.message());
    }
    return *documents_.emplace(relativePath, std::move(doc)).first->second;
}

// Takes a bare name, not a path: `car` in `templates` gives templates/car.yaml, while `a/car`
// gives nothing. A refused name and a missing file look the same to the caller. The result is
// relative, ready for document.
std::optional<std::string> Content::fileIn(std::string_view folder, std::string_view name) const {
    if (!validName(name) || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    const std::string rel = std::string(folder) + "/" + std::string(name) + ".yaml";
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(root_) / rel, ec)) return std::nullopt;
    return rel;
}

std::optional<std::string> Content::templateFile(std::string_view name) const {
    return fileIn("templates", name);
}

std::optional<std::string> Content::partFile(std::string_view name) const {
    return fileIn("parts", name);
}

std::optional<int> Content::layer(std::string_view name) const {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    auto it = layers_.find(name);
    if (it == layers_.end()) return std::nullopt;
    return it->second;
}

}  // namespace engine
