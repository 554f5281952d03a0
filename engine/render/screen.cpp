/*
 * Holds screen, device and quality state in function-local statics that the static methods read
 * and write. A resize is only stored as pending, and ScreenSystem applies it late in the render
 * stage, so the size stays constant while a frame runs. Quality levels load on first use through
 * ensureQuality, with a built-in list as the fallback. An engine reset restores defaults but
 * carries the start size over.
 */
#include "engine/render/screen.h"

#include <algorithm>
#include <cfloat>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/core/runner.h"
#include "engine/core/system.h"
#include "engine/data/content.h"
#include "engine/data/content_read.h"
#include "engine/data/json.h"

namespace engine {
namespace {

struct PendingResize {
    int width, height;
    bool fullscreen;
};

struct ScreenState {
    int width = Screen::defaultWidth;
    int height = Screen::defaultHeight;
    float dpi = 440.0f;
    bool fullscreen = true;
    std::optional<Rect> safeArea;
    int nativeWidth = Screen::defaultWidth;
    int nativeHeight = Screen::defaultHeight;
    int frameRateTarget = -1;
    int vsyncInterval = 1;
    int sleepAfter = Screen::sleepSystem;
    std::optional<PendingResize> pending;
    // The start size survives engine resets within one run (the runner sets it once).
    int startWidth = Screen::defaultWidth;
    int startHeight = Screen::defaultHeight;
    bool runnerSizeRead = false;
};

ScreenState& screen() {
    static ScreenState s;
    // The runner's --screen size applies from the first look after the engine started.
    if (!s.runnerSizeRead) {
        // Set before the runner is asked, so this block runs once until a reset clears the flag.
        // Both sizes must be positive, otherwise the defaults stay.
        s.runnerSizeRead = true;
        if (Runner::screenWidth() > 0 && Runner::screenHeight() > 0) {
            s.startWidth = s.width = s.nativeWidth = Runner::screenWidth();
            s.startHeight = s.height = s.nativeHeight = Runner::screenHeight();
        }
    }
    return s;
}

struct DeviceState {
    int memoryMB = 4096;
    std::string model = "Headless";
};

DeviceState& device() {
    static DeviceState d;
    return d;
}

struct QualityState {
    std::vector<QualityLevel> levels;
    int level = 0;
    bool loaded = false;
};

QualityState& quality() {
    static QualityState q;
    return q;
}

// Used when quality.json is absent or has errors, or when setLevels gets an empty list. Index 0,
// the initial level, is Low.
std::vector<QualityLevel> builtInLevels() {
    return {QualityLevel{"Low", 20.0f, 0.5f, 0, 1}, QualityLevel{"High", 60.0f, 1.0f, 2, 0}};
}

void resetPresentationState() {
    ScreenState& s = screen();
    // Saved before the assignment below, because s refers to the state being overwritten.
    const int w = s.startWidth, h = s.startHeight;
    s = ScreenState{};
    s.startWidth = s.width = s.nativeWidth = w;
    s.startHeight = s.height = s.nativeHeight = h;
    // The next screen() call asks the runner again, and a positive size from there replaces the
    // start size kept here.
    s.runnerSizeRead = false;
    device() = DeviceState{};
    quality() = QualityState{};
}
ON_ENGINE_RESET(resetPresentationState)

// Runs last in the render stage, so a resize takes effect at the end of the frame.
class ScreenSystem : public System {
public:
    void renderStage() override { Screen::applyPending(); }
    int renderOrder() const override { return 1000000; }
};
ENGINE_SYSTEM(ScreenSystem)

void ensureQuality() {
    if (!quality().loaded) Quality::load();
}
// The initializer registers ensureQuality as a content check during static initialization; the
// comma operator only supplies a value for the constant.
const bool kQualityChecked = (Content::addCheck(&ensureQuality), true);

}  // namespace

int Screen::width() { return screen().width; }
int Screen::height() { return screen().height; }
float Screen::dpi() { return screen().dpi; }
bool Screen::fullscreen() { return screen().fullscreen; }

void Screen::resize(int width, int height, bool fullscreen) {
    if (width <= 0 || height <= 0) {
        logWarning("Screen.resize ignored a non-positive size");
        return;
    }
    // A later request in the same frame replaces this one. Until applyPending runs, width() and
    // height() still return the old size.
    screen().pending = PendingResize{width, height, fullscreen};
}

void Screen::setStartSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    ScreenState& s = screen();
    s.startWidth = s.width = s.nativeWidth = width;
    s.startHeight = s.height = s.nativeHeight = height;
    // Drops a resize requested earlier, which would otherwise override the start size at the end
    // of the frame.
    s.pending.reset();
}

// A zero or negative value keeps the present dpi.
void Screen::setDpi(float dpi) { screen().dpi = dpi > 0.0f ? dpi : screen().dpi; }

Rect Screen::safeArea() {
    const ScreenState& s = screen();
    // Without an explicit area the result follows the render size: after a resize to 1170 by 540
    // it is that full rectangle. An explicit area is returned as set and is not scaled by a
    // resize.
    return s.safeArea ? *s.safeArea : Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
}
void Screen::setSafeArea(const Rect& area) { screen().safeArea = area; }
void Screen::clearSafeArea() { screen().safeArea.reset(); }

