#pragma once

#include "engine/LoopbackDevice.h"

namespace zivu
{
// The loopback of the sound server's default playback device: a record stream on the
// monitor of the PulseAudio server's default sink (a PipeWire desktop's PulseAudio service
// answers the same), as 32-bit float stereo at the sink's rate in fragments of about 10 ms.
// A surround sink is mixed down to stereo by the server. The server is never started on
// demand.
//
// libpulse's asynchronous API runs in a main loop that the device owns and that only the
// calling thread iterates, each wait bounded by the time it is given. Opening gives up after
// 2 s; its failure texts, step by step: "no audio device enumerator" (no server reached),
// "no default playback device", "could not open the playback device" (no such sink), "no mix
// format", "loopback refused by the device" (no record stream on the monitor), "no capture
// client" (the stream failed), "could not start loopback" (it did not become ready).
std::unique_ptr<LoopbackDevice> makePulseLoopbackDevice();
} // namespace zivu
