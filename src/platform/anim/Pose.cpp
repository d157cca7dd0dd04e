/*
 * Turns clips and animator state into node poses, and those into the matrices a skinned model is
 * drawn with. animatedPose starts from the rest pose, samples and cross-fades clips layer by layer
 * through samplePose and blendPose, and leaves one local pose per node. nodeMatrices then
 * multiplies local poses down the tree, linkedPose may replace some of those matrices with the
 * places of other objects, and jointMatrices comes last, since it reads the finished node
 * matrices. Scratch vectors are thread_local and reused, so their old contents must be overwritten
 * before each use.
 */
#include "platform/anim/Pose.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/BoneLinks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {

// Column-major: elements 0-2, 4-6 and 8-10 are the turned axes, each times its own scale, and
// 12-14 are the translation. The quaternion must have unit length, or the formula adds a scale of
// its own. With no turn, scale 2 and translation (1, 2, 3), the diagonal reads 2, 2, 2, 1 and
// elements 12-14 read 1, 2, 3.
ModelMatrix trsMatrix(Vector3 t, Quaternion q, Vector3 s) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    ModelMatrix r;
    float* m = r.m;
    m[0] = (1 - 2 * (y * y + z * z)) * s.x;
    m[1] = (2 * (x * y + z * w)) * s.x;
    m[2] = (2 * (x * z - y * w)) * s.x;
    m[3] = 0;
    m[4] = (2 * (x * y - z * w)) * s.y;
    m[5] = (1 - 2 * (x * x + z * z)) * s.y;
    m[6] = (2 * (y * z + x * w)) * s.y;
    m[7] = 0;
    m[8] = (2 * (x * z + y * w)) * s.z;
    m[9] = (2 * (y * z - x * w)) * s.z;
    m[10] = (1 - 2 * (x * x + y * y)) * s.z;
    m[11] = 0;
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    m[15] = 1;
    return r;
}

// Element (row, c) lies at c * 4 + row, so the inner loop runs along a row of a and down a column
// of b. Swapping the arguments changes the result: a parent's matrix goes left, the child's local
// one right.
ModelMatrix multiply(const ModelMatrix& a, const ModelMatrix& b) {
    ModelMatrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = v;
        }
    return r;
}

ModelMatrix affineInverse(const ModelMatrix& m) {
    // The upper 3x3 by its adjugate, then the translation taken back through it.
    const float a = m.m[0], b = m.m[4], c = m.m[8];
    const float d = m.m[1], e = m.m[5], f = m.m[9];
    const float g = m.m[2], h = m.m[6], i = m.m[10];
    // Cofactors of the first row; they give the determinant and, divided by it, the first column
    // of the inverse.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // Written as a negated comparison so that a NaN determinant also ends here. A uniform scale of
    // 1e-7 has determinant 1e-21 and counts as singular.
    if (!(std::fabs(det) > 1e-20f)) return ModelMatrix{};
    const float inv = 1.0f / det;
    ModelMatrix r;
    r.m[0] = A * inv;
    r.m[1] = B * inv;
    r.m[2] = C * inv;
    r.m[4] = -(b * i - c * h) * inv;
    r.m[5] = (a * i - c * g) * inv;
    r.m[6] = -(a * h - b * g) * inv;
    r.m[8] = (b * f - c * e) * inv;
    r.m[9] = -(a * f - c * d) * inv;
    r.m[10] = (a * e - b * d) * inv;
    r.m[3] = r.m[7] = r.m[11] = 0;
    const float tx = m.m[12], ty = m.m[13], tz = m.m[14];
    // Uses the inverted 3x3 just stored, so it has to come after it. For scale 2 and x translation
    // 4, r.m[0] is 0.5 and r.m[12] is -2.
    r.m[12] = -(r.m[0] * tx + r.m[4] * ty + r.m[8] * tz);
    r.m[13] = -(r.m[1] * tx + r.m[5] * ty + r.m[9] * tz);
    r.m[14] = -(r.m[2] * tx + r.m[6] * ty + r.m[10] * tz);
    r.m[15] = 1;
    return r;
}

void restPose(const Model& model, std::vector<NodePose>& out) {
    // Each element is overwritten below, so a reused vector carries nothing over from an earlier
    // pose.
    out.resize(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& n = model.nodes[i];
        out[i] = NodePose{n.translation, n.rotation, n.scale};
    }
}

