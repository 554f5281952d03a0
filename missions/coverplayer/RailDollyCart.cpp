/*
 * Runs the base cart's frame, then raises OnCartEnded when the cart is at the end it is heading
 * for, using a flag to avoid repeats.
 */
#include "missions/coverplayer/RailDollyCart.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(RailDollyCart, OnCartEnded)

void RailDollyCart::onFrame() {
    engine::DollyCart::onFrame();
    if (!track || track->looped()) return;
    const bool atEnd = (speed > 0.0f && position >= track->length()) || (speed < 0.0f && position <= 0.0f);
    if (atEnd && !ended) {
        ended = true;
        OnCartEnded.raise();
    } else if (!atEnd) {
        // Stopping or reversing at the end also clears the flag, so setting off towards that end
        // again raises the event again.
        ended = false;
    }
}
