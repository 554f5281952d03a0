#include "engine/anim/anim_controller.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/anim/anim_clip.h"

namespace engine {

using nlohmann::json;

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

struct Fault {
    std::string message;
};

AnimParamKind parseKind(const std::string& kind) {
    if (kind == "float") return AnimParamKind::Float;
    if (kind == "int") return AnimParamKind::Int;
    if (kind == "bool") return AnimParamKind::Bool;
    if (kind == "trigger") return AnimParamKind::Trigger;
    throw Fault{"unknown parameter kind '" + kind + "'"};
}

ConditionMode parseMode(const std::string& mode) {
    if (mode == "greater") return ConditionMode::Greater;
    if (mode == "less") return ConditionMode::Less;
    if (mode == "equals") return ConditionMode::Equals;
    if (mode == "notEquals") return ConditionMode::NotEquals;
    if (mode == "true") return ConditionMode::True;
    if (mode == "false") return ConditionMode::False;
    throw Fault{"unknown condition '" + mode + "'"};
}

float parseDefault(const json& p, AnimParamKind kind) {
    if (!p.contains("default")) return 0.0f;
    const json& d = p.at("default");
    if (d.is_boolean()) return d.get<bool>() ? 1.0f : 0.0f;
    const float v = d.get<float>();
    if (kind == AnimParamKind::Int) return static_cast<float>(static_cast<int>(v));
    if (kind == AnimParamKind::Bool || kind == AnimParamKind::Trigger) return v != 0.0f ? 1.0f : 0.0f;
    return v;
}

TransitionDef parseTransition(const json& t, const LayerDef& layer, const AnimControllerDef& def) {
    TransitionDef tr;
    const std::string from = t.at("from").get<std::string>();
    const std::string to = t.at("to").get<std::string>();
    tr.from = from == "Any" ? -1 : layer.stateIndex(from);
    if (from != "Any" && tr.from < 0) throw Fault{"transition from unknown state '" + from + "'"};
    tr.to = layer.stateIndex(to);
    if (tr.to < 0) throw Fault{"transition to unknown state '" + to + "'"};
    tr.hasExitTime = t.value("hasExitTime", false);
    tr.exitTime = t.value("exitTime", 1.0f);
    tr.duration = t.value("duration", 0.0f);
    if (tr.duration < 0.0f) throw Fault{"transition " + from + " -> " + to + " has a negative duration"};
    if (t.contains("conditions")) {
        for (const json& c : t.at("conditions")) {
            TransitionCondition cond;
            const std::string param = c.at("parameter").get<std::string>();
            cond.parameter = def.parameterIndex(param);
            if (cond.parameter < 0) throw Fault{"condition on unknown parameter '" + param + "'"};
            const AnimParamKind kind = def.parameters[static_cast<std::size_t>(cond.parameter)].kind;
            // A bare trigger or bool condition means "is set".
            cond.mode = parseMode(c.value("mode", "true"));
            cond.threshold = c.value("value", 0.0f);
            const bool flagMode = cond.mode == ConditionMode::True || cond.mode == ConditionMode::False;
            const bool flagKind = kind == AnimParamKind::Bool || kind == AnimParamKind::Trigger;
            if (flagMode != flagKind)
                throw Fault{"condition on '" + param + "' does not fit its kind"};
            if (kind == AnimParamKind::Trigger && cond.mode == ConditionMode::False)
                throw Fault{"trigger '" + param + "' can only be tested as set"};
            tr.conditions.push_back(cond);
        }
    }
    if (tr.conditions.empty() && !tr.hasExitTime)
        throw Fault{"transition " + from + " -> " + to + " has neither conditions nor an exit time"};
    return tr;
}

}  // namespace

