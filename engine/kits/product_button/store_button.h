#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/events.h"

namespace engine {

// A shop button for one catalogue product: a click starts the purchase; the store's answer comes
// back on the main thread and raises this button's lists only. Scenes bind `onCompleted` to the
// grant, so nothing is granted except from the store's completion of this very product.
class StoreButton : public Component {
    ENGINE_COMPONENT(StoreButton, Component)

public:
    std::string productId;
    EventList<std::string> onCompleted;            // product id
    EventList<std::string, std::string> onFailed;  // product id, reason name

    // Starts a purchase of `productId` (reached by the button's click binding).
    void Click();
    bool purchasing() const { return waiting; }

protected:
    void onWake() override;
    void onDestroy() override;

private:
    bool waiting = false;
};

}  // namespace engine
