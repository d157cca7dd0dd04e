/*
 * Turns a parsed scene document into world objects in two stages: build makes them staged, outside
 * the running world, and commit hands them over and wakes them, while discard frees them instead.
 * Building creates objects and components first and only queues their field values, so a reference
 * may name an object that stands later in the file. Templates are the exception: each is built on
 * first use, gets its own fields at once and is kept by name for later copies. Once the queue has
 * been read, the queued components are validated and the active flags worked out. A failure at any
 * point throws from build, which first frees what was listed so far.
 */
#include "engine/SceneLoader.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/Content.h"
#include "engine/Values.h"
#include "engine/World.h"
#include "engine/render/ModelFile.h"
#include "platform/core/Registry.h"

namespace engine {

using platform::Component;
using platform::GameObject;
using platform::Transform;

namespace {

// Templates may be made of templates (or name them in fields) this many deep; a longer chain is
// refused where it goes past, before it could exhaust the stack.
constexpr size_t kMaxTemplateDepth = 32;
// Copies of templates may add at most this many objects to one scene: a template of two copies of
// a template of two copies of ... stands for more objects than memory holds.
constexpr size_t kMaxCopiedObjects = 100000;

// Counts the object itself plus its descendants, recursively: a root with two children, one of
// which has a child of its own, gives 4.
size_t objectCount(GameObject& o) {
    size_t n = 1;
    for (Transform* c : o.transform().children()) n += objectCount(c->gameObject());
    return n;
}

// The keys object() accepts; it refuses others by name. A new key needs an entry here and code in
// object() or fill() that reads it, or it would be accepted and ignored.
const std::set<std::string_view> kObjectKeys = {"name",     "tag",   "layer",      "active",   "position",
                                                "rotation", "scale", "components", "children", "template"};

// Field values waiting to be read into a component. For a component listed without fields,
// `fields` holds the scalar node of its name: applyFields then sets nothing, and the validator
// still has a place to report at.
struct FieldJob {
    Component* component;
    yaml::Node fields;
    GameObject* scopeRoot;  // the template root for objects of a template, nullptr in the scene
};

}  // namespace

// Does the work of one build call and is not reused: its job list, copy count and set of copied
// components belong to a single scene. Roots go straight into the caller's StagedScene, so they
// can be found and freed there after an exception.
class SceneLoader::Builder {
  public:
    Builder(World& w, StagedScene& out, ComponentPlaces* places)
        : w_(w), content_(w.content()), out_(out), places_(places) {}

