/*
 * Runs the driving side of the missions: ramming and wrecking cars, arrests, a chase at a set
 * distance, stops that move the markers on, and small helpers that steer or show hints. Most
 * scripts share one pattern: start() finds tagged objects and arms a latch, a collision or trigger
 * spends it, and an invoked method finishes the job after a delay. Outcomes go to GameManager,
 * either as the LevelCleared flag or through lose() and watchFails(). The scripts also call each
 * other: DestroyCar reports to Level15Manager, and Level13Manager and UpdateMapPoints switch on
 * the other car's driving.
 */
#include "game/missions/VehicleMissions.h"

#include "game/common/MissionRules.h"
#include "game/common/SoundEffects.h"
#include "game/flow/GameManager.h"
#include "game/flow/gamplaymanager.h"
#include "game/missions/CutScene.h"
#include "game/missions/MissionHelpers.h"
#include "game/missions/PlayerHealthbar.h"
#include "kits/vehicles/TrafficCar.h"
#include "kits/vehicles/VehicleBody.h"
#include "kits/vehicles/VehicleKitManager.h"
#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

namespace {
// Both offsets are added along the world axes, not turned with the car. This one puts the camera
// about 6.9 units away, the arrest one about 10.4.
const Vector3 kCrashCameraOffset{4.0f, 4.0f, 4.0f};
const Vector3 kArrestCameraOffset{6.0f, 6.0f, 6.0f};
}  // namespace

// ---- CollisionCar ----

void CollisionCar::reflect(Reflect<CollisionCar>& r) {
    // The needs listed here cover references that start() and wreck() use without a null check, so
    // a new unchecked use should get its own entry.
    r.field("vehicleHealth", &CollisionCar::vehicleHealth)
        .field("vehicleHealthBar", &CollisionCar::vehicleHealthBar)
        .field("health", &CollisionCar::health)
        .field("damage", &CollisionCar::damage)
        .field("smokeEffect", &CollisionCar::smokeEffect)
        .field("oneTime", &CollisionCar::oneTime)
        .field("player", &CollisionCar::player)
        .field("animatedCamera", &CollisionCar::animatedCamera)
        .field("mainCamera", &CollisionCar::mainCamera)
        .field("canvas1", &CollisionCar::canvas1)
        .field("canvas2", &CollisionCar::canvas2)
        .op("LevelCompleteCall", &CollisionCar::LevelCompleteCall)
        .op("GameOverCall", &CollisionCar::GameOverCall)
        .needsTagged("Player", "", "the crash camera is placed by the player")
        .needsField("mainCamera", "the crash switches the follow camera off")
        .needsField("animatedCamera", "the crash shows the crash camera")
        .needsField("vehicleHealth", "the car's health bar is shown or hidden at the start")
        .needsField("vehicleHealthBar", "a ram lowers its fill before the wreck is counted")
        .needsField("smokeEffect", "the wreck smokes")
        .needsField("canvas1", "the wreck hides the HUD")
        .needsField("canvas2", "the wreck hides the HUD");
}

// damage and oneTime are overwritten here, so values set on the component do not survive the start
// step. missionRules() decides between a single ram and a bar worn down in steps.
void CollisionCar::start() {
    started_ = true;
    smokeEffect->setActive(false);
    // Some chase cars go down at the first ram and show no bar.
    const bool oneRam = missionRules().oneRamWreck;
    // From a health of 100, the first value wrecks the car in one ram and the second in ten.
    damage = oneRam ? 100.0f : 10.0f;
    vehicleHealth->setActive(!oneRam);
    oneTime = true;
    player = findWithTag("Player");
}

// started_ holds back contacts that arrive before start() has chosen the damage. From 100 with a
// damage of 10, the third ram leaves 70 and a fill of 0.7; the tenth leaves 0 and goes on to
// wreck(). The bar is redrawn before the test so that it shows the final blow too.
void CollisionCar::onCollisionEnter(const Collision& collision) {
    if (!started_ || !oneTime || !touchedBy(collision, "Vehicle")) return;
    health -= damage;
    setFill(vehicleHealthBar, health / 100.0f);
    if (health > 0.0f) return;
    wreck();
}

