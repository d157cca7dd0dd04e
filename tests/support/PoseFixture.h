#pragma once
// A small skeleton and its clip for the pose tests.
#include "platform/render/Model.h"

namespace testing_support {

using namespace platform;

// Root (at the feet) -> Hips (1 m up) -> Leg (0.5 m to the right), and Tip below Leg listed
// before its parents, so the node order is not the tree's order.
inline void chain(Model& m) {
    m.nodes.resize(4);
    m.nodes[0] = {"Tip", 3, {}, {0, -0.5f, 0}};
    m.nodes[1] = {"Root", -1, {2}, {0, 0, 0}};
    m.nodes[2] = {"Hips", 1, {3}, {0, 1, 0}};
    m.nodes[3] = {"Leg", 2, {0}, {0.5f, 0, 0}};
    m.roots = {1};

    ModelClip walk;
    walk.name = "walk";
    walk.duration = 2.0f;
    walk.rootNode = 1;
    walk.rootDistance = 3.0f;
    // The root travels 3 m forward over the clip and bobs 0.1 m up at its middle.
    walk.channels.push_back({1,
                             ModelChannel::Path::Translation,
                             ModelChannel::Interpolation::Linear,
                             {0, 1, 2},
                             {0, 0, 0, 0, 0.1f, 1.5f, 0, 0, 3}});
    // The leg swings 90 degrees about x over the first second, back over the second.
    const Quaternion q0 = Quaternion::identity(), q1 = Quaternion::angleAxis(90, Vector3::right());
    walk.channels.push_back({3,
                             ModelChannel::Path::Rotation,
                             ModelChannel::Interpolation::Linear,
                             {0, 1, 2},
                             {q0.x, q0.y, q0.z, q0.w, q1.x, q1.y, q1.z, q1.w, q0.x, q0.y, q0.z, q0.w}});
    // The hips' scale jumps at 0.5 s and back at 1.5 s.
    walk.channels.push_back({2,
                             ModelChannel::Path::Scale,
                             ModelChannel::Interpolation::Step,
                             {0, 0.5f, 1.5f},
                             {1, 1, 1, 2, 2, 2, 1, 1, 1}});
    m.clips.push_back(walk);

    // Standing: the leg held a little forward, nothing travels.
    ModelClip stand;
    stand.name = "stand";
    stand.duration = 1.0f;
    const Quaternion q = Quaternion::angleAxis(-20, Vector3::right());
    stand.channels.push_back(
        {3, ModelChannel::Path::Rotation, ModelChannel::Interpolation::Step, {0}, {q.x, q.y, q.z, q.w}});
    m.clips.push_back(stand);
}

}  // namespace testing_support
