#pragma once

#include "platform/LoopbackDevice.h"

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
// 2 s; its failure texts, step by step: "no sound server" (none reached), "no default
// playback device", "could not open the playback device" (no such sink, or one without a
// monitor), "no usable sample format on the playback device", "could not record the
// playback device's monitor" (no record stream on it), "the monitor stream failed" and
// "the monitor stream did not start" (it did not become ready in time).
std::unique_ptr<LoopbackDevice> makePulseLoopbackDevice();
} // namespace zivu
