/*
 * Parses clip documents into ClipDef objects, evaluates their curves and keeps a library of clips
 * by name. parseClip reads the whole document with fallback values while faults gather in the
 * StoredDocument, and only at the end decides between a clip and an error text. It also sorts keys
 * and events by time, which FloatCurve::evaluate depends on. ClipLibrary puts parsed clips in its
 * map, either from text handed to it or from a file read when a name is first asked for, and
 * shares them as pointers to const.
 */
#include "engine/anim/anim_clip.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <cfloat>
#include <limits>

#include "engine/data/content_read.h"

namespace engine {

// With keys (0,0), (0.5,1), (1,0) and t = 0.75, the pair is (0.5,1) and (1,0), and the result is 1
// + (0 - 1) * (0.25 / 0.5) = 0.5. The keys must be sorted by time; a curve without keys gives 0.
float FloatCurve::evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Keys are few; a linear scan beats a binary search for the usual 2-6 keys.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const CurveKey& b = keys[i];
        // Two inner keys at the same time make a step: at exactly that time the first one's value
        // is returned, and just after it the second becomes the start of the next span.
        if (t <= b.time) {
            const CurveKey& a = keys[i - 1];
            const float span = b.time - a.time;
            if (span <= 0.0f) return b.value;
            return a.value + (b.value - a.value) * ((t - a.time) / span);
        }
    }
    // Ordinary numbers have returned by now. A NaN fails every comparison above and ends up here.
    return keys.back().value;
}

// The first curve with this target wins. The pointer refers into the clip, so the caller has to
// keep the clip alive while using it.
const FloatCurve* ClipDef::curve(std::string_view target) const {
    for (const FloatCurve& c : curves)
        if (c.target == target) return &c;
    return nullptr;
}

namespace {

// Each kind found overwrites the one before it, so with several the last would win; the count
// below marks such an event as wrong.
void readEventArg(const StoredValue& e, EventArg& arg) {
    int kinds = 0;
    if (auto v = e.integer("int", std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) {
        arg.kind = EventArg::Kind::Int;
        arg.intValue = static_cast<int>(*v);
    }
    if (auto v = e.number("float", -FLT_MAX, FLT_MAX)) {
        arg.kind = EventArg::Kind::Float;
        arg.floatValue = static_cast<float>(*v);
    }
    if (auto v = e.text("string")) {
        arg.kind = EventArg::Kind::String;
        arg.text = *v;
    }
    if (auto v = e.text("asset")) {
        arg.kind = EventArg::Kind::Asset;
        arg.text = *v;
    }
    // Counts members that are present, not those read successfully, so a second argument of the
    // wrong type is still noticed.
    for (const char* key : {"int", "float", "string", "asset"}) kinds += e.member(key).present() ? 1 : 0;
    if (kinds > 1) e.markWrong("an event takes at most one argument");
}

}  // namespace

std::shared_ptr<const ClipDef> parseClip(std::string_view name, std::string_view jsonText,
                                         std::string& error) {
    auto clip = std::make_shared<ClipDef>();
    clip->name = std::string(name);
    // Faults are recorded in this document as values are read, so parsing can go on and one error
    // text can cover them together.
    const StoredDocument doc = StoredDocument::content(jsonText);
    const StoredValue root = doc.root();
    clip->length = readFloat(root.member("length"), 1.0f);
    clip->loop = root.flag("loop").value_or(false);
    // Written as "not greater than 0" so that NaN is caught along with zero and negative lengths.
    if (!(clip->length > 0.0f))
        root.member("length").markWrong("more than 0 expected, " + JsonValue(clip->length).dump() + " found");
    const StoredValue curves = root.member("curves");
    if (curves.expectObject()) {
        for (std::size_t c = 0; c < curves.size(); ++c) {
            const StoredValue keys = curves.memberAt(c);
            FloatCurve curve;
            curve.target = std::string(curves.keyAt(c));
            if (!keys.expectArray()) continue;
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const StoredValue key = keys.element(k);
                if (!key.expectArray()) continue;
                // The key is still added, with fallback values, but the mark makes the whole clip
                // fail at the end.
                if (key.size() != 2) key.markWrong("a key [time, value] expected");
                curve.keys.push_back({readFloat(key.element(0), 0.0f), readFloat(key.element(1), 0.0f)});
            }
            if (curve.keys.empty()) keys.markWrong("a curve needs keys");
            // Stable, so keys sharing a time keep their authored order, which decides the two
            // sides of a step.
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
            clip->curves.push_back(std::move(curve));
        }
    }
    const StoredValue rm = root.member("rootMotion");
    if (rm.expectObject()) {
        const StoredValue velocity = rm.member("velocity");
        if (velocity.expectArray()) {
            if (velocity.size() != 3) velocity.markWrong("three numbers [x, y, z] expected");
            for (int i = 0; i < 3; ++i) clip->rootMotion.velocity[i] = readFloat(velocity.element(static_cast<std::size_t>(i)), 0.0f);
        }
        clip->rootMotion.yawRate = readFloat(rm.member("yawRate"), 0.0f);
        const StoredValue scale = rm.member("scale");
        if (scale.expectObject()) {
            static const char* const keys[4] = {"x", "y", "z", "yaw"};
            for (int i = 0; i < 4; ++i) clip->rootMotion.scale[i] = scale.text(keys[i]).value_or("");
        }
    }
    const StoredValue events = root.member("events");
    if (events.expectArray()) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const StoredValue e = events.element(i);
            if (!e.expectObject()) continue;
            ClipEvent ev;
            ev.time = readFloat(requiredMember(e, "time"), 0.0f);
            ev.method = requiredMember(e, "method").asText().value_or("");
            // Applies only when the member exists; a missing one is left to requiredMember, which
            // avoids a second message about it.
            if (ev.method.empty() && e.member("method").present()) e.member("method").markWrong("a method name expected");
            readEventArg(e, ev.arg);
            clip->events.push_back(std::move(ev));
        }
        // Events at the same time stay in the order they were written.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    // The single point where the clip is accepted or refused: any recorded fault discards all of
    // it, so callers do not get a half-read clip.
    error = contentErrors("clip '" + clip->name + "' (clips/" + clip->name + ".json)", doc);
    if (!error.empty()) return nullptr;
    return clip;
}

void ClipLibrary::add(std::shared_ptr<const ClipDef> clip) {
    // A clip of the same name is replaced, while holders of the old one keep it through their own
    // pointer. std::move is only a cast here, so clip->name is read before the pointer is moved
    // from.
    if (clip) clips_[clip->name] = std::move(clip);
}

bool ClipLibrary::addJson(std::string_view name, std::string_view jsonText, std::string& error) {
    auto clip = parseClip(name, jsonText, error);
    if (!clip) return false;
    add(std::move(clip));
    return true;
}

// Only successes are remembered: a name that failed is looked up on disk again at the next call.
std::shared_ptr<const ClipDef> ClipLibrary::find(std::string_view name, std::string& error) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    // Clip names come from content; refuse anything that could step outside the clip folder.
    const bool plainName = !name.empty() && name.find('/') == std::string_view::npos &&
                           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
    // A default-constructed library has no folder and so knows only the clips added to it.
    if (folder_.empty() || !plainName) {
        error = "unknown clip '" + std::string(name) + "'";
        return nullptr;
    }
    std::ifstream in(folder_ + "/" + std::string(name) + ".json");
    if (!in) {
        error = "unknown clip '" + std::string(name) + "'";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto clip = parseClip(name, text.str(), error);
    if (clip) clips_[std::string(name)] = clip;
    return clip;
}

}  // namespace engine
