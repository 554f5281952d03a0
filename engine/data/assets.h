#pragma once
// Data assets: designer-made records stored as content/data/<Folder>/<Name>.json.
//
// Each asset loads once into one shared, mutable instance per run (changes are never written
// back); every AssetRef to that name sees the same instance. Asset fields may name other assets
// (AssetRef<U> members read from the name text), cycles included. Content::reset() drops the
// instances; the next get() reads the file again.
//
//   struct WeaponData { std::string title; int damage = 0; AssetRef<AmmoData> ammo; };
//   JSON_RECORD(WeaponData, title, damage, ammo);
//   ENGINE_ASSET(WeaponData, "Weapons");          // content/data/Weapons/<Name>.json
//   auto rifle = AssetRef<WeaponData>::load("Rifle");
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/content.h"
#include "engine/data/content_read.h"
#include "engine/data/json.h"

namespace engine {

template <class T>
class AssetRef;

namespace asset_detail {

enum class State { Unloaded, Loading, Loaded, Missing };

template <class T>
struct Entry {
    std::string name;
    std::unique_ptr<T> instance;
    State state = State::Unloaded;
};

// The document of `<folder>/<name>.json`, or none after an engine error saying why.
std::optional<JsonValue> readAssetDocument(std::string_view folder, std::string_view name);
void reportBadAsset(std::string_view folder, std::string_view name, std::string_view why);
// Each error of a strict asset document (its fields' kinds, ranges and rules) as an engine error.
void reportAssetErrors(std::string_view folder, std::string_view name, const StoredDocument& doc);
// Registers a check that loads every asset file of `folder` (run by the app at start).
void addFolderCheck(const char* folder, void (*loadName)(std::string_view name));

// A type may check or complete a freshly read instance with
//   bool engineAssetLoaded(T&, std::string_view name, std::string& why);
// false rejects the asset (an engine error with `why`).
template <class T>
concept HasLoadedHook = requires(T& t, std::string_view n, std::string& why) {
    { engineAssetLoaded(t, n, why) } -> std::convertible_to<bool>;
};

// A type may also make some names in code instead of reading a file:
//   bool engineBuiltInAsset(T&, std::string_view name);
// fills the instance and returns true for a built-in name (no file is read for it).
template <class T>
concept HasBuiltIns = requires(T& t, std::string_view n) {
    { engineBuiltInAsset(t, n) } -> std::convertible_to<bool>;
};

template <class T>
class Store final : content_detail::Resettable {
public:
    static Store& get() {
        static Store store;
        return store;
    }

    // The entry of `name`, loaded; nullptr (after an engine error) when it cannot be.
    Entry<T>* acquire(std::string_view name) {
        auto it = entries_.find(name);
        if (it == entries_.end()) {
            auto entry = std::make_unique<Entry<T>>();
            entry->name = std::string(name);
            it = entries_.emplace(entry->name, std::move(entry)).first;
        }
        Entry<T>& e = *it->second;
        if (e.state == State::Unloaded || e.state == State::Missing) load(e);
        return e.state == State::Missing ? nullptr : &e;
    }

    void load(Entry<T>& e) {
        const char* folder = engineAssetFolder(static_cast<const T*>(nullptr));
        e.instance.reset();
        e.state = State::Missing;
        if constexpr (HasBuiltIns<T>) {
            auto made = std::make_unique<T>();
            if (engineBuiltInAsset(*made, std::string_view(e.name))) {
                e.instance = std::move(made);
                e.state = State::Loaded;
                return;
            }
        }
        std::optional<JsonValue> doc = readAssetDocument(folder, e.name);
        if (!doc) return;
        // The instance exists before its fields are read, so references back to it resolve.
        e.instance = std::make_unique<T>();
        e.state = State::Loading;
        // Every field by its kind and range, and the type's own rules; a wrong field keeps its
        // default and is an engine error naming it.
        const StoredDocument checked = StoredDocument::contentOf(std::move(*doc));
        if constexpr (json_detail::Record<T>) readContentRecord(checked.root(), *e.instance);
        else json_detail::Codec<T>::read(checked.value(), *e.instance);  // a type with a codec of its own
        reportAssetErrors(folder, e.name, checked);
        if constexpr (HasLoadedHook<T>) {
            std::string why;
            if (!engineAssetLoaded(*e.instance, std::string_view(e.name), why)) {
                reportBadAsset(folder, e.name, why);
                e.instance.reset();
                e.state = State::Missing;
                return;
            }
        }
        e.state = State::Loaded;
    }

    void resetContent() override {
        for (auto& [name, entry] : entries_) {
            entry->instance.reset();
            entry->state = State::Unloaded;
        }
    }

private:
    Store() = default;
    std::map<std::string, std::unique_ptr<Entry<T>>, std::less<>> entries_;
};

}  // namespace asset_detail

// Handle to the shared instance of a data asset; empty when unset or missing.
template <class T>
class AssetRef {
public:
    AssetRef() = default;

    // A missing or malformed asset is an engine error and gives an empty ref. An empty name
    // gives an empty ref quietly (an unset reference).
    static AssetRef load(std::string_view name) {
        AssetRef ref;
        if (!name.empty()) ref.entry_ = asset_detail::Store<T>::get().acquire(name);
        return ref;
    }

    // The instance (read again after a content reset); nullptr when empty.
    T* get() const {
        if (!entry_) return nullptr;
        if (entry_->state == asset_detail::State::Unloaded) asset_detail::Store<T>::get().load(*entry_);
        return entry_->instance.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // The asset's name ("" when empty).
    const std::string& name() const {
        static const std::string none;
        return entry_ ? entry_->name : none;
    }

    // Identity: the same asset.
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.entry_ == b.entry_; }
    size_t hash() const { return std::hash<const void*>()(entry_); }

private:
    asset_detail::Entry<T>* entry_ = nullptr;
};

namespace json_detail {

// An asset field holds the asset's name; null or "" is an unset reference.
template <class T>
struct Codec<AssetRef<T>> {
    static JsonValue write(const AssetRef<T>& v) { return v.name().empty() ? JsonValue() : JsonValue(v.name()); }
    static void read(const JsonValue& in, AssetRef<T>& v) {
        if (in.isNull()) v = AssetRef<T>();
        if (const std::string* name = in.stringPtr()) v = AssetRef<T>::load(*name);
    }
};

}  // namespace json_detail
}  // namespace engine

template <class T>
struct std::hash<engine::AssetRef<T>> {
    size_t operator()(const engine::AssetRef<T>& ref) const { return ref.hash(); }
};

// Registers T (a JSON_RECORD) as a data asset type stored in content/data/<Folder>/. Place it
// after the record, in T's namespace.
// Every asset of the folder is read when the app starts, so a content error shows at once.
#define ENGINE_ASSET(Type, Folder)                                                                  \
    [[maybe_unused]] inline constexpr const char* engineAssetFolder(const Type*) { return "data/" Folder; } \
    [[maybe_unused]] inline const bool engineAssetChecked_##Type =                                  \
        (::engine::asset_detail::addFolderCheck(                                                    \
             "data/" Folder, +[](std::string_view name) { ::engine::AssetRef<Type>::load(name); }), \
         true);                                                                                     \
    static_assert(sizeof(Type) > 0)

// Same, for an asset type kept in its own content folder (e.g. "meshes").
#define ENGINE_CONTENT_ASSET(Type, Folder)                                     \
    [[maybe_unused]] inline constexpr const char* engineAssetFolder(const Type*) { \
        return Folder;                                                         \
    }                                                                          \
    static_assert(sizeof(Type) > 0)
