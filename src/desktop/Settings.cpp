/*
 * Reads the player's settings from a YAML file and writes them back. Loading starts from the
 * defaults and overwrites a field only once its value has passed a check, so one bad entry costs
 * only itself and adds a line to the list of problems. Saving turns every field into text, sets
 * aside an existing file that cannot be parsed, and swaps the new one in by renaming. The names
 * and value forms that text() writes must stay in step with those load() accepts, or a saved
 * setting would be lost at the next start.
 */
#include "desktop/Settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/yaml/Yaml.h"

namespace desktop {

namespace fs = std::filesystem;
namespace yaml = engine::yaml;

// An empty variable counts as unset; with neither set, the path is relative to the working
// directory.
std::string Settings::defaultPath() {
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c)
        return std::string(c) + "/streetline/settings.yaml";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.config/streetline/settings.yaml";
    return ".streetline/settings.yaml";
}

namespace {

// Checks single values for load(). Each checker writes to `out` only on success, which is how the
// default survives a bad value. It holds references, so it must not outlive the path and the list
// given to load().
struct Reader {
    const std::string& file;
    std::vector<std::string>& problems;

    void bad(const yaml::Node& n, const std::string& what) {
        // Gives the position in the usual file:line:column form, such as settings.yaml:3:10,
        // pointing at the node passed in.
        const yaml::Mark m = n.mark();
        problems.push_back(file + ":" + std::to_string(m.line) + ":" + std::to_string(m.column) + ": " +
                           what + " (the default is used)");
    }
    void boolean(const yaml::Node& n, const char* name, bool& out) {
        if (auto b = n.asBool(); n.isScalar() && b)
            out = *b;
        else
            bad(n, std::string(name) + ": expected true or false, got " + yaml::toString(n));
    }
    void integer(const yaml::Node& n, const char* name, int& out, int lo, int hi) {
        auto v = n.isScalar() ? n.asInt() : std::nullopt;
        // Both bounds are allowed values, and they are tested before the cast to int.
        if (v && *v >= lo && *v <= hi)
            out = static_cast<int>(*v);
        else
            bad(n, std::string(name) + ": expected a whole number from " + std::to_string(lo) + " to " +
                       std::to_string(hi) + ", got " + yaml::toString(n));
    }
    void number(const yaml::Node& n, const char* name, float& out, float lo, float hi) {
        auto v = n.isScalar() ? n.asDouble() : std::nullopt;
        // Infinities and NaN, which YAML can express, are refused here along with values out of
        // range.
        if (v && std::isfinite(*v) && *v >= lo && *v <= hi) {
            out = static_cast<float>(*v);
        } else {
            // %g keeps the bounds short in the message: 0.01 rather than the 0.010000 of
            // std::to_string.
            char range[64];
            std::snprintf(range, sizeof range, "%g to %g", lo, hi);
            bad(n, std::string(name) + ": expected a number from " + range + ", got " + yaml::toString(n));
        }
    }
};

}  // namespace

