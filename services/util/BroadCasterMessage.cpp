#include "services/util/BroadCasterMessage.h"

#include <string>

#include "engine/core/methods.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"

ENGINE_FIELDS(BroadCasterMessage, speakerTxt, messageTxt, typeSpeed)

namespace {
// Bytes of the UTF-8 character starting at `at`, so a label never shows half a character.
size_t characterLength(const std::string& text, size_t at) {
    size_t n = 1;
    while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
    return n;
}
}  // namespace

// Re-enabling starts the lines over; a broadcast still typing from before is stopped so two never
// write the same labels.
void BroadCasterMessage::onEnable() {
    stopRoutine(broadcast);
    broadcast = startRoutine(Broadcast());
}

void BroadCasterMessage::onDisable() {
    if (speakerTxt) speakerTxt->text.clear();
    if (messageTxt) messageTxt->text.clear();
}

engine::Routine BroadCasterMessage::Broadcast() {
    for (size_t i = 0; i < broadCastMessages.size(); ++i) {
        const BroadCastMessage line = broadCastMessages[i];
        co_await engine::waitSeconds(line.wait);
        if (messageTxt) messageTxt->text.clear();
        if (speakerTxt) speakerTxt->text = line.speaker;
        if (!(typeSpeed > 0.0f)) {
            if (messageTxt) messageTxt->text = line.message;
            continue;
        }
        for (size_t at = 0; at < line.message.size();) {
            co_await engine::waitSeconds(1.0f / typeSpeed);
            const size_t n = characterLength(line.message, at);
            if (messageTxt) messageTxt->text.append(line.message, at, n);
            at += n;
        }
    }
    co_await engine::nextFrame();
}
