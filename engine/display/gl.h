#pragma once
// OpenGL helpers of the desktop window. Only engine/display includes this header (and with it
// the GL entry points); nothing else in the tree sees a GL type.
#include <epoxy/gl.h>

#include <cstddef>
#include <string>

namespace engine::display {

// Compiles and links a vertex and fragment shader pair; 0 with `error` on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// A vertex buffer with one attribute layout that grows as needed and is reused frame after frame.
class StreamBuffer {
public:
    struct Attribute {
        GLint size;        // components
        GLenum type;       // GL_FLOAT, GL_UNSIGNED_BYTE
        bool normalized;
        std::size_t offset;
    };
    void init(std::size_t stride, const Attribute* attributes, int count);
    // Uploads `bytes` and leaves the vertex array bound.
    void upload(const void* data, std::size_t bytes);
    void bind() const;
    void destroy();

private:
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace engine::display
