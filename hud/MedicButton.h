#pragma once
// The HUD button that spends one medic kit to heal the player and shows how many are left. With
// no kits left it offers a rewarded video instead. With `saveQuantity` the count lives in the
// stored integer "medics" and follows every use and every video reward.
#include <string>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/math/color.h"

namespace engine {
class AudioSource;
class Image;
class Text;
}  // namespace engine

class MedicButton : public engine::Behaviour {
    ENGINE_COMPONENT(MedicButton, engine::Behaviour)

public:
    // Paints the count: image colour by whether kits are left, the text in opaque black.
    void UpdateQuantity();
    // Adds kits for this match (the store follows with the next use).
    void UpdateMedicKits(int n);
    // The button: one kit heals the player; none left opens the video offer.
    void UseMedic();
    // The plain video reward: the count becomes `medicVideoReward`.
    void Medicrewrad();
    // The reward of a given size, on top of the stored count.
    void Medicrewrad(int amount);
    void closeRewardPanel();

    // Scene data
    bool DoHideLeftBanner = true;
    bool saveQuantity = false;
    engine::Ref<engine::Text> medicQuantity;
    engine::Ref<engine::Image> medicQuantityImage;
    engine::Color activeColor{0.0f, 1.0f, 0.0f, 1.0f};
    engine::Color emptyColor{1.0f, 0.0f, 0.0f, 1.0f};
    int defaultMedicsQuantity = 1;
    int medicVideoReward = 2;
    engine::EventList<> onRecieveMedic;
    engine::Ref<engine::Image> medicFlash;
    engine::Ref<engine::SceneObject> WatchVideoToGetMedic;
    float healthAmount = 100.0f;
    std::string UID = "medics";

    // State
    engine::Ref<engine::AudioSource> medicSoundEffect;
    int currentQuanity = 0;

protected:
    void onStart() override;

private:
    void rewardGranted();
};
