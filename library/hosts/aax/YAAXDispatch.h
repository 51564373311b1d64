#pragma once

#include "hosts/aax/YAAXEffectDescription.h"

namespace corvale
{

class YAudioPluginAAXAdapter;

// The AAX entry: creates one instance of the product behind a new YAudioPluginAAXAdapter (one
// reference, the host's), or null after any failure. Nothing leaves it. Host creating thread.
YAudioPluginAAXAdapter* YAAXDispatchCreateInstance(const char* productName, const char* category);

// Fills the record with the product's bus, channel and MIDI limits (GetAAXPluginInformation);
// answers false, with the record untouched, after any failure. Nothing leaves it.
bool YAAXDispatchGetPluginInformation(const char* productName, const char* category, YAAXPluginInformation* information);

} // namespace corvale
