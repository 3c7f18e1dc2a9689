#include "render/gl/shader_program.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace tavrin::render {

uint32_t CompileShader(uint32_t stage, const char* source, const char* tag) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s Shader error: %s\n", tag, log);
    }
    return shader;
}

uint32_t LinkProgram(const char* vertexSource, const char* fragmentSource, const char* geometrySource, const char* tag) {
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, tag);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, tag);
    const GLuint geometry = geometrySource ? CompileShader(GL_GEOMETRY_SHADER, geometrySource, tag) : 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    if (geometry) glAttachShader(program, geometry);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s Program link error: %s\n", tag, log);
    }
    glDeleteShader(vertex);
    if (geometry) glDeleteShader(geometry);
    glDeleteShader(fragment);
    return program;
}

bool ProgramLinked(uint32_t program) {
    if (program == 0) return false;
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE;
}

}  // namespace tavrin::render
