#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace render {

// One linked GLSL program. Compile and link errors go to the log with the program's name.
class Shader {
  public:
    Shader(std::string name, std::string_view vertexSource, std::string_view fragmentSource);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    bool valid() const { return program_ != 0; }
    const std::string& name() const { return name_; }
    void use() const;
    unsigned id() const { return program_; }

    // -1 when the uniform does not exist (or was optimised away); setting it is then a no-op.
    int location(std::string_view uniform) const;
    void set(std::string_view uniform, int v) const;
    void set(std::string_view uniform, float v) const;
    void set(std::string_view uniform, const glm::vec2& v) const;
    void set(std::string_view uniform, const glm::vec3& v) const;
    void set(std::string_view uniform, const glm::vec4& v) const;
    void set(std::string_view uniform, const glm::mat3& v) const;
    void set(std::string_view uniform, const glm::mat4& v) const;

  private:
    std::string name_;
    unsigned program_ = 0;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, int, Hash, std::equal_to<>> locations_;
};

}  // namespace render
