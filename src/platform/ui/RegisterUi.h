#pragma once
// Registers the UI component types (canvas, rectangles, graphics, buttons, groups, masks).
namespace platform {

class Registry;

void registerUi(Registry& registry);

}  // namespace platform
