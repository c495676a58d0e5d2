/*
 * Keeps the ads header out of UiHelpers.h, which only forward-declares the class.
 */
#include "menu/UiHelpers.h"

#include "services/_ads_manager.h"

namespace game {

_ads_manager* ads() {
    return _ads_manager::instance.get();
}

}  // namespace game
