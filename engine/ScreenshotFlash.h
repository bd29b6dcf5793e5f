// The white flash over the device screen that a screenshot starts. The skin
// view of the window shows it; the input module, below the window, asks for it.
// GUI thread.
#pragma once

class ScreenshotFlash {
public:
    // Starts the flash and returns at once.
    virtual void ShowScreenshotFlash() = 0;

protected:
    ~ScreenshotFlash() = default;
};
