// lustre-gallery: writes PNG sheets of the toolkit's images, looks and widgets at the
// three user-interface scales, for people to look at (it tests nothing).
//
//   lustre-gallery [output folder]      (default: the build tree's gallery folder)

#include "tests/gui/support/WindowManagerAtoms.h"
#include "tools/gallery/GallerySheet.h"

#include <iostream>

std::vector<GallerySheet>& GallerySheet::all()
{
    static std::vector<GallerySheet> sheets;
    return sheets;
}

GallerySheet::Registration::Registration (const juce::String& name, std::function<juce::Image (float)> draw)
{
    all().push_back ({ name, std::move (draw) });
}

int main (int argc, char** argv)
{
    // Alert boxes on the sheets go on the desktop of a display without a window manager.
    makeWindowManagerAtoms();
    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File (LUSTRE_GALLERY_DIR));

    if (! folder.createDirectory())
    {
        std::cerr << "lustre-gallery: cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& sheet : GallerySheet::all())
        for (const auto scale : { 1.0f, 1.25f, 1.5f })
        {
            const auto file =
                folder.getChildFile (sheet.name + "_" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;

            if (! out.openedOk() || ! png.writeImageToStream (sheet.draw (scale), out))
            {
                std::cerr << "lustre-gallery: cannot write " << file.getFullPathName() << "\n";
                return 1;
            }

            std::cout << file.getFullPathName() << "\n";
        }

    return 0;
}
