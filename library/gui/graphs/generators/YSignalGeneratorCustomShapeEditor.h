#pragma once

#include "gui/graphs/envelopes/YCustomShapeEditor.h"
#include "gui/scales/YScale.h"

namespace corvale
{

class YSignalGenerator;

// The custom shape window of a signal-generator editor: the generator's drawn shape in a custom
// shape editor whose presets are of type "YOscillatorCustomShape", with a musical time axis that
// shows the shape's x range 0 to 1 as bars 1 to 5. GUI thread.
class YSignalGeneratorCustomShapeEditor : public YCustomShapeEditor
{
public:
    YSignalGeneratorCustomShapeEditor(YControl* owner, YSignalGenerator* edited);
    ~YSignalGeneratorCustomShapeEditor() override;

    YSignalGenerator* generator;
    YScale musicalScale;
};

} // namespace corvale
