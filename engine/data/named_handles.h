#pragma once
// Named content items with metadata (sprites, audio clips, materials, textures...).
//
// A registry per metadata type maps names to entries; a handle is a cheap pointer to an entry,
// compared by identity. Items come from a list file under the content root (a JSON object
// mapping each name to its metadata record) or from a loader function, read at the first lookup
// after a content reset. Looking up a name that does not exist is an engine error.
//
//   struct ClipInfo { float length = 0; };
//   JSON_RECORD(ClipInfo, length);
//   ENGINE_NAMED_HANDLES(ClipInfo, "audio clip", "audio/clips.json");
//   using AudioClip = NamedHandle<ClipInfo>;
//   AudioClip shot = AudioClip::find("Shot");
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/data/content.h"
#include "engine/data/json.h"

namespace engine {

template <class Meta>
class NamedRegistry;

namespace named_detail {

template <class Meta>
struct Entry {
    std::string name;
    Meta meta{};
    bool defined = false;
};

void reportMissing(std::string_view kind, std::string_view name);
void reportBadList(std::string_view kind, std::string_view file, std::string_view why);
// The list file parsed, or none (after an error line when it exists but is malformed).
std::optional<JsonValue> readList(std::string_view kind, std::string_view file);

}  // namespace named_detail

template <class Meta>
class NamedHandle {
public:
    NamedHandle() = default;

    // Through the registry ENGINE_NAMED_HANDLES declared for Meta.
    static NamedHandle find(std::string_view name) { return registry().find(name); }
    static NamedHandle tryFind(std::string_view name) { return registry().tryFind(name); }
    static NamedRegistry<Meta>& registry() { return engineNamedRegistry(static_cast<const Meta*>(nullptr)); }

    bool valid() const { return entry_ && entry_->defined; }
    explicit operator bool() const { return valid(); }
    // "" and default metadata when empty.
    const std::string& name() const {
        static const std::string none;
        return valid() ? entry_->name : none;
    }
    const Meta& meta() const {
        static const Meta none{};
        return valid() ? entry_->meta : none;
    }

    friend bool operator==(const NamedHandle& a, const NamedHandle& b) { return a.entry_ == b.entry_; }

private:
    friend class NamedRegistry<Meta>;
    explicit NamedHandle(const named_detail::Entry<Meta>* entry) : entry_(entry) {}
    const named_detail::Entry<Meta>* entry_ = nullptr;
};

template <class Meta>
class NamedRegistry final : content_detail::Resettable {
public:
    using Loader = std::function<void(NamedRegistry&)>;

    // Items listed in `listFile` (relative to the content root; "" for none). `kind` names the
    // items in error lines.
    NamedRegistry(std::string kind, std::string listFile) : kind_(std::move(kind)), listFile_(std::move(listFile)) {}
    // Items defined by `loader`, called at the first lookup after each reset.
    NamedRegistry(std::string kind, Loader loader) : kind_(std::move(kind)), loader_(std::move(loader)) {}

    // Adds or replaces an item.
    void define(std::string_view name, Meta meta) {
        ensureLoaded();
        named_detail::Entry<Meta>& e = entry(name);
        e.meta = std::move(meta);
        e.defined = true;
    }

    // Missing: an engine error and an empty handle. "" gives an empty handle quietly.
    NamedHandle<Meta> find(std::string_view name) {
        NamedHandle<Meta> h = tryFind(name);
        if (!h.valid() && !name.empty()) named_detail::reportMissing(kind_, name);
        return h;
    }
    NamedHandle<Meta> tryFind(std::string_view name) {
        ensureLoaded();
        auto it = entries_.find(name);
        if (it == entries_.end() || !it->second->defined) return {};
        return NamedHandle<Meta>(it->second.get());
    }
    bool contains(std::string_view name) { return tryFind(name).valid(); }

    // Handles stay safe across a reset: entries are kept, only marked undefined.
    void resetContent() override {
        for (auto& [name, e] : entries_) e->defined = false;
        loaded_ = false;
    }

private:
    named_detail::Entry<Meta>& entry(std::string_view name) {
        auto it = entries_.find(name);
        if (it == entries_.end()) {
            auto e = std::make_unique<named_detail::Entry<Meta>>();
            e->name = std::string(name);
            it = entries_.emplace(e->name, std::move(e)).first;
        }
        return *it->second;
    }

    void ensureLoaded() {
        if (loaded_) return;
        loaded_ = true;
        if (loader_) loader_(*this);
        if constexpr (json_detail::Record<Meta>) {
            if (listFile_.empty()) return;
            std::optional<JsonValue> list = named_detail::readList(kind_, listFile_);
            if (!list) return;
            for (size_t i = 0; i < list->size(); ++i) {
                const std::string& name = list->keys()[i];
                const JsonValue& item = (*list)[i];
                if (name.empty() || !item.isObject()) {
                    named_detail::reportBadList(kind_, listFile_, "entry '" + name + "' is not an object");
                    continue;
                }
                define(name, fromJsonValue<Meta>(item));
            }
        }
    }

    std::string kind_;
    std::string listFile_;
    Loader loader_;
    bool loaded_ = false;
    std::map<std::string, std::unique_ptr<named_detail::Entry<Meta>>, std::less<>> entries_;
};

namespace json_detail {

// A handle field holds the item's name; null or "" is unset.
template <class Meta>
struct Codec<NamedHandle<Meta>> {
    static JsonValue write(const NamedHandle<Meta>& v) { return v.valid() ? JsonValue(v.name()) : JsonValue(); }
    static void read(const JsonValue& in, NamedHandle<Meta>& v) {
        if (in.isNull()) v = NamedHandle<Meta>();
        if (const std::string* name = in.stringPtr()) v = NamedHandle<Meta>::find(*name);
    }
};

}  // namespace json_detail
}  // namespace engine

// Declares the registry of Meta: `kind` for error lines, `listFile` relative to the content root
// ("" when items come only from define()). Place it after Meta, in Meta's namespace, in a header.
#define ENGINE_NAMED_HANDLES(Meta, kind, listFile)                                             \
    [[maybe_unused]] inline ::engine::NamedRegistry<Meta>& engineNamedRegistry(const Meta*) { \
        static ::engine::NamedRegistry<Meta> registry(kind, listFile);                        \
        return registry;                                                                      \
    }                                                                                         \
    static_assert(sizeof(Meta) > 0)
