#include "presets/YPresetManager.h"

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNodeCompare.h"
#include "presets/YPresetTarget.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr int64_t kDefaultRandomWeight = 100;

bool IsRandomizerElement(const YXMLNode& element, const char* name)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef(name)) == 0;
}

// The first "Directory" child whose "Name" is the text (ignoring case and accents), as the preset
// list leaves it out.
YXMLNode* FindRandomizerFolder(YXMLNode& root, const char* name)
{
    for (YXMLNode* child = root.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (IsRandomizerElement(*child, "Directory") && child->FindAttribute(YHashedName("Name")) != nullptr &&
            CompareNoCase(child->GetAttributeString(YHashedName("Name"), YString()).GetRef(), YTextRef(name)) == 0)
            return child;
    }
    return nullptr;
}

// An integer attribute, or the default without it.
int64_t ReadRandomizerInteger(const YXMLNode& element, const YHashedName& key, int64_t defaultValue)
{
    const YXMLAttribute* found = element.FindAttribute(key);
    return found != nullptr ? found->GetValue().GetInt64() : defaultValue;
}

bool RandomBit()
{
    return ((YRandomGenerator::Draw() >> 16) & 1) != 0;
}

// The weight walk: with S the sum of the weights, r = draw modulo S (S when S is not positive);
// the first element whose running sum reaches r. Weights and sums are 64-bit, so many large
// weights cannot wrap. Answers -1 when none does (only negative weights allow that).
int64_t ChooseByWeight(const std::vector<YXMLNode*>& elements, const YHashedName& key)
{
    int64_t sum = 0;
    for (const YXMLNode* element : elements)
        sum += ReadRandomizerInteger(*element, key, kDefaultRandomWeight);
    const int64_t r = sum > 0 ? int64_t(YRandomGenerator::DrawUInt32()) % sum : sum;
    int64_t running = 0;
    for (size_t i = 0; i < elements.size(); ++i)
    {
        running += ReadRandomizerInteger(*elements[i], key, kDefaultRandomWeight);
        if (running >= r)
            return int64_t(i);
    }
    return -1;
}

// How many further presets are mixed in when the node names no "Iterations".
int64_t DefaultMixCount(int64_t remaining, bool multi)
{
    if (multi)
        return std::max(std::min<int64_t>(remaining, 3), std::min<int64_t>(remaining / 2, 8));
    const int64_t count = std::min<int64_t>(7, int64_t(std::trunc(std::pow(double(remaining), 0.4))));
    return std::max<int64_t>(count, 1);
}

} // namespace

YPresetManager::YRandomizeOutcome YPresetManager::RandomizeFromPresets()
{
    YRandomizeOutcome outcome;
    if (!IsActive() || target == nullptr)
        return outcome;
    LoadXML();

    // The folder: "Randomizer Multi" when there is no "Randomizer", or at random when both exist.
    YXMLNode* folder = FindRandomizerFolder(index, "Randomizer");
    bool multi = false;
    if (folder == nullptr || RandomBit())
    {
        if (YXMLNode* multiFolder = FindRandomizerFolder(index, "Randomizer Multi"))
        {
            folder = multiFolder;
            multi = true;
        }
    }

    YString weightText = YString::Literal("Probability");
    weightText.Append(probabilitySuffix.GetRef());
    const YHashedName weightKey(weightText);

    // One of the folder's folders by weight; it may forbid post-processing.
    YXMLNode* chosen = folder != nullptr ? folder : &index;
    bool allowPostProcessing = true;
    if (folder != nullptr)
    {
        std::vector<YXMLNode*> alternatives;
        for (YXMLNode* child = folder->GetFirstSubItem(); child != nullptr; child = child->GetNext())
        {
            if (IsRandomizerElement(*child, "Directory"))
                alternatives.push_back(child);
        }
        if (!alternatives.empty())
        {
            const int64_t taken = ChooseByWeight(alternatives, weightKey);
            if (taken >= 0)
            {
                chosen = alternatives[size_t(taken)];
                allowPostProcessing =
                    ReadRandomizerInteger(*chosen, YHashedName("AllowPostProcessing"), 1) != 0;
            }
        }
    }

    std::vector<YXMLNode*> candidates;
    CollectPresets(*chosen, candidates, false);

    // Fewer than two candidates: nothing to draw from; the finishing steps run as after a load.
    outcome.loaded = true;
    if (candidates.size() >= 2)
    {
        YXMLNode result;
        bool read = false;
        try
        {
            size_t first = 0;
            if (candidates.front()->FindAttribute(weightKey) != nullptr)
            {
                const int64_t taken = ChooseByWeight(candidates, weightKey);
                first = taken >= 0 ? size_t(taken) : candidates.size() - 1;
            }
            else
            {
                first = size_t(YRandomGenerator::DrawUInt32() % uint32_t(candidates.size()));
            }
            ReadPresetContent(*candidates[first], result);
            candidates.erase(candidates.begin() + ptrdiff_t(first));

            if (ReadRandomizerInteger(*chosen, YHashedName("Merge"), 1) != 0)
            {
                const YXMLAttribute* iterations = chosen->FindAttribute(YHashedName("Iterations"));
                int64_t mixes = iterations != nullptr ? iterations->GetValue().GetInt64()
                                                      : DefaultMixCount(int64_t(candidates.size()), multi);
                for (; mixes > 0 && !candidates.empty(); --mixes)
                {
                    const size_t picked = size_t(YRandomGenerator::DrawUInt32() % uint32_t(candidates.size()));
                    YXMLNode* candidate = candidates[picked];
                    candidates.erase(candidates.begin() + ptrdiff_t(picked));
                    YXMLNode mixed;
                    ReadPresetContent(*candidate, mixed);
                    MixRandom(result, mixed, true);
                    CopySharedAttributes(*candidate, result);
                }
            }
            CopySharedAttributes(*chosen, result);
            read = true;
        }
        catch (const YException& exception)
        {
            // A preset that does not decode: nothing reaches the target.
            outcome.loaded = false;
            outcome.errorMessage = exception.GetMessage();
        }

        if (read)
        {
            result.GetOrAddSubItem(YTextRef("ActivePreset"))->SetAttribute(YHashedName("Edit"), YVariant(int8_t(1)));
            result.DocumentFlags |= YStoreContext::kPresetMark | YStoreContext::kNestedPresetMark;
            try
            {
                outcome.loaded = target->LoadPreset(result);
            }
            catch (const YException& exception)
            {
                // The target may have changed part-way: the editor must show what it now holds.
                outcome.loaded = true;
                outcome.errorMessage = exception.GetMessage();
            }
            result.DocumentFlags &= uint8_t(~YStoreContext::kNestedPresetMark);
        }
    }

    currentPreset->name.Clear();
    currentPreset->path.Clear();
    UpdatePresetCaption();
    if (allowPostProcessing)
        target->PostProcessRandom();
    RandomSettingsApplied.ExecuteImmediately(YPresetManagerEventPayload{nullptr, this});
    if (outcome.loaded)
        PresetLoaded.ExecuteImmediately(YPresetManagerEventPayload{nullptr, this});
    return outcome;
}

} // namespace corvale