    void build(const yaml::Document& doc) {
        const yaml::Node top = doc.root();
        // An empty file is a mistake (a scene that loads as nothing, with nothing said about it).
        if (top.isNullScalar()) top.fail("an empty scene file (a scene file is a mapping with `objects:`)");
        if (!top.isMapping())
            top.fail("a scene file is a mapping with `objects:` (and `scene:`, `templates:`)");
        // Both nodes are only remembered in the loop below and read after it, so templates are
        // known before objects whatever the order of the keys in the file.
        yaml::Node objects, templates;
        for (auto [key, value] : top.entries()) {
            if (key.scalar() == "scene") {
                if (!value.isScalar()) value.fail("scene: expected the scene's name");
                // A name given by the caller wins over the file's `scene:` value.
                if (out_.name.empty()) out_.name = std::string(value.scalar());
            } else if (key.scalar() == "objects") {
                objects = value;
            } else if (key.scalar() == "templates") {
                templates = value;
            } else {
                key.fail("unknown key \"" + std::string(key.scalar()) +
                         "\" (expected scene, objects, templates)");
            }
        }
        if (templates.valid() && !templates.isNullScalar()) {
            if (!templates.isSequence()) templates.fail("templates: expected a list of objects");
            for (yaml::Node spec : templates) {
                yaml::Node name = spec.get("name");
                if (!spec.isMapping() || !name.isScalar())
                    spec.fail("templates: every template needs a name");
                // emplace does not replace an existing entry, so a second template of the same
                // name is noticed here instead of quietly winning or losing.
                if (!localTemplates_.emplace(std::string(name.scalar()), spec).second)
                    name.fail("templates: \"" + std::string(name.scalar()) + "\" is defined twice");
            }
        }
        if (objects.valid() && !objects.isNullScalar()) {
            if (!objects.isSequence()) objects.fail("objects: expected a list of objects");
            // Room first: a root built is always listed, so a failure later frees it.
            out_.roots.reserve(objects.size());
            for (yaml::Node spec : objects) {
                // Include entries are expanded in place, so the parts' objects keep the position
                // of the entry among the scene's roots.
                if (spec.isMapping() && spec.get("include").valid()) {
                    include(spec);
                    continue;
                }
                out_.roots.push_back(&object(spec, nullptr, nullptr, false));
            }
        }
        // Every template of the file is built, also those nothing refers to, so errors in them show.
        for (const auto& [name, spec] : localTemplates_) templateNamed(name, spec);
        // Each job is read from a copy: a shared template built on its first use while the job's
        // fields are read adds its own jobs to the list, which may move it.
        for (size_t i = 0; i < jobs_.size(); ++i) {
            const FieldJob job = jobs_[i];
            // By now the scene's roots are complete, which is what lets a path in one object lead
            // to another that is listed after it.
            applyFields(job);
        }
        // Validators run once every field of the file is read, so that they may look at the objects
        // their references point at.
        for (const FieldJob& job : jobs_) validateRead(job.component->type(), *job.component, job.fields);
        // Done last, when each object has its final `active` value and its final parent. Roots
        // have nothing above them, so they start from an active parent.
        for (GameObject* r : out_.roots) settleActive(*r, true);
        for (GameObject* r : out_.templateRoots) settleActive(*r, true);
    }

  private:
    // `- include: Name`: the objects of content/parts/Name.yaml (one object or a list) join the
    // scene as its own, so their paths reach the scene's other objects and theirs reach them.
    void include(const yaml::Node& spec) {
        // The objects of a part are built with no scope root, so their paths are looked up among
        // the scene's roots. A part cannot include another part: its entries go directly to
        // object(), which does not know the key `include`.
        if (spec.size() != 1) spec.fail("include: an include entry has no other keys");
        const yaml::Node name = spec.get("include");
        if (!name.isScalar()) name.fail("include: expected the name of a scene part");
        const auto file = content_.partFile(name.scalar());
        if (!file) name.fail("include: unknown scene part \"" + std::string(name.scalar()) + "\"");
        const yaml::Node part =
            sharedDocument(*file, name, "include: scene part \"" + std::string(name.scalar()) + "\"").root();
        if (part.isMapping()) {
            out_.roots.reserve(out_.roots.size() + 1);
            out_.roots.push_back(&object(part, nullptr, nullptr, false));
            return;
        }
        if (!part.isSequence()) part.fail("a scene part holds one object or a list of objects");
        out_.roots.reserve(out_.roots.size() + part.size());
        for (yaml::Node o : part) out_.roots.push_back(&object(o, nullptr, nullptr, false));
    }