// Appends to `problems` without clearing it, and a YAML error becomes an entry there instead of
// reaching the caller. The result is usable in every case, at worst all defaults.
Settings Settings::load(const std::string& path, std::vector<std::string>& problems) {
    Settings s;
    std::error_code ec;
    // No file is the normal state of a first start, so it is not reported. symlink_status looks at
    // the link itself, so a link with a missing target still goes on to the parser.
    if (!fs::exists(fs::symlink_status(path, ec))) return s;
    yaml::Document doc;
    try {
        doc = yaml::parseFile(path, kMaxFileBytes);
    } catch (const yaml::Error& e) {
        problems.push_back(std::string(e.what()) + " (all settings are the defaults)");
        return s;
    }
    const yaml::Node root = doc.root();
    // An empty file, or one holding only comments, means all defaults and is no problem either.
    if (root.isNull() || (root.isScalar() && root.scalar().empty())) return s;
    Reader r{path, problems};
    if (!root.isMapping()) {
        r.bad(root, "expected a mapping of settings");
        return s;
    }
    for (auto [key, v] : root.entries()) {
        const std::string k(key.scalar());
        // The kind of value is part of the condition: `window: 5` fails it and falls through to
        // the branch near the end that reports a missing mapping.
        if (k == "window" && v.isMapping()) {
            for (auto [wk, wv] : v.entries()) {
                const std::string w(wk.scalar());
                if (w == "width")
                    r.integer(wv, "window.width", s.windowWidth, 320, 16384);
                else if (w == "height")
                    r.integer(wv, "window.height", s.windowHeight, 200, 16384);
                else if (w == "fullscreen")
                    r.boolean(wv, "window.fullscreen", s.fullscreen);
                else if (w == "vsync")
                    r.boolean(wv, "window.vsync", s.vsync);
                else
                    r.bad(wk, "window has no setting \"" + w + "\"");
            }
        } else if (k == "sound" && v.isMapping()) {
            for (auto [sk, sv] : v.entries()) {
                if (sk.scalar() == "masterVolume")
                    r.number(sv, "sound.masterVolume", s.masterVolume, 0.0f, 1.0f);
                else
                    r.bad(sk, "sound has no setting \"" + std::string(sk.scalar()) + "\"");
            }
        } else if (k == "focusLoss" && v.isMapping()) {
            for (auto [fk, fv] : v.entries()) {
                if (fk.scalar() == "pause")
                    r.boolean(fv, "focusLoss.pause", s.pauseOnFocusLoss);
                else if (fk.scalar() == "mute")
                    r.boolean(fv, "focusLoss.mute", s.muteOnFocusLoss);
                else
                    r.bad(fk, "focusLoss has no setting \"" + std::string(fk.scalar()) + "\"");
            }
        } else if (k == "showFps") {
            r.boolean(v, "showFps", s.showFps);
        } else if (k == "quality") {
            r.integer(v, "quality", s.quality, 0, 2);
        } else if (k == "ghostCars") {
            r.boolean(v, "ghostCars", s.ghostCars);
        } else if (k == "lookSensitivity") {
            r.number(v, "lookSensitivity", s.lookSensitivity, 0.01f, 100.0f);
        } else if (k == "recordKey" || k == "bugReportKey") {
            // Only the form and the length, 1 to 64 bytes, are checked; whether a key of that name
            // exists is not decided here.
            if (!v.isScalar() || v.scalar().empty() || v.scalar().size() > 64)
                r.bad(v, std::string(k) + ": expected a key name, got " + yaml::toString(v));
            else
                (k == "recordKey" ? s.recordKey : s.bugReportKey) = std::string(v.scalar());
        } else if (k == "touchControls") {
            // Anything but a scalar becomes an empty string, which matches no mode and ends in the
            // error below.
            const std::string m = v.isScalar() ? std::string(v.scalar()) : "";
            if (m == "auto")
                s.touchControls = TouchControlsMode::Auto;
            else if (m == "always")
                s.touchControls = TouchControlsMode::Always;
            else if (m == "never")
                s.touchControls = TouchControlsMode::Never;
            else
                r.bad(v, "touchControls: expected auto, always or never, got " + yaml::toString(v));
        } else if (k == "keys" && v.isMapping()) {
            // Game key names are not compared with any list: each scalar is accepted and stored.
            for (auto [gk, gv] : v.entries()) {
                if (!gk.isScalar()) {
                    r.bad(gk, "keys: expected a game key's name, got " + yaml::toString(gk));
                    continue;
                }
                // One name and a list of names end up in the same form. In a list, an item that is
                // not a scalar is reported and skipped while the others stay, whereas a value of
                // the wrong kind leaves the whole entry as it was.
                std::vector<std::string> names;
                if (gv.isScalar()) {
                    names.emplace_back(gv.scalar());
                } else if (gv.isSequence()) {
                    for (yaml::Node n : gv)
                        if (n.isScalar())
                            names.emplace_back(n.scalar());
                        else
                            r.bad(n, "keys." + std::string(gk.scalar()) + ": expected key names");
                } else {
                    r.bad(gv, "keys." + std::string(gk.scalar()) + ": expected a key name or a list of them");
                    continue;
                }
                // Replaces the names held for this game key instead of adding to them. An empty
                // list is stored too, as a key with no names.
                s.keys[std::string(gk.scalar())] = names;
            }
        } else if (k == "window" || k == "sound" || k == "focusLoss" || k == "keys") {
            // Reached only when one of these four is not a mapping, so this test has to come after
            // their own branches and before the one for unknown names.
            r.bad(v, k + ": expected a mapping");
        } else {
            r.bad(key, "no setting \"" + k + "\"");
        }
    }
    return s;
}

