#pragma once
// The rocket-launcher level's setup: the mounted-gun setup with a launcher that holds one rocket,
// so every shot is followed by a reload; the launcher's animator layer eases in for each reload.
#include "missions/coverplayer/MachineGunControlSetup.h"

class LauncherControlSetup : public MachineGunControlSetup {
    ENGINE_COMPONENT(LauncherControlSetup, MachineGunControlSetup)

public:
    void ChangestartingCamerarotation() override;
    void SetUpMachineGunControl() override;
    // A magazine of one rocket, shown on the HUD.
    void SetUpLaucher();
    void OnLauncherReloadStart();
    void OnLauncherReloadEnd();

    float Layerweigh = 0.0f;  // the launcher layer's tweened weight

protected:
    void onWake() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;

private:
    void TweenLayerWeight(float to);
};