    // Builds one object and, through fill(), its children. With a `parent` the object hangs below
    // it and is dealt with through its root on failure; without one the caller must list the
    // returned root, and until then this method frees it. `scopeRoot` limits the paths of the
    // fields to one template and is null for scene objects.
    GameObject& object(const yaml::Node& spec, GameObject* parent, GameObject* scopeRoot, bool isTemplate) {
        if (!spec.isMapping()) spec.fail("expected an object (a mapping with name, components, ...)");
        for (auto [key, value] : spec.entries())
            if (!kObjectKeys.count(key.scalar()))
                key.fail("unknown object key \"" + std::string(key.scalar()) + "\"");

        GameObject* o = nullptr;
        if (yaml::Node t = spec.get("template"); t.valid()) {
            if (!t.isScalar()) t.fail("template: expected a template name");
            const platform::Template tpl = templateNamed(std::string(t.scalar()), t);
            // The size is added before the copy is made, so a scene over the limit is refused
            // without spending the memory. The sum runs over the whole build, including copies
            // made inside templates: a template of 3 objects used twice adds 6. A sum of exactly
            // 100000 still passes.
            const size_t size = objectCount(tpl.root.require());
            copiedObjects_ += size;
            if (copiedObjects_ > kMaxCopiedObjects)
                t.fail("template \"" + std::string(t.scalar()) + "\" (" + std::to_string(size) +
                       " objects) takes the copies of templates in this scene past " +
                       std::to_string(kMaxCopiedObjects) + " objects");
            // templateNamed has already read the template's own fields, so the copy starts with
            // its values, and what `spec` lists is laid over them.
            o = &w_.cloneStaged(tpl.root.require());
            try {
                markCloned(*o, t);
                // Growing the parent's list may throw, so it comes before the parent pointer is
                // set. If it does, the copy is not yet in the parent's list and is freed on its
                // own.
                if (parent) parent->transform_.children_.push_back(&o->transform_);
            } catch (...) {
                w_.discardStaged(*o);
                throw;
            }
            if (parent) o->transform_.parent_ = &parent->transform_;
        } else {
            o = &w_.createStaged("GameObject", parent);
        }
        if (parent) {
            fill(*o, spec, scopeRoot, isTemplate);
            return *o;
        }
        // A root is not yet listed anywhere: free it here if anything about it is wrong.
        try {
            fill(*o, spec, scopeRoot, isTemplate);
        } catch (...) {
            w_.discardStaged(*o);
            throw;
        }
        return *o;
    }

    // Applies the keys of `spec` to a new object or to a copy of a template. A key that is absent
    // leaves the present value alone, so a copy keeps the template's name, tag, layer and
    // transform unless the entry gives others.
    void fill(GameObject& objRef, const yaml::Node& spec, GameObject* scopeRoot, bool isTemplate) {
        GameObject* o = &objRef;
        if (isTemplate) markTemplate(*o);
        // The outermost object of a template becomes the scope for everything below it, including
        // copies of other templates used inside. A copy placed in the scene has no scope, so the
        // fields listed on it may name scene objects.
        if (!scopeRoot && isTemplate) scopeRoot = o;

        if (yaml::Node n = spec.get("name"); n.valid()) {
            if (!n.isScalar() || n.scalar().empty()) n.fail("name: expected a name");
            o->name_ = std::string(n.scalar());
        }
        if (yaml::Node n = spec.get("tag"); n.valid()) {
            if (!n.isScalar() || n.scalar().empty()) n.fail("tag: expected a tag");
            o->tag_ = std::string(n.scalar());
        }
        // A number from 0 to 31 is taken directly; any other scalar is looked up as a layer name.
        // So 5 is layer 5, while 40 is out of range and fails unless the content has a layer of
        // that name.
        if (yaml::Node n = spec.get("layer"); n.valid()) {
            std::optional<int> layer;
            if (auto i = n.asInt(); i && *i >= 0 && *i <= 31)
                layer = static_cast<int>(*i);
            else if (n.isScalar())
                layer = content_.layer(n.scalar());
            if (!layer)
                n.fail("layer: expected a layer number 0 to 31 or a layer name, got " + yaml::toString(n));
            o->layer_ = *layer;
        }
        if (yaml::Node n = spec.get("active"); n.valid()) {
            auto b = n.asBool();
            if (!b) n.fail("active: expected true or false");
            // Only the object's own switch is set here; settleActive later combines it with those
            // of its parents.
            o->activeSelf_ = *b;
        }
        Transform& t = o->transform_;
        if (yaml::Node n = spec.get("position"); n.valid()) t.localPosition_ = vector3(n, "position");
        if (yaml::Node n = spec.get("rotation"); n.valid())
            t.localRotation_ = platform::Quaternion::euler(vector3(n, "rotation"));
        if (yaml::Node n = spec.get("scale"); n.valid()) t.localScale_ = vector3(n, "scale");

        if (yaml::Node list = spec.get("components"); list.valid() && !list.isNullScalar()) {
            if (!list.isSequence()) list.fail("components: expected a list");
            for (yaml::Node item : list) component(*o, item, scopeRoot);
        }
        // Children listed on a copy are added to those it got from the template. They are not
        // matched by name, so an entry called like a copied child makes a second one.
        if (yaml::Node list = spec.get("children"); list.valid() && !list.isNullScalar()) {
            if (!list.isSequence()) list.fail("children: expected a list of objects");
            for (yaml::Node child : list) object(child, o, scopeRoot, isTemplate);
        }
    }

