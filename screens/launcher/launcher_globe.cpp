// The globe renderer: one full-screen triangle, one fragment program per
// pixel, a day map and a night-lights map, drawn into a texture that is made
// once and remade only when the asked size changes.
#include "screens/launcher/launcher_globe.h"

#include <cmath>
#include <cstdio>

#include <epoxy/gl.h>

#include "render/image/texture_beside_frame.h"

namespace tavrin::screens {

namespace {

// Needs no vertex buffer: gl_VertexID 0, 1 and 2 give corner (0,0), (2,0) and (0,2), so the
// positions are (-1,-1), (3,-1) and (-1,3). That one triangle covers the whole viewport, and the
// parts beyond it are clipped.
const char* const kGlobeVertexSource = R"(#version 330 core
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kGlobeFragmentSource = R"(#version 330 core
uniform vec2 uGlobeCenter;
uniform float uGlobeRadius;
uniform vec3 uToViewer;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uToSun;
uniform sampler2D uDayMap;
uniform sampler2D uNightMap;
out vec4 fragColor;

const vec3 kSky = vec3(0.020, 0.027, 0.043);
const vec3 kAir = vec3(0.30, 0.55, 1.00);
const float kPi = 3.14159265358979;

float Hash(vec2 v) { return fract(sin(dot(v, vec2(127.1, 311.7))) * 43758.5453); }

void main() {
    vec2 q = gl_FragCoord.xy;
    vec2 p = (q - uGlobeCenter) / uGlobeRadius;
    float reach = length(p);

    vec2 cell = floor(q / 4.0);
    float star = step(0.994, Hash(cell)) * (0.25 + 0.55 * Hash(cell + 17.0)) *
                 (1.0 - smoothstep(0.05, 0.38, length(fract(q / 4.0) - 0.5)));
    vec3 colour = kSky + vec3(star);

    // At the globe's centre p is zero and has no direction: normalising it would give NaN there,
    // and NaN spreads through every mix below into the centre pixel.
    vec3 across = p.x * uRight + p.y * uUp;
    float acrossLength = length(across);
    vec3 limb = acrossLength > 1e-6 ? across / acrossLength : uUp;
    float limbLit = smoothstep(-0.25, 0.35, dot(limb, uToSun));
    float beyond = max(reach - 1.0, 0.0);
    colour += kAir * exp(-55.0 * beyond) * (0.06 + 0.50 * limbLit);

    if (reach < 1.0) {
        float towards = sqrt(max(1.0 - reach * reach, 0.0));
        vec3 n = p.x * uRight + p.y * uUp + towards * uToViewer;
        float latitude = asin(clamp(n.y, -1.0, 1.0));
        // atan(0, 0) is undefined in GLSL: over a pole any longitude will do.
        float longitude = abs(n.x) + abs(n.z) > 1e-7 ? atan(n.z, n.x) : 0.0;
        float u = longitude / (2.0 * kPi) + 0.5;
        float v = 0.5 - latitude / kPi;
        // Across the map's seam u jumps by one; the half-turned u' does not, so
        // take u' where u jumps and keep full detail. Elsewhere both change
        // alike, and a plain comparison would flip between them on rounding
        // from pixel to pixel: the flips read as jumps to the texture's level
        // choice and speckle the globe with its smallest level.
        float uTurned = fract(u + 0.5) - 0.5;
        float mapU = fwidth(u) <= fwidth(uTurned) + 0.5 ? u : uTurned;
        vec2 uv = vec2(mapU, v);
        float sun = dot(n, uToSun);
        float day = smoothstep(-0.10, 0.22, sun);
        float night = 1.0 - smoothstep(-0.16, -0.02, sun);
        vec3 ground = texture(uDayMap, uv).rgb * (0.03 + 1.05 * max(sun, 0.0));
        vec3 lights = texture(uNightMap, uv).rgb * vec3(1.00, 0.86, 0.62) * 1.35;
        vec3 surface = ground + lights * night;
        surface += kAir * pow(max(1.0 - towards, 0.0), 3.0) * (0.05 + 0.55 * day);
        float edge = 1.0 - smoothstep(1.0 - 2.0 / uGlobeRadius, 1.0, reach);
        colour = mix(colour, surface, edge);
    }
    fragColor = vec4(colour, 1.0);
}
)";

// Built once on demand and kept until the window's end (UnloadLauncherGlobe): the
// context outlives every launcher visit. The maps are read beside the frame, from
// the first request on. Every GL name here belongs to the context that made it.
struct GlobeRenderer {
    GLuint program;
    // Once set, each later request returns 0 at its first test; only the reset in
    // UnloadLauncherGlobe clears it.
    bool off;
    int32_t callsBeforeBuild;
    GLuint vertexArray;
    render::TextureBesideFrame dayMap;
    render::TextureBesideFrame nightMap;
    // The name stays the same when the size changes, because PrepareTarget replaces only the
    // storage behind it.
    GLuint colourTexture;
    GLuint framebuffer;
    // The size of the last storage found complete, or 0 by 0 when there is none.
    int32_t targetWidth;
    int32_t targetHeight;
};
// All zero means nothing is built yet: the functions below test names against 0 to decide what to
// create or delete.
GlobeRenderer g_globe{};

// Stores the program and vertex array in g_globe only after a successful link, so a failure leaves
// no half-built state there.
bool BuildGlobeProgram() {
    const GLuint vertex = CompileGlobeShader(GL_VERTEX_SHADER, kGlobeVertexSource);
    const GLuint fragment = CompileGlobeShader(GL_FRAGMENT_SHADER, kGlobeFragmentSource);
    // Both stages are compiled before this test, so errors in both are logged in one run, and the
    // one that did compile is deleted here.
    if (vertex == 0 || fragment == 0) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // A shader still attached is only marked for deletion; GL frees it when the program goes, so
    // both later paths need to delete the program alone.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        std::fprintf(stderr, "[LauncherEarth] Shader did not link.\n");
        glDeleteProgram(program);
        return false;
    }
    g_globe.program = program;
    // Holds no attributes, but a core profile context refuses to draw without a vertex array
    // bound.
    glGenVertexArrays(1, &g_globe.vertexArray);
    return true;
}

