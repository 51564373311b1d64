#include "io/xml/YXMLNodeCompare.h"

#include "core/containers/YArray.h"
#include "core/YException.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/strings/YSort.h"
#include "core/strings/YString.h"
#include "io/xml/YXMLNode.h"

#include <vector>

namespace corvale
{
namespace
{

// Everything of one element but its children.
int32_t CompareOwnContents(const YXMLNode& first, const YXMLNode& second)
{
    if (first.GetAttributeCount() != second.GetAttributeCount() ||
        first.GetSubItemCount() != second.GetSubItemCount())
        return 1;
    if (const int32_t names = CompareNoCase(first.GetName().GetRef(), second.GetName().GetRef()))
        return names;
    if (const int32_t values = first.GetValue().Compare(second.GetValue()))
        return values;
    for (const YXMLAttribute* attribute = first.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext())
    {
        const YXMLAttribute* match = second.FindAttribute(attribute->GetName());
        if (match == nullptr)
            return 1;
        if (const int32_t values = attribute->GetValue().Compare(match->GetValue()))
            return values;
    }
    return 0;
}

bool NamesEqual(const YXMLNode& first, const YXMLNode& second) noexcept
{
    return CompareNoCase(first.GetName().GetRef(), second.GetName().GetRef()) == 0;
}

bool IsSelfOrAncestor(const YXMLNode* candidate, const YXMLNode* element) noexcept
{
    for (; element != nullptr; element = element->GetParent())
    {
        if (element == candidate)
            return true;
    }
    return false;
}

// One draw of the process-wide generator, reduced to its bit 16.
bool DrawBit16() noexcept
{
    return ((YRandomGenerator::Draw() >> 16) & 1) != 0;
}

// A new detached element holding the source's name, value and attributes, but not its children.
YXMLNode* CopyWithoutChildren(const YXMLNode& source)
{
    YXMLAttributeList attributes(source.GetAttributes());
    YXMLNode* copy = YXMLNode::Create(source.GetName());
    try
    {
        copy->SetValue(source.GetValue());
    }
    catch (...)
    {
        copy->Delete();
        throw;
    }
    copy->TakeAttributes(attributes);
    return copy;
}

// A new detached deep copy of the source.
YXMLNode* CopyWithChildren(const YXMLNode& source)
{
    YXMLNode* copy = YXMLNode::Create(source.GetName());
    try
    {
        copy->CopyFrom(source);
    }
    catch (...)
    {
        copy->Delete();
        throw;
    }
    return copy;
}

void MixInto(YXMLNode& target, YXMLNode& other, bool recurse)
{
    if (DrawBit16())
        target.SetValue(other.GetValue());

    // The walk follows the live links: it goes on past deleted children and reaches children
    // appended on the way.
    YXMLNode* child = target.GetFirstSubItem();
    while (child != nullptr)
    {
        YXMLNode* const following = child->GetNext();
        const bool sameNameFollows = following != nullptr && NamesEqual(*following, *child);
        YXMLNode* const match = other.FindSubItem(child->GetName().GetRef());
        if (match == nullptr)
        {
            child = following;
            continue;
        }
        const uint32_t choice = static_cast<uint32_t>(YRandomGenerator::Draw() >> 16) & 7;
        if (choice == 1)
            child->CopyFrom(*match);
        else if (choice == 2 && sameNameFollows)
        {
            if (DrawBit16())
            {
                child->Delete();
                match->Delete();
                child = following;
                continue;
            }
            target.AppendSubItem(CopyWithChildren(*match));
        }
        else if (choice != 0 && recurse)
            MixInto(*child, *match, recurse);
        match->Delete();
        child = child->GetNext();
    }

    for (const YXMLNode* rest = other.GetFirstSubItem(); rest != nullptr; rest = rest->GetNext())
    {
        if (DrawBit16())
            target.AppendSubItem(CopyWithoutChildren(*rest));
    }

    for (const YXMLAttribute* attribute = other.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext())
    {
        if (YRandomGenerator::DrawUInt32() % 3 == 0)
            target.SetAttribute(attribute->GetName(), attribute->GetValue());
    }
}

struct SortEntry
{
    YString key;
    YXMLNode* element;
};

} // namespace

int32_t CompareXMLNodes(const YXMLNode& first, const YXMLNode& second)
{
    // Both trees are walked in step, each element before its children; equal child counts at
    // every level keep the walks aligned. No recursion, so a tree of any depth is safe.
    const YXMLNode* left = &first;
    const YXMLNode* right = &second;
    while (true)
    {
        if (const int32_t result = CompareOwnContents(*left, *right))
            return result;
        if (left->GetFirstSubItem() != nullptr)
        {
            left = left->GetFirstSubItem();
            right = right->GetFirstSubItem();
            continue;
        }
        while (left != &first && left->GetNext() == nullptr)
        {
            left = left->GetParent();
            right = right->GetParent();
        }
        if (left == &first)
            return 0;
        left = left->GetNext();
        right = right->GetNext();
    }
}

void MixRandom(YXMLNode& target, YXMLNode& other, bool recurse)
{
    // Mixing a tree into itself or into a part of itself would delete elements the walk still
    // stands on.
    if (IsSelfOrAncestor(&target, &other) || IsSelfOrAncestor(&other, &target))
        throw YException(YString::Literal("An element tree cannot be mixed with itself or a part of itself."),
                         kErrorInvalidArgument);
    MixInto(target, other, recurse);
}

void SortSubItems(YXMLNode& element, const YHashedName& attributeName)
{
    SortByAttribute(element.GetSubItems(), attributeName);
}

void SortByAttribute(YXMLNodeList& list, const YHashedName& attributeName)
{
    if (list.GetCount() < 2)
        return;
    // The keys are gathered and sorted before the list is touched, so a failure leaves it as it
    // was. A stable merge sort gives the order of repeated neighbour swaps of greater keys.
    std::vector<SortEntry> entries;
    entries.reserve(static_cast<size_t>(list.GetCount()));
    for (YXMLNode* element = list.GetFirst(); element != nullptr; element = element->GetNext())
        entries.push_back(SortEntry{element->GetAttributeString(attributeName, YString()), element});
    YCompareByName<&SortEntry::key> compare;
    YMergeSort(entries.data(), static_cast<int32_t>(entries.size()), compare);

    list.Forget();
    for (const SortEntry& entry : entries)
        list.Append(entry.element);
}

} // namespace corvale