    platform::Vector3 vector3(const yaml::Node& n, const char* what) {
        platform::Vector3 v;
        ReadContext none;
        readValue(*platform::typeDesc<platform::Vector3>(), n, &v, none, what);
        // The transform is written directly from this result, so NaN and infinities must be
        // stopped here.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            n.fail(std::string(what) + ": every value must be a finite number");
        return v;
    }

    // Adds or finds the component at once but only queues its fields, since the objects they refer
    // to may not exist yet. An entry is either a bare type name or a mapping with exactly one key.
    void component(GameObject& o, const yaml::Node& item, GameObject* scopeRoot) {
        yaml::Node nameNode, fields;
        if (item.isScalar()) {
            nameNode = item;
        } else if (item.isMapping() && item.size() == 1) {
            auto entry = *item.entries().begin();
            nameNode = entry.key;
            fields = entry.value;
        } else {
            item.fail("expected a component: `Type` or `Type: {field: value}`");
        }
        const platform::TypeInfo* type = platform::Registry::instance().find(nameNode.scalar());
        if (!type || type->typeKind != platform::TypeKind::Component)
            nameNode.fail("unknown component \"" + std::string(nameNode.scalar()) + "\"");
        if (type->cppType == typeid(Transform))
            nameNode.fail("Transform is part of every object; set position, rotation, scale");
        if (fields.valid() && !fields.isNullScalar() && !fields.isMapping())
            fields.fail(type->name + ": expected a mapping of fields");
        // On an object made from a template, a listed component sets fields of the copy's own
        // component of that type, if it has one.
        Component* c = nullptr;
        // Only components that came with the copy are matched, and the first of the type is taken.
        // Listing a type twice on an ordinary object therefore adds two components, while on a
        // copy that has the type both entries set the same one.
        for (Component* existing : o.components_)
            if (&existing->type() == type && cloned_.count(existing)) {
                c = existing;
                break;
            }
        if (!c) c = &w_.addStagedComponent(o, *type);
        // A component reused from a copy gets a second place here, after the one markCloned
        // recorded for it.
        if (places_) places_->emplace_back(c, nameNode);
        // Listed without fields, the component is still checked by its type's validator (at its name).
        if (fields.valid() && fields.isMapping())
            jobs_.push_back({c, fields, scopeRoot});
        else if (type->validate)
            jobs_.push_back({c, nameNode, scopeRoot});
    }

    // Reads the queued fields into the component's memory through the registered field addresses.
    // References are resolved relative to the component's own object and within the job's scope; a
    // field that names a template may build that template on the spot, which changes jobs_.
    void applyFields(const FieldJob& job) {
        Component& c = *job.component;
        const platform::TypeInfo& type = c.type();
        ReadContext ctx;
        ctx.ref = [&](const yaml::Node& n, const platform::TypeDesc& d) {
            return resolveRef(n, d, c.gameObject(), job.scopeRoot);
        };
        ctx.templ = [&](const yaml::Node& n) { return templateNamed(std::string(n.scalar()), n); };
        if (!job.fields.isMapping()) return;
        for (auto [key, value] : job.fields.entries()) {
            const platform::FieldInfo* f = type.field(key.scalar());
            // A registered field called `enabled` would come first; otherwise the key switches the
            // flag that behaviours carry outside their registered fields.
            if (!f && key.scalar() == "enabled" && type.isBehaviour) {
                auto b = value.asBool();
                if (!b) value.fail(type.name + ".enabled: expected true or false");
                if (*b)
                    c.flags_ |= Component::kEnabled;
                else
                    c.flags_ &= ~Component::kEnabled;
                continue;
            }
            if (!f) key.fail(type.name + " has no field \"" + std::string(key.scalar()) + "\"");
            // One context serves the whole mapping, so this is set anew for each field; otherwise
            // a field would inherit the permission of the one before it.
            ctx.allowNonFinite = f->nonFinite;
            readValue(*f->type, value, f->address(static_cast<platform::Object*>(&c)), ctx,
                      type.name + "." + f->name);
        }
    }

