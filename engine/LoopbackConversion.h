#pragma once

#include "platform/LoopbackDevice.h"

namespace zivu
{
// Converts one packet into frames x 2 interleaved floats (left, right) at out.
//
// Silent packets and packets without data give zeros. Otherwise left is each frame's first
// channel and right its second (the first again for mono); float samples pass unchanged,
// integers are scaled to -1..1 (16-bit x 2^-15; 32-bit x 2^-31; packed 24-bit placed in the
// top of a 32-bit integer, x 2^-31); any other width reads as 0. Channels beyond the first
// two are ignored: the device hands over stereo, with surround mixed down by the server.
//
// Returns whether any converted sample differs from 0. Allocates nothing.
bool convertLoopbackPacket(const LoopbackFormat& format, const LoopbackPacket& packet, float* out);
} // namespace zivu