// The latch is spent first, so further contacts during the delays cannot start a second wreck or
// more timers.
void CollisionCar::wreck() {
    oneTime = false;
    smokeEffect->setActive(true);
    invoke(&CollisionCar::LevelCompleteCall, kClearDelay);
    hidePanelGroup(canvas2);
    // The driving component may sit on a parent of the body that was hit, and a car without one is
    // simply left as it is.
    hidePanelGroup(canvas1);
    // The wreck stops following its path.
    if (auto* drive = gameObject().getComponentInParent<kits::TrafficCar>()) drive->setEnabled(false);
    mainCamera->setActive(false);
    // The clear timer above runs in either case; wreckLoses adds a second one for the loss, so the
    // two delays decide which comes first.
    if (missionRules().wreckLoses) invoke(&CollisionCar::GameOverCall, kLevel13LossDelay);
    // The camera stands by the player but takes the wrecked car's rotation.
    instantiate(animatedCamera, player->transform().position() + kCrashCameraOffset, transform().rotation());
}

void CollisionCar::LevelCompleteCall() {
    GameManager::LevelCleared = true;
}

// Wrecking a followed car is the player's own act: it loses at any time.
void CollisionCar::GameOverCall() {
    GameManager::lose("wrecked");
}

// ---- CollisionPolice ----

void CollisionPolice::reflect(Reflect<CollisionPolice>& r) {
    // oneTime is listed under statics because it belongs to the class: one crash with any police
    // car spends it for all of them.
    r.field("mainCamera", &CollisionPolice::mainCamera)
        .field("animatedCamera", &CollisionPolice::animatedCamera)
        .field("canvas1", &CollisionPolice::canvas1)
        .field("canvas2", &CollisionPolice::canvas2)
        .field("allAudioSources", &CollisionPolice::allAudioSources)
        .statics("oneTime", &CollisionPolice::oneTime, false)
        .needsField("mainCamera", "the crash switches the follow camera off")
        .needsField("animatedCamera", "the crash shows the crash camera")
        .needsField("canvas1", "the crash hides the HUD")
        .needsField("canvas2", "the crash hides the HUD");
}

void CollisionPolice::start() {
    // Each police car's start step sets the same shared latch again.
    oneTime = true;
}

// Only the first contact with a vehicle counts, and it leads to the crash camera. No outcome is
// declared in this method.
void CollisionPolice::onCollisionEnter(const Collision& collision) {
    if (!oneTime || !touchedBy(collision, "Vehicle")) return;
    oneTime = false;
    hidePanelGroup(canvas1);
    hidePanelGroup(canvas2);
    mainCamera->setActive(false);
    // The scene goes silent; the crash camera switches every source on again when it ends.
    allAudioSources.clear();
    // Each source is recorded before it is switched off, so the list is what can later be
    // restored. The camera is created after this loop, which keeps its own sources out of the list
    // and audible.
    for (AudioSource* source : findObjectsOfType<AudioSource>()) {
        allAudioSources.emplace_back(source);
        source->setEnabled(false);
    }
    instantiate(animatedCamera, transform().position() + kCrashCameraOffset, transform().rotation());
}

// ---- DestroyCar ----

void DestroyCar::reflect(Reflect<DestroyCar>& r) {
    // The two ways to destroy the car need different references: gunfire uses healthBar and
    // level15Manager, while ramming needs the player and the effects.
    r.field("Explosion", &DestroyCar::Explosion)
        .field("player", &DestroyCar::player)
        .field("healthBar", &DestroyCar::healthBar)
        .field("fire", &DestroyCar::fire)
        .field("arrow", &DestroyCar::arrow)
        .field("pointOnMap", &DestroyCar::pointOnMap)
        .field("damage", &DestroyCar::damage)
        .field("health", &DestroyCar::health)
        .field("oneTime", &DestroyCar::oneTime)
        .field("level15Manager", &DestroyCar::level15Manager)
        .op("DecreaseCarHealth", &DestroyCar::DecreaseCarHealth)
        .needsTagged("Player", "", "ramming it blows up the player's car")
        .needsField("Explosion", "ramming it blows both cars up")
        .needsField("fire", "ramming it sets both cars on fire")
        .needsField("arrow", "the car's marker goes when it is destroyed")
        .needsField("healthBar", "a blast near the player costs the player health")
        .needsField("level15Manager", "each destroyed car is counted there")
        .needsField("pointOnMap", "the car's map marker goes when it is destroyed");
}

void DestroyCar::start() {
    player = findWithTag("Player");
    oneTime = true;
}

