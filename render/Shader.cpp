/*
 * Builds a GL program from two source strings and sets its uniforms by name. The constructor
 * compiles both stages and links them; on failure it logs the driver's message and leaves program_
 * at 0, which valid() reports. The set overloads go through location, which caches each lookup in
 * locations_. They write to whichever program is current, so use() must come first.
 */
#include "render/Shader.h"

#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"

namespace render {

namespace {

unsigned compile(const std::string& name, GLenum type, std::string_view source) {
    unsigned s = glCreateShader(type);
    const char* text = source.data();
    // The length is passed because a string_view need not end in a null character.
    GLint length = static_cast<GLint>(source.size());
    glShaderSource(s, 1, &text, &length);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        // One byte more than the reported length, so the buffer is a valid empty string even when
        // the driver has no log.
        std::vector<char> log(static_cast<size_t>(n) + 1, '\0');
        glGetShaderInfoLog(s, n, nullptr, log.data());
        platform::Log::error("render: shader " + name +
                             (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                             " does not compile: " + log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

Shader::Shader(std::string name, std::string_view vertexSource, std::string_view fragmentSource)
    : name_(std::move(name)) {
    // Both stages are compiled before either result is tested, so one run logs the errors of both.
    unsigned vs = compile(name_, GL_VERTEX_SHADER, vertexSource);
    unsigned fs = compile(name_, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Still attached, the shaders are only marked here; GL frees them when the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> log(static_cast<size_t>(n) + 1, '\0');
        glGetProgramInfoLog(program_, n, nullptr, log.data());
        platform::Log::error("render: shader " + name_ + " does not link: " + log.data());
        glDeleteProgram(program_);
        program_ = 0;
    }
}

Shader::~Shader() {
    if (program_) glDeleteProgram(program_);
}

void Shader::use() const {
    glUseProgram(program_);
}

// A result of -1 is cached too, so a missing uniform costs one driver query and not one per frame.
// The std::string copy is made only on a miss, since GL needs a null-terminated name.
int Shader::location(std::string_view uniform) const {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    std::string name(uniform);
    int loc = program_ ? glGetUniformLocation(program_, name.c_str()) : -1;
    locations_.emplace(std::move(name), loc);
    return loc;
}

void Shader::set(std::string_view u, int v) const {
    glUniform1i(location(u), v);
}
void Shader::set(std::string_view u, float v) const {
    glUniform1f(location(u), v);
}
void Shader::set(std::string_view u, const glm::vec2& v) const {
    glUniform2fv(location(u), 1, glm::value_ptr(v));
}
void Shader::set(std::string_view u, const glm::vec3& v) const {
    glUniform3fv(location(u), 1, glm::value_ptr(v));
}
void Shader::set(std::string_view u, const glm::vec4& v) const {
    glUniform4fv(location(u), 1, glm::value_ptr(v));
}
void Shader::set(std::string_view u, const glm::mat3& v) const {
    // GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
    glUniformMatrix3fv(location(u), 1, GL_FALSE, glm::value_ptr(v));
}
void Shader::set(std::string_view u, const glm::mat4& v) const {
    glUniformMatrix4fv(location(u), 1, GL_FALSE, glm::value_ptr(v));
}

}  // namespace render
