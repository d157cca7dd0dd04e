#pragma once
// The GLSL programs of the scene: the lit pass (physically based sun and sky light, the sun's
// filtered shadow map, fog, GPU skinning), the shadow map pass, the sky, and the pass
// smoothing the edges of the finished picture. The lit program comes plain (the lowest quality:
// no shadow map lookups, no highlights) or full (its sources after "#define FULL 1"). SceneRenderer
// binds the attributes and uniforms they name.
namespace desktop::shaders {

// Joints a skinned primitive may use (the uniform array's length).
constexpr int kMaxJoints = 48;

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kEdgeVertex;
extern const char* const kEdgeFragment;

}  // namespace desktop::shaders
