// Method and field tables, calls by name, messages and delayed calls.
#include "engine/core/methods.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/core/reset.h"
#include "engine/core/time.h"

namespace engine {

// These texts complete the error line in callEntry, for example "takes float, not string".
const char* valueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::None: return "no argument";
        case ValueKind::Bool: return "bool";
        case ValueKind::Int: return "int";
        case ValueKind::Float: return "float";
        case ValueKind::String: return "string";
        case ValueKind::Vector3: return "Vector3";
        case ValueKind::Object: return "object";
        case ValueKind::Component: return "component";
        case ValueKind::List: return "value list";
    }
    return "?";
}

// A value of another kind holds no string, so it yields a shared static empty one and the returned
// reference is still valid. asList works the same way.
const std::string& Value::asString() const {
    static const std::string empty;
    return s_ ? *s_ : empty;
}

const std::vector<Value>& Value::asList() const {
    static const std::vector<Value> empty;
    return list_ ? *list_ : empty;
}

// ------------------------------------------------------------------ tables
void detail::setMethodTable(const TypeInfo& type, const MethodEntry* entries, uint32_t count) {
    // Only the pointer is stored, so the entries must outlive the type; ENGINE_METHODS passes a
    // static array. A second table for the same type replaces the first.
    auto& t = const_cast<TypeInfo&>(type);
    t.methods = entries;
    t.methodCount = count;
}

void detail::setFieldTable(const TypeInfo& type, const FieldEntry* entries, uint32_t count) {
    auto& t = const_cast<TypeInfo&>(type);
    t.fields = entries;
    t.fieldCount = count;
}

// Walks from the type itself towards its bases and returns the first match, which is how a derived
// entry overrides a base entry of the same name. Null when no type in the chain has it.
const MethodEntry* findMethod(const TypeInfo& type, std::string_view name) {
    for (const TypeInfo* t = &type; t; t = t->base)
        for (uint32_t i = 0; i < t->methodCount; ++i)
            if (name == t->methods[i].name) return &t->methods[i];
    return nullptr;
}

const FieldEntry* findField(const TypeInfo& type, std::string_view name) {
    for (const TypeInfo* t = &type; t; t = t->base)
        for (uint32_t i = 0; i < t->fieldCount; ++i)
            if (name == t->fields[i].name) return &t->fields[i];
    return nullptr;
}

// Turns a value into the handle for an object or component parameter; a null componentType means
// the parameter is an object. Returns false without touching out when the value does not fit.
bool detail::refArgument(const Value& v, const TypeInfo* componentType, RefBase& out) {
    if (v.kind() == ValueKind::None) {
        out = RefBase();
        return true;  // an empty handle
    }
    if (v.kind() != ValueKind::Object && v.kind() != ValueKind::Component) return false;
    // Null when the handle no longer resolves. Such a component value is still accepted below: it
    // becomes an empty handle for an object parameter and skips the type test for a component
    // parameter.
    Object* o = v.asRef().object();
    if (!componentType) {
        // An object parameter also accepts a component (its object).
        if (v.kind() == ValueKind::Component) {
            out = o ? RefBase(&static_cast<Component*>(o)->object()) : RefBase();
            return true;
        }
        out = v.asRef();
        return true;
    }
    if (v.kind() != ValueKind::Component) return false;
    if (o && !static_cast<Component*>(o)->type().isA(*componentType)) return false;
    out = v.asRef();
    return true;
}

