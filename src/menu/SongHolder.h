#pragma once
// The main menu's controller. Only its seam is here so far: the song the play action will hand
// to the track, which SongManager sets, and the static reference through which others reach the
// live controller. The menu itself (carousel, shop, modes, maps, buttons) builds on this, and so
// does the menu start that registers `Instance`.

#include "audio/Song.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Handle.h"

class SongHolder : public engine::Behaviour {
  public:
    // The live menu controller; reads as absent once that controller is removed.
    static inline engine::Ref<SongHolder> Instance;

    SongRef song;
};
