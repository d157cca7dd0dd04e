/*
 * Translates KeyCode values to text names and back. Both directions read one table indexed by the
 * enumerator's value: keyName looks a slot up directly, keyFromName searches the slots in order.
 */
#include <array>
#include <string>

#include "platform/input/Input.h"

namespace platform {
namespace {
// The table is built once, on the first call, and lives until the program exits, so views into its
// strings stay valid.
const std::array<std::string, static_cast<size_t>(KeyCode::Count)>& names() {
    static const auto table = [] {
        std::array<std::string, static_cast<size_t>(KeyCode::Count)> n;
        auto set = [&](KeyCode k, std::string s) { n[static_cast<size_t>(k)] = std::move(s); };
        set(KeyCode::None, "None");
        set(KeyCode::Escape, "Escape");
        set(KeyCode::Return, "Return");
        set(KeyCode::Space, "Space");
        set(KeyCode::Tab, "Tab");
        set(KeyCode::Backspace, "Backspace");
        set(KeyCode::LeftShift, "LeftShift");
        set(KeyCode::RightShift, "RightShift");
        set(KeyCode::LeftControl, "LeftControl");
        set(KeyCode::RightControl, "RightControl");
        set(KeyCode::UpArrow, "UpArrow");
        set(KeyCode::DownArrow, "DownArrow");
        set(KeyCode::LeftArrow, "LeftArrow");
        set(KeyCode::RightArrow, "RightArrow");
        // Relies on A to Z being consecutive enumerators: i = 2 gives KeyCode::C and "C". The
        // digit, F and gun loops need the same of their runs.
        for (int i = 0; i < 26; ++i)
            set(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i),
                std::string(1, static_cast<char>('A' + i)));
        for (int i = 0; i < 10; ++i)
            set(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i), "Alpha" + std::to_string(i));
        // The offset counts from 0 but the names from 1, so i = 11 names F12.
        for (int i = 0; i < 12; ++i)
            set(static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i), "F" + std::to_string(i + 1));
        set(KeyCode::Aim, "Aim");
        set(KeyCode::Fire, "Fire");
        set(KeyCode::Reload, "Reload");
        for (int i = 0; i < 4; ++i)
            set(static_cast<KeyCode>(static_cast<int>(KeyCode::Gun1) + i), "Gun" + std::to_string(i + 1));
        set(KeyCode::NextGun, "NextGun");
        set(KeyCode::PreviousGun, "PreviousGun");
        return n;
    }();
    return table;
}
}  // namespace

// Count and values outside the enum read "None"; a negative one turns into a huge size_t and fails
// the same bound check.
std::string_view keyName(KeyCode key) {
    auto i = static_cast<size_t>(key);
    return i < names().size() ? std::string_view(names()[i]) : std::string_view("None");
}

std::optional<KeyCode> keyFromName(std::string_view name) {
    const auto& n = names();
    // Skips slot 0, so "None" gives nullopt just like an unknown name. The match is exact, so
    // "escape" does not find Escape.
    for (size_t i = 1; i < n.size(); ++i)
        if (n[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

}  // namespace platform