namespace {

// Decodes the UTF-8 sequence at `i` (advancing it); 0xFFFFFFFF for a byte that starts none.
std::uint32_t nextCodePoint(const std::string& s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    // The lead byte's top bits give the length: 110 starts two bytes, 1110 three and 11110 four. A
    // continuation byte (10) starts nothing and gives 0.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        // Only one byte is passed over on failure, so the caller always gets on and the next byte
        // is tried as a fresh start.
        ++i;
        return 0xFFFFFFFFu;
    }
    // The shifted mask strips the length bits from the lead byte. For C3 A9 the length is 2 and
    // the mask 0x1F, leaving 3; shifted by six and joined with 0x29 that makes 0xE9.
    std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFFFFFFu;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += len;
    return cp;
}

// A double-quoted YAML scalar that reads back as `s`: quotes and backslashes escaped, and every
// character the reader would refuse or take as a line break written as an escape.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        // Kept because nextCodePoint moves `i`, and the original bytes are needed below for
        // copying or escaping.
        const std::size_t start = i;
        const std::uint32_t cp = nextCodePoint(s, i);
        char esc[16] = {};
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == 0xFFFFFFFFu) {
            // Not UTF-8: kept as the character of the same number.
            std::snprintf(esc, sizeof esc, "\\x%02X", unsigned(static_cast<unsigned char>(s[start])));
            out += esc;
        } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            // Takes in DEL and the range up to 0x9F as well, where 0x85 is a line break to some
            // YAML readers; it is written as \x85.
            std::snprintf(esc, sizeof esc, "\\x%02X", unsigned(cp));
            out += esc;
        } else if (cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF) {
            std::snprintf(esc, sizeof esc, "\\u%04X", unsigned(cp));
            out += esc;
        } else {
            // Copies the source bytes as they are, so ordinary text outside ASCII stays legible in
            // the file.
            out.append(s, start, i - start);
        }
    }
    return out + "\"";
}

// A key name that reads back the same written plain (letters, digits and a few marks; blanks
// only inside), else quoted.
std::string keyText(const std::string& k) {
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // The first and last characters must be word characters, so a leading dash or an outer blank
    // forces quotes. An empty name is quoted as well, and the && chain keeps front() and back()
    // from being called on it.
    bool plain = !k.empty() && word(k.front()) && word(k.back());
    for (char c : k) plain = plain && (word(c) || c == ' ' || c == '.' || c == '+' || c == '-');
    return plain ? k : quoted(k);
}