// One shot at the car. Shots after the destruction still lower health, but the latch stops them
// from repeating the blast or counting the car twice.
void DestroyCar::DecreaseCarHealth() {
    health -= damage;
    if (health > 0 || !oneTime) return;
    // Destroyed once: the latch goes first, so a missing reference below never repeats the blast.
    oneTime = false;
    const Vector3 at = transform().position();
    // Measured before anything explodes, while the player is still there to measure. A player
    // exactly at kBlastRadius is out of reach, and a missing player counts as far away.
    const bool nearPlayer = player && Vector3::distance(at, player->transform().position()) < kBlastRadius;
    instantiate(Explosion, at, transform().rotation());
    instantiate(fire, at, transform().rotation());
    arrow->setActive(false);
    // The blast costs 100 health for this one call; the bar's own damage per shot stays as set.
    if (nearPlayer)
        healthBar->requireComponent<PlayerHealthbar>().DecreasingHealthFrom(kBlastDamage, "blast");
    // The count follows the blast damage: if the last car takes the player with it, the loss has
    // already been declared when IncrementCounter() looks at GameOver.
    level15Manager->requireComponent<Level15Manager>().IncrementCounter();
    pointOnMap->setActive(false);
}

void DestroyCar::onCollisionEnter(const Collision& collision) {
    // Ramming is fatal at any time, also after the destruction or the clear.
    if (!touchedBy(collision, "Vehicle")) return;
    // The loss is declared before the effects. A rammed car never reaches Level15Manager from
    // here, so ramming cannot add to the count.
    GameManager::lose("rammed");
    const Vector3 at = transform().position();
    instantiate(Explosion, at, transform().rotation());
    instantiate(Explosion, player->transform().position(), player->transform().rotation());
    instantiate(fire, at, transform().rotation());
    instantiate(fire, player->transform().position(), player->transform().rotation());
    // Detaching the player makes it a root object, no longer moved by a parent such as the car.
    player->transform().setParent(nullptr);
    // The contact may carry no object, and then there is no car to hold.
    if (collision.gameObject) kits::holdCar(*collision.gameObject);
    arrow->setActive(false);
    pointOnMap->setActive(false);
}

// ---- Level15Manager ----

void Level15Manager::reflect(Reflect<Level15Manager>& r) {
    r.op("IncrementCounter", &Level15Manager::IncrementCounter)
        .statics("counter", &Level15Manager::counter, 0);
}

void Level15Manager::start() {
    // The counter is static and would otherwise keep its value from an earlier run of the mission.
    counter = 0;
}

void Level15Manager::IncrementCounter() {
    ++counter;
    // At or above the goal sets the flag, so an extra car does no harm to a clear, while a game
    // already over is not turned into a win.
    if (counter >= kCarsToDestroy && !GameManager::GameOver) GameManager::LevelCleared = true;
}

// ---- Level13Manager ----

void Level13Manager::reflect(Reflect<Level13Manager>& r) {
    // The player needs both its tag and an UpdateMapPoints, because entering the zone moves the
    // map on through that component.
    r.field("startChase", &Level13Manager::startChase)
        .field("myVehicle", &Level13Manager::myVehicle)
        .field("player", &Level13Manager::player)
        .field("opponentCar", &Level13Manager::opponentCar)
        .field("distance", &Level13Manager::distance)
        .field("text", &Level13Manager::text)
        .field("musicChange", &Level13Manager::musicChange)
        .field("mainCamera", &Level13Manager::mainCamera)
        .field("imageDistance", &Level13Manager::imageDistance)
        .op("Restore", &Level13Manager::Restore)
        .op("CallGameOver", &Level13Manager::CallGameOver)
        .needsTagged("Player", "UpdateMapPoints",
                     "it measures the distance from the player and moves the map on")
        .needsTagged("OpponentCar", "", "it measures the distance to the courier's car")
        .needsTagged("MainCamera", "AudioSource", "the chase music plays on the main camera")
        .needsField("text", "the chase message shows on it")
        .needsField("imageDistance", "the chase shows the distance on it");
}

// The other car and the camera are looked up once and kept; the trigger, Restore() and update()
// use them unchecked.
void Level13Manager::start() {
    startChase = false;
    player = findWithTag("Player");
    opponentCar = findOpponentCar();
    mainCamera = findWithTag("MainCamera");
}