namespace {
// A first check by kind only. An int passes for a float parameter because asFloat converts it, so
// 3 arrives as 3.0, but a float does not pass for an int. Any object, component or empty value
// passes for a handle parameter; whether the component type matches is left to the entry's invoke.
bool argumentFits(const MethodEntry& m, const Value& a) {
    if (m.argument == ValueKind::None) return true;
    if (a.kind() == m.argument) return true;
    if (m.argument == ValueKind::Float && a.kind() == ValueKind::Int) return true;
    if ((m.argument == ValueKind::Object || m.argument == ValueKind::Component) &&
        (a.kind() == ValueKind::None || a.kind() == ValueKind::Object || a.kind() == ValueKind::Component))
        return true;
    return false;
}

// Calls m on c; false (with an error line) when the argument does not fit.
bool callEntry(Component& c, const MethodEntry& m, const Value& a, std::string_view kind) {
    if (!argumentFits(m, a)) {
        detail::errorLine(std::string(m.name) + " on " + c.object().path() + " (" + c.type().name + ") takes " +
                          valueKindName(m.argument) + ", not " + valueKindName(a.kind()));
        return false;
    }
    // Starts true, so only a false returned by invoke itself leads to the second error line and a
    // false result.
    bool fits = true;
    RoutineHandle started;
    guardedCall(c, kind, [&] { fits = m.invoke(c, a, &started); });
    // Names the routine after its method once the call has handed back its handle.
    if (m.routine) detail::nameRoutine(started, m.name);
    if (!fits)
        detail::errorLine(std::string(m.name) + " on " + c.object().path() + ": argument of the wrong type");
    return fits;
}
}  // namespace

bool invokeMethod(Component& target, std::string_view method, const Value& argument) {
    const MethodEntry* m = findMethod(target.type(), method);
    if (!m) {
        detail::errorLine("no method \"" + std::string(method) + "\" on " + target.object().path() + " (" +
                          target.type().name + ")");
        return false;
    }
    return callEntry(target, *m, argument, method);
}

// ------------------------------------------------------------------ messages
namespace {
// Returns whether any component has the method, not whether the call succeeded: a mismatched
// argument logs its error line but still counts as received.
bool deliver(SceneObject& o, std::string_view method, const Value& argument) {
    if (!o.activeInHierarchy()) return false;
    bool received = false;
    // The count is read again on each pass because a called method may add or remove components.
    for (size_t i = 0; i < o.componentCount(); ++i) {
        Component& c = o.componentAt(i);
        // The destroy mark alone does not stop delivery; a component is skipped only when
        // destroyCalled holds as well.
        if (c.isDestroyMarked() && CoreAccess::destroyCalled(c)) continue;
        const MethodEntry* m = findMethod(c.type(), method);
        if (!m) continue;
        received = true;
        callEntry(c, *m, argument, method);
        // A receiver may deactivate the object, and then its remaining components get nothing.
        if (!o.activeInHierarchy()) break;
    }
    return received;
}

bool deliverDown(SceneObject& o, std::string_view method, const Value& argument) {
    if (!o.activeInHierarchy()) return false;
    bool received = deliver(o, method, argument);
    Transform& t = o.transform();
    // Each child checks its own active state, so inactive branches are skipped as a whole.
    for (size_t i = 0; i < t.childCount(); ++i) received |= deliverDown(t.child(i).object(), method, argument);
    return received;
}

void unreceived(SceneObject& o, std::string_view method) {
    detail::errorLine("message " + std::string(method) + " sent to " + o.path() + " had no receiver");
}
}  // namespace

void message(SceneObject& object, std::string_view method, const Value& argument, bool receiverRequired) {
    if (!deliver(object, method, argument) && receiverRequired) unreceived(object, method);
}

void messageUp(SceneObject& object, std::string_view method, const Value& argument, bool receiverRequired) {
    bool received = false;
    // An inactive object on the way up receives nothing, but the walk goes on to its parent. The
    // parent is read after delivery, so a receiver that moves the object changes the path.
    Ref<SceneObject> at(&object);
    while (SceneObject* o = at.get()) {
        received |= deliver(*o, method, argument);
        at = o->transform().parentObject();
    }
    if (!received && receiverRequired) unreceived(object, method);
}

void messageDown(SceneObject& object, std::string_view method, const Value& argument, bool receiverRequired) {
    if (!deliverDown(object, method, argument) && receiverRequired) unreceived(object, method);
}

// ------------------------------------------------------------------ fields
namespace {
template <class T>
T* fieldOf(Component& c, std::string_view name, FieldKind kind) {
    const FieldEntry* f = findField(c.type(), name);
    // The kind must match exactly because the address is an untyped pointer that is cast to T.
    // Nothing converts here: getFloat on an int field returns nothing.
    if (!f || f->kind != kind) return nullptr;
    return static_cast<T*>(f->address(c));
}
}  // namespace

