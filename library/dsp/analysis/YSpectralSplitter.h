#pragma once

#include "dsp/spectral/YFFT.h"
#include "dsp/filters/YMovingAverage.h"
#include "dsp/spectral/YSignalWindow.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// The settings the multiband layer hands to YSpectralSplitter::Configure: how the bins of a frame
// are measured (level or transient mode), the frame geometry, and the level thresholds that
// separate the bands (bandCount - 1 values, lowest band first).
struct YSpectralSplitterSettings
{
    enum Mode : int32_t
    {
        kLevelMode = 0,
        kTransientMode = 1,
    };

    int32_t mode = kLevelMode;
    int32_t channels = 1;
    int32_t size = 1024;
    int32_t bandCount = 1;
    double sampleRate = 44100.0;
    double overlap = 0.875;
    std::vector<double> thresholds;   // decibels, bandCount - 1 values
    double slope = 1.0;               // steepness of each band transition
    double tilt = 0.0;                // decibels per octave above 20 Hz added to the measured level
    int32_t smoothingWidth = 0;       // bins of the centred moving average across the spectrum
    double transientTimeSeconds = 0.01;
    double transientDecayTimeFactor = 0.0;
    int32_t maxBlockSize = 1024;      // the host's largest block: the band outputs are sized for it
};

// The transient measure of one bin in the transient mode: how much the bin's magnitude has just
// risen against its recent mean, held with an exponential decay. Owned by YSpectralSplitter.
struct YTransientBin
{
    // Applies time, decay time factor and frame rate; may allocate the average's history.
    void Setup(double timeSeconds, double decayTimeFactor, double frameRate);
    // Applies a new decay time factor alone (the history stays). Allocates nothing.
    void SetDecay(double decayTimeFactor, double frameRate) noexcept;
    // Clears the average and the weight.
    void Clear() noexcept;
    // Feeds one magnitude and returns the bin's weight, 0 to 1. Audio thread; allocates nothing.
    float Update(float magnitude) noexcept;

    double riseScale = 0.0;
    double normaliser = 1.0;
    YMovingAverage average;
    double decayCoefficient = 0.0;
    double weight = 0.0;
};

// A short-time Fourier splitter that divides every channel into bands by the level of each
// frequency bin (or, in the transient mode, by how much the bin has just risen), with soft
// transitions around each threshold; the bands of a channel add up to the input delayed by the
// frame size. Used by the multiband layer's spectral split modes. Configure and ResetAll run on
// the set-up path (they allocate); Process and GetBands run on the audio thread and allocate
// nothing for blocks up to the settings' maximum block size (or the frame size, when larger).
class YSpectralSplitter : public YOverlapAddFramer
{
public:
    YSpectralSplitter();
    ~YSpectralSplitter() override;

    // Applies the settings: geometry, streams (one input, one output per band), thresholds and the
    // transient bins. Throws YException (kErrorInvalidArgument) for a band count below 1, fewer
    // thresholds than bands - 1, a channel count below 1 or a size that is not a power of two; the
    // previous configuration is then kept.
    void Configure(const YSpectralSplitterSettings& settings);
    // Reset plus clearing every transient bin.
    void ResetAll();
    // Whether settings keep the configured frame geometry: mode, channels, size, overlap, band
    // count, rate, transient time and maximum block. Only such settings can be retuned.
    bool HasGeometryOf(const YSpectralSplitterSettings& other) const noexcept;
    // Takes the thresholds, slope, tilt, smoothing and transient decay of settings that keep the
    // frame geometry, between two blocks and without touching the running frames, so that the
    // output goes on without a gap. False, with nothing changed, for settings of another geometry
    // (those need Configure). Audio thread; allocates nothing.
    bool Retune(const YSpectralSplitterSettings& other) noexcept;

    void Setup() override;
    void Reset() override;

    // inputs[stream x channels + channel] to outputs[stream x channels + channel], count samples.
    // The outputs lag the inputs by the frame size. Writes silence until set up. Audio thread.
    void Process(const float* const* inputs, float* const* outputs, int32_t count) noexcept;

    // Band index's output for this block: band 0 processes the channels' inputs (one pointer per
    // channel) into every band's buffers, every band then copies its channel buffers to outputs.
    // Call per block for every band in order starting at band 0. Audio thread. A block longer
    // than the maximum block size the splitter was configured for (a host breaking its own limit)
    // grows the band buffers there once.
    void GetBands(int32_t band, const float* const* inputs, float* const* outputs, int32_t count) noexcept;

    int32_t GetBandCount() const noexcept { return bandCount; }
    int32_t GetChannels() const noexcept { return channels; }
    const YSpectralSplitterSettings& GetSettings() const noexcept { return settings; }

protected:
    // Splits every channel's spectrum (packed layout, n values) into the bands' spectra:
    // spectra[channel], bandSpectra[band x channels + channel].
    virtual void ProcessFrame(float* const* spectra, float* const* bandSpectra, int32_t n) noexcept;

private:
    void RunFrame() noexcept;
    void SizeBandOutputs(int32_t length);

    YSpectralSplitterSettings settings;

    int32_t channels = 1;
    int32_t inputStreams = 1;
    int32_t outputStreams = 1;
    std::vector<float> inputFrames;  // N per input stream and channel
    std::vector<float> outputRings;  // 2N per output stream and channel
    std::vector<float> spectra;      // N per input stream and channel
    std::vector<float> bandSpectra;  // N per output stream and channel
    std::vector<float*> spectrumPointers;
    std::vector<float*> bandSpectrumPointers;
    std::vector<float> work;         // magnitudes and levels of one channel

    int32_t bandCount = 1;
    std::vector<double> upperEdges;
    std::vector<double> lowerEdges;
    double slope = 1.0;
    double tilt = 0.0;
    double tiltReference = 44100.0;
    int32_t smoothingWidth = 0;
    bool transientMode = false;

    std::vector<float> bandOutputs;  // band x channel buffers of bandOutputLength values
    std::vector<float*> bandOutputPointers; // band x channels + channel
    int32_t bandOutputLength = 0;

    std::vector<std::vector<YTransientBin>> transientBins; // per channel, one per bin up to N/2
};

} // namespace corvale
