/*
 * Turns the JSON of an animator controller into an AnimControllerDef whose name references are
 * resolved to indices and clip pointers. parseController opens the document and hands its root to
 * readController, which fills the definition in dependency order: parameters, then for each layer
 * its states, then its transitions, then the curve targets of its clips. Later steps look up what
 * earlier ones stored, so that order must stay. A broken rule is thrown as a Fault carrying the
 * offending value, and parseController turns it into error text and a null result.
 */
#include "engine/anim/anim_controller.h"

#include <algorithm>

#include <cfloat>

#include "engine/data/content_read.h"

#include "engine/anim/anim_clip.h"

namespace engine {

// Linear search giving the first match, or -1. While reading, -1 also means "not declared yet",
// which is how readController detects duplicate states.
int LayerDef::stateIndex(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

int AnimControllerDef::parameterIndex(std::string_view paramName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == paramName) return static_cast<int>(i);
    return -1;
}

int AnimControllerDef::layerIndex(std::string_view layerName) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

namespace {

// A broken rule of the controller at `where`: reading stops there.
struct Fault {
    // Kept so that the catch in parseController can mark the exact value at fault.
    StoredValue where;
    std::string message;
};

AnimParamKind parseKind(const StoredValue& v) {
    // An absent kind means float. A present value that gives no valid choice becomes an empty
    // string, matches none of the tests below and also ends as Float.
    const std::string kind = v.asChoice({"float", "int", "bool", "trigger"}).value_or(v.present() ? "" : "float");
    if (kind == "int") return AnimParamKind::Int;
    if (kind == "bool") return AnimParamKind::Bool;
    if (kind == "trigger") return AnimParamKind::Trigger;
    return AnimParamKind::Float;
}

ConditionMode parseMode(const StoredValue& v) {
    const std::string mode =
        v.asChoice({"greater", "less", "equals", "notEquals", "true", "false"}).value_or(v.present() ? "" : "true");
    if (mode == "greater") return ConditionMode::Greater;
    if (mode == "less") return ConditionMode::Less;
    if (mode == "equals") return ConditionMode::Equals;
    if (mode == "notEquals") return ConditionMode::NotEquals;
    if (mode == "false") return ConditionMode::False;
    return ConditionMode::True;
}

std::string readName(const StoredValue& owner, const char* key) {
    return requiredMember(owner, key).asText().value_or("");
}

float parseDefault(const StoredValue& p, AnimParamKind kind) {
    // The result follows the float storage of parameters: an absent default is 0 and a JSON true
    // is 1 whatever the kind. A number is truncated for an int (2.7 becomes 2) and reduced to 0 or
    // 1 for a bool or trigger (5 becomes 1).
    const StoredValue d = p.member("default");
    if (!d.present()) return 0.0f;
    if (d.raw().isBool()) return d.raw().asBool() ? 1.0f : 0.0f;
    const float v = readFloat(d, 0.0f);
    if (kind == AnimParamKind::Int) return static_cast<float>(static_cast<int>(v));
    if (kind == AnimParamKind::Bool || kind == AnimParamKind::Trigger) return v != 0.0f ? 1.0f : 0.0f;
    return v;
}

// Needs the layer's states and the controller's parameters to be complete, because both ends and
// each condition are stored as indices into them.
TransitionDef parseTransition(const StoredValue& t, const LayerDef& layer, const AnimControllerDef& def) {
    TransitionDef tr;
    const std::string from = readName(t, "from");
    const std::string to = readName(t, "to");
    // "Any" is reserved as a source and is tested before the lookup, so a state of that name can
    // be a target but not a source.
    tr.from = from == "Any" ? -1 : layer.stateIndex(from);
    // The name is tested as well as the index, since -1 stands both for Any and for a state that
    // was not found.
    if (from != "Any" && tr.from < 0) throw Fault{t.member("from"), "transition from unknown state '" + from + "'"};
    tr.to = layer.stateIndex(to);
    if (tr.to < 0) throw Fault{t.member("to"), "transition to unknown state '" + to + "'"};
    tr.hasExitTime = t.flag("hasExitTime").value_or(false);
    // Without an authored value the exit time is 1, the end of the first pass through the clip. A
    // duration of 0 makes the runtime switch at once instead of blending.
    tr.exitTime = readFloat(t.member("exitTime"), 1.0f);
    tr.duration = readFloat(t.member("duration"), 0.0f, 0.0f);
    const StoredValue conditions = t.member("conditions");
    if (conditions.expectArray()) {
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            const StoredValue c = conditions.element(i);
            if (!c.expectObject()) continue;
            TransitionCondition cond;
            const std::string param = readName(c, "parameter");
            cond.parameter = def.parameterIndex(param);
            if (cond.parameter < 0) throw Fault{c.member("parameter"), "condition on unknown parameter '" + param + "'"};
            const AnimParamKind kind = def.parameters[static_cast<std::size_t>(cond.parameter)].kind;
            // A bare trigger or bool condition means "is set".
            cond.mode = parseMode(c.member("mode"));
            cond.threshold = readFloat(c.member("value"), 0.0f);
            const bool flagMode = cond.mode == ConditionMode::True || cond.mode == ConditionMode::False;
            const bool flagKind = kind == AnimParamKind::Bool || kind == AnimParamKind::Trigger;
            // Flag modes go with bools and triggers, comparisons with floats and ints. "greater"
            // on a bool fails here, and so does a float condition without a mode, because the
            // missing mode was read as True.
            if (flagMode != flagKind) throw Fault{c, "the condition on '" + param + "' does not fit its kind"};
            // False is a flag mode, so it passes the check above and has to be turned down
            // separately for triggers.
            if (kind == AnimParamKind::Trigger && cond.mode == ConditionMode::False)
                throw Fault{c, "trigger '" + param + "' can only be tested as set"};
            tr.conditions.push_back(cond);
        }
    }
    // At run time an empty condition list holds and a missing exit time counts as reached, so such
    // a transition would start the first time it was tested.
    if (tr.conditions.empty() && !tr.hasExitTime)
        throw Fault{t, "transition " + from + " -> " + to + " has neither conditions nor an exit time"};
    return tr;
}

// Fills def in place and may throw halfway, leaving it partly filled; the caller then drops it.
void readController(const StoredValue& root, AnimControllerDef& def, ClipLibrary& clips) {
    const StoredValue parameters = root.member("parameters");
    if (parameters.expectArray()) {
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const StoredValue p = parameters.element(i);
            if (!p.expectObject()) continue;
            AnimParamDef param;
            param.name = readName(p, "name");
            param.hash = animNameHash(param.name);
            param.kind = parseKind(p.member("kind"));
            param.defaultValue = parseDefault(p, param.kind);
            // Must come before the push, or the lookup would find the new parameter itself.
            if (def.parameterIndex(param.name) >= 0) throw Fault{p.member("name"), "parameter '" + param.name + "' declared twice"};
            def.parameters.push_back(std::move(param));
        }
    }
    const StoredValue layers = requiredMember(root, "layers");
    if (!layers.expectArray()) return;
    if (layers.size() == 0) throw Fault{layers, "a controller needs at least one layer"};
    for (std::size_t li = 0; li < layers.size(); ++li) {
        const StoredValue l = layers.element(li);
        if (!l.expectObject()) continue;
        LayerDef layer;
        layer.name = readName(l, "name");
        // The first layer defaults to full weight and later ones to 0, so an added layer without a
        // weight has no effect on curves and fires no events until its weight is raised.
        layer.defaultWeight = readFloat(l.member("weight"), def.layers.empty() ? 1.0f : 0.0f);
        layer.ikPass = l.flag("ikPass").value_or(false);
        const StoredValue states = requiredMember(l, "states");
        if (states.expectArray()) {
            for (std::size_t si = 0; si < states.size(); ++si) {
                const StoredValue s = states.element(si);
                if (!s.expectObject()) continue;
                StateDef state;
                state.name = readName(s, "name");
                state.hash = animNameHash(state.name);
                state.tag = s.text("tag").value_or("");
                state.tagHash = animNameHash(state.tag);
                state.speed = readFloat(s.member("speed"), 1.0f);
                const std::string clipName = readName(s, "clip");
                std::string clipError;
                state.clip = clips.find(clipName, clipError);
                // The library's own message is passed on, placed at the clip name that caused it.
                if (!state.clip) throw Fault{s.member("clip"), clipError};
                const std::string speedParam = s.text("speedParameter").value_or("");
                if (!speedParam.empty()) {
                    state.speedParameter = def.parameterIndex(speedParam);
                    // The index test comes first so that a -1 never reaches the array access after
                    // it.
                    if (state.speedParameter < 0 ||
                        def.parameters[static_cast<std::size_t>(state.speedParameter)].kind != AnimParamKind::Float)
                        throw Fault{s.member("speedParameter"), "unknown float parameter '" + speedParam + "'"};
                }
                // Scale names are checked here because the runtime takes an index of -1 as
                // "unscaled": an unknown name would otherwise give unscaled motion without any
                // message.
                for (const std::string& scaleParam : state.clip->rootMotion.scale) {
                    if (scaleParam.empty()) continue;
                    const int idx = def.parameterIndex(scaleParam);
                    if (idx < 0 || def.parameters[static_cast<std::size_t>(idx)].kind != AnimParamKind::Float)
                        throw Fault{s.member("clip"), "root motion scaled by unknown float parameter '" + scaleParam + "'"};
                }
                if (layer.stateIndex(state.name) >= 0) throw Fault{s.member("name"), "state '" + state.name + "' declared twice"};
                layer.states.push_back(std::move(state));
            }
        }
        // Must precede the default state lookup, which falls back to front() and needs at least
        // one state.
        if (layer.states.empty()) throw Fault{states, "layer '" + layer.name + "' has no states"};
        const std::string defaultState = l.text("defaultState").value_or(layer.states.front().name);
        layer.defaultState = layer.stateIndex(defaultState);
        if (layer.defaultState < 0)
            throw Fault{l.member("defaultState"), "unknown default state '" + defaultState + "'"};
        // One list per state, empty for states without outgoing transitions, so the runtime can
        // index it with any state of the layer.
        layer.fromState.resize(layer.states.size());
        const StoredValue transitions = l.member("transitions");
        if (transitions.expectArray()) {
            for (std::size_t ti = 0; ti < transitions.size(); ++ti) {
                const StoredValue t = transitions.element(ti);
                if (!t.expectObject()) continue;
                // All states of the layer are known by now, so a transition may name states in any
                // listed order.
                TransitionDef tr = parseTransition(t, layer, def);
                if (tr.from < 0) layer.anyTransitions.push_back(std::move(tr));
                else layer.fromState[static_cast<std::size_t>(tr.from)].push_back(std::move(tr));
            }
        }
        // Builds the union of targets without duplicates: clips driving {a, b} and {b, c} give {a,
        // b, c}. The runtime numbers its target arrays by this order.
        for (const StateDef& st : layer.states)
            for (const FloatCurve& c : st.clip->curves)
                if (std::find(def.curveTargets.begin(), def.curveTargets.end(), c.target) == def.curveTargets.end())
                    def.curveTargets.push_back(c.target);
        def.layers.push_back(std::move(layer));
    }
}

}  // namespace

std::shared_ptr<const AnimControllerDef> parseController(std::string_view name, std::string_view jsonText,
                                                         ClipLibrary& clips, std::string& error) {
    auto def = std::make_shared<AnimControllerDef>();
    def->name = std::string(name);
    // Declared outside the try block so that the document is still alive when the catch marks a
    // value in it.
    const StoredDocument doc = StoredDocument::content(jsonText);
    if (!doc.findings().refused()) {
        try {
            readController(doc.root(), *def, clips);
        } catch (const Fault& f) {
            f.where.markWrong(f.message);
        }
    }
    // Gathered after the catch so that a marked fault is included. An empty text is the sign of
    // success, and the definition is returned only then.
    error = contentErrors("animator controller '" + def->name + "' (animators/" + def->name + ".json)", doc);
    if (!error.empty()) return nullptr;
    return def;
}

}  // namespace engine
