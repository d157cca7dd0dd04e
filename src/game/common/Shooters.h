#pragma once
// Whether the armed characters of a mission shoot at the player (pistolFirePolice's `startFiring`
// is this flag): a hurt target or enemy sets it, the player's death and a far shot clear it. It
// lives here because the mission scripts and the guns both set it.
namespace game {

inline bool shootersFire = false;

}  // namespace game
