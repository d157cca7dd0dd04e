/*
 * Decides whether a link may leave the app, hands accepted links to the device service and passes
 * a quit request to the current runtime. openURL leaves the whole decision to isOpenableLink, so
 * both give the same verdict.
 */
#include "platform/device/Application.h"

#include <cctype>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/DeviceService.h"

namespace platform {

namespace {
// The prefix must be given in lower case, since only the characters of s are lowered.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool Application::isOpenableLink(std::string_view url) {
    size_t rest;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    // Reading bytes as unsigned keeps those from 0x80 up, such as UTF-8 text, out of the control
    // range.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    // The authority runs to the first '/', '?' or '#' (a browser reads '\\' as '/' too); without
    // its user part and port, what is left is the host, which must not be empty.
    std::string_view authority = url.substr(rest);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    // The last '@' ends the user part, so "a@b@host" leaves "host".
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // Colons inside brackets belong to an IPv6 address. In "[::1]:80" the last colon, at 5, lies
    // after the bracket at 4 and starts a port; in "[::1]" it lies at 2, so the text stays whole.
    const size_t close = authority.rfind(']');
    if (const size_t colon = authority.rfind(':');
        colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
        // An empty port passes: "host:" leaves "host".
        for (char c : authority.substr(colon + 1))
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;  // not a port
        authority = authority.substr(0, colon);
    }
    return !authority.empty();
}

bool Application::openURL(const std::string& url) {
    if (!isOpenableLink(url)) {
        // Control characters are masked in a copy so that the refusal stays on one log line.
        std::string shown = url;
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        log("Application.openURL: refused \"" + shown + "\": only http and https links open");
        return false;
    }
    // True means the link was accepted; it is returned even when no service is there to open it.
    if (DeviceService* s = findService<DeviceService>()) s->openURL(url);
    return true;
}

void Application::quit() {
    log("Application.quit");
    if (Runtime* r = Runtime::current()) r->quit();
}

}  // namespace platform
