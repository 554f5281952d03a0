/*
 * Readies the splash scene on start and hands over to the menu through `LoadSceneAlone`, so a
 * missing scene is reported under this class's name.
 */
#include "services/startup/SplashScreen.h"

#include "engine/core/methods.h"
#include "engine/render/screen.h"
#include "services/startup/StartUpLoader.h"

ENGINE_METHODS(SplashScreen, LoadMainMenue)
ENGINE_FIELDS(SplashScreen, MainMenueLoadWait)

void SplashScreen::onStart() {
    engine::Screen::setSleepAfter(engine::Screen::sleepNever);
    callLater("LoadMainMenue", MainMenueLoadWait);
}

void SplashScreen::LoadMainMenue() { LoadSceneAlone("SplashScreen", "MainMenue"); }
