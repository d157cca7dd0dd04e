#pragma once
// Application: app-wide device calls.
//
// - openURL(url): opens an http or https link (scheme in any case, then "://" and a host, which
//   may carry a user part before '@' and a numeric port after ':'; no blanks, control characters
//   or backslashes before the path) in the system's browser and returns true. Anything else
//   (file:, javascript:, mailto:, an empty text, ...) is refused with one log line and returns
//   false. Headless the link is logged and recorded; the desktop build hands it to the system's
//   opener as one argument, never through a shell.
// - quit(): asks the running world to end after the current frame (`streetline play` stops).
#include <string>
#include <string_view>

namespace platform {

class Application {
  public:
    static bool openURL(const std::string& url);
    static void quit();
    // Whether openURL would take `url`.
    static bool isOpenableLink(std::string_view url);
};

}  // namespace platform
