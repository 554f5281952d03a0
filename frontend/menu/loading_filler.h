#pragma once
// The short loading bar the menu router can run before a screen: it fills at `ProgressSpeed` per
// scaled second, shows the percentage and raises its done events once full. It draws a random
// background each time it is enabled and starts by itself then, unless `ISPreRecLoading`.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class Routine;
class Text;
}  // namespace engine

class loading_filler : public engine::Behaviour {
    ENGINE_COMPONENT(loading_filler, engine::Behaviour)

public:
    bool ISPreRecLoading = true;          // the router runs the bar; it does not start itself
    engine::Ref<engine::Image> Loadingbg;
    std::vector<std::string> sprites;     // backgrounds, one drawn at random when enabled
    engine::Ref<engine::Image> filler;    // the bar (fill amount)
    engine::Ref<engine::Text> percentage_val;
    float ProgressSpeed = 1.0f;           // bar units per scaled second
    float Percentage = 1.0f;              // the bar value × 100
    float onloadinfDoneWait = 0.0f;       // not read
    engine::EventList<> onLoadingdoneEvents;

    void StartLoad();
    // The bar routine: one frame, then each frame adds the scaled frame time × ProgressSpeed,
    // shows it and raises the done events while it is 1 or more; it ends at the first frame that
    // finds it above 1. A speed of 0 or less fills the bar in one step (with an error line).
    engine::Routine DoLoad();
    void Onloadingend();

protected:
    void onEnable() override;

private:
    void Show(float value);
};
