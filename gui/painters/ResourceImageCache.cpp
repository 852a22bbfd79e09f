#include "gui/painters/ResourceImageCache.h"

#include <map>
#include <utility>

namespace
{
struct Table
{
    juce::CriticalSection lock;
    // Keyed by the data's size as well as its address, so data that takes the
    // address of freed data (a caller's own buffer) is not served the old image.
    std::map<std::pair<const void*, int>, juce::Image> images;
};

Table& table()
{
    static Table instance;
    return instance;
}
}   // namespace

juce::Image ResourceImageCache::get (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    auto& t = table();
    const juce::ScopedLock lock (t.lock);
    const auto key = std::make_pair (data, size);

    if (const auto found = t.images.find (key); found != t.images.end())
        return found->second;

    auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);

    if (image.isValid())
        t.images.emplace (key, image);

    return image;
}

void ResourceImageCache::releaseAll()
{
    auto& t = table();
    std::map<std::pair<const void*, int>, juce::Image> released;
    {
        const juce::ScopedLock lock (t.lock);
        released.swap (t.images);
    }
}

int ResourceImageCache::getNumImages()
{
    auto& t = table();
    const juce::ScopedLock lock (t.lock);
    return (int) t.images.size();
}
