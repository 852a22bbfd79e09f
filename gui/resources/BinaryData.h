#pragma once

/** Everything the plug-in carries inside itself: the factory presets, the help
    documents, the text typefaces and every image of the user interface. The arrays
    are generated at build time (images by lustre-resgen, the table by lustre-embed). */
namespace BinaryData
{
/** The bytes of the named resource (for example "bell_up_125_s3_png") and their
    count, or null and 0 for a null, empty or unknown name. Only the hash of the name
    is compared, so a name sharing a resource's hash finds that resource. */
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

extern const char* presets_xml;
extern const int presets_xmlSize;

extern const char* help_xml;
extern const int help_xmlSize;

extern const char* defaultHelp_xml;
extern const int defaultHelp_xmlSize;
}