    // Turns the text of a reference into an asset, an object or a component, depending on what the
    // field's type wants. For a component the transform is tried first, then the object's
    // components in order, and the first accepted one is used.
    platform::Object* resolveRef(const yaml::Node& n, const platform::TypeDesc& d, GameObject& self,
                                 GameObject* scopeRoot) {
        const std::string text(n.scalar());
        if (d.refTarget == platform::RefTarget::Asset) {
            platform::Asset* a = nullptr;
            try {
                a = content_.findAsset(text, d.accepts);
            } catch (const ModelRefused& e) {
                // A refused model carries no place in the scene, so its message is reported at the
                // reference that asked for it.
                n.fail(e.what());
            }
            // Cuts four characters from the front and one from the end, which leaves the inner
            // name for a type written like Ref<Door>: 9 characters, of which 4 are kept, giving
            // Door.
            if (!a) n.fail("no asset \"" + text + "\" of type " + d.name.substr(4, d.name.size() - 5));
            return a;
        }
        GameObject* target = resolvePath(text, self, scopeRoot);
        if (!target) n.fail("no object at path \"" + text + "\"");
        if (d.refTarget == platform::RefTarget::GameObject) return target;
        if (d.accepts(&target->transform_)) return &target->transform_;
        for (Component* c : target->components_)
            if (d.accepts(c)) return c;
        n.fail("the object at \"" + text + "\" has no component of type " +
               d.name.substr(4, d.name.size() - 5));
    }

    // Finds an object by path, or returns null. Paths that begin with a `.` or `..` part start at
    // `self`; others start with the name of a root. From Player/Gun, `../Camera` goes up to Player
    // and then down to its child Camera.
    GameObject* resolvePath(std::string_view path, GameObject& self, GameObject* scopeRoot) const {
        // Takes the first part off `rest`: HUD/Guns/Fire gives HUD and leaves Guns/Fire, and the
        // last part leaves it empty, which ends the walk below.
        auto next = [&](std::string_view& rest) {
            const size_t slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            return part;
        };
        GameObject* at = nullptr;
        std::string_view rest = path;
        if (path == "." || path == ".." || path.starts_with("./") || path.starts_with("../")) {
            at = &self;
        } else {
            const std::string_view first = next(rest);
            // Inside a template the first part must be the template root's own name. The scene's
            // roots are not consulted, so template fields can be read while those roots are still
            // being built.
            if (scopeRoot) {
                if (scopeRoot->name_ == first) at = scopeRoot;
            } else {
                for (GameObject* r : out_.roots) {
                    if (r->name_ != first) continue;
                    // Roots may share a name, so one is taken only if the rest of the path exists
                    // under it. With two roots called Canvas, Canvas/HUD picks the first that has
                    // a HUD.
                    if (rest.empty() || r->transform_.find(rest)) {
                        at = r;
                        break;
                    }
                }
            }
            if (!at) return nullptr;
        }
        while (at && !rest.empty()) {
            const std::string_view part = next(rest);
            // Empty parts are skipped like `.`, so Player//Gun means the same as Player/Gun.
            if (part == "." || part.empty()) continue;
            if (part == "..") {
                if (scopeRoot && at == scopeRoot) return nullptr;  // a template's paths stay inside it
                // Going above a scene root gives null, which ends the loop and makes the path
                // fail.
                at = at->transform_.parent_ ? &at->transform_.parent_->gameObject() : nullptr;
                continue;
            }
            Transform* child = nullptr;
            // The first child of that name is followed; if the rest of the path is missing below
            // it, later children of the same name are not tried.
            for (Transform* c : at->transform_.children_)
                if (c->gameObject().name_ == part) {
                    child = c;
                    break;
                }
            at = child ? &child->gameObject() : nullptr;
        }
        return at;
    }

