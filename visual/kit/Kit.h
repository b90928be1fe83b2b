#pragma once

// The content kit: what several meters and visuals compute alike, written once as small
// free functions and value types beside the bases (MBase, VBase). One header per piece:
//
//   DrawHelpers.h      colourAt(ctx, t), bandAt, bandGroupMean, setAdditive, flatQuad, Align, twoPi,
//                      centreX/centreY/shortSide (cx, cy, m), nonNegative
//   MeterColours.h     inkColour, alertColour: the meters' two fixed colours
//   AutoGain.h         AutoGainRule, largestMagnitude, followAutoGain: display gain from the recent peak
//   RisingEdge.h       risingEdge(previous, value, threshold): a pulse crossing a threshold upwards
//   FixedRing.h        FixedRing<T, N>: bounded oldest-first list, no allocation; push drops, tryPush refuses
//   DbText.h           formatInto, formatDb(buffer, pattern, value, dashes), hasDbValue: -99 dB or below as dashes
//   Readings.h         hasIntegrated, hasLoudnessRange, hasCorrelation, hasDcOffset...: which readings hold a measurement
//   PlotGrid.h         PlotRect (never negative), LevelScale, drawLevelGrid: plot, value scale, labelled grid
//   LogFrequencyAxis.h LogFrequencyAxis, audibleAxis, frequencyGridTicks: frequency <-> fraction on a log axis
//   TonalBands.h       measureTonalBands: SUB..AIR power per octave relative to LOW..HIGH, floor -40
//   ZeroCrossing.h     risingZeroCrossing(wave, start, window): the oscilloscopes' trigger
//   TextRoom.h         TextRoom, TextStyle, PlacedText: a tile's texts kept as boxes; texts that fit,
//                      shortened at a word or left out; numbers sized to fit
//   TextFlow.h         flowText: label-and-value groups along lines, wrapping whole onto the next
//   StrokeAround.h     strokeAround, strokeCircleAround: figures that break where they would cross a text
//
// A helper that one content alone uses stays in that content's file. The easing that the
// meter values share with the contents, easeToward(value, target, rate, dt), lies below the
// kit in visual/Easing.h, and comes with it.

#include "visual/Easing.h"
#include "visual/kit/AutoGain.h"
#include "visual/kit/DbText.h"
#include "visual/kit/DrawHelpers.h"
#include "visual/kit/FixedRing.h"
#include "visual/kit/LogFrequencyAxis.h"
#include "visual/kit/MeterColours.h"
#include "visual/kit/PlotGrid.h"
#include "visual/kit/Readings.h"
#include "visual/kit/RisingEdge.h"
#include "visual/kit/StrokeAround.h"
#include "visual/kit/TextFlow.h"
#include "visual/kit/TextRoom.h"
#include "visual/kit/TonalBands.h"
#include "visual/kit/ZeroCrossing.h"