// Entering the zone stops the player's car and sets the other car driving in the same step, which
// gives it a head start of kHoldTime. Restore() then begins the chase.
void Level13Manager::onTriggerEnter(Collider& other) {
    // No latch: every entry of a car holds it for another 3 s (only the capsule goes off, the
    // zone's trigger volume stays).
    if (!isOrBelongsTo(other, "Vehicle")) return;
    myVehicle = &other.gameObject();
    kits::holdCar(*myVehicle);
    opponentCar->requireComponent<kits::TrafficCar>().setEnabled(true);
    hideOwnMesh(*this);
    mapPointsOnPlayer().UpdatePointsOnMap();
    disableOwnCapsule(*this);
    invoke(&Level13Manager::Restore, kHoldTime);
}

// Measuring starts only now, so the time spent held never counts as falling behind.
void Level13Manager::Restore() {
    startChase = true;
    mainCamera->requireComponent<AudioSource>().playOneShot(musicChange);
    kits::releaseCar(*myVehicle);
}

// Each frame measures the gap, redraws it and keeps the deadline for CallGameOver() in line with
// it. Once the run is decided, a pending deadline is dropped so that it cannot add a second
// result.
void Level13Manager::update() {
    if (!startChase) return;
    if (GameManager::runDecided()) {
        cancelInvoke(&Level13Manager::CallGameOver);
        return;
    }
    distance = Vector3::distance(player->transform().position(), opponentCar->transform().position());
    // The fill is the share of the farthest allowed distance: half of kTooFar gives 0.5.
    setFill(imageDistance, distance / kTooFar);
    // One deadline for a stretch out of the band: the first frame outside sets it 6 s ahead, any
    // frame inside clears it.
    const bool inBand = distance > kTooClose && distance < kTooFar;
    if (inBand) {
        cancelInvoke(&Level13Manager::CallGameOver);
        setLabel(text, "Follow the Car");
        return;
    }
    // Without the isInvoking test, each frame outside would schedule another call. Leaving the
    // band at second 10 sets the deadline to 16; coming back at 13 cancels it, and leaving again
    // at 14 gives a fresh one at 20.
    if (!isInvoking(&Level13Manager::CallGameOver)) invoke(&Level13Manager::CallGameOver, kOutOfBandTime);
    setLabel(text, distance < kTooClose ? "You are getting too Close! Back Off!"
                                        : "You are loosing him! Quickly Go towards him!");
}

// The reason is taken from the distance at the deadline, not from when the band was left: swinging
// from too far to too close without a frame inside keeps the deadline and reports "tooClose".
void Level13Manager::CallGameOver() {
    GameManager::watchFails(distance < kTooClose ? "tooClose" : "lostHim");
}

// ---- UpdateMapPoints ----

void UpdateMapPoints::reflect(Reflect<UpdateMapPoints>& r) {
    // onlyIn limits a need to the scenes whose rules use it, so other missions may leave these
    // fields empty. A method called from a new mission needs its rule widened here as well.
    r.field("previousPoint", &UpdateMapPoints::previousPoint)
        .field("nextPoint", &UpdateMapPoints::nextPoint)
        .field("pointActive", &UpdateMapPoints::pointActive)
        .field("level6PoliceCars", &UpdateMapPoints::level6PoliceCars)
        .op("UpdatePointsOnMap", &UpdateMapPoints::UpdatePointsOnMap)
        .op("Level5ActiveCar", &UpdateMapPoints::Level5ActiveCar)
        .op("Level6ActivePoliceCars", &UpdateMapPoints::Level6ActivePoliceCars)
        // The missions whose map moves on.
        .needsField("previousPoint", "the map moves on from it",
                    {.onlyIn = scenesWhere({&MissionRules::mapMovesOn})})
        .needsField("nextPoint", "the map moves on to it",
                    {.onlyIn = scenesWhere({&MissionRules::mapMovesOn})})
        .needsField("pointActive", "the map shows it", {.onlyIn = scenesWhere({&MissionRules::mapMovesOn})})
        .needsTagged("OpponentCar", "", "the informant's death sends his partner's car off",
                     {.onlyIn = scenesWhere({&MissionRules::targetStartsChase})})
        .needsTagged("TextShow", "Text", "the chase's message shows on it",
                     {.onlyIn = scenesWhere({&MissionRules::targetStartsChase})})
        .needsField("level6PoliceCars", "the witness's death calls the police cars",
                    {.onlyIn = scenesWhere({&MissionRules::policeCars})});
}

void UpdateMapPoints::start() {
    // The same rule guards the field's need above, so a mission without police cars never touches
    // the empty reference.
    if (missionRules().policeCars) level6PoliceCars->setActive(false);
}