std::optional<float> getFloat(Component& c, std::string_view field) {
    if (float* p = fieldOf<float>(c, field, FieldKind::Float)) return *p;
    return std::nullopt;
}
std::optional<int> getInt(Component& c, std::string_view field) {
    if (int* p = fieldOf<int>(c, field, FieldKind::Int)) return *p;
    return std::nullopt;
}
std::optional<bool> getBool(Component& c, std::string_view field) {
    if (bool* p = fieldOf<bool>(c, field, FieldKind::Bool)) return *p;
    return std::nullopt;
}
std::optional<Vector3> getVector3(Component& c, std::string_view field) {
    if (Vector3* p = fieldOf<Vector3>(c, field, FieldKind::Vector3)) return *p;
    return std::nullopt;
}
bool setFloat(Component& c, std::string_view field, float value) {
    float* p = fieldOf<float>(c, field, FieldKind::Float);
    // The comma expression makes the result true whatever value was stored, so writing 0 still
    // reports success. The other setters rely on this too, notably setBool with false.
    return p && ((*p = value), true);
}
bool setInt(Component& c, std::string_view field, int value) {
    int* p = fieldOf<int>(c, field, FieldKind::Int);
    return p && ((*p = value), true);
}
bool setBool(Component& c, std::string_view field, bool value) {
    bool* p = fieldOf<bool>(c, field, FieldKind::Bool);
    return p && ((*p = value), true);
}
bool setVector3(Component& c, std::string_view field, const Vector3& value) {
    Vector3* p = fieldOf<Vector3>(c, field, FieldKind::Vector3);
    return p && ((*p = value), true);
}

// ------------------------------------------------------------------ delayed calls
namespace {
// One scheduled call. Cancelling only sets a flag; delayedCallsPhase erases flagged entries at the
// end of its run, so indices into the list hold while methods are being called.
struct Call {
    RefBase target;
    const char* name;
    // In seconds on the time() clock, kept as a double.
    double due;
    float period;
    bool repeating;
    bool cancelled;
    // Breaks ties between calls due at the same moment: the one scheduled first runs first.
    uint64_t sequence;
    // The first frame in which the call may run.
    uint64_t minFrame;
};

struct Calls {
    std::vector<Call> list;
    // Indices into list for the current run of delayedCallsPhase.
    std::vector<uint32_t> due;
    std::set<std::string, std::less<>> names;
    uint64_t sequence = 1;
    bool running = false;
};
Calls& calls() {
    // Allocated once and never deleted, so it stays usable while other static objects are being
    // destroyed at exit.
    static Calls* c = new Calls();
    return *c;
}

// Gives each name one lasting copy that Call can point to. Set nodes do not move when others are
// added, and resetCalls leaves the names in place, so the pointers stay valid.
const char* intern(std::string_view name) {
    auto& names = calls().names;
    auto it = names.find(name);
    if (it == names.end()) it = names.emplace(name).first;
    return it->c_str();
}

void schedule(Component& c, std::string_view method, float delay, float period, bool repeating) {
    Calls& k = calls();
    // The minimum frame is the next one, so even a zero delay never runs in the frame that
    // scheduled it.
    k.list.push_back({RefBase(&c), intern(method), static_cast<double>(time()) + delay, period, repeating, false,
                      k.sequence++, frameCount() + 1});
    // The component's counter tracks its uncancelled entries, which lets cancelCalls and isPending
    // skip the list when it is zero. Every change to an entry's cancelled flag must go through
    // cancelEntry to keep the two in step.
    ++CoreAccess::pendingCalls(c);
}

void cancelEntry(Call& call) {
    // Guards against lowering the counter twice for the same entry.
    if (call.cancelled) return;
    call.cancelled = true;
    if (auto* c = static_cast<Component*>(call.target.object())) --CoreAccess::pendingCalls(*c);
}

void resetCalls() {
    calls().list.clear();
    calls().due.clear();
}
ON_ENGINE_RESET(resetCalls)
}  // namespace

