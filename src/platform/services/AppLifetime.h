#pragma once
// The app's own end. The game never leaves the process itself: it asks to quit, and the front end
// that runs the frames honours the request once the current frame is over (the desktop closes its
// window, the headless runner stops stepping). Until a front end installs its own, requests are
// only recorded, which is what tests read.

namespace services {

class AppLifetime {
  public:
    virtual ~AppLifetime() = default;
    virtual void requestQuit() = 0;
    virtual bool quitRequested() const = 0;
};

class RecordingAppLifetime : public AppLifetime {
  public:
    void requestQuit() override { ++quitRequests; }
    bool quitRequested() const override { return quitRequests > 0; }
    void clear() { quitRequests = 0; }

    int quitRequests = 0;
};

// The program's lifetime service. setAppLifetime(nullptr) restores the built-in recorder.
AppLifetime& appLifetime();
void setAppLifetime(AppLifetime* lifetime);
RecordingAppLifetime& builtInAppLifetime();

}  // namespace services
