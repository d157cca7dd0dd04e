#pragma once
// Poses of a model's skeleton: a clip sampled at a time, two poses blended, the node tree turned
// into world matrices and a skin's joint matrices for drawing. Pure functions over a Model; the
// animator's current states give the time and the cross-fade (animatedPose), so the window draws
// exactly what the game stepped, and a ragdoll takes the pose of the moment of death.
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/render/Model.h"

namespace platform {

class Animator;
class BoneLinks;
class Transform;

struct NodePose {
    Vector3 translation;
    Quaternion rotation = Quaternion::identity();
    Vector3 scale = Vector3::one();
};

// The rest pose of every node (the file's TRS).
void restPose(const Model& model, std::vector<NodePose>& out);
// Clip `clip` at `time` (wrapped when `loop`, else held at the ends); nodes the clip does not move
// keep their rest pose. The root node's forward travel is taken out (see ModelClip::rootNode).
void samplePose(const Model& model, int clip, double time, bool loop, std::vector<NodePose>& out);
// a = a x (1 - w) + b x w, node by node (rotations by shortest-path slerp).
void blendPose(std::vector<NodePose>& a, const std::vector<NodePose>& b, float w);
// Object-space matrix of every node from a pose (parents before children).
void nodeMatrices(const Model& model, const std::vector<NodePose>& pose, std::vector<ModelMatrix>& out);
// The joint matrices of skin `skin`: node matrix x inverse bind, one per joint.
void jointMatrices(const Model& model, int skin, const std::vector<ModelMatrix>& nodes,
                   std::vector<ModelMatrix>& out);
// The pose `animator` shows now on `model`: each layer's current state's clip at its time, the
// cross-fade of a transition under way, layers mixed by weight. False (and the rest pose) when
// the animator has no controller or no state of it names a clip of this model.
bool animatedPose(const Animator& animator, const Model& model, std::vector<NodePose>& out);
// Node matrices (object space of `root`, the object drawing the model) with the linked bones
// taken from their objects' world transforms; nodes below a linked bone without a link of their
// own keep their offset from it. `nodeMatrices` comes in as the pose to start from (the rest pose
// when its size does not match the model). False when no link could be followed.
bool linkedPose(const BoneLinks& links, const Model& model, const Transform& root,
                std::vector<ModelMatrix>& nodeMatrices);
// The matrix of a translation, rotation and scale (scaled, then rotated, then moved).
ModelMatrix trsMatrix(Vector3 translation, Quaternion rotation, Vector3 scale);
// a x b: b first, then a.
ModelMatrix multiply(const ModelMatrix& a, const ModelMatrix& b);
// The inverse of an affine matrix (the identity for a singular one).
ModelMatrix affineInverse(const ModelMatrix& m);

}  // namespace platform