namespace {

// The channel's value at `t` (already within the clip), `width` floats into `v`.
void sampleChannel(const ModelChannel& ch, float t, int width, float* v) {
    // Only keys with both a time and a full set of values count: 5 times with 12 floats at width 3
    // give 4 keys.
    const size_t keys = std::min(ch.times.size(), ch.values.size() / static_cast<size_t>(width));
    // v stays as the caller filled it, which is how a channel without keys keeps the rest value.
    if (keys == 0) return;
    const float* values = ch.values.data();
    // The last key at or before t.
    const auto next = std::upper_bound(ch.times.begin(), ch.times.begin() + static_cast<ptrdiff_t>(keys), t);
    // Before the first key its value is held; this also keeps k below from going under zero.
    if (next == ch.times.begin()) {
        std::copy(values, values + width, v);
        return;
    }
    // The search needs ascending times. With keys at 0, 1 and 2 and t = 1.5, next points at 2 and
    // k is 1.
    const size_t k = static_cast<size_t>(next - ch.times.begin()) - 1;
    const float* a = values + k * static_cast<size_t>(width);
    // Past the last key there is nothing to interpolate towards, so its value is held, as it is
    // for stepped channels.
    if (k + 1 >= keys || ch.interpolation == ModelChannel::Interpolation::Step) {
        std::copy(a, a + width, v);
        return;
    }
    const float* b = a + width;
    const float span = ch.times[k + 1] - ch.times[k];
    // With keys at 1 and 3 and t = 1.5, u is 0.25.
    const float u = span > 0.0f ? (t - ch.times[k]) / span : 1.0f;
    // Width 4 means a rotation here, which needs slerp; translation and scale come with width 3
    // and mix per component.
    if (width == 4) {
        const Quaternion q = Quaternion::slerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, u);
        v[0] = q.x, v[1] = q.y, v[2] = q.z, v[3] = q.w;
    } else {
        for (int i = 0; i < width; ++i) v[i] = a[i] + (b[i] - a[i]) * u;
    }
}

// A looping time equal to the duration wraps to 0, while a non-looping one holds the end. For a
// duration of 2, looping time 5 gives 1 and -0.5 gives 1.5, because fmod keeps the sign and d is
// added. An empty clip returns 0 before fmod could divide by zero.
double clipTime(const ModelClip& clip, double time, bool loop) {
    const double d = clip.duration;
    if (d <= 0.0) return 0.0;
    if (loop) {
        double t = std::fmod(time, d);
        if (t < 0.0) t += d;
        return t;
    }
    return std::clamp(time, 0.0, d);
}

// Scratch poses for animatedPose, kept between calls so drawing a frame allocates nothing.
thread_local std::vector<NodePose> tLayer, tNext;
// One flag per node, reset for each layer that is mixed rather than swapped in.
thread_local std::vector<char> tMoved;

// Marks the nodes clip `clip` moves.
void markMoved(const ModelClip& clip, std::vector<char>& moved) {
    // Channels whose node is negative or outside the model are passed over, as in samplePose.
    for (const ModelChannel& ch : clip.channels)
        if (ch.node >= 0 && static_cast<size_t>(ch.node) < moved.size())
            moved[static_cast<size_t>(ch.node)] = 1;
}

}  // namespace

// A clip index outside the model leaves the plain rest pose; animatedPose relies on this when a
// state without a clip fades into one that has one. The root correction at the end is proportional
// to time: with rootDistance 1.2, duration 2 and t = 0.5, it takes 0.3 from z.
void samplePose(const Model& model, int clipIndex, double time, bool loop, std::vector<NodePose>& out) {
    restPose(model, out);
    if (clipIndex < 0 || static_cast<size_t>(clipIndex) >= model.clips.size()) return;
    const ModelClip& clip = model.clips[static_cast<size_t>(clipIndex)];
    const double t = clipTime(clip, time, loop);
    const float ft = static_cast<float>(t);
    for (const ModelChannel& ch : clip.channels) {
        if (ch.node < 0 || static_cast<size_t>(ch.node) >= out.size()) continue;
        NodePose& p = out[static_cast<size_t>(ch.node)];
        float v[4];
        switch (ch.path) {
            case ModelChannel::Path::Translation:
                // Each case loads the present value first, since sampleChannel may leave v
                // untouched.
                v[0] = p.translation.x, v[1] = p.translation.y, v[2] = p.translation.z;
                sampleChannel(ch, ft, 3, v);
                p.translation = {v[0], v[1], v[2]};
                break;
            case ModelChannel::Path::Rotation:
                v[0] = p.rotation.x, v[1] = p.rotation.y, v[2] = p.rotation.z, v[3] = p.rotation.w;
                sampleChannel(ch, ft, 4, v);
                // trsMatrix expects a unit quaternion, and stored keys need not be exactly that.
                p.rotation = Quaternion{v[0], v[1], v[2], v[3]}.normalized();
                break;
            case ModelChannel::Path::Scale:
                v[0] = p.scale.x, v[1] = p.scale.y, v[2] = p.scale.z;
                sampleChannel(ch, ft, 3, v);
                p.scale = {v[0], v[1], v[2]};
                break;
        }
    }
    // The root's forward travel moves the object (root motion), not the drawn body: take out the
    // part of it the clip has covered by now, so the body stays over the object and a loop joins.
    if (clip.rootNode >= 0 && static_cast<size_t>(clip.rootNode) < out.size() && clip.duration > 0.0f)
        out[static_cast<size_t>(clip.rootNode)].translation.z -=
            clip.rootDistance * static_cast<float>(t / clip.duration);
}

