#pragma once

#include <atomic>

namespace zivu
{
// The canvas settings. The message thread writes each with one atomic exchange; the render
// thread reads them every frame (and writes meterResetRequest and loudnessTarget on tile
// clicks, and renderingScale every frame).
struct CanvasSettings
{
    std::atomic<int> palette { 0 };       // palette row, read modulo the table
    std::atomic<int> grid { 9 };          // grid row, clamped by gridRects ("2 x 2")
    std::atomic<int> topInset { 34 };     // logical pixels kept free above the tiles for the top bar
    std::atomic<int> loudnessTarget { 0 }; // loudness-target row
    std::atomic<float> glow { 1.05f };
    std::atomic<float> speed { 1.0f };
    std::atomic<float> sensitivity { 1.0f };
    std::atomic<float> lineWeight { 1.0f };
    std::atomic<float> starfield { 0.85f };
    std::atomic<bool> chromeHidden { false };
    std::atomic<bool> meterResetRequest { false };
    std::atomic<int> autoCycleBars { 0 }; // 0 off, else change visuals every N bars
    std::atomic<double> renderingScale { 1.0 }; // published by the render thread
};
} // namespace zivu
