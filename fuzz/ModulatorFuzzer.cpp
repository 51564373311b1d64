// Feeds arbitrary bytes through the document loader into the store of a per-parameter modulator
// (a host of three sources, loading "MOD" + the parameter's key) and of a tempo sync (loading its
// "Sync" child), then modulates single values and blocks of varying length and asks the tempo sync
// for its period and increment. A load may only fail with YException; every modulated position
// must be finite and inside 0..1, every signal finite, counts inside 0..4, the period at least 0
// and the increment finite.

#include "core/YException.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YModulationContext.h"
#include "plugin/parameters/YModulationHost.h"
#include "plugin/parameters/YPluginModulationContext.h"
#include "plugin/transport/YTempoSync.h"
#include "plugin/parameters/YModulator.h"
#include "plugin/parameters/YPropertyParameter.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace corvale;

namespace
{

// A source whose signal depends on the sample offset alone, so the same input gives the same
// values on every run, whatever context or parameter is passed.
class FuzzSource : public YModulationSource
{
public:
    FuzzSource(const char* sourceName, double v, double s, bool c) : value(v), slope(s), constant(c)
    {
        name = YString(sourceName);
    }
    bool IsConstant(YModulationContext&, void*, int32_t) override { return constant; }
    double GetValue(YModulationContext&, void*, YParameter*, int32_t offset, bool) override
    {
        // The remainder bounds the ramp however large the offset grows: with slope 0.001 the LFO
        // stays between 0.1 and 0.611.
        return value + slope * double(offset % 512);
    }
    double value;
    double slope;
    bool constant;
};

// Holds the modulated parameter and the tempo sync with everything they work on. The host is given
// the addresses of the sources and the settings, so these have to live as long as it does.
struct Objects
{
    Objects()
    {
        for (FuzzSource* source : {&env, &lfo, &velocity})
            host.AddSource(source);
        settings.modulationOn = 1;
        settings.modulationAmount = 0.5;
        settings.driftRate = 0.3;
        host.settings = &settings;
        // The target's check of the modulated value relies on exactly this range.
        parameter.property.SetRange(20.0, 20000.0);
        parameter.property.SetDefault(440.0);
        parameter.Setup(nullptr, "Cutoff", "Cutoff", "");
        parameter.CreateModulator(&host);
        parameter.modulatedFlag = 1;
        // Comes after the sources are added, because it takes their count from the host; 256 is
        // the longest block the target runs.
        context.Reserve(host.GetSourceCount(), 256, 2);
        sync.options = YTempoSync::kPhaseOption | YTempoSync::kCountOption | YTempoSync::kModifyOption;
        sync.DefineParameters(nullptr);
        sync.UpdateLength();
    }
    FuzzSource env{"Env 1", 0.8, 0.0, true};
    FuzzSource lfo{"LFO 1", 0.1, 0.001, false};
    FuzzSource velocity{"Velocity", 0.4, 0.0, false};
    YModulationHost host;
    YPluginModulationContext settings;
    YNumberParameter parameter;
    YModulationContext context;
    YTempoSync sync;
};

Objects& Shared()
{
    // Built on first use and never deleted, so no destructor runs at exit. What one input loads is
    // still there when the next one starts.
    static Objects* objects = new Objects();
    return *objects;
}

// A modulator using every feature, and a tempo sync with every setting changed.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Objects& objects = Shared();
    YModulator& m = *objects.parameter.GetModulator();
    m.circular = true;
    m.domain = 1;
    m.GetDepth().property.Write(0.4);
    m.GetAnalogDrift().property.Write(0.2);
    m.rowCount = 3;
    // The rows get different lengths, from a full row of four slots down to a single one.
    const int32_t counts[3] = {4, 2, 1};
    for (int32_t i = 0; i < 3; ++i)
    {
        m.sourceCounts[i] = counts[i];
        for (int32_t j = 0; j < counts[i]; ++j)
        {
            YModulatorSlot& slot = m.GetSlot(i, j);
            // Cycles through the three sources: the four slots of row 0 use 0, 1, 2 and 0 again.
            slot.sourceIndex = (i + j) % 3;
            slot.operation = j;
            slot.invert = j == 2;
            slot.amount.property.Write(0.3 + 0.1 * j);
            // Only the second slot of a row gets a transformation, so rows 0 and 1 have one and
            // row 2, with its single slot, has none.
            if (j == 1)
            {
                slot.CreateTransformation();
                slot.transformationEnabled = true;
            }
        }
    }
    m.GetRowBlock().upAndDown[1] = true;
    m.outputTransformationEnabled = true;
    objects.sync.synchronization.Write(true);
    objects.sync.length.property.Write(12);
    objects.sync.type.property.Write(1);
    objects.sync.count.property.Write(3);
    objects.sync.phase.property.Write(0.6);
    objects.sync.modify.property.Write(1.2);
    YXMLNode root("Settings");
    YStoreContext context(YStoreContext::kStoring, &root);
    // The key and the "Sync" child must match those the target loads from, or the seeds would not
    // reach this state.
    objects.parameter.StoreModulator(context, YString::Literal("Cutoff"));
    YStoreContext syncContext = context.ChildContext(root.GetOrAddSubItem(YTextRef("Sync")));
    objects.sync.Store(syncContext);
    writer.Add(fuzz::DocumentSeed(root));
}