std::shared_ptr<const AnimControllerDef> parseController(std::string_view name, std::string_view jsonText,
                                                         ClipLibrary& clips, std::string& error) {
    auto def = std::make_shared<AnimControllerDef>();
    def->name = std::string(name);
    try {
        const json doc = json::parse(jsonText);
        if (doc.contains("parameters")) {
            for (const json& p : doc.at("parameters")) {
                AnimParamDef param;
                param.name = p.at("name").get<std::string>();
                param.hash = animNameHash(param.name);
                param.kind = parseKind(p.value("kind", "float"));
                param.defaultValue = parseDefault(p, param.kind);
                if (def->parameterIndex(param.name) >= 0) throw Fault{"parameter '" + param.name + "' declared twice"};
                def->parameters.push_back(std::move(param));
            }
        }
        const json& layers = doc.at("layers");
        if (layers.empty()) throw Fault{"a controller needs at least one layer"};
        for (const json& l : layers) {
            LayerDef layer;
            layer.name = l.at("name").get<std::string>();
            layer.defaultWeight = l.value("weight", def->layers.empty() ? 1.0f : 0.0f);
            layer.ikPass = l.value("ikPass", false);
            for (const json& s : l.at("states")) {
                StateDef state;
                state.name = s.at("name").get<std::string>();
                state.hash = animNameHash(state.name);
                state.tag = s.value("tag", "");
                state.tagHash = animNameHash(state.tag);
                state.speed = s.value("speed", 1.0f);
                const std::string clipName = s.at("clip").get<std::string>();
                std::string clipError;
                state.clip = clips.find(clipName, clipError);
                if (!state.clip) throw Fault{"state '" + state.name + "': " + clipError};
                const std::string speedParam = s.value("speedParameter", "");
                if (!speedParam.empty()) {
                    state.speedParameter = def->parameterIndex(speedParam);
                    if (state.speedParameter < 0 ||
                        def->parameters[static_cast<std::size_t>(state.speedParameter)].kind != AnimParamKind::Float)
                        throw Fault{"state '" + state.name + "': unknown float parameter '" + speedParam + "'"};
                }
                for (const std::string& scaleParam : state.clip->rootMotion.scale) {
                    if (scaleParam.empty()) continue;
                    const int idx = def->parameterIndex(scaleParam);
                    if (idx < 0 || def->parameters[static_cast<std::size_t>(idx)].kind != AnimParamKind::Float)
                        throw Fault{"state '" + state.name + "': root motion scaled by unknown float parameter '" +
                                    scaleParam + "'"};
                }
                if (layer.stateIndex(state.name) >= 0) throw Fault{"state '" + state.name + "' declared twice"};
                layer.states.push_back(std::move(state));
            }
            if (layer.states.empty()) throw Fault{"layer '" + layer.name + "' has no states"};
            const std::string defaultState = l.value("defaultState", layer.states.front().name);
            layer.defaultState = layer.stateIndex(defaultState);
            if (layer.defaultState < 0) throw Fault{"layer '" + layer.name + "': unknown default state '" + defaultState + "'"};
            layer.fromState.resize(layer.states.size());
            if (l.contains("transitions")) {
                for (const json& t : l.at("transitions")) {
                    TransitionDef tr = parseTransition(t, layer, *def);
                    if (tr.from < 0) layer.anyTransitions.push_back(std::move(tr));
                    else layer.fromState[static_cast<std::size_t>(tr.from)].push_back(std::move(tr));
                }
            }
            for (const StateDef& s : layer.states)
                for (const FloatCurve& c : s.clip->curves)
                    if (std::find(def->curveTargets.begin(), def->curveTargets.end(), c.target) == def->curveTargets.end())
                        def->curveTargets.push_back(c.target);
            def->layers.push_back(std::move(layer));
        }
    } catch (const Fault& f) {
        error = "animator controller '" + def->name + "': " + f.message;
        return nullptr;
    } catch (const json::exception& ex) {
        error = "animator controller '" + def->name + "': " + ex.what();
        return nullptr;
    }
    return def;
}

}  // namespace engine
