#pragma once
// Intents as the phone's system takes them: an object of an intent class with an action, a MIME
// type and text extras, started on the app's current activity. Games build one step by step:
//
//   Intent intent("android.content.Intent");
//   intent.setAction(Intent::constant("ACTION_SEND"));
//   intent.setType("text/plain");
//   intent.putExtra(Intent::constant("EXTRA_SUBJECT"), "Streetline");
//   intent.putExtra(Intent::constant("EXTRA_TEXT"), "https://...");
//   Activity::current().startActivity(intent);
//
// putExtra with a key already put replaces its value (extras keep the order of first puts).
// Headless, started intents are logged and recorded.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Intent {
  public:
    static constexpr std::string_view kClassName = "android.content.Intent";

    explicit Intent(std::string className = std::string(kClassName)) : className_(std::move(className)) {}

    // The intent class's named string constants: ACTION_SEND, ACTION_VIEW, EXTRA_SUBJECT,
    // EXTRA_TEXT, EXTRA_TITLE, EXTRA_EMAIL. An unknown name reads "" and writes one log line.
    static std::string constant(std::string_view name);

    Intent& setAction(std::string action);
    Intent& setType(std::string type);
    Intent& putExtra(const std::string& key, std::string value);

    const std::string& className() const { return className_; }
    const std::string& action() const { return action_; }
    const std::string& type() const { return type_; }
    const std::vector<std::pair<std::string, std::string>>& extras() const { return extras_; }
    // The extra's value, or nullptr.
    const std::string* extra(std::string_view key) const;

  private:
    std::string className_;
    std::string action_;
    std::string type_;
    std::vector<std::pair<std::string, std::string>> extras_;
};

// The app's current activity (the game's single screen).
class Activity {
  public:
    static Activity current();
    const std::string& name() const { return name_; }
    // Starts `intent` from this activity (no chooser is added).
    void startActivity(const Intent& intent) const;
    // Whether anything can take a started intent (a device service is attached).
    static bool canStart();

  private:
    explicit Activity(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

}  // namespace platform
