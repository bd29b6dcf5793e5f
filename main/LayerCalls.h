// Hands each layer its calls into the layers above it, which it must not
// know: the engine's stop and guest log to the command server. The start-up
// sequence calls it first; tests that run these paths call it in their set-up. GUI thread.
#pragma once

void ConnectLayers();