// Changes a in place. The weight is clamped, and nodes that only the longer pose has are left as
// they are.
void blendPose(std::vector<NodePose>& a, const std::vector<NodePose>& b, float w) {
    const size_t n = std::min(a.size(), b.size());
    const float u = std::clamp(w, 0.0f, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        a[i].translation = Vector3::lerpUnclamped(a[i].translation, b[i].translation, u);
        a[i].rotation = Quaternion::slerp(a[i].rotation, b[i].rotation, u);
        a[i].scale = Vector3::lerpUnclamped(a[i].scale, b[i].scale, u);
    }
}

void nodeMatrices(const Model& model, const std::vector<NodePose>& pose, std::vector<ModelMatrix>& out) {
    const size_t n = model.nodes.size();
    out.resize(n);
    // Depth first from the roots, so a parent's matrix is ready before its children's.
    thread_local std::vector<int> stack;
    stack.clear();
    // Pushed in reverse, so the stack hands them back in listed order.
    for (auto it = model.roots.rbegin(); it != model.roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const ModelNode& node = model.nodes[static_cast<size_t>(i)];
        // A pose shorter than the model is filled up with rest values.
        const NodePose p = static_cast<size_t>(i) < pose.size()
                               ? pose[static_cast<size_t>(i)]
                               : NodePose{node.translation, node.rotation, node.scale};
        const ModelMatrix local = trsMatrix(p.translation, p.rotation, p.scale);
        // The parent's matrix must already be final. A parent at x = 1 and a child with local x =
        // 2, both unturned and unscaled, put the child at 3.
        out[static_cast<size_t>(i)] =
            node.parent >= 0 ? multiply(out[static_cast<size_t>(node.parent)], local) : local;
        for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.push_back(*c);
    }
}

void jointMatrices(const Model& model, int skin, const std::vector<ModelMatrix>& nodes,
                   std::vector<ModelMatrix>& out) {
    // Cleared first, so a skin index outside the model yields an empty list rather than the
    // previous joints.
    out.clear();
    if (skin < 0 || static_cast<size_t>(skin) >= model.skins.size()) return;
    const ModelSkin& s = model.skins[static_cast<size_t>(skin)];
    out.resize(s.joints.size());
    for (size_t j = 0; j < s.joints.size(); ++j) {
        // A negative joint index becomes a huge size_t, fails the bound check below and gets the
        // identity.
        const size_t node = static_cast<size_t>(s.joints[j]);
        const ModelMatrix& world = node < nodes.size() ? nodes[node] : ModelMatrix{};
        // A joint without an inverse bind matrix uses its node matrix alone.
        out[j] = j < s.inverseBind.size() ? multiply(world, s.inverseBind[j]) : world;
    }
}

namespace {

// The clip a state plays on `model`: its index resolved at load when `model` is the controller's
// own, else the clip of the same name (the person models share their clip names).
int clipOf(const AnimatorController& c, const AnimatorController::State& s, const Model& model) {
    if (s.clip.empty()) return -1;
    // clipIndex refers to the clips of modelData only, so on another model it could pick the wrong
    // clip.
    if (c.modelData == &model) return s.clipIndex;
    return model.findClip(s.clip);
}

}  // namespace

