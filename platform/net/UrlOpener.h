#pragma once

// Opening an address in the user's browser or store. Calls go through a hook: by default the
// desktop backend, which starts the system opener (xdg-open) with the address as its single
// argument, through fork and exec and never a shell; tests install a hook that records instead.
// Main thread only.

#include <functional>
#include <string>

namespace platform {

class UrlOpener {
  public:
    // Returns whether the address was handed over.
    using Hook = std::function<bool(const std::string& url)>;

    // Passes `url` to the hook.
    static bool open(const std::string& url);

    // Replaces the hook; an empty hook puts the desktop backend back.
    static void setHook(Hook hook);

    // The desktop backend. Only http, https and market addresses are opened, and a market address
    // is turned into its web store page (a desktop has no store app). Refusals and failures to
    // start the opener are logged.
    static bool openWithSystem(const std::string& url);

    // The program the desktop backend starts, looked up on PATH; "xdg-open" unless changed.
    static void setSystemProgram(std::string program);

    // What the desktop backend would hand to the opener, or "" when it refuses the address.
    static std::string systemAddressFor(const std::string& url);
};

}  // namespace platform
