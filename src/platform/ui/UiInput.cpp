/*
 * Looks the UiService up on each call and passes the question on, keeping no state.
 */
#include "platform/ui/UiInput.h"

namespace platform {

bool UiInput::isPointerOverGameObject(int pointerId) {
    UiService* ui = findService<UiService>();
    return ui && ui->isPointerOverGameObject(pointerId);
}

}  // namespace platform
