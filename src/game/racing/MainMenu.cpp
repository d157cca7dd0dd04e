/*
 * Drives the menu pages and writes the player's choices to the store for the race scene to read.
 * The page buttons mostly show one panel and hide another, while the choices of level, track, mode
 * and vehicle are stored at once. The ways into a race meet in startLoading, which stores the race
 * controller, shows the loading panel and calls Play after a delay. The garage works on counter,
 * the vehicle being browsed, which becomes the chosen one only through CarSelection.
 */
#include "game/racing/MainMenu.h"

#include "game/flow/ProgressKeys.h"
#include "game/racing/RacingLinks.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/device/Application.h"
#include "platform/device/Intent.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"

namespace game {

using namespace platform;

void MainMenu::reflect(Reflect<MainMenu>& r) {
    r.field("LoadingPanel", &MainMenu::LoadingPanel)
        .field("SettingPanel", &MainMenu::SettingPanel)
        .field("mainfooter", &MainMenu::mainfooter)
        .field("selection", &MainMenu::selection)
        .field("selectiongarage", &MainMenu::selectiongarage)
        .field("fillimage", &MainMenu::fillimage)
        .field("lowcash", &MainMenu::lowcash)
        .field("purchasebtn", &MainMenu::purchasebtn)
        .field("buyfirst", &MainMenu::buyfirst)
        .field("LevelSelection", &MainMenu::LevelSelection)
        .field("TrackSelection", &MainMenu::TrackSelection)
        .field("ModeSelectionPanel", &MainMenu::ModeSelectionPanel)
        .field("QuitPanel", &MainMenu::QuitPanel)
        .field("musicOn", &MainMenu::musicOn)
        .field("musicOff", &MainMenu::musicOff)
        .field("musiccube", &MainMenu::musiccube)
        .field("buttonsound", &MainMenu::buttonsound)
        .field("StartDrive", &MainMenu::StartDrive)
        .field("Truck", &MainMenu::Truck)
        .field("Truckinfo", &MainMenu::Truckinfo)
        .field("lockoff", &MainMenu::lockoff)
        .field("jobinfo", &MainMenu::jobinfo)
        .field("cash", &MainMenu::cash)
        .field("cash2", &MainMenu::cash2)
        .field("cash3", &MainMenu::cash3)
        .field("cash4", &MainMenu::cash4)
        .field("cash5", &MainMenu::cash5)
        .field("counter", &MainMenu::counter)
        .field("testMode", &MainMenu::testMode)
        .field("isQuit", &MainMenu::isQuit)
        .field("noescape", &MainMenu::noescape)
        .field("startload", &MainMenu::startload)
        .op("ModeSelectionOnOff", &MainMenu::ModeSelectionOnOff)
        .op("TrackSelectionOnOff", &MainMenu::TrackSelectionOnOff)
        .op("Setting", &MainMenu::Setting)
        .op("TruckSelectionOnOff", &MainMenu::TruckSelectionOnOff)
        .op("levelselection", &MainMenu::levelselection)
        .op("Signglelap", &MainMenu::Signglelap)
        .op("ChampioshipLoading", &MainMenu::ChampioshipLoading)
        .op("FreeRun", &MainMenu::FreeRun)
        .op("BasicProTrack", &MainMenu::BasicProTrack)
        .op("StartRace", &MainMenu::StartRace)
        .op("Play", &MainMenu::Play)
        .op("right", &MainMenu::right)
        .op("left", &MainMenu::left)
        .op("CarSelection", &MainMenu::CarSelection)
        .op("BuyCar", &MainMenu::BuyCar)
        .op("offpanels", &MainMenu::offpanels)
        .op("soundOnButtonMethod", &MainMenu::soundOnButtonMethod)
        .op("soundOffButtonMethod", &MainMenu::soundOffButtonMethod)
        .op("Yes", &MainMenu::Yes)
        .op("No", &MainMenu::No)
        .op("backtomainhome", &MainMenu::backtomainhome)
        .op("rateus", &MainMenu::rateus)
        .op("MoreGames", &MainMenu::MoreGames)
        .op("Share", &MainMenu::Share)
        .op("getcash", &MainMenu::getcash);
}

namespace {

// Vehicle v (1..4): its ownership key and its price in "cash". Vehicle 0 is always owned.
struct Garage {
    const IntKey* key;
    int32_t price;
};
// Returns null for vehicle 0 and equally for a number outside the garage, so a caller that must
// tell the two apart needs its own range check, as CarSelection has.
const Garage* garageOf(int32_t vehicle) {
    static const Garage table[] = {
        {&keys::bought, 5000}, {&keys::bought3, 10000}, {&keys::bought4, 15000}, {&keys::bought5, 20000}};
    if (vehicle < 1 || vehicle > 4) return nullptr;
    return &table[vehicle - 1];
}

void showIf(const Ref<GameObject>& object, bool shown) {
    object->setActive(shown);
}

}  // namespace

void MainMenu::awake() {
    Screen::setOrientation(ScreenOrientation::LandscapeLeft);
    // Stays off until levelselection has stored a level, so the button cannot start a race with no
    // level picked in this menu.
    StartDrive->interactable = false;
    // A race's pause stops game time, so the menu sets the scale back to normal however it was
    // reached.
    Time::setTimeScale(1.0f);
}

void MainMenu::start() {
    Screen::setOrientation(ScreenOrientation::LandscapeLeft);
    // Runs before the loop over lockoff, so a level unlocked just now already shows without its
    // lock.
    racing::unlockNextLevel();
    const std::string balance = std::to_string(keys::cash.get());
    for (const Ref<Text>* label : {&cash, &cash2, &cash3, &cash4, &cash5}) (*label)->text = balance;
    noescape = false;
    startload = false;
    // Entry i belongs to level i + 1: lockoff[0] is for level 1. Locks are only ever hidden here,
    // so the scene must have them shown to begin with.
    for (size_t i = 0; i < lockoff.size(); ++i)
        if (keys::Level(static_cast<int>(i) + 1).get() == 1) lockoff[i]->setActive(false);
    AudioListener::setVolume(1.0f);
    // A race left by its buttons pauses the listener on its way out; the menu is heard again.
    AudioListener::setPause(false);
}

void MainMenu::update() {
    if (startload) {
        Ref<Image> bar(fillimage->getComponent<Image>());
        // A fixed step for each frame: 100 frames add a full bar, about 1.7 seconds at 60 frames a
        // second. The bar is not tied to kLoadDelay or to real loading progress.
        bar->setFillAmount(bar->fillAmount() + 0.01f);
    }
    if (Input::getKeyDown(KeyCode::Escape)) {
        const bool wasQuit = isQuit;
        isQuit = !isQuit;
        showIf(QuitPanel, !wasQuit && !noescape);
    }
}

void MainMenu::ModeSelectionOnOff(bool val) {
    showIf(ModeSelectionPanel, val);
    showIf(mainfooter, !val);
    // While this page is open, Escape must not bring up the quit panel over it; update reads the
    // flag.
    noescape = val;
}

void MainMenu::TrackSelectionOnOff(bool val) {
    showIf(TrackSelection, val);
}

void MainMenu::Setting(bool val) {
    showIf(SettingPanel, val);
}

// Opens or closes the garage without choosing a vehicle. Both notices are cleared either way, so
// an old one does not greet the player on return.
void MainMenu::TruckSelectionOnOff(bool val) {
    showIf(mainfooter, !val);
    showIf(selection, val);
    showIf(selectiongarage, val);
    showIf(lowcash, false);
    showIf(buyfirst, false);
}

void MainMenu::levelselection(int32_t val) {
    keys::level.set(val);
    StartDrive->interactable = true;
    // Levels up to 5 run on track 1 and the later ones on track 2, so level 5 gives 1 and level 6
    // gives 2.
    keys::Track.set(val <= 5 ? 1 : 2);
}

void MainMenu::Signglelap(bool val) {
    keys::Track.set(1);
    keys::mode.set(1);
    showIf(LevelSelection, val);
}

// One number sets both mode and track: 2 starts mode 2 on track 2, with no stop at the track list.
void MainMenu::ChampioshipLoading(int32_t val) {
    keys::mode.set(val);
    keys::Track.set(val);
    startLoading(racing::RaceKind::Track);
}

// Only stores the mode and opens the track list; the race starts when BasicProTrack gets the
// track. The argument is not used.
void MainMenu::FreeRun(int32_t) {
    keys::mode.set(3);
    showIf(TrackSelection, true);
}

// Leaves the mode as an earlier page stored it, such as the 3 from FreeRun.
void MainMenu::BasicProTrack(int32_t val) {
    keys::Track.set(val);
    startLoading(racing::RaceKind::Track);
}

// Takes no choice of its own: the level and track are those levelselection stored.
void MainMenu::StartRace() {
    startLoading(racing::RaceKind::Level);
}

void MainMenu::startLoading(racing::RaceKind race) {
    // The loading panel covers the menu; a second start while it runs changes nothing.
    if (startload || playing_) return;
    // Stored before the scene load is asked for, because the race scene reads it to pick its
    // controller.
    racing::chooseRace(race);
    showIf(LoadingPanel, true);
    invoke(&MainMenu::Play, kLoadDelay);
    // Starts the bar in update and also makes startLoading refuse a second call.
    startload = true;
}

// Runs from startLoading's delayed call, but is registered as an op too, so it can also be called
// directly; whichever call comes second does nothing.
void MainMenu::Play() {
    if (playing_) return;  // the race scene is already on its way
    playing_ = true;
    SceneManager::loadScene("Game Play 1");
}

// Hides every model and info card first, so exactly the browsed pair can be left showing. If
// either array has no entry for counter, element logs it and the other one is still shown.
void MainMenu::showBrowsed() {
    for (const auto& t : Truck) t->setActive(false);
    for (const auto& t : Truckinfo) t->setActive(false);
    GameObject* model = racing::element(Truck, counter, "MainMenu.Truck");
    GameObject* info = racing::element(Truckinfo, counter, "MainMenu.Truckinfo");
    if (model) model->setActive(true);
    if (info) info->setActive(true);
}

void MainMenu::right() {
    buttonsound->requireComponent<AudioSource>().play();
    // Stops at 4, the last of the five vehicles, and does not wrap round; left stops at 0 in the
    // same way.
    if (counter <= 3) ++counter;
    showBrowsed();
}

void MainMenu::left() {
    buttonsound->requireComponent<AudioSource>().play();
    if (counter > 0) --counter;
    showBrowsed();
}

// Called with false, it closes the garage and keeps the browsed vehicle. If that vehicle is not
// owned, the garage stays open, the buyfirst notice shows for two seconds and the stored choice is
// left alone.
void MainMenu::CarSelection(bool val) {
    const Garage* g = garageOf(counter);
    if (g && g->key->get() != 1) {
        showIf(buyfirst, !val);
        invoke(&MainMenu::offpanels, kNoticeTime);
        return;
    }
    // Needed because garageOf also gives null for a number outside the garage, which would
    // otherwise pass as the free vehicle 0 and be stored.
    if (counter < 0 || counter >= kVehicles) {
        log("MainMenu.CarSelection: no vehicle " + std::to_string(counter));
        return;
    }
    showIf(mainfooter, !val);
    showIf(selection, val);
    showIf(selectiongarage, val);
    noescape = val;
    keys::truck.set(counter);
}

void MainMenu::BuyCar() {
    const Garage* g = garageOf(counter);
    if (!g) return;  // vehicle 0 is not for sale
    const int32_t balance = keys::cash.get();
    if (balance <= g->price - 1) {
        showIf(lowcash, true);
        invoke(&MainMenu::offpanels, kNoticeTime);
    } else if (balance >= g->price + 1 && g->key->get() != 1) {
        // The ownership test keeps a vehicle from being paid for twice. With 12000 in cash, buying
        // vehicle 2 for 10000 leaves 2000.
        g->key->set(1);
        keys::cash.add(-g->price);
    }
}

// Clears both notices, so CarSelection and BuyCar can share it as their delayed call.
void MainMenu::offpanels() {
    showIf(buyfirst, false);
    showIf(lowcash, false);
}

// Turns the music off, in spite of its name: it stores "off", stops the source and leaves the
// musicOn object showing. soundOffButtonMethod is the exact reverse.
void MainMenu::soundOnButtonMethod() {
    (void)keys::isVolume.get();
    keys::isVolume.set("off");
    showIf(musicOn, true);
    showIf(musicOff, false);
    musiccube->requireComponent<AudioSource>().stop();
}

void MainMenu::soundOffButtonMethod() {
    (void)keys::isVolume.get();
    keys::isVolume.set("on");
    showIf(musicOn, false);
    showIf(musicOff, true);
    musiccube->requireComponent<AudioSource>().play();
}

void MainMenu::Yes() {
    Application::quit();
}

void MainMenu::No() {
    showIf(QuitPanel, false);
    // Must be cleared along with the panel, or the next Escape would be taken as closing it and
    // the panel would not open.
    isQuit = false;
}

void MainMenu::backtomainhome() {
    SceneManager::loadScene("SampleScene");
}

void MainMenu::rateus() {
    Application::openURL(racing::links::kStorePage);
}

void MainMenu::MoreGames() {
    Application::openURL(racing::links::kDeveloperPage);
}

void MainMenu::Share() {
    // Checked before anything is built, so where no activity can be started the button only logs a
    // line.
    if (!Activity::canStart()) {
        log("MainMenu.Share: no share target");
        return;
    }
    Intent intent(std::string(Intent::kClassName));
    // On Android, a send action with plain text type goes to apps that accept text; the title and
    // store link travel as extras.
    intent.setAction(Intent::constant("ACTION_SEND"));
    intent.setType("text/plain");
    intent.putExtra(Intent::constant("EXTRA_SUBJECT"), racing::links::kTitle);
    intent.putExtra(Intent::constant("EXTRA_TEXT"), racing::links::kStorePage);
    Activity::current().startActivity(intent);
}

void MainMenu::getcash() {}

}  // namespace game
