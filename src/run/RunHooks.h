#pragma once
// What the floors below ask of the run: the boss fight's end for the cards and the
// spells, the eternal-run question for the music, the field root for released trails,
// and the loading screen's start of the run loop. The "RunHooks" scene part ("TD"
// order 3, before the cards and the spells wake) fills them; a test without the scene
// calls this itself. Filling again replaces, never doubles, the run-start subscription.
namespace run {

void FillLowerFloorHooks();

}  // namespace run