// Both maps once they have landed; false while either is still read. A map that
// failed turns the globe off, as a globe without its pictures is no globe.
bool TakeGlobeMaps() {
    // Both maps are asked for before either answer is tested, so one still being read does not
    // hold back the request for the other.
    const GLuint day = render::TakeTextureBesideFrame(g_globe.dayMap, kGlobeDayMapPath, true, 2048);
    const GLuint night = render::TakeTextureBesideFrame(g_globe.nightMap, kGlobeNightMapPath, true, 2048);
    // The stage has to be asked as well, since a name of 0 alone does not tell a failed map from
    // one still on its way.
    if (g_globe.dayMap.stage == render::TextureBesideFrame_Failed || g_globe.nightMap.stage == render::TextureBesideFrame_Failed)
        g_globe.off = true;
    return day != 0 && night != 0;
}

// Expects width and height of at least 1, which RenderLauncherGlobe has checked. The names are
// made once; storage is allocated again only for a new size.
bool PrepareTarget(int32_t width, int32_t height) {
    if (g_globe.framebuffer == 0) {
        glGenTextures(1, &g_globe.colourTexture);
        glGenFramebuffers(1, &g_globe.framebuffer);
    }
    // A match also means complete, because only a complete target's size is recorded and the 0
    // kept otherwise never equals a valid width.
    if (width == g_globe.targetWidth && height == g_globe.targetHeight) return true;
    // Saved here because this runs before RenderLauncherGlobe records the caller's state; without
    // it, the bindings made below would be recorded as the caller's own.
    GLint previousTexture = 0, previousFramebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glBindTexture(GL_TEXTURE_2D, g_globe.colourTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps. This texture has only level 0, so without a
    // plain filter it would count as incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, g_globe.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_globe.colourTexture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    g_globe.targetWidth = complete ? width : 0;
    g_globe.targetHeight = complete ? height : 0;
    return complete;
}

// Writes to the program in use, so glUseProgram must come first.
void SetVector(GLint location, const float (&v)[3]) { glUniform3f(location, v[0], v[1], v[2]); }

}  // namespace

// Turns the angles into unit vectors, with toViewer, right and up at right angles to each other. A
// viewer at latitude 0, longitude 0 gets toViewer (1,0,0), right (0,0,1) and up (0,1,0): east to
// the right, north up.
GlobeBasis MakeGlobeBasis(const GlobeView& view) {
    const double degrees = 3.14159265358979323846 / 180.0;
    const double fv = view.viewerLatitudeDegrees * degrees, lv = view.viewerLongitudeDegrees * degrees;
    const double fs = view.subSolarLatitudeDegrees * degrees, ls = view.subSolarLongitudeDegrees * degrees;
    GlobeBasis basis{};
    const double toViewer[3] = {std::cos(lv) * std::cos(fv), std::sin(fv), std::sin(lv) * std::cos(fv)};
    // Depends on longitude alone, so it keeps length 1 even over a pole, where a cross product
    // with the north axis would vanish.
    const double right[3] = {-std::sin(lv), 0.0, std::cos(lv)};
    const double up[3] = {-std::cos(lv) * std::sin(fv), std::cos(fv), -std::sin(lv) * std::sin(fv)};
    const double toSun[3] = {std::cos(ls) * std::cos(fs), std::sin(fs), std::sin(ls) * std::cos(fs)};
    for (int i = 0; i < 3; ++i) {
        basis.toViewer[i] = static_cast<float>(toViewer[i]);
        basis.right[i] = static_cast<float>(right[i]);
        basis.up[i] = static_cast<float>(up[i]);
        basis.toSun[i] = static_cast<float>(toSun[i]);
    }
    return basis;
}

