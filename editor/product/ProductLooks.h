#pragma once

#include "gui/looks/LookAndFeelCustom.h"
#include "gui/looks/LookAndFeelCustom3.h"
#include "gui/looks/LookAndFeelNakedButton.h"
#include "gui/looks/LookAndFeelSmallSlider.h"

// The product panel's own looks. The editor declares them before every control, so
// they outlive everything drawn with them.
struct ProductLooks
{
    LookAndFeelCustom knobLook;
    LookAndFeelSmallSlider smallKnobLook;
    LookAndFeelNakedButton captionLook;
    LookAndFeelCustom3 calibrateLook;

    void setScale (float scale)
    {
        for (ScalableLookAndFeel* look :
             std::initializer_list<ScalableLookAndFeel*> { &knobLook, &smallKnobLook, &captionLook, &calibrateLook })
            look->setScale (scale);
    }
};
