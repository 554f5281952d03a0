/*
 * Builds shader programs and manages a growing vertex buffer. Failures come back as 0 with the
 * driver's log in `error`, and the GL objects made on the way are deleted. A StreamBuffer needs
 * init() before upload(), and upload() before drawing.
 */
#include "engine/display/gl.h"

#include <vector>

namespace engine::display {
namespace {

GLuint compile(GLenum kind, const char* source, std::string& error) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so an absent log still reads as an empty string.
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(s, length, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only flagged here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(p, length, nullptr, log.data());
        error = std::string("shader link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The array index is the shader's attribute location, so the order must match the layout
// declarations.
void StreamBuffer::init(std::size_t stride, const Attribute* attributes, int count) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    for (int i = 0; i < count; ++i) {
        const Attribute& a = attributes[i];
        glEnableVertexAttribArray(static_cast<GLuint>(i));
        glVertexAttribPointer(static_cast<GLuint>(i), a.size, a.type, a.normalized ? GL_TRUE : GL_FALSE,
                              static_cast<GLsizei>(stride), reinterpret_cast<const void*>(a.offset));
    }
    glBindVertexArray(0);
}

void StreamBuffer::upload(const void* data, std::size_t bytes) {
    glBindVertexArray(vao_);
    // The vertex array does not record this binding, so it is set again before writing.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (bytes > capacity_) {
        // Grows by half again: 1000 bytes reserve 1500, so a later 1400 fits without reallocating.
        // The old contents are dropped.
        capacity_ = bytes + bytes / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

void StreamBuffer::bind() const { glBindVertexArray(vao_); }

void StreamBuffer::destroy() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    // Zeroed names make a second call harmless.
    vao_ = vbo_ = 0;
    capacity_ = 0;
}

}  // namespace engine::display
