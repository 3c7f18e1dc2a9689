// Compiling and linking GLSL programs. Failures print the info log with the caller's tag
// ("[Renderer]", "[Pipeline]", "[ShadowMapPass]") and still return the GL name: a broken program
// draws nothing useful but the renderer carries on.
#pragma once
#include <cstdint>

namespace tavrin::render {

// `stage` is GL_VERTEX_SHADER, GL_GEOMETRY_SHADER or GL_FRAGMENT_SHADER.
uint32_t CompileShader(uint32_t stage, const char* source, const char* tag = "[Renderer]");
// `geometrySource` may be null. Prints "<tag> Program link error: %s" on failure.
uint32_t LinkProgram(const char* vertexSource, const char* fragmentSource, const char* geometrySource,
                     const char* tag = "[Renderer]");
// Whether a program linked (for tests and diagnostics).
bool ProgramLinked(uint32_t program);

}  // namespace tavrin::render
