// fst declares a pin's properties without the 48 reserved bytes that end the
// original interface's struct. JUCE's VST 2.4 wrapper writes the short label with
// room for one byte more than the field holds (the original's reserved bytes take
// it), so a pin named "Output L" wrote one byte past a host's struct of fst's size.
// The same struct with the reserved tail keeps every offset and gives the size hosts
// of the original interface allocate. The shims include fst with its struct renamed
// to fstShortPinProperties, then this.
// JUCE includes this inside a namespace, so it must not include system headers.
#ifndef LUSTRE_FST_PINS_H
#define LUSTRE_FST_PINS_H

struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
};

static_assert (__builtin_offsetof(VstPinProperties, flags) == __builtin_offsetof(fstShortPinProperties, flags),
               "the pin properties keep fst's layout");
static_assert (__builtin_offsetof(VstPinProperties, arrangementType)
                   == __builtin_offsetof(fstShortPinProperties, arrangementType),
               "the pin properties keep fst's layout");
static_assert (__builtin_offsetof(VstPinProperties, shortLabel) == __builtin_offsetof(fstShortPinProperties, shortLabel),
               "the pin properties keep fst's layout");

#endif
