// GLSL 330 sources of the scene: the lit program (bodies and models), the wide-line program
// (trails and the predicted path), the star points, the shadow depth pass and the three
// post-processing passes (bright, downsample, upsample, composite) over one full-screen triangle.
#pragma once

namespace tavrin::render {

extern const char* const kLitVertexShader;
extern const char* const kLitFragmentShader;
extern const char* const kLineVertexShader;
extern const char* const kLineGeometryShader;
extern const char* const kLineFragmentShader;
extern const char* const kStarVertexShader;
extern const char* const kStarFragmentShader;
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;
extern const char* const kFullScreenVertexShader;
extern const char* const kBrightFragmentShader;
extern const char* const kDownsampleFragmentShader;
extern const char* const kUpsampleFragmentShader;
extern const char* const kCompositeFragmentShader;

}  // namespace tavrin::render
