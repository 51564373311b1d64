#pragma once

#include "core/maps/YHashedName.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;
class YXMLNodeList;

// Operations on whole element trees: telling whether two documents hold the same settings (the
// undo history drops a snapshot equal to the one before it), blending one document into another
// at random (the preset randomizer) and ordering children by an attribute. They run on the
// caller's thread, on trees that belong to it.

// 0 when the two trees are equal, otherwise non-zero: 1 for differing attribute or child counts
// or an attribute of first that second lacks, else the first non-zero comparison of names
// (ignoring case and accents) or values (YVariant::Compare, so numbers within 1e-10 are equal and
// a number equals its text). Attribute order does not matter, child order does.
int32_t CompareXMLNodes(const YXMLNode& first, const YXMLNode& second);

// Blends other into target at random, drawing from the process-wide YRandomGenerator, so the
// result repeats for the same generator state. Every child of other that matched a child of
// target by name is deleted from other; children found only in other may be added to target
// with their name, value and attributes, never with their own children; other's attributes may
// be set on target. With recurse, matched children are blended the same way. Raises
// "An element tree cannot be mixed with itself or a part of itself." (code 2) when one tree is
// the other or contains it; nothing changes then.
void MixRandom(YXMLNode& target, YXMLNode& other, bool recurse);

// Orders the children of element ascending by the text of one of their attributes, compared
// ignoring case and accents; the order of equal keys is kept, and children without the attribute
// count as an empty key. Only the links change; the elements stay where they are.
void SortSubItems(YXMLNode& element, const YHashedName& attributeName);
// The same for a list of children.
void SortByAttribute(YXMLNodeList& list, const YHashedName& attributeName);

} // namespace corvale