// The shortest decimal text that reads back as the same float.
std::string number(float v) {
    char buf[32];
    // std::to_chars ignores the locale, so the decimal mark is always a point, and 0.1f comes out
    // as 0.1. It adds no terminating zero, hence the end taken from r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

// Builds the whole file from the fields alone, so comments a player added to the old one are not
// carried over.
std::string Settings::text() const {
    std::ostringstream o;
    o << "# Streetline settings (written by the game; edit while it is not running).\n";
    o << "window: {width: " << windowWidth << ", height: " << windowHeight
      << ", fullscreen: " << (fullscreen ? "true" : "false") << ", vsync: " << (vsync ? "true" : "false")
      << "}\n";
    o << "sound: {masterVolume: " << number(masterVolume) << "}\n";
    o << "focusLoss: {pause: " << (pauseOnFocusLoss ? "true" : "false")
      << ", mute: " << (muteOnFocusLoss ? "true" : "false") << "}\n";
    o << "showFps: " << (showFps ? "true" : "false") << "\n";
    o << "lookSensitivity: " << number(lookSensitivity) << "\n";
    o << "# The graphics quality level last chosen in the game: 0 Low, 1 Medium, 2 High.\n";
    o << "quality: " << quality << "\n";
    o << "# The racing game's ghost car: the best paid run of each race, raced against.\n";
    o << "ghostCars: " << (ghostCars ? "true" : "false") << "\n";
    o << "# On-screen touch controls: auto (shown while the mouse or a touch screen is used on them), "
         "always, never.\n";
    // Any value other than Always and Never is written as auto.
    o << "touchControls: "
      << (touchControls == TouchControlsMode::Always  ? "always"
          : touchControls == TouchControlsMode::Never ? "never"
                                                      : "auto")
      << "\n";
    o << "# Window keys: start and stop a recording; write a bug report (SDL key names).\n";
    // Key names are quoted without exception, since they may hold characters with a meaning in
    // YAML.
    o << "recordKey: " << quoted(recordKey) << "\n";
    o << "bugReportKey: " << quoted(bugReportKey) << "\n";
    o << "# Game key: the keys that press it (SDL key names: \"Left Shift\", \"Up\", \"F10\"; the mouse's\n";
    o << "# \"Mouse Left\", \"Mouse Right\", \"Mouse Middle\", \"Wheel Up\", \"Wheel Down\").\n";
    o << "keys:";
    // A bare `keys:` would read back as null, which load() reports as not being a mapping, so an
    // empty map is spelled out.
    if (keys.empty()) o << " {}";
    o << "\n";
    // Gives one line per game key, such as `  jump: ["Space", "Up"]`; with no names the brackets
    // stay empty, which load() accepts.
    for (const auto& [k, names] : keys) {
        o << "  " << keyText(k) << ": [";
        for (size_t i = 0; i < names.size(); ++i) o << (i ? ", " : "") << quoted(names[i]);
        o << "]\n";
    }
    return o.str();
}

// Tests only that the file parses and that its root is a mapping or null. A file with a few bad
// values still counts as readable, so save() replaces it without keeping a copy.
bool Settings::readable(const std::string& path) {
    try {
        const yaml::Document doc = yaml::parseFile(path, kMaxFileBytes);
        const yaml::Node root = doc.root();
        return root.isMapping() || root.isNullScalar();
    } catch (const yaml::Error&) {
        return false;
    }
}

// On false, `error` holds the reason. `keptAside` is set only when an old file was moved, and that
// file stays under its new name even if a later step fails.
bool Settings::save(const std::string& path, std::string& error, std::string* keptAside) const {
    std::error_code ec;
    // A failure here is not reported at once; it shows when the temporary file cannot be opened.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // A file the reader cannot take is the player's, not the game's: it is kept under a free name
    // beside it (settings.yaml.unread, .unread-1, ...) before the new one takes its place.
    if (fs::exists(fs::symlink_status(path, ec)) && !readable(path)) {
        std::string aside = path + ".unread";
        for (int i = 1; fs::exists(fs::symlink_status(aside, ec)); ++i)
            aside = path + ".unread-" + std::to_string(i);
        fs::rename(path, aside, ec);
        // Stopping here matters: going on would let the final rename overwrite the file that could
        // not be moved.
        if (ec) {
            error =
                "cannot keep " + path + " aside as " + aside + " (" + ec.message() + "); it is left as it is";
            return false;
        }
        if (keptAside) *keptAside = aside;
    }
    const std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::trunc);
        out << text();
        // Output is buffered, so a full disk may show only at the flush; the stream is therefore
        // tested after it. A failed open is caught by the same test.
        out.flush();
        if (!out) {
            error = "cannot write " + tmp;
            fs::remove(tmp, ec);
            return false;
        }
    }
    // The temporary file lies in the same folder, so the rename swaps it in as one step and the
    // old settings stay in place until then.
    fs::rename(tmp, path, ec);
    if (ec) {
        error = "cannot replace " + path + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace desktop
