#pragma once
// The settings record the windows read: the application's, or, where a window
// lives without an application object (tests, benchmarks), one of defaults.
#include "app/app_settings.h"
#include "app/photo_app.h"

inline AppSettings& CurrentSettings() {
    static AppSettings standalone;
    CPhotoApp* app = CPhotoApp::Instance();
    return app ? app->Settings() : standalone;
}