    // A shared file read for the node `at` that names it: a file that cannot be read at all (it
    // leaves the content folder, it is not a regular file) is told at `at`, the place that chose it.
    const yaml::Document& sharedDocument(const std::string& file, const yaml::Node& at,
                                         const std::string& what) {
        try {
            return content_.document(file);
        } catch (const yaml::Error& e) {
            // An error with a line number already points into the shared file and is passed on
            // unchanged.
            if (e.line() != 0) throw;
            const bool named = e.message().find(file) != std::string::npos;
            at.fail(what + ": " + (named ? "" : file + ": ") + e.message());
        }
    }

    // Returns the template of that name, building it the first time. The scene's own templates are
    // looked up before the content's template files, so a local one hides a file of the same name.
    // Later calls get the same root, which is copied or referred to but not built again.
    platform::Template templateNamed(const std::string& name, const yaml::Node& at) {
        if (auto it = out_.templates.find(name); it != out_.templates.end()) return it->second;
        // The name is still being built, so its object tree asks for a copy of itself, directly or
        // through other templates, and would never end.
        if (building_.count(name)) at.fail("template \"" + name + "\" contains itself");
        if (chain_.size() >= kMaxTemplateDepth)
            at.fail("template \"" + name + "\" goes past " + std::to_string(kMaxTemplateDepth) +
                    " templates inside templates (the chain starts at \"" + chain_.front() + "\")");
        chain_.push_back(name);
        // Takes the name off the chain on return and on an exception alike, so the depth covers
        // the reading of the fields below as well as the building of the objects.
        struct Pop {
            std::vector<std::string>& chain;
            ~Pop() { chain.pop_back(); }
        } pop{chain_};
        yaml::Node spec;
        if (auto it = localTemplates_.find(name); it != localTemplates_.end()) {
            spec = it->second;
        } else if (auto file = content_.templateFile(name)) {
            spec = sharedDocument(*file, at, "template \"" + name + "\"").root();
            if (!spec.isMapping()) spec.fail("a template file holds one object");
        } else {
            at.fail("unknown template \"" + name + "\"");
        }
        building_.insert(name);
        out_.templateRoots.reserve(out_.templateRoots.size() + 1);
        // Jobs from this index on belong to this template; those before it belong to whatever was
        // being built when it was asked for.
        const size_t firstJob = jobs_.size();
        GameObject& root = object(spec, nullptr, nullptr, true);
        // Without a `name` of its own the root takes the template's, even over a name copied from
        // another template. This must come before the fields are read, because paths inside the
        // template start with the root's name.
        if (!spec.get("name").valid()) root.name_ = name;
        building_.erase(name);
        out_.templateRoots.push_back(&root);
        platform::Template t{name, platform::Ref<GameObject>(&root)};
        // Registered before its fields are read, so a field that names this same template,
        // directly or by way of another, finds it here and does not start a second build.
        out_.templates.emplace(name, t);
        // The template's own fields now, before anything copies it: an object made from the
        // template is cloned at once and must get its values, not the types' defaults. (Its paths
        // stay inside it, so everything they name exists.)
        std::vector<FieldJob> own(jobs_.begin() + static_cast<long>(firstJob), jobs_.end());
        // The jobs are taken off the shared list so that the loop in build does not read them
        // again. They are read from a separate copy, since reading them may build further
        // templates that use the same list.
        jobs_.resize(firstJob);
        for (const FieldJob& job : own) applyFields(job);
        return t;
    }