// Level13Manager calls this when a car enters its zone. It sets fixed states rather than toggling
// them, so a repeated call changes nothing further.
void UpdateMapPoints::UpdatePointsOnMap() {
    pointActive->setActive(true);
    previousPoint->setActive(false);
    nextPoint->setActive(true);
}

// Driving and ramming are switched on together. A CollisionCar enabled here still ignores rams
// until its own start step has run, because it tests started_.
void UpdateMapPoints::Level5ActiveCar() {
    Ref<GameObject> car = findOpponentCar();
    car->requireComponent<kits::TrafficCar>().setEnabled(true);
    setLabel(findWithTag("TextShow"), "Follow the Car and Hit it before it Escapes");
    car->requireComponent<CollisionCar>().setEnabled(true);
}

void UpdateMapPoints::Level6ActivePoliceCars() {
    level6PoliceCars->setActive(true);
}

// ---- PoliceArrest ----

void PoliceArrest::reflect(Reflect<PoliceArrest>& r) {
    r.field("arrestSound", &PoliceArrest::arrestSound)
        .field("animatedCamera", &PoliceArrest::animatedCamera)
        .field("mainCamera", &PoliceArrest::mainCamera)
        .field("canvas", &PoliceArrest::canvas)
        .field("oneTime", &PoliceArrest::oneTime)
        .needsTagged("MainCamera", "", "an arrest switches the follow camera off")
        .needsField("animatedCamera", "an arrest shows the crash camera");
}

void PoliceArrest::start() {
    mainCamera = findWithTag("MainCamera");
    oneTime = true;
    // The HUD is found by object name, so renaming that object in the scene breaks the link; the
    // camera goes by its tag.
    canvas = find("Canvas");
}

// An arrest happens once per police car, as this latch is not static. Both cars are stopped before
// the view changes to the arrest camera.
void PoliceArrest::onTriggerEnter(Collider& other) {
    if (!oneTime || !isOrBelongsTo(other, "Vehicle")) return;
    oneTime = false;
    kits::holdCar(other.gameObject());
    // The police car stops where it stands: its own driving component off, its body frozen.
    kits::holdCar(gameObject());
    playOnOwnSource(*this, arrestSound);
    hidePanelGroup(canvas);
    mainCamera->setActive(false);
    instantiate(animatedCamera, transform().position() + kArrestCameraOffset, transform().rotation());
}

// ---- DatingPoint ----

void DatingPoint::reflect(Reflect<DatingPoint>& r) {
    r.field("blackImage", &DatingPoint::blackImage)
        .field("canvas1", &DatingPoint::canvas1)
        .field("previousPoint", &DatingPoint::previousPoint)
        .field("nextPoint", &DatingPoint::nextPoint)
        .field("previousPointMap", &DatingPoint::previousPointMap)
        .field("nextPointMap", &DatingPoint::nextPointMap)
        .field("imageTime", &DatingPoint::imageTime)
        .field("oneTime", &DatingPoint::oneTime)
        .field("vehicle", &DatingPoint::vehicle)
        .field("player", &DatingPoint::player)
        .field("girlFriend", &DatingPoint::girlFriend)
        .field("playerTalk", &DatingPoint::playerTalk)
        .op("Restore", &DatingPoint::Restore)
        .validate([](const DatingPoint& d) -> std::optional<Invalid> {
            // imageTime becomes the delay of the invoked Restore(), so -1 is rejected while 0 is
            // accepted and means no wait.
            if (d.imageTime < 0) return Invalid{"imageTime", "must not be negative"};
            return std::nullopt;
        })
        .needsField("blackImage", "the stop fades the screen")
        .needsField("canvas1", "the stop's end shows the HUD")
        .needsField("previousPoint", "the stop moves the markers on")
        .needsField("nextPoint", "the stop moves the markers on")
        .needsField("previousPointMap", "the stop moves the map on")
        .needsField("nextPointMap", "the stop moves the map on")
        .needsField("girlFriend", "the stop's end takes her into the car");
}

// The markers are put into their "before" state whatever the scene was saved with; Restore() is
// the exact reverse.
void DatingPoint::start() {
    oneTime = true;
    previousPoint->setActive(true);
    previousPointMap->setActive(true);
    nextPoint->setActive(false);
    nextPointMap->setActive(false);
    player = findWithTag("Player");
}

