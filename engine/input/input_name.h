#pragma once
// Named inputs by id: a name interned once maps to the same small integer for the whole process.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// A named input resolved once to a small integer, the same for the whole process: queries by id
// are array reads. `InputId::None` names nothing.
enum class InputId : std::uint32_t { None = 0 };
// Interns `name` (one hash look-up once it is known); the empty name is None.
InputId inputId(std::string_view name);
const std::string& inputName(InputId id);

// A name field of a component that reads or feeds a named input: text as content sets it, its id
// resolved on first use.
class InputName {
public:
    InputName() = default;
    InputName(const char* name) : name_(name) {}
    InputName(std::string name) : name_(std::move(name)) {}
    InputName& operator=(std::string_view name) {
        name_ = name;
        id_ = InputId::None;
        return *this;
    }
    InputName& operator=(const char* name) { return *this = std::string_view(name); }
    InputName& operator=(const std::string& name) { return *this = std::string_view(name); }
    const std::string& str() const { return name_; }
    operator const std::string&() const { return name_; }
    bool empty() const { return name_.empty(); }
    bool operator==(std::string_view other) const { return name_ == other; }
    InputId id() const {
        if (id_ == InputId::None && !name_.empty()) id_ = inputId(name_);
        return id_;
    }

private:
    std::string name_;
    mutable InputId id_ = InputId::None;
};

}  // namespace engine