int Screen::nativeWidth() { return screen().nativeWidth; }
int Screen::nativeHeight() { return screen().nativeHeight; }
void Screen::setNativeResolution(int width, int height) {
    if (width > 0 && height > 0) {
        screen().nativeWidth = width;
        screen().nativeHeight = height;
    }
}

int Screen::frameRateTarget() { return screen().frameRateTarget; }
void Screen::setFrameRateTarget(int fps) { screen().frameRateTarget = fps; }
int Screen::vsyncInterval() { return screen().vsyncInterval; }
// Values outside 0 to 4 are clamped, so 7 is stored as 4.
void Screen::setVsyncInterval(int interval) { screen().vsyncInterval = std::clamp(interval, 0, 4); }
int Screen::sleepAfter() { return screen().sleepAfter; }
void Screen::setSleepAfter(int seconds) { screen().sleepAfter = seconds; }

void Screen::applyPending() {
    ScreenState& s = screen();
    if (!s.pending) return;
    // Only the render size and the fullscreen flag change; the native size stays as it was.
    s.width = s.pending->width;
    s.height = s.pending->height;
    s.fullscreen = s.pending->fullscreen;
    s.pending.reset();
}

int Device::systemMemoryMB() { return device().memoryMB; }
void Device::setSystemMemoryMB(int mb) { device().memoryMB = mb; }
const std::string& Device::model() { return device().model; }
void Device::setModel(const std::string& model) { device().model = model; }

bool Quality::load() {
    QualityState& q = quality();
    // Set before reading, so a missing or faulty file is not read again on each later access.
    q.loaded = true;
    // Installed first so that the early returns below leave the built-in levels in place.
    q.levels = builtInLevels();
    const auto text = Content::readFile("quality.json");
    if (!text) return false;
    const StoredDocument doc = StoredDocument::content(*text);
    const StoredValue levels = requiredMember(doc.root(), "levels");
    // Levels gather here and reach q only once the whole document has passed the error check.
    std::vector<QualityLevel> out;
    if (levels.expectArray()) {
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const StoredValue l = levels.element(i);
            if (!l.expectObject()) continue;
            QualityLevel level;
            // A field that yields no value keeps the QualityLevel default, for example 50 for
            // shadowDistance.
            level.name = l.text("name").value_or(level.name);
            level.shadowDistance = static_cast<float>(l.number("shadowDistance", 0.0, FLT_MAX).value_or(level.shadowDistance));
            level.lodBias = static_cast<float>(l.number("lodBias", 0.0, FLT_MAX).value_or(level.lodBias));
            level.antiAliasing = static_cast<int>(l.integer("antiAliasing", 0, 16).value_or(level.antiAliasing));
            level.textureLevel = static_cast<int>(l.integer("textureLevel", 0, 16).value_or(level.textureLevel));
            out.push_back(std::move(level));
        }
        if (levels.size() == 0) levels.markWrong("at least one level expected, an empty list found");
    }
    const int last = static_cast<int>(out.size()) - 1;
    // With no levels, last is -1 and there is no valid range for an index, so the default is not
    // read.
    const std::optional<std::int64_t> start = out.empty() ? std::nullopt : doc.root().integer("default", 0, last);
    const std::string errors = contentErrors("quality.json", doc);
    if (!errors.empty()) {
        Content::reportEngineError(errors);
        return false;
    }
    q.levels = std::move(out);
    // Without a default in the file the last level is chosen: index 2 of three.
    q.level = static_cast<int>(start.value_or(last));
    return true;
}

void Quality::setLevels(std::vector<QualityLevel> levels) {
    QualityState& q = quality();
    // Marks the levels as loaded, so that ensureQuality does not replace this list with the
    // file's.
    q.loaded = true;
    q.levels = levels.empty() ? builtInLevels() : std::move(levels);
    // The list is never empty here, so the upper bound is at least 0. A selected level 4 becomes 1
    // when only two levels remain.
    q.level = std::clamp(q.level, 0, static_cast<int>(q.levels.size()) - 1);
}

void Quality::setLevel(int index, bool /*applyExpensive: the window re-creates targets*/) {
    // Must come before the index is stored: a first load after it could overwrite the choice with
    // the file's default.
    ensureQuality();
    QualityState& q = quality();
    const int last = static_cast<int>(q.levels.size()) - 1;
    if (index < 0 || index > last) {
        logWarning([&] { return "Quality level " + std::to_string(index) + " does not exist; using the nearest"; });
        // With two levels, 5 becomes 1 and -3 becomes 0.
        index = std::clamp(index, 0, last);
    }
    q.level = index;
}

int Quality::level() {
    ensureQuality();
    return quality().level;
}

std::vector<std::string> Quality::names() {
    ensureQuality();
    std::vector<std::string> out;
    for (const QualityLevel& l : quality().levels) out.push_back(l.name);
    return out;
}

const QualityLevel& Quality::current() {
    ensureQuality();
    return quality().levels[static_cast<std::size_t>(quality().level)];
}

}  // namespace engine
