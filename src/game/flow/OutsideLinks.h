#pragma once
// The outside links the menus open: the store page of the maker's other games and its two social
// pages. One place, so that a release can point them elsewhere.
namespace game::links {

inline constexpr const char* kMoreApps = "https://play.streetline-game.example/store/apps/dev?id=streetline";
inline constexpr const char* kTwitter = "https://social-one.streetline-game.example/streetline";
inline constexpr const char* kFacebook = "https://social-two.streetline-game.example/streetline";

}  // namespace game::links
