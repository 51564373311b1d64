/*
 * Declares kernels that tests can call on any processor, through function types shared with the
 * kernel tables, so a definition with other parameters becomes an overload and leaves the declared
 * name undefined at link time. Most definitions come from the shared .inl bodies, included with
 * CORVALE_KERNEL_LEVEL set to emulated; ConvolveDirectForm is a thin wrapper that passes the lane
 * types as template arguments.
 */
#pragma once

#include "dsp/kernels/convolution/YConvolutionKernels.h"
#include "dsp/kernels/YVectorKernels.h"

namespace corvale::kernels::emulated
{
// The oscillator and wavetable kernel bodies over the emulated lanes (EmulatedOscillatorKernels.cpp):
// groups of 16, one of 8 and one of 4 as at the AVX-512 level, then single samples.
YVectorKernels::WavetableReadKernel WavetableReadLinear;
// The tests' cubic reference combines samples n - 1 to n + 2, so n = 0 reaches the guard before
// the table and n = 8191 reaches samples 8192 and 8193 after it.
YVectorKernels::WavetableReadKernel WavetableReadCubic;
YVectorKernels::PhaseRampKernel GeneratePhaseRamp;
// Runs in vector groups, unlike the SSE2 body, which goes sample by sample; the Emulated row of
// the tests' kVariants expects width 16.
YVectorKernels::OscillateTableKernel OscillateTableLinear;
YVectorKernels::OscillateTableKernel OscillateTableCubic;
// A count of 31 splits into 16, 8, 4 and 3 single samples, but type 18's sign pass has no group of
// 4 and ends with 7 singles.
YVectorKernels::ShapeRendererKernel RenderShapeSkew;
YVectorKernels::ShapeRendererKernel RenderShapeBend;
YVectorKernels::ShapeRendererKernel RenderShapeCompress;
YVectorKernels::ShapeRendererKernel RenderShapeSync;
YVectorKernels::ShapeRendererKernel RenderShapeSyncTukey;
YVectorKernels::ShapeRendererKernel RenderShapeSyncHann;
YVectorKernels::ShapeRendererKernel RenderShapeSyncRing;
YVectorKernels::ShapeRendererKernel RenderShapeSweep;
YVectorKernels::ShapeRendererKernel RenderShapeSweepTukey;
YVectorKernels::ShapeRendererKernel RenderShapeSweepHann;
YVectorKernels::ShapeRendererKernel RenderShapeSymmetricPower;
YVectorKernels::ShapeRendererKernel RenderShapePhaseOffset;
YVectorKernels::ShapeRendererKernel RenderShapeSplitCycle;
YVectorKernels::ShapeRendererKernel RenderShapeMirrorSkew;
YVectorKernels::ShapeRendererKernel RenderShapeMirrorBend;
YVectorKernels::ShapeRendererKernel RenderShapeReverseTail;
YVectorKernels::ShapeRendererKernel RenderShapeReverseBlend;
YVectorKernels::ShapeRendererKernel RenderShapeInvertTail;
YVectorKernels::ShapeRendererKernel RenderShapeFlipAbove;
YVectorKernels::ShapeRendererKernel RenderShapeClipBelow;
YVectorKernels::ShapeRendererKernel RenderShapeGate;
YVectorKernels::ShapeRendererKernel RenderShapeAmplitudePower;
YVectorKernels::ShapeRendererKernel RenderShapePhaseSteps;
YVectorKernels::ShapeRendererKernel RenderShapeOffsetRing;
YVectorKernels::ShapeRendererKernel RenderShapeReverseRing;
YVectorKernels::ShapeRendererKernel RenderShapeSelfWaveshape;
YVectorKernels::ShapeRendererKernel RenderShapeSelfWaveshapeTwice;
YVectorKernels::ShapeRendererKernel RenderShapeSelfModulate;
YVectorKernels::ShapeRendererKernel RenderShapeSelfModulateTwice;
// The AVX-512 level's direct-form convolution in groups of 16, 8 and 4 outputs.
YConvolutionKernels::ConvolveDirectFormKernel ConvolveDirectForm;
} // namespace corvale::kernels::emulated