void DatingPoint::onTriggerEnter(Collider& other) {
    if (!oneTime || !isOrBelongsTo(other, "Vehicle")) return;
    oneTime = false;
    // The car is remembered because Restore() runs later, without the collider, and has to release
    // the same car that was held.
    vehicle = &other.gameObject();
    hideOwnMesh(*this);
    setAnimatorBool(blackImage, "Start", true);
    playOnOwnSource(*this, playerTalk);
    kits::holdCar(*vehicle);
    invoke(&DatingPoint::Restore, static_cast<float>(imageTime));
}

// Ends the stop in one go: the passenger disappears and the markers change before the fade is told
// to lift and the car is released.
void DatingPoint::Restore() {
    girlFriend->setActive(false);
    previousPoint->setActive(false);
    previousPointMap->setActive(false);
    nextPoint->setActive(true);
    nextPointMap->setActive(true);
    setAnimatorBool(blackImage, "Start", false);
    kits::releaseCar(*vehicle);
    showPanelGroup(canvas1);
}

// ---- LootingBank ----

void LootingBank::reflect(Reflect<LootingBank>& r) {
    // The bag, the finish and the next marker are needed only in Restore(), so an empty one would
    // show up late, after the screen has faded.
    r.field("blackImage", &LootingBank::blackImage)
        .field("previousPoint", &LootingBank::previousPoint)
        .field("nextPoint", &LootingBank::nextPoint)
        .field("nextLevelClear", &LootingBank::nextLevelClear)
        .field("player", &LootingBank::player)
        .field("lootingSound", &LootingBank::lootingSound)
        .field("oneTime", &LootingBank::oneTime)
        .field("bag", &LootingBank::bag)
        .op("Restore", &LootingBank::Restore)
        .needsTagged("Player", "", "the robbery turns the player")
        .needsField("blackImage", "the robbery fades the screen")
        .needsField("previousPoint", "the robbery moves the markers on")
        .needsField("nextPoint", "the robbery moves the markers on")
        .needsField("nextLevelClear", "the robbery opens the finish")
        .needsField("bag", "the robbery puts the bag on the player");
}

void LootingBank::start() {
    player = findWithTag("Player");
    previousPoint->setActive(true);
    nextPoint->setActive(false);
    oneTime = true;
}

void LootingBank::onTriggerEnter(Collider& other) {
    // The collider itself must carry the player's tag. The car stops in this file also accept
    // parts of a vehicle; this one does not look for a car.
    if (!oneTime || !other.compareTag("Player")) return;
    oneTime = false;
    setAnimatorBool(blackImage, "Start", true);
    invoke(&LootingBank::Restore, kLootingTime);
}

// The zone's own rotation sets which way the player faces afterwards, so turning the zone in the
// scene turns the player.
void LootingBank::Restore() {
    setAnimatorBool(blackImage, "Start", false);
    player->transform().setRotation(transform().rotation());
    // Only the mesh and the capsule go; the object stays active so that its own audio source can
    // play the looting sound below.
    hideOwnMesh(*this);
    disableOwnCapsule(*this);
    nextPoint->setActive(true);
    playOnOwnSource(*this, lootingSound);
    previousPoint->setActive(false);
    nextLevelClear->setActive(true);
    bag->setActive(true);
}

// ---- FollowingScript, CalculateDistance ----

void FollowingScript::reflect(Reflect<FollowingScript>& r) {
    r.field("navMesh", &FollowingScript::navMesh)
        .field("playerCar", &FollowingScript::playerCar)
        .needsField("playerCar", "it steers toward it every frame");
}

void FollowingScript::start() {
    // The agent is expected on this same object, and update() uses it without a check.
    navMesh = getComponent<NavAgent>();
}

void FollowingScript::update() {
    // The target moves, so the destination is set anew each frame rather than once.
    navMesh->setDestination(playerCar->transform().position());
}

void CalculateDistance::reflect(Reflect<CalculateDistance>& r) {
    r.field("Target", &CalculateDistance::Target)
        .field("Text", &CalculateDistance::Text)
        .field("dist", &CalculateDistance::dist)
        .needsField("Target", "it measures the distance to it every frame")
        .needsField("Text", "it shows the hint on it");
}

void CalculateDistance::update() {
    dist = Vector3::distance(transform().position(), Target->transform().position());
    // Written each frame in both directions, so the hint goes away by itself when the player
    // leaves the car or the distance reaches kHintDistance.
    Text->setActive(dist < kHintDistance && kits::VehicleKitManager::playerDriving());
}

}  // namespace game
