// lustre-resgen: draws every image of the user interface and writes them as PNG files.
//
//   lustre-resgen <output folder> <text typeface file>
//
// The drawing is deterministic (fixed seeds, JUCE's software renderer), so a build
// always embeds the same pixels. After the images it writes images.list (name=path
// lines) for the resource table; that file is the step's output.

#include "tools/resgen/Artwork.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: lustre-resgen <output folder> <text typeface file>\n";
        return 2;
    }

    // Only for JUCE's clean-up of its font singletons at exit; no display is opened.
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    juce::MemoryBlock faceData;

    if (! folder.createDirectory() || ! juce::File (argv[2]).loadFileAsData (faceData))
    {
        std::cerr << "lustre-resgen: cannot use " << argv[1] << " or read " << argv[2] << "\n";
        return 1;
    }

    const auto face = juce::Typeface::createSystemTypefaceFor (faceData.getData(), faceData.getSize());
    std::vector<NamedImage> images;
    drawButtonImages (face, images);
    drawPanelBackgrounds (face, images);
    drawSmallImages (images);

    juce::StringArray list;

    for (const auto& named : images)
    {
        const auto file = folder.getChildFile (named.name.dropLastCharacters (4) + ".png");

        if (! writePng (named.image, file))
        {
            std::cerr << "lustre-resgen: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        list.add (named.name + "=" + file.getFullPathName());
    }

    const auto listFile = folder.getChildFile ("images.list");
    return listFile.replaceWithText (list.joinIntoString ("\n") + "\n", false, false, "\n") ? 0 : 1;
}
