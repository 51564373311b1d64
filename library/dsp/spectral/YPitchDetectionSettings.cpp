/*
 * Holds the pitch detection settings as separate atomics and moves them to and from a store node.
 * Store runs in both directions: the context decides whether fields are written to the node or
 * read from it. Copying and storing go field by field, so another thread changing settings
 * meanwhile can leave a mixture of old and new values. The InUse getters bound what a caller works
 * with and leave the stored fields untouched.
 */
#include "dsp/spectral/YPitchDetectionSettings.h"

#include "core/maps/YNameIndex.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"

#include <cmath>
#include <cstdio>

namespace corvale
{

namespace
{

// The position is the mode number and the text is what gets saved, so reordering changes the
// meaning of modes and renaming makes saved names unrecognised.
constexpr const char* kModeNames[3] = {"Robust", "Spectrum", "Loudest frequency"};
constinit const YNameIndex<3> kModeIndex(kModeNames);

// Each field stands alone: relaxed order keeps a single load or store whole but promises nothing
// about the order in which other fields become visible.
constexpr auto kSettingsOrder = std::memory_order_relaxed;

// The sparse helper works on a plain double, so the atomic is copied out, handed over, and the
// result copied back.
void StoreDouble(YStoreContext& context, const char* key, std::atomic<double>& field, double defaultValue)
{
    double value = field.load(kSettingsOrder);
    StoreSparseDouble(context, key, value, defaultValue);
    field.store(value, kSettingsOrder);
}

void StoreInt(YStoreContext& context, const char* key, std::atomic<int32_t>& field, int32_t defaultValue)
{
    int32_t value = field.load(kSettingsOrder);
    StoreSparseInt(context, key, value, defaultValue);
    field.store(value, kSettingsOrder);
}

// Takes two defaults because the directions differ: storedDefault goes to the sparse write,
// loadedDefault is the value a field gets when its key is absent from the node.
void StoreFlag(YStoreContext& context, const char* key, std::atomic<bool>& field, bool storedDefault,
               bool loadedDefault)
{
    if (context.IsStoring())
    {
        bool value = field.load(kSettingsOrder);
        StoreSparseFlag(context, key, value, storedDefault);
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    field.store(value != nullptr ? value->GetBool() : loadedDefault, kSettingsOrder);
}

} // namespace

const YNameIndexBase& GetPitchDetectionModeNames() noexcept
{
    return kModeIndex;
}

// Store repeats these defaults as literals, so a change here usually needs the same change there.
// HighAccuracy differs: a new object has it on, but loading a node without the key turns it off.
YPitchDetectionSettings::YPitchDetectionSettings() noexcept
    : BaseFrequency(440.0), HighAccuracy(true), MinFrequency(20.0), MaxFrequency(1000.0), Stabilization(0.1),
      PitchDetectionMode(kModeRobust), LevelThreshold(0.0316227766016838), MinAverageLevel(0.01), HarmonicCount(4),
      MaxHarmonicDeviation(0.05), TunerEnabled(true), ChordpitchEnabled(true)
{
    for (int32_t i = 0; i < kNoteCount; ++i)
        Notes[i].store(kDefaultNotes[i], kSettingsOrder);
}

// Delegates first so that every atomic is initialised before the assignment stores into it.
YPitchDetectionSettings::YPitchDetectionSettings(const YPitchDetectionSettings& other) noexcept
    : YPitchDetectionSettings()
{
    *this = other;
}

// Atomics cannot be copied by the compiler, hence the list by hand; a new field must be added here
// or copies will silently keep their default for it.
YPitchDetectionSettings& YPitchDetectionSettings::operator=(const YPitchDetectionSettings& other) noexcept
{
    BaseFrequency.store(other.BaseFrequency.load(kSettingsOrder), kSettingsOrder);
    HighAccuracy.store(other.HighAccuracy.load(kSettingsOrder), kSettingsOrder);
    MinFrequency.store(other.MinFrequency.load(kSettingsOrder), kSettingsOrder);
    MaxFrequency.store(other.MaxFrequency.load(kSettingsOrder), kSettingsOrder);
    Stabilization.store(other.Stabilization.load(kSettingsOrder), kSettingsOrder);
    PitchDetectionMode.store(other.PitchDetectionMode.load(kSettingsOrder), kSettingsOrder);
    for (int32_t i = 0; i < kNoteCount; ++i)
        Notes[i].store(other.Notes[i].load(kSettingsOrder), kSettingsOrder);
    LevelThreshold.store(other.LevelThreshold.load(kSettingsOrder), kSettingsOrder);
    MinAverageLevel.store(other.MinAverageLevel.load(kSettingsOrder), kSettingsOrder);
    HarmonicCount.store(other.HarmonicCount.load(kSettingsOrder), kSettingsOrder);
    MaxHarmonicDeviation.store(other.MaxHarmonicDeviation.load(kSettingsOrder), kSettingsOrder);
    TunerEnabled.store(other.TunerEnabled.load(kSettingsOrder), kSettingsOrder);
    ChordpitchEnabled.store(other.ChordpitchEnabled.load(kSettingsOrder), kSettingsOrder);
    return *this;
}

// Bounds the count to 2 to 12 on reading: 1 gives 2 and 20 gives 12, while the field keeps what
// was set.
int32_t YPitchDetectionSettings::GetHarmonicCountInUse() const noexcept
{
    const int32_t count = HarmonicCount.load(kSettingsOrder);
    return count < 2 ? 2 : (count > 12 ? 12 : count);
}

double YPitchDetectionSettings::GetBaseFrequencyInUse() const noexcept
{
    const double base = BaseFrequency.load(kSettingsOrder);
    // The finite test also rejects NaN and infinity; zero and negative values fall back to 440 Hz
    // as well.
    return std::isfinite(base) && base > 0.0 ? base : 440.0;
}

// Without a node this does nothing, and the fields keep their values in either direction.
void YPitchDetectionSettings::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    StoreDouble(context, "BaseFrequency", BaseFrequency, 440.0);
    StoreFlag(context, "HighAccuracy", HighAccuracy, false, false);
    StoreDouble(context, "MinFrequency", MinFrequency, 20.0);
    StoreDouble(context, "MaxFrequency", MaxFrequency, 1000.0);
    StoreDouble(context, "Stabilization", Stabilization, 0.1);
    if (context.IsStoring())
    {
        const int32_t mode = PitchDetectionMode.load(kSettingsOrder);
        // A number outside the table, such as 7, is saved under the first name rather than
        // indexing past the array.
        const char* name = mode >= 0 && mode < 3 ? kModeNames[mode] : kModeNames[0];
        context.node->SetAttribute(OwnedStoreKey("PitchDetectionMode"), YVariant(name));
    }
    else
    {
        const YVariant* value = FindStoredValue(context.node, "PitchDetectionMode");
        const YString text = value != nullptr ? value->GetString() : YString();
        const int32_t found = text.IsEmpty() ? -1 : kModeIndex.Find(text);
        // Only an index of 1 or more is taken over. A missing attribute, an empty text and the
        // first name all end at kModeRobust.
        PitchDetectionMode.store(found >= 1 ? found : kModeRobust, kSettingsOrder);
    }
    for (int32_t i = 0; i < kNoteCount; ++i)
    {
        // Room for "Note", the longest int of eleven characters and the terminator, exactly 16.
        // The keys run from Note0 upwards, so the position in the array is part of the saved
        // format.
        char key[16];
        std::snprintf(key, sizeof(key), "Note%d", int(i));
        StoreInt(context, key, Notes[i], kDefaultNotes[i]);
    }
    StoreDouble(context, "LevelThreshold", LevelThreshold, 0.0316227766016838);
    StoreDouble(context, "MinAverageLevel", MinAverageLevel, 0.01);
    StoreInt(context, "HarmonicCount", HarmonicCount, 4);
    StoreDouble(context, "MaxHarmonicDeviation", MaxHarmonicDeviation, 0.05);
    StoreFlag(context, "TunerEnabled", TunerEnabled, true, true);
    StoreFlag(context, "ChordpitchEnabled", ChordpitchEnabled, true, true);
}

} // namespace corvale
