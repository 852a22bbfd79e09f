// The one VST 2.4 preset-file record JUCE's VST3 wrapper needs: the "CcnK"/"FBCh"
// bank header, which a VST3 state starts with when the plug-in replaces its VST 2.4
// edition (so hosts can move sessions between the two formats).
// JUCE includes this inside a namespace, so it must not include system headers.
#pragma once

struct fxBank
{
    int chunkMagic;    // 'CcnK', big-endian
    int byteSize;      // size of the rest of the bank, big-endian
    int fxMagic;       // 'FBCh' for an opaque chunk, big-endian
    int version;
    int fxID;          // the plug-in's unique id
    int fxVersion;
    int numPrograms;
    char future[128];

    union
    {
        struct
        {
            int size;      // chunk size in bytes, big-endian
            char chunk[8]; // chunk data follows (variable length)
        } data;
    } content;
};

static_assert (sizeof (int) == 4, "the bank header is made of 32-bit fields");
static_assert (__builtin_offsetof (fxBank, content) == 156, "chunk size sits at offset 156");
static_assert (__builtin_offsetof (fxBank, content.data.chunk) == 160, "chunk data starts at offset 160");