void Component::callLater(std::string_view method, float seconds) { schedule(*this, method, seconds, 0.0f, false); }

void Component::callRepeating(std::string_view method, float firstDelay, float period) {
    // Written as a negation so that NaN is caught along with zero and negative periods.
    if (!(period > 0.0f)) {
        detail::errorLine("callRepeating(" + std::string(method) + ") on " + object().path() +
                          " needs a positive period; calling once");
        schedule(*this, method, firstDelay, 0.0f, false);
        return;
    }
    schedule(*this, method, firstDelay, period, true);
}

void Component::cancelCalls(std::string_view method) {
    if (pendingCalls_ == 0) return;
    for (Call& call : calls().list)
        if (!call.cancelled && call.target.object() == this && method == call.name) cancelEntry(call);
}

void Component::cancelCalls() {
    if (pendingCalls_ == 0) return;
    for (Call& call : calls().list)
        if (!call.cancelled && call.target.object() == this) cancelEntry(call);
}

bool Component::isPending(std::string_view method) const {
    if (pendingCalls_ == 0) return false;
    for (const Call& call : calls().list)
        if (!call.cancelled && call.target.object() == this && method == call.name) return true;
    return false;
}

bool Component::isPending() const { return pendingCalls_ > 0; }

// Cancels every call aimed at c. The stored handles must still resolve to c at this point, or the
// comparison finds nothing.
void detail::callsHostGone(Component& c) {
    if (CoreAccess::pendingCalls(c) == 0) return;
    for (Call& call : calls().list)
        if (!call.cancelled && call.target.object() == &c) cancelEntry(call);
}

void detail::delayedCallsPhase() {
    Calls& k = calls();
    if (k.list.empty()) return;
    const double now = time();
    const uint64_t frame = frameCount();
    k.due.clear();
    for (uint32_t i = 0; i < k.list.size(); ++i) {
        const Call& call = k.list[i];
        // The small tolerance lets a call run on time when rounding puts its due time just after
        // now.
        if (!call.cancelled && call.minFrame <= frame && call.due <= now + 1e-6) k.due.push_back(i);
    }
    std::sort(k.due.begin(), k.due.end(), [&](uint32_t a, uint32_t b) {
        const Call& x = k.list[a];
        const Call& y = k.list[b];
        // Order follows due time, not list position: a call due at 1.5 runs before one due at 2.0
        // that was scheduled earlier.
        return x.due != y.due ? x.due < y.due : x.sequence < y.sequence;
    });
    // A called method may schedule more calls and make the list reallocate, so entries are reached
    // by index each time and no reference is kept across callEntry.
    for (uint32_t index : k.due) {
        // A method run earlier in this loop may have cancelled this entry.
        if (k.list[index].cancelled) continue;
        auto* c = static_cast<Component*>(k.list[index].target.object());
        if (!c || c->isDestroyMarked()) {
            cancelEntry(k.list[index]);
            continue;
        }
        const char* name = k.list[index].name;
        if (k.list[index].repeating) {
            // Steps from the planned time rather than from now, so lateness does not add up. With
            // a period of 0.1, a call due at 1.0 that runs at 1.35 is next due at 1.1; the frame
            // limit below makes it catch up by one call per frame.
            k.list[index].due += k.list[index].period;
            k.list[index].minFrame = frame + 1;
        } else {
            // Retired before the method runs, so isPending no longer counts it inside the method,
            // and a method that schedules itself again adds a fresh entry that the cleanup below
            // keeps.
            cancelEntry(k.list[index]);
        }
        const MethodEntry* m = findMethod(c->type(), name);
        if (!m) {
            reportEngineError(std::string("no method \"") + name + "\" for a delayed call on " + c->object().path() +
                              " (" + c->type().name + ")");
            continue;
        }
        // Delayed calls carry no argument. A method with a float parameter is therefore refused
        // with an error line, while one with an object or component parameter passes the kind
        // check.
        callEntry(*c, *m, Value(), name);
    }
    k.due.clear();
    k.list.erase(std::remove_if(k.list.begin(), k.list.end(), [](const Call& call) { return call.cancelled; }),
                 k.list.end());
}

}  // namespace engine
