/*
 * Checks a staged scene, before it runs, against the needs its component types declare. One walk
 * over the scene's own objects collects components and tags and decides whether the scene is a
 * mission. Only then are template components added, and each need passes through its conditions
 * before being tested. Template components have needs of their own, but an object in a template
 * never satisfies a need for a tagged object.
 */
#include "engine/SceneNeeds.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/Registry.h"

namespace engine {

using platform::Component;
using platform::GameObject;
using platform::SceneNeed;

namespace {

// Visits a parent before its children, depth first and regardless of active flags. This order
// decides which component counts as the first to have an unmet need.
void eachObject(GameObject& o, const std::function<void(GameObject&)>& visit) {
    visit(o);
    for (platform::Transform* c : o.transform().children()) eachObject(c->gameObject(), visit);
}

bool fieldSet(const Component& c, const std::string& name) {
    const platform::FieldInfo* f = c.type().field(name);
    // An unknown field name counts as not set, so the need is reported rather than passed over.
    if (!f) return false;
    const void* at = f->address(const_cast<platform::Object*>(static_cast<const platform::Object*>(&c)));
    if (f->type->kind == platform::Kind::Ref) return f->type->getRef(at) != nullptr;
    if (f->type->kind == platform::Kind::Template)
        return bool(static_cast<const platform::Template*>(at)->root);
    if (f->type->kind == platform::Kind::Vector) return f->type->vectorSize(at) > 0;
    // Other kinds, such as numbers or bools, have no empty state here and count as set whatever
    // their value.
    return true;
}

// Whether the bool field `name` of `c` is set (false for any other field).
bool flagSet(const Component& c, const std::string& name) {
    const platform::FieldInfo* f = c.type().field(name);
    if (!f || f->type->kind != platform::Kind::Bool) return false;
    return *static_cast<const bool*>(
        f->address(const_cast<platform::Object*>(static_cast<const platform::Object*>(&c))));
}

bool hasOneOfTags(const GameObject& o, const std::vector<std::string>& tags) {
    for (const auto& t : tags)
        if (o.compareTag(t)) return true;
    return false;
}

}  // namespace

void forEachComponent(const StagedScene& scene, const std::function<void(Component&)>& visit) {
    for (GameObject* r : scene.roots)
        eachObject(*r, [&](GameObject& o) {
            for (Component* c : o.components()) visit(*c);
        });
}

bool holdsMissionController(const StagedScene& scene) {
    bool found = false;
    // The visitor cannot stop the walk, so found keeps an earlier hit while the remaining
    // components go by.
    forEachComponent(scene, [&](Component& c) { found = found || c.type().holdsSceneToNeeds; });
    return found;
}

std::string describeNeed(const SceneNeed& need) {
    if (need.what == SceneNeed::What::Field) return "its field " + need.name + " set";  // a list: not empty
    std::string s = "an object tagged \"" + need.name + "\"";
    if (!need.component.empty()) s += " with a " + need.component;
    return s;
}

std::vector<std::string> missingSceneNeeds(const StagedScene& scene, const ComponentPlaces& places) {
    std::vector<Component*> inScene, all;
    std::multimap<std::string, const GameObject*> tagged;
    bool mission = false;
    for (GameObject* r : scene.roots)
        eachObject(*r, [&](GameObject& o) {
            tagged.emplace(o.tag(), &o);
            for (Component* c : o.components()) {
                inScene.push_back(c);
                mission = mission || c->type().holdsSceneToNeeds;
            }
        });
    if (!mission) return {};
    all = inScene;
    // Appended after the scene's own components, so a need unmet in both is reported at the
    // scene's component.
    for (GameObject* t : scene.templateRoots)
        eachObject(
            *t, [&](GameObject& o) { all.insert(all.end(), o.components().begin(), o.components().end()); });
    // Type names from the scene and its templates together: a sceneHolds condition is fulfilled
    // even by a component that only a template has.
    std::set<std::string> held;
    for (const Component* c : all) held.insert(c->type().name);

    std::unordered_map<const Component*, yaml::Node> placeOf;
    for (const auto& [c, node] : places) placeOf[c] = node;
    // Several objects may share a tag, and one match is enough, but the tag and the component must
    // be on the same object. The type name has to be equal, so a derived type does not count.
    auto taggedHas = [&](const SceneNeed& need) {
        auto [from, to] = tagged.equal_range(need.name);
        for (auto it = from; it != to; ++it) {
            if (need.component.empty()) return true;
            for (const Component* c : it->second->components())
                if (c->type().name == need.component) return true;
        }
        return false;
    };

    std::vector<std::string> out;
    // Keyed by the need's address within its type, and filled only when a need is unmet. If the
    // first of two components has its field set and the second does not, the second is still
    // checked and reported.
    std::set<std::pair<const platform::TypeInfo*, const SceneNeed*>> reported;
    for (const Component* c : all) {
        const platform::TypeInfo& type = c->type();
        for (const SceneNeed& need : type.sceneNeeds) {
            // Each condition that is left empty does not restrict the need. The unless flag is
            // read from this very component, so it excuses one component and not others of its
            // type.
            if (!need.appliesTo(scene.name) || reported.count({&type, &need})) continue;
            if (!need.ownTags.empty() && !hasOneOfTags(c->gameObject(), need.ownTags)) continue;
            if (!need.sceneHolds.empty() && !held.count(need.sceneHolds)) continue;
            if (!need.unless.empty() && flagSet(*c, need.unless)) continue;
            const bool met = need.what == SceneNeed::What::Field ? fieldSet(*c, need.name) : taggedHas(need);
            if (met) continue;
            reported.insert({&type, &need});
            std::string place;
            if (auto it = placeOf.find(c); it != placeOf.end()) {
                const yaml::Mark m = it->second.mark();
                place = std::string(it->second.fileName()) + ":" + std::to_string(m.line) + ":" +
                        std::to_string(m.column) + ": ";
            }
            out.push_back(place + type.name + " needs " + describeNeed(need) + " in the mission scene \"" +
                          scene.name + "\": " + need.why);
        }
    }
    return out;
}

}  // namespace engine