bool animatedPose(const Animator& animator, const Model& model, std::vector<NodePose>& out) {
    restPose(model, out);
    const AnimatorController* c = animator.controller_;
    if (!c) return false;
    bool any = false;
    // Layers pair up by index, and those without a counterpart on the other side are ignored.
    for (size_t l = 0; l < c->layers.size() && l < animator.layers_.size(); ++l) {
        const AnimatorController::Layer& def = c->layers[l];
        const Animator::LayerState& s = animator.layers_[l];
        // The state index is used directly, so the animator must keep it within def.states.
        const auto& cur = def.states[static_cast<size_t>(s.state)];
        const int a = clipOf(*c, cur, model);
        int b = -1;
        float fade = 0.0f;
        const AnimatorController::State* next = nullptr;
        if (s.next >= 0) {
            next = &def.states[static_cast<size_t>(s.next)];
            b = clipOf(*c, *next, model);
            // 0.1 s into a 0.4 s fade gives 0.25. A zero duration counts as finished, which avoids
            // the division.
            fade = s.fadeDuration > 0.0 ? static_cast<float>(std::min(1.0, s.fadeElapsed / s.fadeDuration))
                                        : 1.0f;
        }
        // With no clip on either side the layer leaves the pose built so far alone.
        if (a < 0 && b < 0) continue;
        any = true;
        // This layer's pose: its state's clip, faded into the next state's.
        samplePose(model, a, s.time, cur.loop, tLayer);
        // If the current state has no clip, tLayer holds the rest pose, so the fade starts from
        // there.
        if (next && b >= 0) {
            samplePose(model, b, s.nextTime, next->loop, tNext);
            blendPose(tLayer, tNext, fade);
        } else if (next) {
            // Fading into a state without a clip: towards the rest pose.
            restPose(model, tNext);
            blendPose(tLayer, tNext, fade);
        }
        // A full-weight first layer replaces the whole pose. After the swap tLayer holds old data,
        // which the next samplePose overwrites.
        if (l == 0 && s.weight >= 1.0f) {
            out.swap(tLayer);
            continue;
        }
        // A layer above the first one changes only the nodes its clips move, by its weight.
        tMoved.assign(model.nodes.size(), 0);
        // Nodes of both clips are marked, so one moved only by the outgoing clip still follows the
        // fade instead of jumping when it starts.
        if (a >= 0) markMoved(model.clips[static_cast<size_t>(a)], tMoved);
        if (b >= 0) markMoved(model.clips[static_cast<size_t>(b)], tMoved);
        const float w = s.weight;
        for (size_t i = 0; i < out.size(); ++i) {
            // The first layer gets here only below full weight and then mixes every node with the
            // rest pose.
            if (l != 0 && !tMoved[i]) continue;
            out[i].translation = Vector3::lerpUnclamped(out[i].translation, tLayer[i].translation, w);
            out[i].rotation = Quaternion::slerp(out[i].rotation, tLayer[i].rotation, w);
            out[i].scale = Vector3::lerpUnclamped(out[i].scale, tLayer[i].scale, w);
        }
    }
    return any;
}

bool linkedPose(const BoneLinks& links, const Model& model, const Transform& root,
                std::vector<ModelMatrix>& nodes) {
    const size_t n = model.nodes.size();
    if (nodes.size() != n) {
        thread_local std::vector<NodePose> rest;
        restPose(model, rest);
        nodeMatrices(model, rest, nodes);
    }
    thread_local std::vector<ModelMatrix> before;
    thread_local std::vector<char> changed;
    // Offsets of unlinked children are measured in this copy, because nodes is overwritten link by
    // link.
    before = nodes;
    changed.assign(n, 0);
    // Brings world places into the space of root: with root at x = 10 and a part at x = 12,
    // unturned and unscaled, the bone lands at x = 2.
    const ModelMatrix toRoot = affineInverse(trsMatrix(root.position(), root.rotation(), root.lossyScale()));
    bool any = false;
    for (const BoneLinks::Link& link : links.links) {
        GameObject* o = link.object.get();
        if (!o) continue;
        const int node = model.findNode(link.bone);
        if (node < 0) continue;
        const Transform& t = o->transform();
        // The part carries the bone's place and turn; the bone keeps its own scale.
        const Vector3 scale = model.nodes[static_cast<size_t>(node)].scale;
        nodes[static_cast<size_t>(node)] = multiply(toRoot, trsMatrix(t.position(), t.rotation(), scale));
        // The mark makes descendants follow and also keeps the walk below from overwriting a
        // linked bone.
        changed[static_cast<size_t>(node)] = 1;
        any = true;
    }
    if (!any) return false;
    // Nodes below a moved one follow it, keeping their offset from it (parents first).
    thread_local std::vector<int> stack;
    stack.clear();
    for (auto it = model.roots.rbegin(); it != model.roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const ModelNode& node = model.nodes[static_cast<size_t>(i)];
        const size_t ui = static_cast<size_t>(i);
        // A follower is marked in turn, so the change passes down to its own children; this works
        // only with parents visited first.
        if (!changed[ui] && node.parent >= 0 && changed[static_cast<size_t>(node.parent)]) {
            const size_t p = static_cast<size_t>(node.parent);
            // If the parent was at x = 1 and the child at 3, the offset is 2; a parent moved to 5
            // takes the child to 7.
            const ModelMatrix local = multiply(affineInverse(before[p]), before[ui]);
            nodes[ui] = multiply(nodes[p], local);
            changed[ui] = 1;
        }
        // Children are visited even under an unchanged node, as a linked bone may lie deeper.
        for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.push_back(*c);
    }
    return true;
}

}  // namespace platform
