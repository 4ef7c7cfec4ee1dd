// The classic and the themed look, switched at run time for tests. Under Wine only: it calls the
// visual-styles library's unnamed entry points (ordinals 2, 3 and 4) that Wine has, which switch
// the calling process at once, keep the choice for later processes and send WM_THEMECHANGED to
// every window. A look switched by another process changes what its windows are told, not what
// this process's library answers: switch inside the process under test.
#pragma once

namespace vk::testkit {

enum class Look { Classic, Themed };

// Whether visual styles are in force for this process now.
Look CurrentLook();
// Switches; false when the library or its entry points are missing or the switch failed.
bool SwitchLook(Look look);

// Switches for as long as it lives and puts the look found back at the end, failed test or not.
class ScopedLook {
  public:
    explicit ScopedLook(Look look);
    ~ScopedLook();
    ScopedLook(const ScopedLook&) = delete;
    ScopedLook& operator=(const ScopedLook&) = delete;
    bool ok() const { return ok_; }

  private:
    Look previous_;
    bool ok_;
};

}  // namespace vk::testkit