uint32_t CompileGlobeShader(uint32_t stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    // With no lengths passed, GL reads the source up to its terminating zero.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "[LauncherEarth] Shader did not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The order of the steps matters: maps are asked for first, so their reads run while the calls
// before the build are counted. The target is made only once program and maps are ready, and the
// caller's state is recorded before the draw changes it.
uint32_t RenderLauncherGlobe(int32_t width, int32_t height, const GlobeView& view) {
    if (g_globe.off || width < 1 || height < 1) return 0;
    // Until both maps have landed the card goes without its globe, as on its
    // first frames: the window never waits for their read or decode.
    const bool mapsLanded = TakeGlobeMaps();
    // Tested again because TakeGlobeMaps may have set it just now.
    if (g_globe.off) return 0;
    if (g_globe.program == 0) {
        // The first frames of a visit go out without the globe, so the window
        // shows at once; the program is built on the third request.
        g_globe.callsBeforeBuild += 1;
        if (g_globe.callsBeforeBuild < 3) return 0;
        if (!BuildGlobeProgram()) {
            // Keeps a program that failed from being compiled and logged again on every later
            // frame.
            g_globe.off = true;
            return 0;
        }
    }
    // Comes after the build, so the program can be ready before the maps land.
    if (!mapsLanded) return 0;
    if (!PrepareTarget(width, height)) {
        g_globe.off = true;
        return 0;
    }
    const GlobeBasis basis = MakeGlobeBasis(view);

    GLint framebuffer = 0, program = 0, vertexArray = 0, viewport[4] = {}, activeTexture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    // Any of these left on could spoil the draw: a scissor box would clip the picture, for
    // example, and culling could drop the triangle.
    const GLenum capabilities[4] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST};
    GLboolean enabled[4];
    for (int i = 0; i < 4; ++i) enabled[i] = glIsEnabled(capabilities[i]);
    // The texture units this draw rebinds, restored with the rest.
    GLint boundTextures[2] = {};
    // A texture binding is read from the active unit, so each unit is selected before its query.
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTextures[1]);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTextures[0]);

    // No clear is needed: the triangle writes every pixel of the viewport with blending off.
    glBindFramebuffer(GL_FRAMEBUFFER, g_globe.framebuffer);
    glViewport(0, 0, width, height);
    for (GLenum capability : capabilities) glDisable(capability);
    glUseProgram(g_globe.program);
    const GLuint p = g_globe.program;
    // centreY counts from the top but gl_FragCoord from the bottom, so it is turned over: height
    // 400 and centreY 100 give 300.
    glUniform2f(glGetUniformLocation(p, "uGlobeCenter"), view.centreX, static_cast<float>(height) - view.centreY);
    glUniform1f(glGetUniformLocation(p, "uGlobeRadius"), view.radius);
    SetVector(glGetUniformLocation(p, "uToViewer"), basis.toViewer);
    SetVector(glGetUniformLocation(p, "uRight"), basis.right);
    SetVector(glGetUniformLocation(p, "uUp"), basis.up);
    SetVector(glGetUniformLocation(p, "uToSun"), basis.toSun);
    // A sampler takes the number of a texture unit, not a texture name; 0 and 1 match the units
    // bound below.
    glUniform1i(glGetUniformLocation(p, "uDayMap"), 0);
    glUniform1i(glGetUniformLocation(p, "uNightMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g_globe.nightMap.texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g_globe.dayMap.texture);
    glBindVertexArray(g_globe.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // Unit 0 is still active from the draw, so its binding goes back first; the caller's active
    // unit is restored after both.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTextures[0]));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTextures[1]));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glUseProgram(static_cast<GLuint>(program));
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glActiveTexture(static_cast<GLenum>(activeTexture));
    // The draw turned all four off, so only those that were on need a call.
    for (int i = 0; i < 4; ++i)
        if (enabled[i]) glEnable(capabilities[i]);
    // Still owned by g_globe: the next successful call draws over the same picture, and
    // UnloadLauncherGlobe deletes it.
    return g_globe.colourTexture;
}

// Must run while the context that made these names is current, since GL deletes names in the
// current context.
void UnloadLauncherGlobe() {
    render::UnloadTextureBesideFrame(g_globe.dayMap);
    render::UnloadTextureBesideFrame(g_globe.nightMap);
    if (g_globe.program != 0) glDeleteProgram(g_globe.program);
    if (g_globe.vertexArray != 0) glDeleteVertexArrays(1, &g_globe.vertexArray);
    if (g_globe.framebuffer != 0) glDeleteFramebuffers(1, &g_globe.framebuffer);
    if (g_globe.colourTexture != 0) glDeleteTextures(1, &g_globe.colourTexture);
    // Also clears off and the call count, so a later globe gets a new try and again waits until
    // its third request to build.
    g_globe = {};
}

}  // namespace tavrin::screens
