#pragma once
// RenderQuality: what each graphics quality level (0 Low, 1 Medium, 2 High) does to the picture
// of the desktop front end: the sun's shadow map (its size, how far from the camera it reaches and
// how far apart the taps that soften its edges lie), the draw distance (pieces beyond it are not drawn and
// the fog thickens towards it), edge smoothing and texture filtering. The game only picks
// the level (QualitySettings); the window draws by this table.
#include <array>

namespace desktop {

// Bilinear: from the full picture only (distant surfaces shimmer); Mipmapped: from the nearest of
// its smaller copies; Trilinear: blended between the two nearest.
enum class TextureFiltering { Bilinear, Mipmapped, Trilinear };

struct RenderQuality {
    int shadowMapSize = 0;      // texels a side; 0: no shadows
    float shadowRange = 0.0f;   // metres of ground the shadow map covers, centred ahead of the camera
    float shadowSpread = 1.0f;  // texels between the four taps that soften the shadow's edges
    float drawDistance = 0.0f;  // metres
    bool smoothEdges = false;   // a pass over the finished picture blending along its edges
    TextureFiltering filtering = TextureFiltering::Bilinear;

    static RenderQuality forLevel(int level);
};

inline RenderQuality RenderQuality::forLevel(int level) {
    static const std::array<RenderQuality, 3> table = {{
        {0, 0.0f, 1.0f, 140.0f, false, TextureFiltering::Bilinear},
        {768, 60.0f, 0.8f, 250.0f, false, TextureFiltering::Mipmapped},
        {1024, 70.0f, 1.0f, 400.0f, true, TextureFiltering::Trilinear},
    }};
    if (level < 0) level = 0;
    if (level > 2) level = 2;
    return table[static_cast<size_t>(level)];
}

}  // namespace desktop