using fuzz::Check;

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    YXMLNode root("Settings");
    if (!fuzz::LoadDocument(data, size, root))
        return 0;
    Objects& objects = Shared();
    try
    {
        // Mode 0 loads, where the seed writer passes kStoring to the same calls.
        YStoreContext context(0, &root);
        objects.parameter.StoreModulator(context, YString::Literal("Cutoff"));
    }
    catch (const YException&)
    {
    }
    // Has its own try so that a modulator that fails to load does not keep the tempo sync from
    // loading. The checks below then run on whatever state the two loads left.
    try
    {
        // A document without the child gets an empty one, so the sync's load always has an element
        // to read.
        YStoreContext context(0, root.GetOrAddSubItem(YTextRef("Sync")));
        objects.sync.Store(context);
    }
    catch (const YException&)
    {
    }
    YModulator& m = *objects.parameter.GetModulator();
    Check(m.rowCount >= 0 && m.rowCount <= 4);
    // Goes over the whole array, including rows beyond rowCount.
    for (const int32_t count : m.sourceCounts)
        Check(count >= 0 && count <= 4);
    float values[256];
    for (int32_t block = 0; block < 4; ++block)
    {
        // Gives 1 to 256, which fits the values array and keeps the division by n defined. A
        // 10-byte input gives 55 for the first block (310 % 256 + 1) and 152 for the second.
        const int32_t n = 1 + int32_t((size * 31 + size_t(block) * 97) % 256);
        objects.context.BeginBlock();
        for (int32_t i = 0; i < n; ++i)
            values[i] = float(i) / float(n);
        m.ApplyModulationBlock(objects.context, values, n);
        // A NaN fails both comparisons, so this also proves the values finite.
        for (int32_t i = 0; i < n; ++i)
            Check(values[i] >= 0.0f && values[i] <= 1.0f);
        const double signal = m.SumSources(objects.context, n);
        Check(std::isfinite(signal));
        const double position = m.ApplyModulation(0.5, objects.context, n);
        Check(position >= 0.0 && position <= 1.0);
        const double value = objects.parameter.GetModulatedValue(objects.context, n);
        Check(value >= 20.0 && value <= 20000.0);
    }
    YTempoSync& sync = objects.sync;
    Check(sync.synchronisedRate > 0.0 && std::isfinite(sync.synchronisedRate));
    // Covers tempos that cannot be divided by and one so slow that a single beat at 48000 Hz lasts
    // about 2.88e15 samples, far beyond 32 bits.
    for (const double tempo : {-1.0, 0.0, 1e-9, 120.0, 999.0})
        Check(sync.GetPeriodSamples(tempo, 48000.0) >= 0);
    YTransportInfo transport;
    transport.tempo = 133.0;
    // The input's length moves the song position between 0 and 999.
    transport.musicalPosition = double(size % 1000);
    transport.flags = YTransportInfo::kPlaying;
    double phase = 0.0;
    double increment = 0.0;
    sync.Synchronize(transport, phase, increment, 48000.0);
    Check(std::isfinite(phase) && std::isfinite(increment));
    return 0;
}
