#pragma once
// Where the full-screen movie player shows its frames: the game window. The main window implements
// it; tests record what is shown. Main thread.
class CDIBImage;

class IVideoOutput {
public:
    virtual ~IVideoOutput() = default;
    // Shows picture (800x600, alpha ignored) over the whole client area, in place of the back
    // buffer, until the next present of either.
    virtual void PresentVideoFrame(const CDIBImage& picture) = 0;
};
