#pragma once
// The small scene manager that holds the impossible mode's best points as read from the saved
// progress.

#include <cstdint>

#include "menu/Singleton.h"

namespace game {

class SavingHandler : public Singleton<SavingHandler> {
  public:
    std::int32_t bestScore = 0;

    // Registers, then reads "bestScore" (even when the registration is refused).
    void onCreate() override;
    // Reads "bestScore" again, default 0.
    void LoadData();
    // Writes the field back under "bestScore".
    void SaveData();
};

}  // namespace game