    void markTemplate(GameObject& o) {
        o.isTemplate_ = true;
        for (Transform* c : o.transform_.children_) markTemplate(c->gameObject());
    }
    // Remembers the components that came with a copy, so that component() can tell them from ones
    // added by the entry. Their place is the `template:` value, as they are not written out in the
    // scene.
    void markCloned(GameObject& o, const yaml::Node& at) {
        for (Component* c : o.components_) {
            cloned_.insert(c);
            if (places_) places_->emplace_back(c, at);
        }
        for (Transform* c : o.transform_.children_) markCloned(c->gameObject(), at);
    }

    // An object is active only if it and everything above it are: a child with `active: true`
    // under an inactive parent ends up inactive. The components' flag follows their object, and
    // nothing is woken here.
    void settleActive(GameObject& o, bool parentActive) {
        o.activeInHierarchy_ = o.activeSelf_ && parentActive;
        for (Component* c : o.components_) {
            if (o.activeInHierarchy_)
                c->flags_ |= Component::kActive;
            else
                c->flags_ &= ~Component::kActive;
        }
        for (Transform* c : o.transform_.children_) settleActive(c->gameObject(), o.activeInHierarchy_);
    }

    World& w_;
    Content& content_;
    StagedScene& out_;
    // Pending field values in the order they were met. templateNamed removes the ones it added, so
    // entries below its starting index must stay where they are while it runs.
    std::vector<FieldJob> jobs_;
    std::map<std::string, yaml::Node> localTemplates_;
    // Names whose object tree is being created right now. Unlike chain_, a name leaves before its
    // fields are read, because a field may refer to its own template while the tree may not
    // contain it.
    std::set<std::string> building_;
    // The templates being built, outermost first (also while their fields name further ones).
    std::vector<std::string> chain_;
    size_t copiedObjects_ = 0;
    std::set<const Component*> cloned_;
    ComponentPlaces* places_;
};

// Builds the staged scene, or frees it and throws again. The name comes from `listName`, then from
// `scene:` in the file, then from the file name without its extension: Level3.yaml gives Level3.
// `places` may be null when nobody needs to know where components were written.
std::unique_ptr<StagedScene> SceneLoader::build(World& world, const yaml::Document& doc,
                                                const std::string& listName, ComponentPlaces* places) {
    auto out = std::make_unique<StagedScene>();
    out->name = listName;
    Builder b(world, *out, places);
    try {
        b.build(doc);
    } catch (...) {
        discard(world, *out);
        throw;
    }
    if (out->name.empty()) out->name = std::filesystem::path(doc.fileName()).stem().string();
    return out;
}

// Hands the staged objects to the world. The order matters: templates and roots are listed and
// every root is registered before the first one wakes, so code run by waking finds the whole
// scene. A template whose name the world already has replaces the old entry.
void SceneLoader::commit(World& w, StagedScene& s) {
    for (GameObject* t : s.templateRoots) w.templateRoots_.push_back(t);
    for (auto& [name, t] : s.templates) w.templates_[name] = t;
    for (GameObject* r : s.roots) w.roots_.push_back(r);
    for (GameObject* r : s.roots) w.registerLive(*r);
    // A root whose handle no longer resolves to it is passed over, for example when waking an
    // earlier root removed it. The loop runs over the staged list, so changes to the world's own
    // list do not disturb it.
    for (GameObject* r : s.roots)
        if (platform::HandleTable::resolve(r->handle()) == r) w.wake(*r);
    // The world holds these objects now; emptying the lists keeps a later discard from freeing
    // them.
    s.roots.clear();
    s.templateRoots.clear();
    s.templates.clear();
}

// Frees a scene that was not committed, including one only partly built, since build lists its
// roots as it goes. The lists are emptied, so a second call finds nothing to free.
void SceneLoader::discard(World& w, StagedScene& s) {
    for (GameObject* r : s.roots) w.discardStaged(*r);
    for (GameObject* t : s.templateRoots) w.discardStaged(*t);
    s.roots.clear();
    s.templateRoots.clear();
    s.templates.clear();
}

}  // namespace engine
